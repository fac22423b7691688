#include "ime_kj/IMECallKrj.h"

#include <malloc.h>

#include <algorithm>
#include <iterator>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

#include "LogText.h"
#include "ServiceLog.h"
#include "ime_common/ImeDataClass.h"
#include "ime_common/ImePaths.h"
#include "ime_common/phonedb.h"
#include "ime_kj/IMELib.h"
#include "ime_kj/ImeConstants.h"

static constexpr char kImeLogFile[] = "ime_kj/IMECallKrj";

namespace {

constexpr int kInitFailed = 1;

constexpr int kParamInputMode = 1;
constexpr int kParamType = 4;  // the type word on set, the language on get
constexpr int kParamFirstSpeller = 0;
constexpr int kParamNameInput = 2;

// The engine's life and every use of it: start-up creates the engine on the main thread after
// packet delivery began, requests use it on the receive thread, and a stop saves and destroys it
// on the main thread. Each IME call holds the guard for its whole run, so no call reads memory of
// an engine being destroyed and a stop waits for the request in hand. Recursive, since
// initialize and the factory reset create the engine inside their own hold.
std::recursive_mutex gEngineGuard;
bool gEngineNotLoaded = true;  // guarded by gEngineGuard

using EngineHold = std::lock_guard<std::recursive_mutex>;

// The body of IME_Load_ZOMengine, and logged as it, for callers that hold gEngineGuard already.
// A creation that a request makes is a step of that request, whose own line reports it.
int createEngineLocked(int successLevel = kImeLogDebug) {
  const std::string dataDir = ime::rootedPath(ime::kDataDir);
  const std::string backupDir = ime::rootedPath(ime::kBackupDir);
  const int r = IMELib_CreateFramework(dataDir.c_str(), backupDir.c_str());
  qo_log_print(kImeLogFile, "IME_Load_ZOMengine", __LINE__,
               imeResultLevel(r, successLevel, kImeLogError), kImeLogMask, kImeLogFlags,
               "[IME-ASIA][IME-CALL] IMELib_CreateFramework %d\n", r);
  gEngineNotLoaded = r < 0;
  return r;
}

bool hasName(const PhoneBookEntry& entry) {
  return !entry.firstName.empty() || !entry.lastName.empty();
}

}  // namespace

// Whichever thread comes first creates the engine; the other finds it standing.
void IME_Load_ZOMengine() {
  const EngineHold hold(gEngineGuard);
  if (gEngineNotLoaded) {
    createEngineLocked(kImeLogInfo);
  } else {
    IME_LOG_DEBUG("[IME-ASIA][IME-CALL] IME_Load_ZOMengine: the engine stands already");
  }
}

int IME_Shutdown() {
  const EngineHold hold(gEngineGuard);
  const int saved = IMELib_SaveState();
  IME_LOG_AT(imeResultLevel(saved, kImeLogInfo, kImeLogError),
             "[IME-ASIA][IME-CALL]IME_Shutdown IMELib_SaveState iRst %d", saved);
  const int destroyed = IMELib_DestroyFramework();
  IME_LOG_AT(imeResultLevel(destroyed, kImeLogInfo, kImeLogError),
             "[IME-ASIA][IME-CALL]IME_Shutdown IMELib_DestroyFramework iRst %d", destroyed);
  gEngineNotLoaded = true;
  return saved < 0 ? saved : (destroyed < 0 ? destroyed : 0);
}

namespace {

// A Japanese converter just loaded reads its data's pages, fills its word and pair caches and
// makes its lattice at the first keys, which then take twice as long as later keys do: a short
// everyday reading typed here, its candidates built and the input emptied again, does that before
// the user types. Nothing is selected, so nothing is learned.
void warmJapaneseConverter() {
  for (const char16_t kana : std::u16string_view(u"いまからでんわしますね")) IMELib_AddSymbol(kana);
  int count = 0;
  std::vector<std::string> list;
  IMELib_BuildCandidates(&count, &list);
  IMELib_RemoveAllSymbols();
}

}  // namespace

