// Kanji numbers of typed digits come from two digit-and-place texts that the converter's numeral
// table turns into numerals: A writes every digit with its place ("１１００" "２１０" for 120:
// one hundred, two ten), B leaves out the one before a place (百二十). Numbers of up to five digits
// are walked digit by digit; longer ones are written as four-digit groups from the right, each
// walked alone and followed by its place (万, 億), because the table holds no place above ten
// thousand except one hundred million. Numbers of more than twelve digits get no kanji number.
#include "engine/candidates/NumberForms.h"

#include <algorithm>
#include <cstring>
#include <map>
#include <memory>
#include <new>
#include <string>
#include <utility>
#include <vector>

#include "UnicodeText.h"
#include "engine/candidates/CandidateAdding.h"
#include "engine/candidates/CandidateText.h"
#include "engine/candidates/NumberExpressions.h"
#include "engine/cjk/CjkBridge.h"
#include "engine/cjk/CjkTypes.h"
#include "engine/core/CoreResults.h"
#include "input/session/SessionRecords.h"

namespace {

constexpr uint32_t kFormKanjiCommon = 0x40;   // B: the kanji number without written ones
constexpr uint32_t kFormKanjiFull = 0x80;     // A: every digit written
constexpr uint32_t kFormKanjiDigits = 0x100;  // digit by digit
constexpr uint32_t kFormReadingHalf = 0x200;
constexpr uint32_t kFormReadingFull = 0x400;
constexpr uint32_t kFormReadingGroupedHalf = 0x800;
constexpr uint32_t kFormReadingGroupedFull = 0x1000;
constexpr uint32_t kFormTypedGroupedHalf = 0x100000;
constexpr uint32_t kFormTypedGroupedFull = 0x200000;

constexpr EngineResult kResultNotANumber = 89;
// The converter's numeral buffers: 50 units for kanji forms, 15 for grouped digits.
constexpr size_t kKanjiUnits = 50;
constexpr size_t kGroupedUnits = 15;
// A spoken number is read from at most this many units.
constexpr uint64_t kLongestNumberReading = 14;
// Digits walked one by one; above this the four-digit groups, up to kLongestKanjiNumber digits.
constexpr size_t kLongestWalkedNumber = 5;
constexpr size_t kLongestKanjiNumber = 12;
constexpr uint64_t kTenThousand = 10000;

bool isFullWidthDigit(char16_t c) { return c >= u'０' && c <= u'９'; }

std::u16string fullWidthDecimal(uint64_t value) {
  std::u16string out;
  for (char c : std::to_string(value)) out.push_back(static_cast<char16_t>(c - '0' + u'０'));
  return out;
}

std::u16string halfWidthDecimal(uint64_t value) {
  std::u16string out;
  for (char c : std::to_string(value)) out.push_back(static_cast<char16_t>(c));
  return out;
}

std::u16string toHalfWidthDigits(std::u16string text) {
  for (char16_t& c : text) {
    if (isFullWidthDigit(c)) c = static_cast<char16_t>(c - u'０' + u'0');
  }
  return text;
}

// The place text of a place value: the full-width digit one followed by its zeros.
std::u16string placeText(uint64_t place) { return fullWidthDecimal(place); }

// The two digit-and-place sources of a number.
struct KanjiSources {
  std::u16string a;
  std::u16string b;
};

// One full-width digit c (1 to 9) at place p into the sources, walking from the right.
void walkDigit(uint64_t c, uint64_t p, KanjiSources* s) {
  const std::u16string digit = fullWidthDecimal(c);
  const std::u16string place = placeText(p);
  const std::u16string withPlace = p > 1 ? digit + place : digit;
  if (s->a.empty()) {
    if (p < kTenThousand) {
      s->a = withPlace;
      s->b = c == 1 && p > 1 ? place : withPlace;
      return;
    }
    const uint64_t n = c * p;
    uint64_t o = n;
    while (o >= kTenThousand) o /= kTenThousand;
    const uint64_t q = n / o;
    s->a = fullWidthDecimal(o) + fullWidthDecimal(q);
    s->b = (o != 1 || q == kTenThousand ? fullWidthDecimal(o) : std::u16string()) +
           fullWidthDecimal(q);
    return;
  }
  s->a = withPlace + s->a;
  s->b = (c == 1 && p != kTenThousand ? place : withPlace) + s->b;
}

// The walk over full-width digits, right to left; the places start over after the
// ten-thousands place once a digit has been written.
KanjiSources walkDigits(const std::u16string& digits) {
  KanjiSources s;
  uint64_t p = 1;
  for (size_t i = digits.size(); i-- > 0;) {
    const uint64_t c = static_cast<uint64_t>(digits[i] - u'０');
    if (c != 0) walkDigit(c, p, &s);
    p *= 10;
    if (p == 100000 && !s.a.empty()) p = 10;
  }
  return s;
}

// Numbers of six to twelve digits: each non-zero four-digit group walked alone and followed by
// its place; a group of one writes its one as the walk does for that place alone.
KanjiSources groupDigits(const std::u16string& digits) {
  KanjiSources s;
  const size_t n = digits.size();
  const size_t groups = (n + 3) / 4;
  for (size_t g = groups; g-- > 0;) {
    const size_t end = n - 4 * g;
    const size_t start = end >= 4 ? end - 4 : 0;
    const std::u16string group = digits.substr(start, end - start);
    uint64_t value = 0;
    for (char16_t c : group) value = value * 10 + static_cast<uint64_t>(c - u'０');
    if (value == 0) continue;
    uint64_t place = 1;
    for (size_t k = 0; k < g; ++k) place *= kTenThousand;
    const std::u16string placeUnits = place > 1 ? placeText(place) : std::u16string();
    KanjiSources part;
    if (value == 1 && place > 1) {
      part.a = fullWidthDecimal(1);
      part.b = place == kTenThousand ? fullWidthDecimal(1) : std::u16string();
    } else {
      part = walkDigits(group);
    }
    s.a += part.a + placeUnits;
    s.b += part.b + placeUnits;
  }
  return s;
}

std::u16string kanjiNumber(CjkBridge* bridge, const std::u16string& parts) {
  if (bridge == nullptr || parts.empty() || parts.size() >= kKanjiUnits) return {};
  char16_t out[kKanjiUnits] = {};
  if (bridge->digitsToKanjiNumber(parts.c_str(), out) != kResultSuccess) return {};
  return std::u16string(out, unicodeStringLengthWithin(out, kKanjiUnits));
}

std::u16string kanjiDigits(CjkBridge* bridge, const std::u16string& digits) {
  if (bridge == nullptr || digits.empty() || digits.size() >= kKanjiUnits) return {};
  char16_t out[kKanjiUnits] = {};
  if (bridge->digitsToKanjiDigits(digits.c_str(), out) != kResultSuccess) return {};
  return std::u16string(out, unicodeStringLengthWithin(out, kKanjiUnits));
}

std::u16string toggledWidth(const std::u16string& text) {
  std::u16string out(text.size() * 2 + 1, u'\0');
  unicodeToggleWidth(text.c_str(), out.data());
  out.resize(unicodeStringLengthWithin(out.data(), out.size()));
  return out;
}

}  // namespace

