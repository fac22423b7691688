/*
 * Keeps the special-character tables of a dictionary and answers questions about characters, keys
 * and words from them. adoptSpecialCharacters takes the tables over, and rebuildCharacterMap fits
 * them to the current key map by splitting each row into active and set-aside alternatives and
 * refilling the sorted reverse map. The lookups then go either way, from a base character to its
 * row or from an alternative to its base and key, both by binary search, so both tables must be in
 * ascending order. Key questions try a character's own key first and its base's key second.
 */
#include "engine/dictionary/DictionaryBase.h"

#include <cstdlib>
#include <cstring>
#include <utility>

#include "CharClass.h"
#include "TraceOutput.h"
#include "UnicodeCase.h"
#include "input/KeyMapIndex.h"

namespace {

// Three lower-case letters compared with the start of a language code, ignoring case.
bool languageIs(const char16_t* code, const char16_t (&name)[4]) {
  // A code shorter than three letters stops at its terminator, so nothing past it is read. Only
  // the first three letters count, so a longer code with the same start matches too.
  for (size_t i = 0; i < 3; ++i) {
    if (code[i] == 0 || unicodeToLowerChar(code[i]) != name[i]) return false;
  }
  return true;
}

// Covers single units that join two or more letters: the listed capital and small pairs, such as
// U+00C6 and U+00E6, and the Latin ligature block U+FB00 to U+FB06.
bool isLigature(char16_t c) {
  switch (c) {
    case 0x00C6:
    case 0x00E6:
    case 0x0132:
    case 0x0133:
    case 0x0152:
    case 0x0153:
    case 0x04A4:
    case 0x04A5:
    case 0x04B4:
    case 0x04B5:
    case 0x04D4:
    case 0x04D5:
      return true;
    default:
      return c >= 0xFB00 && c <= 0xFB06;
  }
}

}  // namespace

// qsort order for rows, ascending by base. Both operands are 16-bit values widened to int, so the
// difference cannot overflow.
int compareSpecialCharacterRows(const void* a, const void* b) {
  return static_cast<int>(static_cast<const SpecialCharacterRow*>(a)->base) -
         static_cast<int>(static_cast<const SpecialCharacterRow*>(b)->base);
}

// Ascending by alternative, the order findMapEntry searches in.
int compareCharacterMapEntries(const void* a, const void* b) {
  return static_cast<int>(static_cast<const CharacterMapEntry*>(a)->alternative) -
         static_cast<int>(static_cast<const CharacterMapEntry*>(b)->alternative);
}

DictionaryBase::~DictionaryBase() { releaseSpecialCharacters(); }

// The address of the static serves as the identity of this class; its value is never used.
const void* DictionaryBase::classTag() {
  static const char tag = 0;
  return &tag;
}

const void* DictionaryBase::baseTypeTag() const { return classTag(); }

// Starts from zero, so it also clears the flag that setSkipLigatureAlternatives sets; that setter
// has to be called after this one to have an effect.
void DictionaryBase::initLanguageFlags() {
  languageFlags_ = 0;
  const char16_t* code = getLanguageCode();
  if (code == nullptr) return;
  if (languageIs(code, u"tur") || languageIs(code, u"aze")) languageFlags_ |= kLanguageFlagTurkic;
  if (languageIs(code, u"nor") || languageIs(code, u"dan") || languageIs(code, u"ice")) {
    languageFlags_ |= kLanguageFlagNordic;
  }
}

// Uses keyMap_ unchecked, so callers test it for null first. The count belongs to whichever lookup
// ran last.
const KeyMapIndexEntry* DictionaryBase::findKeyEntry(char16_t character, char16_t base,
                                                     uint64_t* count) const {
  const KeyMapIndexEntry* entry = keyMap_->findByCharacter(character, count);
  if (entry == nullptr && base != character) entry = keyMap_->findByCharacter(base, count);
  return entry;
}

