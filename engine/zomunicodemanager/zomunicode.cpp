/*
 * Maps single UTF-16 units to upper, title or lower case, classifies them and compares texts,
 * using binary searches over sorted tables held by the system context. The exported functions that
 * return a status check their pointers and record failures, then leave the work to the helpers in
 * the unnamed namespace. A text loop calls a one-unit mapping, which calls the table searches.
 * Each search fetches its table anew through tableOf, so no state is kept here between calls. The
 * searches rely on the order that ZOMUnicode_IsTableOrdered tests, but do not test it themselves.
 * Upper-case text can grow, so a buffer is sized by counting first with the same language.
 */
#include "zomunicodemanager/zomunicode.h"

#include "zomsysmem/zomerror.h"
#include "zomsysmem/zomsystemcontext.h"

namespace {

const char* const kSourceFile = ZOM_SOURCE_FILE("zomunicodemanager/zomunicode");

constexpr ZOMStatus kNullArgument = ZOM_STATUS_ERROR(kZOMModuleUnicode, kZOMReasonNullArgument);
constexpr ZOMStatus kTooSmall = ZOM_STATUS_ERROR(kZOMModuleUnicode, kZOMReasonBufferTooSmall);
constexpr ZOMStatus kNoMemory = ZOM_STATUS_ERROR(kZOMModuleUnicode, kZOMReasonOutOfMemory);
// Carries the memory module's number instead of this module's; only ZOMUnicode_GetVersion reports
// it.
constexpr ZOMStatus kMemoryNullArgument =
    ZOM_STATUS_ERROR(kZOMModuleMemory, kZOMReasonNullArgument);

constexpr char16_t kSmallI = 0x0069;
constexpr char16_t kCapitalI = 0x0049;
constexpr char16_t kCapitalIWithDot = 0x0130;
constexpr char16_t kSmallDotlessI = 0x0131;
constexpr char16_t kSmallSigma = 0x03C3;
constexpr char16_t kFinalSigma = 0x03C2;

ZOMStatus fail(ZOMStatus code, int line) { return ZOMError_SetAt(code, line, kSourceFile); }

// One table of the loaded data: its entries and their count, empty when it is not loaded.
struct Table {
  const uint16_t* entries = nullptr;
  uint64_t count = 0;
  uint32_t width = 1;

