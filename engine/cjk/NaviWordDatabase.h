// NaviWordDatabase: the destination names of the navigation search, word by word, for Korean
// (dictionary ids 66 and 83) or Japanese (67), with a weight per word and the user's choices.
//
// For typed input it proposes the words that start with it, ranked by how well they continue the
// one or two words entered before; without input it proposes the words that follow the previous
// word or words inside some name. Every candidate the HMI reports as chosen is recorded and
// learned. At most one language's tables are loaded at a time.
//
// Korean words are keys of a trie of jamo texts (every syllable decomposed); a name is a sequence
// of word ids; a word's postings list the (1-based) numbers of the names that hold it. Japanese
// words have a reading and a written form, each a key of its own trie; a name is a sequence of
// {reading id, written id} pairs; the postings are per reading and the weights per written form.
//
// Threads: one loader may fill the tables while requests go on. A loader reads the file into a
// table set of its own and publishes it in one swap under the database's mutex, which every
// other operation takes too, so a request sees either the old tables or the whole new ones.
// The file formats and their readers are in NaviDataFile.cpp.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <mutex>
#include <vector>

#include "EngineResult.h"
#include "trie/SuccinctTrie.h"

class SuggestionEntry;

// Results beyond the engine-wide ones.
inline constexpr EngineResult kNaviNotLoaded = 0;      // neither language is loaded
inline constexpr EngineResult kNaviIdPastTable = 2;    // a word id at or past the postings table
inline constexpr EngineResult kNaviWrongLanguage = 7;  // the data file holds the other language
inline constexpr EngineResult kNaviNoText = 110;       // missing text or an id of -1

inline constexpr size_t kNaviMaxNameWords = 20;
inline constexpr size_t kNaviMaxCandidates = 48;
// Units of the word and selection text buffers, terminator included.
inline constexpr size_t kNaviTextUnits = 20;
// Bytes of the version and language texts, terminator included.
inline constexpr size_t kNaviHeadTextBytes = 260;

// The user's selection count of one word (Korean word id or Japanese written id).
struct NaviFrequencyRecord {
  uint32_t entryIndex;
  uint16_t count;
};

struct NaviNameRecord {
  uint8_t wordCount;
  uint32_t wordIds[kNaviMaxNameWords];
};

struct NaviWordPostings {
  uint16_t weight = 0;
  std::vector<uint32_t> names;  // 1-based name numbers
};

struct NaviJapaneseNameRecord {
  uint8_t wordCount;
  uint32_t readingIds[kNaviMaxNameWords];
  uint32_t writtenIds[kNaviMaxNameWords];
};

// One candidate the HMI reported as chosen; length never exceeds the units stored in text.
struct NaviSelectionEntry {
  int32_t id;
  char16_t text[kNaviTextUnits];
  uint8_t length;
};

struct NaviScoredWord {
  uint16_t score;
  uint32_t wordId;
};

struct NaviScoredPair {
  uint16_t score;
  uint32_t writtenId;
  uint32_t readingId;
};

// A Korean word's weight from the number k of names that hold it: the first band from the top
// whose lower bound is at most k maps k linearly onto its weight range.
struct NaviWeightBand {
  uint32_t countFrom;
  uint32_t countTo;
  uint16_t weightFrom;
  uint16_t weightTo;
};
inline constexpr NaviWeightBand kNaviWeightBands[] = {
    {1000, 99999, 101, 200}, {151, 999, 41, 100}, {51, 150, 26, 40},
    {11, 50, 11, 25},        {1, 10, 1, 10},
};
// k = 0 lies below every band and weighs 0.
uint16_t naviWeightOfCount(uint32_t k);

// Everything one data file fills; a loader builds a whole set before it is published.
struct NaviTables {
  uint16_t versionLength = 0;
  char version[kNaviHeadTextBytes] = {};
  uint16_t languageLength = 0;
  char language[kNaviHeadTextBytes] = {};
  uint16_t headerWord = 0;
  SuccinctTrie koreanTrie;
  std::vector<NaviNameRecord> names;
  std::vector<NaviWordPostings> postings;
  uint8_t koreanLoaded = 0;
  SuccinctTrie readingTrie;
  SuccinctTrie writtenTrie;
  uint8_t japaneseLoaded = 0;
  std::vector<NaviJapaneseNameRecord> japaneseNames;
  std::vector<std::vector<uint32_t>> readingPostings;
  std::vector<uint32_t> writtenWeights;
};

class NaviWordDatabase {
 public:
  // Empty tables and texts, both flags 0, selected index -1. Raises the construction-failure
  // flag when the first table set cannot be allocated.
  NaviWordDatabase();
  virtual ~NaviWordDatabase();
  NaviWordDatabase(const NaviWordDatabase&) = delete;
  NaviWordDatabase& operator=(const NaviWordDatabase&) = delete;

  // Empties the texts, tries, tables, frequency list and selections; both flags 0, selected -1.
  virtual EngineResult clear();
  virtual void loadedLanguages(uint8_t* japanese, uint8_t* korean);

  // --- Data and frequency files (NaviDataFile.cpp)
  // Reads the head of a data file into the database and hands back a malloc'ed NUL-terminated
  // copy of its version text (null when the copy cannot be made) and the text's length.
  // 110 without a path, 12 when it cannot be opened, 11 short, 23 a text over 259 bytes.
  virtual EngineResult readVersion(const char* path, char** text, uint16_t* length);
  // Reads a whole data file of the language and publishes its tables; with applyFrequencies the
  // frequency list is added to the new weights in the same step. 1; 110 no path; 12 not opened;
  // 7 another language; 11 the file ends inside a table; 23 a name of more than 20 words, an id
  // or name number beyond its table; a trie's own result. On failure the tables stay as they were.
  virtual EngineResult loadKorean(const char* path, bool applyFrequencies = false);
  virtual EngineResult loadJapanese(const char* path, bool applyFrequencies = false);
  // Adds the frequency list's counts to the weights of the loaded words (saturating).
  virtual EngineResult applyKoreanFrequencies();
  virtual EngineResult applyJapaneseFrequencies();
  virtual void setFrequencies(const std::vector<NaviFrequencyRecord>& records);
  virtual EngineResult exportFrequencies(std::vector<NaviFrequencyRecord>* records);

