// en_corpus_tool: the English running text of the default English pair counts, from the
// LibreOffice help pages of Debian's libreoffice-help-en-us (MPL-2.0).
//
//   en_corpus_tool <help text folder> <out folder>
//     The sentences of every .html page under the folder (tools/corpus/EnglishText.h), split by
//     page as the other help corpora are (jacorpus::corpusPartOf: test, development, counted),
//     into <out>/count.txt, dev.txt and test.txt, one sentence a line; a sentence of the counted
//     text is left out of the two sets. The counted sentences' adjacent-word counts go to
//     <out>/pairs.tsv (`word\tword\tcount`), each pair counted at least twice, sorted by the
//     words.
//
// Outputs are written aside and renamed over the old files; a failed run leaves them as they
// were. Errors go to stderr with exit status 1.
#include <filesystem>
#include <iostream>
#include <string>

#include "corpus/EnglishText.h"
#include "corpus/HelpCorpus.h"

namespace fs = std::filesystem;

int main(int argc, char** argv) {
  if (argc != 3) {
    std::cerr << "usage: en_corpus_tool <help text folder> <out folder>\n";
    return 2;
  }
  const fs::path out = argv[2];
  jacorpus::HelpCorpus corpus;
  std::string error;
  if (!jacorpus::readHelpCorpus(argv[1], encorpus::helpPageEnglishSentences, &corpus, &error) ||
      !jacorpus::writeHelpCorpus(corpus, out, std::cout, &error)) {
    std::cerr << "en_corpus_tool: " << error << "\n";
    return 1;
  }
  encorpus::SequenceCounts counts;
  for (const std::string& sentence : corpus.counted) counts.addSentence(sentence);
  if (!jacorpus::writeTextAside(out / "pairs.tsv", encorpus::sequenceTable(counts.pairs))) {
    std::cerr << "en_corpus_tool: cannot write the counts in " << out << "\n";
    return 1;
  }
  std::cout << counts.pairs.size() << " pairs counted\n";
  return 0;
}