// Gathers one set of flags over all units of the text. With null text or length 0 the loop does
// not run, and the result is kCharAttrHasMap alone if there is a key map, else 0.
EngineResult DictionaryBase::computeCharacterAttributes(const char16_t* text, uint64_t length,
                                                        uint32_t* out) {
  uint32_t attributes = 0;
  // Without a key map no character is on one.
  bool allOnKeyMap = keyMap_ != nullptr;
  for (uint64_t i = 0; text != nullptr && i < length; ++i) {
    const char16_t c = text[i];
    const CharClassMask classes = unicodeCharClass(c);
    if ((classes & kCharClassLetter) != 0) attributes |= kCharAttrHasAlpha;
    if ((classes & kCharClassDigit) != 0) attributes |= kCharAttrHasDigits;
    if ((classes & (kCharClassPunctuation | kCharClassOther)) != 0) attributes |= kCharAttrHasPunct;
    if (isLigature(c)) attributes |= kCharAttrHasLigatures;
    char16_t base = c;
    mapCharacter(c, &base);
    if (base != c) attributes |= kCharAttrHasSpecial;
    // One character without a key settles kCharAttrHasMap for the whole text, so key lookups stop
    // there, while the class, ligature and special flags are still gathered from the rest.
    if (!allOnKeyMap) continue;
    uint64_t count = 0;
    const KeyMapIndexEntry* entry = findKeyEntry(c, base, &count);
    if (entry == nullptr) {
      allOnKeyMap = false;
      continue;
    }
    if (count > 1) attributes |= kCharAttrHasMultiMap;
    // Once a character with several entries has been seen, the case comparison below is skipped
    // for it and for all later characters.
    if ((attributes & kCharAttrHasMultiMap) != 0) continue;
    char16_t upper[2] = {};
    unicodeToUpperChar(c, upper);
    char16_t upperBase[2] = {};
    unicodeToUpperChar(base, upperBase);
    uint64_t upperCount = 0;
    // If c is its own base, the same upper-case unit is passed twice and findKeyEntry makes a
    // single lookup; otherwise the upper-case base is the fallback. An upper-case form without a
    // key sets no flag.
    const KeyMapIndexEntry* upperEntry =
        findKeyEntry(upper[0], base != c ? upperBase[0] : upper[0], &upperCount);
    if (upperEntry != nullptr && upperEntry->keyCode != entry->keyCode) {
      attributes |= kCharAttrHasMultiMapCase;
    }
  }
  if (allOnKeyMap) attributes |= kCharAttrHasMap;
  if (out != nullptr) *out = attributes;
  return kResultSuccess;
}

uint32_t DictionaryBase::wordLength(WordId id) {
  char16_t text[255];
  uint8_t attribute = 0;
  if (getWord(id, text, &attribute) != kResultSuccess) return 0;
  // The scan stops at 254, so it stays inside the 255-unit buffer whatever getWord left there. A
  // failed getWord gives length 0.
  uint32_t length = 0;
  while (length < 254 && text[length] != 0) ++length;
  return length;
}

EngineResult DictionaryBase::getEntryRange(uint32_t* first, uint32_t* count) const {
  if (first != nullptr) *first = 0;
  if (count != nullptr) *count = 0;
  return kResultNoHandler;
}

uint32_t DictionaryBase::wordClass(WordId) { return 0; }

EngineResult DictionaryBase::collectAssociations(WordId, std::vector<WordAssociation>*) {
  return kResultNotFound;
}

EngineResult DictionaryBase::countAssociationUse(WordId id, uint16_t, uint32_t) {
  uint8_t ownId = 0;
  // An id outside this dictionary's slot, or a dictionary that cannot tell its own id, gives 2; an
  // id of its own gives kResultNotFound, as no associations are kept here.
  if (getDictionaryId(&ownId) != kResultSuccess || !wordIdInSlot(id, ownId)) return 2;
  return kResultNotFound;
}

EngineResult DictionaryBase::findReplacement(const char16_t*, char16_t replacement[255],
                                             uint32_t* count) {
  if (count == nullptr) return kResultBadArgument;
  *count = 0;
  // Success with a count of 0 and an empty text means that there is no replacement.
  if (replacement != nullptr) replacement[0] = 0;
  return kResultSuccess;
}

EngineResult DictionaryBase::lookupWordOfLength(const char16_t* text, uint64_t length,
                                                WordId* out) {
  if (text == nullptr || out == nullptr || length == 0) return kResultBadArgument;
  // 254 units plus the terminator fill the 255-unit word buffer exactly.
  constexpr uint64_t kLongestWord = 254;
  if (length > kLongestWord) return kResultNotFound;
  char16_t word[kLongestWord + 1];
  for (uint64_t i = 0; i < length; ++i) {
    // findWord gets a null-terminated copy, so a zero inside the range would cut the word short
    // and could match a shorter one.
    if (text[i] == 0) return kResultNotFound;
    word[i] = text[i];
  }
  word[length] = 0;
  return findWord(word, out);
}

