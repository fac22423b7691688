// The generated "ZOMUnicodeData.bin", loaded as the engine loads it, against this test's own
// reading of the Unicode Character Database: case forms, case properties, classes and pairs of
// every BMP unit, the language rules and the comparison without case.
//
// Expected answers: upper and title forms are the full mappings of SpecialCasing.txt (those
// without conditions) where they have one or two units, else the simple mappings; the lower form
// is the simple mapping. IsUpper and IsLower are the properties Uppercase and Lowercase, IsTitle
// the category Lt. The data file departs from these in three documented places, checked as
// such: U+FFFF reads as upper, lower and title case; the titlecase letters keep their simple upper
// mapping; the bracket pair U+298D/U+2990, which encloses another pair, is not paired.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "support/ZOMTestContext.h"
#include "support/ZOMUnicodeTables.h"
#include "zomsystem/zomstrings.h"
#include "zomsystem/zomunicodebinarydata.h"
#include "zomunicodemanager/zomunicode.h"

namespace {

constexpr int32_t kNoLanguage = 0;
constexpr int32_t kTurkish = 2;
constexpr int32_t kGreek = 3;
// One more than the last BMP unit. Loops up to it count in uint32_t, because a char16_t would wrap
// from 0xFFFF to 0 and never end.
constexpr uint32_t kUnits = 0x10000;

// What the database files say about the BMP, read independently of the generator.
struct Ucd {
  // "Cn", unassigned, is the category of code points that the database does not list.
  std::vector<std::string> category = std::vector<std::string>(kUnits, "Cn");
  // The files list only units whose case forms differ from themselves, so each table starts with
  // every unit mapped to itself.
  std::vector<char16_t> upper = identity(), lower = identity(), title = identity();
  std::map<char16_t, std::u16string> fullUpper, fullTitle;
  std::vector<bool> uppercase = std::vector<bool>(kUnits), lowercase = std::vector<bool>(kUnits),
                    whiteSpace = std::vector<bool>(kUnits);
  std::map<char16_t, char16_t> brackets;  // both directions
  std::map<char16_t, char16_t> folding;   // simple case folding

