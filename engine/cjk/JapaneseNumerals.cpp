// Japanese numerals and date words: three fixed tables built with the converter, and the
// conversions of digits into kanji numbers, kanji digits and grouped digits, and of a spoken
// number reading into its number forms.
//
// Half-width digit keys give the common numerals, full-width keys the formal ones (壱, 弐, 参,
// 拾), so that a full-width parts text converts to the formal form.
#include <algorithm>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include "JapaneseConverter.h"
#include "engine/dictionary/DictionaryBase.h"
#include "engine/input/session/SessionRecords.h"

namespace {

// digitsToKanjiNumber() and digitsToKanjiDigits() are not told the buffer's size, so their callers
// have to provide this many units.
constexpr size_t kKanjiCapacity = 50;  // units of a kanji form's buffer, NUL included
// Room for 11 digits with 3 separators and the NUL; 12 digits would need 15 units before the NUL
// and are refused.
constexpr size_t kGroupCapacity = 15;  // units of a grouped number's buffer, NUL included
constexpr size_t kReadingWindow = 15;  // a number word is looked for within this many units
// まん on its own gives 10000 and so has no number forms.
constexpr uint64_t kLargestReadingValue = 9999;

std::u16string decimal(uint64_t value) {
  std::u16string digits;
  for (char c : std::to_string(value)) digits.push_back(static_cast<char16_t>(c));
  return digits;
}

std::u16string fullWidth(const std::u16string& digits) {
  std::u16string out = digits;
  for (char16_t& c : out) {
    if (c >= u'0' && c <= u'9') c = static_cast<char16_t>(c - u'0' + u'０');
  }
  return out;
}

// Counts UTF-16 units up to the NUL. The text must not be null, which the callers here check
// first.
size_t measure(const char16_t* text) {
  size_t n = 0;
  while (text[n] != 0) ++n;
  return n;
}

// Copies into a caller buffer of `capacity` units, NUL-terminated; false (nothing written
// beyond the terminator) when it does not fit.
bool copyOut(const std::u16string& text, char16_t* out, size_t capacity) {
  if (text.size() + 1 > capacity) {
    out[0] = 0;
    return false;
  }
  std::memcpy(out, text.data(), text.size() * sizeof(char16_t));
  out[text.size()] = 0;
  return true;
}

}  // namespace

// The powers of ten are keys of their own, which lets digitsToKanjiNumber() read "210" as "2" and
// "10" and give 二十. The half-width and full-width keys never match each other, so the width of the
// input picks the common or the formal form.
void JapaneseConverter::buildNumeralTable() {
  static const struct {
    const char16_t* key;
    char16_t value;
  } kNumerals[] = {
      {u"0", u'〇'},        {u"1", u'一'},          {u"2", u'二'},
      {u"3", u'三'},        {u"4", u'四'},          {u"5", u'五'},
      {u"6", u'六'},        {u"7", u'七'},          {u"8", u'八'},
      {u"9", u'九'},        {u"10", u'十'},         {u"100", u'百'},
      {u"1000", u'千'},     {u"10000", u'万'},      {u"100000000", u'億'},
      {u"０", u'〇'},       {u"１", u'壱'},         {u"２", u'弐'},
      {u"３", u'参'},       {u"４", u'四'},         {u"５", u'五'},
      {u"６", u'六'},       {u"７", u'七'},         {u"８", u'八'},
      {u"９", u'九'},       {u"１０", u'拾'},       {u"１００", u'百'},
      {u"１０００", u'千'}, {u"１００００", u'万'}, {u"１００００００００", u'億'},
  };
  for (const auto& numeral : kNumerals) numeralTable_.emplace(numeral.key, numeral.value);
}

