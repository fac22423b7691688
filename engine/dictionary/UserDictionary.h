// UserDictionary: the user's own words: words added explicitly, learned from committed text or
// carried over by the data upgrader, kept in the word file "User.vqu" (layout at the top of
// UserDictionaryFile.cpp) across restarts and power cuts. Its dictionary id byte is 255, so every
// word it hands out is a WordId of slot 255.
//
// Words live in two sets. The first holds ordinary words, counts toward the word limit and takes
// ids 1, 2, 3, ... (a word added in navigation mode also carries kUserWordNavigation); the second
// holds words added with kind 2 and takes ids from 0x800001 on, always with kUserWordSecondSet.
// Each set is two vectors of the same heap entries: one ascending by id (compared with the
// navigation bit cleared; ids only grow, so new entries are appended), one ascending by text in
// UTF-16 code-unit order (a new entry goes before an equal text). Texts are stored lower-cased,
// or as decomposed Hangul jamo; the capitalisation a word was added with lives in its flags and,
// for mixed case, in a bitmap of one bit per character (bit i mod 8 of byte i / 8).
//
// First-set ids stop at kUserWordLastFirstSetCounter: a counter value with the navigation bit
// would make every later word a navigation word. Nothing reads a capitalisation bitmap past its
// end: missing bytes read as lower case.
//
// Special characters: the base's table, filled from the word file, for a new dictionary from the
// text file "qvrspchr.txt", and merged from the language dictionaries; its rows stay sorted by
// base character, so the base's bisections and this class's scans find the same rows. Attaching
// a key map orders each row so that the alternatives typed on another key than their base drop
// out of use, and builds per key code the ranges of words whose first character it types.
//
// Not thread-safe: every call runs under the engine's command lock. No call throws.
#pragma once

#include <cstddef>
#include <cstdint>
#include <map>
#include <memory>
#include <vector>

#include "WideString.h"
#include "engine/dictionary/DictionaryBase.h"
#include "engine/dictionary/UserWordServices.h"
#include "engine/dictionary/WordCandidate.h"

struct KeyRecord;
struct RankedList;
class ByteArray;
class EditDistanceMatrix;
class FileOrderReader;
class FileOrderWriter;
class KeyedToken;

// Bits of an entry id.
inline constexpr uint32_t kUserWordSecondSet = 0x800000;
inline constexpr uint32_t kUserWordNavigation = 0x200000;
// An id with this bit is never handed out.
inline constexpr uint32_t kUserWordIdLimitBit = 0x400000;
inline constexpr uint32_t kUserWordLastFirstSetCounter = kUserWordNavigation - 1;
inline constexpr uint32_t kUserWordFirstSecondSetId = kUserWordSecondSet + 1;

// Entry flags.
inline constexpr uint8_t kUserWordFirstUpper = 0x01;
inline constexpr uint8_t kUserWordAllLower = 0x02;
inline constexpr uint8_t kUserWordInitialCap = 0x04;
inline constexpr uint8_t kUserWordMixedCase = 0x06;
inline constexpr uint8_t kUserWordTypedMark = 0x10;
inline constexpr uint8_t kUserWordJamo = 0x20;
inline constexpr uint8_t kUserWordNoLower = 0x80;
// The capitalisation flags a caller may give addWordWithCaps.
inline constexpr uint8_t kUserWordCapsMask = 0x86;

// Kinds of addWord; any other value adds an ordinary word.
inline constexpr uint32_t kUserWordKindOrdinary = 0;
inline constexpr uint32_t kUserWordKindSecondSet = 2;
inline constexpr uint32_t kUserWordKindLearned = 4;

inline constexpr uint64_t kUserWordMaxUnits = 254;
// Text buffers of getWord and the case restoration: the longest word and a NUL.
inline constexpr size_t kUserWordTextUnits = 255;
// Units of the buffer a Korean text is decomposed into; only texts of at most kUserWordMaxUnits
// units are decomposed, five jamo each at most, so it never fills.
inline constexpr size_t kUserKoreanDecomposeUnits = 3072;
inline constexpr uint32_t kUserWordDefaultLimit = 10000;
inline constexpr size_t kUserAssociationTextUnits = 50;
inline constexpr uint32_t kUserCorrectionCandidateReserve = 1000;
inline constexpr uint32_t kUserListHandleCapacity = 128;