int IME_Init(int language) {
  const EngineHold hold(gEngineGuard);
  // A language the service does not know is refused (by IMELib_Init) before anything changes:
  // the language in force, the input and the engine stay as they are.
  if (ime::isLanguage(language)) {
    ImeDataClass& data = ImeDataClass::getInstance();
    data.setSelectIndex(-1);
    data.setCurrentText("");
    data.setConvertIsComplete(false);
    data.setLanguage(language);
    if (gEngineNotLoaded) createEngineLocked();  // whatever the outcome, go on
    // A switch starts on an empty input: a composition or context left open in the previous
    // language would otherwise be read as the first keys of the new one.
    IMELib_RemoveAllSymbols();
  }
  int result = 0;
  const int r = IMELib_Init(language);
  if (r != 0) {
    IME_LOG_DEBUG("[IME-ASIA][IME-CALL] IMELib_Init failed: %d\n", r);
    result = kInitFailed;
  } else {
    // A language's own typing starts with its own candidates: a navigation search left on would
    // keep every page of the new language to destination names.
    IMELib_SetNaviState(false);
    if (language == ime::kJaJp) warmJapaneseConverter();
  }
  // The previous language's conversion data were freed: give the pages back to the system, which
  // the allocator would otherwise keep for the process.
  malloc_trim(0);
  IME_LOG_DEBUG("[IME-ASIA][IME-CALL]IMELib_Init iRst %d, language %d", result, language);
  const ImeVersionInfo info = IMELib_GetVersionInfo();
  IME_LOG_DEBUG("[IME-ASIA][IME-CALL]IME_GetVersionInfo db_Version:%s Version:%s,",
                info.dbVersion.c_str(), info.version.c_str());
  return result;
}

int IME_SetIntParameter(int parameter, int value) {
  const EngineHold hold(gEngineGuard);
  IME_LOG_DEBUG("[IME-ASIA][IME-CALL]IME_SetIntParameter parameter:%d, value:%d", parameter, value);
  int r = 0;
  if (parameter == kParamType) {
    ImeDataClass::getInstance().setType(value);
  } else if (parameter == kParamInputMode) {
    // Kept even when the engine refuses the mode.
    ImeDataClass::getInstance().setInputMode(value);
    r = IMELib_SetInputMode(value);
    IME_LOG_DEBUG("[IME-ASIA][IME-CALL]IMELib_SetInputMode value %d, iRst %d", value, r);
  }
  IME_LOG_DEBUG("[IME-ASIA][IME-CALL]IME_SetIntParameter iRst %d", r);
  return r;
}

// The HMI relies on these results as they stand: input mode 0 (zh-TW) and languages 0 and 3
// answer -1, with the value filled in all the same.
int IME_GetIntParameter(int parameter, int* value) {
  const EngineHold hold(gEngineGuard);
  if (value == nullptr) return ime::kFailed;
  int r = 0;
  if (parameter == kParamType) {
    *value = IMELib_GetLanguage();
    IME_LOG_DEBUG("[IME-ASIA][IME-CALL]IMELib_GetLanguage parameter:%d, language:%d", parameter,
                  *value);
    r = (*value == ime::kJaJp || *value == ime::kKoKr) ? ime::kOk : ime::kFailed;
  } else if (parameter == kParamInputMode) {
    *value = IMELib_GetInputMode();
    IME_LOG_DEBUG("[IME-ASIA][IME-CALL]IMELib_GetInputMode parameter:%d, inputMode:%d", parameter,
                  *value);
    r = (*value == ime::kInputModeJapanese8 || *value == ime::kInputModeJapanese9 ||
         *value == ime::kInputModeKorean)
            ? ime::kOk
            : ime::kFailed;
  } else {
    *value = 0;
  }
  IME_LOG_DEBUG("[IME-ASIA][IME-CALL]IME_GetIntParameter iRst %d", r);
  return r;
}

// The search mode follows the parameter, not the value: switching either option off still
// selects its search mode (and name input reloads the phone book).
int IME_SetBooleanParameter(int parameter, bool value) {
  const EngineHold hold(gEngineGuard);
  ImeDataClass& data = ImeDataClass::getInstance();
  int r = ime::kFailed;
  if (parameter == kParamFirstSpeller) {
    data.setFirstSpeller(value);
    r = IMELib_SetSearchMode(ime::kSearchNormal);
    IME_LOG_DEBUG("[IME-ASIA][IME-CALL]IMELib_SetSearchMode NORMAL iRst %d, value %d ", r,
                  value ? 1 : 0);
  } else if (parameter == kParamNameInput && value) {
    data.setNameInput(true);
    r = IMELib_SetSearchMode(ime::kSearchContact);
    IME_LOG_DEBUG("[IME-ASIA][IME-CALL]IMELib_SetSearchMode CONTACT  iRst %d, value %d", r, 1);
    addDBfromPhoneBook();
  } else if (parameter == kParamNameInput) {
    // Name input off brings the normal search back; the phone book is not needed for it.
    data.setNameInput(false);
    r = IMELib_SetSearchMode(ime::kSearchNormal);
    IME_LOG_DEBUG("[IME-ASIA][IME-CALL]IMELib_SetSearchMode NORMAL iRst %d, value %d ", r, 0);
  }
  IME_LOG_DEBUG("[IME-ASIA]IME_SetBooleanParameter iRst %d", r);
  return r;
}

