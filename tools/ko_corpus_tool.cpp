// ko_corpus_tool: the Korean text corpus of the default Korean data, from the LibreOffice help
// pages of Debian's libreoffice-help-ko (MPL-2.0) and from everyday text (data/corpora/), and the
// word and pair counts they give the Korean dictionary.
//
//   ko_corpus_tool extract <help text folder> <out folder>
//     The sentences of every .html page under the folder (tools/corpus/KoreanText.h), in the
//     order of the pages' paths, into <out>/count.txt, dev.txt and test.txt (one sentence a
//     line) by the part of the corpus each page belongs to, split as the Japanese and Chinese
//     corpora are (tools/corpus/HelpPageText.h); a sentence of the counted text is in neither
//     set, so the two sets stay apart for evaluation.
//   ko_corpus_tool counts <counts.tsv> <count.txt> <forms.tsv> <written.txt> <everyday folder>
//                         <weighted counts.tsv> <pairs.tsv>
//     counts.tsv is the Korean dictionary's count table (entry index, spelling, count, as
//     dictionary_tool writes it), forms.tsv the inflected forms it holds (as forms writes them),
//     written.txt the words people write (as written writes them). Writes the same table with
//     each count weighed by how often the eojeol of count.txt begin with the word (a form's also
//     by whether they use its stem, KoreanText.h) and by whether people write it
//     (KoreanWordList.h), for the word cache (context_tool build), and the table of counted
//     adjacent pairs (first entry, next entry, count) for the pair cache (context_tool pairs). The
//     everyday folder's counts (as `everyday` writes them, and the subtitle list beside them,
//     KoreanEveryday.h) add their weighed uses and pairs to the help text's, the reviews' pairs
//     without their film vocabulary, and the pairs of their ending classes; the film vocabulary
//     is listed beside the pair table, one eojeol a line, as <pairs.tsv>.film. The pairs only the
//     reviews attest are listed (first eojeol TAB the word the cache would offer) as
//     <pairs.tsv>.reviews, for tools/predict_eval, and by entry (first entry TAB next entry) as
//     <pairs.tsv>.completion, which the pair cache holds for completions only (context_tool
//     pairs --completion-only): they are no next words, nor are the pairs that bring the reviews'
//     register after an everyday eojeol or follow one the everyday texts are unsure of, listed
//     there too.
//   ko_corpus_tool forms <ko.dic> <hunspell program> <written.txt> <everyday folder> <forms.tsv>
//     The common inflected forms of the hunspell-ko entries that conjugate or take particles
//     (tools/corpus/KoreanForms.h), as the ko.aff beside ko.dic marks them, and the written words
//     that are no entry, that hunspell itself accepts with that dictionary (`hunspell -d <ko> -G`,
//     which prints the correct words of its input): form TAB count, for dictionary_tool's
//     --korean-forms; and the eojeol of the everyday folder that people use often enough
//     (KoreanEveryday.h), with hunspell's word or without it, and the ending classes' words. The
//     candidates checked are kept beside the output as <forms.tsv>.candidates.
//   ko_corpus_tool everyday <text>... <out folder>
//     Counts the eojeol and pairs of everyday texts (one item a line) into <out>/<text>_words.tsv
//     and <text>_pairs.tsv, named after each text's file, holding out its development and test
//     lines into <out>/dev.txt and test.txt (KoreanEveryday.h). Run by hand, on the texts of
//     data/corpora/korean_everyday.LICENSE.md; the build reads what it wrote.
//   ko_corpus_tool written <kor.traineddata> <combine_tessdata program> <dawg2wordlist program>
//                          <written.txt>
//     The Hangul words of the word list of tesseract-ocr-kor's model (KoreanWordList.h), one a
//     line in code point order; the model's parts it is read from are taken out beside the
//     output, into <written.txt>.parts/.
//
// Outputs are written aside and renamed over the old files; a failed run leaves them as they
// were. Errors go to stderr with exit status 1, bad usage exits with 2.
#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <iostream>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "context/CountTable.h"
#include "corpus/HelpCorpus.h"
#include "corpus/JapaneseText.h"
#include "corpus/KoreanEveryday.h"
#include "corpus/KoreanForms.h"
#include "corpus/KoreanText.h"
#include "corpus/KoreanWordList.h"
#include "dictionary/ConjoiningJamo.h"