// Results of the user dictionary beyond the engine-wide ones.
inline constexpr EngineResult kUserResultIdsExhausted = 2;
inline constexpr EngineResult kUserResultNullEntry = 5;
inline constexpr EngineResult kUserResultNoPath = 7;
inline constexpr EngineResult kUserResultFirstSetFull = 34;
inline constexpr EngineResult kUserResultDoesNotFit = 67;
inline constexpr EngineResult kUserResultTextTooLong = 106;
// All list handles in use, or nothing to import after the marker.
inline constexpr EngineResult kUserResultNoneAvailable = 107;
inline constexpr EngineResult kUserResultNullArgument = 110;
inline constexpr EngineResult kUserResultIndexBeyondArray = 117;

// The reading file keeps counters and their number in 16 bits; a record index is a 16-bit
// signed number in memory (and 0xFFFF, none, in the word file).
inline constexpr uint32_t kUserReadingCounterLimit = 0xFFFF;
inline constexpr uint32_t kUserReadingRecordLimit = 0x7FFF;
// The codes getReadingKeys copies at most.
inline constexpr uint32_t kUserReadingKeyCapacity = 20;

// Masks of hasPrefix and resetCorrectionCache.
inline constexpr uint32_t kUserFirstSetMask = 1;
inline constexpr uint32_t kUserSecondSetMask = 4;

struct UserWordEntry {
  int32_t id;  // entry index in bits 0-23 with kUserWordSecondSet and kUserWordNavigation
  uint8_t flags;
  uint8_t searchMark;
  uint8_t learnedFromText;
  int64_t length;        // 1 to kUserWordMaxUnits
  char16_t* text;        // owned, NUL-terminated
  int16_t readingIndex;  // row of the reading records; -1 none
};

using UserWordVector = std::vector<UserWordEntry*>;

// A CJK reading record: the conversions typed with the reading that is the entry's text.
struct UserReadingRecord {
  std::unique_ptr<int32_t[]> codes;
  std::unique_ptr<uint32_t[]> valueIndexes;
  uint8_t codeCount = 0;
  std::unique_ptr<uint8_t[]> codeLengths;
  uint16_t readingCount = 0;
  uint8_t dictionaryId = 0;
  int32_t inputType = 1;
  uint8_t navigationMode = 0;
};

// A word Y kept as following a word X (in memory only).
struct UserWordAssociation {
  char16_t text[kUserAssociationTextUnits];  // NUL-terminated; empty when Y did not fit
  uint16_t followingIndex;
  int16_t useCount;
  uint8_t textLength;
  uint8_t flag;
};

struct UserKeyRange {
  uint32_t first;  // positions in the set's text-ordered vector, both inclusive
  uint32_t last;
  bool operator==(const UserKeyRange&) const = default;
};

// One key of the key map: its codes and, per code, the ranges of words whose first character the
// code types (directly or as an active alternative of the code's special-character row).
struct UserKeyIndexItem {
  int32_t keyId;
  uint32_t codeCount;
  std::vector<char16_t> codes;
  std::vector<std::vector<UserKeyRange>> ranges;
};

using UserKeyIndex = std::vector<UserKeyIndexItem>;

// The segmentation of a typed reading, as the session's segment array holds it.
struct ReadingSegments {
  uint64_t count;
  const uint64_t* lengths;  // count units per segment
  const uint8_t* partial;   // per segment: 1 a partial syllable; null: none is
};

// A page of word texts: the walk from first to last (downward when last < first), both inside
// the vector. Outputs: the handle (issued when 0), a pointer per listed word into one buffer of
// NUL-terminated texts, and their count; the caller frees both through releaseWordPage.
struct PageRequest {
  uint32_t* handle;
  uint64_t first;
  uint64_t last;
  char16_t*** pointers;
  char16_t** buffer;
  uint64_t* count;
};

// Records of the plain word lists; texts are the stored ones, valid until the word is deleted.
struct UserWordListRecord {
  WordId id;
  const char16_t* text;
};
struct UserWordDetail {
  WordId id;
  uint8_t flags;
  int64_t length;
  const char16_t* text;
};

// True for a WordId of the user dictionary's second set.
bool isSecondSetUserWordId(WordId id);
// Code-unit order of two NUL-terminated texts.
bool textLess(const char16_t* a, const char16_t* b);

class UserDictionary : public DictionaryBase {
 public:
  // Null when memory runs out.
  static UserDictionary* create();
  static const void* classTag();

  UserDictionary();
  ~UserDictionary() override;

  // DictionaryInterface.
  EngineResult getDictionaryId(uint8_t* out) override;
  // The user dictionary opens through openUserFiles: 1.
  EngineResult open(const char*) override { return kResultSuccess; }
  // Loads the word file and its reading files (UserDictionaryFile.cpp). 0 when already loaded;
  // 7 for a missing path, 13 for one of kDictionaryPathCapacity bytes or more; 12 when the word
  // file exists but cannot be read; 1 for a new or an empty dictionary; else the failure.
  EngineResult openUserFiles(const char* wordFile, const char* readingFile,
                             const char* imvFile) override;
  // "USER" while loaded, else null.
  const char16_t* getDisplayName() override;
  const char16_t* getLanguageCode() override { return nullptr; }
  EngineResult loadImvFile(const char*) override { return kResultSuccess; }
  const void* typeTag() const override { return classTag(); }

