// ja_corpus_tool: the Japanese text corpus of the default data and of the kana-kanji evaluation
// sets, from the LibreOffice help pages of Debian's libreoffice-help-ja (MPL-2.0).
//
//   ja_corpus_tool extract <help text folder> <out folder>
//     The sentences of every .html page under the folder (tools/corpus/HelpPageText.h), in the
//     order of the pages' paths, into <out>/count.txt, dev.txt and test.txt (one sentence a
//     line) by the part of the corpus each page belongs to. A sentence of the counted text is
//     left out of the two sets, and a sentence only once in the sets (the help pages share
//     paragraphs), so that no evaluated sentence was counted.
//   ja_corpus_tool counts <count.mecab> <words.tsv> <pairs.tsv>
//     From mecab's analysis of count.txt: `surface\treading\tcount` for each word and
//     `surface1\treading1\tsurface2\treading2\tcount` for each pair of adjacent words, readings
//     in hiragana, sorted by surface then reading (tools/corpus/MecabCorpus.h says which
//     morphemes count).
//   ja_corpus_tool evalset <set.mecab> [<set second-best.mecab>] <set.tsv>
//     The evaluation items `reading\tsurface` of mecab's analysis of dev.txt or test.txt, once
//     each, in the order they first occur; with mecab's `-N 2` analysis of the same sentences,
//     items it reads otherwise are left out.
//
// Outputs are written aside and renamed over the old files; a failed run leaves them as they
// were. Errors go to stderr with exit status 1.
#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <iterator>
#include <set>
#include <sstream>
#include <string>
#include <unordered_set>
#include <vector>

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

bool readFile(const fs::path& path, std::string& bytes) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return false;
  bytes.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  return !in.bad();
}

// Writes `text` beside `path` and renames it over `path`.
bool writeAside(const fs::path& path, const std::string& text) {
  fs::path aside = path;
  aside += ".part";
  {
    std::ofstream out(aside, std::ios::binary | std::ios::trunc);
    out << text;
    out.flush();
    if (!out) {
      std::error_code ignored;
      fs::remove(aside, ignored);
      return false;
    }
  }
  std::error_code error;
  fs::rename(aside, path, error);
  if (error) fs::remove(aside, error);
  return !error;
}

struct SentenceFile {
  const char* name;
  std::string text;
  size_t sentences = 0;
  size_t characters = 0;

  void add(const std::string& sentence) {
    text += sentence;
    text += '\n';
    ++sentences;
    characters += decodeUtf8(sentence).size();
  }
};

int extract(const fs::path& helpFolder, const fs::path& outFolder) {
  std::vector<std::string> pages;
  std::error_code error;
  for (fs::recursive_directory_iterator it(helpFolder, error), end; !error && it != end;
       it.increment(error)) {
    if (it->is_regular_file() && it->path().extension() == ".html") {
      pages.push_back(it->path().lexically_relative(helpFolder).generic_string());
    }
  }
  if (error) return fail("cannot list " + helpFolder.string() + ": " + error.message());
  if (pages.empty()) return fail("no .html pages under " + helpFolder.string());
  std::sort(pages.begin(), pages.end());

  std::vector<std::string> counted;
  std::vector<std::string> development;
  std::vector<std::string> test;
  for (const std::string& page : pages) {
    std::string html;
    if (!readFile(helpFolder / page, html)) return fail("cannot read " + page);
    std::vector<std::string> sentences = helpPageSentences(html);
    auto& part = corpusPartOf(page) == CorpusPart::kCounted       ? counted
                 : corpusPartOf(page) == CorpusPart::kDevelopment ? development
                                                                  : test;
    std::move(sentences.begin(), sentences.end(), std::back_inserter(part));
  }

  SentenceFile files[] = {{"count.txt", {}}, {"dev.txt", {}}, {"test.txt", {}}};
  for (const std::string& s : counted) files[0].add(s);
  std::unordered_set<std::string> seen(counted.begin(), counted.end());
  for (const std::string& s : development) {
    if (seen.insert(s).second) files[1].add(s);
  }
  for (const std::string& s : test) {
    if (seen.insert(s).second) files[2].add(s);
  }
  fs::create_directories(outFolder, error);
  if (error) return fail("cannot make " + outFolder.string() + ": " + error.message());
  for (const SentenceFile& file : files) {
    if (!writeAside(outFolder / file.name, file.text)) {
      return fail("cannot write " + (outFolder / file.name).string());
    }
    std::cout << file.name << ": " << file.sentences << " sentences, " << file.characters
              << " characters\n";
  }
  std::cout << pages.size() << " pages\n";
  return 0;
}

int counts(const fs::path& analysisPath, const fs::path& wordsPath, const fs::path& pairsPath) {
  std::ifstream in(analysisPath, std::ios::binary);
  if (!in) return fail("cannot read " + analysisPath.string());
  MecabReader reader(in);
  CorpusCounts tally;
  Analysis sentence;
  while (reader.next(sentence)) tally.add(sentence);
  if (!reader.error().empty()) return fail(analysisPath.string() + ": " + reader.error());

  std::ostringstream words;
  for (const auto& [word, count] : tally.words) {
    words << word.first << '\t' << word.second << '\t' << count << '\n';
  }
  std::ostringstream pairs;
  for (const auto& [pair, count] : tally.pairs) {
    pairs << std::get<0>(pair) << '\t' << std::get<1>(pair) << '\t' << std::get<2>(pair) << '\t'
          << std::get<3>(pair) << '\t' << count << '\n';
  }
  if (!writeAside(wordsPath, words.str())) return fail("cannot write " + wordsPath.string());
  if (!writeAside(pairsPath, pairs.str())) return fail("cannot write " + pairsPath.string());
  std::cout << tally.words.size() << " words, " << tally.pairs.size() << " pairs\n";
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
  if (!writeAside(setPath, text)) return fail("cannot write " + setPath.string());
  std::cout << setPath.filename().string() << ": " << seen.size() << " items from " << sentences
            << " sentences (kana 5-9: " << byLength[0] << ", 10-14: " << byLength[1]
            << ", 15-19: " << byLength[2] << ", 20-25: " << byLength[3] + byLength[4] << ")\n";
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  const std::vector<std::string> args(argv + 1, argv + argc);
  if (args.size() == 3 && args[0] == "extract") return extract(args[1], args[2]);
  if (args.size() == 4 && args[0] == "counts") return counts(args[1], args[2], args[3]);
  if ((args.size() == 3 || args.size() == 4) && args[0] == "evalset") {
    const fs::path second = args.size() == 4 ? fs::path(args[2]) : fs::path();
    return evalset(args[1], args.size() == 4 ? &second : nullptr, args.back());
  }
  std::cerr << "usage: ja_corpus_tool extract <help text folder> <out folder>\n"
               "       ja_corpus_tool counts <count.mecab> <words.tsv> <pairs.tsv>\n"
               "       ja_corpus_tool evalset <set.mecab> [<second-best.mecab>] <set.tsv>\n";
  return 1;
}
