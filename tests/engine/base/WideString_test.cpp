/*
 * Checks a growable UTF-16 string that keeps a buffer, a length and a capacity, where the capacity
 * leaves out the terminator. The tests follow the buffer through growth, insertion, replacement,
 * case conversion and change of owner, and compare the capacity as well as the text, because
 * growth is exact. Several tests pass pointers into the string's own buffer, which must still give
 * the right text when that buffer is moved or overwritten.
 */
#include "WideString.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

namespace {

using std::u16string;

// Uses the length and not the first NUL, so embedded NULs take part in the comparison. A string
// without a buffer counts as empty.
u16string textOf(const WideString& s) {
  return s.data() == nullptr ? u"" : u16string(s.data(), s.length());
}

TEST(WideString, DefaultStringHasNoBuffer) {
  WideString s;
  EXPECT_EQ(s.text(), nullptr);
  EXPECT_EQ(s.length(), 0u);
  EXPECT_EQ(s.capacity(), 0u);
  EXPECT_TRUE(s.isEmpty());
  // None of these calls may need a buffer. With a capacity of 0 even setLength(5) leaves the
  // length at 0.
  s.clear();
  s.setLength(5);
  s.updateLength();
  s.release();
  EXPECT_EQ(s.text(), nullptr);
  EXPECT_EQ(s.length(), 0u);
}

TEST(WideString, AppendGrowsExactly) {
  WideString s;
  EXPECT_TRUE(s.append(nullptr, 0)) << "a count of 0 succeeds even without a text";
  EXPECT_EQ(s.text(), nullptr) << "and allocates nothing";
  EXPECT_FALSE(s.append(static_cast<const char16_t*>(nullptr)));
  EXPECT_TRUE(s.append(u"abc"));
  EXPECT_EQ(s.capacity(), 3u);
  // The full buffer of 3 grows to just 4, so appending unit by unit reallocates each time unless
  // room was reserved.
  EXPECT_TRUE(s.append(u'd'));
  EXPECT_EQ(s.capacity(), 4u) << "no geometric growth";
  EXPECT_TRUE(s.append(u"efgh", 2));
  EXPECT_EQ(textOf(s), u"abcdef");
  EXPECT_EQ(s.capacity(), 6u);
  EXPECT_EQ(s.data()[s.length()], 0) << "NUL-terminated";
}

TEST(WideString, Construction) {
  // A count of 0 does not mean an empty text here, unlike in append, where it adds nothing.
  EXPECT_EQ(textOf(WideString(u"hello", 0)), u"hello") << "count 0 copies up to the NUL";
  EXPECT_EQ(textOf(WideString(u"hello", 2)), u"he");
  // A size argument reserves room for that many units and leaves the string empty.
  const WideString sized(size_t{10});
  EXPECT_EQ(sized.length(), 0u);
  EXPECT_EQ(sized.capacity(), 10u);
  const WideString original(u"copy");
  const WideString copy(original);
  EXPECT_EQ(textOf(copy), u"copy");
  // Each string owns its buffer; sharing one would let a change or release in one string affect
  // the other.
  EXPECT_NE(copy.data(), original.data());
  EXPECT_EQ(textOf(WideString(static_cast<const char16_t*>(nullptr))), u"");
}

TEST(WideString, AssignmentForms) {
  WideString s(u"old text");
  // The old text is gone although the call reports false, so a failed assignment is no way to keep
  // it.
  EXPECT_FALSE(s.assign(static_cast<const char16_t*>(nullptr))) << "null source";
  EXPECT_TRUE(s.isEmpty());
  EXPECT_TRUE(s.assign(u"new"));
  EXPECT_EQ(textOf(s), u"new");
  EXPECT_TRUE(s.assign(u"abcdef", 3));
  EXPECT_EQ(textOf(s), u"abc");
  WideString other(u"other");
  s = other;
  EXPECT_EQ(textOf(s), u"other");
  s = u"literal";
  EXPECT_EQ(textOf(s), u"literal");
  WideString empty;
  EXPECT_TRUE(s.assign(empty)) << "assigning an empty string succeeds";
  EXPECT_TRUE(s.isEmpty());
}

// The source of each call lies in the buffer being changed, so it has to stay readable until it
// has been used. The steps build on each other: abcabc from its third unit gives cabc, and
// inserting that into itself after the first unit gives c, cabc, abc.
TEST(WideString, SourcesInsideTheOwnBufferAreSafe) {
  WideString s(u"abc");
  const WideString& same = s;
  s = same;
  EXPECT_EQ(textOf(s), u"abc") << "self-assignment keeps the text";
  EXPECT_TRUE(s.append(s));
  EXPECT_EQ(textOf(s), u"abcabc");
  EXPECT_TRUE(s.assign(s.data() + 2));
  EXPECT_EQ(textOf(s), u"cabc");
  EXPECT_TRUE(s.insert(1, s, 0));
  EXPECT_EQ(textOf(s), u"ccabcabc");
  EXPECT_TRUE(s.assignUpper(s));
  EXPECT_EQ(textOf(s), u"CCABCABC");
  WideString sharp(u"\u00DF\u00DF");
  // Both units double, so the target needs more room than the source buffer has while the source
  // is still being read.
  EXPECT_TRUE(sharp.assignUpper(sharp.data()));
  EXPECT_EQ(textOf(sharp), u"SSSS");
  WideString replace(u"xax");
  // The find text is ax and the replacement xax, both read from the string itself. The x in front
  // stays and the match becomes xax, giving xxax.
  EXPECT_EQ(replace.replaceAll(replace.data() + 1, replace.data()), 1u) << "ax becomes xax";
  EXPECT_EQ(textOf(replace), u"xxax");
}

struct InsertCase {
  const char* name;
  u16string text;
  // A 0 leaves the buffer as the constructor made it, which for these texts is full.
  size_t reserve;
  size_t position;
  u16string inserted;
  size_t extra;
  bool ok;
  u16string result;
  size_t capacity;
};

// A buffer that is too small grows to length + count + extra, here 4 + 2 + 5 = 11. With 10 units
// reserved the 6 needed already fit, so extra is ignored and the capacity stays. A refused insert
// changes neither text nor capacity.
TEST(WideString, InsertFollowsTheGrowthRule) {
  const InsertCase cases[] = {
      {"into a full buffer grows by count and extra", u"abcd", 0, 2, u"XY", 5, true, u"abXYcd",
       4 + 2 + 5},
      {"into room moves the tail in place", u"abcd", 10, 1, u"XY", 5, true, u"aXYbcd", 10},
      {"at the length appends", u"abc", 0, 3, u"d", 0, true, u"abcd", 4},
      {"at the start", u"abc", 0, 0, u"z", 1, true, u"zabc", 5},
      {"into an empty string", u"", 0, 0, u"new", 2, true, u"new", 5},
      {"past the length is refused", u"abc", 0, 4, u"d", 0, false, u"abc", 3},
      {"a count of 0 is refused", u"abc", 0, 1, u"", 0, false, u"abc", 3},
  };
  for (const InsertCase& c : cases) {
    SCOPED_TRACE(c.name);
    WideString s(c.text.c_str());
    if (c.reserve != 0) {
      ASSERT_NE(s.reserve(c.reserve), nullptr);
    }
    EXPECT_EQ(s.insert(c.position, c.inserted.c_str(), c.inserted.size(), c.extra), c.ok);
    EXPECT_EQ(textOf(s), c.result);
    EXPECT_EQ(s.capacity(), c.capacity);
  }
  WideString s(u"ac");
  EXPECT_TRUE(s.insert(1, u'b', 0));
  EXPECT_FALSE(s.insert(0, static_cast<const char16_t*>(nullptr), 1, 0));
  EXPECT_EQ(textOf(s), u"abc");
}

// Shared by two tests that read second differently: for erase it is a count, for cropToRange the
// end of the range, which is not included.
struct RangeCase {
  const char* name;
  size_t first;
  size_t second;
  bool ok;
  u16string result;
};

TEST(WideString, EraseRanges) {
  // A position equal to the length is refused even for a count of 0. In the last row 1 + SIZE_MAX
  // wraps to 0, so a limit check that added the two would let it through.
  const RangeCase cases[] = {
      {"middle", 1, 2, true, u"adef"},
      {"to the end", 3, 3, true, u"abc"},
      {"nothing at a valid position", 2, 0, true, u"abcdef"},
      {"everything", 0, 6, true, u""},
      {"position at the length", 6, 0, false, u"abcdef"},
      {"past the end", 4, 3, false, u"abcdef"},
      {"huge count", 1, SIZE_MAX, false, u"abcdef"},
  };
  for (const RangeCase& c : cases) {
    WideString s(u"abcdef");
    EXPECT_EQ(s.erase(c.first, c.second), c.ok) << c.name;
    EXPECT_EQ(textOf(s), c.result) << c.name;
  }
}

TEST(WideString, CropRanges) {
  const RangeCase cases[] = {
      {"whole string is kept unmoved", 0, 6, true, u"abcdef"},
      {"inner range moves to the front", 2, 4, true, u"cd"},
      {"tail", 5, 6, true, u"f"},
      {"empty range is refused", 3, 3, false, u"abcdef"},
      {"reversed range is refused", 4, 2, false, u"abcdef"},
      {"end past the length is refused", 0, 7, false, u"abcdef"},
  };
  for (const RangeCase& c : cases) {
    WideString s(u"abcdef");
    // Cropping works inside the existing buffer, for accepted and refused ranges alike, so the
    // pointer must not change.
    const char16_t* before = s.data();
    EXPECT_EQ(s.cropToRange(c.first, c.second), c.ok) << c.name;
    EXPECT_EQ(textOf(s), c.result) << c.name;
    EXPECT_EQ(s.data(), before) << c.name << ": the buffer stays";
  }
}

struct ReplaceCase {
  const char* name;
  u16string text;
  // Plain pointers, unlike the other texts, so that rows can pass null.
  const char16_t* find;
  const char16_t* replacement;
  size_t count;
  u16string result;
};

// Matches are taken from left to right without overlap, so aaaa holds two of aa and aaa one with
// an a left over. Inserted text is not searched again; otherwise replacing a by aa would not end.
// Null or empty find text and a null replacement count 0 and leave the text alone.
TEST(WideString, ReplaceAll) {
  const ReplaceCase cases[] = {
      {"four a's give two matches", u"aaaa", u"aa", u"b", 2, u"bb"},
      {"three a's give one", u"aaa", u"aa", u"b", 1, u"ba"},
      {"longer replacement", u"a-b-c", u"-", u"<->", 2, u"a<->b<->c"},
      {"replacement containing the find text", u"aXa", u"a", u"aa", 2, u"aaXaa"},
      {"delete", u"one two", u" ", u"", 1, u"onetwo"},
      {"no match", u"abc", u"x", u"y", 0, u"abc"},
      {"empty find text", u"abc", u"", u"y", 0, u"abc"},
      {"null find", u"abc", nullptr, u"y", 0, u"abc"},
      {"null replacement", u"abc", u"a", nullptr, 0, u"abc"},
      {"empty string", u"", u"a", u"b", 0, u""},
      {"match at the very end", u"xxab", u"ab", u"c", 1, u"xxc"},
  };
  for (const ReplaceCase& c : cases) {
    SCOPED_TRACE(c.name);
    WideString s(c.text.c_str());
    EXPECT_EQ(s.replaceAll(c.find, c.replacement), c.count);
    EXPECT_EQ(textOf(s), c.result);
  }
}

TEST(WideString, ReplaceAllGrowsOnceToTheFinalLength) {
  WideString s(u"a.b.c.d");
  EXPECT_EQ(s.replaceAll(u".", u"..."), 3u);
  EXPECT_EQ(textOf(s), u"a...b...c...d");
  // The length is 7 + 3 * 2 = 13. An equal capacity means that the buffer was sized for all
  // matches together, without spare room.
  EXPECT_EQ(s.capacity(), s.length());
}

TEST(WideString, ReplaceAllContinuesPastEmbeddedNul) {
  const char16_t text[] = {u'a', u'b', 0, u'a', u'b'};
  // The count is needed to take in the NUL. Searching by length finds the match behind it, and two
  // matches that each lose one unit leave 5 - 2 = 3.
  WideString s(text, 5);
  EXPECT_EQ(s.replaceAll(u"ab", u"x"), 2u);
  EXPECT_EQ(s.length(), 3u);
  EXPECT_EQ(u16string(s.data(), 3), u16string(u"x\0x", 3));
}

// Results are indexes from the start of the string, or -1. The start given to findLastChar is a
// lower bound: from 0 the last a is at 3, and from 4 on there is none.
TEST(WideString, Searches) {
  const WideString s(u"abcabc");
  const struct {
    const char* name;
    int32_t got;
    int32_t expected;
  } cases[] = {
      {"find", s.find(u"ca", 0), 2},
      {"find from start", s.find(u"abc", 1), 3},
      {"find missing", s.find(u"x", 0), -1},
      {"find null", s.find(nullptr, 0), -1},
      {"find start at the length", s.find(u"a", 6), -1},
      {"findChar", s.findChar(u'c', 0), 2},
      {"findChar from", s.findChar(u'c', 3), 5},
      {"findLastChar", s.findLastChar(u'a', 0), 3},
      {"findLastChar only from start on", s.findLastChar(u'a', 4), -1},
      {"findLastChar past the end", s.findLastChar(u'a', 9), -1},
      {"empty string", WideString().findChar(u'a', 0), -1},
  };
  for (const auto& c : cases) EXPECT_EQ(c.got, c.expected) << c.name;
}

TEST(WideString, TruncateAndTrim) {
  WideString s(u"abcdef");
  // Truncating to the present length reports false, because nothing is cut off.
  EXPECT_FALSE(s.truncate(6));
  EXPECT_TRUE(s.truncate(4));
  EXPECT_EQ(textOf(s), u"abcd");

  WideString dots(u"end...");
  EXPECT_EQ(dots.trimTrailing(u'.'), 3u);
  EXPECT_EQ(textOf(dots), u"end");
  EXPECT_EQ(WideString().trimTrailing(u'.'), 0u);

  WideString spaced(u"\u3000 \tword \u3000");
  // The ideographic space U+3000 counts as white space along with space and tab: three units go at
  // the front and two at the back.
  EXPECT_EQ(spaced.trimLeadingSpace(), 3u);
  EXPECT_EQ(spaced.trimTrailingSpace(), 2u);
  EXPECT_EQ(textOf(spaced), u"word");

  WideString blank(u" \t\u3000");
  EXPECT_EQ(blank.trimLeadingSpace(), 3u) << "only white space empties the string";
  EXPECT_TRUE(blank.isEmpty());
}

TEST(WideString, CaseConversion) {
  WideString sharp(u"stra\u00DFe");
  ASSERT_TRUE(sharp.toUpper());
  EXPECT_EQ(textOf(sharp), u"STRASSE");
  // The source had 6 units, so the conversion could not stay in its buffer.
  EXPECT_EQ(sharp.capacity(), 7u) << "a lengthened text gets a buffer of exactly its length";

  WideString greek(u"\u039F\u0394\u039F\u03A3");
  ASSERT_TRUE(greek.toLower());
  EXPECT_EQ(textOf(greek), u"\u03BF\u03B4\u03BF\u03C2");

  WideString empty;
  EXPECT_TRUE(empty.toUpper());

  WideString s(u"keep");
  // Unlike assign, which reports false for null, the converting form empties the string and
  // reports success.
  EXPECT_TRUE(s.assignUpper(static_cast<const char16_t*>(nullptr)));
  EXPECT_TRUE(s.isEmpty()) << "a null source clears";
  EXPECT_TRUE(s.assignLower(u"MiXeD", 3));
  EXPECT_EQ(textOf(s), u"mix");
  EXPECT_TRUE(s.assignUpper(WideString(u"\u00DFa")));
  EXPECT_EQ(textOf(s), u"SSA");
}

TEST(WideString, BufferOwnership) {
  // Four units and a terminator at two bytes each make 10.
  EXPECT_EQ(WideString::bufferBytes(4), 10u);
  // Both results agree with rounding up to whole units and adding one: 7 and 8 bytes each give 4 +
  // 1.
  EXPECT_EQ(WideString::unitsForBytes(7), 5u);
  EXPECT_EQ(WideString::unitsForBytes(8), 5u);
  WideString s;
  ASSERT_NE(s.reserveBytes(7), nullptr);
  EXPECT_EQ(s.capacity(), 5u);

  s = u"owned";
  // Ownership passes to the caller and the string is left without a buffer. Nothing is freed here
  // because adoptBuffer passes it on to the next string.
  char16_t* buffer = s.detachBuffer();
  EXPECT_EQ(s.text(), nullptr);
  EXPECT_EQ(u16string(buffer), u"owned");
  WideString adopter(u"old");
  // The number is the length of the text, and the capacity is taken from it as well.
  adopter.adoptBuffer(buffer, 5);
  EXPECT_EQ(textOf(adopter), u"owned");
  EXPECT_EQ(adopter.capacity(), 5u);

  // Writing through the pointer does not change the stored length; updateLength counts again up to
  // the NUL now at index 2.
  adopter.text()[2] = 0;
  adopter.updateLength();
  EXPECT_EQ(adopter.length(), 2u);
  adopter.setLength(99);
  EXPECT_EQ(adopter.length(), 5u) << "clamped to the capacity";
  // Provides new room and drops the text, so it is no substitute for reserve when the content
  // matters.
  EXPECT_TRUE(adopter.allocate(20));
  EXPECT_EQ(adopter.length(), 0u);
  EXPECT_EQ(adopter.capacity(), 20u);
}

}  // namespace