namespace fs = std::filesystem;

namespace {

int fail(const std::string& message) {
  std::cerr << "ko_corpus_tool: " << message << "\n";
  return 1;
}

int extract(const fs::path& helpFolder, const fs::path& outFolder) {
  jacorpus::HelpCorpus corpus;
  std::string error;
  if (!jacorpus::readHelpCorpus(helpFolder, kocorpus::helpPageKoreanSentences, &corpus, &error) ||
      !jacorpus::writeHelpCorpus(corpus, outFolder, std::cout, &error)) {
    return fail(error);
  }
  return 0;
}

// The words of a file written by `written`, one a line.
bool readWrittenWords(const fs::path& path, std::set<std::string>* words) {
  std::string list;
  if (!jacorpus::readTextFile(path, list)) return false;
  *words = kocorpus::writtenHangulWords(list);
  return true;
}

// The everyday sources of a folder (tools/corpus/KoreanEveryday.h), each text's counts weighed
// and the films' texts' pairs without their film vocabulary.
struct EverydaySources {
  std::map<std::u32string, double> running;     // the running texts' eojeol
  std::map<std::u32string, uint64_t> subtitle;  // the subtitle list's
  std::map<std::pair<std::u32string, std::u32string>, double> pairs;
  // The pairs the texts not about films attest (the chat's), of those in pairs.
  std::set<std::pair<std::u32string, std::u32string>> attested;
  std::map<std::u32string, uint64_t> used;  // how often people use each eojeol, unweighed
  std::set<std::u32string> film;            // film vocabulary
  std::set<std::u32string> reviewRegister;  // the reviews' register, film vocabulary among it
  // The eojeol of whose next words a text not about films is unsure (KoreanEveryday.h).
  std::set<std::u32string> unsure;
  size_t filmPairsDropped = 0;
};

// offered: the word the pair cache counts for a next eojeol, when the caller counts pairs.
bool readEverydaySources(const fs::path& folder, EverydaySources* sources, std::string* error,
                         const kocorpus::OfferedWord& offered = {}) {
  const auto read = [&](const std::string& name, const auto& parse) {
    std::string text;
    const fs::path path = folder / name;
    if (!jacorpus::readTextFile(path, text)) {
      *error = "cannot read " + path.string();
      return false;
    }
    if (!parse(text)) {
      *error = path.string() + ": " + *error;
      return false;
    }
    return true;
  };
  struct Counted {
    std::map<std::u32string, uint64_t> words;
    std::map<std::pair<std::u32string, std::u32string>, uint64_t> pairs;
  };
  std::vector<Counted> texts(std::size(kocorpus::kEverydayTexts));
  for (size_t i = 0; i < texts.size(); ++i) {
    const std::string name = kocorpus::kEverydayTexts[i].name;
    if (!read(kocorpus::wordTableName(name),
              [&](const std::string& text) {
                return kocorpus::readEverydayWords(text, false, &texts[i].words, error);
              }) ||
        !read(kocorpus::pairTableName(name), [&](const std::string& text) {
          return kocorpus::readEverydayPairs(text, &texts[i].pairs, error);
        }))
      return false;
  }
  if (!read(kocorpus::kSubtitleListName, [&](const std::string& text) {
        return kocorpus::readEverydayWords(text, true, &sources->subtitle, error);
      }))
    return false;
  std::map<std::u32string, uint64_t> films;
  std::vector<const std::map<std::u32string, uint64_t>*> everyday = {&sources->subtitle};
  for (size_t i = 0; i < texts.size(); ++i) {
    if (!kocorpus::kEverydayTexts[i].aboutFilms) {
      everyday.push_back(&texts[i].words);
      continue;
    }
    for (const auto& [word, count] : texts[i].words) films[word] += count;
  }
  sources->film = kocorpus::filmVocabulary(films, everyday);
  sources->reviewRegister =
      kocorpus::filmVocabulary(films, everyday, kocorpus::kReviewRegisterLogRatio);
  for (size_t i = 0; i < texts.size(); ++i) {
    const kocorpus::EverydayText& source = kocorpus::kEverydayTexts[i];
    sources->filmPairsDropped += std::erase_if(texts[i].pairs, [&](const auto& pair) {
      return kocorpus::bringsFilmWord(sources->film, pair.first.first, pair.first.second, offered);
    });
    for (const auto& [word, count] : texts[i].words) {
      sources->running[word] += source.wordWeight * count;
      sources->used[word] += count;
    }
    for (const auto& [pair, count] : texts[i].pairs) {
      sources->pairs[pair] += source.pairWeight * count;
      if (!source.aboutFilms) sources->attested.insert(pair);
    }
    if (!source.aboutFilms)
      sources->unsure.merge(kocorpus::unsureLists(texts[i].words, texts[i].pairs));
  }
  for (const auto& [word, count] : sources->subtitle) sources->used[word] += count;
  return true;
}

int counts(const fs::path& tablePath, const fs::path& textPath, const fs::path& formsPath,
           const fs::path& writtenPath, const fs::path& everydayFolder,
           const fs::path& weightedPath, const fs::path& pairsPath) {
  std::string table;
  std::string text;
  if (!jacorpus::readTextFile(tablePath, table)) return fail("cannot read " + tablePath.string());
  if (!jacorpus::readTextFile(textPath, text)) return fail("cannot read " + textPath.string());
  std::vector<contextfile::CountRow> rows;
  std::string error;
  if (!contextfile::parseCountTable(table, &rows, error)) {
    return fail(tablePath.string() + ": " + error);
  }
  std::string formTable;
  if (!jacorpus::readTextFile(formsPath, formTable))
    return fail("cannot read " + formsPath.string());
  std::set<std::string> forms;
  std::istringstream formLines(formTable);
  for (std::string line; std::getline(formLines, line);)
    forms.insert(line.substr(0, line.find('\t')));
  std::set<std::string> written;
  if (!readWrittenWords(writtenPath, &written)) return fail("cannot read " + writtenPath.string());
  kocorpus::KoreanWordCounter counter(rows);
  std::istringstream sentences(text);
  for (std::string sentence; std::getline(sentences, sentence);) counter.addSentence(sentence);
  EverydaySources everyday;
  const kocorpus::OfferedWord offered = [&counter](const std::u32string& next) {
    return counter.pairedWord(next);
  };
  if (!readEverydaySources(everydayFolder, &everyday, &error, offered)) return fail(error);
  for (const auto& [word, uses] : everyday.running) counter.addEojeolUses(word, uses);
  for (const auto& [word, count] : everyday.subtitle)
    counter.addEojeolUses(word, kocorpus::kSubtitleWordWeight * double(count));
  // The pairs only the movie reviews attest (neither the help text nor a text not about films
  // counts the pair of entries they count for, KoreanWordCounter::pairKey), listed beside the
  // pair table for tools/predict_eval, which counts the lists that offer one.
  std::set<std::pair<uint32_t, uint32_t>> attested;
  for (const auto& [key, count] : counter.pairs()) attested.insert(key);
  const std::set<std::pair<uint32_t, uint32_t>> helpPairs = attested;
  for (const auto& pair : everyday.attested) {
    std::pair<uint32_t, uint32_t> key;
    if (counter.pairKey(pair.first, pair.second, &key)) attested.insert(key);
  }
  std::set<std::pair<std::u32string, std::u32string>> reviewOnly;
  // The pairs by entry that are no next words: those only the reviews attest; those that the help
  // text does not count after an eojeol the everyday texts are unsure of, or bringing the
  // reviews' register after an everyday eojeol; and the ending classes' pairs that the classes
  // of the texts not about films do not hold, or that bring the reviews' register.
  const auto reviewRegister = [&](const std::u32string& first, const std::u32string& next) {
    return kocorpus::bringsFilmWord(everyday.reviewRegister, first, next, offered);
  };
  std::set<std::pair<uint32_t, uint32_t>> notNextWords;
  for (const auto& [pair, count] : everyday.pairs) {
    std::pair<uint32_t, uint32_t> key;
    if (!counter.pairKey(pair.first, pair.second, &key)) continue;
    if (attested.count(key) == 0) {
      reviewOnly.emplace(pair.first, counter.pairedWord(pair.second));
      notNextWords.insert(key);
    } else if ((everyday.unsure.contains(pair.first) || reviewRegister(pair.first, pair.second)) &&
               !helpPairs.contains(key)) {
      notNextWords.insert(key);
    }
  }
  for (const auto& [pair, count] : everyday.pairs) counter.addPair(pair.first, pair.second, count);
  // The dictionary's plain words, which count for no ending class: its entries, not its forms.
  std::set<std::u32string> plainWords;
  for (const contextfile::CountRow& row : rows) {
    if (!forms.contains(row.spelling)) plainWords.insert(jacorpus::decodeUtf8(row.spelling));
  }
  // An ending class stands for everyday eojeol: no film word follows it.
  auto classed = everyday.pairs;
  std::erase_if(classed, [&](const auto& pair) {
    return kocorpus::bringsFilmWord(everyday.film, std::u32string(kocorpus::kEndingClassMarker),
                                    pair.first.second, offered);
  });
  auto attestedClassed = classed;
  std::erase_if(attestedClassed,
                [&](const auto& pair) { return !everyday.attested.contains(pair.first); });
  std::set<std::pair<uint32_t, uint32_t>> attestedClassKeys;
  for (const auto& [pair, count] : kocorpus::endingClassPairs(attestedClassed, plainWords)) {
    std::pair<uint32_t, uint32_t> key;
    if (counter.pairKey(pair.first, pair.second, &key)) attestedClassKeys.insert(key);
  }
  for (const auto& [pair, count] : kocorpus::endingClassPairs(classed, plainWords)) {
    counter.addPair(pair.first, pair.second, count);
    std::pair<uint32_t, uint32_t> key;
    if (counter.pairKey(pair.first, pair.second, &key) &&
        (!attestedClassKeys.contains(key) || reviewRegister(pair.first, pair.second)))
      notNextWords.insert(key);
  }
  if (!jacorpus::writeTextAside(weightedPath,
                                kocorpus::weightedCountTable(rows, counter, forms, written))) {
    return fail("cannot write " + weightedPath.string());
  }
  const std::string pairs = kocorpus::pairTable(counter);
  if (!jacorpus::writeTextAside(pairsPath, pairs))
    return fail("cannot write " + pairsPath.string());
  std::string film;
  for (const std::u32string& word : everyday.film) film += jacorpus::encodeUtf8(word) + "\n";
  const fs::path filmPath = pairsPath.string() + ".film";
  if (!jacorpus::writeTextAside(filmPath, film)) return fail("cannot write " + filmPath.string());
  std::string reviews;
  for (const auto& [first, offeredWord] : reviewOnly)
    reviews += jacorpus::encodeUtf8(first) + "\t" + jacorpus::encodeUtf8(offeredWord) + "\n";
  const fs::path reviewsPath = pairsPath.string() + ".reviews";
  if (!jacorpus::writeTextAside(reviewsPath, reviews))
    return fail("cannot write " + reviewsPath.string());
  // The same pairs by entry, which the pair cache holds for completions only.
  const std::string completionOnly = kocorpus::completionOnlyTable(counter, notNextWords);
  const fs::path completionPath = pairsPath.string() + ".completion";
  if (!jacorpus::writeTextAside(completionPath, completionOnly))
    return fail("cannot write " + completionPath.string());
  std::cout << counter.eojeol() << " eojeol, " << counter.creditedEojeol()
            << " beginning with a dictionary word; " << std::count(pairs.begin(), pairs.end(), '\n')
            << " pairs kept; " << everyday.film.size() << " eojeol of film vocabulary, "
            << everyday.filmPairsDropped << " pairs bringing film vocabulary dropped; "
            << reviewOnly.size() << " pairs only the reviews attest\n";
  return 0;
}

// The words of a ".dic" file (composed) with their flags; the first line is the entry count.
std::vector<std::pair<std::u32string, std::string>> dicEntries(const std::string& dic) {
  std::vector<std::pair<std::u32string, std::string>> entries;
  std::istringstream lines(dic);
  std::string line;
  std::getline(lines, line);
  while (std::getline(lines, line)) {
    const size_t slash = line.find('/');
    entries.emplace_back(
        dictionaryfile::composeConjoiningJamo(jacorpus::decodeUtf8(line.substr(0, slash))),
        slash == std::string::npos ? std::string() : line.substr(slash + 1));
  }
  return entries;
}

// Runs a command and gives what it printed on stdout; false when it cannot run or fails.
bool runCommand(const std::string& command, std::string* output) {
  FILE* pipe = popen(command.c_str(), "r");
  if (pipe == nullptr) return false;
  char buffer[4096];
  for (size_t n; (n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0;) output->append(buffer, n);
  return pclose(pipe) == 0;
}

std::string quoted(const std::string& argument) { return "'" + argument + "'"; }

// The words hunspell accepts of those in the file, one a line.
bool acceptedWords(const std::string& hunspell, const fs::path& dic, const fs::path& words,
                   std::set<std::u32string>* accepted) {
  const fs::path stem = dic.parent_path() / dic.stem();
  std::string output;
  if (!runCommand(
          quoted(hunspell) + " -d " + quoted(stem.string()) + " -G " + quoted(words.string()),
          &output))
    return false;
  std::istringstream lines(output);
  for (std::string line; std::getline(lines, line);) accepted->insert(jacorpus::decodeUtf8(line));
  return true;
}

int forms(const fs::path& dicPath, const std::string& hunspell, const fs::path& writtenPath,
          const fs::path& everydayFolder, const fs::path& outPath) {
  std::string dic;
  std::string aff;
  fs::path affPath = dicPath;
  affPath.replace_extension(".aff");
  if (!jacorpus::readTextFile(dicPath, dic)) return fail("cannot read " + dicPath.string());
  if (!jacorpus::readTextFile(affPath, aff)) return fail("cannot read " + affPath.string());
  std::set<std::string> writtenWords;
  if (!readWrittenWords(writtenPath, &writtenWords))
    return fail("cannot read " + writtenPath.string());
  std::set<std::u32string> written;
  for (const std::string& word : writtenWords) written.insert(jacorpus::decodeUtf8(word));
  const auto entries = dicEntries(dic);
  std::map<std::u32string, uint32_t> candidates =
      kocorpus::formCandidates(entries, kocorpus::readFlagAliases(aff), written);
  kocorpus::addWrittenWords(written, entries, &candidates);
  EverydaySources everyday;
  std::string error;
  if (!readEverydaySources(everydayFolder, &everyday, &error)) return fail(error);
  // Words people use often enough are kept whatever hunspell says of them.
  std::set<std::u32string> real;
  kocorpus::addUsedWords(everyday.used, entries, &candidates, &real);
  // The ending classes' words, which the pair cache needs as the first words of their pairs; the
  // entries that are no form count for none, as in `counts`.
  std::set<std::u32string> plainWords;
  for (const auto& [word, flags] : entries) {
    if (!candidates.contains(word)) plainWords.insert(word);
  }
  for (const auto& [pair, count] : kocorpus::endingClassPairs(everyday.pairs, plainWords)) {
    candidates.try_emplace(pair.first, kocorpus::kPlainEntryCount);
    real.insert(pair.first);
  }
  std::string list;
  for (const auto& [form, count] : candidates) list += jacorpus::encodeUtf8(form) + "\n";
  const fs::path listPath = outPath.string() + ".candidates";
  if (!jacorpus::writeTextAside(listPath, list)) return fail("cannot write " + listPath.string());
  std::set<std::u32string> accepted;
  if (!acceptedWords(hunspell, dicPath, listPath, &accepted))
    return fail("cannot run " + hunspell + " on " + listPath.string());
  std::string table;
  size_t kept = 0;
  for (const auto& [form, count] : candidates) {
    if (!accepted.contains(form) && !real.contains(form)) continue;
    table += jacorpus::encodeUtf8(form) + "\t" + std::to_string(count) + "\n";
    ++kept;
  }
  if (!jacorpus::writeTextAside(outPath, table)) return fail("cannot write " + outPath.string());
  std::cout << candidates.size() << " candidate forms, " << kept << " accepted\n";
  return 0;
}

// Writes the tables of each text, named after it (reviews.txt gives reviews_words.tsv and
// reviews_pairs.tsv), and the held-out lines of all of them.
int everyday(const std::vector<std::string>& texts, const fs::path& outFolder) {
  std::error_code made;
  fs::create_directories(outFolder, made);
  if (made) return fail("cannot make " + outFolder.string());
  std::string dev, test;
  for (const fs::path path : texts) {
    std::string text;
    if (!jacorpus::readTextFile(path, text)) return fail("cannot read " + path.string());
    kocorpus::EverydayCounts counted;
    kocorpus::countEverydayText(text, &counted);
    dev += counted.dev;
    test += counted.test;
    const std::string name = path.stem().string();
    const std::pair<fs::path, std::string> tables[] = {
        {outFolder / kocorpus::wordTableName(name), kocorpus::everydayWordTable(counted)},
        {outFolder / kocorpus::pairTableName(name), kocorpus::everydayPairTable(counted)}};
    for (const auto& [out, table] : tables) {
      if (!jacorpus::writeTextAside(out, table)) return fail("cannot write " + out.string());
    }
    std::cout << name << ": " << counted.words.size() << " eojeol and " << counted.pairs.size()
              << " pairs counted\n";
  }
  if (!jacorpus::writeTextAside(outFolder / "dev.txt", dev) ||
      !jacorpus::writeTextAside(outFolder / "test.txt", test))
    return fail("cannot write the held-out lines into " + outFolder.string());
  return 0;
}

int written(const std::string& traineddata, const std::string& combineTessdata,
            const std::string& dawg2wordlist, const fs::path& outPath) {
  const fs::path parts = outPath.string() + ".parts";
  std::error_code error;
  fs::create_directories(parts, error);
  if (error) return fail("cannot make " + parts.string());
  // combine_tessdata tells each part to take out by the extension of the file named for it.
  const std::string dawg = (parts / "kor.lstm-word-dawg").string();
  const std::string unicharset = (parts / "kor.lstm-unicharset").string();
  const std::string listPath = (parts / "words.txt").string();
  // Both programs report their progress; it is shown only when they fail.
  std::string said;
  if (!runCommand(quoted(combineTessdata) + " -e " + quoted(traineddata) + " " + quoted(dawg) +
                      " " + quoted(unicharset) + " 2>&1",
                  &said))
    return fail("cannot run " + combineTessdata + " on " + traineddata + ":\n" + said);
  said.clear();
  if (!runCommand(quoted(dawg2wordlist) + " " + quoted(unicharset) + " " + quoted(dawg) + " " +
                      quoted(listPath) + " 2>&1",
                  &said))
    return fail("cannot run " + dawg2wordlist + " on " + dawg + ":\n" + said);
  std::set<std::string> words;
  if (!readWrittenWords(listPath, &words)) return fail("cannot read " + listPath);
  if (words.empty()) return fail(traineddata + " lists no Hangul word");
  std::string list;
  for (const std::string& word : words) list += word + "\n";
  if (!jacorpus::writeTextAside(outPath, list)) return fail("cannot write " + outPath.string());
  std::cout << words.size() << " Hangul words listed\n";
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  const std::vector<std::string> args(argv + 1, argv + argc);
  if (args.size() == 3 && args[0] == "extract") return extract(args[1], args[2]);
  if (args.size() == 8 && args[0] == "counts")
    return counts(args[1], args[2], args[3], args[4], args[5], args[6], args[7]);
  if (args.size() == 6 && args[0] == "forms")
    return forms(args[1], args[2], args[3], args[4], args[5]);
  if (args.size() >= 3 && args[0] == "everyday")
    return everyday({args.begin() + 1, args.end() - 1}, args.back());

  if (args.size() == 5 && args[0] == "written") return written(args[1], args[2], args[3], args[4]);
  std::cerr << "usage: ko_corpus_tool extract <help text folder> <out folder>\n"
               "       ko_corpus_tool counts <counts.tsv> <count.txt> <forms.tsv> <written.txt> "
               "<everyday folder> <weighted counts.tsv> <pairs.tsv>\n"
               "       ko_corpus_tool forms <ko.dic> <hunspell program> <written.txt> "
               "<everyday folder> <forms.tsv>\n"
               "       ko_corpus_tool everyday <text>... <out folder>\n"
               "       ko_corpus_tool written <kor.traineddata> <combine_tessdata program> "
               "<dawg2wordlist program> <written.txt>\n";
  return 2;
}
