// Prefix ranges and completions of a compressed dictionary: the exact-word cases as a table, the
// ranges of random prefixes against a scan of every word, spelling variants, elision words and the
// Korean stroke and initial-consonant queries.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <random>
#include <set>
#include <string>

#include "DictionaryFixtures.h"
#include "Hangul.h"
#include "engine/dictionary/CompressedDictionary.h"

namespace dictionarytest {
namespace {

constexpr uint8_t kNormal = 0x02;
constexpr uint8_t kCapital = kWordCapitalWord;
constexpr uint8_t kForced = kWordForceFirstUpper;

std::u16string jamo(const char16_t* syllables) {
  char16_t out[256];
  EXPECT_EQ(hangulDecomposeSyllables(syllables, out), 1);
  return out;
}

class PrefixRangeTest : public testing::Test {
 protected:
  void SetUp() override {
    Source source;
    source.header = header();
    source.words = {{u"a", kNormal},   {u"ab", kNormal},  {u"abc", kNormal},  {u"abcd", kNormal},
                    {u"abd", kNormal}, {u"ac", kNormal},  {u"ad", kCapital},  {u"ade", kNormal},
                    {u"b", kForced},   {u"bat", kNormal}, {u"cat", kCapital}, {u"cats", kNormal},
                    {u"cb", kNormal}};
    for (char16_t c = u'a'; c <= u'y'; ++c)
      source.words.push_back({u"do" + std::u16string(1, c), kNormal});
    image_ = buildImage(source);
    dictionary_ = files_.load(image_.bytes);
  }
  std::u16string word(WordId id) { return wordAt(*dictionary_, id); }

