// The IMELib layer between the IME call layer and the engine adapter: it knows the four service
// languages and their input modes, runs the initialisation sequence of a language, keeps the
// input-changed flag that decides whether a candidate build asks the engine at all, and chooses
// between normal candidates and contact search by the engine's search mode.
//
// Results are service results (see ZOMWrap.h); the adapter's pass through unchanged. This layer
// adds -1 (null or bad argument), -16 (search mode other than 1 and 2), -17 (input mode other
// than 0, 8, 9 and 10) and -18 (input mode not allowed for the current language).
//
// Languages: 0 zh-TW (input mode 0), 1 ja-JP (input modes 8 and 9), 2 ko-KR (input mode 10),
// 3 en-US (no input mode). Only the request-executing thread calls this layer.
#pragma once

#include <string>
#include <vector>

#include "ime_common/phonedb.h"
#include "ime_kj/ZOMWrap.h"

int IMELib_CreateFramework(const char* dataDir, const char* backupDir);
int IMELib_DestroyFramework();
int IMELib_SaveState();

// Language, dictionary, suggestion settings, input mode and keyboard layout of `language`, then
// normal search mode; stops at the first failure.
int IMELib_Init(int language);
int IMELib_GetLanguage();
int IMELib_SetInputMode(int inputMode);
// The engine's current input mode; 0 when it cannot be read.
int IMELib_GetInputMode();
int IMELib_SetSearchMode(int searchMode);
int IMELib_GetSearchMode(int* searchMode);
int IMELib_SetUserDataBaseState(int state);
int IMELib_ResetToFactorySettings();

// `symbol` is a character code of the Basic Multilingual Plane.
int IMELib_AddSymbol(int symbol);
int IMELib_RemoveSymbol();
int IMELib_RemoveAllSymbols();
int IMELib_Clear();
// `text` holds `length` bytes of UTF-8.
int IMELib_SetPredictionContext(const char* text, int length);
int IMELib_ClearPredictionContext();

// The spelling of the current input (the typed keys for zh-TW and ja-JP, the inline text before
// the cursor for ko-KR and en-US); empty when the engine fails.
std::string IMELib_GetSpelling();
// The engine's input buffer; empty when the engine fails.
std::string IMELib_GetBufferText();

// Fills `*list` with the candidates of the current input and `*count` with their number: the
// engine's words in search mode 1, matching contact names in search mode 2. When the spelling is
// empty and nothing was typed since the last build, the engine is not asked and the list stays
// empty.
int IMELib_BuildCandidates(int* count, std::vector<std::string>* list);
int IMELib_SelectCandidate(int index);

// The engine's version text; dbVersion stays empty.
ImeVersionInfo IMELib_GetVersionInfo();

// Loads the current language's navigation word list from `folder`.
int IMELib_LoadNaviDBFile(const char* folder);
int IMELib_SetNaviState(int on);

// Makes `entries` the contact word list of the current language.
int IMELib_SendPbData(const std::vector<PhoneBookEntry>& entries);
// Contacts from a text file of "first : last" lines.
std::vector<PhoneBookEntry> IMELib_ReadPbDataFile(const char* path);
// Prints each text followed by " ,, " to standard output.
void IMELib_PrintList(const std::vector<std::string>& list);
