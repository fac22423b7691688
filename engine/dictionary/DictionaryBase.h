// DictionaryBase: what the compressed and the user dictionary share beyond their identity: the
// word operations every dictionary answers, the language flags, the special-character tables (the
// accented and other alternative forms of a base character), the elision characters, the link to
// the session's key map, and the expansion of a typed text into the spelling variants that some
// word of the dictionary begins with.
//
// The concrete class fills the tables while it opens its file. Rows are kept sorted by base
// character and the character map by alternative, both compared as unsigned 16-bit units, so
// both are searched by bisection. A row's active alternatives are its first activeCount ones;
// attaching a key map may reduce that count.
//
// The virtual operations below continue DictionaryInterface's in a fixed order that the manager
// and the other users rely on; the ones after baseTypeTag have no fixed place and answer "nothing
// there" in this class.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

#include "ByteOrderConverter.h"
#include "CorrectionDictionary.h"
#include "EngineResult.h"
#include "WordId.h"
#include "engine/dictionary/DictionaryInterface.h"

class CjkBridgeInterface;
class KeyMapIndex;
struct KeyMapIndexEntry;
class TextFileWriter;

// Language flags.
inline constexpr uint32_t kLanguageFlagTurkic = 0x1;
inline constexpr uint32_t kLanguageFlagNoSpecialCharacters = 0x2;
inline constexpr uint32_t kLanguageFlagNoLigatureAlternatives = 0x4;
inline constexpr uint32_t kLanguageFlagNordic = 0x8;

// Character attribute bits of computeCharacterAttributes.
inline constexpr uint32_t kCharAttrHasDigits = 0x01;
inline constexpr uint32_t kCharAttrHasAlpha = 0x02;
inline constexpr uint32_t kCharAttrHasPunct = 0x04;
inline constexpr uint32_t kCharAttrHasSpecial = 0x08;
inline constexpr uint32_t kCharAttrHasLigatures = 0x10;
inline constexpr uint32_t kCharAttrHasMap = 0x20;
inline constexpr uint32_t kCharAttrHasMultiMap = 0x40;
inline constexpr uint32_t kCharAttrHasMultiMapCase = 0x80;

// Units of a SpellingVariant's text, with its NUL; a typed text of more units has no variants.
inline constexpr size_t kSpellingVariantUnits = 256;
inline constexpr size_t kSpellingVariantMaxTyped = 254;

struct SpecialCharacterRow {
  char16_t base;
  uint32_t alternativeCount;
  char16_t* alternatives;  // owned by the dictionary's tables
};

struct CharacterMapEntry {
  char16_t alternative;
  char16_t base;
  uint8_t keyIndex;  // key of the base character on the attached key map
};

struct SpellingVariant {
  char16_t text[kSpellingVariantUnits];  // NUL-terminated
  uint64_t length;
  uint32_t matchFlags;  // as hasPrefix wrote them for this variant
};

// An association a dictionary keeps for a word: a following word's entry index and use count;
// the user dictionary adds the word's text (inline flag 1).
struct WordAssociation {
  uint16_t followingIndex;
  int16_t useCount;
  uint8_t inlineFlag;
  char16_t text[255];
};

// The sort order of the two tables: the difference of the first unit of the two elements.
int compareSpecialCharacterRows(const void* a, const void* b);
int compareCharacterMapEntries(const void* a, const void* b);

// The dictionary as the typing-error tolerance of the keyboard layer sees it (CorrectionDictionary)
// is every dictionary: the edit-distance matrix reads its character mapping, the key-sequence
// prefix tables its words.
class DictionaryBase : public DictionaryInterface, public CorrectionDictionary {
 public:
  DictionaryBase() = default;
  ~DictionaryBase() override;

  EngineResult getDictionaryId(uint8_t* out) override = 0;
  // Whether the dictionary answers id as its own.
  bool hasDictionaryId(uint8_t id) {
    uint8_t own = 0;
    return getDictionaryId(&own) == kResultSuccess && own == id;
  }

  // The tag of DictionaryBase itself: a pointer is used as a DictionaryBase only when its
  // baseTypeTag equals this.
  static const void* classTag();