  // DictionaryBase.
  EngineResult getDataVersion(uint32_t* out) override;
  // The word composed back from jamo where it was stored so; 3 not loaded, another slot, no such
  // word or an empty set; 13 a null out pointer.
  EngineResult getWord(WordId id, char16_t text[255], uint8_t* attribute) override;
  // Exact lookup of the stored form (lower case or jamo; a text with a Hangul syllable is
  // decomposed and looked up in the first set only): 1, 3 not found or not loaded, 13 null.
  EngineResult findWord(const char16_t* text, WordId* out) override;
  EngineResult mapCharacter(char16_t character, char16_t* out) override;
  // 1 when some word starts with the first length units of the text, ignoring case (mask
  // kUserFirstSetMask or kUserSecondSetMask), 3 when none. The text is only read.
  EngineResult hasPrefix(const char16_t* text, uint16_t length, uint32_t* matchFlags) override;
  uint16_t findSpecialCharacter(char16_t character, uint16_t* row) override;
  // The debug dumps come with the dump files: 19 until then.
  EngineResult dumpSummary(TextFileWriter* writer, uint64_t preference) override;
  EngineResult dumpEntries(TextFileWriter* writer) override;
  // 15 not loaded, 13 a null list, 3 no association, else 1.
  EngineResult collectAssociations(WordId id, std::vector<WordAssociation>* list) override;
  // Raises the use count of the first association of the word with that following index: 1.
  EngineResult countAssociationUse(WordId id, uint16_t followingIndex, uint32_t value) override;

  // The word file.
  // 1 and nothing written while not loaded; 0 without a word-file path; 12 the file cannot be
  // made; 5 a null entry; 10 a write failed; else the commit's result. On failure the old file
  // stays whole and the dictionary stays dirty.
  EngineResult save();
  // As save to another path (0 for one of kDictionaryPathCapacity bytes or more), which becomes
  // the word-file path on success.
  EngineResult saveAs(const char* path);
  // The word file's path; empty before an open.
  const char* filePath() const { return filePath_; }

  // Word operations (UserDictionaryWords.cpp). "force" lets a change through while the active
  // flag is clear; without it the change is refused with 109.
  EngineResult addWord(const char16_t* text, uint64_t length, WordId* out, uint8_t force,
                       uint32_t kind);
  EngineResult addWordText(const char16_t* text, WordId* out, uint8_t force);
  EngineResult addWordString(const WideString& text, WordId* out, uint8_t force, uint32_t kind);
  EngineResult addWordWithCaps(const char16_t* text, uint64_t length, WordId* out, uint8_t flags,
                               uint8_t force);
  EngineResult deleteWord(WordId id, uint8_t force);
  EngineResult deleteWordByText(const char16_t* text, WordId* out, uint8_t force);
  // Removes every first-set word (or only the learned ones) from the caches and the dictionary:
  // 1; 0 when a cache removal or a deletion fails; 18 without caches; 109.
  EngineResult removeWords(WordCacheRemover* caches, uint8_t force, uint8_t learnedOnly);
  EngineResult setWordLimit(uint32_t limit, uint8_t trim);
  EngineResult setCompletionEnabled(uint32_t value);
  bool isFull() const;
  EngineResult recordTypedCase(const char16_t* text, uint64_t length, WordId id, uint8_t mark,
                               uint8_t force);
  EngineResult recordTypedCaseByText(const char16_t* text, uint64_t length, uint8_t mark,
                                     uint8_t force);

  // Special characters (UserDictionarySpecialCharacters.cpp).
  // openUserFiles, then for a new dictionary the text file's table.
  EngineResult openWithSpecialCharacters(const char* wordFile, const char* specialCharacterFile,
                                         const char* readingFile, const char* imvFile);
  // Adds the rows and alternatives of another dictionary's table that this one lacks: 1, 16.
  EngineResult mergeSpecialCharacters(const SpecialCharacterRow* rows, uint32_t count);
  EngineResult refreshAlternativeCounts();
  EngineResult orderAlternativesByKeyMap();
  // 1 when the row exists and lists the character among its active alternatives.
  uint8_t rowHasAlternative(uint16_t row, char16_t character) const {
    return isAlternativeOf(row, character);
  }