  DictionaryFiles files_;
  Image image_;
  std::unique_ptr<CompressedDictionary> dictionary_;
};

TEST_F(PrefixRangeTest, ExactWordCases) {
  struct Case {
    const char16_t* text;
    int32_t includeExact;
    int32_t firstOnly;
    EngineResult result;
    const char16_t* first;
    const char16_t* last;
    uint8_t exact;
  } cases[] = {
      // A normal block word is left out of its range unless it is included.
      {u"a", 0, 0, 1, u"ab", u"ade", 1},
      {u"a", 1, 0, 1, u"a", u"ade", 1},
      // A forced block word is no exact match and stays in.
      {u"b", 0, 0, 1, u"b", u"bat", 0},
      // The sub-block's own word as its only entry: nothing left.
      {u"ac", 0, 0, kResultNotFound, nullptr, nullptr, 1},
      {u"ac", 1, 0, 1, u"ac", u"ac", 1},
      {u"ab", 0, 0, 1, u"abc", u"abd", 1},
      {u"ad", 0, 0, 1, u"ad", u"ade", 0},
      // A longer word in capitals sets exact and stays in the range.
      {u"cat", 0, 0, 1, u"cat", u"cats", 1},
      {u"abc", 0, 0, 1, u"abcd", u"abcd", 1},
      {u"abc", 1, 0, 1, u"abc", u"abcd", 1},
      {u"abd", 0, 0, kResultNotFound, nullptr, nullptr, 1},
      {u"ab", 1, 1, 1, u"ab", u"abd", 1},  // first only shortens ranges of three units or more
      {u"abc", 1, 1, 1, u"abc", u"abc", 1},
      {u"abz", 0, 0, kResultNotFound, nullptr, nullptr, 0},
      {u"x", 0, 0, kResultNotFound, nullptr, nullptr, 0},
      {u"ca", 0, 0, 1, u"cat", u"cats", 0},
      // In a sub-block of more than twenty entries, early and late ones.
      {u"doa", 1, 0, 1, u"doa", u"doa", 1},
      {u"doy", 0, 0, kResultNotFound, nullptr, nullptr, 1},
      {u"dox", 1, 0, 1, u"dox", u"dox", 1},
      {u"do", 1, 0, 1, u"doa", u"doy", 0},
  };
  for (const Case& c : cases) {
    const size_t n = std::char_traits<char16_t>::length(c.text);
    SCOPED_TRACE(testing::Message() << std::string(c.text, c.text + n) << " include "
                                    << c.includeExact << " firstOnly " << c.firstOnly);
    WordId first = 0;
    WordId last = 0;
    uint8_t exact = 0;
    ASSERT_EQ(
        dictionary_->findPrefixRange(c.text, n, &first, &last, c.includeExact, c.firstOnly, &exact),
        c.result);
    EXPECT_EQ(exact, c.exact);
    if (c.result != kResultSuccess) continue;
    EXPECT_EQ(word(first), c.first);
    EXPECT_EQ(word(last), c.last);
  }
}

TEST_F(PrefixRangeTest, ArgumentsAndState) {
  WordId first = 0;
  WordId last = 0;
  EXPECT_EQ(dictionary_->findPrefixRange(nullptr, 1, &first, &last, 1, 0, nullptr),
            kResultBadArgument);
  EXPECT_EQ(dictionary_->findPrefixRange(u"a", 0, &first, &last, 1, 0, nullptr),
            kResultBadArgument);
  CompressedDictionary unopened;
  EXPECT_EQ(unopened.findPrefixRange(u"a", 1, &first, &last, 1, 0, nullptr), kResultNotInitialised);
}

// hasPrefix reads the given units only: the text is const, need not end there, and the unit
// after it is not touched.
TEST_F(PrefixRangeTest, HasPrefixReadsOnlyTheGivenUnits) {
  const std::u16string text = u"abcQ";
  uint32_t flags = 7;
  EXPECT_EQ(dictionary_->hasPrefix(text.data(), 3, &flags), kResultSuccess);
  EXPECT_EQ(flags, 0u);
  EXPECT_EQ(dictionary_->hasPrefix(text.data(), 4, &flags), kResultNotFound);
  EXPECT_EQ(text, u"abcQ");
  EXPECT_EQ(dictionary_->hasPrefix(u"ac", 2, nullptr), kResultSuccess);
}

TEST_F(PrefixRangeTest, CapitalOrForcedEntries) {
  uint32_t block = 0;
  uint32_t subBlock = 0;
  WordId id = 0;
  ASSERT_EQ(dictionary_->findWord(u"ad", &id), kResultSuccess);
  ASSERT_EQ(dictionary_->locateEntry(id, &block, &subBlock), kResultSuccess);
  EXPECT_EQ(dictionary_->isCapitalOrForcedEntry(block, subBlock, 0), 1);  // "ad"
  EXPECT_EQ(dictionary_->isCapitalOrForcedEntry(block, subBlock, 1), 0);  // "ade"
  EXPECT_EQ(dictionary_->isCapitalOrForcedEntry(block, subBlock, 2), 0);  // none
  ASSERT_EQ(dictionary_->findWord(u"cats", &id), kResultSuccess);
  ASSERT_EQ(dictionary_->locateEntry(id, &block, &subBlock), kResultSuccess);
  EXPECT_EQ(dictionary_->isCapitalOrForcedEntry(block, subBlock, 0), 1);  // "cat", no "ca"
  EXPECT_EQ(dictionary_->isCapitalOrForcedEntry(block, 99, 0), 0);
}

TEST_F(PrefixRangeTest, SplitByLength) {
  WordId first = 0;
  WordId last = 0;
  ASSERT_EQ(dictionary_->findPrefixRangeAll(u"a", 1, &first, &last, 1, nullptr), kResultSuccess);
  std::vector<WordIdRange> runs;
  ASSERT_EQ(dictionary_->splitWordIdRangesByLength(3, {{first, last}}, &runs), kResultSuccess);
  std::vector<std::u16string> words;
  for (const WordIdRange& run : runs) words.push_back(word(run.first) + u".." + word(run.last));
  // a ab abc | abcd | abd ac ad ade
  EXPECT_EQ(words, (std::vector<std::u16string>{u"a..abc", u"abd..ade"}));
  std::vector<WordIdRange> fromPrefixes;
  ASSERT_EQ(dictionary_->splitRangesByLength(3, {{{u'a', 0, 0, 0}, first, last}}, &fromPrefixes),
            kResultSuccess);
  EXPECT_EQ(expand(fromPrefixes), expand(runs));
}

// Random words over a small alphabet, so that sub-blocks hold many words and prefixes share much.
struct RandomDictionary {
  std::vector<Word> words;
  Image image;
};

RandomDictionary randomWords(uint32_t seed, const std::u16string& alphabet, size_t count) {
  std::mt19937 random(seed);
  std::uniform_int_distribution<size_t> letter(0, alphabet.size() - 1);
  std::uniform_int_distribution<size_t> length(1, 7);
  std::uniform_int_distribution<int> kind(0, 9);
  std::set<std::u16string> seen;
  RandomDictionary result;
  while (result.words.size() < count) {
    std::u16string text;
    for (size_t n = length(random); n > 0; --n) text += alphabet[letter(random)];
    if (!seen.insert(text).second) continue;
    const int k = kind(random);
    result.words.push_back({text, static_cast<uint8_t>(k == 0   ? kCapital
                                                       : k == 1 ? kForced
                                                                : kNormal)});
  }
  return result;
}

bool startsWith(const std::u16string& word, const std::u16string& prefix) {
  return word.size() >= prefix.size() && std::equal(prefix.begin(), prefix.end(), word.begin());
}

// The range a scan of every entry gives, with the exact-word rules of each prefix length.
struct Expected {
  EngineResult result;
  std::vector<WordId> ids;
  uint8_t exact;
};

Expected scanPrefix(const Image& image, const std::u16string& prefix, int32_t includeExact) {
  Expected expected = {kResultNotFound, {}, 0};
  size_t exactPosition = SIZE_MAX;
  for (size_t i = 0; i < image.entries.size(); ++i) {
    if (!startsWith(image.entries[i].text, prefix)) continue;
    if (image.entries[i].text == prefix) exactPosition = expected.ids.size();
    expected.ids.push_back(makeWordId(static_cast<uint32_t>(i + 1), 2));
  }
  if (exactPosition != SIZE_MAX) {
    const uint8_t attribute = image.entries[wordIdIndex(expected.ids[exactPosition]) - 1].attribute;
    const bool normal = (attribute & (kCapital | kForced)) == 0;
    if (normal || prefix.size() >= 3) expected.exact = 1;
    if (normal && includeExact != 1) expected.ids.erase(expected.ids.begin());
  }
  if (!expected.ids.empty()) expected.result = kResultSuccess;
  return expected;
}

std::vector<std::u16string> randomPrefixes(const RandomDictionary& source,
                                           const std::u16string& alphabet, uint32_t seed,
                                           size_t count) {
  std::mt19937 random(seed);
  std::uniform_int_distribution<size_t> pickWord(0, source.words.size() - 1);
  std::uniform_int_distribution<size_t> letter(0, alphabet.size() - 1);
  std::vector<std::u16string> prefixes;
  for (size_t i = 0; i < count; ++i) {
    const std::u16string& word = source.words[pickWord(random)].text;
    std::u16string prefix = word.substr(0, 1 + i % word.size());
    if (i % 5 == 0) prefix += alphabet[letter(random)];  // sometimes past any word
    prefixes.push_back(prefix);
  }
  return prefixes;
}

// A dictionary of 3000 random words, opened.
struct RandomDictionaryFile {
  RandomDictionaryFile(uint32_t seed, const std::u16string& alphabet,
                       std::vector<std::pair<char16_t, std::u16string>> rows = {})
      : source(randomWords(seed, alphabet, 3000)) {
    Source dictionarySource;
    dictionarySource.header = header();
    dictionarySource.words = source.words;
    dictionarySource.rows = std::move(rows);
    image = buildImage(dictionarySource);
    dictionary = files.load(image.bytes);
  }
  DictionaryFiles files;
  RandomDictionary source;
  Image image;
  std::unique_ptr<CompressedDictionary> dictionary;
};

TEST(PrefixScanTest, RangesAndCompletionsEqualAScanForRandomPrefixes) {
  const std::u16string alphabet = u"abcde";
  RandomDictionaryFile file(11, alphabet);
  const RandomDictionary& source = file.source;
  const Image& image = file.image;
  CompressedDictionary* dictionary = file.dictionary.get();
  for (const std::u16string& prefix : randomPrefixes(source, alphabet, 12, 600)) {
    for (const int32_t includeExact : {0, 1}) {
      SCOPED_TRACE(testing::Message()
                   << std::string(prefix.begin(), prefix.end()) << " include " << includeExact);
      const Expected expected = scanPrefix(image, prefix, includeExact);
      WordId first = 0;
      WordId last = 0;
      uint8_t exact = 0;
      ASSERT_EQ(dictionary->findPrefixRangeAll(prefix.data(), prefix.size(), &first, &last,
                                               includeExact, &exact),
                expected.result);
      EXPECT_EQ(exact, expected.exact);
      if (expected.result == kResultSuccess) {
        EXPECT_EQ(expand({{first, last}}), expected.ids);
      }

      std::vector<WordIdRange> completions;
      exact = 0;
      EXPECT_EQ(dictionary->findCompletions(prefix.data(), prefix.size(), &completions, 0,
                                            static_cast<uint8_t>(includeExact), 0, &exact),
                expected.result);
      EXPECT_EQ(expand(completions), expected.ids);
      std::vector<WordId> ids;
      EXPECT_EQ(
          dictionary->collectPrefixWordIds(prefix.data(), prefix.size(),
                                           static_cast<uint8_t>(includeExact), 0, &ids, &exact),
          expected.result);
      EXPECT_EQ(ids, expected.ids);
    }
  }
}

// With special-character rows every typed unit also stands for its alternatives: the completions
// are the words whose units each equal the typed unit or one of its alternatives.
TEST(PrefixScanTest, VariantCompletionsEqualAScanForRandomPrefixes) {
  RandomDictionaryFile file(21, u"abe\u00E0\u00E1\u00E9",
                            {{u'a', u"\u00E0\u00E1"}, {u'e', u"\u00E9"}});
  const RandomDictionary& source = file.source;
  const Image& image = file.image;
  CompressedDictionary* dictionary = file.dictionary.get();
  const auto matches = [](char16_t typed, char16_t stored) {
    if (typed == stored) return true;
    if (typed == u'a') return stored == u'\u00E0' || stored == u'\u00E1';
    return typed == u'e' && stored == u'\u00E9';
  };
  for (const std::u16string& prefix : randomPrefixes(source, u"abe", 22, 600)) {
    std::u16string typed = prefix;
    for (char16_t& unit : typed) {
      if (unit == u'\u00E0' || unit == u'\u00E1') unit = u'a';
      if (unit == u'\u00E9') unit = u'e';
    }
    SCOPED_TRACE(std::string(typed.begin(), typed.end()));
    std::vector<WordId> expected;
    for (size_t i = 0; i < image.entries.size(); ++i) {
      const std::u16string& text = image.entries[i].text;
      if (text.size() < typed.size()) continue;
      bool all = true;
      for (size_t k = 0; k < typed.size() && all; ++k) all = matches(typed[k], text[k]);
      if (all) expected.push_back(makeWordId(static_cast<uint32_t>(i + 1), 2));
    }
    std::vector<WordIdRange> completions;
    uint8_t exact = 0;
    const EngineResult result =
        dictionary->findCompletions(typed.data(), typed.size(), &completions, 0, 1, 1, &exact);
    EXPECT_EQ(result, expected.empty() ? kResultNotFound : kResultSuccess);
    std::vector<WordId> found = expand(completions);
    std::sort(found.begin(), found.end());
    EXPECT_EQ(found, expected);
    std::vector<WordId> ids;
    dictionary->collectPrefixWordIds(typed.data(), typed.size(), 1, 1, &ids, &exact);
    std::sort(ids.begin(), ids.end());
    EXPECT_EQ(ids, expected);
  }
}

class VariantTest : public testing::Test {
 protected:
  std::unique_ptr<CompressedDictionary> load(
      const char16_t* language, std::vector<Word> words,
      std::vector<std::pair<char16_t, std::u16string>> rows) {
    Source source;
    source.header = header(2, language);
    source.words = std::move(words);
    source.rows = std::move(rows);
    return files_.load(buildImage(source).bytes);
  }
  static std::vector<std::u16string> texts(const std::vector<SpellingVariant>& variants) {
    std::vector<std::u16string> result;
    for (const SpellingVariant& variant : variants) {
      result.push_back(std::u16string(variant.text, variant.length));
    }
    return result;
  }
  DictionaryFiles files_;
};

TEST_F(VariantTest, LigatureAbsorbsTheTypedE) {
  auto dictionary =
      load(u"engUS", {{u"\u00E6ro", kNormal}, {u"aero", kNormal}}, {{u'a', u"\u00E6"}});
  std::vector<SpellingVariant> variants;
  uint8_t fullPrefix = 0;
  ASSERT_EQ(dictionary->collectSpellingVariants(u"aero", 4, &variants, &fullPrefix),
            kResultSuccess);
  EXPECT_EQ(fullPrefix, 1);
  EXPECT_EQ(texts(variants), (std::vector<std::u16string>{u"aero", u"\u00E6ro"}));
  EXPECT_EQ(variants[1].length, 3u);

  dictionary->setSkipLigatureAlternatives(1);
  variants.clear();
  ASSERT_EQ(dictionary->collectSpellingVariants(u"aero", 4, &variants, &fullPrefix),
            kResultSuccess);
  EXPECT_EQ(texts(variants), (std::vector<std::u16string>{u"aero"}));
  dictionary->setSkipLigatureAlternatives(0x100);  // only the low byte counts
  EXPECT_EQ(dictionary->skipsLigatureAlternatives(), 0);
}

TEST_F(VariantTest, NordicLigatureIsALetterOfItsOwn) {
  auto without = load(u"norNO", {{u"\u00E6ro", kNormal}}, {{u'a', u"\u00E6"}});
  std::vector<SpellingVariant> variants;
  uint8_t fullPrefix = 0;
  EXPECT_EQ(without->collectSpellingVariants(u"aero", 4, &variants, &fullPrefix), kResultNotFound);
  EXPECT_TRUE(variants.empty());
  auto with = load(u"norNO", {{u"\u00E6ero", kNormal}}, {{u'a', u"\u00E6"}});
  ASSERT_EQ(with->collectSpellingVariants(u"aero", 4, &variants, &fullPrefix), kResultSuccess);
  EXPECT_EQ(texts(variants), (std::vector<std::u16string>{u"\u00E6ero"}));
  EXPECT_EQ(fullPrefix, 0);
}

TEST_F(VariantTest, ArabicLigaturesAbsorbTheirLetters) {
  // Lam-alef for lam followed by alef; the Allah ligature for alef, lam, lam, heh.
  auto dictionary =
      load(u"araSA", {{u"\uFEFBx", kNormal}, {u"\u0628\uFDF2", kNormal}, {u"\uFDF2", kNormal}},
           {{u'\u0644', u"\uFEFB"}, {u'\u0627', u"\uFDF2"}});
  std::vector<SpellingVariant> variants;
  uint8_t fullPrefix = 0;
  ASSERT_EQ(dictionary->collectSpellingVariants(u"\u0644\u0627x", 3, &variants, &fullPrefix),
            kResultSuccess);
  EXPECT_EQ(texts(variants), (std::vector<std::u16string>{u"\uFEFBx"}));
  variants.clear();
  ASSERT_EQ(dictionary->collectSpellingVariants(u"\u0628\u0627\u0644\u0644\u0647", 5, &variants,
                                                &fullPrefix),
            kResultSuccess);
  EXPECT_EQ(texts(variants), (std::vector<std::u16string>{u"\u0628\uFDF2"}));
  variants.clear();
  ASSERT_EQ(dictionary->collectSpellingVariants(u"\u0627\u0644", 2, &variants, &fullPrefix),
            kResultSuccess);
  EXPECT_EQ(texts(variants), (std::vector<std::u16string>{u"\uFDF2"}));
}

TEST_F(VariantTest, NothingBeginsWithTheTypedCharacter) {
  auto dictionary = load(u"engUS", {{u"bee", kNormal}}, {{u'a', u"\u00E0"}});
  std::vector<SpellingVariant> variants;
  uint8_t fullPrefix = 1;
  EXPECT_EQ(dictionary->collectSpellingVariants(u"ab", 2, &variants, &fullPrefix), kResultNotFound);
  EXPECT_TRUE(variants.empty());
  EXPECT_EQ(fullPrefix, 0);
  const std::u16string tooLong(255, u'b');
  EXPECT_EQ(
      dictionary->collectSpellingVariants(tooLong.data(), tooLong.size(), &variants, &fullPrefix),
      kResultNotFound);
}

TEST_F(VariantTest, ShortPrefixRanges) {
  auto dictionary = load(u"engUS",
                         {{u"aero", kNormal},
                          {u"a\u00E9", kNormal},
                          {u"\u00E0e", kNormal},
                          {u"\u00E6ther", kNormal},
                          {u"bee", kNormal}},
                         {{u'a', u"\u00E0\u00E6"}, {u'e', u"\u00E9"}});
  std::vector<PrefixRange> ranges;
  ASSERT_EQ(dictionary->findShortPrefixRanges(u"ae", 2, &ranges), kResultSuccess);
  std::vector<std::u16string> prefixes;
  for (const PrefixRange& range : ranges) {
    prefixes.push_back(range.prefix);
    EXPECT_EQ(range.first, range.last);
    EXPECT_TRUE(startsWith(wordAt(*dictionary, range.first), range.prefix));
  }
  EXPECT_EQ(prefixes, (std::vector<std::u16string>{u"ae", u"a\u00E9", u"\u00E0e", u"\u00E6"}));
  EXPECT_EQ(dictionary->findShortPrefixRanges(u"aero", 4, &ranges), kResultNotInitialised);
}

TEST_F(VariantTest, ElisionWords) {
  Source source;
  source.header = header();
  source.words = {
      {u"'em", kNormal}, {u"'tis", kNormal}, {u"\u2019twas", kNormal}, {u"tis", kNormal}};
  source.elisions = u"'\u2019";
  auto dictionary = files_.load(buildImage(source).bytes);
  for (int round = 0; round < 2; ++round) {
    std::vector<WordIdRange> ranges;
    ASSERT_EQ(dictionary->elisionWords(&ranges), kResultSuccess);
    ASSERT_EQ(ranges.size(), 2u);
    EXPECT_EQ(wordAt(*dictionary, ranges[0].first), u"'em");
    EXPECT_EQ(wordAt(*dictionary, ranges[0].last), u"'tis");
    EXPECT_EQ(wordAt(*dictionary, ranges[1].first), u"\u2019twas");
  }
  std::vector<WordIdRange> completions;
  EXPECT_EQ(dictionary->findCompletions(u"ti", 2, &completions, 1, 1, 1, nullptr), kResultNotFound);
  EXPECT_TRUE(completions.empty());
  ASSERT_EQ(dictionary->findCompletions(u"'t", 2, &completions, 1, 1, 1, nullptr), kResultSuccess);
  EXPECT_EQ(expand(completions).size(), 1u);

  auto plain = load(u"engUS", {{u"tis", kNormal}}, {});
  std::vector<WordIdRange> none;
  EXPECT_EQ(plain->elisionWords(&none), kResultNotFound);
}

class KoreanTest : public testing::Test {
 protected:
  std::unique_ptr<CompressedDictionary> load(const std::vector<std::u16string>& words) {
    Source source;
    source.header = header(kDictionaryKoreanB, u"korKR");
    for (const std::u16string& word : words) source.words.push_back({word, kNormal});
    return files_.load(buildImage(source).bytes);
  }
  DictionaryFiles files_;
};

// A text ending in a stroke stands for the vowels it can still become; a variant that is a word
// gives its range and sets exact, and without one the text is searched as it is.
TEST_F(KoreanTest, TrailingStroke) {
  auto dictionary = load({jamo(u"보"), jamo(u"보다"), jamo(u"바다"), u"\u3142\u318D\u3131"});
  std::vector<WordIdRange> ranges;
  uint8_t exact = 0;
  ASSERT_EQ(dictionary->findCompletions(u"\u3142\u318D", 2, &ranges, 0, 1, 0, &exact),
            kResultSuccess);
  EXPECT_EQ(exact, 1);
  ASSERT_EQ(ranges.size(), 1u);
  EXPECT_EQ(wordAt(*dictionary, ranges[0].first), jamo(u"보"));
  EXPECT_EQ(wordAt(*dictionary, ranges[0].last), jamo(u"보다"));

  auto noWords = load({jamo(u"바다"), u"\u3142\u318D\u3131"});
  ranges.clear();
  exact = 0;
  ASSERT_EQ(noWords->findCompletions(u"\u3142\u318D", 2, &ranges, 0, 1, 0, &exact), kResultSuccess);
  ASSERT_EQ(ranges.size(), 1u);
  EXPECT_EQ(wordAt(*noWords, ranges[0].first), u"\u3142\u318D\u3131");
}

// Initial-consonant queries: the words whose syllables begin with the typed consonants. One more
// consonant refines the kept ranges, and gives what a fresh dictionary's scan gives.
TEST_F(KoreanTest, ConsonantQueriesRefineLikeAFreshScan) {
  std::vector<std::u16string> words;
  std::mt19937 random(5);
  std::uniform_int_distribution<int> initial(0, 18);
  std::uniform_int_distribution<int> vowel(0, 20);
  std::uniform_int_distribution<int> final(0, 27);
  std::uniform_int_distribution<int> syllables(1, 4);
  std::set<std::u16string> seen;
  while (words.size() < 2000) {
    std::u16string word;
    for (int n = syllables(random); n > 0; --n) {
      // Mostly the initials ㄱ, ㄴ and ㄷ, so that the queries find many words.
      const int l = random() % 3 == 0 ? initial(random) : std::array{0, 2, 3}[random() % 3];
      word += static_cast<char16_t>(0xAC00 + (l * 21 + vowel(random)) * 28 + final(random));
    }
    const std::u16string decomposed = jamo(word.c_str());
    if (seen.insert(decomposed).second) words.push_back(decomposed);
  }
  auto typing = load(words);
  const std::vector<std::u16string> queries = {u"\u3131\u3134", u"\u3131\u3134\u3137",
                                               u"\u3131\u3134\u3137\u3131", u"\u3134\u3137"};
  for (const std::u16string& query : queries) {
    SCOPED_TRACE(std::string(query.begin(), query.end()));
    std::vector<WordIdRange> refined;
    uint8_t exact = 0;
    const EngineResult result =
        typing->findCompletions(query.data(), query.size(), &refined, 0, 1, 0, &exact);
    DictionaryFiles freshFiles;
    Source source;
    source.header = header(kDictionaryKoreanB, u"korKR");
    for (const std::u16string& word : words) source.words.push_back({word, kNormal});
    auto fresh = freshFiles.load(buildImage(source).bytes);
    std::vector<WordIdRange> scanned;
    EXPECT_EQ(fresh->findConsonantRanges(query.data(), query.size(), &scanned), result);
    EXPECT_EQ(expand(refined), expand(scanned));
    // Exactly the words whose initials match the query.
    std::vector<WordId> expected;
    for (size_t i = 0; i < fresh->entryCount(); ++i) {
      const WordId id = makeWordId(static_cast<uint32_t>(i + 1), kDictionaryKoreanB);
      if (hangulMatchConsonantQuery(wordAt(*fresh, id).c_str(), query.data(), query.size()) == 0) {
        expected.push_back(id);
      }
    }
    EXPECT_FALSE(expected.empty());
    EXPECT_EQ(expand(scanned), expected);
    if (result == kResultSuccess) {
      EXPECT_EQ(exact, 1);
    }
  }
  std::vector<WordIdRange> ranges;
  EXPECT_EQ(typing->findConsonantRanges(u"\u3131\u314F", 2, &ranges), kResultNotFound);
  EXPECT_EQ(typing->findConsonantRanges(u"\u3131", 1, &ranges), kResultNotFound);
}

}  // namespace
}  // namespace dictionarytest
