/*
 * Loads transliteration tables from files and checks their contents, the refusal of damaged files
 * and the ways words expand into candidates. The first tests compare a loaded table with the
 * description it was written from, then cut or patch the image at offsets reported by the writer.
 * The typed-word tests mix expansions of suggestions with converted candidates. The last group
 * binds a language dictionary, so that the texts of suggestion entries can be turned into the
 * WordIds under which the table keeps its expansions.
 */
#include "engine/cjk/TransliterationTable.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "TrnFixtures.h"
#include "engine/cjk/CjkTypes.h"
#include "engine/install/DictionarySetFixtures.h"
#include "input/SuggestionEntry.h"

namespace {

using trntest::TableFolder;

// A WordId carries the language id in its top byte and the entry index below it, so entry 5 of
// language 52 is 0x34000005.
constexpr WordId kLanguage = 52u << 24;

// Returns a marker text on failure, so a missing key shows up in a comparison instead of passing
// as an empty text.
std::u16string keyTextOf(const TransliterationTable& table, uint32_t keyId) {
  char16_t text[255];
  size_t length = 0;
  if (table.keyText(keyId, text, 255, &length) != kResultSuccess) return u"<none>";
  return std::u16string(text, length);
}

std::vector<std::u16string> outputs(const std::vector<TrnCandidate>& candidates) {
  std::vector<std::u16string> texts;
  for (const TrnCandidate& c : candidates) texts.push_back(c.output);
  return texts;
}

// Compares the whole record, so the units behind a terminator, the condition, the start state and
// the reserved field must survive the round trip too.
bool sameRule(const TrnRule& a, const TrnRule& b) { return std::memcmp(&a, &b, sizeof a) == 0; }

TEST(TransliterationTableTest, AWrittenTableReadsBackWhole) {
  TableFolder folder;
  const trnfile::TrnDescription d = trntest::devanagari();
  TransliterationTable table;
  EXPECT_FALSE(table.isLoaded());
  trntest::loadTable(folder, table, d);
  ASSERT_TRUE(table.isLoaded());

  EXPECT_EQ(table.languageId(), 52);
  EXPECT_EQ(table.joiner(), u'\u094D');
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(table.header()), 3), "TRN")
      << "the uninterpreted header bytes are kept";
  EXPECT_EQ(table.header()[56], 7);
  EXPECT_EQ(table.header()[83], 1);
  ASSERT_EQ(table.consonantRules().size(), d.consonants.size());
  for (size_t i = 0; i < d.consonants.size(); ++i)
    EXPECT_TRUE(sameRule(table.consonantRules()[i], d.consonants[i])) << "consonant " << i;
  ASSERT_EQ(table.vowelRules().size(), d.vowels.size());
  for (size_t i = 0; i < d.vowels.size(); ++i)
    EXPECT_TRUE(sameRule(table.vowelRules()[i], d.vowels[i])) << "vowel " << i;

  for (const auto& [text, value] : d.syllables) {
    ASSERT_EQ(table.syllables().count(text), 1u);
    EXPECT_EQ(table.syllables().at(text), value);
  }
  // These forms are checked apart from the loop over d.syllables, because they have to be in the
  // set even if the description does not list them.
  for (const std::u16string second : {u"आ", u"ई", u"ऊ", u"ए", u"ऐ", u"ओ", u"औ"})
    EXPECT_EQ(table.syllables().count(second), 1u) << "every vowel's second form is a syllable";

  for (const trnfile::WordRecord& word : d.words) {
    // Starts at a value that is no expected id, so a lookup that succeeds without writing its
    // result is noticed.
    WordId id = 1;
    EXPECT_EQ(table.wordIdOf(word.text.c_str(), &id), kResultSuccess);
    EXPECT_EQ(id, kLanguage | word.entryIndex);
    // The writer's own numbering gives the key id, and keyText must lead from that number back to
    // the same word.
    const int64_t keyId = trnfile::trnKeyId(d, word.text);
    EXPECT_EQ(keyTextOf(table, static_cast<uint32_t>(keyId)), word.text);
  }
  WordId id = 1;
  EXPECT_EQ(table.wordIdOf(u"नमस्कार", &id), kResultNotFound) << "a target without word-id record";
  EXPECT_EQ(id, 0u);
  // A known word with one more letter must not match on its beginning.
  EXPECT_EQ(table.wordIdOf(u"कमलम", &id), kResultNotFound);
  EXPECT_EQ(keyTextOf(table, 1000), u"<none>");

  // expandWord leaves its result in expansionList(), in the order of the record. Each candidate
  // carries the WordId that was expanded.
  ASSERT_EQ(table.expandWord(kLanguage | 5, kTrnOtherWord), kResultSuccess);
  ASSERT_EQ(table.expansionList().size(), 2u);
  EXPECT_EQ(table.expansionList()[0].output, u"नमस्ते");
  EXPECT_EQ(table.expansionList()[1].output, u"नमस्कार");
  EXPECT_EQ(table.expansionList()[1].steps, 100);
  EXPECT_EQ(table.expansionList()[1].wordId, kLanguage | 5);
  EXPECT_EQ(table.expandWord(kLanguage | 9, kTrnOtherWord), kResultNotFound);
  EXPECT_EQ(table.expandWord(0, kTrnOtherWord), kResultNotFound);

  // A reset drops the rules, words and keys, but languageId() still answers from the header, so it
  // cannot tell whether a table is loaded; isLoaded() can.
  table.reset();
  EXPECT_FALSE(table.isLoaded());
  EXPECT_EQ(table.wordIdOf(u"कमल", &id), kResultNotFound);
  EXPECT_EQ(table.languageId(), 52) << "the header copy outlives a reset";
  EXPECT_EQ(keyTextOf(table, 0), u"<none>");
}

