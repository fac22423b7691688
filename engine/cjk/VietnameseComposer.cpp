/*
 * Turns the last key typed before the cursor into a Vietnamese tone, vowel mark or stroked d,
 * under VNI digits, Telex letters or both. setMode must run first, because it loads the tables
 * that every later step searches. compose works on its own copy of the text: the key is
 * classified, tried as a d stroke, then tried on plain vowels and finally on vowels already
 * marked. A key that adds a mark is removed from the text; one that takes its own mark off again
 * stays as a letter. Undo and removal state carries over from one key to the next.
 */
#include "engine/cjk/VietnameseComposer.h"

#include <algorithm>
#include <cstring>
#include <iterator>
#include <string>

#include "EngineAllocation.h"
#include "UnicodeCase.h"

namespace {

// Modes are compared for equality and never tested as bits, so the two input methods together need
// the value 8; 2 | 4 would not enable the digits.
constexpr uint32_t kModeOff = 1;
constexpr uint32_t kModeVni = 2;
constexpr uint32_t kModeTelex = 4;
constexpr uint32_t kModeBoth = 8;

// Three units reach a vowel behind a two-letter ending: for "hoanh" and s the passes look at h, n
// and then a, giving "hoánh".
constexpr size_t kExamined = 3;
constexpr int kToneColumns = 5;
constexpr int kCircumflex = 5;
constexpr int kHorn = 6;
constexpr int kBreve = 7;
constexpr int kRowO = 2;
constexpr int kRowU = 3;

// The position of a digit is its column in kVowelRows: 1 to 5 give the tone columns 0 to 4, then
// 6, 7 and 8 give circumflex, horn and breve. Reordering either table breaks classify.
constexpr char16_t kVniDigits[] = u"12345678";
constexpr char16_t kNonVowelKeys[] = u"kqtpglvbhcnmKQTPGLVBHCNM0";
constexpr char16_t kPlainVowels[] = u"aeouiy";
// The first five letters line up with the tone columns, and w must stay at index 8, which classify
// tests by number.
constexpr char16_t kTelexKeys[] = u"sfrxjaeow";
constexpr char16_t kMarkedVowels[] = u"áàảãạâăéèẻẽẹêóòỏõọôơúùủũụưíìỉĩịýỳỷỹỵ";
// Rows in the order of kPlainVowels; columns: five tones, circumflex, horn, breve, unused.
constexpr char16_t kVowelRows[6][10] = {
    u"áàảãạâ\0ă", u"éèẻẽẹê\0\0", u"óòỏõọôơ\0", u"úùủũụ\0ư\0", u"íìỉĩị\0\0\0", u"ýỳỷỹỵ\0\0\0",
};
// Columns 0-4 and 5-9: the five tones on the vowel with one of its two modifiers.
constexpr char16_t kDoubleMarkRows[4][11] = {u"ấầẩẫậắằẳẵặ", u"ếềểễệ\0\0\0\0", u"ốồổỗộớờởỡợ",
                                             u"ứừửữự\0\0\0\0"};
// The vowel row and modifier column of each five-column block of kDoubleMarkRows.
constexpr struct {
  // Row -1 marks a block without vowels; it matches nothing, since the rows compared with it are 0
  // or more.
  int row;
  int column;
} kDoubleMarkBlocks[4][2] = {{{0, kCircumflex}, {0, kBreve}},
                             {{1, kCircumflex}, {-1, -1}},
                             {{kRowO, kCircumflex}, {kRowO, kHorn}},
                             {{kRowU, kHorn}, {-1, -1}}};
constexpr char16_t kNonFinalLetters[] = u"bdklvqwz";
constexpr char16_t kTelexModeKeys[] = u"sfrxjwaeoSFRXJWAEO";

// Telex: a key on a plain vowel (base, key, result), and a modifier key with a tone key on a
// plain vowel (base, modifier, tone, result). They undo and re-apply the last key on a vowel
// that carries two marks.
struct SingleKeyEntry {
  char16_t base, key, result;
};
constexpr SingleKeyEntry kSingleKeys[] = {
    {u'a', u'a', u'â'}, {u'a', u'w', u'ă'}, {u'a', u'r', u'ả'}, {u'a', u's', u'á'},
    {u'a', u'f', u'à'}, {u'a', u'x', u'ã'}, {u'a', u'j', u'ạ'}, {u'e', u'e', u'ê'},
    {u'e', u's', u'é'}, {u'e', u'f', u'è'}, {u'e', u'r', u'ẻ'}, {u'e', u'x', u'ẽ'},
    {u'e', u'j', u'ẹ'}, {u'i', u's', u'í'}, {u'i', u'f', u'ì'}, {u'i', u'r', u'ỉ'},
    {u'i', u'x', u'ĩ'}, {u'i', u'j', u'ị'}, {u'o', u'o', u'ô'}, {u'o', u'w', u'ơ'},
    {u'o', u's', u'ó'}, {u'o', u'f', u'ò'}, {u'o', u'r', u'ỏ'}, {u'o', u'x', u'õ'},
    {u'o', u'j', u'ọ'}, {u'u', u'w', u'ư'}, {u'u', u's', u'ú'}, {u'u', u'f', u'ù'},
    {u'u', u'r', u'ủ'}, {u'u', u'x', u'ũ'}, {u'u', u'j', u'ụ'}, {u'y', u's', u'ý'},
    {u'y', u'f', u'ỳ'}, {u'y', u'r', u'ỷ'}, {u'y', u'x', u'ỹ'}, {u'y', u'j', u'ỵ'},
};
struct ModifierToneEntry {
  char16_t base, modifier, tone, result;
};
constexpr ModifierToneEntry kModifierTones[] = {
    {u'a', u'w', u's', u'ắ'}, {u'a', u'w', u'f', u'ằ'}, {u'a', u'w', u'r', u'ẳ'},
    {u'a', u'w', u'x', u'ẵ'}, {u'a', u'w', u'j', u'ặ'}, {u'a', u'a', u's', u'ấ'},
    {u'a', u'a', u'f', u'ầ'}, {u'a', u'a', u'r', u'ẩ'}, {u'a', u'a', u'x', u'ẫ'},
    {u'a', u'a', u'j', u'ậ'}, {u'e', u'e', u's', u'ế'}, {u'e', u'e', u'f', u'ề'},
    {u'e', u'e', u'r', u'ể'}, {u'e', u'e', u'x', u'ễ'}, {u'e', u'e', u'j', u'ệ'},
    {u'o', u'o', u's', u'ố'}, {u'o', u'o', u'f', u'ồ'}, {u'o', u'o', u'r', u'ổ'},
    {u'o', u'o', u'x', u'ỗ'}, {u'o', u'o', u'j', u'ộ'}, {u'o', u'w', u's', u'ớ'},
    {u'o', u'w', u'f', u'ờ'}, {u'o', u'w', u'r', u'ở'}, {u'o', u'w', u'x', u'ỡ'},
    {u'o', u'w', u'j', u'ợ'}, {u'u', u'w', u's', u'ứ'}, {u'u', u'w', u'f', u'ừ'},
    {u'u', u'w', u'r', u'ử'}, {u'u', u'w', u'x', u'ữ'}, {u'u', u'w', u'j', u'ự'},
};

// The whole field is cleared first because searches run over every element, so a leftover from a
// longer table would still match. Text beyond the field is cut off.
template <size_t N>
void fill(char16_t (&field)[N], const char16_t* text, size_t units) {
  std::fill(field, field + N, u'\0');
  std::copy(text, text + std::min(units, N), field);
}

template <size_t N>
bool holds(const char16_t (&field)[N], char16_t unit) {
  // NUL is refused because the tables are padded with it: a missing neighbour, passed as 0 at the
  // start of the text, would otherwise be found in the padding.
  return unit != 0 && std::find(field, field + N, unit) != field + N;
}

template <size_t N>
int indexIn(const char16_t (&field)[N], char16_t unit) {
  if (unit == 0) return -1;
  const char16_t* at = std::find(field, field + N, unit);
  return at == field + N ? -1 : static_cast<int>(at - field);
}

bool isUpper(char16_t unit) { return unicodeToLowerChar(unit) != unit; }

// Keeps the unit unless the mapping gives exactly one unit, since a vowel must fill one place in
// the syllable.
char16_t upperOf(char16_t unit) {
  char16_t out[2] = {unit, 0};
  return unicodeToUpperChar(unit, out) == 1 ? out[0] : unit;
}

}  // namespace

