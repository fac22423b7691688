// NaviWords: the navigation words of the prediction core. While navigation is on, the navigation
// word database (not owned) offers the names of destinations as candidates, and the user's
// selections among them are counted in a frequency file per language family: "NaviKoreanFreq.bin"
// for Korean (ids 66 and 83) and "NaviJapaneseFreq.bin" for Japanese (67), in the data folder's
// "Dictionaries" folder.
//
// Single-threaded: every call arrives under the engine's command lock.
#pragma once

#include <cstdint>
#include <vector>

#include "EngineResult.h"
#include "ZOMPal.h"

class NaviWordDatabase;
class TokenNode;
class WordLookup;
struct NaviFrequencyRecord;
struct SuggestionOutputList;

class NaviWords {
 public:
  // words is the lookup of the core that owns this object and outlives it.
  explicit NaviWords(WordLookup& words);
  ~NaviWords();
  NaviWords(const NaviWords&) = delete;
  NaviWords& operator=(const NaviWords&) = delete;

  void attachNaviWordDatabase(NaviWordDatabase* database) { database_ = database; }
  NaviWordDatabase* database() const { return database_; }
  // Navigation on or off without telling the user dictionary.
  void setNaviMode(uint8_t mode) { mode_ = mode; }
  // Navigation on or off, switching the user dictionary's navigation mode with it.
  void setNaviEnabled(uint8_t enabled);
  uint8_t naviEnabled() const { return mode_; }
  void setNaviDatabaseLoaded(uint8_t loaded) { databaseLoaded_ = loaded; }
  uint8_t naviDatabaseLoaded() const { return databaseLoaded_; }
  // The Korean destination search of the candidate requests is on.
  void setNaviSearchActive(uint8_t active) { searchActive_ = active; }
  uint8_t naviSearchActive() const { return searchActive_; }
  // The entries the last buildNaviCandidates added.
  uint16_t naviResultCount() const { return resultCount_; }
  void clearNaviResultCount() { resultCount_ = 0; }

  // Hands the records of the file to the database. A missing, empty or truncated file hands
  // nothing over; always 1.
  EngineResult loadNaviFrequencies(const char* path);
  // Writes the current language's records into the dictionaries folder while navigation is on
  // and a database is attached: 1 (also for a language without a file), or a failure.
  EngineResult saveNaviFrequencies(const char* folder);
  // Replaces the file by the records, written aside and renamed into place: a failure at any
  // step leaves the old file whole. No records leave the file as it is. 1; 12 create; 10 write.
  EngineResult writeNaviFrequencies(const std::vector<NaviFrequencyRecord>& records,
                                    const char* path);
  // Deletes both frequency files of the data folder's "Dictionaries" folder; 1.
  EngineResult deleteNaviFrequencyFiles(const char* dataFolder);
  // The database's Korean candidates for the typed token after the two context tokens (each may
  // be null) into output: 1; 18 without a database or an output list; the database's failure.
  EngineResult buildNaviCandidates(TokenNode* secondPrevious, TokenNode* previous, TokenNode* typed,
                                   SuggestionOutputList* output, uint32_t value);

 private:
  WordLookup& words_;
  ZOMPalContext palContext_;
  NaviWordDatabase* database_ = nullptr;
  uint8_t mode_ = 0;
  uint8_t searchActive_ = 0;
  uint8_t databaseLoaded_ = 0;
  uint16_t resultCount_ = 0;
};