  // Scales by the entry width, so index counts whole entries, not units. The caller keeps index
  // below count; nothing is checked here.
  const uint16_t* entry(uint64_t index) const { return entries + index * width; }
};

// Table data that is not loaded gives count 0. Every search must test that before it touches an
// entry, because entries is then null.
Table tableOf(ZOMUnicodeTable id) {
  Table table;
  const ZOMUnicodeData* data = ZOMSystem_GetUnicodeData();
  if (data == nullptr || data->tables[id] == nullptr) return table;
  table.entries = data->tables[id];
  // The record stores the last index, not the count: a stored 0 means one entry.
  table.count = data->lastIndex[id] + 1;
  table.width = ZOMUnicode_UnitsPerEntry(id);
  return table;
}

// Binary search on one column of a pair or triple table; the matching entry or none.
const uint16_t* findBy(ZOMUnicodeTable id, uint32_t column, char16_t unit) {
  const Table table = tableOf(id);
  // Rejects units outside the table's span at once. The count test must come first, since entry(0)
  // and count - 1 mean nothing for an empty table.
  if (table.count == 0 || unit < table.entry(0)[column] ||
      unit > table.entry(table.count - 1)[column]) {
    return nullptr;
  }
  uint64_t lo = 0;
  uint64_t hi = table.count - 1;
  while (lo <= hi) {
    const uint64_t mid = lo + (hi - lo) / 2;
    const uint16_t key = table.entry(mid)[column];
    if (key == unit) return table.entry(mid);
    if (unit < key) {
      // The indexes are unsigned, so mid - 1 at index 0 would wrap to a huge value and the loop
      // would read far outside the table.
      if (mid == 0) break;
      hi = mid - 1;
    } else {
      lo = mid + 1;
    }
  }
  return nullptr;
}

// Gives the unit in the column that was not searched, so it fits only two-unit entries and
// keyColumn 0 or 1. Without a match, other is left untouched, which lets callers chain several
// lookups on one variable.
bool findPair(ZOMUnicodeTable id, uint32_t keyColumn, char16_t unit, char16_t* other) {
  const uint16_t* entry = findBy(id, keyColumn, unit);
  if (entry == nullptr) return false;
  *other = entry[1 - keyColumn];
  return true;
}

bool contains(ZOMUnicodeTable id, uint32_t column, char16_t unit) {
  return findBy(id, column, unit) != nullptr;
}

// A triple's form: one unit, or two when the third is not 0.
bool findForm(ZOMUnicodeTable id, char16_t unit, char16_t* units, uint64_t* count) {
  const uint16_t* entry = findBy(id, 0, unit);
  if (entry == nullptr) return false;
  units[0] = entry[1];
  units[1] = entry[2];
  *count = entry[2] != 0 ? 2 : 1;
  return true;
}

// Range tables: inside when the unit lies in one of [b0, b1), [b2, b3), ...
bool inRanges(ZOMUnicodeTable id, char16_t unit) {
  const Table table = tableOf(id);
  // Units at or past the last boundary are outside. This also sets up the loop's rule that
  // entries[hi] is above the unit.
  if (table.count == 0 || unit < table.entries[0] || unit >= table.entries[table.count - 1]) {
    return false;
  }
  uint64_t lo = 0;
  uint64_t hi = table.count - 1;
  // Narrows to the first boundary above the unit. An odd index means that the boundary closes a
  // range, so the unit is inside. With boundaries 10, 20, 30, 40, unit 15 ends at index 1 and is
  // inside, while unit 20 ends at index 2 and is outside, since a range excludes its end.
  while (lo < hi) {
    const uint64_t mid = lo + (hi - lo) / 2;
    if (unit < table.entries[mid]) {
      hi = mid;
    } else {
      lo = mid + 1;
    }
  }
  return (hi & 1u) != 0;
}

uint64_t single(char16_t unit, char16_t* units) {
  units[0] = unit;
  // Clears the second unit, so the caller's array needs two units even when the count is 1.
  units[1] = 0;
  return 1;
}

// Fills units and returns 1 or 2, never 0; the in-place conversion depends on that. The Turkish
// rule comes before the tables so that no table entry can override it.
uint64_t upperForm(char16_t unit, int32_t language, bool excepted, char16_t* units) {
  if (language == kZOMLanguageTurkish && unit == kSmallI) return single(kCapitalIWithDot, units);
  char16_t other = 0;
  // The order decides the result when a unit is in several tables, because evaluation stops at the
  // first match. Column 1 is searched where the upper form is the entry's first unit. The Greek
  // table comes first so that its forms replace the general ones.
  if ((language == kZOMLanguageGreek && !excepted &&
       findPair(kZOMUnicodeGreekUpper, 0, unit, &other)) ||
      findPair(kZOMUnicodeLowerUpper, 0, unit, &other) ||
      findPair(kZOMUnicodeTwoWay, 1, unit, &other) ||
      findPair(kZOMUnicodeUpperTitle, 1, unit, &other)) {
    return single(other, units);
  }
  uint64_t count = 0;
  if (findForm(kZOMUnicodeLowerUpperForm, unit, units, &count)) return count;
  return single(unit, units);
}

// Differs from upperForm in using the lower/title table, searching the upper/title table by its
// first unit and having no Greek rule, so language 3 changes nothing here.
uint64_t titleForm(char16_t unit, int32_t language, char16_t* units) {
  if (language == kZOMLanguageTurkish && unit == kSmallI) return single(kCapitalIWithDot, units);
  char16_t other = 0;
  if (findPair(kZOMUnicodeLowerUpper, 0, unit, &other) ||
      findPair(kZOMUnicodeTwoWay, 1, unit, &other) ||
      findPair(kZOMUnicodeLowerTitle, 0, unit, &other) ||
      findPair(kZOMUnicodeUpperTitle, 0, unit, &other)) {
    return single(other, units);
  }
  uint64_t count = 0;
  if (findForm(kZOMUnicodeLowerTitleForm, unit, units, &count)) return count;
  return single(unit, units);
}

// Returns exactly one unit for any input. writeLower needs this to keep the length and to convert
// a text onto itself.
char16_t lowerUnit(char16_t unit, int32_t language) {
  if (language == kZOMLanguageTurkish) {
    if (unit == kCapitalI) return kSmallDotlessI;
    if (unit == kCapitalIWithDot) return kSmallI;
  }
  char16_t other = 0;
  if (findPair(kZOMUnicodeUpperTitleLower, 0, unit, &other) ||
      findPair(kZOMUnicodeTwoWay, 0, unit, &other) ||
      findPair(kZOMUnicodeUpperLower, 0, unit, &other) ||
      findPair(kZOMUnicodeTitleLower, 0, unit, &other)) {
    return other;
  }
  return unit;
}

uint64_t lengthOf(const char16_t* text) {
  // There is no upper bound on the scan: a text without a 0 unit is read past its end.
  uint64_t length = 0;
  while (text[length] != 0) ++length;
  return length;
}

// Only the single unit of a one-unit text is excepted from the Greek upper table: a lone
// disjunctive eta keeps its accent, every letter of a longer word loses it. Counting and
// converting share this rule, so a buffer sized by the count always holds the form.
bool isExcepted(uint64_t textLength) { return textLength == 1; }

// Runs the same mapping as the writers and discards the units. Since a form has at least one unit,
// the total is never below length.
uint64_t upperLengthOf(const char16_t* text, uint64_t length, int32_t language) {
  const bool excepted = isExcepted(length);
  uint64_t total = 0;
  char16_t units[2];
  for (uint64_t i = 0; i < length; ++i) total += upperForm(text[i], language, excepted, units);
  return total;
}

// The same in place, from the end: a unit's form starts at or after the unit itself, so every
// write lands where the source has been read already.
bool writeUpperInPlace(char16_t* text, uint64_t length, uint64_t capacity, int32_t language) {
  const bool excepted = isExcepted(length);
  const uint64_t total = upperLengthOf(text, length, language);
  // Keeps one unit for the terminator; capacity must be at least 1 or the subtraction wraps. For 3
  // units whose last form has two units and capacity 4, total is 4 and kept is 3.
  const uint64_t kept = total < capacity ? total : capacity - 1;
  uint64_t position = total;
  for (uint64_t i = length; i-- > 0;) {
    char16_t units[2];
    const uint64_t count = upperForm(text[i], language, excepted, units);
    position -= count;
    for (uint64_t k = 0; k < count; ++k) {
      // Units that do not fit are skipped, but position still moves, so the earlier forms land in
      // their right places. A two-unit form at the limit can lose its second unit.
      if (position + k < kept) text[position + k] = units[k];
    }
  }
  text[kept] = 0;
  return total < capacity;
}

// Writes the upper-case form of length units with its terminator into capacity units; false
// when it does not fit, the part that fitted then terminated.
bool writeUpper(const char16_t* source, uint64_t length, char16_t* destination, uint64_t capacity,
                int32_t language) {
  // A forward pass over one shared buffer would overwrite unread units as soon as a form grew, so
  // that case goes to the backward version.
  if (destination == source) return writeUpperInPlace(destination, length, capacity, language);
  const bool excepted = isExcepted(length);
  uint64_t written = 0;
  for (uint64_t i = 0; i < length; ++i) {
    char16_t units[2];
    const uint64_t count = upperForm(source[i], language, excepted, units);
    for (uint64_t k = 0; k < count; ++k) {
      // Tested before each unit, not each form, so a two-unit form can be cut in half at the end.
      // The slot at capacity - 1 stays free for the 0.
      if (written >= capacity - 1) {
        destination[written] = 0;
        return false;
      }
      destination[written++] = units[k];
    }
  }
  destination[written] = 0;
  return true;
}

void writeLower(const char16_t* source, uint64_t length, char16_t* destination, int32_t language) {
  // Going forward works even when destination is source, because each unit is read before its own
  // slot is written.
  for (uint64_t i = 0; i < length; ++i) destination[i] = lowerUnit(source[i], language);
  // Tests the converted unit, so any letter that lowers to small sigma is covered. Only the last
  // unit of the whole text changes, not the end of each word within it, and a lone sigma stays as
  // it is.
  if (language == kZOMLanguageGreek && length > 1 && destination[length - 1] == kSmallSigma) {
    destination[length - 1] = kFinalSigma;
  }
  destination[length] = 0;
}

int32_t differenceOf(char16_t a, char16_t b) {
  // Widening first keeps the result within -65535 to 65535, so it cannot overflow.
  return static_cast<int32_t>(a) - static_cast<int32_t>(b);
}

// Looks up the raw unit of one side and compares the form found with the lower-case unit of the
// other. Both directions are tried, so swapping the texts does not change the answer.
bool greekFormsMatch(char16_t a, char16_t lowerA, char16_t b, char16_t lowerB) {
  char16_t form = 0;
  return (findPair(kZOMUnicodeGreekCompare, 0, a, &form) && form == lowerB) ||
         (findPair(kZOMUnicodeGreekCompare, 0, b, &form) && form == lowerA);
}

bool isSigmaPair(char16_t x, char16_t y) {
  return (x == kFinalSigma && y == kSmallSigma) || (x == kSmallSigma && y == kFinalSigma);
}

int32_t compareNoCase(const char16_t* a, const char16_t* b, uint64_t n, int32_t language) {
  for (uint64_t i = 0; i < n; ++i) {
    // Ends the comparison when either text ends, which is what stops a call without a limit. "ab"
    // against "a" gives 98 - 0 = 98; when both end together the result is 0.
    if (a[i] == 0 || b[i] == 0) return differenceOf(a[i], b[i]);
    // Equal raw units skip the table searches, which saves work on texts that mostly agree.
    if (a[i] == b[i]) continue;
    const char16_t lowerA = lowerUnit(a[i], language);
    const char16_t lowerB = lowerUnit(b[i], language);
    if (lowerA == lowerB) continue;
    if (language == kZOMLanguageGreek) {
      if (greekFormsMatch(a[i], lowerA, b[i], lowerB)) continue;
      // Reading one unit ahead stays within terminated texts, because neither unit at i is 0 here.
      // Both texts must end right after the sigmas; elsewhere the two forms count as different.
      if (a[i + 1] == 0 && b[i + 1] == 0 && isSigmaPair(lowerA, lowerB)) return 0;
    }
    // Orders by the lower-case units. Where the tables lower 'B' to 'b', 'B' against 'a' gives 1,
    // while the raw units would give -31.
    return differenceOf(lowerA, lowerB);
  }
  return 0;
}

int32_t compareUnits(const char16_t* a, const char16_t* b, uint64_t n) {
  for (uint64_t i = 0; i < n; ++i) {
    if (a[i] != b[i]) return differenceOf(a[i], b[i]);
    // Reached only when both units are equal, so a 0 here means that both texts end together.
    if (a[i] == 0) break;
  }
  return 0;
}

// Decided by presence in the case tables, not by running a mapping. The tests overlap: a unit in
// the upper/title-to-lower table passes both this one and isTitleUnit.
bool isUpperUnit(char16_t unit) {
  return contains(kZOMUnicodeUpperTitleLower, 0, unit) ||
         contains(kZOMUnicodeUpperLower, 0, unit) || contains(kZOMUnicodeUpperTitle, 0, unit) ||
         contains(kZOMUnicodeTwoWay, 0, unit);
}

bool isLowerUnit(char16_t unit) {
  return contains(kZOMUnicodeLowerUpper, 0, unit) || contains(kZOMUnicodeTwoWay, 0, unit) ||
         contains(kZOMUnicodeLowerTitle, 0, unit) || contains(kZOMUnicodeLowerUpperForm, 0, unit) ||
         contains(kZOMUnicodeLowerTitleForm, 0, unit);
}

bool isTitleUnit(char16_t unit) {
  return contains(kZOMUnicodeUpperTitleLower, 0, unit) ||
         contains(kZOMUnicodeTitleLower, 0, unit) || contains(kZOMUnicodeTwoWay, 1, unit) ||
         contains(kZOMUnicodeUpperTitle, 1, unit);
}

// Ordering checks of ZOMUnicode_IsTableOrdered.
bool ascendsBy(const uint16_t* entries, uint64_t count, uint32_t width, uint32_t column) {
  for (uint64_t i = 1; i < count; ++i) {
    // Equal neighbours fail too, since a duplicate key would make the binary search's choice
    // arbitrary. A single entry passes without any comparison.
    if (entries[(i - 1) * width + column] >= entries[i * width + column]) return false;
  }
  return true;
}

bool pairsAreDisjoint(const uint16_t* entries, uint64_t count) {
  for (uint64_t i = 0; i < count; ++i) {
    if (entries[2 * i] >= entries[2 * i + 1]) return false;
    // Compares the previous entry's second unit with this entry's first, so crossing and nested
    // pairs both fail. (40, 41), (60, 62) passes; (40, 60), (41, 62) fails because 60 is not below
    // 41.
    if (i > 0 && entries[2 * i - 1] >= entries[2 * i]) return false;
  }
  return true;
}

}  // namespace