// What a key does: a tone (column 0-4) or a modifier (column 5-7; Telex w is the breve on a and
// the horn on o and u), and whether it is a Telex letter.
struct VietnameseComposer::KeyClass {
  char16_t lowered = 0;
  bool tone = false;
  bool modifier = false;
  int column = -1;
  bool telex = false;

  // The column of vowelRows this key takes on a plain vowel's row; -1 when the vowel cannot
  // take it (Telex doubles only its own vowel).
  int columnOn(int row, const char16_t* plainVowels) const {
    if (tone) return column;
    if (!modifier) return -1;
    if (!telex) return column;
    // On e, i and y the w key yields the breve column, which is empty in their rows, so the
    // callers turn it down.
    if (lowered == u'w') return row == kRowO || row == kRowU ? kHorn : kBreve;
    return plainVowels[row] == lowered ? kCircumflex : -1;
  }
  bool isHorn() const { return modifier && (telex ? lowered == u'w' : column == kHorn); }
};

// Leaves the composer switched off; nothing is composed until setMode chooses a mode and loads the
// tables.
void VietnameseComposer::init() {
  mode_ = kModeOff;
  markRemoved_ = 0;
  markRemovedAt_ = 0;
  separator_ = 0;
  std::fill(std::begin(nonFinalLetters_), std::end(nonFinalLetters_), u'\0');
  clearUndo();
  undoPending_ = 0;
}