// One value may have several readings, such as し and よん for 4. Where one key begins another, the
// longer one wins in readingToNumberCandidates(): しち is read as 7, not as し followed by ち.
void JapaneseConverter::buildNumberWordTable() {
  static const struct {
    const char16_t* reading;
    uint64_t value;
  } kWords[] = {
      {u"いち", 1},
      {u"に", 2},
      {u"さん", 3},
      {u"し", 4},
      {u"よん", 4},
      {u"ご", 5},
      {u"ろく", 6},
      {u"しち", 7},
      {u"なな", 7},
      {u"はち", 8},
      {u"きゅう", 9},
      {u"じゅう", 10},
      {u"ひゃく", 100},
      {u"せん", 1000},
      {u"ぜん", 1000},
      {u"まん", 10000},
      {u"ひゃくまん", 1000000},
      {u"せんまん", 10000000},
      {u"おく", 100000000},
      {u"いちおく", 100000000},
  };
  for (const auto& word : kWords) numberWordTable_.emplace(word.reading, word.value);
}

// Readings with the same meaning share a code, as きのう and さくじつ share 1, so a further synonym takes
// the code already in use.
void JapaneseConverter::buildDateWordTable() {
  static const struct {
    const char16_t* reading;
    uint32_t code;
  } kDates[] = {
      {u"きょう", 0},      {u"きのう", 1},       {u"さくじつ", 1},      {u"おととい", 2},
      {u"おとつい", 2},    {u"いっさくじつ", 2}, {u"あした", 3},        {u"あす", 3},
      {u"みょうにち", 3},  {u"あさって", 4},     {u"ちょうごにち", 4},  {u"いま", 5},
      {u"ことし", 6},      {u"らいねん", 7},     {u"さらいねん", 8},    {u"きょねん", 9},
      {u"さくねん", 9},    {u"おととし", 10},    {u"こんげつ", 11},     {u"らいげつ", 12},
      {u"さらいげつ", 13}, {u"せんげつ", 14},    {u"せんせんげつ", 15},
  };
  for (const auto& date : kDates) dateWordTable_.emplace(date.reading, date.code);
}

// Afterwards digitsToKanjiDigits() finds no form for any digit and number readings match no word,
// until the tables are built again.
void JapaneseConverter::clearNumberTables() {
  numeralTable_.clear();
  numberWordTable_.clear();
  dateWordTable_.clear();
  readingCache_.clear();
}

// Longest match from the left: a piece that is not a key ends the conversion there.
EngineResult JapaneseConverter::digitsToKanjiNumber(const char16_t* digits, char16_t* out) {
  if (digits == nullptr || out == nullptr) return kResultNotServed;
  std::u16string text(digits, measure(digits));
  // The formal form writes out a leading one: "１０" becomes "１１０", which is read as "１" and "１０"
  // and gives 壱拾. Half-width text is left alone, so "10" gives 十.
  if (text.size() >= 2 && text[0] == u'１' && text[1] != u'１') text.insert(text.begin(), u'１');
  // A text that does not fit the work buffer cannot be converted; answering success for an
  // empty conversion would hide that.
  if (text.size() > kKanjiCapacity - 1) {
    out[0] = 0;
    return kResultNoForm;
  }
  std::u16string result;
  size_t start = 0;
  size_t end = text.size();
  // Tries the longest piece first and shortens it from the right until it is a key. If none is,
  // end reaches start and the loop stops; what was converted so far is still returned with
  // success.
  while (start < text.size() && end > start) {
    const auto found = numeralTable_.find(text.substr(start, end - start));
    if (found != numeralTable_.end()) {
      result.push_back(found->second);
      start = end;
      end = text.size();
    } else {
      --end;
    }
  }
  // This fits: a match uses at least one unit of a text of at most 49 and adds one.
  copyOut(result, out, kKanjiCapacity);
  return kResultSuccess;
}

// Converts digit by digit with no powers of ten: "205" gives 二〇五. Unlike digitsToKanjiNumber(), it
// refuses the whole text at the first unit without a key, and then leaves out unwritten.
EngineResult JapaneseConverter::digitsToKanjiDigits(const char16_t* digits, char16_t* out) {
  if (digits == nullptr || out == nullptr) return kResultNotServed;
  const size_t n = measure(digits);
  if (n > kKanjiCapacity - 1) return kResultNoForm;
  std::u16string result;
  for (size_t i = 0; i < n; ++i) {
    const auto found = numeralTable_.find(std::u16string(1, digits[i]));
    if (found == numeralTable_.end()) return kResultNoForm;
    result.push_back(found->second);
  }
  copyOut(result, out, kKanjiCapacity);
  return kResultSuccess;
}