  static std::vector<char16_t> identity() {
    std::vector<char16_t> units(kUnits);
    for (uint32_t u = 0; u < kUnits; ++u) units[u] = static_cast<char16_t>(u);
    return units;
  }
};

// Splits a database file into trimmed fields. Text after '#' is dropped and lines without a ';'
// are skipped. "0041..005A ; Uppercase # L&" becomes {"0041..005A", "Uppercase"}.
std::vector<std::vector<std::string>> records(const std::string& name) {
  std::ifstream in(std::string(IME_UNICODE_DATA_DIR) + "/" + name);
  EXPECT_TRUE(in.good()) << name;
  std::vector<std::vector<std::string>> result;
  std::string line;
  while (std::getline(in, line)) {
    line = line.substr(0, line.find('#'));
    if (line.find(';') == std::string::npos) continue;
    std::vector<std::string> fields;
    // The last field is stored before the loop ends, even when it is empty. UnicodeData.txt often
    // ends a line with ';', and its field 14 is read later without a check of the size.
    for (size_t start = 0;;) {
      const size_t end = line.find(';', start);
      const std::string field = line.substr(start, end - start);
      const size_t first = field.find_first_not_of(' ');
      const size_t last = field.find_last_not_of(' ');
      fields.push_back(first == std::string::npos ? "" : field.substr(first, last - first + 1));
      if (end == std::string::npos) break;
      start = end + 1;
    }
    result.push_back(fields);
  }
  return result;
}

uint32_t code(const std::string& text) { return std::strtoul(text.c_str(), nullptr, 16); }

// Turns "0053 0053" into u"SS". A code beyond the BMP makes the whole result empty, which fullForm
// takes as having no full mapping.
std::u16string codes(const std::string& text) {
  std::u16string result;
  std::stringstream stream(text);
  std::string word;
  while (stream >> word) {
    const uint32_t c = code(word);
    if (c >= kUnits) return u"";  // not a form of BMP units
    result += static_cast<char16_t>(c);
  }
  return result;
}

// Accepts a single code such as "00AA" or a range such as "0041..005A", which gives 26 visits.
// Stopping at kUnits keeps the visitors inside their tables, since the files also list ranges
// beyond the BMP.
template <typename Visit>
void forRange(const std::string& range, Visit visit) {
  const size_t dots = range.find("..");
  const uint32_t first = code(range.substr(0, dots));
  const uint32_t last = dots == std::string::npos ? first : code(range.substr(dots + 2));
  for (uint32_t c = first; c <= last && c < kUnits; ++c) visit(c);
}

// Read once, on first use, and shared by all tests. The simple mappings come from UnicodeData.txt,
// and the other files add full mappings, properties, bracket pairs and foldings.
const Ucd& ucd() {
  static const Ucd data = [] {
    Ucd d;
    uint32_t rangeFirst = 0;
    for (const auto& f : records("UnicodeData.txt")) {
      const uint32_t c = code(f[0]);
      // Large blocks appear as two lines, one marked First and one Last. The first code is
      // remembered, and the Last line then gives its category to everything between: 3400 and 4DBF
      // stand for all units from U+3400 to U+4DBF.
      if (f[1].find("First>") != std::string::npos) rangeFirst = c;
      const uint32_t first = f[1].find("Last>") != std::string::npos ? rangeFirst : c;
      for (uint32_t u = first; u <= c && u < kUnits; ++u) d.category[u] = f[2];
      if (c >= kUnits) continue;
      if (!f[12].empty()) d.upper[c] = static_cast<char16_t>(code(f[12]));
      if (!f[13].empty()) d.lower[c] = static_cast<char16_t>(code(f[13]));
      // An empty title field means the same as the upper form, so the upper form has to be set
      // before this line.
      d.title[c] = f[14].empty() ? d.upper[c] : static_cast<char16_t>(code(f[14]));
    }
    for (const auto& f : records("SpecialCasing.txt")) {
      // Field 4 holds a condition such as a language or Final_Sigma. Those mappings do not apply
      // to a unit on its own, so they are left out here and tested by language further down.
      if ((f.size() > 4 && !f[4].empty()) || code(f[0]) >= kUnits) continue;
      d.fullTitle[static_cast<char16_t>(code(f[0]))] = codes(f[2]);
      d.fullUpper[static_cast<char16_t>(code(f[0]))] = codes(f[3]);
    }
    for (const auto& f : records("DerivedCoreProperties.txt")) {
      if (f[1] == "Uppercase") forRange(f[0], [&](uint32_t c) { d.uppercase[c] = true; });
      if (f[1] == "Lowercase") forRange(f[0], [&](uint32_t c) { d.lowercase[c] = true; });
    }
    for (const auto& f : records("PropList.txt")) {
      if (f[1] == "White_Space") forRange(f[0], [&](uint32_t c) { d.whiteSpace[c] = true; });
    }
    for (const auto& f : records("BidiBrackets.txt")) {
      d.brackets[static_cast<char16_t>(code(f[0]))] = static_cast<char16_t>(code(f[1]));
    }
    for (const auto& f : records("CaseFolding.txt")) {
      // C and S together are the simple folding, one code for one code. The F and T lines give
      // longer or Turkic forms and are skipped.
      if ((f[1] == "C" || f[1] == "S") && code(f[0]) < kUnits) {
        d.folding[static_cast<char16_t>(code(f[0]))] = static_cast<char16_t>(code(f[2]));
      }
    }
    return d;
  }();
  return data;
}

// Takes the full mapping only if it has one or two units. U+00DF gives u"SS", but U+0390 has three
// units in upper case and falls back to its simple mapping, itself.
std::u16string fullForm(const std::map<char16_t, std::u16string>& full, char16_t u,
                        char16_t simple) {
  const auto it = full.find(u);
  if (it != full.end() && !it->second.empty() && it->second.size() <= 2) return it->second;
  return std::u16string(1, simple);
}

// Titlecase letters skip the full mapping. U+1F88 has the full upper form U+1F08 U+0399, yet the
// expected answer is its simple one, U+1F88.
std::u16string expectedUpper(char16_t u) {
  if (ucd().category[u] == "Lt") return std::u16string(1, ucd().upper[u]);
  return fullForm(ucd().fullUpper, u, ucd().upper[u]);
}

std::u16string expectedTitle(char16_t u) { return fullForm(ucd().fullTitle, u, ucd().title[u]); }

// Two units are enough room, since longer forms are not used. The string is built from the count
// because the call returns units and a number, not terminated text.
std::u16string upperOf(char16_t u, int32_t language) {
  char16_t units[2];
  uint64_t count = 0;
  ZOMUnicode_ToUpperChar(u, units, &count, language);
  return std::u16string(units, count);
}

std::u16string titleOf(char16_t u, int32_t language) {
  char16_t units[2];
  uint64_t count = 0;
  ZOMUnicode_ToTitleChar(u, units, &count, language);
  return std::u16string(units, count);
}

std::string hex(uint32_t u) {
  // Room for "U+", up to eight hexadecimal digits and the terminator, 11 characters at most.
  char text[12];
  std::snprintf(text, sizeof text, "U+%04X", u);
  return text;
}

// Collects the units where an answer differs, so that one failure lists a few of them.
class Mismatches {
 public:
  void check(bool same, const char* what, uint32_t u) {
    if (same) return;
    ++count_;
    if (examples_.size() < 12) examples_ += std::string(" ") + what + " " + hex(u);
  }
  ::testing::AssertionResult none() const {
    if (count_ == 0) return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << count_ << " mismatches:" << examples_;
  }

