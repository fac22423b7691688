/*
 * Answers the ZOMWrap_* functions from one process-wide FakeAdapter instead of an engine. Recorded
 * operations go through record(), which appends the entry, runs the hook and then looks up the
 * forced result, 0 by default. Setters store state for the matching getters, some only on a
 * non-negative result and some whatever the result, so a test can make a call fail and still see
 * what it was given. No function here takes a lock, so callers on several threads have to take
 * turns.
 */
#include "FakeAdapter.h"

#include <algorithm>
#include <cstring>

#include "ime_kj/ZOMWrap.h"
#include "support/CallText.h"

FakeAdapter& fakeAdapter() {
  static FakeAdapter fake;
  return fake;
}

int FakeAdapter::result(const std::string& operation) const {
  const auto it = results.find(operation);
  return it == results.end() ? 0 : it->second;
}

bool FakeAdapter::called(const std::string& operation) const {
  // Matches by prefix, so arguments can be given or left out: "SetLanguage" and "SetLanguage(1)"
  // both find the entry "SetLanguage(1)". The name "Clear" also finds "ClearPredictionContext()";
  // "Clear(" tells them apart.
  return std::any_of(calls.begin(), calls.end(),
                     [&](const std::string& call) { return call.rfind(operation, 0) == 0; });
}

namespace {

// Records the call and returns its forced result.
template <class... Args>
int record(const char* operation, const Args&... args) {
  FakeAdapter& fake = fakeAdapter();
  // The entry is stored before the hook runs, so the hook finds it in calls. The result is looked
  // up after the hook, which can therefore still change the answer of the call it watches. The
  // hook's argument refers into calls and must not be used after a further entry is added.
  fake.calls.push_back(test::callText(operation, args...));
  if (fake.onCall) fake.onCall(fake.calls.back());
  return fake.result(operation);
}

const char* const kCodes[] = {"zh-TW", "ja-JP", "ko-KR", "en-US"};
const char* const kTags[] = {"zh-TW-x-dict-general", "ja-JP-x-dict-general", "ko-KR-x-dict-general",
                             "en-US-x-dict-general"};

bool isLanguage(int32_t language) { return language >= 0 && language <= 3; }

// A negative forced result leaves *out as it was, and a null out is accepted.
int readText(const char* operation, std::string* out) {
  const int r = record(operation);
  if (r >= 0 && out != nullptr) *out = fakeAdapter().spelling;
  return r;
}

std::vector<std::string> listOrNothing(const char* operation,
                                       const std::vector<std::string>& list) {
  return record(operation) < 0 ? std::vector<std::string>{} : list;
}

}  // namespace

int ZOMWrap_CreateFramework(const char* dataDir, const char* backupDir) {
  // Set before the result is known: even a creation forced to fail leaves no language in force.
  fakeAdapter().language = 250;
  return record("CreateFramework", dataDir, backupDir);
}

int ZOMWrap_DestroyFramework() {
  fakeAdapter().language = 250;
  return record("DestroyFramework");
}

int ZOMWrap_SetLanguage(int32_t language) {
  const int r = record("SetLanguage", language);
  // Checked after recording, so a refused language still shows in calls. With language 2 in force,
  // SetLanguage(7) records "SetLanguage(7)", returns -8 whatever is forced, and leaves 2. A valid
  // language is stored even when the forced result is a failure.
  if (!isLanguage(language)) return -8;
  fakeAdapter().language = language;
  return r;
}

const char* ZOMWrap_GetDictionaryTag(int32_t language) {
  return isLanguage(language) ? kTags[language] : "";
}

const char* ZOMWrap_GetLanguageCode(int32_t language) {
  return isLanguage(language) ? kCodes[language] : "";
}

int32_t ZOMWrap_GetLanguage() { return fakeAdapter().language; }

int ZOMWrap_EnableDictionary(const char* tag) { return record("EnableDictionary", tag); }

int ZOMWrap_LoadKeymap(const char* code, uint32_t layoutId) {
  return record("LoadKeymap", code, layoutId);
}

int ZOMWrap_SetSuggestionConfig(int32_t language) {
  return record("SetSuggestionConfig", language);
}

int ZOMWrap_SetInputMode(int32_t inputMode) {
  const int r = record("SetInputMode", inputMode);
  if (r >= 0) fakeAdapter().inputMode = inputMode;
  return r;
}

