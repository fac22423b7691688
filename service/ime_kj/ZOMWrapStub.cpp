// Stand-in for the engine adapter until it is built over the engine's entry points: it answers as
// the adapter answers while the engine cannot be created. Life-cycle calls fail, every command
// that needs the engine returns -14 (engine missing), the language is cached as the adapter
// caches it, and lists come back empty.
#include <atomic>
#include <filesystem>
#include <system_error>

#include "ime_kj/ImeConstants.h"
#include "ime_kj/ZOMWrap.h"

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

// Start-up creation on the main thread resets it while requests may read it.
std::atomic<int32_t> gCachedLanguage{0};

bool isLanguage(int32_t language) { return language >= ime::kZhTw && language <= ime::kEnUs; }

}  // namespace

int ZOMWrap_CreateFramework(const char* dataDir, const char* backupDir) {
  if (dataDir == nullptr || backupDir == nullptr) return ime::kFailed;
  gCachedLanguage = ime::kLanguageUnknown;
  return ime::kEngineMissing;
}

int ZOMWrap_DestroyFramework() {
  gCachedLanguage = ime::kLanguageUnknown;
  return ime::kNoEngineToDestroy;
}

int ZOMWrap_SetLanguage(int32_t language) {
  gCachedLanguage = language;
  return isLanguage(language) ? 0 : ime::kInvalidLanguage;
}

const char* ZOMWrap_GetDictionaryTag(int32_t language) {
  return isLanguage(language) ? kLanguages[language].dictionaryTag : "";
}

const char* ZOMWrap_GetLanguageCode(int32_t language) {
  return isLanguage(language) ? kLanguages[language].code : "";
}

// Without an engine there is no dictionary list to ask, so an unknown language stays unknown.
int32_t ZOMWrap_GetLanguage() { return gCachedLanguage; }

int ZOMWrap_EnableDictionary(const char*) { return ime::kEngineMissing; }
int ZOMWrap_LoadKeymap(const char*, uint32_t) { return ime::kEngineMissing; }
int ZOMWrap_SetSuggestionConfig(int32_t) { return ime::kEngineMissing; }
int ZOMWrap_SetInputMode(int32_t) { return ime::kEngineMissing; }

int ZOMWrap_GetInputMode(int32_t* inputMode) {
  if (inputMode == nullptr) return ime::kFailed;
  *inputMode = 0;
  return ime::kEngineMissing;
}

int ZOMWrap_SetSearchMode(int32_t) { return ime::kEngineMissing; }

int ZOMWrap_GetSearchMode(int32_t* searchMode) {
  if (searchMode == nullptr) return ime::kFailed;
  *searchMode = 0;
  return ime::kEngineMissing;
}

int ZOMWrap_SetUserDatabaseState(int32_t) { return ime::kEngineMissing; }
int ZOMWrap_ResetToFactorySettings() { return ime::kEngineMissing; }

int ZOMWrap_GetVersionInfo(ImeVersionInfo* info) {
  if (info == nullptr) return ime::kFailed;
  info->version.clear();
  return ime::kEngineMissing;
}

int ZOMWrap_AddSymbol(uint16_t) { return ime::kEngineMissing; }
int ZOMWrap_RemoveSymbol() { return ime::kEngineMissing; }
int ZOMWrap_RemoveAllSymbols() { return ime::kEngineMissing; }
int ZOMWrap_Clear() { return ime::kEngineMissing; }
int ZOMWrap_SetPredictionContext(std::string&, size_t) { return ime::kEngineMissing; }
int ZOMWrap_ClearPredictionContext() { return ime::kEngineMissing; }
std::vector<std::string> ZOMWrap_GetCandidates() { return {}; }
std::vector<std::string> ZOMWrap_GetSearchCandidates() { return {}; }
int ZOMWrap_SelectCandidate(int32_t) { return ime::kEndOfWordOrBadIndex; }
int ZOMWrap_GetSpelling(std::string*) { return ime::kEngineMissing; }
int ZOMWrap_GetInlineText(std::string*) { return ime::kEngineMissing; }
int ZOMWrap_GetBufferText(std::string*) { return ime::kEngineMissing; }

int ZOMWrap_LoadNaviDBFile(const char* folder, char*, size_t) {
  if (folder == nullptr) return ime::kFailed;
  std::error_code error;
  return std::filesystem::is_directory(folder, error) ? ime::kNoNaviList : ime::kNaviFolderMissing;
}

int ZOMWrap_SetNaviState(int32_t) { return ime::kEngineMissing; }

int ZOMWrap_SetContactList(const std::vector<PhoneBookEntry>&, int32_t) {
  return ime::kEngineMissing;
}
std::vector<PhoneBookEntry> readContactTextFile(const char*) { return {}; }

std::vector<std::string> ZOMWrap_SearchContacts(const std::string&, int32_t,
                                                const std::vector<std::string>&) {
  return {};
}

int ZOMWrap_SelectContactCandidate(int32_t, const std::string&) {
  return ime::kEndOfWordOrBadIndex;
}
