// The default English dictionary made ready for typing-error correction, for tests, benchmarks
// and the evaluation tool: engUS.vqd with its prefix index, the key-sequence file that the index
// writes for a key map (kept in memory and attached), and the usage counts of the dictionary's
// count table (SCOWL levels) standing in for the dictionary manager's. The system context with
// the byte-order flag must be attached by the caller.
#pragma once

#include <cstdint>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>

#include "engine/dictionary/CompressedDictionary.h"
#include "engine/dictionary/WordPrefixIndex.h"
#include "input/KeyMapIndex.h"
#include "support/CorrectionFakes.h"
#include "support/ZOMTempDir.h"
#include "zomsysmem/zomsystemcontext.h"

namespace englishcorrection {

struct Paths {
  std::string dictionary;
  std::string prefixIndex;
  std::string keyMap;
  std::string counts;  // lines: entry index, spelling, count (tab-separated)
  std::string rules;   // the key-sequence file's name; nothing is written there
};

class Setup {
 public:
  bool open(const Paths& paths, std::string* error) {
    dictionary_ = std::make_unique<CompressedDictionary>();
    if (dictionary_->open(paths.dictionary.c_str()) != kResultSuccess) {
      return fail(error, "cannot open " + paths.dictionary);
    }
    if (!keyMap_.load(paths.keyMap.c_str(), KeyMap::kLoadFull) ||
        keyMap_.buildIndexes(nullptr) != kResultSuccess) {
      return fail(error, "cannot load the key map " + paths.keyMap);
    }
    if (index_.loadFile(paths.prefixIndex.c_str()) != kResultSuccess &&
        index_.build(dictionary_.get()) != kResultSuccess) {
      return fail(error, "no prefix index");
    }
    ZOMPalFile* file = nullptr;
    if (index_.writeKeySequenceFile(&file, paths.rules.c_str(), &keyMap_, keyMap_.keyboardType()) !=
        kResultSuccess) {
      return fail(error, "cannot write the key-sequence file");
    }
    const EngineResult attached =
        dictionary_->loadCorrectionRules(file, &keyMap_, paths.rules.c_str());
    if (attached != kResultSuccess) {
      return fail(error, "the key-sequence file is refused: " + std::to_string(attached));
    }
    uint8_t id = 0;
    dictionary_->getDictionaryId(&id);
    std::ifstream counts(paths.counts);
    std::string line;
    while (std::getline(counts, line)) {
      std::istringstream fields(line);
      std::string index;
      std::string spelling;
      std::string count;
      if (std::getline(fields, index, '\t') && std::getline(fields, spelling, '\t') &&
          std::getline(fields, count)) {
        counts_.set(makeWordId(static_cast<uint32_t>(std::stoul(index)), id),
                    static_cast<uint32_t>(std::stoul(count)));
      }
    }
    return true;
  }

  CompressedDictionary& dictionary() { return *dictionary_; }
  KeyMapIndex& keyMap() { return keyMap_; }
  correctiontest::WordCountTable& counts() { return counts_; }

  std::u16string word(WordId id) {
    char16_t text[kWordBufferUnits] = {};
    uint8_t attribute = 0;
    dictionary_->getWord(id, text, &attribute);
    return text;
  }

 private:
  static bool fail(std::string* error, const std::string& message) {
    if (error != nullptr) *error = message;
    return false;
  }

  std::unique_ptr<CompressedDictionary> dictionary_;
  KeyMapIndex keyMap_;
  WordPrefixIndex index_;
  correctiontest::WordCountTable counts_;
};

#if defined(IME_ENGLISH_DICTIONARY_FILE) && defined(IME_DEFAULT_DATA_DIR)
// The files of the build's default data set; the key-sequence file is named in rulesFolder.
inline Paths defaultPaths(const std::string& rulesFolder) {
  return {IME_ENGLISH_DICTIONARY_FILE, IME_ENGLISH_PREFIX_INDEX_FILE,
          IME_DEFAULT_DATA_DIR "/keymap_01.vqm", IME_ENGLISH_WORD_COUNTS_FILE,
          rulesFolder + "/engUS.vqn"};
}

// For benchmarks: the process context attached for the life of the program and the default
// English dictionary made ready.
struct DefaultEnglish {
  ZOMSystemContext context{};
  zomtest::TempDir dir;
  Setup setup;
  bool ready = false;

  DefaultEnglish() {
    context.swapFlag = 1;
    ZOMSystem_Attach(&context);
    std::string error;
    ready = setup.open(defaultPaths(dir.path()), &error);
  }
};
#endif

}  // namespace englishcorrection