// Each case first loads the good image into the same table, so a refused load must also clear what
// was there before. An untouched table would pass the emptiness checks without proving that.
TEST(TransliterationTableTest, ADamagedFileIsRefusedAndLeavesNothingLoaded) {
  TableFolder folder;
  const trnfile::TrnDescription d = trntest::devanagari();
  trnfile::TrnSections s;
  // The writer reports where each section ends, so the damage below stays in the intended section
  // when the fixture's text changes.
  const std::vector<uint8_t> good = trntest::imageOf(d, &s);
  auto cut = [&](size_t size) {
    return std::vector<uint8_t>(good.begin(), good.begin() + static_cast<long>(size));
  };
  // Overwrites bytes in place and keeps the size, so the loader meets wrong contents rather than a
  // short file.
  auto patched = [&](size_t at, std::vector<uint8_t> bytes) {
    std::vector<uint8_t> image = good;
    std::copy(bytes.begin(), bytes.end(), image.begin() + static_cast<long>(at));
    return image;
  };
  // Eight units without a NUL in a rule field.
  const std::vector<uint8_t> unterminated = {'z', 0, 'z', 0, 'z', 0, 'z', 0,
                                             'z', 0, 'z', 0, 'z', 0, 'z', 0};
  // The trie runs from the end of the word-id records to the end of the file; all of it is
  // overwritten while the sections before it stay intact.
  std::vector<uint8_t> damagedTrie = good;
  std::fill(damagedTrie.begin() + s.wordsEnd, damagedTrie.end(), 0xFF);
  struct Case {
    const char* name;
    std::vector<uint8_t> image;
    EngineResult result;
  };
  // A file that ends before the word-id records are complete gives kResultBadData. A trie that
  // cannot be used, a count that does not fit or a text without terminator gives kResultFalse. The
  // patch offsets follow the rule layout: key at byte 0, first form at 16 and second form at 32,
  // each 16 bytes long. The first vowel rule starts at consonantsEnd, so its second form is at
  // consonantsEnd + 32.
  const Case cases[] = {
      {"cut in the header", cut(40), kResultBadData},
      {"cut in an expansion record", cut(s.expansionsEnd - 3), kResultBadData},
      {"cut in a consonant rule", cut(s.consonantsEnd - 10), kResultBadData},
      {"cut in a vowel rule", cut(s.vowelsEnd - 10), kResultBadData},
      {"cut before the syllables", cut(s.vowelsEnd + 2), kResultBadData},
      {"cut in a syllable", cut(s.syllablesEnd - 1), kResultBadData},
      {"cut in a word-id record", cut(s.wordsEnd - 2), kResultBadData},
      {"cut in the trie", cut(s.wordsEnd + 10), kResultFalse},
      {"a damaged trie", damagedTrie, kResultFalse},
      {"a consonant count above the rules", patched(79, {uint8_t(d.consonants.size() + 1)}),
       kResultFalse},
      {"a vowel count below the rules", patched(80, {uint8_t(d.vowels.size() - 1)}), kResultFalse},
      {"an unterminated key", patched(s.expansionsEnd, unterminated), kResultFalse},
      {"an unterminated first form", patched(s.expansionsEnd + 16, unterminated), kResultFalse},
      {"an unterminated second form", patched(s.consonantsEnd + 32, unterminated), kResultFalse},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TransliterationTable table;
    ASSERT_EQ(folder.load(table, good), kResultSuccess);
    EXPECT_EQ(folder.load(table, c.image), c.result);
    EXPECT_FALSE(table.isLoaded());
    WordId id = 1;
    EXPECT_EQ(table.wordIdOf(u"कमल", &id), kResultNotFound) << "nothing of either file stays";
    EXPECT_TRUE(table.consonantRules().empty());
    EXPECT_TRUE(table.syllables().empty());
  }
  // A file that does not exist has its own result, distinct from those for damaged contents.
  TransliterationTable table;
  EXPECT_EQ(table.load(folder.folder().c_str(), "absent"), kResultFileOpenFailed);
  EXPECT_FALSE(table.isLoaded());
}

