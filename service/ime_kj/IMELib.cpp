#include "ime_kj/IMELib.h"

#include <cstdio>

#include "ServiceLog.h"
#include "ime_kj/ImeConstants.h"

static constexpr char kImeLogFile[] = "ime_kj/IMELib";

namespace {

constexpr int kLargestSymbol = 0xFFFF;  // the engine takes one UTF-16 code unit per key
constexpr size_t kNaviVersionCapacity = 256;

// Keyboard layout ids of the initialisation.
constexpr uint32_t kLayoutZhTw = 7;
constexpr uint32_t kLayoutJaJp = 4;
constexpr uint32_t kLayoutOther = 3;

// Set by anything that changes the input (a symbol, a prediction context); a build asks the
// engine only when it is set or a spelling is there.
bool gInputChanged = false;

bool composesSpelling(int language) { return language == ime::kZhTw || language == ime::kJaJp; }

// The language an input mode belongs to; -1 for a mode the service does not know.
int languageOfInputMode(int inputMode) {
  switch (inputMode) {
    case ime::kInputModeZhuyin:
      return ime::kZhTw;
    case ime::kInputModeJapanese8:
    case ime::kInputModeJapanese9:
      return ime::kJaJp;
    case ime::kInputModeKorean:
      return ime::kKoKr;
    default:
      return -1;
  }
}

std::vector<std::string> searchContacts(int language) {
  const std::vector<std::string> engineCandidates =
      composesSpelling(language) ? ZOMWrap_GetSearchCandidates() : std::vector<std::string>{};
  return ZOMWrap_SearchContacts(IMELib_GetSpelling(), language, engineCandidates);
}

}  // namespace

int IMELib_CreateFramework(const char* dataDir, const char* backupDir) {
  if (dataDir == nullptr || backupDir == nullptr) return ime::kFailed;
  const int r = ZOMWrap_CreateFramework(dataDir, backupDir);
  IME_LOG_DEBUG("[IME-ASIA][IME-CALL][IME-LIB] IMELib_CreateFramework result %x",
                static_cast<unsigned>(r));
  return r;
}

int IMELib_DestroyFramework() { return ZOMWrap_DestroyFramework(); }

int IMELib_Init(int language) {
  int r = ZOMWrap_SetLanguage(language);
  if (r < 0) return r;
  const char* tag = ZOMWrap_GetDictionaryTag(language);
  const char* code = ZOMWrap_GetLanguageCode(language);
  if ((r = ZOMWrap_EnableDictionary(tag)) < 0) return r;
  if ((r = ZOMWrap_SetSuggestionConfig(language)) < 0) return r;
  uint32_t layout = kLayoutOther;
  if (language == ime::kJaJp) {
    if ((r = IMELib_SetInputMode(ime::kInputModeJapanese9)) < 0) return r;
    layout = kLayoutJaJp;
  } else if (language == ime::kZhTw) {
    if ((r = IMELib_SetInputMode(ime::kInputModeZhuyin)) < 0) return r;
    layout = kLayoutZhTw;
  } else if ((r = ZOMWrap_SetInputMode(ime::kInputModeKorean)) < 0) {
    // Korean and English type letters: the alphabetic input method, so that a switch from
    // Japanese or Chinese does not leave their conversion in charge of the keys.
    return r;
  }
  if ((r = ZOMWrap_LoadKeymap(code, layout)) < 0) return r;
  return ZOMWrap_SetSearchMode(ime::kSearchNormal);
}

int IMELib_GetLanguage() { return ZOMWrap_GetLanguage(); }

int IMELib_SetInputMode(int inputMode) {
  IME_LOG_DEBUG("[IME-ASIA][IME-CALL][IME-LIB] IMELib_SetInputMode Called");
  const int required = languageOfInputMode(inputMode);
  if (required < 0) return ime::kUnsupportedInputMode;
  if (ZOMWrap_GetLanguage() != required) return ime::kInputModeNotForLanguage;
  const int r = ZOMWrap_SetInputMode(inputMode);
  return r < 0 ? r : 0;
}

int IMELib_GetInputMode() {
  int32_t inputMode = 0;
  return ZOMWrap_GetInputMode(&inputMode) < 0 ? 0 : inputMode;
}

int IMELib_SetSearchMode(int searchMode) {
  if (searchMode != ime::kSearchNormal && searchMode != ime::kSearchContact)
    return ime::kUnsupportedSearchMode;
  return ZOMWrap_SetSearchMode(searchMode);
}

int IMELib_GetSearchMode(int* searchMode) {
  if (searchMode == nullptr) return ime::kFailed;
  return ZOMWrap_GetSearchMode(searchMode);
}

int IMELib_SetUserDataBaseState(int state) { return ZOMWrap_SetUserDatabaseState(state); }

int IMELib_ResetToFactorySettings() { return ZOMWrap_ResetToFactorySettings(); }

// A code beyond one UTF-16 unit would reach the engine cut to its low 16 bits, as a different
// character; it is refused instead.
int IMELib_AddSymbol(int symbol) {
  if (symbol < 0 || symbol > kLargestSymbol) return ime::kFailed;
  gInputChanged = true;
  const int r = ZOMWrap_AddSymbol(static_cast<uint16_t>(symbol));
  // -19: the key was taken and ended the word, so nothing is left to build from; after a space
  // the next build still asks for the words that follow the one it ended.
  if (r == ime::kEndOfWordOrBadIndex && symbol != ' ') gInputChanged = false;
  return r;
}

