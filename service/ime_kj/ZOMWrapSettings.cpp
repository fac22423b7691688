// The engine adapter's life cycle and settings: creating and destroying the engine, the cached
// service language, dictionaries, keyboard layouts, suggestion settings, input and search modes,
// and the one mapping from command status to service result that every adapter operation uses.
#include <atomic>
#include <cstring>
#include <iterator>
#include <string>

#include "ServiceLog.h"
#include "ime_kj/ImeConstants.h"
#include "ime_kj/ZOMWrap.h"
#include "ime_kj/ZOMWrapEngine.h"

using zomwrap::call;
using zomwrap::callWithValue;

static constexpr char kImeLogFile[] = "ime_kj/ZOMWrap";
using zomwrap::failed;

namespace {

struct LanguageNames {
  const char* code;
  const char* dictionaryTag;
};

constexpr LanguageNames kLanguages[] = {
    {"zh-TW", "zh-TW-x-dict-general"},
    {"ja-JP", "ja-JP-x-dict-general"},
    {"ko-KR", "ko-KR-x-dict-general"},
    {"en-US", "en-US-x-dict-general"},
};

constexpr ZOMCommandStatus kWordEnded = 0xFFFFFFFF;
constexpr uint32_t kOptionTag = 257;
constexpr size_t kTagCapacity = 256;  // the longest tag compared is 255 bytes
constexpr size_t kLanguageCodeLength = 5;

// Dictionary state: apply the enabled flag (0x1) and the priority (0x2).
constexpr uint32_t kApplyEnabledAndPriority = 0x3;

// Suggestion settings of every language; zh-TW and ja-JP also set a page size.
constexpr uint32_t kSuggestionMask = 0xCA1;
constexpr uint32_t kSuggestionMaskWithPageSize = 0x4CA1;
constexpr uint64_t kMaxSuggestions = 30;
constexpr uint64_t kMaxSuggestionsComposing = 60;
constexpr uint32_t kPageSize = 60;

// Input-mode record field masks: 0x4 the error-correction option (the fourth field), 0x10 the
// input method (the sixth).
constexpr uint32_t kApplyInputMethod = 0x10;
constexpr uint32_t kApplyInputMethodAndCorrection = 0x14;
constexpr uint32_t kMethodAlphabetic = 1;
constexpr uint32_t kMethodZhuyin = 4;
constexpr uint32_t kMethodKana = 256;
constexpr uint32_t kMethodKanaDirect = 1024;
constexpr uint32_t kMethodKorean = 2048;  // what the engine reports for Korean input

constexpr uint64_t kUserDictionaryCapacity = 10000;

// Start-up creation on the main thread resets it while requests may read it.
std::atomic<int32_t> gCachedLanguage{ime::kZhTw};

bool composes(int32_t language) { return language == ime::kZhTw || language == ime::kJaJp; }

// The service language whose dictionary tag is `tag`; unknown for any other text, including one
// too long to be a tag.
int32_t languageOfTag(const char* tag) {
  if (tag == nullptr || strnlen(tag, kTagCapacity) == kTagCapacity) return ime::kLanguageUnknown;
  for (int32_t language = ime::kZhTw; language <= ime::kEnUs; ++language) {
    if (std::strcmp(tag, kLanguages[language].dictionaryTag) == 0) return language;
  }
  return ime::kLanguageUnknown;
}

struct InputMethodChoice {
  int32_t mode;
  uint32_t mask;
  uint32_t method;
};

constexpr InputMethodChoice kInputMethods[] = {
    {ime::kInputModeJapanese9, kApplyInputMethodAndCorrection, kMethodKana},
    {ime::kInputModeJapanese8, kApplyInputMethod, kMethodKanaDirect},
    {ime::kInputModeKorean, kApplyInputMethod, kMethodAlphabetic},
    {ime::kInputModeZhuyin, kApplyInputMethodAndCorrection, kMethodZhuyin},
};

int32_t inputModeOfMethod(uint32_t method) {
  switch (method) {
    case kMethodKana:
      return ime::kInputModeJapanese9;
    case kMethodKanaDirect:
      return ime::kInputModeJapanese8;
    case kMethodKorean:
      return ime::kInputModeKorean;
    default:
      return ime::kInputModeZhuyin;
  }
}

// The version of the data the engine reads, from its own data record (kind 1, one part a byte,
// the first part highest), such as "2.0.26.78"; empty before the engine stands.
std::string engineDataVersion() {
  constexpr uint32_t kEngineRecord = 1;
  ZOMDataRecordListHandle records{};
  zomwrap::ScopedResult release(&records);
  if (failed(call(ZOM_CMD_GET_DATA_RECORDS, &records)) || records.entries == nullptr) return "";
  for (uint64_t i = 0; i < records.count; ++i) {
    if (records.entries[i].kind != kEngineRecord) continue;
    const uint32_t packed = records.entries[i].version;
    std::string text;
    for (int shift = 24; shift >= 0; shift -= 8) {
      if (!text.empty()) text += '.';
      text += std::to_string((packed >> shift) & 0xFF);
    }
    return text;
  }
  return "";
}

}  // namespace