TEST(TransliterationTableTest, SectionsAndRecordsAsTheHeaderSays) {
  TableFolder folder;
  trnfile::TrnDescription d = trntest::devanagari();
  d.syllableSection = false;
  // The fixture already expands this WordId, into भारत. The record added here comes later and must
  // replace that one, not extend it.
  d.expansions.push_back({kLanguage | 1, {{u"कमल", 0}, {u"काम", 0}}});
  TransliterationTable table;
  trntest::loadTable(folder, table, d);
  EXPECT_TRUE(table.syllables().empty()) << "no syllable section: no vowel forms either";
  WordId id = 0;
  EXPECT_EQ(table.wordIdOf(u"भारत", &id), kResultSuccess) << "the word ids follow directly";
  EXPECT_EQ(id, kLanguage | 1);
  ASSERT_EQ(table.expandWord(kLanguage | 1, kTrnTypedWord), kResultSuccess);
  EXPECT_EQ(outputs(table.expansionList()), (std::vector<std::u16string>{u"कमल", u"काम"}))
      << "the later record of a WordId wins";
  EXPECT_EQ(table.expansionList()[0].steps, -1);
}

// Every test gets a freshly loaded fixture table. transliterate() also checks that the expansion
// list is empty after the call, so the results are found only in the output vector.
class TypedWordTest : public ::testing::Test {
 protected:
  void SetUp() override { trntest::loadTable(folder_, table_, trntest::devanagari()); }
  std::vector<TrnCandidate> transliterate(const std::u16string& typed,
                                          const std::vector<TrnSuggestion>& suggestions) {
    std::vector<TrnCandidate> out;
    EXPECT_EQ(table_.transliterateTyped(typed.data(), typed.size(), suggestions.data(),
                                        suggestions.size(), &out),
              kResultSuccess);
    EXPECT_TRUE(table_.expansionList().empty());
    return out;
  }

  TableFolder folder_;
  TransliterationTable table_;
};