  // --- Korean (NaviKoreanSearch.cpp). Ids are Korean word ids, -1 for none.
  // Words starting with the jamo query, ranked by how they continue the two previous words.
  virtual EngineResult findKorean(int32_t twoBack, int32_t previous, const char16_t* jamo,
                                  std::vector<SuggestionEntry*>* list);
  virtual EngineResult findKoreanByInitials(int32_t twoBack, int32_t previous, const char16_t* jamo,
                                            std::vector<SuggestionEntry*>* list);
  // The words after the two previous ones in some name, else (list still empty) after the last.
  virtual EngineResult predictKoreanNextWords(int32_t twoBack, int32_t previous,
                                              std::vector<SuggestionEntry*>* list);
  virtual EngineResult predictKoreanAfterPair(int32_t twoBack, int32_t previous,
                                              std::vector<SuggestionEntry*>* list);
  virtual EngineResult predictKoreanAfterWord(int32_t previous,
                                              std::vector<SuggestionEntry*>* list);
  virtual EngineResult koreanWordId(const char16_t* jamo, int32_t* id);
  // The word's jamo text into the caller's cleared buffer of kNaviTextUnits, always terminated;
  // a text that does not fit leaves the buffer empty. 1 also for an unknown id.
  virtual EngineResult koreanWordText(int32_t id, char16_t* text);
  virtual EngineResult learnKoreanWord(int32_t id);

  // --- Japanese (NaviJapaneseSearch.cpp). Candidates carry the reading id.
  virtual EngineResult findJapanese(const char16_t* twoBack, const char16_t* previous,
                                    const char16_t* reading, std::vector<SuggestionEntry*>* list);
  virtual EngineResult completeJapaneseReadings(size_t readingLength,
                                                const std::vector<uint32_t>& readingIds,
                                                std::vector<SuggestionEntry*>* list);
  virtual EngineResult predictJapaneseNextWords(const char16_t* twoBack, const char16_t* previous,
                                                int32_t readingId,
                                                std::vector<SuggestionEntry*>* list);
  virtual EngineResult predictJapaneseAfterWord(int32_t readingId, int32_t previousWritten,
                                                std::vector<SuggestionEntry*>* list);
  virtual EngineResult predictJapaneseAfterPair(int32_t readingId, int32_t previousWritten,
                                                int32_t writtenTwoBack,
                                                std::vector<SuggestionEntry*>* list);
  virtual EngineResult japaneseReadingIds(const char16_t* reading, int32_t* exact,
                                          std::vector<uint32_t>* longer, bool exactOnly);
  virtual EngineResult japaneseWrittenId(const char16_t* text, int32_t* id);
  virtual EngineResult japaneseWrittenText(int32_t id, char16_t* text);
  virtual EngineResult learnJapaneseWord(int32_t id, const char16_t* text);

  // --- Candidates, selections and learning (NaviWordDatabase.cpp)
  // Appends a kind-0 entry carrying id, or puts it in front when the word was chosen more than
  // twice (frequency key keyId, or id when keyId is -1). A text of 20 units or more is skipped.
  virtual EngineResult addCandidate(const char16_t* text, int32_t id,
                                    std::vector<SuggestionEntry*>* list, int32_t keyId);
  // Records the HMI's choice and learns it; a text of 20 units or more is kept cut to 19.
  virtual EngineResult addSelection(int32_t id, const char16_t* text);
  virtual EngineResult removeLastSelectionCharacter();
  virtual EngineResult copySelections(std::vector<NaviSelectionEntry>* out);
  virtual void clearSelections();
  virtual int32_t selectedIndex();
  virtual void clearSelection();

 private:
  // Callers hold mutex_.
  EngineResult emitKoreanCandidates(std::vector<NaviScoredWord>& words,
                                    std::vector<SuggestionEntry*>* list);
  EngineResult searchKorean(int32_t twoBack, int32_t previous, const char16_t* jamo, bool initials,
                            std::vector<SuggestionEntry*>* list);
  EngineResult predictKoreanAfter(int32_t twoBack, int32_t previous, bool pair,
                                  std::vector<SuggestionEntry*>* list);
  // Sorted, each written form once; skips a text equal (ignoring case) to one of the first
  // `earlier` entries of the list.
  EngineResult emitJapanesePairs(std::vector<NaviScoredPair>& pairs,
                                 std::vector<SuggestionEntry*>* list, size_t earlier = 0);
  EngineResult predictJapaneseAfter(int32_t readingId, int32_t written, int32_t writtenTwoBack,
                                    std::vector<SuggestionEntry*>* list);
  void applyFrequenciesTo(NaviTables& tables) const;
  EngineResult publish(std::unique_ptr<NaviTables> tables, bool applyFrequencies);
  EngineResult loadFile(const char* path, bool japanese, bool applyFrequencies);

  // Recursive: public operations call one another.
  std::recursive_mutex mutex_;
  std::unique_ptr<NaviTables> tables_;  // never null after a successful construction
  std::vector<NaviFrequencyRecord> frequencies_;
  std::vector<NaviSelectionEntry> selections_;
  int32_t selectedIndex_ = -1;
};
