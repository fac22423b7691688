// ko_corpus_tool: the Korean text corpus of the default Korean data, from the LibreOffice help
// pages of Debian's libreoffice-help-ko (MPL-2.0), and the word and pair counts it gives the
// Korean dictionary.
//
//   ko_corpus_tool extract <help text folder> <out folder>
//     The sentences of every .html page under the folder (tools/corpus/KoreanText.h), in the
//     order of the pages' paths, into <out>/count.txt, dev.txt and test.txt (one sentence a
//     line) by the part of the corpus each page belongs to, split as the Japanese and Chinese
//     corpora are (tools/corpus/HelpPageText.h); a sentence of the counted text is in neither
//     set, so the two sets stay apart for evaluation.
//   ko_corpus_tool counts <counts.tsv> <count.txt> <weighted counts.tsv> <pairs.tsv>
//     counts.tsv is the Korean dictionary's count table (entry index, spelling, count, as
//     dictionary_tool writes it). Writes the same table with each count weighed by how often the
//     eojeol of count.txt begin with the word, for the word cache (context_tool build), and the
//     table of counted adjacent pairs (first entry, next entry, count) for the pair cache
//     (context_tool pairs).
//
// Outputs are written aside and renamed over the old files; a failed run leaves them as they
// were. Errors go to stderr with exit status 1, bad usage exits with 2.
#include <algorithm>
#include <filesystem>
#include <iostream>
#include <sstream>
#include <string>
#include <vector>

#include "context/CountTable.h"
#include "corpus/HelpCorpus.h"
#include "corpus/KoreanText.h"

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

int counts(const fs::path& tablePath, const fs::path& textPath, const fs::path& weightedPath,
           const fs::path& pairsPath) {
  std::string table;
  std::string text;
  if (!jacorpus::readTextFile(tablePath, table)) return fail("cannot read " + tablePath.string());
  if (!jacorpus::readTextFile(textPath, text)) return fail("cannot read " + textPath.string());
  std::vector<contextfile::CountRow> rows;
  std::string error;
  if (!contextfile::parseCountTable(table, &rows, error)) {
    return fail(tablePath.string() + ": " + error);
  }
  kocorpus::KoreanWordCounter counter(rows);
  std::istringstream sentences(text);
  for (std::string sentence; std::getline(sentences, sentence);) counter.addSentence(sentence);
  if (!jacorpus::writeTextAside(weightedPath, kocorpus::weightedCountTable(rows, counter))) {
    return fail("cannot write " + weightedPath.string());
  }
  const std::string pairs = kocorpus::pairTable(counter);
  if (!jacorpus::writeTextAside(pairsPath, pairs))
    return fail("cannot write " + pairsPath.string());
  std::cout << counter.eojeol() << " eojeol, " << counter.creditedEojeol()
            << " beginning with a dictionary word; " << std::count(pairs.begin(), pairs.end(), '\n')
            << " pairs kept\n";
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  const std::vector<std::string> args(argv + 1, argv + argc);
  if (args.size() == 3 && args[0] == "extract") return extract(args[1], args[2]);
  if (args.size() == 5 && args[0] == "counts") return counts(args[1], args[2], args[3], args[4]);
  std::cerr << "usage: ko_corpus_tool extract <help text folder> <out folder>\n"
               "       ko_corpus_tool counts <counts.tsv> <count.txt> <weighted counts.tsv> "
               "<pairs.tsv>\n";
  return 2;
}