// "kamal" converts by rules into कमल; "kaam" expands into काम and कमल, "bhaarat" into भारत.
TEST_F(TypedWordTest, RulesRunUnlessTheTypedWordAndOthersExpandIntoThreeOrMore) {
  // A suggestion holds its text, length, WordId and flags. An expansion's kind depends on its
  // suggestion: the typed word itself gives kTrnTypedWord, flag 0x10 gives kTrnCorrectedWord and
  // another word gives kTrnOtherWord.
  struct Case {
    const char* name;
    std::vector<TrnSuggestion> suggestions;
    std::vector<std::u16string> outputs;
    std::vector<int32_t> kinds;
  };
  // The limit of three counts expansions before repeats are merged. "kamal" brings one and "kaam"
  // two, which makes three and stops the rules, although only two candidates remain. In the last
  // case "kamal" is not among the suggestions, so the rules run first and the expansions follow
  // whatever their number.
  const Case cases[] = {
      {"no suggestion: the rules alone", {}, {u"कमल"}, {kTrnConverted}},
      {"the typed word with one expansion, then the rules (an expansion consumes nothing, so "
       "the converted कमल is another candidate)",
       {{u"kamal", 5, kLanguage | 4, 0}},
       {u"कमल", u"कमल"},
       {kTrnTypedWord, kTrnConverted}},
      {"two expansions in all: the rules run after them",
       {{u"kamal", 5, kLanguage | 4, 0}, {u"bhaarat", 7, kLanguage | 1, 0}},
       {u"कमल", u"भारत", u"कमल"},
       {kTrnTypedWord, kTrnOtherWord, kTrnConverted}},
      {"three in all: no rules (the repeated expansion added once)",
       {{u"kamal", 5, kLanguage | 4, 0}, {u"kaam", 4, kLanguage | 3, 0x10}},
       {u"कमल", u"काम"},
       {kTrnTypedWord, kTrnCorrectedWord}},
      {"an unknown typed word: converted first, then the others' expansions",
       {{u"bhaarat", 7, kLanguage | 1, 0}, {u"kaam", 4, kLanguage | 3, 0}},
       {u"कमल", u"भारत", u"काम", u"कमल"},
       {kTrnConverted, kTrnOtherWord, kTrnOtherWord, kTrnOtherWord}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::vector<TrnCandidate> out = transliterate(u"kamal", c.suggestions);
    EXPECT_EQ(outputs(out), c.outputs);
    // Stops at the shorter list, so a wrong number of candidates is reported above without reading
    // past the end here.
    for (size_t i = 0; i < out.size() && i < c.kinds.size(); ++i) {
      EXPECT_EQ(out[i].kind, c.kinds[i]) << i;
      EXPECT_EQ(out[i].wordId == 0, c.kinds[i] == kTrnConverted) << i;
    }
  }
}

TEST_F(TypedWordTest, TheMergeKeepsAtMostTwentyDistinctCandidates) {
  std::vector<TrnCandidate> converted(25);
  for (size_t i = 0; i < converted.size(); ++i) {
    converted[i].output = std::u16string(1, static_cast<char16_t>(u'\u0915' + i));
    converted[i].kind = kTrnConverted;
    converted[i].wordId = 99;
  }
  // Makes entry 3 a copy of entry 2. Of the 20 entries walked 19 are distinct, so from there on
  // everything moves up by one: out[3] is entry 4 (U+0919) and out[18] is entry 19.
  converted[3] = converted[2];
  std::vector<TrnCandidate> out;
  table_.mergeCandidates(&out, converted, false, 0);
  ASSERT_EQ(out.size(), 19u) << "only the first 20 are walked, one of them added twice";
  EXPECT_EQ(out[2].output, u"\u0917");
  EXPECT_EQ(out[3].output, u"\u0919");
  EXPECT_EQ(out[18].output, std::u16string(1, u'\u0915' + 19));
  EXPECT_EQ(out[0].wordId, 0u) << "converted candidates carry no word";
}

// A language dictionary with the words of the fixture's expansions, bound through the set.
class ExpansionsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The expansion records name words by number, so this dictionary must number them alike:
    // bhaarat 1, ghar 2, kaam 3, kamal 4, namaste 5. That is alphabetical order, not the order of
    // this list. Adding or removing a word can shift the numbers and break the expectations below.
    data_.writeDictionary({.name = "hinIN",
                           .id = 52,
                           .language = u"hinIN",
                           .words = {u"bhaarat", u"kamal", u"namaste", u"kaam", u"ghar"}});
    set_ = data_.open();
    std::vector<uint8_t> image = trntest::imageOf(trntest::devanagari());
    const std::string path = data_.file("hinIN.trn");
    zomtest::writeFile(path, std::string(image.begin(), image.end()));
    ASSERT_EQ(table_.load(data_.path().c_str(), "hinIN"), kResultSuccess);
  }
  // The entries are allocated here and belong to entries_ until TearDown deletes them.
  void add(int32_t kind, const std::u16string& text) {
    entries_.push_back(new SuggestionEntry(kind, text.data(), text.size(), 0));
  }
  void TearDown() override {
    // Also frees the entries appendExpansions has added. Those it took out of the list can no
    // longer be reached from here.
    for (SuggestionEntry* e : entries_) delete e;
  }

  settest::DataFolder data_;
  // Declared before table_, so it is destroyed after it, and a dictionary bound to the table lives
  // as long as the table does.
  std::unique_ptr<DictionarySetManager> set_;
  TransliterationTable table_;
  std::vector<SuggestionEntry*> entries_;
};

