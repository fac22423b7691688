// cjk_prefix_index_tool DATA_FOLDER STEM METHOD...
//
// Writes the word prefix index of a CJK dictionary of a data set for each input method suffix
// given ("_ZY", "_PY", "_CJ", "_BH", "_QCJ", "_KN", "_RJ"): DATA_FOLDER/Dictionaries/STEM METHOD
// ".itn" (e.g. "chitw_ZY.itn"), read from "STEM.vqd" and the converter's tables "STEM METHOD.iv"
// and "STEM METHOD1.dic" .. beside it. The engine's own bridge and converter load the tables and
// its own index builds the file, so that it is the file the engine's first start would otherwise
// build (a CJK index numbers the converter's readings in their sorted order); a data set that
// ships it starts without that build. Exit status 1 when a file cannot be read or written.
#include <cstdio>
#include <cstring>
#include <string>

#include "EngineByteOrder.h"
#include "engine/cjk/CjkBridge.h"
#include "engine/dictionary/CompressedDictionary.h"
#include "engine/dictionary/WordPrefixIndex.h"

namespace {

struct Method {
  const char* suffix;
  uint32_t inputType;
};

// The input type whose tables carry the suffix; the engine names an index after the same table.
constexpr Method kMethods[] = {{"_PY", kInputTypePinyin},        {"_ZY", kInputTypeZhuyin},
                               {"_CJ", kInputTypeCangjie},       {"_BH", kInputTypeStroke},
                               {"_QCJ", kInputTypeQuickCangjie}, {"_KN", kInputTypeJapaneseKana},
                               {"_RJ", kInputTypeJapanese}};

const Method* findMethod(const char* suffix) {
  for (const Method& method : kMethods) {
    if (std::strcmp(method.suffix, suffix) == 0) return &method;
  }
  return nullptr;
}

bool fail(const std::string& message) {
  std::fprintf(stderr, "cjk_prefix_index_tool: %s\n", message.c_str());
  return false;
}

bool writeIndex(const std::string& folder, const std::string& stem, const Method& method) {
  const std::string dictionaries = folder + "/Dictionaries/";
  const std::string dictionaryPath = dictionaries + stem + ".vqd";
  CompressedDictionary dictionary;
  EngineResult result = dictionary.open(dictionaryPath.c_str());
  uint8_t id = 0;
  if (result == kResultSuccess) result = dictionary.getDictionaryId(&id);
  if (result != kResultSuccess) {
    return fail("cannot open " + dictionaryPath + " (" + std::to_string(result) + ")");
  }
  CjkBridge bridge;
  result = bridge.selectConverter(method.inputType);
  if (result == kResultSuccess)
    result = bridge.setUp(method.inputType, NarrowString(folder.c_str()), id);
  if (result == kResultSuccess) result = bridge.setDictionary(&dictionary);
  if (result == kResultSuccess) result = bridge.reloadData();
  if (result != kResultSuccess) {
    return fail("cannot load the " + stem + method.suffix + " tables (" + std::to_string(result) +
                ")");
  }
  dictionary.setCjkBridge(&bridge);
  WordPrefixIndex index;
  const std::string indexPath = dictionaries + stem + method.suffix + ".itn";
  result = index.build(&dictionary);
  if (result == kResultSuccess) result = index.saveFile(indexPath.c_str());
  dictionary.setCjkBridge(nullptr);
  if (result != kResultSuccess) {
    return fail("cannot write " + indexPath + " (" + std::to_string(result) + ")");
  }
  return true;
}

int run(int argc, char** argv) {
  if (argc < 4) {
    std::fprintf(stderr, "usage: cjk_prefix_index_tool DATA_FOLDER STEM METHOD...\n");
    return 2;
  }
  for (int i = 3; i < argc; ++i) {
    const Method* method = findMethod(argv[i]);
    if (method == nullptr) {
      fail(std::string("unknown input method suffix ") + argv[i]);
      return 2;
    }
    if (!writeIndex(argv[1], argv[2], *method)) return 1;
  }
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  return runWithEngineByteOrder("cjk_prefix_index_tool", run, argc, argv);
}