  virtual EngineResult getDataVersion(uint32_t* out) = 0;
  // The word's text (NUL-terminated, at most 254 units) and attribute byte: 2 a WordId of another
  // dictionary, 3 no such entry, 13 a bad argument, 15 not loaded.
  EngineResult getWord(WordId id, char16_t text[255], uint8_t* attribute) override = 0;
  // 1 found, 3 not found, 13 a bad argument.
  EngineResult findWord(const char16_t* text, WordId* out) override = 0;
  // The base character of an alternative, else the character itself; always 1.
  EngineResult mapCharacter(char16_t character, char16_t* out) override = 0;
  virtual void initLanguageFlags();
  // 1 when some word begins with the first length units of text, 3 when none. The text is only
  // read, and only its first length units. The match flags are the class's own (0 for compressed
  // dictionaries).
  virtual EngineResult hasPrefix(const char16_t* text, uint16_t length, uint32_t* matchFlags) = 0;
  // The active alternative count of the character's row and its index; 0 when it has none.
  uint16_t findSpecialCharacter(char16_t character, uint16_t* row) override = 0;
  virtual EngineResult dumpSummary(TextFileWriter* writer, uint64_t preference) = 0;
  virtual EngineResult dumpEntries(TextFileWriter* writer) = 0;
  // The kCharAttr bits of the text's characters; always 1. Without a key map no character counts
  // as on it (no HasMap, HasMultiMap or HasMultiMapCase).
  virtual EngineResult computeCharacterAttributes(const char16_t* text, uint64_t length,
                                                  uint32_t* out);
  virtual const void* baseTypeTag() const;

  // Per-entry class value; 0 for a WordId of another dictionary, and for every word of a
  // dictionary that keeps no classes.
  virtual uint32_t wordClass(WordId id);
  // Appends the associations kept for the word. A dictionary without associations answers 3 and
  // leaves the list as it was.
  virtual EngineResult collectAssociations(WordId id, std::vector<WordAssociation>* list);
  // Raises the use count of one association of the word: 2 another dictionary's word, 3 none.
  virtual EngineResult countAssociationUse(WordId id, uint16_t followingIndex, uint32_t value);
  // Looks the text up in the dictionary's replacement table and writes the number of replacements
  // and the first one. A dictionary without replacements writes count 0 and answers 1.
  virtual EngineResult findReplacement(const char16_t* text, char16_t replacement[255],
                                       uint32_t* count);
  // The WordId of the first length units of text, which needs no NUL, matched by the letter rules
  // of the dictionary's language: 1 found, 3 absent (also a text of more than 254 units or with a
  // NUL among its first length units), 13 a bad argument. Here findWord of a terminated copy.
  virtual EngineResult lookupWordOfLength(const char16_t* text, uint64_t length, WordId* out);
  // The bridge to the converter of a Chinese or Japanese dictionary; none here, and a bridge
  // handed to a dictionary that cannot use one is not kept.
  virtual CjkBridgeInterface* cjkBridge() const { return nullptr; }
  virtual void setCjkBridge(CjkBridgeInterface*) {}

  // CorrectionDictionary: the length through getWord, no entry range (19) and no CJK bridge,
  // unless the concrete class knows better.
  uint32_t wordLength(WordId id) override;
  EngineResult getEntryRange(uint32_t* first, uint32_t* count) const override;
  CjkPhraseLookup* phraseLookup() const override { return nullptr; }