// Offers the forms of one producer: each once per input, within the limit.
class NumberFormOffer {
 public:
  NumberFormOffer(SuggestionSourceState& sources, CandidateAdding& adding,
                  SuggestionEntryList* list, const InputRecord* input, int32_t kind, uint64_t limit)
      : sources_(sources),
        adding_(adding),
        list_(list),
        input_(input),
        kind_(kind),
        limit_(limit) {}

  // true when the form was added.
  bool offer(const std::u16string& text, uint32_t bit, uint8_t samePage) {
    uint32_t& flags = sources_.requestFlags;
    if (text.empty() || (flags & bit) != 0 || added_ >= limit_) return false;
    const size_t before = list_->size();
    const EngineResult result =
        adding_.addCandidate(text.c_str(), list_, input_, kind_, samePage, 0, -1);
    if (result != kResultSuccess) return false;
    flags |= bit;
    if (list_->size() != before + 1) return false;
    ++added_;
    return true;
  }
  bool pageExists() { return sources_.candidatePageCount != 0; }
  uint64_t added() const { return added_; }

 private:
  SuggestionSourceState& sources_;
  CandidateAdding& adding_;
  SuggestionEntryList* list_;
  const InputRecord* input_;
  int32_t kind_;
  uint64_t limit_;
  uint64_t added_ = 0;
};