  // Key index (UserDictionaryKeyIndex.cpp).
  // Attaches the key map (not owned) and builds both key indexes: 15 not loaded, 18 null key
  // map, 0 a key map without keys, 16 no memory, else the build's result.
  EngineResult attachKeyMap(KeyMapIndex* keyMap);
  EngineResult buildKeyIndexes();
  // The key (on the key map) of the base character of a row that lists the character among its
  // active alternatives: findKeyOfCode's result; 0 without a key map or such a row.
  int findKeyOfAlternative(char16_t character, uint8_t* keyIndex) const;
  const UserKeyIndex& keyIndex() const { return keyIndex_; }
  const UserKeyIndex& secondKeyIndex() const { return secondKeyIndex_; }
  bool keyIndexStale() const { return keyIndexStale_ != 0; }

  // Capitalisation (UserDictionaryCase.cpp).
  // The bitmap of the text's upper-case characters under the entry id; an id that has one keeps
  // it. 16 when memory runs out, else 1.
  EngineResult storeCapsBitmap(const char16_t* text, uint64_t length, uint32_t entryId);
  // The stored text with the characters the bitmap marks upper-cased (where that takes one
  // unit): 1; 3 for null texts, a word without bitmap or a text that does not fit.
  EngineResult applyCapsBitmap(WordId id, char16_t out[255], const char16_t* stored);
  // Gives the stored text in the buffer back the capitalisation it was added with, by the flags;
  // the length keeps the caller's convention (with or without the terminator). 18 for a null
  // buffer or length 0; 67 when the result does not fit; 16, 13, 0 as the upper-casing fails.
  EngineResult restoreCase(const UserWordEntry* entry, char16_t* text, uint64_t* length,
                           uint64_t capacity, uint8_t flags);

  // Small operations.
  // Stored length of the word, 0 when absent.
  uint32_t wordLength(WordId id) override;
  bool isRankableWord(WordId id);
  void resetCorrectionCache(uint32_t mask);
  // Enters every user word the user's word store does not know with count 1: 1; 18 a null
  // store; 0 a store that is not the user's word store.
  EngineResult syncContextStore(ContextWordStore* store);
  // Removes every second-set word from the caches, then from the dictionary: 1; 0 when a cache
  // removal fails (the dictionary unchanged); 18 without caches; 109.
  EngineResult removeSecondSetWords(WordCacheRemover* caches, uint8_t force);

  // Associations (UserDictionaryAssociations.cpp).
  // Keeps Y (its text and following index) as following X; adds X first when it is not known.
  EngineResult addWordAssociation(const char16_t* followingText, const char16_t* text, WordId* id,
                                  uint16_t followingIndex, uint8_t known, int16_t startCount,
                                  uint8_t force);
  static bool associationListContains(uint16_t followingIndex,
                                      const std::vector<WordAssociation>& list);

  // Reading records and their file "User.iv" (UserDictionaryReadings.cpp).
  // 1 when already loaded (nothing read), 12 no file, 11 shorter than its header; else 1 with
  // every record the file holds whole.
  EngineResult loadReadingFile(const char* path);
  EngineResult loadReadingFileFromOwnPath();
  // Written aside and renamed: 12 not created, 10 a write failed, 16, else the commit's result.
  EngineResult saveReadingFile(const char* path);
  EngineResult saveReadingFileToOwnPath();
  EngineResult clearReadings();
  EngineResult clearAndSaveReadings();
  // The reading file's numbers between host order and file order, converted in place element by
  // element: values read as they lie become host values, and host values become what is written
  // as it lies.
  static void valuesToFile(uint32_t* values, size_t count);
  static void valuesFromFile(uint32_t* values, size_t count);
  static void unitsFromFile(uint16_t* units, size_t count);
  // The entry's reading record, null when it has none (also for an index without a row).
  const UserReadingRecord* readingRecordOf(const UserWordEntry& entry) const;
  // A new first-set word whose text is the reading, with one conversion, or (addToExisting)
  // one more conversion of the record: 13 null or empty text or arrays; 117 when no record or
  // counter is left; else as addReading and the word's insertion.
  EngineResult addCjkWord(const char16_t* reading, uint64_t length, const int32_t* codes,
                          const uint8_t* codeLengths, uint8_t dictionaryId, uint8_t codeCount,
                          uint8_t addToExisting, int32_t recordIndex, int32_t inputType);
  // 110 null arrays; 15 no such record; 13 a code count other than the record's; 117 when
  // kUserReadingCounterLimit counters exist; 16.
  EngineResult addReading(const uint8_t* codeLengths, const int32_t* codes, uint8_t dictionaryId,
                          uint8_t codeCount, int32_t recordIndex, int32_t inputType);
  EngineResult countReadingUse(uint16_t counterIndex);
  EngineResult getReadingValue(uint32_t counterIndex, uint32_t* value) const;
  size_t readingValueCount() const { return readingValues_.size(); }
  const UserReadingRecord& readingRecordAt(size_t index) const { return readingRecords_[index]; }