EngineResult JapaneseConverter::groupDigits(const char16_t* digits, char16_t separator,
                                            char16_t* out) {
  if (digits == nullptr || out == nullptr) return kResultNotServed;
  // Clearing the buffer makes out an empty string on the refusals below and supplies the NUL after
  // a grouped number.
  std::memset(out, 0, kGroupCapacity * sizeof(char16_t));
  const size_t n = measure(digits);
  if (n <= 3) return kResultNoForm;
  // Counting from n - 1 leaves out a separator before the first digit: 4 digits need one, 6 need
  // one, 7 need two.
  const size_t total = n + (n - 1) / 3;
  if (total > kGroupCapacity - 1) return kResultNoForm;
  size_t position = total;
  // Fills from the right, since groups are counted from the last digit. For "1234", total is 5: 4,
  // 3 and 2 go to places 4 to 2, the separator to 1, and the 1 to 0.
  for (size_t i = 0; i < n; ++i) {
    out[--position] = digits[n - 1 - i];
    if ((i + 1) % 3 == 0 && i + 1 < n) out[--position] = separator;
  }
  return kResultSuccess;
}

EngineResult JapaneseConverter::readingToNumberCandidates(const char16_t* reading,
                                                          WordCandidateList* out) {
  if (reading == nullptr || out == nullptr) return kResultNotServed;
  const std::u16string text(reading, measure(reading));
  std::u16string parts;
  uint64_t value = 0;
  bool valueSet = false;
  size_t start = 0;
  while (start < text.size() && start < kReadingWindow - 1) {
    // The window is measured from the start of the reading, so end never goes past unit 14. A
    // longer reading is left unfinished and refused after the loop.
    size_t end = std::min(text.size(), start + (kReadingWindow - 1 - start));
    bool matched = false;
    for (; end > start; --end) {
      const auto found = numberWordTable_.find(text.substr(start, end - start));
      if (found == numberWordTable_.end()) continue;
      const uint64_t w = found->second;
      // Keeps the number as spoken, word by word: にひゃくさんじゅうご gives "２１００３１０５", which
      // digitsToKanjiNumber() later turns into 弐百参拾五.
      parts += fullWidth(decimal(w));
      // Powers of ten scale what came before, and units are added. For にひゃくさんじゅうご the value goes
      // 2, 200, 203, 230, 235.
      if (w % 10 == 0) {
        // Starting from 1 makes a power without a digit before it count once: じゅう is 1 + 1 * 10 -
        // 1 = 10.
        if (!valueSet) value = 1;
        const uint64_t d = value % 10;
        if (d >= 1) {
          // Replaces the last digit d by d * w: from 203, じゅう gives 203 + 3 * 10 - 3 = 230.
          value = value + d * w - d;
        } else if (w < value) {
          value = value + w;
        } else {
          value = value * w;
        }
      } else {
        if (!valueSet) value = 0;
        // Two units in a row, as in にさん, are not one number.
        if (value % 10 != 0) return kResultNoForm;
        value += w;
      }
      valueSet = true;
      // Checked after each word, which also keeps the next multiplication far from overflowing 64
      // bits.
      if (value > kLargestReadingValue) return kResultNoForm;
      start = end;
      matched = true;
      break;
    }
    if (!matched) break;
  }
  // Refuses an empty reading and one with a part that no number word covers.
  if (!valueSet || start != text.size()) return kResultNoForm;

  const std::u16string half = decimal(value);
  const std::u16string full = fullWidth(half);
  std::u16string halfParts = parts;
  for (char16_t& c : halfParts) {
    if (c >= u'０' && c <= u'９') c = static_cast<char16_t>(c - u'０' + u'0');
  }
  std::vector<std::u16string> forms = {half, full};
  char16_t buffer[kKanjiCapacity];
  // Grouping needs at least four digits, so with the limit of 9999 it adds forms for 1000 and
  // above: 1234 gives １，２３４.
  if (groupDigits(full.c_str(), u'，', buffer) == kResultSuccess) forms.emplace_back(buffer);
  if (groupDigits(half.c_str(), u'‚', buffer) == kResultSuccess) forms.emplace_back(buffer);
  // The full-width parts give the formal kanji and the half-width ones the common kanji. The
  // digit-by-digit form below starts from the value instead, because the parts spell out the
  // powers: 235 gives 二三五.
  if (digitsToKanjiNumber(parts.c_str(), buffer) == kResultSuccess) forms.emplace_back(buffer);
  if (digitsToKanjiNumber(halfParts.c_str(), buffer) == kResultSuccess) forms.emplace_back(buffer);
  if (digitsToKanjiDigits(half.c_str(), buffer) == kResultSuccess) forms.emplace_back(buffer);
  // Each form goes to the front of the list: the last one made stands first.
  bool added = false;
  // A form that is refused is left out without affecting the others; one added form is enough for
  // success.
  for (const std::u16string& form : forms) {
    if (addCharacterIdCandidate(form.c_str(), out, 0) == kResultSuccess) added = true;
  }
  return added ? kResultSuccess : kResultNoForm;
}

