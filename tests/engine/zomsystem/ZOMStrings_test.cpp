/*
 * Runs one set of case tables against the 8-bit and the 16-bit string functions, and tests
 * separately the points where the two differ. Each typed test reaches the functions through a
 * traits type chosen by the unit type, brings the ASCII literals of its table into that unit, and
 * compares the status and the output or the destination text. Parse errors and null arguments are
 * also looked up in the recording context, which tells the source file that reported them. The
 * plain tests at the end cover unsigned comparison, ASCII case, separators and number texts with
 * units outside ASCII.
 */
#include "zomsystem/zomstrings.h"

#include <gtest/gtest.h>

#include <string>

#include "support/ZOMTestContext.h"

// Defined in a C source, hence the C linkage; it returns 1 only when each of the checks there
// holds.
extern "C" int zomsystemHeadersWorkFromC(void);

namespace {

TEST(PublicHeaders, WorkFromC) { EXPECT_EQ(zomsystemHeadersWorkFromC(), 1); }

constexpr const char* kStringsFile = "../../../source/zomsystem/zomstrings.c";
constexpr const char* kNumbersFile = "../../../source/zomsystem/android/zomstrings_and.c";

// The operations both forms share, so that one table of cases runs through each.
template <typename T>
struct Form;

// The primary template stays undefined, so a fixture for another unit type does not compile. The
// operations are function pointer constants, which lets a test call F::Copy with the same argument
// list for both unit types.
template <>
struct Form<char> {
  using Text = std::string;
  static Text text(const char* ascii) { return ascii; }
  static constexpr auto Length = ZOMStrings_Length8;
  static constexpr auto Copy = ZOMStrings_Copy8;
  static constexpr auto CopyN = ZOMStrings_CopyN8;
  static constexpr auto Concat = ZOMStrings_Concat8;
  static constexpr auto Compare = ZOMStrings_Compare8;
  static constexpr auto CompareN = ZOMStrings_CompareN8;
  static constexpr auto StartsWith = ZOMStrings_StartsWith8;
  static constexpr auto EndsWith = ZOMStrings_EndsWith8;
  static constexpr auto FindChar = ZOMStrings_FindChar8;
  static constexpr auto FindLastChar = ZOMStrings_FindLastChar8;
  static constexpr auto FindString = ZOMStrings_FindString8;
  static constexpr auto ToInt = ZOMStrings_ToInt8;
  static constexpr auto ToLong = ZOMStrings_ToLong8;
  static constexpr const char* numbersFile = kStringsFile;
};

template <>
struct Form<char16_t> {
  using Text = std::u16string;
  static Text text(const char* ascii) {
    Text result;
    for (const char* p = ascii; *p != '\0'; ++p) result += static_cast<char16_t>(*p);
    return result;
  }
  static constexpr auto Length = ZOMStrings_Length16;
  static constexpr auto Copy = ZOMStrings_Copy16;
  static constexpr auto CopyN = ZOMStrings_CopyN16;
  static constexpr auto Concat = ZOMStrings_Concat16;
  static constexpr auto Compare = ZOMStrings_Compare16;
  static constexpr auto CompareN = ZOMStrings_CompareN16;
  static constexpr auto StartsWith = ZOMStrings_StartsWith16;
  static constexpr auto EndsWith = ZOMStrings_EndsWith16;
  static constexpr auto FindChar = ZOMStrings_FindChar16;
  static constexpr auto FindLastChar = ZOMStrings_FindLastChar16;
  static constexpr auto FindString = ZOMStrings_FindString16;
  static constexpr auto ToInt = ZOMStrings_ToInt16;
  static constexpr auto ToLong = ZOMStrings_ToLong16;
  // Number parsing is where the recorded file differs: the 16-bit parsers report from another
  // source file than the 8-bit ones.
  static constexpr const char* numbersFile = kNumbersFile;
};

// A destination of 16 units prefilled with '#', so that untouched units stay visible.
template <typename T>
struct Buffer {
  T units[16];
  Buffer() {
    for (T& u : units) u = '#';
  }
  // Fills with '#' first, then lays the text and its NUL over it: "zz" gives z, z, NUL, '#'. The
  // text can have at most 15 units.
  explicit Buffer(const char* initial) : Buffer() {
    uint64_t i = 0;
    for (; initial[i] != '\0'; ++i) units[i] = static_cast<T>(initial[i]);
    units[i] = 0;
  }
  std::basic_string<T> upTo(uint64_t count) const { return std::basic_string<T>(units, count); }
};

template <typename T>
class ZOMStringsBothForms : public ::testing::Test {
 protected:
  using F = Form<T>;
  static typename F::Text t(const char* ascii) { return F::text(ascii); }
  zomtest::RecordingContext context_;
};

using UnitTypes = ::testing::Types<char, char16_t>;
TYPED_TEST_SUITE(ZOMStringsBothForms, UnitTypes);

// One row type for three functions. The Copy test leaves result null for refused calls and then
// checks that nothing changed; the CopyN and Concat rows give the text expected afterwards in both
// cases.
struct CapacityCase {
  const char* name;
  const char* initial;  // destination text before the call
  const char* source;
  uint64_t capacity;
  uint64_t n;  // CopyN only
  ZOMStatus expected;
  const char* result;  // destination text after a success
};

TYPED_TEST(ZOMStringsBothForms, CopyKeepsTheCapacityRule) {
  using F = typename TestFixture::F;
  // The capacity counts the NUL: nine units need ten, and even the empty text needs one.
  const CapacityCase cases[] = {
      {"nine units into ten", "", "abcdefghi", 10, 0, ZOM_SUCCESS, "abcdefghi"},
      {"nine units into nine", "", "abcdefghi", 9, 0, 0xC0160011, nullptr},
      {"empty into one", "", "", 1, 0, ZOM_SUCCESS, ""},
      {"empty into zero", "", "", 0, 0, 0xC0160011, nullptr},
  };
  for (const CapacityCase& c : cases) {
    // The capacity passed is smaller than the 16 units really there, so a write just past it would
    // land in the '#' units, not outside the array.
    Buffer<TypeParam> destination("zz");
    const auto source = this->t(c.source);
    EXPECT_EQ(F::Copy(destination.units, c.capacity, source.c_str()), c.expected) << c.name;
    if (c.result != nullptr) {
      EXPECT_EQ(destination.units, this->t(c.result)) << c.name;
    } else {
      // The prefilled zz, its NUL and the first '#' must all survive, so a refusal has to come
      // before the first write.
      const TypeParam unchanged[] = {'z', 'z', 0, '#'};
      EXPECT_EQ(destination.upTo(4), std::basic_string<TypeParam>(unchanged, 4))
          << c.name << ": destination changed";
    }
  }
}

TYPED_TEST(ZOMStringsBothForms, CopyNCopiesAtMostN) {
  using F = typename TestFixture::F;
  // The room needed is the smaller of n and the source length, plus the NUL: with n 5 and a source
  // of two units, three suffice and two do not. n 0 is the exception and succeeds even with
  // capacity 0.
  const CapacityCase cases[] = {
      {"n 0 writes nothing, not even a NUL", "zz", "abcdef", 0, 0, ZOM_SUCCESS, "zz"},
      {"three of six into four", "", "abcdef", 4, 3, ZOM_SUCCESS, "abc"},
      {"three of six into three", "zz", "abcdef", 3, 3, 0xC0160011, "zz"},
      {"n beyond the source", "", "ab", 3, 5, ZOM_SUCCESS, "ab"},
      {"n beyond the source, no room", "zz", "ab", 2, 5, 0xC0160011, "zz"},
  };
  for (const CapacityCase& c : cases) {
    Buffer<TypeParam> destination(c.initial);
    const auto source = this->t(c.source);
    EXPECT_EQ(F::CopyN(destination.units, c.capacity, source.c_str(), c.n), c.expected) << c.name;
    EXPECT_EQ(destination.units, this->t(c.result)) << c.name;
  }
}

TYPED_TEST(ZOMStringsBothForms, CopyNReadsNoFurtherThanN) {
  using F = typename TestFixture::F;
  // No NUL follows the z, so a source length measured without regard to n would read past the
  // array. The destination still gets a NUL of its own.
  const TypeParam unterminated[3] = {'x', 'y', 'z'};
  Buffer<TypeParam> destination;
  EXPECT_EQ(F::CopyN(destination.units, 16, unterminated, 3), ZOM_SUCCESS);
  EXPECT_EQ(destination.units, this->t("xyz"));
}

TYPED_TEST(ZOMStringsBothForms, ConcatRefusesAJoinedLengthEqualToTheCapacity) {
  using F = typename TestFixture::F;
  // Two and two units need five with the NUL. In the last row the NUL of abc already lies outside
  // the capacity of three, so the call is refused although nothing would be appended.
  const CapacityCase cases[] = {
      {"two onto two, capacity four", "ab", "cd", 4, 0, 0xC0160011, "ab"},
      {"two onto two, capacity five", "ab", "cd", 5, 0, ZOM_SUCCESS, "abcd"},
      {"empty onto empty", "", "", 1, 0, ZOM_SUCCESS, ""},
      {"destination without room for its NUL", "abc", "", 3, 0, 0xC0160011, "abc"},
  };
  for (const CapacityCase& c : cases) {
    Buffer<TypeParam> destination(c.initial);
    const auto source = this->t(c.source);
    EXPECT_EQ(F::Concat(destination.units, c.capacity, source.c_str()), c.expected) << c.name;
    EXPECT_EQ(destination.units, this->t(c.result)) << c.name;
  }
}

TYPED_TEST(ZOMStringsBothForms, ConcatOfATextOntoItself) {
  using F = typename TestFixture::F;
  Buffer<TypeParam> destination("ab");
  // The first appended unit replaces the NUL that also ends the source, so a copy looking for that
  // NUL while writing would not stop after ab. The source length must be fixed beforehand.
  EXPECT_EQ(F::Concat(destination.units, 16, destination.units), ZOM_SUCCESS);
  EXPECT_EQ(destination.units, this->t("abab"));
}

TYPED_TEST(ZOMStringsBothForms, Comparisons) {
  using F = typename TestFixture::F;
  struct Case {
    const char* a;
    const char* b;
    uint64_t n;  // 0: the unbounded form
    int32_t difference;
  };
  // The result is the difference of the first unequal units, with the NUL counted as 0: ab against
  // abc gives 0 - 'c', that is -99. A bound beyond the texts ends at their NULs, and UINT64_MAX
  // works as a bound too.
  const Case cases[] = {
      {"abc", "abc", 0, 0},    {"abc", "abd", 0, -1}, {"abd", "abc", 0, 1},
      {"ab", "abc", 0, -'c'},  {"", "", 0, 0},        {"abcx", "abcy", 3, 0},
      {"abcx", "abcy", 4, -1}, {"ab", "ab", 9, 0},    {"x", "y", UINT64_MAX, -1},
  };
  for (const Case& c : cases) {
    const auto a = this->t(c.a);
    const auto b = this->t(c.b);
    int32_t difference = 99;
    const ZOMStatus status = c.n == 0 ? F::Compare(a.c_str(), b.c_str(), &difference)
                                      : F::CompareN(a.c_str(), b.c_str(), c.n, &difference);
    EXPECT_EQ(status, ZOM_SUCCESS);
    EXPECT_EQ(difference, c.difference) << c.a << " vs " << c.b << " n " << c.n;
  }
  int32_t difference = 99;
  // The table uses n 0 to pick the unbounded form, so a real bound of 0 is tried here: nothing is
  // compared, and 0 replaces the 99.
  EXPECT_EQ(F::CompareN(this->t("a").c_str(), this->t("b").c_str(), 0, &difference), ZOM_SUCCESS);
  EXPECT_EQ(difference, 0);
}

TYPED_TEST(ZOMStringsBothForms, PrefixAndSuffix) {
  using F = typename TestFixture::F;
  struct Case {
    const char* text;
    const char* part;
    int32_t starts;
    int32_t ends;
  };
  const Case cases[] = {
      {"abcde", "ab", 1, 0}, {"abcde", "de", 0, 1}, {"abcde", "", 1, 1},  {"", "", 1, 1},
      {"ab", "abc", 0, 0},   {"abcab", "ab", 1, 1}, {"abc", "abc", 1, 1}, {"Abc", "ab", 0, 0},
  };
  for (const Case& c : cases) {
    const auto text = this->t(c.text);
    const auto part = this->t(c.part);
    int32_t result = -1;
    EXPECT_EQ(F::StartsWith(text.c_str(), part.c_str(), &result), ZOM_SUCCESS);
    EXPECT_EQ(result, c.starts) << c.text << " starts with " << c.part;
    EXPECT_EQ(F::EndsWith(text.c_str(), part.c_str(), &result), ZOM_SUCCESS);
    EXPECT_EQ(result, c.ends) << c.text << " ends with " << c.part;
  }
}

struct FindCase {
  const char* name;
  const char* text;
  char character;
  int64_t start;
  ZOMStatus expected;
  int64_t found;  // index, -1 for none
};

template <typename T, typename Fn>
void runFindCases(const FindCase* cases, size_t count, Fn find) {
  for (size_t i = 0; i < count; ++i) {
    const FindCase& c = cases[i];
    const auto text = Form<T>::text(c.text);
    // An address that is neither null nor in the text, compared but not read, so a search that
    // leaves the output alone fails on hits and misses alike.
    const T* position = reinterpret_cast<const T*>(0x1);
    EXPECT_EQ(find(text.c_str(), static_cast<T>(c.character), c.start, &position), c.expected)
        << c.name;
    if (c.expected != ZOM_SUCCESS) continue;
    if (c.found < 0) {
      EXPECT_EQ(position, nullptr) << c.name;
    } else {
      EXPECT_EQ(position, text.c_str() + c.found) << c.name;
    }
  }
}

TYPED_TEST(ZOMStringsBothForms, FindChar) {
  // The text has length 5. Start 5 is valid but only the terminator sits there, so 'a' is not
  // found and '\0' is; 6 and negative starts are errors, not misses.
  const FindCase cases[] = {
      {"first b", "abcab", 'b', 0, ZOM_SUCCESS, 1},
      {"b at or after 2", "abcab", 'b', 2, ZOM_SUCCESS, 4},
      {"absent", "abcab", 'z', 0, ZOM_SUCCESS, -1},
      {"start at the length finds only 0", "abcab", 'a', 5, ZOM_SUCCESS, -1},
      {"0 finds the terminator", "abcab", '\0', 5, ZOM_SUCCESS, 5},
      {"start past the length", "abcab", 'a', 6, 0xC0160003, -1},
      {"negative start", "abcab", 'a', -1, 0xC0160003, -1},
  };
  runFindCases<TypeParam>(cases, std::size(cases), Form<TypeParam>::FindChar);
}

TYPED_TEST(ZOMStringsBothForms, FindLastChar) {
  // The slashes are at 1 and 3, and the search runs from start down to 0, start included: from 2
  // it gives 1, from 0 it sees only the first a, and from the length it can find the terminator at
  // 5.
  const FindCase cases[] = {
      {"-1 stands for the length", "a/b/c", '/', -1, ZOM_SUCCESS, 3},
      {"at or before 2", "a/b/c", '/', 2, ZOM_SUCCESS, 1},
      {"nothing before 0", "a/b/c", '/', 0, ZOM_SUCCESS, -1},
      {"first unit", "a/b/c", 'a', 0, ZOM_SUCCESS, 0},
      {"0 finds the terminator", "a/b/c", '\0', -1, ZOM_SUCCESS, 5},
      {"start past the length", "a/b/c", '/', 6, 0xC0160003, -1},
      {"start below -1", "a/b/c", '/', -2, 0xC0160003, -1},
  };
  runFindCases<TypeParam>(cases, std::size(cases), Form<TypeParam>::FindLastChar);
}

TYPED_TEST(ZOMStringsBothForms, FindString) {
  using F = typename TestFixture::F;
  struct Case {
    const char* name;
    const char* pattern;
    int64_t start;
    ZOMStatus expected;
    int64_t found;
  };
  // Start 2 skips the bc at 1 and finds the one at 4. An empty pattern is found at start itself,
  // up to and including 6, the length; 7 is refused.
  const Case cases[] = {
      {"first", "bc", 0, ZOM_SUCCESS, 1},
      {"at or after 2", "bc", 2, ZOM_SUCCESS, 4},
      {"empty pattern at start", "", 2, ZOM_SUCCESS, 2},
      {"empty pattern at the length", "", 6, ZOM_SUCCESS, 6},
      {"absent", "x", 0, ZOM_SUCCESS, -1},
      {"longer than the text", "abcabcd", 0, ZOM_SUCCESS, -1},
      {"whole text", "abcabc", 0, ZOM_SUCCESS, 0},
      {"start past the length", "c", 7, 0xC0160003, -1},
  };
  const auto text = this->t("abcabc");
  for (const Case& c : cases) {
    const auto pattern = this->t(c.pattern);
    const TypeParam* position = nullptr;
    EXPECT_EQ(F::FindString(text.c_str(), pattern.c_str(), c.start, &position), c.expected)
        << c.name;
    if (c.expected == ZOM_SUCCESS) {
      EXPECT_EQ(position, c.found < 0 ? nullptr : text.c_str() + c.found) << c.name;
    }
  }
}

TYPED_TEST(ZOMStringsBothForms, NumberParsing) {
  using F = typename TestFixture::F;
  struct Case {
    const char* text;
    int32_t base;
    ZOMStatus expected;
    int32_t value;
  };
  // Parsing stops at the first unit that is no digit; without a digit before it, or with a base
  // that does not exist, the call fails and still sets the value to 0. Base 0 reads the base from
  // the prefix, so 017 is 1 * 8 + 7 = 15. Larger values keep their low 32 bits: 4294967296 is 2 to
  // the power of 32, which leaves 0.
  const Case cases[] = {
      {"0", 10, ZOM_SUCCESS, 0},
      {"x", 10, 0xC0160005, 0},
      {"", 10, 0xC0160005, 0},
      {"12ab", 10, ZOM_SUCCESS, 12},
      {"  -42", 10, ZOM_SUCCESS, -42},
      {"+7", 10, ZOM_SUCCESS, 7},
      {"0x1F", 0, ZOM_SUCCESS, 31},
      {"017", 0, ZOM_SUCCESS, 15},
      {"ff", 16, ZOM_SUCCESS, 255},
      {"0xFFFFFFFF", 16, ZOM_SUCCESS, -1},  // the low 32 bits
      {"4294967296", 10, ZOM_SUCCESS, 0},   // the low 32 bits
      {"7", 1, 0xC0160005, 0},              // no such base
      {"7", 37, 0xC0160005, 0},
      {"7", -2, 0xC0160005, 0},
  };
  for (const Case& c : cases) {
    const auto text = this->t(c.text);
    for (auto parse : {F::ToInt, F::ToLong}) {
      // Emptied before each parse, so that the entry checked below stems from this parse and not
      // from an earlier row or the other parser.
      this->context_.errors().clear();
      int32_t value = 99;
      EXPECT_EQ(parse(text.c_str(), &value, c.base), c.expected) << c.text;
      EXPECT_EQ(value, c.value) << c.text;
      if (c.expected != ZOM_SUCCESS) {
        ASSERT_EQ(this->context_.errors().onlyCode(), c.expected) << c.text;
        EXPECT_EQ(this->context_.errors().entries()[0].sourceFile, F::numbersFile);
      }
    }
  }
}

TYPED_TEST(ZOMStringsBothForms, NullArgumentsAreRecorded) {
  using F = typename TestFixture::F;
  const auto text = this->t("abc");
  const TypeParam* found = nullptr;
  TypeParam buffer[4];
  uint64_t length = 0;
  int32_t result = 0;
  // Each call has exactly one null argument, and the braces evaluate the calls in order. A null
  // source is refused even with n 0, where nothing would be copied. The number of entries then has
  // to equal the number of calls.
  const ZOMStatus statuses[] = {
      F::Length(nullptr, &length),
      F::Length(text.c_str(), nullptr),
      F::Copy(nullptr, 4, text.c_str()),
      F::Copy(buffer, 4, nullptr),
      F::CopyN(buffer, 4, nullptr, 0),
      F::Concat(nullptr, 4, text.c_str()),
      F::Compare(text.c_str(), nullptr, &result),
      F::CompareN(text.c_str(), text.c_str(), 1, nullptr),
      F::StartsWith(nullptr, text.c_str(), &result),
      F::EndsWith(text.c_str(), text.c_str(), nullptr),
      F::FindChar(nullptr, 'a', 0, &found),
      F::FindLastChar(text.c_str(), 'a', 0, nullptr),
      F::FindString(text.c_str(), nullptr, 0, &found),
  };
  for (ZOMStatus status : statuses) EXPECT_EQ(status, 0xC016000Fu);
  ASSERT_EQ(this->context_.errors().entries().size(), std::size(statuses));
  for (const zomtest::RecordedError& error : this->context_.errors().entries()) {
    EXPECT_EQ(error.sourceFile, kStringsFile);
    EXPECT_GT(error.line, 0u);
  }
  // Kept out of the list above, since for 16-bit units these errors name the other file.
  int32_t value = 0;
  EXPECT_EQ(F::ToInt(nullptr, &value, 10), 0xC016000Fu);
  EXPECT_EQ(F::ToLong(text.c_str(), nullptr, 10), 0xC016000Fu);
  EXPECT_EQ(this->context_.errors().entries().back().sourceFile, F::numbersFile);
}

TEST(ZOMStrings8, BytesCompareAsUnsigned) {
  int32_t difference = 0;
  // 0xE9 - 0x41 is 233 - 65 = 168; as a signed char the first byte would be -23 and the sign would
  // flip.
  EXPECT_EQ(ZOMStrings_Compare8("\xE9", "\x41", &difference), ZOM_SUCCESS);
  EXPECT_EQ(difference, 168);
  // Folding goes to upper case: a becomes A, which gives 168 again. The table below shows it with
  // '[', which is 26 above A but 6 below a.
  EXPECT_EQ(ZOMStrings_CompareNoCase8("\xE9", "a", &difference), ZOM_SUCCESS);
  EXPECT_EQ(difference, 0xE9 - 'A');
}

TEST(ZOMStrings16, UnitsCompareAsUnsigned) {
  int32_t difference = 0;
  EXPECT_EQ(ZOMStrings_Compare16(u"\uFFFF", u"A", &difference), ZOM_SUCCESS);
  EXPECT_EQ(difference, 0xFFFF - 0x41);
}

TEST(ZOMStrings8, CaseInsensitiveForms) {
  struct Case {
    const char* a;
    const char* b;
    uint64_t n;
    int32_t difference;
  };
  const Case cases[] = {
      {"Hello", "hELLO", 0, 0}, {"a", "B", 0, -1},       {"[", "a", 0, '[' - 'A'},
      {"abcX", "ABCy", 3, 0},   {"abcX", "ABCy", 4, -1},
  };
  for (const Case& c : cases) {
    int32_t difference = 99;
    const ZOMStatus status = c.n == 0 ? ZOMStrings_CompareNoCase8(c.a, c.b, &difference)
                                      : ZOMStrings_CompareNoCaseN8(c.a, c.b, c.n, &difference);
    EXPECT_EQ(status, ZOM_SUCCESS);
    EXPECT_EQ(difference, c.difference) << c.a << " vs " << c.b;
  }
  int32_t result = 0;
  ZOMStrings_StartsWithNoCase8("Settings.DAT", "SETT", &result);
  EXPECT_EQ(result, 1);
  ZOMStrings_EndsWithNoCase8("Settings.DAT", ".dat", &result);
  EXPECT_EQ(result, 1);
  ZOMStrings_EndsWithNoCase8("Settings.DAT", ".bin", &result);
  EXPECT_EQ(result, 0);

  const char* text = "a/B/c";
  const char* found = nullptr;
  EXPECT_EQ(ZOMStrings_FindCharNoCase8(text, 'b', 0, &found), ZOM_SUCCESS);
  EXPECT_EQ(found, text + 2);
  EXPECT_EQ(ZOMStrings_FindLastCharNoCase8(text, 'A', -1, &found), ZOM_SUCCESS);
  EXPECT_EQ(found, text);
  EXPECT_EQ(ZOMStrings_FindStringNoCase8("xxAbCx", "abc", 0, &found), ZOM_SUCCESS);
  ASSERT_NE(found, nullptr);
  EXPECT_EQ(std::string(found, 3), "AbC");
}

TEST(ZOMStrings8, CaseConversionAndTests) {
  char buffer[8] = "#######";
  EXPECT_EQ(ZOMStrings_ToUpper8(buffer, 4, "aB1"), ZOM_SUCCESS);
  EXPECT_STREQ(buffer, "AB1");
  EXPECT_EQ(ZOMStrings_ToLower8(buffer, 3, "ABC"), 0xC0160011u);
  EXPECT_STREQ(buffer, "AB1");
  EXPECT_EQ(ZOMStrings_ToLower8(buffer, sizeof buffer, buffer), ZOM_SUCCESS);  // in place
  EXPECT_STREQ(buffer, "ab1");
  // The escape ends at z, which is no hex digit, so the text is the byte 0xC9 followed by z.
  char high[] = "\xC9z";
  EXPECT_EQ(ZOMStrings_ToUpper8(high, sizeof high, high), ZOM_SUCCESS);
  EXPECT_STREQ(high, "\xC9Z");  // only ASCII has case

  struct Case {
    const char* text;
    int32_t upper;
    int32_t lower;
  };
  const Case cases[] = {{"ABC1!", 1, 0}, {"abc1!", 0, 1}, {"", 1, 1}, {"Ab", 0, 0}, {"12", 1, 1}};
  for (const Case& c : cases) {
    int32_t result = -1;
    EXPECT_EQ(ZOMStrings_IsUpper8(c.text, &result), ZOM_SUCCESS);
    EXPECT_EQ(result, c.upper) << c.text;
    EXPECT_EQ(ZOMStrings_IsLower8(c.text, &result), ZOM_SUCCESS);
    EXPECT_EQ(result, c.lower) << c.text;
  }
}

TEST(ZOMStrings8, GetLength8AndSeparators) {
  // Needed for the null call: it returns 0 just as an empty text would, so the recorded error is
  // what tells the two apart.
  zomtest::RecordingContext context;
  EXPECT_EQ(ZOMStrings_GetLength8("abcd"), 4u);
  EXPECT_EQ(ZOMStrings_GetLength8(nullptr), 0u);
  EXPECT_EQ(context.errors().onlyCode(), 0xC016000Fu);
  EXPECT_EQ(ZOMStrings_IsSeparator('/'), 1);
  EXPECT_EQ(ZOMStrings_IsSeparator('\\'), 1);
  EXPECT_EQ(ZOMStrings_IsSeparator(':'), 0);
  EXPECT_EQ(ZOMStrings_IsSeparator('\0'), 0);
}

TEST(ZOMStrings16, NumbersEndAtTheFirstUnitOutsideAscii) {
  struct Case {
    const char* name;
    std::u16string text;
    ZOMStatus expected;
    int32_t value;
  };
  const Case cases[] = {
      {"dotless i is no digit", u"12\u0131", ZOM_SUCCESS, 12},
      {"only a dotless i", u"\u0131", 0xC0160005, 0},
      {"fullwidth digit", u"\uFF11", 0xC0160005, 0},
      {"unit whose low byte is 0", u"4\u01005", ZOM_SUCCESS, 4},
      {"ideographic space", u"\u30007", 0xC0160005, 0},
  };
  for (const Case& c : cases) {
    int32_t value = 99;
    EXPECT_EQ(ZOMStrings_ToInt16(c.text.c_str(), &value, 10), c.expected) << c.name;
    EXPECT_EQ(value, c.value) << c.name;
  }
}

TEST(ZOMStrings16, LongNumberTextsParse) {
  int32_t value = 0;
  // 302 units, all of them digits: the leading zeros add nothing to the value, but a short fixed
  // buffer would lose the 42 at the end. The 200 blanks below do the same for skipped space.
  EXPECT_EQ(ZOMStrings_ToInt16((std::u16string(300, u'0') + u"42").c_str(), &value, 10),
            ZOM_SUCCESS);
  EXPECT_EQ(value, 42);
  EXPECT_EQ(ZOMStrings_ToLong16((std::u16string(200, u' ') + u"-17").c_str(), &value, 10),
            ZOM_SUCCESS);
  EXPECT_EQ(value, -17);
}

}  // namespace