int IME_GetBooleanParameter(int parameter, bool* value) {
  const EngineHold hold(gEngineGuard);
  if (value == nullptr) return ime::kFailed;
  *value = false;
  int searchMode = ime::kSearchNormal;
  const int r = IMELib_GetSearchMode(&searchMode);
  IME_LOG_DEBUG("[IME-ASIA] IMELib_GetSearchMode searchMode %d, iRst %d", searchMode, r);
  if (r == 0) {
    const ImeDataClass& data = ImeDataClass::getInstance();
    if (parameter == kParamFirstSpeller && searchMode == ime::kSearchNormal) {
      *value = data.getFirstSpeller();
    } else if (parameter == kParamNameInput && searchMode == ime::kSearchContact) {
      *value = data.getNameInput();
    }
  }
  IME_LOG_DEBUG("[IME-ASIA]IME_GetBooleanParameter %d, value %d, iRst %d", parameter,
                *value ? 1 : 0, r);
  return r;
}

int IME_AddSymbol(int symbol) {
  const EngineHold hold(gEngineGuard);
  const int r = IMELib_AddSymbol(symbol);
  IME_LOG_DEBUG("[IME-ASIA][IME-CALL]IME_AddSymbol IMELib_AddSymbol iRst %d", r);
  return r;
}

int IME_RemoveSymbol() {
  const EngineHold hold(gEngineGuard);
  const int r = IMELib_RemoveSymbol();
  IME_LOG_DEBUG("[IME-ASIA][IME-CALL]IME_RemoveSymbol IMELib, iRst %d", r);
  return r;
}

// The input the last list was built from is gone with the symbols: so is the list.
int IME_RemoveAllSymbols() {
  const EngineHold hold(gEngineGuard);
  ImeDataClass& data = ImeDataClass::getInstance();
  data.setSelectIndex(-1);
  data.setCandidateList({});
  const int r = IMELib_RemoveAllSymbols();
  IME_LOG_DEBUG("[IME-ASIA][IME-CALL]IME_RemoveAllSymbols IMELib, iRst %d", r);
  return r;
}

int IME_Clear() {
  const EngineHold hold(gEngineGuard);
  ImeDataClass::getInstance().setCandidateList({});
  const int r = IMELib_Clear();
  IME_LOG_DEBUG("[IME-ASIA][IME-CALL]IME_Clear IMELib_Clear iRst %d", r);
  const int navi = IMELib_SetNaviState(false);
  IME_LOG_DEBUG("[IME-ASIA][IME-CALL]IME_Clear IMELib_SetNaviState FALSE iRst %d", navi);
  return r;
}

int IME_BuildCandidates(int* count) {
  const EngineHold hold(gEngineGuard);
  if (count == nullptr) return ime::kFailed;
  std::vector<std::string> list;
  const int r = IMELib_BuildCandidates(count, &list);
  IME_LOG_DEBUG(
      "[IME-ASIA][IME-CALL]IME_BuildCandidates  IMELib_BuildCandidates iRst %d, Count =%d", r,
      *count);
  ImeDataClass::getInstance().setCandidateList(list);
  return r;
}

std::vector<std::string> IME_GetCandidates() {
  const EngineHold hold(gEngineGuard);
  IME_LOG_DEBUG("[IME-ASIA][IME-CALL]IME_GetCandidates IMELib");
  return ImeDataClass::getInstance().getCandidateList();
}

std::string IME_GetSpelling() {
  const EngineHold hold(gEngineGuard);
  std::string spelling = IMELib_GetSpelling();
  IME_LOG_DEBUG("[IME-ASIA][IME-CALL]IME_GetSpelling IMELib_GetSpelling %s",
                logText(spelling).c_str());
  return spelling;
}

// Only a candidate of the last build can be chosen: before any build, or beyond its list, the
// answer is that of an index outside the list, whatever state the engine is in.
int IME_SelectCandidate(int index) {
  const EngineHold hold(gEngineGuard);
  const size_t listed = ImeDataClass::getInstance().getCandidateList().size();
  const int r = index < 0 || static_cast<size_t>(index) >= listed ? ime::kEndOfWordOrBadIndex
                                                                  : IMELib_SelectCandidate(index);
  IME_LOG_DEBUG("[IME-ASIA][IME-CALL]IME_SelectCandidate IMELib index=%d, iRst %d", index, r);
  ImeDataClass::getInstance().setSelectIndex(index < 0 ? -1 : index);
  return r;
}

