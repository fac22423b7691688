// Stand-in for the request calls of the IME call layer until the engine adapter exists: every
// call that would reach the engine answers that the engine is missing, so the HMI gets its
// replies with the failure result and the service keeps running. (IME_Load_ZOMengine lives in
// IMECallKrj.cpp.)
#include "IMECallKrj.h"

namespace {
// The service result for "engine not created or its language data not loaded".
constexpr int kEngineMissing = -14;
// IME_Init's answer for any failure.
constexpr int kInitFailed = 1;
}  // namespace

// The engine cannot be created yet, so every initialize request tries the creation again, as it
// does after a failed creation at start-up.
int IME_Init(int) {
  IME_Load_ZOMengine();
  return kInitFailed;
}

int IME_SetIntParameter(int, int) { return kEngineMissing; }

int IME_GetIntParameter(int, int* value) {
  if (value != nullptr) *value = 0;
  return kEngineMissing;
}

int IME_SetBooleanParameter(int, bool) { return kEngineMissing; }

int IME_GetBooleanParameter(int, bool* value) {
  if (value != nullptr) *value = false;
  return kEngineMissing;
}

int IME_AddSymbol(int) { return kEngineMissing; }
int IME_RemoveSymbol() { return kEngineMissing; }
int IME_RemoveAllSymbols() { return kEngineMissing; }
int IME_Clear() { return kEngineMissing; }

int IME_BuildCandidates(int* count) {
  if (count != nullptr) *count = 0;
  return kEngineMissing;
}

std::vector<std::string> IME_GetCandidates() { return {}; }
std::string IME_GetSpelling() { return {}; }
int IME_SelectCandidate(int) { return kEngineMissing; }
int IME_SetPredictionContext(const char*, int) { return kEngineMissing; }
int IME_ClearPredictionContext() { return kEngineMissing; }
int IME_SetUserDatabaseState(int, int) { return kEngineMissing; }
int IME_ResetToFactorySettings() { return kEngineMissing; }

int IME_GetVersionInfo(std::string* version, std::string* dbVersion) {
  if (version != nullptr) version->clear();
  if (dbVersion != nullptr) dbVersion->clear();
  return 0;
}

int IME_SetAdditionalWordDatabases(const char*, int, int) { return kEngineMissing; }

void addDBfromPhoneBook() {}