 private:
  uint64_t count_ = 0;
  std::string examples_;
};

// The data file the build generated, loaded into a context as ZOMSystem_Initialize does.
class GeneratedDataTest : public ::testing::Test {
 protected:
  GeneratedDataTest() {
    const std::string directory =
        std::filesystem::path(zomtest::generatedUnicodeDataFile()).parent_path();
    // The loader looks for its file in the context's working directory, so the directory has to be
    // set before the load. The context gets the tables only after they are filled.
    ZOMStrings_Copy8(context_.get()->workingDirectory, kZOMSystemPathCapacity, directory.c_str());
    EXPECT_EQ(ZOMUnicodeData_Load(&data_, nullptr), ZOM_SUCCESS);
    context_.get()->unicodeData = &data_;
  }
  ~GeneratedDataTest() override {
    // Detached before it is freed, so the context never points at released tables.
    context_.get()->unicodeData = nullptr;
    ZOMUnicodeData_Free(&data_, nullptr);
  }

  zomtest::ScopedSystemContext context_;
  ZOMUnicodeData data_{};
};

std::u16string toUpper(const std::u16string& text, int32_t language) {
  // No unit grows beyond two, so twice the length plus a terminator always fits. The '#' filling
  // would show up in the result if the terminator were missing.
  std::u16string buffer(2 * text.size() + 1, u'#');
  EXPECT_EQ(ZOMUnicode_ToUpper16(text.c_str(), text.size(), buffer.data(), buffer.size(), language),
            ZOM_SUCCESS);
  return buffer.c_str();
}

std::u16string toLower(const std::u16string& text, int32_t language) {
  // Lower case is one unit for one unit, so the text's own length and a terminator are enough.
  std::u16string buffer(text.size() + 1, u'#');
  EXPECT_EQ(ZOMUnicode_ToLower16(text.c_str(), text.size(), buffer.data(), buffer.size(), language),
            ZOM_SUCCESS);
  return buffer.c_str();
}

int32_t compareNoCase(const std::u16string& a, const std::u16string& b, int32_t language) {
  // A start value that makes an unwritten result visible, where 0 would look like a match.
  int32_t difference = 12345;
  EXPECT_EQ(ZOMUnicode_CompareNoCase16(a.c_str(), b.c_str(), language, &difference), ZOM_SUCCESS);
  return difference;
}

TEST_F(GeneratedDataTest, EveryBmpUnitHasItsCaseForms) {
  Mismatches mismatches;
  for (uint32_t c = 0; c < kUnits; ++c) {
    const auto u = static_cast<char16_t>(c);
    mismatches.check(upperOf(u, kNoLanguage) == expectedUpper(u), "upper", c);
    mismatches.check(titleOf(u, kNoLanguage) == expectedTitle(u), "title", c);
    mismatches.check(ZOMUnicode_ToLowerChar(u, kNoLanguage) == ucd().lower[c], "lower", c);
    const std::u16string text(1, u);
    uint64_t length = 0;
    ZOMUnicode_UpperLength16(text.c_str(), &length, kNoLanguage);
    // For U+0000 the text is empty, because its only unit is the terminator, and the length cannot
    // be compared with the one-unit form.
    mismatches.check(c == 0 || length == expectedUpper(u).size(), "upper length", c);
  }
  EXPECT_TRUE(mismatches.none());
}

TEST_F(GeneratedDataTest, EveryBmpUnitHasItsCaseProperties) {
  Mismatches mismatches;
  // Stops before U+FFFF, which departs from the database and has its own checks below.
  for (uint32_t c = 0; c < 0xFFFF; ++c) {
    const auto u = static_cast<char16_t>(c);
    // Compares with exactly 1 or 0, so an answer that is merely nonzero fails too.
    mismatches.check(ZOMUnicode_IsUpper(u) == (ucd().uppercase[c] ? 1 : 0), "IsUpper", c);
    mismatches.check(ZOMUnicode_IsLower(u) == (ucd().lowercase[c] ? 1 : 0), "IsLower", c);
    mismatches.check(ZOMUnicode_IsTitle(u) == (ucd().category[c] == "Lt" ? 1 : 0), "IsTitle", c);
  }
  EXPECT_TRUE(mismatches.none());
  // The one entry that tables 1 and 2 must have.
  EXPECT_EQ(ZOMUnicode_IsUpper(0xFFFF) + ZOMUnicode_IsLower(0xFFFF) + ZOMUnicode_IsTitle(0xFFFF),
            3);
  EXPECT_EQ(upperOf(0xFFFF, kNoLanguage), u"\uFFFF");
  EXPECT_EQ(ZOMUnicode_ToLowerChar(0xFFFF, kNoLanguage), 0xFFFF);
}

TEST_F(GeneratedDataTest, EveryBmpUnitHasItsClassAndPair) {
  Mismatches mismatches;
  for (uint32_t c = 0; c < kUnits; ++c) {
    const auto u = static_cast<char16_t>(c);
    const std::string& category = ucd().category[c];
    // The first letter of a category names its group: 'L' stands for Lu, Ll, Lt, Lm and Lo alike.
    // Digits need the full "Nd", because other number categories do not count.
    mismatches.check(ZOMUnicode_IsLetter(u) == (category[0] == 'L'), "letter", c);
    mismatches.check(ZOMUnicode_IsDigit(u) == (category == "Nd"), "digit", c);
    mismatches.check(ZOMUnicode_IsPunctuation(u) == (category[0] == 'P'), "punctuation", c);
    mismatches.check(ZOMUnicode_InTable12(u) == (category[0] == 'S'), "symbol", c);
    mismatches.check(ZOMUnicode_IsSpace(u) == ucd().whiteSpace[c], "space", c);
    mismatches.check(ZOMUnicode_IsControl(u) == (category == "Cc"), "control", c);
    const auto bracket = ucd().brackets.find(u);
    const bool enclosing = c == 0x298D || c == 0x2990;
    // A unit without a partner is its own pair. The two enclosing brackets are expected to behave
    // that way although the database pairs them.
    const char16_t paired = bracket != ucd().brackets.end() && !enclosing ? bracket->second : u;
    mismatches.check(ZOMUnicode_GetPairedChar(u) == paired, "pair", c);
  }
  EXPECT_TRUE(mismatches.none());
}

TEST_F(GeneratedDataTest, ClassesAtTheirRangeBoundaries) {
  // The bits add up when a unit belongs to several classes. U+0009 is both white space, 0x200, and
  // control, 0x400, giving 0x600; U+000A and U+000D add 0x1000 to that. Most cases sit on either
  // side of a range's edge, such as U+0040 and U+0041, where a table that is off by one would
  // show.
  struct Case {
    char16_t unit;
    uint32_t bits;
  } cases[] = {
      {0x0040, 0x40},   {0x0041, 0x10},   {0x005A, 0x10},  {0x005B, 0x40},   {0x0060, 0x80},
      {0x002F, 0x40},   {0x0030, 0x20},   {0x0039, 0x20},  {0x003A, 0x40},   {0x0660, 0x20},
      {0x001F, 0x400},  {0x0020, 0x200},  {0x007E, 0x80},  {0x007F, 0x400},  {0x009F, 0x400},
      {0x00A0, 0x200},  {0x0085, 0x600},  {0x0009, 0x600}, {0x000A, 0x1600}, {0x000D, 0x1600},
      {0x2028, 0x1200}, {0x2029, 0x1200}, {0x200B, 0x80},  {0x3000, 0x200},  {0x3001, 0x40},
      {0x33FF, 0x80},   {0x3400, 0x10},   {0x4DBF, 0x10},  {0x4DC0, 0x80},   {0x4E00, 0x10},
      {0x9FFF, 0x10},   {0xABFF, 0x80},   {0xAC00, 0x10},  {0xD7A3, 0x10},   {0xD7A4, 0x80},
      {0xD800, 0x80},   {0xE000, 0x80},   {0xFFDC, 0x10},  {0xFFFF, 0x80},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(ZOMUnicode_GetCharClass(c.unit), c.bits) << hex(c.unit);
  }
}

// The mappings do not run in a circle: U+1E9E lowers to U+00DF, whose upper form is the two
// letters "SS". That is why the six units of the word grow to seven, and why callers need the
// length before they convert.
TEST_F(GeneratedDataTest, SharpS) {
  EXPECT_EQ(upperOf(0x00DF, kNoLanguage), u"SS");
  EXPECT_EQ(titleOf(0x00DF, kNoLanguage), u"Ss");
  EXPECT_EQ(ZOMUnicode_ToLowerChar(0x00DF, kNoLanguage), 0x00DF);
  EXPECT_EQ(ZOMUnicode_ToLowerChar(0x1E9E, kNoLanguage), 0x00DF);
  EXPECT_EQ(toUpper(u"stra\u00DFe", kNoLanguage), u"STRASSE");
  uint64_t length = 0;
  EXPECT_EQ(ZOMUnicode_UpperLength16(u"stra\u00DFe", &length, kNoLanguage), ZOM_SUCCESS);
  EXPECT_EQ(length, 7u);
  EXPECT_EQ(ZOMUnicode_IsLower(0x00DF), 1);
  EXPECT_EQ(ZOMUnicode_IsUpper(0x1E9E), 1);
}

// Turkish has two separate pairs, i with U+0130 and U+0131 with I. The language therefore changes
// the case forms as well as which words compare equal.
TEST_F(GeneratedDataTest, TurkishDottedAndDotlessI) {
  EXPECT_EQ(upperOf('i', kTurkish), u"\u0130");
  EXPECT_EQ(titleOf('i', kTurkish), u"\u0130");
  EXPECT_EQ(ZOMUnicode_ToLowerChar('I', kTurkish), 0x0131);
  EXPECT_EQ(ZOMUnicode_ToLowerChar(0x0130, kTurkish), 'i');
  EXPECT_EQ(upperOf(0x0131, kTurkish), u"I");
  EXPECT_EQ(toUpper(u"istanbul", kTurkish), u"\u0130STANBUL");
  EXPECT_EQ(toLower(u"ISPARTA \u0130ZM\u0130R", kTurkish), u"\u0131sparta izmir");
  EXPECT_EQ(compareNoCase(u"\u0131s\u0131k", u"ISIK", kTurkish), 0);
  EXPECT_NE(compareNoCase(u"\u0131s\u0131k", u"ISIK", kNoLanguage), 0);
  // Without the language the tables give the standard mappings.
  EXPECT_EQ(upperOf('i', kNoLanguage), u"I");
  EXPECT_EQ(ZOMUnicode_ToLowerChar('I', kNoLanguage), 'i');
  EXPECT_EQ(ZOMUnicode_ToLowerChar(0x0130, kNoLanguage), 'i');
}

TEST_F(GeneratedDataTest, GreekFinalSigmaAndUpperCase) {
  // The last sigma of a word becomes the final form U+03C2, but only in Greek and only after
  // another letter: a sigma on its own gives the ordinary U+03C3.
  EXPECT_EQ(toLower(u"\u039F\u0394\u039F\u03A3", kGreek), u"\u03BF\u03B4\u03BF\u03C2");
  EXPECT_EQ(toLower(u"\u039F\u0394\u039F\u03A3", kNoLanguage), u"\u03BF\u03B4\u03BF\u03C3");
  EXPECT_EQ(toLower(u"\u03A3", kGreek), u"\u03C3");
  // Accents and breathings go, the dialytika stays; a lone eta with tonos keeps it.
  EXPECT_EQ(toUpper(u"\u03BA\u03B1\u03BB\u03B7\u03BC\u03AD\u03C1\u03B1", kGreek),
            u"\u039A\u0391\u039B\u0397\u039C\u0395\u03A1\u0391");
  EXPECT_EQ(toUpper(u"\u03BA\u03B1\u03C6\u03AD", kGreek), u"\u039A\u0391\u03A6\u0395");
  EXPECT_EQ(toUpper(u"\u03BA\u03B1\u03C6\u03AD", kNoLanguage), u"\u039A\u0391\u03A6\u0388");
  EXPECT_EQ(toUpper(u"\u03B1\u0390", kGreek), u"\u0391\u03AA");
  EXPECT_EQ(toUpper(u"\u1F10\u03BD", kGreek), u"\u0395\u039D");
  // As a whole text, the single letter keeps its accent, U+0389. The call for one character sees
  // no surrounding text and drops it, U+0397.
  EXPECT_EQ(toUpper(u"\u03AE", kGreek), u"\u0389");
  EXPECT_EQ(upperOf(0x03AE, kGreek), u"\u0397");
  // Letters with iota subscript keep their standard two-unit form.
  EXPECT_EQ(upperOf(0x1FB3, kGreek), u"\u0391\u0399");
}

TEST_F(GeneratedDataTest, GreekComparisonForms) {
  EXPECT_EQ(compareNoCase(u"\u03BF\u03B4\u03BF\u03C2", u"\u039F\u0394\u039F\u03A3", kGreek), 0);
  EXPECT_NE(compareNoCase(u"\u03BF\u03B4\u03BF\u03C2", u"\u039F\u0394\u039F\u03A3", kNoLanguage),
            0);
  Mismatches mismatches;
  for (const auto& [c, folded] : ucd().folding) {
    // Keeps units that fold to a Greek letter other than their own lower form. U+03D0 is one: it
    // folds to U+03B2 but lowers to itself. Ordinary capitals are skipped, since lowering alone
    // already matches them.
    if (folded < 0x0370 || folded > 0x03FF || folded == ucd().lower[c]) continue;
    const std::u16string unit(1, c);
    // The capital of the folded letter, U+0392 for U+03D0. Greek has to match it with the variant,
    // while the comparison without a language keeps them apart.
    const std::u16string upper(1, ucd().upper[folded]);
    mismatches.check(compareNoCase(unit, std::u16string(1, folded), kGreek) == 0, "form", c);
    mismatches.check(compareNoCase(upper, unit, kGreek) == 0, "upper", c);
    mismatches.check(compareNoCase(unit, upper, kNoLanguage) != 0, "no language", c);
  }
  EXPECT_TRUE(mismatches.none());
}

TEST_F(GeneratedDataTest, CompareWithoutCaseMatchesEveryUnitWithItsLowerForm) {
  Mismatches mismatches;
  // Starts at 1, because a zero unit would end the text before the comparison reached it.
  for (uint32_t c = 1; c < kUnits; ++c) {
    const std::u16string unit(1, static_cast<char16_t>(c));
    const std::u16string lower(1, ucd().lower[c]);
    // The extra letter, in different case on each side, makes sure that the comparison goes on
    // beyond the unit under test.
    mismatches.check(compareNoCase(unit + u"x", lower + u"X", kNoLanguage) == 0, "lower", c);
  }
  EXPECT_TRUE(mismatches.none());
  EXPECT_EQ(compareNoCase(u"Stra\u00DFe", u"STRA\u1E9EE", kNoLanguage), 0);
  // Order also ignores case: by plain unit values 'a', 0x61, would come after 'B', 0x42.
  EXPECT_LT(compareNoCase(u"apple", u"BANANA", kNoLanguage), 0);
}

}  // namespace