EngineResult JapaneseConverter::addCharacterIdCandidate(const char16_t* text,
                                                        WordCandidateList* out, uint32_t) {
  if (text == nullptr || out == nullptr || dictionary_ == nullptr) return kResultBadArgument;
  const size_t n = measure(text);
  WordId whole = 0;
  const EngineResult wholeResult = dictionary_->findWord(text, &whole);
  // A text that is a dictionary word as a whole gets no candidate here; this path is for texts
  // that have to be spelled unit by unit.
  if (wholeResult == kResultSuccess && whole != 0) return kResultNoForm;
  if (n == 1) return wholeResult;
  if (n == 0 || n > kWordCandidateUnits) return kResultNoForm;
  WordCandidate candidate;
  candidate.init();
  for (size_t i = 0; i < n; ++i) {
    const char16_t single[2] = {text[i], 0};
    WordId id = 0;
    // One unit without a word id refuses the whole text, so a candidate never has gaps.
    if (dictionary_->findWord(single, &id) != kResultSuccess || id == 0) return kResultNoForm;
    // Keeps the low 24 bits of the id: 0x01000005 is stored as 5.
    candidate.unitIds[i] = id & 0xFFFFFF;
  }
  candidate.unitCount = static_cast<uint8_t>(n);
  candidate.dictionaryId = kLanguageJapanese;
  // The new list is built apart and moved into *out at the end, so running out of room on the way
  // leaves the caller's list as it was.
  WordCandidateList front;
  if (!front.append(candidate)) return kResultOutOfMemory;
  for (const WordCandidate& existing : *out) {
    if (!front.append(existing)) return kResultOutOfMemory;
  }
  *out = std::move(front);
  return kResultSuccess;
}

EngineResult JapaneseConverter::loadInputText(InputRecord* record, const char16_t* text) {
  if (record == nullptr || text == nullptr) return kResultFalse;
  // Longer text is cut to leave room for the NUL in keyBuffer. The same n is used for the counts,
  // cursors and all four strings, so they agree on the length, with both cursors at the end.
  const size_t n = std::min(measure(text), kInputBufferUnits - 1);
  std::memcpy(record->keyBuffer, text, n * sizeof(char16_t));
  record->keyBuffer[n] = 0;
  record->keyCount = n;
  record->keyCursor = n;
  record->compositionLength = n;
  record->compositionCursor = n;
  record->compositionState = kCompositionReplacedByReading;
  record->selectedSegment = -1;
  record->compositionText.assign(text, n);
  record->keyText.assign(text, n);
  record->readingText.assign(text, n);
  record->displayText.assign(text, n);
  record->sentenceState = 0;
  record->contextWordCount = 0;
  return kResultSuccess;
}
