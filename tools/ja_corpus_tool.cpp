// ja_corpus_tool: the Japanese text corpus of the default data and of the kana-kanji evaluation
// sets, from the LibreOffice help pages of Debian's libreoffice-help-ja (MPL-2.0), and the outside
// evaluation sets from the Debian Reference of debian-reference-ja (GPL-2+), which nothing counts.
//
//   ja_corpus_tool extract <help text folder> <out folder>
//     The sentences of every .html page under the folder (tools/corpus/HelpPageText.h), in the
//     order of the pages' paths, into <out>/count.txt, dev.txt and test.txt (one sentence a
//     line) by the part of the corpus each page belongs to. A sentence of the counted text is
//     left out of the two sets, and a sentence only once in the sets (the help pages share
//     paragraphs), so that no evaluated sentence was counted.
//   ja_corpus_tool reference <manual folder> <out folder>
//     The sentences of the Debian Reference's Japanese pages (*.ja.html) in the folder
//     (tools/corpus/HelpPageText.h), split by block into <out>/dev.txt and test.txt
//     (tools/corpus/HelpCorpus.h, readOutsideSet); evalset makes the sets from their analyses
//     as it does from the help pages'.
//   ja_corpus_tool everyday <out.txt> <text.txt> [...] --except <set> [...]
//     The lines of everyday text (one sentence a line) into <out.txt>, but those an evaluation
//     reaches (corpus/HelpCorpus.h, linesOutsideEvaluation): a set `reading\tsurface` (.tsv)
//     of sentences written for the evaluation gives the surfaces a kept line may not hold, a
//     file of sentences (dev.txt, test.txt) the lines a kept line may not be.
//   ja_corpus_tool counts <count.mecab> [<more.mecab> ...] [--everyday <everyday.mecab>
//                         [--everyday-forms <forms.tsv>]] [--triples <triples.tsv>]
//                         [--classes <classes.tsv>] <words.tsv> <pairs.tsv>
//     From mecab's analysis of count.txt and of any further counted text (EDICT's phrases), and
//     the pairs and triples of everyday text where they overrule no choice of those
//     (corpus/MecabCorpus.h, addEverydayPairs, addEverydayTriples; of the triples only the
//     spelling each context chooses, keepChosenTripleSpellings):
//     `surface\treading\tcount` for each word and `surface1\treading1\tsurface2\treading2\tcount`
//     for each pair of adjacent words, readings in hiragana, sorted by surface then reading
//     (tools/corpus/MecabCorpus.h says which morphemes count); with --triples the three words
//     of each triple (MecabCorpus.h says which) the same way,
//     `surface1\treading1 .. surface3\treading3\tcount`; with --classes each word of the counted
//     text by its class, `surface\tclass\tcount`, the class as mecab's features from the part of
//     speech to the inflected form; with --everyday-forms each verb and adjective with kanji of
//     the everyday text, `surface\treading\tclass\tcount`, the class as --classes writes it.
//   ja_corpus_tool evalset <set.mecab> [<set second-best.mecab>] <set.tsv>
//     The evaluation items `reading\tsurface` of mecab's analysis of dev.txt or test.txt, once
//     each, in the order they first occur; with mecab's `-N 2` analysis of the same sentences,
//     items it reads otherwise are left out.
//   ja_corpus_tool surfaces <set.tsv> <out.txt>
//     The surfaces of a set `reading\tsurface` written for the evaluation, one a line, for mecab
//     to segment into the words tools/predict_eval measures next words on.
//
// Outputs are written aside and renamed over the old files; a failed run leaves them as they
// were. Errors go to stderr with exit status 1.
#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <optional>
#include <set>
#include <sstream>
#include <string>
#include <unordered_set>
#include <vector>

#include "corpus/HelpCorpus.h"
#include "corpus/HelpPageText.h"
#include "corpus/JapaneseText.h"
#include "corpus/MecabCorpus.h"

namespace fs = std::filesystem;
using namespace jacorpus;