// Any mode other than off and VNI gets the 18 Telex units, and kModeBoth adds the eight digits
// behind them. The remaining tables are the same for all active modes, so modeKeys_ decides which
// keys classify accepts as marks.
void VietnameseComposer::setMode(uint32_t mode) {
  mode_ = static_cast<int32_t>(mode);
  tablesReady_ = 0;
  syllableLength_ = 0;
  fill(syllable_, u"", 0);
  if (mode == kModeOff) {
    fill(plainVowels_, u"", 0);
    fill(vniDigitKeys_, u"", 0);
    fill(nonVowelKeys_, u"", 0);
    fill(modeKeys_, u"", 0);
    return;
  }
  const size_t telexUnits = std::char_traits<char16_t>::length(kTelexModeKeys);
  const size_t vniUnits = std::char_traits<char16_t>::length(kVniDigits);
  fill(modeKeys_, u"", 0);
  if (mode == kModeVni) {
    fill(modeKeys_, kVniDigits, vniUnits);
  } else {
    fill(modeKeys_, kTelexModeKeys, telexUnits);
    if (mode == kModeBoth) std::copy(kVniDigits, kVniDigits + vniUnits, modeKeys_ + telexUnits);
  }
  fill(vniDigitKeys_, kVniDigits, vniUnits);
  fill(nonVowelKeys_, kNonVowelKeys, std::char_traits<char16_t>::length(kNonVowelKeys));
  fill(plainVowels_, kPlainVowels, 6);
  fill(telexKeys_, kTelexKeys, 9);
  fill(markedVowels_, kMarkedVowels, 36);
  for (size_t r = 0; r < 6; ++r) fill(vowelRows_[r], kVowelRows[r], 8);
  for (size_t r = 0; r < 4; ++r) fill(doubleMarkRows_[r], kDoubleMarkRows[r], 10);
  fill(nonFinalLetters_, kNonFinalLetters, 8);
  separator_ = 0;
  clearUndo();
  tablesReady_ = 1;
}

// Packs the remembered vowel into the high 16 bits and the key into the low 16: â (0x00E2) with s
// (0x0073) gives 0x00E20073. setPendingState splits it the same way.
uint32_t VietnameseComposer::pendingState() const { return uint32_t{undoVowel_} << 16 | undoKey_; }

void VietnameseComposer::setPendingState(uint32_t state) {
  undoVowel_ = static_cast<char16_t>(state >> 16);
  undoKey_ = static_cast<char16_t>(state & 0xFFFF);
}