uint8_t DictionaryBase::isElisionCharacter(char16_t character) const {
  for (uint32_t i = 0; i < elisionCount_; ++i) {
    if (elisionCharacters_[i] == character) return 1;
  }
  return 0;
}

uint32_t DictionaryBase::elisionCharacters(const char16_t** characters) const {
  if (characters != nullptr) *characters = elisionCharacters_.get();
  return elisionCount_;
}

void DictionaryBase::setSkipLigatureAlternatives(uint32_t on) {
  // Only the low 8 bits decide: 0x100 switches the flag off, 0x101 switches it on.
  if ((on & 0xFF) != 0) {
    languageFlags_ |= kLanguageFlagNoLigatureAlternatives;
  } else {
    languageFlags_ &= ~kLanguageFlagNoLigatureAlternatives;
  }
}

uint8_t DictionaryBase::isRegularDictionaryId() const {
  return dictionaryId_ == 3 || dictionaryId_ == 4 || dictionaryId_ == 11 ? 0 : 1;
}

uint32_t DictionaryBase::specialCharacterTable(const SpecialCharacterRow** rows) const {
  if (rows != nullptr) *rows = rows_.get();
  return rowCount_;
}

// Gives the row of a base character and the number of its active alternatives. The first test
// rejects an empty table and anything outside the range of bases; on 0 the outputs are left
// untouched.
uint8_t DictionaryBase::findAlternatives(char16_t character, uint16_t* count, uint16_t* row) const {
  if (rowCount_ == 0 || character < rows_[0].base || character > rows_[rowCount_ - 1].base) {
    return 0;
  }
  int32_t lo = 0;
  int32_t hi = static_cast<int32_t>(rowCount_) - 1;
  while (hi >= lo) {
    const int32_t mid = (lo + hi) / 2;
    if (rows_[mid].base == character) {
      if (count != nullptr) *count = static_cast<uint16_t>(activeCounts_[mid]);
      if (row != nullptr) *row = static_cast<uint16_t>(mid);
      return 1;
    }
    if (character < rows_[mid].base) {
      hi = mid - 1;
    } else {
      lo = mid + 1;
    }
  }
  return 0;
}

uint8_t DictionaryBase::isSpecialCharacter(char16_t character) const {
  return findAlternatives(character, nullptr, nullptr);
}

// Nothing is checked: row has to come from findAlternatives and column has to be below the count
// it gave. Columns from that count on hold alternatives that rebuildCharacterMap set aside.
char16_t DictionaryBase::alternativeAt(uint16_t row, uint16_t column) const {
  return rows_[row].alternatives[column];
}

const CharacterMapEntry* DictionaryBase::findMapEntry(char16_t alternative) const {
  // Most characters typed and compared are plain letters below every alternative.
  if (mapCount_ == 0 || alternative < characterMap_[0].alternative) return nullptr;
  int32_t lo = 0;
  int32_t hi = static_cast<int32_t>(mapCount_) - 1;
  while (hi >= lo) {
    const int32_t mid = (lo + hi) / 2;
    const char16_t probe = characterMap_[mid].alternative;
    if (probe == alternative) return &characterMap_[mid];
    if (alternative < probe) {
      hi = mid - 1;
    } else {
      lo = mid + 1;
    }
  }
  // Not found also covers alternatives that have a key of their own and those whose base has no
  // key, since rebuildCharacterMap leaves both out.
  return nullptr;
}

void DictionaryBase::releaseSpecialCharacters() {
  // The rows hold plain pointers to their alternatives, so these are freed before the row array
  // goes. Zeroing the counts below makes a second call harmless and lets lookups find nothing.
  for (uint32_t i = 0; i < rowCount_; ++i) delete[] rows_[i].alternatives;
  rows_.reset();
  activeCounts_.reset();
  characterMap_.reset();
  elisionCharacters_.reset();
  rowCount_ = 0;
  mapCount_ = 0;
  mapCapacity_ = 0;
  elisionCount_ = 0;
}

// Takes ownership of all arrays, including each row's alternatives, which must come from new[].
// Rows must already be ascending by base, because nothing here sorts them; the map needs its order
// too unless rebuildCharacterMap runs next.
void DictionaryBase::adoptSpecialCharacters(std::unique_ptr<SpecialCharacterRow[]> rows,
                                            std::unique_ptr<uint32_t[]> activeCounts,
                                            uint32_t rowCount,
                                            std::unique_ptr<CharacterMapEntry[]> characterMap,
                                            uint32_t mapCount, std::unique_ptr<char16_t[]> elisions,
                                            uint32_t elisionCount) {
  releaseSpecialCharacters();
  rows_ = std::move(rows);
  activeCounts_ = std::move(activeCounts);
  rowCount_ = rowCount;
  characterMap_ = std::move(characterMap);
  mapCount_ = mapCount;
  // The adopted entry count becomes the fixed capacity that rebuildCharacterMap refills up to.
  mapCapacity_ = mapCount;
  elisionCharacters_ = std::move(elisions);
  elisionCount_ = elisionCount;
}