  // Reading lookups and searches (UserDictionaryReadingSearch.cpp).
  EngineResult findReading(const char16_t* reading, const uint8_t* codeLengths,
                           uint8_t dictionaryId, const int32_t* codes, WordId* id,
                           uint8_t* textFound, int32_t* recordIndex, int32_t inputType);
  EngineResult getReadingUseCount(WordId id, uint32_t* count) const;
  const uint8_t* getReadingText(WordId id) const;
  void getReadingRecord(uint32_t entryId, const uint32_t** valueIndexes,
                        uint16_t* readingCount) const;
  EngineResult getReadingKeys(uint32_t entryId, uint32_t counterIndex,
                              int32_t codes[kUserReadingKeyCapacity], uint32_t* count,
                              uint8_t* navigation) const;
  EngineResult getWordTextByIndex(uint32_t entryIndex, char16_t text[255], uint64_t* length);
  // Next-character prediction: conversions whose first keyCount codes (each with its dictionary
  // id in bits 24-31) are the key codes, of entries that begin with the prefix.
  EngineResult searchReadings(const uint32_t* keyCodes, const char16_t* prefix,
                              uint64_t prefixLength, WordCandidateList* exact,
                              WordCandidateList* longer, uint32_t keyCount);
  // The user's own conversions of the typed reading. Variants: a set of Pinyin spellings in
  // ascending code-unit order, or null.
  EngineResult predictFromReadings(const char16_t* typed, uint64_t length,
                                   const ReadingSegments* segments, WordCandidateList* exact,
                                   WordCandidateList* other, uint8_t segmentFlag,
                                   uint8_t prefixFlag, int32_t inputType, uint8_t countFlag,
                                   const std::vector<const char16_t*>* variants,
                                   uint8_t dictionaryId);

  // Completion searches (UserDictionaryCompletion.cpp, UserDictionaryCorrection.cpp). Each
  // appends WordIds of slot 255 to the list.
  EngineResult findWordsByPrefix(const char16_t* text, uint64_t length, std::vector<uint32_t>* list,
                                 uint8_t emptyTextFlag, uint8_t exactVariant, uint8_t ignored,
                                 uint8_t* exactFlag, uint8_t readingsWanted);
  EngineResult findCompletions(const char16_t* text, std::vector<uint32_t>* list,
                               uint8_t emptyTextFlag, uint8_t exactVariant, uint8_t ignored,
                               uint8_t* exactFlag, uint8_t readingsWanted);
  EngineResult findByKeySequence(KeyedToken* token, std::vector<uint32_t>* list,
                                 uint8_t completionsAllowed, uint8_t ignored,
                                 uint8_t readingsWanted);
  // 13 without a key map, a null text or matrix, or a text longer than a word.
  EngineResult findCorrections(const char16_t* text, uint64_t length, uint32_t ignored,
                               EditDistanceMatrix* matrix, uint32_t ignoredToo,
                               std::vector<uint32_t>* list, RankedList* whole,
                               RankedList* completions, WordCountSource* counts,
                               uint8_t readingsWanted);
  EngineResult findFirstWithPrefix(const char16_t* text, uint64_t length, size_t* position) const;

  // Word lists (UserDictionaryLists.cpp).
  // 0 when all kUserListHandleCapacity handles are live.
  uint32_t newListHandle();
  EngineResult releaseListHandle(uint32_t handle);
  EngineResult hasChangedSince(uint32_t handle, uint8_t* changed) const;
  // 13 a null output or a position outside the vector; 107 no free handle; 16; a case
  // restoration's failure.
  EngineResult listWordTextsByText(const PageRequest& request);
  EngineResult listWordTextsById(const PageRequest& request);
  // As above, with the vector positions of the words whose conversion has more than one code
  // (an array of the range's size, freed with delete[]), their count added to positionCount.
  EngineResult listWordTextsWithReadingsByText(const PageRequest& request, int32_t** positions,
                                               uint64_t* positionCount, uint64_t* rangeSize);
  EngineResult listWordTextsWithReadingsById(const PageRequest& request, int32_t** positions,
                                             uint64_t* positionCount, uint64_t* rangeSize);
  static void releaseWordPage(char16_t** pointers, char16_t* buffer);
  EngineResult listWords(std::vector<UserWordListRecord>* list, uint64_t first,
                         uint64_t maximum) const;
  EngineResult listWordDetails(std::vector<UserWordDetail>* list, uint64_t first,
                               uint64_t maximum) const;
  EngineResult listAllWords(std::vector<UserWordDetail>* list) const;
  uint32_t liveListHandles() const { return listHandleCount_; }

