// context_tool: makes the word caches (".vqc") that the default dictionaries ship with, from the
// count tables dictionary_tool writes beside them.
//
//   context_tool build --dictionary DICTIONARY.vqd --counts COUNTS.tsv OUTPUT.vqc
//       COUNTS: one line per entry: entry index, spelling, count, tab-separated (UTF-8). Every
//       entry of the dictionary starts at count 0; each line gives its entry its count, after
//       checking that the entry is that spelling.
//
//   context_tool ngrams --dictionary DICTIONARY.vqd [--wordnet FOLDER]
//                       [--text TEXT_PAIRS.tsv TEXT_TRIPLES.tsv] [--pairs MORE_PAIRS.tsv]
//                       PAIRS.vqc TRIPLES.vqc PAIRS.tsv TRIPLES.tsv
//       Counts the word pairs of the glosses of WordNet's data files in FOLDER and adds the pairs
//       and three-word contexts of the --text tables and the pairs of further pair tables (words
//       and count per line, tab-separated; context/DefaultNgramFiles.h), and writes the pair
//       cache, the three-word cache and a table of what each holds (entry indexes and count per
//       line, tab-separated).
//
//   context_tool pairs --dictionary DICTIONARY.vqd --table TABLE.tsv [--triples TRIPLES.tsv]
//                      [--completion-only COMPLETION_PAIRS.tsv]
//                      PAIRS.vqc TRIPLES.vqc PAIRS.tsv [TRIPLES_TABLE.tsv]
//       Writes the pair cache of the counted pairs of TABLE (entry index, next entry index, count
//       per line, tab-separated), pruned as the WordNet pairs are, with a table of what it holds,
//       and the three-word cache of the counted contexts of TRIPLES (three entry indexes and a
//       count per line) with the table of what it holds, or an empty one without them. The pairs
//       of COMPLETION_PAIRS (entry index and next entry index per line) are held for completions
//       only: the engine never offers them before a word's first key.
//
//   context_tool empty --dictionary DICTIONARY.vqd PAIRS.vqc TRIPLES.vqc
//       Writes an empty pair cache and an empty three-word cache for a dictionary whose language
//       has no counted n-grams.
//
// Each cache is made and saved by the engine's ContextCache, so OUTPUT is written exactly as the
// engine writes it: scrambled with scheme 0, aside and renamed into place, so a failed run never
// leaves a half-written file. Exit status: 0 success, 1 a count table that does not fit the
// dictionary, 2 bad usage or a file that cannot be read or written.
#include <cstdio>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "context/DefaultContextFile.h"
#include "context/DefaultNgramFiles.h"
#include "zomsysmem/zomsystemcontext.h"