int IMELib_RemoveSymbol() { return ZOMWrap_RemoveSymbol(); }

int IMELib_RemoveAllSymbols() {
  const int r = ZOMWrap_RemoveAllSymbols();
  if (r >= 0) gInputChanged = false;
  return r;
}

namespace {

// A data folder that cannot be written (read-only, full) fails every save while the engine keeps
// what it learned in memory: the first failure is logged, then nothing until a save succeeds.
bool gSaveFailing = false;

int noteSave(int r) {
  if (r < 0 && !gSaveFailing) {
    IME_LOG_ERROR(
        "[IME-ASIA][IME-CALL][IME-LIB] cannot save the learned data (ret %d); they are kept in "
        "memory until a save succeeds",
        r);
  } else if (r >= 0 && gSaveFailing) {
    IME_LOG_INFO("[IME-ASIA][IME-CALL][IME-LIB] the learned data are saved again");
  }
  gSaveFailing = r < 0;
  return r;
}

}  // namespace

int IMELib_Clear() {
  int saved = 0;
  const int r = ZOMWrap_Clear(&saved);
  noteSave(saved);
  return r;
}

int IMELib_SaveState() { return noteSave(ZOMWrap_SaveState()); }

int IMELib_SetPredictionContext(const char* text, int length) {
  if (text == nullptr || length < 0) return ime::kFailed;
  gInputChanged = true;
  std::string context(text, static_cast<size_t>(length));
  return ZOMWrap_SetPredictionContext(context, context.size());
}

int IMELib_ClearPredictionContext() { return ZOMWrap_ClearPredictionContext(); }

std::string IMELib_GetSpelling() {
  std::string spelling;
  const int r = composesSpelling(ZOMWrap_GetLanguage()) ? ZOMWrap_GetSpelling(&spelling)
                                                        : ZOMWrap_GetInlineText(&spelling);
  return r < 0 ? std::string() : spelling;
}

std::string IMELib_GetBufferText() {
  std::string text;
  if (ZOMWrap_GetBufferText(&text) < 0) {
    IME_LOG_WARNING("[IME-ASIA][IME-CALL][IME-LIB]IMELib_GetBufferText failed");
    return {};
  }
  return text;
}

int IMELib_BuildCandidates(int* count, std::vector<std::string>* list) {
  if (count == nullptr || list == nullptr) return ime::kFailed;
  int32_t searchMode = 0;
  const int r = ZOMWrap_GetSearchMode(&searchMode);
  if (r < 0) return r;
  list->clear();
  *count = 0;
  if (IMELib_GetSpelling().empty() && !gInputChanged) return r;
  gInputChanged = false;
  if (searchMode == ime::kSearchNormal) {
    *list = ZOMWrap_GetCandidates();
  } else if (searchMode == ime::kSearchContact) {
    *list = searchContacts(ZOMWrap_GetLanguage());
  } else {
    IME_LOG_DEBUG("[IME-ASIA][IME-CALL][IME-LIB] unsupported search mode %d", searchMode);
    return ime::kUnsupportedSearchMode;
  }
  *count = static_cast<int>(list->size());
  return r;
}

int IMELib_SelectCandidate(int index) {
  int32_t searchMode = 0;
  int r = ZOMWrap_GetSearchMode(&searchMode);
  if (r < 0) return r;
  if (searchMode != ime::kSearchContact) {
    // The selected word is the context of the next one: the next build asks for what follows it
    // although nothing is typed, as it does after a new prediction context.
    r = ZOMWrap_SelectCandidate(index);
    if (r >= 0) gInputChanged = true;
    return r;
  }
  const std::string spelling = IMELib_GetSpelling();
  r = ZOMWrap_RemoveAllSymbols();
  if (r < 0) return r;
  gInputChanged = false;
  return ZOMWrap_SelectContactCandidate(index, spelling);
}

ImeVersionInfo IMELib_GetVersionInfo() {
  ImeVersionInfo info;
  ZOMWrap_GetVersionInfo(&info);
  return info;
}

int IMELib_LoadNaviDBFile(const char* folder) {
  if (folder == nullptr) return ime::kFailed;
  char version[kNaviVersionCapacity] = "";
  const int r = ZOMWrap_LoadNaviDBFile(folder, version, sizeof version);
  version[sizeof version - 1] = '\0';
  if (r >= 0) {
    std::printf("Version Info: %s\n", version);
    // Piped into a file or another program, standard output is block-buffered: the line would
    // only show when the service ends.
    std::fflush(stdout);
    IME_LOG_INFO("[IME-ASIA][IME-CALL]Navi Version Info %s", version);
  }
  return r;
}

int IMELib_SetNaviState(int on) {
  const int r = ZOMWrap_SetNaviState(on);
  IME_LOG_DEBUG("[IME-ASIA][IME-CALL]ZOMWrap_SetNaviState IME_Result %d", r);
  return r;
}

int IMELib_SendPbData(const std::vector<PhoneBookEntry>& entries) {
  return ZOMWrap_SetContactList(entries, ZOMWrap_GetLanguage());
}

std::vector<PhoneBookEntry> IMELib_ReadPbDataFile(const char* path) {
  if (path == nullptr) return {};
  return readContactTextFile(path);
}

void IMELib_PrintList(const std::vector<std::string>& list) {
  for (const std::string& text : list) std::printf("%s ,, ", text.c_str());
}
