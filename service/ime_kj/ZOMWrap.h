// The engine adapter as the IMELib layer uses it: the only code of the service that talks to the
// engine. Every operation returns a service result unless its comment says otherwise:
// 0 success; -1 null or bad argument; -8 language outside 0-3; -14 engine not created or its
// language data not loaded; -19 engine status 0xFFFFFFFF or a candidate index outside the last
// list; -28 no navigation word list loaded; -29 navigation folder missing; -99 an engine status
// without a mapping or a failed text conversion; -5 ... -27 other mapped engine reasons
// (ImeConstants.h names them).
//
// Service languages: 0 zh-TW, 1 ja-JP, 2 ko-KR, 3 en-US; 250 means not known yet. Service input
// modes: 0 Zhuyin (zh-TW), 8 and 9 (ja-JP), 10 (ko-KR). Search modes: 1 normal, 2 contact.
// All operations run on the request-executing thread; none takes a lock.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "ime_common/phonedb.h"
#include "ime_kj/ImeConstants.h"

// The caller's two-text version record; the adapter fills `version`.
struct ImeVersionInfo {
  std::string version;    // four numbers joined by dots, such as "0.62.0.0"
  std::string dbVersion;  // the data version the engine reads, such as "2.0.26.78"; empty before
                          // the engine stands
};

// Life cycle and settings.
int ZOMWrap_CreateFramework(const char* dataDir, const char* backupDir);
int ZOMWrap_DestroyFramework();
int ZOMWrap_SetLanguage(int32_t language);
// Constant texts for a language 0 to 3: "zh-TW-x-dict-general" ... and "zh-TW" ...
const char* ZOMWrap_GetDictionaryTag(int32_t language);
const char* ZOMWrap_GetLanguageCode(int32_t language);
// The cached service language (not a service result); asks the engine when it is not known.
int32_t ZOMWrap_GetLanguage();
int ZOMWrap_EnableDictionary(const char* dictionaryTag);
int ZOMWrap_LoadKeymap(const char* languageCode, uint32_t layoutId);
int ZOMWrap_SetSuggestionConfig(int32_t language);
int ZOMWrap_SetInputMode(int32_t inputMode);
// `*inputMode` is written also when the engine fails (then 0).
int ZOMWrap_GetInputMode(int32_t* inputMode);
int ZOMWrap_SetSearchMode(int32_t searchMode);
// `*searchMode` is written also when the engine fails (then 0).
int ZOMWrap_GetSearchMode(int32_t* searchMode);
int ZOMWrap_SetUserDatabaseState(int32_t state);
// The user's data are reset when the engine is next destroyed.
int ZOMWrap_ResetToFactorySettings();
// Works without an engine; `info->version` is written whatever the outcome.
int ZOMWrap_GetVersionInfo(ImeVersionInfo* info);
// The service language of the engine's first listed dictionary (not a service result); 250 when
// the engine cannot tell.
int32_t ZOMWrap_QueryLanguage();
// The service result of an engine command status; every adapter operation maps through it.
int ZOMWrap_MapStatus(uint32_t status);

// Key input, spelling and candidates.
int ZOMWrap_AddSymbol(uint16_t symbol);
int ZOMWrap_RemoveSymbol();
int ZOMWrap_RemoveAllSymbols();
// Saves everything learned, then removes all symbols whatever the save's outcome: a data folder
// that cannot be written must not keep the input from being cleared. Answers the removal's
// result; the save's goes to *saved.
int ZOMWrap_Clear(int* saved);
// Saves everything the engine learned (ZOM_CMD_SAVE_STATE).
int ZOMWrap_SaveState();
// The first `length` bytes of `text` (all of it when it is shorter) as UTF-8; for ko-KR and en-US
// the adapter inserts a space after them into `text` (and counts it), so the context ends with a
// completed word.
int ZOMWrap_SetPredictionContext(std::string& text, size_t length);
int ZOMWrap_ClearPredictionContext();
// Candidate texts as UTF-8, in engine order; empty when the engine fails.
std::vector<std::string> ZOMWrap_GetCandidates();
std::vector<std::string> ZOMWrap_GetSearchCandidates();
// `index` into the last candidate list (normal or search).
int ZOMWrap_SelectCandidate(int32_t index);
int ZOMWrap_GetSpelling(std::string* spelling);
int ZOMWrap_GetInlineText(std::string* text);
int ZOMWrap_GetBufferText(std::string* text);

// Navigation word lists. `version` receives the loaded list's version text, cut to fit
// `versionCapacity` bytes with its terminating zero; it may be null (then the capacity is 0).
int ZOMWrap_LoadNaviDBFile(const char* folder, char* version, size_t versionCapacity);
int ZOMWrap_SetNaviState(int32_t on);

// Contact word list and contact search.
int ZOMWrap_SetContactList(const std::vector<PhoneBookEntry>& entries, int32_t language);
// Entries from a text file of "first : last" lines; empty when the file cannot be read.
std::vector<PhoneBookEntry> readContactTextFile(const char* path);
// Contact names matching `spelling`, best kinds of match first.
std::vector<std::string> ZOMWrap_SearchContacts(const std::string& spelling, int32_t language,
                                                const std::vector<std::string>& engineCandidates);
int ZOMWrap_SelectContactCandidate(int32_t index, const std::string& spelling);