namespace zomwrap {

int32_t cachedLanguage() { return gCachedLanguage; }

}  // namespace zomwrap

int ZOMWrap_MapStatus(uint32_t status) {
  if (status == kWordEnded) return ime::kEndOfWordOrBadIndex;
  switch (status & 0xFFFF) {
    case 0:
      return ime::kOk;
    case 2:
      return -9;
    case 4:
      return -24;
    case 5:
      return ime::kFailed;
    case 7:
      return ime::kEngineMissing;
    case 10:
      return -27;
    case 17:
      return -21;
    case 18:
      return -22;
    case 25:
      return -6;
    case 26:
      return -7;
    case 27:
      return -25;
    case 32:
      return -26;
    case 36:
      return -5;
    default:
      return ime::kUnmappedStatus;
  }
}

namespace {

// The engine's notices about its data folder (a damaged file set aside or restored, a file that
// could not be written), from its creation on: each names the file.
ZOMCommandStatus logEngineNotice(const ZOMLogCallbackRecord* record, void*) {
  if (record == nullptr || record->message == nullptr) return 0;
  IME_LOG_WARNING("[IME-ASIA][ENGINE] 0x%08X %s", record->secondCode, record->message);
  return 0;
}

constexpr ZOMLogCallback kEngineNotices = {logEngineNotice, nullptr};

}  // namespace

int ZOMWrap_CreateFramework(const char* dataDir, const char* backupDir) {
  if (dataDir == nullptr || backupDir == nullptr) return ime::kFailed;
  const ZOMEngineOption items[] = {
      {kOptionTag, 0, kEngineOptionSerialized, 1},
      {kOptionTag, 0, kEngineOptionDataFolder, reinterpret_cast<uintptr_t>(dataDir)},
      {kOptionTag, 0, kEngineOptionRestoreFolder, reinterpret_cast<uintptr_t>(backupDir)},
      {kOptionTag, 0, kEngineOptionNoticeCallback, reinterpret_cast<uintptr_t>(&kEngineNotices)},
  };
  const ZOMEngineOptions options{items, std::size(items)};
  ZOMCommandStatus status = ZOMEngine_Create(&options);
  if (!failed(status)) status = callWithValue(ZOM_CMD_SET_LEARNING, 1);
  gCachedLanguage = ime::kLanguageUnknown;
  return ZOMWrap_MapStatus(status);
}

int ZOMWrap_DestroyFramework() {
  gCachedLanguage = ime::kLanguageUnknown;
  zomwrap::clearContactResults();
  return ZOMWrap_MapStatus(ZOMEngine_Destroy());
}

// A language the service does not know is refused and leaves the cached one in force.
int ZOMWrap_SetLanguage(int32_t language) {
  if (!ime::isLanguage(language)) return ime::kInvalidLanguage;
  gCachedLanguage = language;
  return ime::kOk;
}

const char* ZOMWrap_GetDictionaryTag(int32_t language) {
  return ime::isLanguage(language) ? kLanguages[language].dictionaryTag : "";
}

const char* ZOMWrap_GetLanguageCode(int32_t language) {
  return ime::isLanguage(language) ? kLanguages[language].code : "";
}

int32_t ZOMWrap_QueryLanguage() {
  ZOMDictionaryListHandle list{};
  zomwrap::ScopedResult release(&list);
  if (failed(call(ZOM_CMD_GET_DICTIONARY_LIST, &list)) || list.count == 0 ||
      list.entries == nullptr) {
    return ime::kLanguageUnknown;
  }
  return languageOfTag(list.entries[0].language.tag);
}

// An answer the engine cannot give stays unknown, so the next call asks again.
int32_t ZOMWrap_GetLanguage() {
  if (gCachedLanguage == ime::kLanguageUnknown) gCachedLanguage = ZOMWrap_QueryLanguage();
  return gCachedLanguage;
}

int ZOMWrap_EnableDictionary(const char* dictionaryTag) {
  if (dictionaryTag == nullptr) return ime::kFailed;
  ZOMDictionaryListHandle list{};
  zomwrap::ScopedResult release(&list);
  ZOMCommandStatus status = call(ZOM_CMD_GET_DICTIONARY_LIST, &list);
  if (failed(status)) return ZOMWrap_MapStatus(status);
  for (uint64_t i = 0; list.entries != nullptr && list.states != nullptr && i < list.count; ++i) {
    const char* tag = list.entries[i].language.tag;
    if (tag == nullptr || std::strcmp(tag, dictionaryTag) != 0) continue;
    ZOMDictionaryState& state = list.states[i];
    state.fieldMask = kApplyEnabledAndPriority;
    state.enabled = 1;
    state.priority = 0;
  }
  status = ZOMEngine_Call(ZOM_CMD_SET_DICTIONARY_STATES, reinterpret_cast<uintptr_t>(list.states),
                          list.count);
  return ZOMWrap_MapStatus(status);
}