void VietnameseComposer::clearUndo() {
  undoVowel_ = 0;
  undoKey_ = 0;
}

VietnameseComposer::KeyClass VietnameseComposer::classify(char16_t key) const {
  KeyClass k;
  k.lowered = unicodeToLowerChar(key);
  // telexKeys_ and vniDigitKeys_ are filled in every active mode, so without this test a typed s
  // would act as a tone under VNI.
  if (!holds(modeKeys_, key)) return k;
  const int digit = indexIn(vniDigitKeys_, key);
  if (digit >= 0) {
    k.tone = digit < kToneColumns;
    k.modifier = !k.tone;
    k.column = digit;
    return k;
  }
  const int letter = indexIn(telexKeys_, k.lowered);
  if (letter < 0) return k;
  k.telex = true;
  k.tone = letter < kToneColumns;
  k.modifier = !k.tone;
  // The breve column is provisional for w: columnOn replaces it with the horn once the vowel is
  // known to be o or u.
  k.column = k.tone ? letter : letter == 8 ? kBreve : kCircumflex;
  return k;
}

// The key is the last unit of prefix, and word must arrive holding the whole typed word, including
// what follows the cursor, because it is both compared and rewritten.
bool VietnameseComposer::compose(const char16_t* prefix, size_t prefixLength, size_t wordLength,
                                 char16_t* word) {
  if (prefix == nullptr || word == nullptr) return false;
  const bool fits = prefixLength < kVietnameseWordUnits && wordLength < kVietnameseWordUnits;
  const size_t kept = std::min(prefixLength, kVietnameseWordUnits - 1);
  // The passes start at the unit before the key, so a prefix of one unit has nothing to work on.
  // In each of these cases word receives the prefix, cut to the buffer size.
  if (wordLength < prefixLength || !fits || prefixLength < 2 || mode_ == kModeOff) {
    std::memmove(word, prefix, kept * sizeof(char16_t));
    word[kept] = 0;
    return false;
  }
  std::copy(prefix, prefix + prefixLength, syllable_);
  syllableLength_ = prefixLength;
  composeSyllable(prefixLength - 1, wordLength);

  const bool same =
      syllableLength_ == wordLength && std::equal(syllable_, syllable_ + syllableLength_, word);
  if (same) {
    std::memmove(word, prefix, prefixLength * sizeof(char16_t));
    word[prefixLength] = 0;
    return false;
  }
  // The composed part, then what followed the cursor.
  const size_t after = wordLength - prefixLength;
  // The tail moves left by the units the syllable lost. With a prefix of 4, a word of 6 and a
  // composed syllable of 3, two units move from index 4 to 3 and the NUL lands at 5.
  std::memmove(word + syllableLength_, word + prefixLength, after * sizeof(char16_t));
  std::copy(syllable_, syllable_ + syllableLength_, word);
  word[syllableLength_ + after] = 0;
  return true;
}

// The order matters: the d stroke comes before the tone and modifier test because 9 and d are not
// in modeKeys_ and would be turned away there. The second pass sees only what the first one
// declined.
bool VietnameseComposer::composeSyllable(size_t keyIndex, size_t wordLength) {
  const char16_t key = syllable_[keyIndex];
  if (holds(nonVowelKeys_, key)) return false;
  const KeyClass k = classify(key);
  if (applyDStroke(keyIndex, k)) return true;
  if (!k.tone && !k.modifier) return false;
  if (firstPass(keyIndex, wordLength, k)) return true;
  const bool changed = secondPass(keyIndex, wordLength, k);
  // Records the word length at which a mark was removed, for mayStepBack. The next key that gets
  // this far sets it back to 0, so the limit on stepping back is short-lived.
  markRemovedAt_ = markRemoved_ != 0 && markRemovedAt_ == 0 ? static_cast<uint16_t>(wordLength) : 0;
  return changed;
}

