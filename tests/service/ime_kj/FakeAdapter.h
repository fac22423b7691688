// A recording stand-in for the engine adapter (service/ime_kj/ZOMWrap.h). Linking
// FakeAdapter.cpp into a test replaces the adapter: its definitions keep the adapter's objects
// out of the link. Every ZOMWrap_* call is written to `calls` with its arguments; the answers
// come from the small engine state below, and `results` forces the result of an operation.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "ime_common/phonedb.h"

struct FakeAdapter {
  // Result by operation name without its prefix ("EnableDictionary"); 0 when not listed.
  std::map<std::string, int> results;

  int32_t language = 250;  // the cached language: SetLanguage stores a valid one, GetLanguage
                           // answers it
  int32_t inputMode = 0;   // SetInputMode stores it on success, GetInputMode answers it
  int32_t searchMode = 1;  // SetSearchMode stores it on success, GetSearchMode answers it
  std::string spelling;    // GetSpelling (zh-TW, ja-JP) and GetInlineText answer it
  std::vector<std::string> candidates;        // GetCandidates
  std::vector<std::string> searchCandidates;  // GetSearchCandidates
  std::vector<std::string> contactMatches;    // SearchContacts
  std::string version;                        // GetVersionInfo
  std::string naviVersion;                    // LoadNaviDBFile's version text

  // What the calls handed over.
  std::vector<PhoneBookEntry> contactList;  // SetContactList
  std::vector<std::string> searchedWith;    // SearchContacts: its engine candidates
  std::string contextText;                  // SetPredictionContext: the text

  // One entry per call, such as "SetLanguage(1)" or "LoadKeymap(ja-JP,4)". The constant look-ups
  // GetLanguage, GetDictionaryTag and GetLanguageCode are not recorded.
  std::vector<std::string> calls;

  // Called with each entry as it is recorded, on the calling thread.
  std::function<void(const std::string& call)> onCall;

  int result(const std::string& operation) const;
  bool called(const std::string& operation) const;  // a call whose entry starts with it
};

// The process-wide fake; reset it with `fakeAdapter() = FakeAdapter{}`.
FakeAdapter& fakeAdapter();