int ZOMWrap_LoadKeymap(const char* languageCode, uint32_t layoutId) {
  if (languageCode == nullptr) return ime::kFailed;
  ZOMLayoutList layouts{};
  zomwrap::ScopedResult release(&layouts);
  ZOMCommandStatus status = call(ZOM_CMD_GET_KEYMAP_LIST, &layouts);
  if (failed(status)) return ZOMWrap_MapStatus(status);
  for (uint64_t i = 0; layouts.descriptors != nullptr && i < layouts.count; ++i) {
    LayoutDescriptor& layout = layouts.descriptors[i];
    if (layout.languageTag == nullptr || layout.id != layoutId ||
        std::strncmp(layout.languageTag, languageCode, kLanguageCodeLength) != 0) {
      continue;
    }
    status = call(ZOM_CMD_LOAD_KEYMAP, &layout);
    if (!failed(status)) {
      const ZOMLayoutList active{&layout, 1};
      status = call(ZOM_CMD_ACTIVATE_KEYMAPS, &active);
    }
    break;
  }
  return ZOMWrap_MapStatus(status);
}

int ZOMWrap_SetSuggestionConfig(int32_t language) {
  ZOMSuggestionConfig config{};
  config.SuggConfig_errorCorrectionOn = 1;
  config.SuggConfig_useStoredCaps = 1;
  config.SuggConfig_useSentenceCase = 1;
  config.SuggConfig_honourUserCaps = 1;
  if (composes(language)) {
    config.SuggConfig_fieldMask = kSuggestionMaskWithPageSize;
    config.SuggConfig_maxNumSuggestions = kMaxSuggestionsComposing;
    config.SuggConfig_pageSize = kPageSize;
  } else {
    config.SuggConfig_fieldMask = kSuggestionMask;
    config.SuggConfig_maxNumSuggestions = kMaxSuggestions;
  }
  return ZOMWrap_MapStatus(call(ZOM_CMD_SET_SUGGESTION_CONFIG, &config));
}

// A mode the service does not know applies nothing and succeeds.
int ZOMWrap_SetInputMode(int32_t inputMode) {
  for (const InputMethodChoice& choice : kInputMethods) {
    if (choice.mode != inputMode) continue;
    ZOMInputManagerConfig record{};
    record.InpMgrConfig_fieldMask = choice.mask;
    record.InpMgrConfig_composeWindowMode = choice.method;
    return ZOMWrap_MapStatus(call(ZOM_CMD_SET_INPUT_MODE, &record));
  }
  return ime::kOk;
}

int ZOMWrap_GetInputMode(int32_t* inputMode) {
  if (inputMode == nullptr) return ime::kFailed;
  ZOMInputManagerConfig record{};
  const ZOMCommandStatus status = call(ZOM_CMD_GET_INPUT_MODE, &record);
  *inputMode = failed(status) ? 0 : inputModeOfMethod(record.InpMgrConfig_composeWindowMode);
  return ZOMWrap_MapStatus(status);
}

// Contact search does not learn from what is typed into it; the learning switch's own result is
// not reported.
int ZOMWrap_SetSearchMode(int32_t searchMode) {
  if (searchMode == ime::kSearchNormal) callWithValue(ZOM_CMD_SET_LEARNING, 1);
  if (searchMode == ime::kSearchContact) callWithValue(ZOM_CMD_SET_LEARNING, 0);
  int64_t value = searchMode;
  return ZOMWrap_MapStatus(call(ZOM_CMD_SET_SEARCH_MODE, &value));
}

int ZOMWrap_GetSearchMode(int32_t* searchMode) {
  if (searchMode == nullptr) return ime::kFailed;
  uint64_t value = 0;
  const ZOMCommandStatus status = call(ZOM_CMD_GET_SEARCH_MODE, &value);
  *searchMode = static_cast<int32_t>(static_cast<uint32_t>(value));
  return ZOMWrap_MapStatus(status);
}

int ZOMWrap_SetUserDatabaseState(int32_t state) {
  const ZOMUserDictionaryState record{kUserDictionaryCapacity, static_cast<uint32_t>(state)};
  return ZOMWrap_MapStatus(call(ZOM_CMD_SET_USER_DICTIONARY_STATE, &record));
}

int ZOMWrap_ResetToFactorySettings() {
  return ZOMWrap_MapStatus(callWithValue(ZOM_CMD_SET_USER_DATA_RESET, 1));
}

int ZOMWrap_GetVersionInfo(ImeVersionInfo* info) {
  if (info == nullptr) return ime::kFailed;
  uint16_t major = 0, minor = 0, build = 0, revision = 0;
  const ZOMCommandStatus status = ZOMEngine_GetVersion(&major, &minor, &build, &revision);
  info->version = std::to_string(major) + "." + std::to_string(minor) + "." +
                  std::to_string(build) + "." + std::to_string(revision);
  info->dbVersion = engineDataVersion();
  return ZOMWrap_MapStatus(status);
}
