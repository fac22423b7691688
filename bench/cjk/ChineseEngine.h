// The real engine driven through its C entry points only, for Chinese input on one data folder:
// the Chinese dictionary put first, an input method chosen, keys typed one by one and the first
// page of candidates read back. Learning is off, so that what one reading leaves behind does not
// change the next.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "engine/api/ZOMEngine.h"

namespace chinesebench {

inline constexpr uint32_t kChineseTraditional = 69;  // chitw
inline constexpr uint32_t kChineseSimplified = 68;   // chicn
inline constexpr uint32_t kMethodPinyin = 2;
inline constexpr uint32_t kMethodZhuyin = 4;
inline constexpr uint32_t kMethodPinyinSentence = 64;
inline constexpr uint32_t kMethodZhuyinSentence = 128;

class ChineseEngine {
 public:
  // Creates the engine on the folder, which it writes to.
  explicit ChineseEngine(const std::string& dataFolder) {
    constexpr uint32_t kOptionTag = 257;
    const ZOMEngineOption items[] = {
        {kOptionTag, 0, kEngineOptionSerialized, 1},
        {kOptionTag, 0, kEngineOptionDataFolder, reinterpret_cast<uintptr_t>(dataFolder.c_str())},
    };
    const ZOMEngineOptions options{items, std::size(items)};
    created_ = ZOMEngine_Create(&options) == 0 && ZOMEngine_Call(ZOM_CMD_SET_LEARNING, 0, 0) == 0;
  }
  ~ChineseEngine() {
    if (created_) ZOMEngine_Destroy();
  }
  ChineseEngine(const ChineseEngine&) = delete;
  ChineseEngine& operator=(const ChineseEngine&) = delete;

  bool created() const { return created_; }

  // The dictionary of the id first in the list and the input method chosen; false when the
  // engine refuses either.
  static bool choose(uint32_t dictionaryId, uint32_t method) {
    ZOMDictionaryListHandle list{};
    if (ZOMEngine_Call(ZOM_CMD_GET_DICTIONARY_LIST, reinterpret_cast<uintptr_t>(&list), 0) != 0)
      return false;
    bool listed = false;
    for (uint64_t i = 0; list.entries != nullptr && list.states != nullptr && i < list.count; ++i) {
      if (list.entries[i].dictionaryId != dictionaryId) continue;
      list.states[i].fieldMask = 0x3;  // apply enabled and priority
      list.states[i].enabled = 1;
      list.states[i].priority = 0;
      listed = true;
    }
    const bool ordered =
        listed && ZOMEngine_Call(ZOM_CMD_SET_DICTIONARY_STATES,
                                 reinterpret_cast<uintptr_t>(list.states), list.count) == 0;
    ZOMEngine_FreeResult(&list);
    ZOMInputManagerConfig mode{};
    mode.InpMgrConfig_fieldMask = 0x10;
    mode.InpMgrConfig_composeWindowMode = method;
    return ordered &&
           ZOMEngine_Call(ZOM_CMD_SET_INPUT_MODE, reinterpret_cast<uintptr_t>(&mode), 0) == 0;
  }

  static void key(char16_t character) {
    const ZOMKeyRecord record{character, 0, 0};
    ZOMEngine_Call(ZOM_CMD_PROCESS_KEY, reinterpret_cast<uintptr_t>(&record), 0);
  }

  // The texts of the first page of candidates for what has been typed.
  static std::vector<std::u16string> firstPage() {
    const CandidateListRequest request{};
    CandidateListResult result{};
    std::vector<std::u16string> texts;
    if (ZOMEngine_Call(ZOM_CMD_GET_CANDIDATES, reinterpret_cast<uintptr_t>(&request),
                       reinterpret_cast<uintptr_t>(&result)) != 0 ||
        result.first == nullptr)
      return texts;
    for (uint64_t i = 0; i < result.count; ++i)
      texts.emplace_back(result.first[i].text, result.first[i].length);
    return texts;
  }

  // Drops the input, its sentence conversion included, and clears the text around it.
  static void clear() {
    const uint32_t commitAndDropSentence = 8;
    ZOMEngine_Call(ZOM_CMD_COMMIT_COMPOSITION, reinterpret_cast<uintptr_t>(&commitAndDropSentence),
                   0);
    ZOMEngine_Call(ZOM_CMD_SET_CONTEXT_TEXT, 0, 0);
  }

 private:
  bool created_ = false;
};

}  // namespace chinesebench
