// The IME call layer: one function per HMI request kind, plus the engine's creation and the
// phone-book transfer. Every function checks its parameters against the service's input state,
// calls the IMELib layer and returns a service result: 0 success, a small negative number for a
// failure (-14 while the engine does not exist); IME_Init alone answers 1 for any failure.
//
// Called from the request handlers, one request at a time, and from the main thread for the
// start-up creation and the stop. Each function holds one engine guard for its whole run, so a
// creation or a stop waits for the request in hand and no request meets an engine half made or
// half destroyed.
#pragma once

#include <string>
#include <vector>

// Creates the engine with the fixed data and backup directories unless it stands, and remembers
// whether that failed, so that the next initialize request tries again. Called on the main thread
// at start-up and on the receive thread by an initialize request: whichever comes first creates
// the engine, the other finds it standing.
void IME_Load_ZOMengine();

// The service's stop: once the request in hand is finished, saves what the engine learned and
// destroys the engine (which saves once more); the next IME_Load_ZOMengine creates it again.
// 0 or the first failure.
int IME_Shutdown();

// Initialises the input method for `language` (0 zh-TW, 1 ja-JP, 2 ko-KR, 3 en-US); 0 or 1.
// Any other language is refused with 1 and changes nothing.
int IME_Init(int language);

// Int parameters: 1 input mode, 4 type on set and language on get; others are accepted and ignored.
// The get leaves its value in `*value` also when it fails.
int IME_SetIntParameter(int parameter, int value);
int IME_GetIntParameter(int parameter, int* value);

// Boolean parameters: 0 first speller (search mode normal), 2 name input (search mode contact).
// The get sets `*value` false first and leaves it there unless the parameter is on.
int IME_SetBooleanParameter(int parameter, bool value);
int IME_GetBooleanParameter(int parameter, bool* value);

// `symbol` is a Unicode code point.
int IME_AddSymbol(int symbol);
int IME_RemoveSymbol();
int IME_RemoveAllSymbols();
int IME_Clear();

// Builds the candidates of the current input and keeps them for IME_GetCandidates; `*count`
// receives their number.
int IME_BuildCandidates(int* count);
// The UTF-8 candidate texts of the last build, in engine order; empty before the first build.
std::vector<std::string> IME_GetCandidates();
// The spelling of the current input as UTF-8; empty when there is none or the engine failed.
std::string IME_GetSpelling();
int IME_SelectCandidate(int index);

// `text` holds `length` bytes of UTF-8 and is NUL-terminated behind them.
int IME_SetPredictionContext(const char* text, int length);
int IME_ClearPredictionContext();

int IME_SetUserDatabaseState(int databaseId, int databaseState);
// Resets the user's data to the factory defaults by destroying and re-creating the engine.
int IME_ResetToFactorySettings();
// Overwrites both outputs: the engine's version text and the database version text. Always 0.
int IME_GetVersionInfo(std::string* version, std::string* dbVersion);

// `name` is the NUL-terminated folder of the navigation word lists, `length` its byte count;
// `length` and `priority` are not used further.
int IME_SetAdditionalWordDatabases(const char* name, int length, int priority);

// Hands the active phone profile's contact names to the engine as its contact word list.
void addDBfromPhoneBook();