EngineResult NumberForms::convertTypedRunToKana(const char16_t* run, uint64_t length) {
  std::unique_ptr<InputRecord> work(new (std::nothrow) InputRecord());
  if (!work) return kResultOutOfMemory;
  const uint64_t n = std::min<uint64_t>(length, kInputBufferUnits - 1);
  std::copy_n(run, n, work->keyBuffer);
  work->keyBuffer[n] = 0;
  work->keyCount = n;
  work->keyCursor = n;
  const EngineResult prepared = keys_.prepareInputKeys(work.get(), nullptr, 1);
  if (prepared != kResultSuccess) return prepared;
  if (services_.bridge == nullptr) return kResultMissingObject;
  return services_.bridge->buildKanaReading(work.get(), 0, true);
}

EngineResult NumberForms::addNumberFormCandidates(SuggestionEntryList* output, InputRecord* input,
                                                  uint64_t limit, uint8_t* samePage, int32_t kind) {
  if (output == nullptr || input == nullptr) return kResultNullText;
  const char16_t* typedUnits = input->keyText.data();
  const size_t typedLength =
      typedUnits != nullptr ? std::min<size_t>(input->keyText.length(), kLookupMaxUnits) : 0;
  if (typedLength == 0) return kResultFalse;
  std::u16string text(typedUnits, typedLength);
  for (char16_t& c : text) {
    if (c >= u'0' && c <= u'9') c = static_cast<char16_t>(c - u'0' + u'０');
  }
  uint8_t pageFlag = samePage != nullptr ? *samePage : 0;
  EngineResult status = kResultSuccess;
  NumberFormOffer forms(state_.sources, adding_, output, input, kind, limit);

  // Mixed text: a run of other characters ends the kanji numbers; under romaji input the run is
  // read as kana, whose status the operation answers until a later step sets one.
  bool mixed = false;
  for (size_t i = text.size(); i-- > 0;) {
    if (isFullWidthDigit(text[i])) continue;
    mixed = true;
    size_t start = i;
    while (start > 0 && !isFullWidthDigit(text[start - 1])) --start;
    if (isRomajiInputType(services_.inputType)) {
      status = convertTypedRunToKana(text.c_str() + start, i + 1 - start);
    }
    i = start;
  }

  // Grouped digits: other characters, one run of digits, other characters.
  size_t digitStart = 0;
  while (digitStart < text.size() && !isFullWidthDigit(text[digitStart])) ++digitStart;
  size_t digitEnd = digitStart;
  while (digitEnd < text.size() && isFullWidthDigit(text[digitEnd])) ++digitEnd;
  size_t tailEnd = digitEnd;
  while (tailEnd < text.size() && !isFullWidthDigit(text[tailEnd])) ++tailEnd;
  if (digitEnd > digitStart && tailEnd == text.size()) {
    char16_t grouped[kCandidateTextUnits] = {};
    const size_t digits = std::min<size_t>(digitEnd - digitStart, kCandidateTextUnits - 1);
    std::copy_n(text.c_str() + digitStart, digits, grouped);
    NumberExpressions::insertThousandsSeparators(grouped, kCandidateTextUnits);
    const std::u16string full = text.substr(0, digitStart) +
                                std::u16string(grouped, unicodeStringLength(grouped)) +
                                text.substr(digitEnd);
    const std::u16string half = toggledWidth(full);
    for (const auto& [form, bit] :
         {std::pair{full, kFormTypedGroupedFull}, std::pair{half, kFormTypedGroupedHalf}}) {
      if (forms.offer(form, bit, pageFlag) && forms.pageExists()) pageFlag = 1;
    }
  }

  if (!mixed && text.size() <= kLongestKanjiNumber) {
    const KanjiSources sources =
        text.size() <= kLongestWalkedNumber ? walkDigits(text) : groupDigits(text);
    const std::u16string common = kanjiNumber(services_.bridge, toHalfWidthDigits(sources.b));
    if (forms.offer(common, kFormKanjiCommon, pageFlag) && forms.pageExists()) pageFlag = 1;
    const std::u16string full = kanjiNumber(services_.bridge, sources.a);
    if (full != common) forms.offer(full, kFormKanjiFull, pageFlag);
  }
  forms.offer(kanjiDigits(services_.bridge, mixed ? text : toHalfWidthDigits(text)),
              kFormKanjiDigits, pageFlag);
  if (samePage != nullptr) *samePage = pageFlag;

  // Times and dates of the digits.
  const std::u16string digits = toHalfWidthDigits(text);
  const bool allDigits = std::all_of(text.begin(), text.end(), isFullWidthDigit);
  std::vector<LeadingZeroFlags> zeroFlags;
  const std::vector<ZOMDateTime> records =
      NumberExpressions(services_.inputType)
          .addNumberTimeDateCandidates(digits.c_str(), &zeroFlags, 1);
  if (!records.empty() && records.size() == zeroFlags.size()) {
    const uint64_t room = limit > forms.added() ? limit - forms.added() : 0;
    status = dates_.addDigitTimeDateCandidates(
        records, zeroFlags, digits.c_str(), digits.size(), output, 1,
        static_cast<uint16_t>(std::min<uint64_t>(room, 0xFFFF)), allDigits ? 1 : 0);
  }
  return status;
}

