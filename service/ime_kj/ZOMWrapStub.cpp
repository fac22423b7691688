// Stand-in for the engine adapter until it is built over the engine's entry points: it answers as
// the adapter answers while the engine cannot be created. Life-cycle calls fail, every command
// that needs the engine returns -14 (engine missing), the language is cached as the adapter
// caches it, and lists come back empty.
#include <filesystem>
#include <system_error>

#include "ime_kj/ZOMWrap.h"

namespace {

constexpr int kEngineMissing = -14;
constexpr int kBadArgument = -1;
constexpr int kInvalidLanguage = -8;
constexpr int kIndexOutsideList = -19;
constexpr int kNoNaviList = -28;
constexpr int kNaviFolderMissing = -29;
constexpr int kNoEngineToDestroy = -9;
constexpr int32_t kLanguageUnknown = 250;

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

int32_t gCachedLanguage = 0;

bool isLanguage(int32_t language) { return language >= 0 && language <= 3; }

}  // namespace

int ZOMWrap_CreateFramework(const char* dataDir, const char* backupDir) {
  if (dataDir == nullptr || backupDir == nullptr) return kBadArgument;
  gCachedLanguage = kLanguageUnknown;
  return kEngineMissing;
}

int ZOMWrap_DestroyFramework() {
  gCachedLanguage = kLanguageUnknown;
  return kNoEngineToDestroy;
}

int ZOMWrap_SetLanguage(int32_t language) {
  gCachedLanguage = language;
  return isLanguage(language) ? 0 : kInvalidLanguage;
}

const char* ZOMWrap_GetDictionaryTag(int32_t language) {
  return isLanguage(language) ? kLanguages[language].dictionaryTag : "";
}

const char* ZOMWrap_GetLanguageCode(int32_t language) {
  return isLanguage(language) ? kLanguages[language].code : "";
}

// Without an engine there is no dictionary list to ask, so an unknown language stays unknown.
int32_t ZOMWrap_GetLanguage() { return gCachedLanguage; }

int ZOMWrap_EnableDictionary(const char*) { return kEngineMissing; }
int ZOMWrap_LoadKeymap(const char*, uint32_t) { return kEngineMissing; }
int ZOMWrap_SetSuggestionConfig(int32_t) { return kEngineMissing; }
int ZOMWrap_SetInputMode(int32_t) { return kEngineMissing; }

int ZOMWrap_GetInputMode(int32_t* inputMode) {
  if (inputMode == nullptr) return kBadArgument;
  *inputMode = 0;
  return kEngineMissing;
}

int ZOMWrap_SetSearchMode(int32_t) { return kEngineMissing; }

int ZOMWrap_GetSearchMode(int32_t* searchMode) {
  if (searchMode == nullptr) return kBadArgument;
  *searchMode = 0;
  return kEngineMissing;
}

int ZOMWrap_SetUserDatabaseState(int32_t) { return kEngineMissing; }
int ZOMWrap_ResetToFactorySettings() { return kEngineMissing; }

int ZOMWrap_GetVersionInfo(ImeVersionInfo* info) {
  if (info == nullptr) return kBadArgument;
  info->version.clear();
  return kEngineMissing;
}

int ZOMWrap_AddSymbol(uint16_t) { return kEngineMissing; }
int ZOMWrap_RemoveSymbol() { return kEngineMissing; }
int ZOMWrap_RemoveAllSymbols() { return kEngineMissing; }
int ZOMWrap_Clear() { return kEngineMissing; }
int ZOMWrap_SetPredictionContext(std::string&, size_t) { return kEngineMissing; }
int ZOMWrap_ClearPredictionContext() { return kEngineMissing; }
std::vector<std::string> ZOMWrap_GetCandidates() { return {}; }
std::vector<std::string> ZOMWrap_GetSearchCandidates() { return {}; }
int ZOMWrap_SelectCandidate(int32_t) { return kIndexOutsideList; }
int ZOMWrap_GetSpelling(std::string*) { return kEngineMissing; }
int ZOMWrap_GetInlineText(std::string*) { return kEngineMissing; }
int ZOMWrap_GetBufferText(std::string*) { return kEngineMissing; }

int ZOMWrap_LoadNaviDBFile(const char* folder, char*, size_t) {
  if (folder == nullptr) return kBadArgument;
  std::error_code error;
  return std::filesystem::is_directory(folder, error) ? kNoNaviList : kNaviFolderMissing;
}

int ZOMWrap_SetNaviState(int32_t) { return kEngineMissing; }

int ZOMWrap_SetContactList(const std::vector<PhoneBookEntry>&, int32_t) { return kEngineMissing; }
std::vector<PhoneBookEntry> readContactTextFile(const char*) { return {}; }

std::vector<std::string> ZOMWrap_SearchContacts(const std::string&, int32_t,
                                                const std::vector<std::string>&) {
  return {};
}

int ZOMWrap_SelectContactCandidate(int32_t, const std::string&) { return kIndexOutsideList; }