  KeyMapIndex* keyMap() const { return keyMap_; }
  // Attaches the session's key map (not owned); null detaches it.
  void setKeyMap(KeyMapIndex* keyMap) { keyMap_ = keyMap; }
  uint8_t isElisionCharacter(char16_t character) const override;
  uint32_t elisionCharacters(const char16_t** characters) const;
  void setActive(uint8_t active) { active_ = active; }
  uint8_t isActive() const { return active_; }
  uint8_t usesTurkicCasing() const { return (languageFlags_ & kLanguageFlagTurkic) != 0; }
  uint8_t ignoresSpecialCharacters() const {
    return (languageFlags_ & kLanguageFlagNoSpecialCharacters) != 0;
  }
  uint8_t skipsLigatureAlternatives() const {
    return (languageFlags_ & kLanguageFlagNoLigatureAlternatives) != 0;
  }
  uint8_t usesNordicLigatures() const { return (languageFlags_ & kLanguageFlagNordic) != 0; }
  void setSkipLigatureAlternatives(uint32_t on);
  uint32_t languageFlags() const { return languageFlags_; }
  // 0 for the ids 3, 4 and 11, else 1.
  uint8_t isRegularDictionaryId() const;
  uint32_t specialCharacterTable(const SpecialCharacterRow** rows) const;
  // Bisection over the rows: 1 with the row's active count and index, else 0.
  uint8_t findAlternatives(char16_t character, uint16_t* count, uint16_t* row) const;
  uint8_t isSpecialCharacter(char16_t character) const;
  // The column-th alternative of the row; callers stay below the row's active count.
  char16_t alternativeAt(uint16_t row, uint16_t column) const;
  uint32_t activeAlternativeCount(uint16_t row) const { return activeCounts_[row]; }
  void releaseSpecialCharacters();
  // Rebuilds the character map against the attached key map: an alternative that the key map
  // places on a key other than its base character's is typed by that key, so it leaves its row's
  // active alternatives and the map; the others map to their base with the base's key. A row
  // whose base has no key keeps all its alternatives and adds nothing to the map. 1.
  EngineResult rebuildCharacterMap();
  // The key index of an alternative in the character map: 1 with it, else 0.
  uint8_t keyOfAlternative(char16_t character, uint8_t* key) const;
  // 1 when the row exists and the character is one of its active alternatives.
  uint8_t isAlternativeOf(uint32_t row, char16_t character) const;
  // The key code of the character, or else of its base character, on the key map; -1 when
  // neither has a key or no key map is attached.
  int32_t keyIndexOf(char16_t character) const;
  // The key codes of the text's characters as "%02d", then ":%02d" each, cut at the end of the
  // buffer and always terminated (for size above 0).
  void formatKeySequence(const char16_t* text, char* buffer, uint64_t size) const;
  // Appends the spelling variants of the first length units of text that some word begins with:
  // 1 when the list is not empty, 3 when it is, other results of hasPrefix passed on. The
  // full-prefix flag tells whether the text as typed begins a word.
  EngineResult collectSpellingVariants(const char16_t* text, uint64_t length,
                                       std::vector<SpellingVariant>* list, uint8_t* fullPrefix);

 protected:
  // The key-map entries of the character, or else of its base character; null when neither has
  // one. Needs a key map.
  const KeyMapIndexEntry* findKeyEntry(char16_t character, char16_t base, uint64_t* count) const;
  // Bisection over the character map by alternative; null when absent.
  const CharacterMapEntry* findMapEntry(char16_t alternative) const;
  // Takes over the tables a concrete class read (releasing the old ones); the rows and the map
  // must be sorted.
  void adoptSpecialCharacters(std::unique_ptr<SpecialCharacterRow[]> rows,
                              std::unique_ptr<uint32_t[]> activeCounts, uint32_t rowCount,
                              std::unique_ptr<CharacterMapEntry[]> characterMap, uint32_t mapCount,
                              std::unique_ptr<char16_t[]> elisions, uint32_t elisionCount);
  // For a class that changes how many of a row's alternatives are active (at most all of them).
  void setActiveAlternativeCount(uint32_t row, uint32_t count) { activeCounts_[row] = count; }
  // The character map's entries, for a class that sets their keys; *count of them.
  CharacterMapEntry* characterMapEntries(uint32_t* count) {
    *count = mapCount_;
    return characterMap_.get();
  }

  KeyMapIndex* keyMap_ = nullptr;  // not owned
  uint32_t languageFlags_ = 0;
  uint8_t active_ = 1;
  ByteOrderConverter byteOrder_;

 private:
  // Appends the variant that the ligature rule makes when the unit at position was just
  // replaced by alternative: the typed "ae"/"oe" after æ/œ, the alef after a lam-alef ligature and
  // the letters of the Allah ligature are absorbed into it.
  bool appendLigatureVariant(const char16_t (&text)[kSpellingVariantUnits], uint64_t length,
                             uint64_t position, uint64_t typedLength, char16_t alternative,
                             uint32_t matchFlags, std::vector<SpellingVariant>* list) const;
  bool isSkippedLigature(char16_t alternative) const;

  std::unique_ptr<uint32_t[]> activeCounts_;
  uint32_t elisionCount_ = 0;
  std::unique_ptr<char16_t[]> elisionCharacters_;
  uint32_t rowCount_ = 0;
  std::unique_ptr<SpecialCharacterRow[]> rows_;
  uint32_t mapCount_ = 0;
  std::unique_ptr<CharacterMapEntry[]> characterMap_;
  uint32_t mapCapacity_ = 0;
};