  // Export and import text (UserDictionaryExport.cpp).
  // 1; 13 null path; 15 no first-set word (nothing created); 12 not created; 5; 16, 18, 67 from
  // the case restoration; 10 or 13 a write; else the commit's result. Nothing is written to the
  // path unless the whole file is.
  EngineResult exportWords(const char* path);
  // The words between marker and trailer, as heap texts the caller frees (releaseImportWords):
  // 1; 13; 12; 23 no marker; 107 nothing after it; 16; 0 an empty file; 11 no trailer.
  EngineResult readImportFile(const char* path, std::vector<char16_t*>* words);
  static void releaseImportWords(std::vector<char16_t*>* words);

  // State.
  uint32_t wordCount() const { return static_cast<uint32_t>(wordsById_.size()); }
  const UserWordVector& wordsById() const { return wordsById_; }
  const UserWordVector& wordsByText() const { return wordsByText_; }
  uint32_t secondWordCount() const { return static_cast<uint32_t>(secondWordsById_.size()); }
  const UserWordVector& secondWordsById() const { return secondWordsById_; }
  const UserWordVector& secondWordsByText() const { return secondWordsByText_; }
  uint32_t capsBitmapMapSize() const { return static_cast<uint32_t>(capsBitmaps_.size()); }
  // The bitmap of an entry id, null when it has none.
  const std::vector<uint8_t>* capsBitmap(uint32_t entryId) const;
  uint32_t fileVersion() const { return fileVersion_; }
  uint32_t wordLimit() const { return wordLimit_; }
  uint16_t wordLimitEnabled() const { return wordLimitEnabled_; }
  void setWordLimitEnabled(uint16_t enabled) { wordLimitEnabled_ = enabled; }
  uint32_t lastWordId() const { return lastWordId_; }
  uint32_t lastSecondWordId() const { return lastSecondWordId_; }
  uint32_t completionEnabled() const { return completionEnabled_; }
  bool dirty() const { return dirty_ != 0; }
  // Changes whenever the words, their readings or their counts change (a save leaves it as it
  // is), so that a caller can tell whether what it derived from them still holds. No two
  // dictionaries, nor two states of one, share a revision.
  uint64_t revision() const { return revision_; }
  bool importSpecialCharsPending() const { return importSpecialCharsPending_ != 0; }
  bool readingsLoaded() const { return readingsLoaded_ != 0; }
  size_t readingRecordCount() const { return readingRecords_.size(); }
  uint8_t koreanSearch() const { return koreanSearch_; }
  void setKoreanSearch(uint8_t on) { koreanSearch_ = on; }
  uint8_t navigationMode() const { return navigationMode_; }
  void setNavigationMode(uint8_t on) { navigationMode_ = on; }
  // The language whose words the user's context caches offer (0: every language's). One user
  // dictionary and one set of user caches serve every language, and a word holds no language:
  // its script tells (UserWordLanguage.cpp).
  void setOfferedLanguage(uint8_t languageId) { offeredLanguage_ = languageId; }
  // Whether the user's caches may offer the word (of this or any dictionary) in the language set
  // with setOfferedLanguage.
  bool offersInLanguage(WordId id);
  bool newWordPending() const { return newWordPending_ != 0; }
  const char* readingPath() const { return secondPath_; }
  const char* imvPath() const { return imvPath_; }

  // The user's word store (a context cache) reads its stamps only from a dictionary whose data
  // version is above 4, and raises it to 6 once it has written a file with stamps.
  void setDataVersion(uint32_t version) { fileVersion_ = version; }
  // The 16-bit counter whose next value stamps each learning event of the user's word store, so
  // that its words can be ordered by recency. Kept in memory only: the store sets it to its
  // largest stamp when it loads.
  uint16_t useCounter() const { return useCounter_; }
  void setUseCounter(uint16_t value) { useCounter_ = value; }
  uint16_t advanceUseCounter() { return ++useCounter_; }
  bool isUseCounterFull() const { return useCounter_ == 0xFFFF; }