// d before a VNI 9 or a Telex d becomes đ (the key goes), đ becomes d again (the key stays).
bool VietnameseComposer::applyDStroke(size_t keyIndex, const KeyClass& k) {
  const char16_t key = syllable_[keyIndex];
  const bool vni = key == u'9' && (mode_ == kModeVni || mode_ == kModeBoth);
  const bool telex = k.lowered == u'd' && (mode_ == kModeTelex || mode_ == kModeBoth);
  if (!vni && !telex) return false;
  // Adding the stroke consumes the key, while taking it off keeps it: "dd" becomes "đ", and a
  // further d gives "dd" again. The letter's case is preserved.
  auto toggle = [&](size_t at) {
    const char16_t c = syllable_[at];
    const char16_t stroked = c == u'd' ? u'đ' : c == u'D' ? u'Đ' : 0;
    const char16_t plain = c == u'đ' ? u'd' : c == u'Đ' ? u'D' : 0;
    if (stroked != 0) {
      syllable_[at] = stroked;
      removeKey(keyIndex);
      return true;
    }
    if (plain != 0) {
      syllable_[at] = plain;
      return true;
    }
    return false;
  };
  if (toggle(keyIndex - 1)) return true;
  // Telex also looks one unit further back, past a single letter, so "dad" becomes "đa". The digit
  // 9 acts only on the unit right before it.
  return telex && keyIndex >= 2 && toggle(keyIndex - 2);
}

// A further step back needs a character before this one and, after a removed mark, a word grown
// by two characters since.
bool VietnameseComposer::mayStepBack(size_t at, size_t wordLength) const {
  if (at == 0) return false;
  // After "ás" has turned back into "as" at length 2, the next s makes a word of length 3, which
  // is below 4. The search then stops at the first s and the a is not marked again.
  return markRemoved_ == 0 || wordLength >= size_t{markRemovedAt_} + 2;
}

bool VietnameseComposer::firstPass(size_t keyIndex, size_t wordLength, const KeyClass& k) {
  // The index is unsigned, so the mayStepBack test at the end of the loop, which fails at 0, is
  // what keeps it from wrapping.
  for (size_t at = keyIndex - 1, examined = 0; examined < kExamined; --at) {
    ++examined;
    const char16_t c = unicodeToLowerChar(syllable_[at]);
    if (indexIn(plainVowels_, c) >= 0) {
      const char16_t before = at > 0 ? unicodeToLowerChar(syllable_[at - 1]) : 0;
      const bool afterMarked = holds(markedVowels_, before) ||
                               std::any_of(std::begin(doubleMarkRows_), std::end(doubleMarkRows_),
                                           [&](const auto& row) { return holds(row, before); });
      // A vowel after a marked one is the second pass's, except o after ư under the horn key.
      if (afterMarked && !(c == u'o' && before == u'ư' && k.isHorn())) return false;
      // With two plain vowels right before the key, the first one is tried before the second:
      // "hoa" and s give "hóa". If the first cannot take the key, the second is tried, so "hoa"
      // and a give "hoâ".
      const bool pair = at + 1 == keyIndex && indexIn(plainVowels_, before) >= 0 &&
                        !(before == c && c == k.lowered);
      if (pair) {
        const char16_t lead = at >= 2 ? unicodeToLowerChar(syllable_[at - 2]) : 0;
        // The u of "qu" and the i of "gi" belong to the consonant, so the mark goes to the next
        // vowel: "qua" and s give "quá", "gia" and f give "già".
        const bool notAVowel = (before == u'u' && lead == u'q') || (before == u'i' && lead == u'g');
        if (!notAVowel && markPlainVowel(at - 1, keyIndex, k)) return true;
      }
      if (markPlainVowel(at, keyIndex, k)) return true;
    } else if (holds(markedVowels_, c)) {
      return false;
    } else if (std::any_of(std::begin(doubleMarkRows_), std::end(doubleMarkRows_),
                           [&](const auto& row) { return holds(row, c); })) {
      // When nothing can be undone this returns false, and the second pass then handles the same
      // vowel.
      return undoDoubleMark(at, keyIndex, k);
    }
    if (!mayStepBack(at, wordLength)) break;
  }
  return false;
}