TEST_F(ExpansionsTest, TheFirstFourEntriesAndTheExpansionsOfTheirWords) {
  EXPECT_EQ(table_.bindDictionary(nullptr, 52), kResultNotServed);
  ASSERT_EQ(table_.bindDictionary(set_.get(), 52), kResultSuccess);
  ASSERT_NE(table_.dictionary(), nullptr);
  WordId word = 0;
  // findWord is not a const method, while dictionary() hands out a pointer to const.
  ASSERT_EQ(const_cast<DictionaryBase*>(table_.dictionary())->findWord(u"kamal", &word),
            kResultSuccess);
  ASSERT_EQ(word, kLanguage | 4) << "the fixture's WordIds are the dictionary's";

  // Only the first four entries are looked up. "kaam" gives काम and कमल, "kamal" repeats कमल,
  // "unknown" gives nothing and "bhaarat" gives भारत: three new entries behind the four kept.
  // "namaste" has expansions too, but is cut before the lookup.
  add(14, u"kaam");
  add(8, u"kamal");
  add(14, u"unknown");
  add(14, u"bhaarat");
  add(14, u"namaste");
  add(14, u"ghar");
  ASSERT_EQ(table_.appendExpansions(&entries_), kResultSuccess);
  std::vector<std::u16string> texts;
  for (const SuggestionEntry* e : entries_) texts.emplace_back(e->text.data(), e->text.length());
  EXPECT_EQ(texts, (std::vector<std::u16string>{u"kaam", u"kamal", u"unknown", u"bhaarat", u"काम",
                                                u"कमल", u"भारत"}))
      << "the fifth and sixth entries go; कमल of kamal repeats one of kaam's";
  EXPECT_EQ(entries_[4]->kind, 26);
  EXPECT_EQ(entries_[4]->flags, 64u);
  // Entries store the WordId as a signed number, hence the cast.
  EXPECT_EQ(entries_[4]->wordId, static_cast<int32_t>(kLanguage | 3));
  EXPECT_EQ(entries_[6]->wordId, static_cast<int32_t>(kLanguage | 1));
}

TEST_F(ExpansionsTest, WithoutABoundDictionaryNothingIsLookedUp) {
  for (int i = 0; i < 6; ++i) add(14, u"kaam");
  EXPECT_EQ(table_.appendExpansions(&entries_), kResultSuccess);
  EXPECT_EQ(entries_.size(), 4u) << "the list is still cut to four entries";
  // Binding a language the set does not have fails and leaves no dictionary, and appending still
  // succeeds without adding anything.
  EXPECT_EQ(table_.bindDictionary(set_.get(), 77), kResultNameNotFound);
  EXPECT_EQ(table_.dictionary(), nullptr);
  EXPECT_EQ(table_.appendExpansions(&entries_), kResultSuccess);
  EXPECT_EQ(entries_.size(), 4u);
}

}  // namespace