namespace {

int fail(const std::string& message) {
  std::cerr << "ja_corpus_tool: " << message << "\n";
  return 1;
}

int extract(const fs::path& helpFolder, const fs::path& outFolder) {
  HelpCorpus corpus;
  std::string error;
  if (!readHelpCorpus(helpFolder, helpPageSentences, &corpus, &error) ||
      !writeHelpCorpus(corpus, outFolder, std::cout, &error)) {
    return fail(error);
  }
  return 0;
}

int reference(const fs::path& manualFolder, const fs::path& outFolder) {
  HelpCorpus corpus;
  std::string error;
  if (!readOutsideSet(manualFolder, ".ja.html", manualPageText, textSentences, &corpus, &error) ||
      !writeOutsideSet(corpus, outFolder, std::cout, &error)) {
    return fail(error);
  }
  return 0;
}

// Adds mecab's analysis in the file to `tally`; the error, or empty.
std::string countAnalysis(const fs::path& analysisPath, CorpusCounts* tally) {
  std::ifstream in(analysisPath, std::ios::binary);
  if (!in) return "cannot read " + analysisPath.string();
  MecabReader reader(in);
  Analysis sentence;
  while (reader.next(sentence)) tally->add(sentence);
  if (!reader.error().empty()) return analysisPath.string() + ": " + reader.error();
  return {};
}

int counts(std::vector<fs::path> analysisPaths, const fs::path& wordsPath,
           const fs::path& pairsPath) {
  std::optional<fs::path> classesPath;
  if (analysisPaths.size() >= 3 && analysisPaths[analysisPaths.size() - 2] == "--classes") {
    classesPath = analysisPaths.back();
    analysisPaths.resize(analysisPaths.size() - 2);
  }
  std::optional<fs::path> triplesPath;
  if (analysisPaths.size() >= 3 && analysisPaths[analysisPaths.size() - 2] == "--triples") {
    triplesPath = analysisPaths.back();
    analysisPaths.resize(analysisPaths.size() - 2);
  }
  std::optional<fs::path> formsPath;
  if (analysisPaths.size() >= 3 && analysisPaths[analysisPaths.size() - 2] == "--everyday-forms") {
    formsPath = analysisPaths.back();
    analysisPaths.resize(analysisPaths.size() - 2);
  }
  std::optional<fs::path> everydayPath;
  if (analysisPaths.size() >= 3 && analysisPaths[analysisPaths.size() - 2] == "--everyday") {
    everydayPath = analysisPaths.back();
    analysisPaths.resize(analysisPaths.size() - 2);
  }
  CorpusCounts tally;
  for (const fs::path& analysisPath : analysisPaths) {
    if (std::string error = countAnalysis(analysisPath, &tally); !error.empty()) return fail(error);
  }
  if (everydayPath) {
    CorpusCounts everyday;
    if (std::string error = countAnalysis(*everydayPath, &everyday); !error.empty()) {
      return fail(error);
    }
    addEverydayPairs(&tally, everyday);
    addEverydayTriples(&tally, everyday);
    if (formsPath) {
      std::ostringstream forms;
      for (const auto& [form, count] : everyday.inflections) {
        forms << std::get<0>(form) << '\t' << std::get<1>(form) << '\t' << std::get<2>(form) << '\t'
              << count << '\n';
      }
      if (!writeTextAside(*formsPath, forms.str()))
        return fail("cannot write " + formsPath->string());
    }
  } else if (formsPath) {
    return fail("--everyday-forms needs --everyday");
  }
  keepChosenTripleSpellings(&tally);

  std::ostringstream words;
  for (const auto& [word, count] : tally.words) {
    words << word.first << '\t' << word.second << '\t' << count << '\n';
  }
  std::ostringstream pairs;
  for (const auto& [pair, count] : tally.pairs) {
    pairs << std::get<0>(pair) << '\t' << std::get<1>(pair) << '\t' << std::get<2>(pair) << '\t'
          << std::get<3>(pair) << '\t' << count << '\n';
  }
  if (!writeTextAside(wordsPath, words.str())) return fail("cannot write " + wordsPath.string());
  if (!writeTextAside(pairsPath, pairs.str())) return fail("cannot write " + pairsPath.string());
  if (classesPath) {
    std::ostringstream classes;
    for (const auto& [word, count] : tally.classes)
      classes << word.first << '\t' << word.second << '\t' << count << '\n';
    if (!writeTextAside(*classesPath, classes.str())) {
      return fail("cannot write " + classesPath->string());
    }
  }
  if (triplesPath) {
    std::ostringstream triples;
    for (const auto& [triple, count] : tally.triples) {
      for (const std::string& field : triple) triples << field << '\t';
      triples << count << '\n';
    }
    if (!writeTextAside(*triplesPath, triples.str())) {
      return fail("cannot write " + triplesPath->string());
    }
  }
  std::cout << tally.words.size() << " words, " << tally.pairs.size() << " pairs, "
            << tally.triples.size() << " triples\n";
  return 0;
}

int everyday(const fs::path& outPath, const std::vector<std::string>& args) {
  const auto except = std::find(args.begin(), args.end(), "--except");
  std::vector<std::string> phrases;
  std::unordered_set<std::string> sentences;
  for (auto it = except == args.end() ? except : except + 1; it != args.end(); ++it) {
    std::string bytes;
    if (!readTextFile(*it, bytes)) return fail("cannot read " + *it);
    const bool isSet = fs::path(*it).extension() == ".tsv";
    std::istringstream lines(bytes);
    for (std::string line; std::getline(lines, line);) {
      if (!isSet) {
        sentences.insert(line);
      } else if (const size_t tab = line.find('\t');
                 tab != std::string::npos && tab + 1 < line.size()) {
        phrases.push_back(line.substr(tab + 1));
      }
    }
  }
  std::string text;
  size_t read = 0;
  size_t kept = 0;
  for (auto it = args.begin(); it != except; ++it) {
    std::string bytes;
    if (!readTextFile(*it, bytes)) return fail("cannot read " + *it);
    for (const std::string& line : linesOutsideEvaluation(bytes, phrases, sentences)) {
      text += line + '\n';
      ++kept;
    }
    read += std::count(bytes.begin(), bytes.end(), '\n');
  }
  if (!writeTextAside(outPath, text)) return fail("cannot write " + outPath.string());
  std::cout << outPath.filename().string() << ": " << kept << " of " << read << " lines\n";
  return 0;
}

int evalset(const fs::path& analysisPath, const fs::path* secondPath, const fs::path& setPath) {
  std::ifstream in(analysisPath, std::ios::binary);
  if (!in) return fail("cannot read " + analysisPath.string());
  std::ifstream secondIn;
  if (secondPath) {
    secondIn.open(*secondPath, std::ios::binary);
    if (!secondIn) return fail("cannot read " + secondPath->string());
  }
  MecabReader reader(in);
  SecondBestReader secondReader(secondIn);
  std::set<EvaluationItem> seen;
  std::string text;
  size_t sentences = 0;
  size_t byLength[5] = {};
  Analysis best;
  std::optional<Analysis> second;
  while (reader.next(best)) {
    ++sentences;
    if (secondPath && !secondReader.next(best, second)) {
      return fail(secondPath->string() + ": " + secondReader.error());
    }
    for (EvaluationItem& item : evaluationItems(best, second ? &*second : nullptr)) {
      if (!seen.insert(item).second) continue;
      ++byLength[std::min<size_t>(decodeUtf8(item.reading).size() / 5, 5) - 1];
      text += item.reading + '\t' + item.surface + '\n';
    }
  }
  if (!reader.error().empty()) return fail(analysisPath.string() + ": " + reader.error());
  if (!writeTextAside(setPath, text)) return fail("cannot write " + setPath.string());
  std::cout << setPath.filename().string() << ": " << seen.size() << " items from " << sentences
            << " sentences (kana 5-9: " << byLength[0] << ", 10-14: " << byLength[1]
            << ", 15-19: " << byLength[2] << ", 20-25: " << byLength[3] + byLength[4] << ")\n";
  return 0;
}

int surfaces(const fs::path& setPath, const fs::path& outPath) {
  std::string bytes;
  if (!readTextFile(setPath, bytes)) return fail("cannot read " + setPath.string());
  std::istringstream lines(bytes);
  std::string text;
  size_t count = 0;
  for (std::string line; std::getline(lines, line);) {
    const size_t tab = line.find('\t');
    if (tab == std::string::npos || tab + 1 == line.size()) {
      return fail(setPath.string() + ": a line without a surface: " + line);
    }
    text += line.substr(tab + 1) + '\n';
    ++count;
  }
  if (!writeTextAside(outPath, text)) return fail("cannot write " + outPath.string());
  std::cout << outPath.filename().string() << ": " << count << " sentences\n";
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  const std::vector<std::string> args(argv + 1, argv + argc);
  if (args.size() == 3 && args[0] == "extract") return extract(args[1], args[2]);
  if (args.size() == 3 && args[0] == "reference") return reference(args[1], args[2]);
  if (args.size() >= 3 && args[0] == "everyday" && args[2] != "--except") {
    return everyday(args[1], {args.begin() + 2, args.end()});
  }
  if (args.size() >= 4 && args[0] == "counts") {
    return counts({args.begin() + 1, args.end() - 2}, args[args.size() - 2], args.back());
  }
  if ((args.size() == 3 || args.size() == 4) && args[0] == "evalset") {
    const fs::path second = args.size() == 4 ? fs::path(args[2]) : fs::path();
    return evalset(args[1], args.size() == 4 ? &second : nullptr, args.back());
  }
  if (args.size() == 3 && args[0] == "surfaces") return surfaces(args[1], args[2]);
  std::cerr << "usage: ja_corpus_tool extract <help text folder> <out folder>\n"
               "       ja_corpus_tool reference <manual folder> <out folder>\n"
               "       ja_corpus_tool everyday <out.txt> <text.txt> [...] --except <set> [...]\n"
               "       ja_corpus_tool counts <count.mecab> [<more.mecab> ...] "
               "[--everyday <everyday.mecab> [--everyday-forms <forms.tsv>]] "
               "[--triples <triples.tsv>] [--classes <classes.tsv>] "
               "<words.tsv> <pairs.tsv>\n"
               "       ja_corpus_tool evalset <set.mecab> [<second-best.mecab>] <set.tsv>\n"
               "       ja_corpus_tool surfaces <set.tsv> <out.txt>\n";
  return 1;
}