bool VietnameseComposer::markPlainVowel(size_t at, size_t keyIndex, const KeyClass& k) {
  const int row = indexIn(plainVowels_, unicodeToLowerChar(syllable_[at]));
  if (row < 0) return false;
  const int column = k.columnOn(row, plainVowels_);
  if (column < 0 || vowelRows_[row][column] == 0) return false;
  if (k.telex) {
    // A Telex key is also an ordinary letter, so it is left alone when one of the two units after
    // the vowel is in nonFinalLetters_: "tals" stays as typed, while the VNI "tal1" becomes "tál".
    for (size_t next = at + 1; next < keyIndex && next <= at + 2; ++next) {
      if (holds(nonFinalLetters_, unicodeToLowerChar(syllable_[next]))) return false;
    }
  }
  setVowel(at, vowelRows_[row][column]);
  removeKey(keyIndex);
  return true;
}

// The vowel carries two marks: the repeated last key undoes it; another key re-applies the last
// one on the base vowel through the fixed Telex tables.
bool VietnameseComposer::undoDoubleMark(size_t at, size_t keyIndex, const KeyClass& k) {
  // After â and s have given ấ, another s restores the remembered â and stays in the text: "âs".
  if (undoKey_ != 0 && k.lowered == undoKey_) {
    setVowel(at, unicodeToLowerChar(undoVowel_));
    clearUndo();
    undoPending_ = 1;
    return true;
  }
  const char16_t undone = unicodeToLowerChar(undoVowel_);
  const auto* single = std::find_if(std::begin(kSingleKeys), std::end(kSingleKeys),
                                    [&](const SingleKeyEntry& e) { return e.result == undone; });
  if (undone == 0 || single == std::end(kSingleKeys)) return false;
  // A different tone replaces the last one: with â remembered, f finds the entry a, a, f and gives
  // ầ. The remembered vowel stays â, so the new tone can be undone in turn. A digit finds no entry
  // and falls through to the second pass.
  if (k.lowered != single->key) {
    const auto* entry = std::find_if(
        std::begin(kModifierTones), std::end(kModifierTones), [&](const ModifierToneEntry& e) {
          return e.base == single->base && e.modifier == single->key && e.tone == k.lowered;
        });
    if (entry == std::end(kModifierTones)) return false;
    setVowel(at, entry->result);
    undoKey_ = k.lowered;
    removeKey(keyIndex);
    return true;
  }
  // The key repeats the earlier mark rather than the last one, so that mark goes and the last one
  // stays: ấ made from â and s turns into á when a is typed, leaving "áa".
  const auto* kept = std::find_if(
      std::begin(kSingleKeys), std::end(kSingleKeys),
      [&](const SingleKeyEntry& e) { return e.base == single->base && e.key == undoKey_; });
  if (kept == std::end(kSingleKeys)) return false;
  setVowel(at, kept->result);
  clearUndo();
  return true;
}

// Plain letters are skipped here, and the nearest marked vowel alone decides the result, even when
// it cannot take the key.
bool VietnameseComposer::secondPass(size_t keyIndex, size_t wordLength, const KeyClass& k) {
  for (size_t at = keyIndex - 1, examined = 0; examined < kExamined; --at) {
    ++examined;
    const char16_t c = unicodeToLowerChar(syllable_[at]);
    if (holds(markedVowels_, c)) return changeMarkedVowel(at, keyIndex, k);
    if (std::any_of(std::begin(doubleMarkRows_), std::end(doubleMarkRows_),
                    [&](const auto& row) { return holds(row, c); })) {
      return changeDoubleMarkedVowel(at, k);
    }
    if (!mayStepBack(at, wordLength)) break;
  }
  return false;
}