EngineResult NumberForms::addNumberReadingCandidates(const char16_t* reading,
                                                     SuggestionEntryList* output, int32_t kind,
                                                     uint64_t limit, uint8_t samePage) {
  if ((state_.sources.requestFlags & kFormKanjiDigits) != 0) return kResultSuccess;
  if (reading == nullptr || output == nullptr) return kResultNullText;
  if (limit == 0) return kResultNotANumber;
  const uint64_t length = unicodeStringLengthWithin(reading, kLongestNumberReading + 1);
  if (length > kLongestNumberReading) return kResultNotANumber;
  const std::map<std::u16string, uint64_t>* words =
      services_.bridge != nullptr ? services_.bridge->numberReadingTable() : nullptr;
  if (words == nullptr) return kResultNotANumber;

  // Longest pieces from the left; the value accumulates digit and place words.
  std::u16string parts;
  uint64_t value = 0;
  bool valueSet = false;
  uint64_t s = 0, e = length;
  while (s < length && e > s) {
    const auto found = words->find(std::u16string(reading + s, e - s));
    if (found == words->end()) {
      --e;
      continue;
    }
    const uint64_t v = found->second;
    parts += fullWidthDecimal(v);
    s = e;
    e = length;
    if (v % 10 == 0) {
      if (!valueSet) value = 1;
      const uint64_t d = value % 10;
      if (d != 0) {
        value = value - d + d * v;
      } else if (v < value) {
        value += v;
      } else {
        value *= v;
      }
    } else if (v < 10) {
      if (!valueSet) value = 0;
      if (value % 10 != 0) return kResultNotANumber;  // two digits in a row
      value += v;
    } else if (!valueSet) {
      return kResultNotANumber;
    }
    valueSet = true;
  }
  if (parts.empty() || e != length) return kResultNotANumber;

  EngineResult status = kResultNotANumber;
  NumberFormOffer forms(state_.sources, adding_, output, nullptr, kind, limit);
  const std::u16string half = halfWidthDecimal(value);
  const std::u16string full = fullWidthDecimal(value);
  auto grouped = [&](const std::u16string& digits, char16_t separator) -> std::u16string {
    char16_t out[kGroupedUnits] = {};
    if (services_.bridge->groupDigits(digits.c_str(), separator, out) != kResultSuccess) return {};
    return std::u16string(out, unicodeStringLengthWithin(out, kGroupedUnits));
  };
  const std::pair<std::u16string, uint32_t> candidates[] = {
      {half, kFormReadingHalf},
      {full, kFormReadingFull},
      {grouped(full, u'，'), kFormReadingGroupedFull},
      {grouped(half, u'‚'), kFormReadingGroupedHalf},
      {kanjiNumber(services_.bridge, parts), kFormKanjiFull},
      {kanjiNumber(services_.bridge, toHalfWidthDigits(parts)), kFormKanjiCommon},
      {kanjiDigits(services_.bridge, half), kFormKanjiDigits},
  };
  bool first = true;
  for (const auto& [text, bit] : candidates) {
    if (forms.added() >= limit) break;
    if (forms.offer(text, bit, first ? samePage : 1)) status = kResultSuccess;
    first = false;
  }
  return status;
}
