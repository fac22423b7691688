/*
 * Answers the IME calls from one shared FakeImeLayer object, so the code under test runs without a
 * real input engine. Each function first goes through record() and then reads its answer from
 * fakeIme(), so a test sets the values before the call and reads the log after it.
 */
#include "FakeImeLayer.h"

#include <new>
#include <string>

#include "CallText.h"
#include "ime_kj/IMECallKrj.h"

// The static is built on first use, so calls made during another file's static initialization find
// it ready. Assigning a fresh FakeImeLayer resets this same object, and references to it stay
// valid.
FakeImeLayer& fakeIme() {
  static FakeImeLayer fake;
  return fake;
}

namespace {

template <class... Args>
void record(const char* name, const Args&... args) {
  fakeIme().calls.push_back(test::callText(name, args...));
  // Thrown only after the entry is stored, so the log names the failing call; out values stay
  // untouched because the functions write them after record() returns.
  if (fakeIme().throwBadAlloc) throw std::bad_alloc();
}

}  // namespace

int IME_Init(int language) {
  record("IME_Init", language);
  return fakeIme().initResult;
}

int IME_SetIntParameter(int parameter, int value) {
  record("IME_SetIntParameter", parameter, value);
  return fakeIme().result;
}

int IME_GetIntParameter(int parameter, int* value) {
  record("IME_GetIntParameter", parameter);
  *value = fakeIme().intValue;
  return fakeIme().result;
}

int IME_SetBooleanParameter(int parameter, bool value) {
  record("IME_SetBooleanParameter", parameter, static_cast<int>(value));
  return fakeIme().result;
}

int IME_GetBooleanParameter(int parameter, bool* value) {
  record("IME_GetBooleanParameter", parameter);
  *value = fakeIme().boolValue;
  return fakeIme().result;
}

int IME_AddSymbol(int symbol) {
  record("IME_AddSymbol", symbol);
  return fakeIme().result;
}

int IME_RemoveSymbol() {
  record("IME_RemoveSymbol");
  return fakeIme().result;
}

int IME_RemoveAllSymbols() {
  record("IME_RemoveAllSymbols");
  return fakeIme().result;
}

int IME_Clear() {
  record("IME_Clear");
  return fakeIme().result;
}

int IME_BuildCandidates(int* count) {
  // The incoming count is logged before it is overwritten, so callers must initialize it: with 5
  // passed in and builtCount 3, the log gets 5 and the caller 3.
  record("IME_BuildCandidates", *count);
  *count = fakeIme().builtCount;
  return fakeIme().result;
}

std::vector<std::string> IME_GetCandidates() {
  record("IME_GetCandidates");
  return fakeIme().candidates;
}

std::string IME_GetSpelling() {
  record("IME_GetSpelling");
  return fakeIme().spelling;
}

int IME_SelectCandidate(int index) {
  record("IME_SelectCandidate", index);
  return fakeIme().result;
}

int IME_SetPredictionContext(const char* text, int length) {
  // Copies exactly `length` characters, so the text needs no terminator; a negative length turns
  // into a huge size and throws before anything is recorded.
  record("IME_SetPredictionContext", std::string(text, length), length);
  return fakeIme().result;
}

int IME_ClearPredictionContext() {
  record("IME_ClearPredictionContext");
  return fakeIme().result;
}

int IME_SetUserDatabaseState(int databaseId, int databaseState) {
  record("IME_SetUserDatabaseState", databaseId, databaseState);
  return fakeIme().result;
}

int IME_ResetToFactorySettings() {
  record("IME_ResetToFactorySettings");
  return fakeIme().result;
}

int IME_GetVersionInfo(std::string* version, std::string* dbVersion) {
  record("IME_GetVersionInfo");
  *version = fakeIme().version;
  *dbVersion = fakeIme().dbVersion;
  return 0;
}

int IME_SetAdditionalWordDatabases(const char* name, int length, int priority) {
  // Here the name is read up to its terminator, and `length` is only logged, never used to cut it.
  record("IME_SetAdditionalWordDatabases", std::string(name), length, priority);
  return fakeIme().result;
}

void addDBfromPhoneBook() { record("addDBfromPhoneBook"); }