 private:
  enum class WordVector { kById, kByText, kSecondById, kSecondByText };
  struct FileHeader;
  class SpecialTableDraft;
  struct CorrectionVerdict;
  struct PrefixOptions {
    uint8_t emptyTextFlag;
    uint8_t exactVariant;
    uint8_t* exactFlag;
    uint8_t readingsWanted;
  };
  // The arguments of the correction search under way.
  struct CorrectionRun {
    const char16_t* text;
    uint64_t length;
    EditDistanceMatrix* matrix;
    std::vector<uint32_t>* list;
    RankedList* whole;
    RankedList* completions;
    WordCountSource* counts;
    uint8_t readingsWanted;
  };
  struct ReadingQuery {
    const char16_t* typed;
    uint64_t length;
    const ReadingSegments* segments;
    WordCandidateList* exact;
    WordCandidateList* other;
    uint8_t prefixFlag;
    int32_t inputType;
    uint8_t countFlag;
    const std::vector<const char16_t*>* variants;
    uint8_t dictionaryId;
  };

  // Readings.
  EngineResult readReadingRecords(const uint8_t* data, size_t size);
  EngineResult writeReadingImage(ByteArray* bytes) const;
  size_t readingSearchStart(const char16_t* text, uint64_t length) const;
  EngineResult findReadingEntry(uint32_t entryId, const UserWordEntry** entry,
                                const UserReadingRecord** record) const;
  EngineResult appendReadingCandidates(const UserWordEntry& entry, const UserReadingRecord& record,
                                       const ReadingQuery& query, bool toExact, bool coversWhole);
  EngineResult matchPinyinVariant(const UserWordEntry& entry, uint64_t prefixUnits,
                                  const ReadingQuery& query, bool* exact) const;
  EngineResult predictFromZhuyinReadings(const ReadingQuery& query, uint8_t segmentFlag);

  // Completion searches.
  bool showsNavigation(uint32_t id) const;
  bool passesReadingRule(const UserWordEntry* entry, uint8_t readingsWanted) const;
  EngineResult collectPrefixMatches(const char16_t* text, uint64_t length,
                                    std::vector<uint32_t>* list, const PrefixOptions& options,
                                    const UserWordVector& words);
  EngineResult findWithAlternatives(const char16_t* text, uint64_t length,
                                    std::vector<uint32_t>* list, const PrefixOptions& options);
  EngineResult findByTrailingStroke(const char16_t* text, uint64_t length,
                                    std::vector<uint32_t>* list);
  EngineResult findByConsonantQuery(const char16_t* text, uint64_t length,
                                    std::vector<uint32_t>* list);
  bool keyUnitMatches(KeyedToken* token, size_t position, char16_t unit);
  EngineResult collectKeySequenceMatches(KeyedToken* token, std::vector<uint32_t>* list,
                                         uint8_t completionsAllowed, uint8_t readingsWanted,
                                         const UserWordVector& words, const UserKeyIndex& index);
  EngineResult judgeCorrection(const UserWordEntry* entry, bool fullScore,
                               CorrectionVerdict* verdict);
  EngineResult rankCorrection(const UserWordEntry* entry, const CorrectionVerdict& verdict);
  EngineResult collectShortCorrections(const UserWordVector& words, uint32_t set,
                                       uint64_t* matches);
  EngineResult keepCorrectionCandidates(const UserWordVector& words, bool cached);
  EngineResult collectLongCorrections(const UserWordVector& words, bool cached, uint64_t* matches);
  EngineResult collectCorrections(uint32_t set);

  // Lists and export.
  EngineResult checkListHandle(uint32_t handle) const;
  EngineResult displayForm(const UserWordEntry* entry, char16_t* out, uint64_t* length);
  EngineResult listWordTexts(const UserWordVector& words, const PageRequest& request,
                             std::vector<int32_t>* positions);
  EngineResult listWordTextsWithReadings(const UserWordVector& words, const PageRequest& request,
                                         int32_t** positions, uint64_t* positionCount,
                                         uint64_t* rangeSize);
  EngineResult appendWordDetails(std::vector<UserWordDetail>* list, const UserWordVector& words,
                                 uint64_t first, uint64_t maximum) const;
  EngineResult exportText(const UserWordEntry* entry, char16_t* text, uint64_t* length);