extern "C" {

uint32_t ZOMUnicode_UnitsPerEntry(uint32_t table) {
  if (table >= kZOMUnicodeTableCount) return 0;
  if (table == kZOMUnicodeLowerUpperForm || table == kZOMUnicodeLowerTitleForm) return 3;
  // Relies on the range tables being consecutive in the enumeration; a table of another kind
  // placed between these two names would get the wrong width.
  if (table >= kZOMUnicodeLetters && table <= kZOMUnicodeControls) return 1;
  return 2;
}

int32_t ZOMUnicode_IsTableOrdered(uint32_t table, const uint16_t* entries, uint64_t count) {
  const uint32_t width = ZOMUnicode_UnitsPerEntry(table);
  // Width 0 stands for an unknown table, so this test also keeps the later steps from working with
  // a meaningless width.
  if (width == 0 || entries == nullptr || count == 0) return 0;
  bool ordered = ascendsBy(entries, count, width, 0);
  if (table == kZOMUnicodeTwoWay || table == kZOMUnicodeUpperTitle) {
    ordered = ordered && ascendsBy(entries, count, width, 1);
  } else if (table == kZOMUnicodePairs) {
    // Replaces the first result instead of adding to it: disjoint pairs already imply ascending
    // first units.
    ordered = pairsAreDisjoint(entries, count);
  }
  return ordered ? 1 : 0;
}

// Passes false for the exception, so with language 3 a single unit does use the Greek upper table.
// ZOMUnicode_ToUpper16 on a one-unit text does not, and the two can give different results.
ZOMStatus ZOMUnicode_ToUpperChar(char16_t unit, char16_t* units, uint64_t* count,
                                 int32_t language) {
  if (units == nullptr || count == nullptr) return fail(kNullArgument, __LINE__);
  *count = upperForm(unit, language, false, units);
  return ZOM_SUCCESS;
}

ZOMStatus ZOMUnicode_ToTitleChar(char16_t unit, char16_t* units, uint64_t* count,
                                 int32_t language) {
  if (units == nullptr || count == nullptr) return fail(kNullArgument, __LINE__);
  *count = titleForm(unit, language, units);
  return ZOM_SUCCESS;
}

char16_t ZOMUnicode_ToLowerChar(char16_t unit, int32_t language) {
  return lowerUnit(unit, language);
}

// One search finds either member of a pair, which works only because the entries do not overlap.
char16_t ZOMUnicode_GetPairedChar(char16_t unit) {
  const Table table = tableOf(kZOMUnicodePairs);
  if (table.count == 0 || unit < table.entry(0)[0] || unit > table.entry(table.count - 1)[1]) {
    return unit;
  }
  uint64_t lo = 0;
  uint64_t hi = table.count - 1;
  while (lo <= hi) {
    const uint64_t mid = lo + (hi - lo) / 2;
    const uint16_t* entry = table.entry(mid);
    if (unit == entry[0]) return entry[1];
    if (unit == entry[1]) return entry[0];
    if (unit < entry[0]) {
      if (mid == 0) break;
      hi = mid - 1;
    } else {
      // Also taken for a unit between the two members of an entry. With (0x28, 0x29) and (0x5B,
      // 0x5D), unit 0x5C moves past both entries, the loop ends and 0x5C itself comes back.
      lo = mid + 1;
    }
  }
  return unit;
}

ZOMStatus ZOMUnicode_Length16(const char16_t* text, uint64_t* length) {
  if (text == nullptr || length == nullptr) return fail(kNullArgument, __LINE__);
  *length = lengthOf(text);
  return ZOM_SUCCESS;
}

ZOMStatus ZOMUnicode_UpperLength16(const char16_t* text, uint64_t* length, int32_t language) {
  if (text == nullptr || length == nullptr) return fail(kNullArgument, __LINE__);
  *length = upperLengthOf(text, lengthOf(text), language);
  return ZOM_SUCCESS;
}

// Gives both counts with a single scan for the terminator. An upper-case buffer of upperLength + 1
// units also passes the source length check of ZOMUnicode_ToUpper16, because upperLength is never
// below textLength.
ZOMStatus ZOMUnicode_UpperCounts16(const char16_t* text, uint64_t* textLength,
                                   uint64_t* upperLength, int32_t language) {
  if (text == nullptr || textLength == nullptr || upperLength == nullptr) {
    return fail(kNullArgument, __LINE__);
  }
  *textLength = lengthOf(text);
  *upperLength = upperLengthOf(text, *textLength, language);
  return ZOM_SUCCESS;
}

ZOMStatus ZOMUnicode_LowerLength16(const char16_t* text, uint64_t* length, int32_t language) {
  (void)language;
  if (text == nullptr || length == nullptr) return fail(kNullArgument, __LINE__);
  *length = lengthOf(text);
  return ZOM_SUCCESS;
}

// sourceLength alone bounds the read, so source needs no terminator. With language 3 a length of 1
// changes the rule, so converting a word unit by unit can give another result than converting it
// whole.
ZOMStatus ZOMUnicode_ToUpper16(const char16_t* source, uint64_t sourceLength, char16_t* destination,
                               uint64_t capacity, int32_t language) {
  if (source == nullptr || destination == nullptr) return fail(kNullArgument, __LINE__);
  // Must come before the write: writeUpper computes capacity - 1, and the backward pass needs the
  // whole source to lie within the buffer.
  if (capacity == 0 || sourceLength >= capacity) return fail(kTooSmall, __LINE__);
  if (!writeUpper(source, sourceLength, destination, capacity, language)) {
    return fail(kTooSmall, __LINE__);
  }
  return ZOM_SUCCESS;
}

// The final sigma rule looks at the end of sourceLength, so with language 3 a text converted in
// pieces can get a final sigma at the end of a piece.
ZOMStatus ZOMUnicode_ToLower16(const char16_t* source, uint64_t sourceLength, char16_t* destination,
                               uint64_t capacity, int32_t language) {
  if (source == nullptr || destination == nullptr) return fail(kNullArgument, __LINE__);
  if (capacity == 0 || sourceLength >= capacity) return fail(kTooSmall, __LINE__);
  writeLower(source, sourceLength, destination, language);
  return ZOM_SUCCESS;
}

ZOMStatus ZOMUnicode_ToUpperCopy16(const char16_t* text, char16_t** copy, ZOMAllocator* allocator,
                                   int32_t language) {
  if (text == nullptr || copy == nullptr) return fail(kNullArgument, __LINE__);
  const uint64_t length = lengthOf(text);
  const uint64_t capacity = upperLengthOf(text, length, language) + 1;
  auto* units = static_cast<char16_t*>(ZOMMemory_Calloc(allocator, capacity, sizeof(char16_t)));
  if (units == nullptr) return fail(kNoMemory, __LINE__);
  // The result can be ignored: capacity comes from the same text, length and language, so the form
  // and its 0 fit exactly. copy is set only afterwards and keeps its old value on failure.
  writeUpper(text, length, units, capacity, language);
  *copy = units;
  return ZOM_SUCCESS;
}

ZOMStatus ZOMUnicode_ToLowerCopy16(const char16_t* text, char16_t** copy, ZOMAllocator* allocator,
                                   int32_t language) {
  if (text == nullptr || copy == nullptr) return fail(kNullArgument, __LINE__);
  const uint64_t length = lengthOf(text);
  // One unit more than the text is enough, since lower case maps one unit to one unit.
  auto* units = static_cast<char16_t*>(ZOMMemory_Calloc(allocator, length + 1, sizeof(char16_t)));
  if (units == nullptr) return fail(kNoMemory, __LINE__);
  writeLower(text, length, units, language);
  *copy = units;
  return ZOM_SUCCESS;
}

ZOMStatus ZOMUnicode_Compare16(const char16_t* a, const char16_t* b, int32_t* difference) {
  if (a == nullptr || b == nullptr || difference == nullptr) return fail(kNullArgument, __LINE__);
  *difference = compareUnits(a, b, UINT64_MAX);
  return ZOM_SUCCESS;
}

ZOMStatus ZOMUnicode_CompareN16(const char16_t* a, const char16_t* b, uint64_t n,
                                int32_t* difference) {
  if (a == nullptr || b == nullptr || difference == nullptr) return fail(kNullArgument, __LINE__);
  *difference = compareUnits(a, b, n);
  return ZOM_SUCCESS;
}

ZOMStatus ZOMUnicode_CompareNoCase16(const char16_t* a, const char16_t* b, int32_t language,
                                     int32_t* difference) {
  if (a == nullptr || b == nullptr || difference == nullptr) return fail(kNullArgument, __LINE__);
  *difference = compareNoCase(a, b, UINT64_MAX, language);
  return ZOM_SUCCESS;
}

ZOMStatus ZOMUnicode_CompareNoCaseN16(const char16_t* a, const char16_t* b, uint64_t n,
                                      int32_t language, int32_t* difference) {
  if (a == nullptr || b == nullptr || difference == nullptr) return fail(kNullArgument, __LINE__);
  *difference = compareNoCase(a, b, n, language);
  return ZOM_SUCCESS;
}

int32_t ZOMUnicode_IsLetter(char16_t unit) { return inRanges(kZOMUnicodeLetters, unit) ? 1 : 0; }

int32_t ZOMUnicode_IsDigit(char16_t unit) { return inRanges(kZOMUnicodeDigits, unit) ? 1 : 0; }

int32_t ZOMUnicode_IsLetterOrDigit(char16_t unit) {
  return (inRanges(kZOMUnicodeLetters, unit) || inRanges(kZOMUnicodeDigits, unit)) ? 1 : 0;
}

int32_t ZOMUnicode_IsPunctuation(char16_t unit) {
  return inRanges(kZOMUnicodePunctuation, unit) ? 1 : 0;
}

int32_t ZOMUnicode_InTable12(char16_t unit) { return inRanges(kZOMUnicodeTable12, unit) ? 1 : 0; }

int32_t ZOMUnicode_IsSpace(char16_t unit) { return inRanges(kZOMUnicodeSpaces, unit) ? 1 : 0; }

int32_t ZOMUnicode_IsControl(char16_t unit) { return inRanges(kZOMUnicodeControls, unit) ? 1 : 0; }

int32_t ZOMUnicode_IsLineBreak(char16_t unit) {
  // Compares with fixed values, so this answer does not depend on loaded tables.
  return (unit == 0x000A || unit == 0x000D || unit == 0x2028 || unit == 0x2029) ? 1 : 0;
}

int32_t ZOMUnicode_IsUpper(char16_t unit) { return isUpperUnit(unit) ? 1 : 0; }

int32_t ZOMUnicode_IsLower(char16_t unit) { return isLowerUnit(unit) ? 1 : 0; }

int32_t ZOMUnicode_IsTitle(char16_t unit) { return isTitleUnit(unit) ? 1 : 0; }

uint32_t ZOMUnicode_GetCharClass(char16_t unit) {
  // These three classes exclude one another and the first match wins: a unit listed as both
  // punctuation and digit is reported as punctuation.
  if (inRanges(kZOMUnicodeLetters, unit)) return kZOMCharLetter;
  if (inRanges(kZOMUnicodePunctuation, unit)) return kZOMCharPunctuation;
  if (inRanges(kZOMUnicodeDigits, unit)) return kZOMCharDigit;
  uint32_t bits = 0;
  if (inRanges(kZOMUnicodeSpaces, unit)) bits |= kZOMCharSpace;
  if (inRanges(kZOMUnicodeControls, unit)) bits |= kZOMCharControl;
  // Returns before the line break test, so that bit appears only together with space or control. A
  // line break in both of those tables gives 0x200 + 0x400 + 0x1000 = 0x1600; without loaded
  // tables it gives 0x80.
  if (bits == 0) return kZOMCharOther;
  if (ZOMUnicode_IsLineBreak(unit) != 0) bits |= kZOMCharLineBreak;
  return bits;
}

ZOMStatus ZOMUnicode_GetVersion(uint16_t* major, uint16_t* minor, uint16_t* build,
                                uint16_t* revision) {
  // All four pointers are checked before the first write, so a failed call changes none of the
  // outputs.
  if (major == nullptr || minor == nullptr || build == nullptr || revision == nullptr) {
    return fail(kMemoryNullArgument, __LINE__);
  }
  *major = 1;
  *minor = 0;
  *build = 0;
  *revision = 0;
  return ZOM_SUCCESS;
}

}  // extern "C"