// Has to run again whenever the key map changes. Each row starts from its full alternativeCount,
// so alternatives set aside under an earlier key map get another chance.
EngineResult DictionaryBase::rebuildCharacterMap() {
  if (characterMap_ != nullptr) {
    std::memset(static_cast<void*>(characterMap_.get()), 0,
                mapCapacity_ * sizeof(CharacterMapEntry));
  }
  mapCount_ = 0;
  for (uint32_t i = 0; i < rowCount_; ++i) {
    SpecialCharacterRow& row = rows_[i];
    uint32_t active = row.alternativeCount;
    activeCounts_[i] = active;
    uint64_t count = 0;
    const KeyMapIndexEntry* base =
        keyMap_ != nullptr ? keyMap_->findByCharacter(row.base, &count) : nullptr;
    // Without a key map, or with a base that has no key, the row keeps all its alternatives active
    // but adds nothing to the map.
    if (base == nullptr) continue;
    for (uint32_t j = 0; j < active;) {
      const char16_t alternative = row.alternatives[j];
      const KeyMapIndexEntry* own = keyMap_->findByCharacter(alternative, &count);
      // An alternative on the same key as its base stays active. For example, if the second of {a,
      // b, c} has another key, the swap gives {a, c, b} with 2 active, and c is examined next at j
      // = 1.
      if (own != nullptr && own->keyCode != base->keyCode) {
        // Typed by a key of its own: out of the active part, and position j is looked at again.
        std::swap(row.alternatives[j], row.alternatives[active - 1]);
        --active;
        continue;
      }
      // A full map takes no more entries, but the alternative still counts as active in its row.
      if (mapCount_ < mapCapacity_) {
        characterMap_[mapCount_++] = {alternative, row.base, static_cast<uint8_t>(base->keyCode)};
      }
      ++j;
    }
    activeCounts_[i] = active;
  }
  if (mapCount_ != 0) {
    // Rows were visited by base, so the entries must be put in order of alternative before
    // findMapEntry can search them.
    std::qsort(characterMap_.get(), mapCount_, sizeof(CharacterMapEntry),
               compareCharacterMapEntries);
  }
  return kResultSuccess;
}

uint8_t DictionaryBase::keyOfAlternative(char16_t character, uint8_t* key) const {
  const CharacterMapEntry* entry = findMapEntry(character);
  if (entry == nullptr) return 0;
  if (key != nullptr) *key = entry->keyIndex;
  return 1;
}

uint8_t DictionaryBase::isAlternativeOf(uint32_t row, char16_t character) const {
  if (row >= rowCount_) return 0;
  // Only the active part is searched, so an alternative with a different key of its own gives 0.
  for (uint32_t j = 0; j < activeCounts_[row]; ++j) {
    if (rows_[row].alternatives[j] == character) return 1;
  }
  return 0;
}

// Gives the key code of the character, else that of its base, and -1 if neither has a key or there
// is no key map.
int32_t DictionaryBase::keyIndexOf(char16_t character) const {
  if (keyMap_ == nullptr) return -1;
  char16_t base = character;
  // mapCharacter is not const in the interface, but it only reads the character map.
  const_cast<DictionaryBase*>(this)->mapCharacter(character, &base);
  uint64_t count = 0;
  const KeyMapIndexEntry* entry = findKeyEntry(character, base, &count);
  return entry != nullptr ? static_cast<int32_t>(entry->keyCode) : -1;
}

void DictionaryBase::formatKeySequence(const char16_t* text, char* buffer, uint64_t size) const {
  if (buffer == nullptr || size == 0) return;
  buffer[0] = 0;
  if (text == nullptr) return;
  uint64_t used = 0;
  // Stops at the terminator or when only the room for the closing zero is left. Keys 5 and 12
  // followed by a character without a key give "05:12:-1".
  for (const char16_t* unit = text; *unit != 0 && used + 1 < size; ++unit) {
    used +=
        formatText(buffer + used, size - used, unit == text ? "%02d" : ":%02d", keyIndexOf(*unit));
  }
}
