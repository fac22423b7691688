// chinese_accuracy: how often Chinese input gives the held-out words of the accuracy data set
// (tools/chinese_data_tool --holdout-seed) as its first candidate. Each reading is typed key by
// key through the engine's C entry points on a copy of that data set, the first page of
// candidates is read, and the input is cleared again.
//
//   chinese_accuracy DATA TRADITIONAL_LIST SIMPLIFIED_LIST [LIMIT]
//
// DATA is the accuracy data folder (never the default one: its Chinese tables must lack the
// held-out words); the lists are the tool's "line<TAB>word<TAB>Zhuyin<TAB>Pinyin" files of the
// two scripts; LIMIT takes only the first entries of each list. Three runs:
// - Zhuyin (input method 4, chitw): the whole-input candidate, the first of the page with as many
//   characters as the reading has syllables (the word's length);
// - Zhuyin sentence (128, chitw) and Pinyin sentence (64, chicn): the first candidate.
// Figures: exact (the candidate is the word) and character accuracy (characters equal at their
// position, over all characters of the words), with the first misses and their pages. Entries
// without a reading are counted apart.
// Exit status: 0, 2 for bad usage or data that cannot be read or used.
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "ChineseEngine.h"
#include "dictionary/DictionaryDescription.h"

namespace {

namespace fs = std::filesystem;
using chinesebench::ChineseEngine;

struct Entry {
  std::u16string word;
  std::u16string keys;
};

struct Run {
  const char* name;
  uint32_t dictionary;
  uint32_t method;
  bool wholeInput;  // take the first candidate of the word's length
  const std::vector<Entry>* entries;
};

// The entries of a list with the keys of one column (2 Zhuyin, 3 Pinyin); false when unreadable.
bool readList(const std::string& path, size_t column, size_t limit, std::vector<Entry>* entries,
              size_t* unread) {
  std::ifstream in(path);
  if (!in) return false;
  std::string line;
  while (entries->size() + *unread < limit && std::getline(in, line)) {
    std::vector<std::string> fields;
    std::istringstream split(line);
    for (std::string field; std::getline(split, field, '\t');) fields.push_back(field);
    Entry entry;
    if (fields.size() <= column || !dictionaryfile::decodeUtf8(fields[1], &entry.word) ||
        !dictionaryfile::decodeUtf8(fields[column], &entry.keys) || entry.keys.empty()) {
      ++*unread;
      continue;
    }
    entries->push_back(std::move(entry));
  }
  return true;
}

// Misses shown per run, with the start of their page.
constexpr size_t kMissesShown = 5;
constexpr size_t kPageShown = 4;

std::string utf8(const std::u16string& text) { return dictionaryfile::encodeUtf8(text); }

std::u16string topCandidate(const Run& run, const Entry& entry, size_t* misses) {
  ChineseEngine::clear();
  for (char16_t key : entry.keys) ChineseEngine::key(key);
  const std::vector<std::u16string> page = ChineseEngine::firstPage();
  std::u16string top;
  for (const std::u16string& text : page) {
    if (!run.wholeInput || text.size() == entry.word.size()) {
      top = text;
      break;
    }
  }
  if (top != entry.word && (*misses)++ < kMissesShown) {
    std::string shown;
    for (size_t i = 0; i < page.size() && i < kPageShown; ++i) shown += " " + utf8(page[i]);
    std::printf("  miss: %s (%s) gave \"%s\"; page:%s\n", utf8(entry.word).c_str(),
                utf8(entry.keys).c_str(), utf8(top).c_str(), shown.c_str());
  }
  return top;
}

void measure(const Run& run) {
  size_t exact = 0;
  size_t characters = 0;
  size_t rightCharacters = 0;
  size_t misses = 0;
  for (const Entry& entry : *run.entries) {
    const std::u16string top = topCandidate(run, entry, &misses);
    exact += top == entry.word ? 1 : 0;
    characters += entry.word.size();
    for (size_t i = 0; i < entry.word.size() && i < top.size(); ++i)
      rightCharacters += top[i] == entry.word[i] ? 1 : 0;
  }
  const size_t words = run.entries->size();
  std::printf("%-18s method %3u: %zu words, exact %.1f%%, characters %.1f%%\n", run.name,
              run.method, words, words == 0 ? 0.0 : 100.0 * exact / words,
              characters == 0 ? 0.0 : 100.0 * rightCharacters / characters);
  std::fflush(stdout);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 4 && argc != 5) {
    std::fprintf(stderr, "usage: chinese_accuracy DATA TRADITIONAL_LIST SIMPLIFIED_LIST [LIMIT]\n");
    return 2;
  }
  const size_t limit = argc == 5 ? std::stoul(argv[4]) : SIZE_MAX;
  std::vector<Entry> zhuyin;
  std::vector<Entry> pinyin;
  size_t noZhuyin = 0;
  size_t noPinyin = 0;
  if (!readList(argv[2], 2, limit, &zhuyin, &noZhuyin) ||
      !readList(argv[3], 3, limit, &pinyin, &noPinyin)) {
    std::fprintf(stderr, "chinese_accuracy: cannot read the lists\n");
    return 2;
  }
  std::printf(
      "held out: %zu Traditional (%zu without Zhuyin), %zu Simplified (%zu without "
      "Pinyin)\n",
      zhuyin.size() + noZhuyin, noZhuyin, pinyin.size() + noPinyin, noPinyin);

  // The engine writes into its data folder: a copy keeps the accuracy data set as it was built.
  std::error_code error;
  const fs::path copy =
      fs::temp_directory_path() / ("chinese_accuracy." + std::to_string(getpid()));
  fs::remove_all(copy, error);
  fs::copy(argv[1], copy, fs::copy_options::recursive, error);
  if (error) {
    std::fprintf(stderr, "chinese_accuracy: cannot copy %s\n", argv[1]);
    return 2;
  }
  int status = 0;
  {
    ChineseEngine engine(copy.string());
    const Run runs[] = {
        {"Zhuyin", chinesebench::kChineseTraditional, chinesebench::kMethodZhuyin, true, &zhuyin},
        {"Zhuyin sentence", chinesebench::kChineseTraditional, chinesebench::kMethodZhuyinSentence,
         false, &zhuyin},
        {"Pinyin sentence", chinesebench::kChineseSimplified, chinesebench::kMethodPinyinSentence,
         false, &pinyin},
    };
    if (!engine.created()) {
      std::fprintf(stderr, "chinese_accuracy: the engine cannot be created on %s\n", argv[1]);
      status = 2;
    }
    for (const Run& run : runs) {
      if (status != 0) break;
      if (!ChineseEngine::choose(run.dictionary, run.method)) {
        std::fprintf(stderr, "chinese_accuracy: %s cannot be chosen\n", run.name);
        status = 2;
        break;
      }
      measure(run);
    }
  }
  fs::remove_all(copy, error);
  return status;
}