// A vowel with one mark: a tone or a modifier.
bool VietnameseComposer::changeMarkedVowel(size_t at, size_t keyIndex, const KeyClass& k) {
  const char16_t c = unicodeToLowerChar(syllable_[at]);
  int row = -1;
  int marked = -1;
  for (int r = 0; r < 6 && row < 0; ++r) {
    const int column = indexIn(vowelRows_[r], c);
    if (column >= 0) {
      row = r;
      marked = column;
    }
  }
  if (row < 0) return false;
  const char16_t before = syllable_[at];
  const int column = k.columnOn(row, plainVowels_);
  if (column < 0) return false;
  const bool hasTone = marked < kToneColumns;
  char16_t result = 0;
  // The same mark again takes it off and leaves the key in the text: "ás" becomes "as".
  if (column == marked) {
    // Telex keeps the horn of ư before w, and of ơ before u.
    const bool keepHorn = k.telex && k.lowered == u'w' &&
                          (c == u'ư' || (c == u'ơ' && at + 1 < keyIndex &&
                                         unicodeToLowerChar(syllable_[at + 1]) == u'u'));
    if (keepHorn) return false;
    setVowel(at, plainVowels_[row]);
    markRemoved_ = 1;
    return true;
  }
  if (hasTone && k.tone) {
    result = vowelRows_[row][column];
  } else if (hasTone || k.tone) {
    // One mark is a tone and the other a modifier, whichever was typed first. For ă and x the
    // modifier is 7 and the tone 3; the breve block is the second of its row, so index 5 + 3 gives
    // ẵ.
    const int modifier = hasTone ? column : marked;
    const int tone = hasTone ? marked : column;
    if (vowelRows_[row][modifier] == 0) return false;
    for (int r = 0; r < 4 && result == 0; ++r) {
      for (int block = 0; block < 2; ++block) {
        if (kDoubleMarkBlocks[r][block].row == row &&
            kDoubleMarkBlocks[r][block].column == modifier) {
          result = doubleMarkRows_[r][block * kToneColumns + tone];
        }
      }
    }
  } else {
    // Both marks are modifiers, so the new one replaces the old: ô and w give ơ. An empty slot,
    // such as a horn on e, gives 0 and is refused below.
    result = vowelRows_[row][column];
  }
  if (result == 0) return false;
  setVowel(at, result);
  removeKey(keyIndex);
  markRemoved_ = 0;
  // A tone and a modifier together: Telex remembers how to undo this key.
  if (k.telex && hasTone != k.tone) {
    undoVowel_ = before;
    undoKey_ = k.lowered;
    undoPending_ = 0;
  }
  return true;
}

bool VietnameseComposer::changeDoubleMarkedVowel(size_t at, const KeyClass& k) {
  const char16_t c = unicodeToLowerChar(syllable_[at]);
  for (int r = 0; r < 4; ++r) {
    const int index = indexIn(doubleMarkRows_[r], c);
    if (index < 0) continue;
    // The index splits into block and tone: ẵ is at 8, so block 1 is the breve on a and the
    // remainder 3 is the tone.
    const auto& block = kDoubleMarkBlocks[r][index / kToneColumns];
    const int tone = index % kToneColumns;
    const int column = k.columnOn(block.row, plainVowels_);
    // Repeating the tone leaves the modifier, so ấ becomes â, and the key stays in the text.
    if (k.tone && column == tone) {
      setVowel(at, vowelRows_[block.row][block.column]);
    } else if (k.tone) {
      const char16_t before = syllable_[at];
      setVowel(at, doubleMarkRows_[r][(index / kToneColumns) * kToneColumns + column]);
      // No key index is passed in; compose makes the key the last unit of the syllable, which is
      // the one removed here.
      removeKey(syllableLength_ - 1);
      if (k.telex) {
        undoVowel_ = before;
        undoKey_ = k.lowered;
        undoPending_ = 0;
      }
    } else if (column == block.column) {
      setVowel(at, vowelRows_[block.row][tone]);
    } else {
      return false;
    }
    markRemoved_ = 0;
    return true;
  }
  return false;
}

// The tables hold lower-case vowels only, so the case is taken from the unit being replaced.
void VietnameseComposer::setVowel(size_t at, char16_t lowered) {
  syllable_[at] = isUpper(syllable_[at]) ? upperOf(lowered) : lowered;
}

void VietnameseComposer::removeKey(size_t keyIndex) {
  // When the key is the last unit nothing is shifted; the shorter length alone drops it, and the
  // old unit remains in the buffer beyond that length.
  std::copy(syllable_ + keyIndex + 1, syllable_ + syllableLength_, syllable_ + keyIndex);
  --syllableLength_;
}

VietnameseComposer* createVietnameseComposer() { return createEngineObject<VietnameseComposer>(); }