  // Word operations.
  EngineResult addPreparedWord(const char16_t* text, uint64_t length, WordId* out, uint8_t flags,
                               uint8_t force, uint32_t kind);
  EngineResult nextId(uint32_t kind, uint32_t* id);
  EngineResult insertEntry(uint32_t id, const char16_t* text, uint64_t length, uint8_t flags,
                           int16_t readingIndex, uint8_t learned, bool loading);
  EngineResult insertEntryIntoSet(UserWordEntry* entry, bool loading);
  static UserWordEntry* createEntry(const char16_t* text, uint64_t length);
  static void destroyEntry(UserWordEntry* entry);
  static EngineResult insertByText(UserWordVector* byText, UserWordEntry* entry);
  static bool compareEntryText(const UserWordEntry* a, const UserWordEntry* b);
  // Position of the exact id or text in the vector; false when absent.
  bool findPosition(WordVector vector, const char16_t* text, uint32_t id, size_t* position) const;
  const UserWordEntry* findEntryById(uint32_t id) const;
  // Takes the entry at idPosition out of both vectors of its set and frees it.
  EngineResult eraseEntry(UserWordVector* byId, UserWordVector* byText, size_t idPosition);
  EngineResult deleteSecondSetWord(WordId id);
  EngineResult checkTypedCase(const char16_t* text, uint64_t length, uint8_t force) const;
  EngineResult applyTypedCase(UserWordEntry* entry, const char16_t* text, uint64_t length,
                              uint8_t mark, bool byText);
  void ensureReadingRow(int16_t readingIndex);
  void markWordsChanged();
  void markListChange();
  // The dictionary holds changes to save, and a new revision.
  void markDirty() {
    dirty_ = 1;
    revision_ = newRevision();
  }
  static uint64_t newRevision();
  void freeAllWords();

  // File.
  EngineResult readHeader(FileOrderReader* cursor, FileHeader* header);
  EngineResult readWordRecords(FileOrderReader* cursor, const FileHeader& header,
                               bool readingIndexes);
  EngineResult readCapsBitmaps(FileOrderReader* cursor, const FileHeader& header);
  EngineResult openReadingFiles(const char* readingFile, const char* imvFile, bool keepExisting);
  EngineResult storePaths(const char* wordFile, const char* readingFile, const char* imvFile);
  void salvage(const char* wordFile, const char* readingFile, const char* imvFile,
               bool keepReadingFile, EngineResult failure);
  bool moveDamagedFileAside(const char* wordFile, EngineResult failure);
  void dropReadingIndexesWithoutRow();
  EngineResult writeWordFile(const char* path);

  // Special characters.
  EngineResult readSpecialCharacters(FileOrderReader* cursor);
  void writeSpecialCharacters(FileOrderWriter* image) const;
  EngineResult readSpecialCharactersText(ZOMPalFile* file);
  EngineResult publishSpecialTable(SpecialTableDraft* draft);
  uint32_t activeCount(uint32_t row) const;

  // Key index.
  void releaseKeyIndexes();
  EngineResult allocateKeyIndexes();
  EngineResult buildKeyIndex(const UserWordVector& byText, UserKeyIndex* index);
  bool startsWithCode(const UserWordEntry* entry, char16_t code, bool hasRow, uint16_t row) const;

  uint8_t koreanSearch_ = 0;
  uint32_t fileVersion_ = 7;
  uint16_t useCounter_ = 0;
  uint32_t wordLimit_ = kUserWordDefaultLimit;
  uint16_t wordLimitEnabled_ = 1;
  uint32_t lastWordId_ = 0;
  uint32_t lastSecondWordId_ = kUserWordSecondSet;
  uint32_t completionEnabled_ = 1;
  uint32_t capsBitmapCount_ = 0;
  WideString workText_;
  uint8_t dirty_ = 0;
  uint64_t revision_ = newRevision();
  uint8_t listChanged_ = 0;
  uint32_t listChangeMark_ = 0;
  uint32_t listHandleCount_ = 0;
  uint32_t lastListHandle_ = 0;
  uint32_t listHandles_[kUserListHandleCapacity] = {};
  uint8_t importSpecialCharsPending_ = 0;
  UserWordVector wordsById_;
  UserWordVector wordsByText_;
  UserWordVector secondWordsById_;
  UserWordVector secondWordsByText_;
  std::vector<UserReadingRecord> readingRecords_;
  std::vector<uint32_t> readingValues_;
  uint8_t readingsLoaded_ = 0;
  std::map<uint32_t, std::vector<UserWordAssociation>> wordAssociations_;
  std::map<uint32_t, std::vector<uint8_t>> capsBitmaps_;
  const KeyRecord* keyTable_ = nullptr;  // the attached key map's, refreshed at every build
  uint8_t keyCount_ = 0;
  UserKeyIndex keyIndex_;
  UserKeyIndex secondKeyIndex_;
  uint8_t correctionCacheValid_[2] = {};
  uint64_t correctionCacheLength_[2] = {};
  char16_t correctionCacheText_[2][kUserWordTextUnits] = {};
  uint64_t correctionCacheCount_[2] = {};
  std::vector<uint32_t> correctionCandidates_;
  CorrectionRun correction_ = {};
  uint8_t keyIndexStale_ = 0;
  uint8_t newWordPending_ = 0;
  uint8_t navigationMode_ = 0;
  uint8_t offeredLanguage_ = 0;
  bool readingsDropped_ = false;  // the word file being read held readings, left out
  char imvPath_[kDictionaryPathCapacity] = {};
};
