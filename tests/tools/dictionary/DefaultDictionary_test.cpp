// The default dictionaries as the build makes them from data/dictionaries/ and Debian's word
// lists: their headers, sizes, count tables and rows. Their words are read back by the compressed
// dictionary's own tests.
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <map>
#include <set>
#include <sstream>
#include <string>

#include "dictionary/DictionaryDescription.h"
#include "dictionary/DictionaryWriter.h"
#include "support/TempDir.h"

namespace dictionaryfile {
namespace {

using Bytes = std::vector<uint8_t>;

// Reads four bytes, highest first: 00 00 00 03 gives 3. The use of at() makes an image that is too
// short throw instead of being read past its end.
uint32_t u32At(const Bytes& image, size_t offset) {
  return uint32_t{image.at(offset)} << 24 | uint32_t{image.at(offset + 1)} << 16 |
         uint32_t{image.at(offset + 2)} << 8 | image.at(offset + 3);
}

// Text in the header is UTF-16 with the low byte first, the reverse of the integers. A field has a
// fixed width and a shorter text ends at the first zero unit, so the result may hold fewer units
// than asked for.
std::u16string unitsAt(const Bytes& image, size_t offset, size_t units) {
  std::u16string text;
  for (size_t i = 0; i < units; ++i) {
    const char16_t unit =
        static_cast<char16_t>(image.at(offset + 2 * i) | image.at(offset + 2 * i + 1) << 8);
    if (unit == 0) break;
    text.push_back(unit);
  }
  return text;
}

struct CountLine {
  uint32_t index;
  std::string spelling;
  uint32_t count;
};

// Each line holds an index, a spelling and a count, separated by tabs. A file that can't be opened
// gives an empty list, which the comparison with the number of entries then catches; a field that
// is no number makes stoul throw.
std::vector<CountLine> readCounts(const char* path) {
  std::ifstream in(path);
  std::vector<CountLine> lines;
  for (std::string line; std::getline(in, line);) {
    std::istringstream fields(line);
    CountLine parsed;
    std::string index, count;
    std::getline(fields, index, '\t');
    std::getline(fields, parsed.spelling, '\t');
    std::getline(fields, count, '\t');
    parsed.index = static_cast<uint32_t>(std::stoul(index));
    parsed.count = static_cast<uint32_t>(std::stoul(count));
    lines.push_back(parsed);
  }
  return lines;
}

struct Expected {
  const char* file;
  const char* counts;
  uint8_t id;
  std::u16string name;
  std::u16string language;
  uint32_t minWords;
  uint32_t maxWords;
  std::set<uint32_t> countValues;      // empty: any count a word cache keeps (1 to 65535)
  std::vector<std::string> spellings;  // some words the dictionary must hold
};

// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of
// Expected; failures then show the file name rather than the raw bytes of the parameter.
void PrintTo(const Expected& expected, std::ostream* out) { *out << expected.file; }

class DefaultDictionaryTest : public ::testing::TestWithParam<Expected> {};

// Takes the image and the count table of one dictionary and checks them against each other as well
// as against the expected values.
TEST_P(DefaultDictionaryTest, HeaderAndCountTableAgree) {
  const Expected& e = GetParam();
  const std::string file = test::readFile(e.file);
  // The file is stored scrambled; the header fields can be read only after this call.
  const Bytes image = scrambleImage(Bytes(file.begin(), file.end()), 0);
  // An assertion rather than an expectation, because image[8] below is not bounds-checked.
  ASSERT_GE(image.size(), kHeaderBytes);
  EXPECT_EQ(u32At(image, 0), 3u);
  EXPECT_EQ(image[8], e.id);
  // The fields lie end to end: 17 units from byte 9 take 34 bytes and end at 43, where the
  // language starts; its 6 units take 12 bytes and end at 55, where the number of entries starts.
  EXPECT_EQ(unitsAt(image, 9, 17), e.name);
  EXPECT_EQ(unitsAt(image, 43, 6), e.language);
  const uint32_t entries = u32At(image, 55);
  EXPECT_GE(entries, e.minWords);
  EXPECT_LE(entries, e.maxWords);

  const std::vector<CountLine> counts = readCounts(e.counts);
  ASSERT_EQ(counts.size(), entries);
  std::set<std::string> spellings;
  for (size_t i = 0; i < counts.size(); ++i) {
    // Indices start at 1 and have no gaps, so the first line, i = 0, must carry index 1.
    ASSERT_EQ(counts[i].index, i + 1);
    if (e.countValues.empty()) {
      ASSERT_TRUE(counts[i].count >= 1 && counts[i].count <= 65535) << counts[i].spelling;
    } else {
      ASSERT_TRUE(e.countValues.contains(counts[i].count)) << counts[i].spelling;
    }
    spellings.insert(counts[i].spelling);
  }
  for (const std::string& spelling : e.spellings)
    EXPECT_TRUE(spellings.contains(spelling)) << spelling;
}

// The last argument names the tests by dictionary id. Names must be unique within the suite, so
// another dictionary needs a branch of its own there, as anything but id 2 is called Korean.
INSTANTIATE_TEST_SUITE_P(
    Dictionaries, DefaultDictionaryTest,
    ::testing::Values(Expected{IME_ENGLISH_DICTIONARY_FILE,
                               IME_ENGLISH_WORD_COUNTS_FILE,
                               2,
                               u"English (US)",
                               u"engUS",
                               120000,
                               135000,
                               {},
                               {"the", "don't", "NASA", "Paris", "caf\xC3\xA9", "XXY"}},
                      Expected{IME_KOREAN_DICTIONARY_FILE,
                               IME_KOREAN_WORD_COUNTS_FILE,
                               66,
                               u"Korean",
                               u"korKR",
                               330000,
                               420000,
                               {},
                               // 한국, 사람, and the forms 안녕하세요, 감사합니다, 학교에서
                               {"\xED\x95\x9C\xEA\xB5\xAD", "\xEC\x82\xAC\xEB\x9E\x8C", "XXY",
                                "\xEC\x95\x88\xEB\x85\x95\xED\x95\x98\xEC\x84\xB8\xEC\x9A\x94",
                                "\xEA\xB0\x90\xEC\x82\xAC\xED\x95\xA9\xEB\x8B\x88\xEB\x8B\xA4",
                                "\xED\x95\x99\xEA\xB5\x90\xEC\x97\x90\xEC\x84\x9C"}}),
    [](const auto& info) { return info.param.id == 2 ? "English" : "Korean"; });

TEST(DefaultDictionaryTest, EnglishHoldsNoPossessivesAndCountsByUseThenLevel) {
  // The contractions of is, has and us that end like a possessive.
  const std::set<std::string> contractions = {"it's",  "that's",  "there's", "here's", "what's",
                                              "who's", "where's", "how's",   "when's", "why's",
                                              "he's",  "she's",   "let's"};
  // perCount tells how many words share a count, to judge the spread; count gives the count of
  // each spelling.
  std::map<uint32_t, size_t> perCount;
  std::map<std::string, uint32_t> count;
  for (const CountLine& line : readCounts(IME_ENGLISH_WORD_COUNTS_FILE)) {
    if (line.spelling.ends_with("'s")) {
      EXPECT_TRUE(contractions.contains(line.spelling)) << line.spelling;
    }
    ++perCount[line.count];
    count[line.spelling] = line.count;
  }
  // The words the glosses never use keep their level's weight.
  for (uint32_t weight : {64, 32, 12, 8, 3, 2, 1}) EXPECT_GT(perCount[weight], 50u) << weight;
  EXPECT_GT(perCount.size(), 100u) << "the words the glosses use spread over many counts";
  const auto largest = std::max_element(count.begin(), count.end(),
                                        [](auto& a, auto& b) { return a.second < b.second; });
  EXPECT_EQ(largest->first, "the");
  // Each word is more common than the next.
  const char* const order[] = {"the", "that", "this", "hello", "Zoroastrian", "zymurgy"};
  // Compares neighbours only, which is enough to prove the whole order; the bound i + 1 keeps the
  // second index within the array.
  for (size_t i = 0; i + 1 < std::size(order); ++i) {
    EXPECT_GT(count[order[i]], count[order[i + 1]]) << order[i] << " " << order[i + 1];
  }
  EXPECT_LT(count["zymurgy"], 4u) << "below a word a user committed once";
  EXPECT_GT(count["it's"], count["hello"]) << "a contraction counts by its use";
  EXPECT_GT(count["you'll"], count["yours"]) << "and at the level of the word it shortens";
  // Letters and symbols would be offered first whenever a word begins with them; the common
  // short words stay.
  for (const char* word : {"a", "I", "OK", "hi"}) EXPECT_TRUE(count.contains(word)) << word;
  // These checks need contains(): count[word] would insert an absent word with a count of 0.
  for (const char* word : {"t", "b", "Th", "Fe", "lo"}) EXPECT_FALSE(count.contains(word)) << word;
}

TEST(DefaultDictionaryTest, EnglishRowsHoldTheAccentedLettersByBase) {
  const std::string file = test::readFile(IME_ENGLISH_DICTIONARY_FILE);
  const Bytes image = scrambleImage(Bytes(file.begin(), file.end()), 0);
  ASSERT_EQ(image.at(61), 1) << "special-character section present";
  // The integer at byte 66 is the offset of the section within the image. The section holds the
  // number of rows, then for each row its base letter, the number of alternatives and the
  // alternatives, all as 32-bit integers.
  size_t offset = u32At(image, 66);
  std::map<char16_t, std::u16string> rows;
  const uint32_t rowCount = u32At(image, offset);
  offset += 4;
  for (uint32_t r = 0; r < rowCount; ++r) {
    const char16_t base = static_cast<char16_t>(u32At(image, offset));
    const uint32_t alternatives = u32At(image, offset + 4);
    offset += 8;
    // The inner loop moves offset along, so it stands at the next row afterwards: a row with two
    // alternatives takes 8 + 2 * 4 = 16 bytes.
    for (uint32_t a = 0; a < alternatives; ++a, offset += 4) {
      rows[base].push_back(static_cast<char16_t>(u32At(image, offset)));
    }
  }
  EXPECT_EQ(u32At(image, offset), 0u) << "no elision characters";
  // The zero count of elision characters is the last integer of the image. A row read with the
  // wrong length would leave offset elsewhere and fail here.
  EXPECT_EQ(offset + 4, image.size());
  EXPECT_NE(rows[u'e'].find(u'\u00e9'), std::u16string::npos);
  EXPECT_NE(rows[u'n'].find(u'\u00f1'), std::u16string::npos);
  for (const auto& [base, alternatives] : rows) {
    EXPECT_TRUE(base >= u'a' && base <= u'z') << int(base) << ": words are stored in lower case";
  }
}

}  // namespace
}  // namespace dictionaryfile