int IME_SetPredictionContext(const char* text, int length) {
  const EngineHold hold(gEngineGuard);
  const int r = IMELib_SetPredictionContext(text, length);
  IME_LOG_DEBUG("[IME-ASIA][IME-CALL]IME_SetPredictionContext IMELib, iRst:%d", r);
  ImeDataClass& data = ImeDataClass::getInstance();
  if (data.getSelectIndex() >= 0) data.setSelectIndex(-1);
  return r;
}

int IME_ClearPredictionContext() {
  const EngineHold hold(gEngineGuard);
  const int r = IMELib_ClearPredictionContext();
  IME_LOG_DEBUG("[IME-ASIA][IME-CALL]IME_ClearPredictionContext iRst %d", r);
  return r;
}

int IME_SetUserDatabaseState(int databaseId, int databaseState) {
  const EngineHold hold(gEngineGuard);
  IME_LOG_DEBUG("[IME-ASIA][IME-CALL]IME_SetUserDatabaseState databaseId %d,databaseState=%d",
                databaseId, databaseState);
  const int r = IMELib_SetUserDataBaseState(databaseState);
  IME_LOG_DEBUG("[IME-ASIA][IME-CALL]IMELib_SetUserDataBaseState  iRst %d", r);
  return r;
}

// Destroying the engine performs the reset (it restores the default user data from the backup
// directory); the HMI's next initialize request sets language, keyboard and search mode again.
// The reset succeeded only when the engine was destroyed and stands again, so a failure of
// either step is the answer.
int IME_ResetToFactorySettings() {
  const EngineHold hold(gEngineGuard);
  const int r = IMELib_ResetToFactorySettings();
  IME_LOG_DEBUG("[IME-ASIA][IME-CALL]IME_ResetToFactorySettings IMELib iRst %d", r);
  const int r1 = IMELib_DestroyFramework();
  IME_LOG_AT(imeResultLevel(r1, kImeLogDebug, kImeLogError),
             "[IME-ASIA][IME-CALL]IMELib_DestroyFramework MELib  iRst1 %d", r1);
  const int created = createEngineLocked();
  if (r != 0) return r;
  if (r1 < 0) return r1;
  return created < 0 ? created : 0;
}

int IME_GetVersionInfo(std::string* version, std::string* dbVersion) {
  const EngineHold hold(gEngineGuard);
  const ImeVersionInfo info = IMELib_GetVersionInfo();
  IME_LOG_DEBUG("[IME-ASIA][IME-CALL]IME_GetVersionInfo IMELib Version %s, db_version %s",
                info.version.c_str(), info.dbVersion.c_str());
  if (version != nullptr) *version = info.version;
  if (dbVersion != nullptr) *dbVersion = info.dbVersion;
  return 0;
}

int IME_SetAdditionalWordDatabases(const char* name, int /*length*/, int /*priority*/) {
  const EngineHold hold(gEngineGuard);
  const int navi = IMELib_SetNaviState(true);
  IME_LOG_DEBUG("[IME-ASIA][IME-CALL]IMELib_SetNaviState TRUE iRst %d", navi);
  const int r = IMELib_LoadNaviDBFile(name);
  IME_LOG_DEBUG("[IME-ASIA][IME-CALL]IMELib_LoadNaviDBFile iRst %d, %s", r,
                logText(name != nullptr ? name : "").c_str());
  IME_LOG_DEBUG("[IME-ASIA][IME-CALL]IME_SetAdditionalWordDatabases iRst %d", r);
  return r;
}

void addDBfromPhoneBook() {
  const EngineHold hold(gEngineGuard);
  std::vector<PhoneBookEntry> entries;
  const int count = getPhoneBookData(entries);
  IME_LOG_DEBUG("[IME-ASIA][IME-CALL]phoneEntryCnt=%d", count);
  IME_LOG_DEBUG("[IME-ASIA][IME-CALL]phoneEntryCnt=%d", static_cast<int>(entries.size()));
  std::vector<PhoneBookEntry> records;
  std::copy_if(entries.begin(), entries.end(), std::back_inserter(records), hasName);
  const int r = IMELib_SendPbData(records);
  IME_LOG_DEBUG("[IME-ASIA][IME-CALL] IMELib_SendPbData iRst %d", r);
}