// The pointer must not be null; it receives the stored mode, or 0 when the result is negative.
int ZOMWrap_GetInputMode(int32_t* inputMode) {
  const int r = record("GetInputMode");
  *inputMode = r < 0 ? 0 : fakeAdapter().inputMode;
  return r;
}

int ZOMWrap_SetSearchMode(int32_t searchMode) {
  const int r = record("SetSearchMode", searchMode);
  if (r >= 0) fakeAdapter().searchMode = searchMode;
  return r;
}

int ZOMWrap_GetSearchMode(int32_t* searchMode) {
  const int r = record("GetSearchMode");
  *searchMode = r < 0 ? 0 : fakeAdapter().searchMode;
  return r;
}

int ZOMWrap_SetUserDatabaseState(int32_t state) { return record("SetUserDatabaseState", state); }
int ZOMWrap_ResetToFactorySettings() { return record("ResetToFactorySettings"); }

int ZOMWrap_GetVersionInfo(ImeVersionInfo* info) {
  // Filled in whatever the result, so a forced failure still delivers the version.
  info->version = fakeAdapter().version;
  return record("GetVersionInfo");
}

int ZOMWrap_AddSymbol(uint16_t symbol) { return record("AddSymbol", symbol); }
int ZOMWrap_RemoveSymbol() { return record("RemoveSymbol"); }
int ZOMWrap_RemoveAllSymbols() { return record("RemoveAllSymbols"); }
int ZOMWrap_Clear(int* saved) {
  // Takes the result forced for SaveState without adding a SaveState() entry to calls.
  if (saved != nullptr) *saved = fakeAdapter().result("SaveState");
  return record("Clear");
}

int ZOMWrap_SaveState() { return record("SaveState"); }

int ZOMWrap_SetPredictionContext(std::string& text, size_t length) {
  fakeAdapter().contextText = text;
  return record("SetPredictionContext", text, length);
}

int ZOMWrap_ClearPredictionContext() { return record("ClearPredictionContext"); }

std::vector<std::string> ZOMWrap_GetCandidates() {
  return listOrNothing("GetCandidates", fakeAdapter().candidates);
}

std::vector<std::string> ZOMWrap_GetSearchCandidates() {
  return listOrNothing("GetSearchCandidates", fakeAdapter().searchCandidates);
}

int ZOMWrap_SelectCandidate(int32_t index) { return record("SelectCandidate", index); }
int ZOMWrap_GetSpelling(std::string* spelling) { return readText("GetSpelling", spelling); }
int ZOMWrap_GetInlineText(std::string* text) { return readText("GetInlineText", text); }
int ZOMWrap_GetBufferText(std::string* text) { return readText("GetBufferText", text); }

int ZOMWrap_LoadNaviDBFile(const char* folder, char* version, size_t versionCapacity) {
  const int r = record("LoadNaviDBFile", folder, versionCapacity);
  const std::string& text = fakeAdapter().naviVersion;
  if (r >= 0 && version != nullptr && versionCapacity > 0 && !text.empty()) {
    // One byte is kept for the terminator: "abcdef" with capacity 4 gives "abc". The capacity
    // check above keeps the subtraction from wrapping round at 0.
    const size_t n = std::min(text.size(), versionCapacity - 1);
    std::memcpy(version, text.data(), n);
    version[n] = '\0';
  }
  return r;
}

int ZOMWrap_SetNaviState(int32_t on) { return record("SetNaviState", on); }

int ZOMWrap_SetContactList(const std::vector<PhoneBookEntry>& entries, int32_t language) {
  fakeAdapter().contactList = entries;
  return record("SetContactList", entries.size(), language);
}

std::vector<PhoneBookEntry> readContactTextFile(const char* path) {
  // No file is read, and a forced result has no effect on the empty answer.
  record("readContactTextFile", path);
  return {};
}

std::vector<std::string> ZOMWrap_SearchContacts(const std::string& spelling, int32_t language,
                                                const std::vector<std::string>& engineCandidates) {
  fakeAdapter().searchedWith = engineCandidates;
  record("SearchContacts", spelling, language, engineCandidates.size());
  return fakeAdapter().contactMatches;
}

int ZOMWrap_SelectContactCandidate(int32_t index, const std::string& spelling) {
  return record("SelectContactCandidate", index, spelling);
}