namespace {

int usage() {
  std::fprintf(stderr,
               "usage: context_tool build --dictionary DICTIONARY --counts COUNTS OUTPUT\n"
               "       context_tool ngrams --dictionary DICTIONARY [--wordnet FOLDER] "
               "[--text TEXT_PAIRS TEXT_TRIPLES] [--pairs MORE_PAIRS] PAIRS TRIPLES PAIRS_TABLE "
               "TRIPLES_TABLE\n"
               "       context_tool pairs --dictionary DICTIONARY --table TABLE [--triples "
               "TRIPLES_COUNTED] [--completion-only COMPLETION_PAIRS] PAIRS TRIPLES PAIRS_TABLE "
               "[TRIPLES_TABLE]\n"
               "       context_tool empty --dictionary DICTIONARY PAIRS TRIPLES\n");
  return 2;
}

// The engine's data files hold their numbers big-endian: the context's byte-order flag.
template <typename Make>
int withSystemContext(Make make) {
  ZOMSystemContext context{};
  context.swapFlag = 1;
  if (ZOMSystem_Attach(&context) != ZOM_SUCCESS) {
    std::fprintf(stderr, "context_tool: cannot set up the system layer\n");
    return 2;
  }
  std::string error;
  const bool made = make(error);
  ZOMSystem_Detach();
  if (!made) {
    std::fprintf(stderr, "context_tool: %s\n", error.c_str());
    return 1;
  }
  return 0;
}

// argv[2..]: --dictionary DICTIONARY, the sources' options, then the four outputs.
int makeNgrams(int argc, char** argv) {
  contextfile::NgramSources sources;
  int next = 4;
  while (next < argc - 4) {
    const std::string option = argv[next];
    if (option == "--wordnet" && next + 1 < argc - 4) {
      sources.wordnetFolder = argv[next + 1];
      next += 2;
    } else if (option == "--text" && next + 2 < argc - 4) {
      sources.pairTables.push_back(argv[next + 1]);
      sources.tripleTables.push_back(argv[next + 2]);
      next += 3;
    } else if (option == "--pairs" && next + 1 < argc - 4) {
      sources.pairTables.push_back(argv[next + 1]);
      next += 2;
    } else {
      return usage();
    }
  }
  if (next != argc - 4 || (sources.wordnetFolder.empty() && sources.pairTables.empty())) {
    return usage();
  }
  return withSystemContext([&](std::string& error) {
    return contextfile::makeDefaultNgramFiles(argv[3], sources, argv[next], argv[next + 1],
                                              argv[next + 2], argv[next + 3], error);
  });
}

bool readText(const char* path, std::string* text) {
  std::ifstream in(path, std::ios::binary);
  if (!in) {
    std::fprintf(stderr, "context_tool: cannot read %s\n", path);
    return false;
  }
  text->assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  return true;
}

// argv[1..]: pairs --dictionary DICTIONARY --table TABLE, then the options --triples TRIPLES and
// --completion-only PAIRS, then the three outputs, or the four with --triples.
int makePairs(int argc, char** argv) {
  std::string table;
  if (!readText(argv[5], &table)) return 2;
  contextfile::TripleTable triples;
  std::string completionOnly;
  bool withTriples = false, withCompletionOnly = false;
  int next = 6;
  for (; next + 1 < argc; next += 2) {
    const std::string option = argv[next];
    if (option == "--triples" && !withTriples) {
      if (!readText(argv[next + 1], &triples.table)) return 2;
      withTriples = true;
    } else if (option == "--completion-only" && !withCompletionOnly) {
      if (!readText(argv[next + 1], &completionOnly)) return 2;
      withCompletionOnly = true;
    } else {
      break;
    }
  }
  if (argc - next != (withTriples ? 4 : 3)) return usage();
  if (withTriples) triples.tablePath = argv[next + 3];
  return withSystemContext([&](std::string& error) {
    return contextfile::makePairFilesFromTable(
        argv[3], table, argv[next], argv[next + 1], argv[next + 2], error,
        withTriples ? &triples : nullptr, withCompletionOnly ? &completionOnly : nullptr);
  });
}

int makeEmpty(char** argv) {
  return withSystemContext([&](std::string& error) {
    return contextfile::makeEmptyNgramFiles(argv[3], argv[4], argv[5], error);
  });
}

}  // namespace

int main(int argc, char** argv) {
  if (argc == 6 && std::string(argv[1]) == "empty" && std::string(argv[2]) == "--dictionary") {
    return makeEmpty(argv);
  }
  if (argc >= 9 && std::string(argv[1]) == "pairs" && std::string(argv[2]) == "--dictionary" &&
      std::string(argv[4]) == "--table") {
    return makePairs(argc, argv);
  }
  if (argc >= 10 && std::string(argv[1]) == "ngrams" && std::string(argv[2]) == "--dictionary") {
    return makeNgrams(argc, argv);
  }
  if (argc != 7 || std::string(argv[1]) != "build" || std::string(argv[2]) != "--dictionary" ||
      std::string(argv[4]) != "--counts") {
    return usage();
  }
  const std::string dictionaryPath = argv[3];
  const std::string countsPath = argv[5];
  const std::string outputPath = argv[6];
  std::ifstream in(countsPath);
  if (!in) {
    std::fprintf(stderr, "context_tool: cannot read %s\n", countsPath.c_str());
    return 2;
  }
  const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  std::vector<contextfile::CountRow> rows;
  std::string error;
  if (!contextfile::parseCountTable(text, &rows, error)) {
    std::fprintf(stderr, "context_tool: %s: %s\n", countsPath.c_str(), error.c_str());
    return 1;
  }
  const int status = withSystemContext([&](std::string& message) {
    return contextfile::makeDefaultContextFile(dictionaryPath, rows, outputPath, message);
  });
  if (status != 0) return status;
  std::printf("%s: %zu counted words\n", outputPath.c_str(), rows.size());
  return 0;
}
