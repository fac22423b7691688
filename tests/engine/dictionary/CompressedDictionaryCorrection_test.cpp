// Typing-error correction in a compressed dictionary: attaching the key map and the key-sequence
// prefix file that the prefix index writes for it, the character map rebuilt against the keys,
// word ranges of typed keys and the corrected search.
#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "DictionaryFixtures.h"
#include "engine/dictionary/CompressedDictionary.h"
#include "engine/dictionary/WordPrefixIndex.h"
#include "input/KeyMapIndex.h"
#include "input/KeyedToken.h"
#include "input/LocaleRecord.h"
#include "support/CorrectionFakes.h"
#include "support/KeyMapFiles.h"
#include "support/KeyPrefixFiles.h"

namespace {

using dictionarytest::DictionaryFiles;
using dictionarytest::Source;
using keymapfiles::Key;

// Lets a unique_ptr own the matrix. destroy takes the address of a pointer, so it gets that of the
// local parameter.
struct MatrixDeleter {
  void operator()(EditDistanceMatrix* matrix) const { EditDistanceMatrix::destroy(&matrix); }
};

// Each test calls attach first, as the helpers rely on the image, dictionary, key map and matrix
// it sets up. The key-sequence file is produced by the prefix index of the same dictionary, so the
// tests cover writer and reader together.
class CorrectionTest : public testing::Test {
 protected:
  // A dictionary (id 2) of the words, its prefix index, and the key-sequence file the index
  // writes for the key map, attached.
  void attach(const std::vector<dictionarytest::Word>& words, const std::vector<Key>& keys,
              std::vector<std::pair<char16_t, std::u16string>> rows = {}) {
    Source source;
    source.header = dictionarytest::header();
    source.words = words;
    source.rows = std::move(rows);
    image_ = dictionarytest::buildImage(source);
    dictionary_ = files_.load(image_.bytes);
    ASSERT_TRUE(
        keyMap_.load(keymapfiles::writeKeyMapFile(files_.dir(), "keys.vqm", 5, keys).c_str(),
                     KeyMap::kLoadFull));
    ASSERT_EQ(keyMap_.buildIndexes(nullptr), kResultSuccess);
    // The index is built from the loaded dictionary, and the rules file is then written from the
    // index and the key map, so these steps cannot change places.
    ASSERT_EQ(index_.build(dictionary_.get()), kResultSuccess);
    ASSERT_EQ(dictionary_->loadCorrectionRules(writeRules(), &keyMap_, path().c_str()),
              kResultSuccess);
    // create returns a raw pointer through its argument; the unique_ptr takes it over at once.
    EditDistanceMatrix* matrix = nullptr;
    ASSERT_EQ(EditDistanceMatrix::create(&matrix), kResultSuccess);
    matrix_.reset(matrix);
    matrix_->setKeyMap(&keyMap_);
    // Counts follow the order of the image, not that of the `words` argument: at, st, ax are
    // stored as at, ax, st and get 10, 20, 30. Entry numbers in word ids start at 1.
    for (size_t i = 0; i < image_.entries.size(); ++i) {
      counts_.set(makeWordId(static_cast<uint32_t>(i + 1), 2), 10 * (i + 1));
    }
    ASSERT_EQ(within_.create(100), kResultSuccess);
    ASSERT_EQ(others_.create(100), kResultSuccess);
  }

  // Returns an open file, which the load call takes over and closes. Each call rewrites the same
  // path. The default keyboard type 5 suits the attached key map; a file of type 6 is refused.
  ZOMPalFile* writeRules(uint16_t keyboardType = 5) {
    ZOMPalFile* file = nullptr;
    EXPECT_EQ(index_.writeKeySequenceFile(&file, path().c_str(), &keyMap_, keyboardType),
              kResultSuccess);
    return file;
  }
  std::string path() const { return files_.dir() / "test.vqn"; }

  WordId idOf(const std::u16string& word) const {
    for (size_t i = 0; i < image_.entries.size(); ++i) {
      if (image_.entries[i].text == word) return makeWordId(static_cast<uint32_t>(i + 1), 2);
    }
    // Reports the failure but lets the test go on with id 0, which stands for no word.
    ADD_FAILURE() << "no such word";
    return 0;
  }
  // Undoes the one-based numbering, so the id must be one of this dictionary's entries.
  std::u16string wordOf(WordId id) const { return image_.entries[wordIdIndex(id) - 1].text; }

  std::set<std::u16string> wordsOf(const std::vector<WordIdRange>& ranges) const {
    std::set<std::u16string> words;
    for (const WordIdRange& range : ranges) {
      // Both ends of a range belong to it.
      for (WordId id = range.first; id <= range.last; ++id) words.insert(wordOf(id));
    }
    return words;
  }

  // A composition token; key-typed marks the characters typed by key.
  static void compose(KeyedToken* token, const std::u16string& text, bool keyTyped) {
    // Attributes and key records run parallel to the characters, so both need exactly text.size()
    // elements; the records themselves may be null here.
    ByteArray attributes;
    for (size_t i = 0; i < text.size(); ++i) attributes.append(keyTyped ? 0x01 : 0x00);
    ASSERT_TRUE(token->assignTail(kTokenComposition, WideString(text.c_str()), 0, attributes, 0,
                                  KeyRecordPtrVector(text.size(), nullptr), 0));
  }

  std::set<std::u16string> byKeys(const std::u16string& text, bool keyTyped, uint8_t completions,
                                  EngineResult expected = kResultSuccess) {
    KeyedToken token;
    compose(&token, text, keyTyped);
    std::vector<WordIdRange> ranges;
    // The result code is checked here, so callers that expect a failure can ignore the returned
    // set.
    EXPECT_EQ(dictionary_->findByKeySequence(&token, &ranges, completions, 0), expected);
    return wordsOf(ranges);
  }

  // The corrected search; the words of both ranked lists with their costs.
  std::map<std::u16string, uint64_t> correct(const std::u16string& typed, uint8_t* state,
                                             std::vector<PhraseKeyRecord>* candidates,
                                             EngineResult expected = kResultSuccess) {
    // Emptied first so that words of an earlier search do not mix with the new ones. `candidates`
    // and `state` stay as passed, because a second search may build on them.
    within_.clear();
    others_.clear();
    results_.clear();
    EXPECT_EQ(
        dictionary_->findCorrections(typed.data(), typed.size(), 0, matrix_.get(), 0, candidates,
                                     &results_, &within_, &others_, &counts_, state),
        expected);
    std::map<std::u16string, uint64_t> found;
    for (RankedList* list : {&within_, &others_}) {
      RankedListNode* node = list->head;
      // Walks by the count of the list rather than to a null link, so only nodes in use are read.
      for (uint16_t i = 0; i < list->count; ++i, node = node->next) {
        found[wordOf(static_cast<WordId>(node->item))] = node->primaryKey;
      }
    }
    return found;
  }

  DictionaryFiles files_;
  dictionarytest::Image image_;
  std::unique_ptr<CompressedDictionary> dictionary_;
  KeyMapIndex keyMap_;
  WordPrefixIndex index_;
  // Declared after keyMap_ and therefore destroyed before it; the matrix refers to that map.
  std::unique_ptr<EditDistanceMatrix, MatrixDeleter> matrix_;
  correctiontest::WordCountTable counts_;
  RankedList within_;
  RankedList others_;
  std::vector<PhraseKeyRecord> results_;
};

// Keys are numbered through the rows from 1: q is 1, e is 3, a is 11 and b is 24. Later tests use
// these numbers directly.
std::vector<Key> qwerty() {
  return keymapfiles::letterRows({u"qwertyuiop", u"asdfghjkl", u"zxcvbnm"});
}

std::vector<dictionarytest::Word> plain(std::initializer_list<const char16_t*> words) {
  std::vector<dictionarytest::Word> out;
  for (const char16_t* word : words) out.push_back({word, 0x02});
  return out;
}

TEST_F(CorrectionTest, ReadsTheWritersFileEntryForEntry) {
  attach(plain({u"a", u"ab", u"abc", u"abd", u"abdo", u"b", u"bat", u"bath", u"cat"}), qwerty());
  const KeyPrefixTable& table = *dictionary_->correctionRules();
  // k is the prefix length; a table exists for each length from 1 to 3.
  for (uint32_t k = 1; k <= 3; ++k) {
    size_t total = 0;
    for (uint32_t r = 0; r < table.rowCount(k); ++r) total += table.rows(k)[r].entryCount;
    // Equal totals, together with every index entry being found below, rule out missing as well as
    // surplus records.
    ASSERT_EQ(total, index_.table(k).size()) << "one key per character: one record per entry";
    for (const PrefixEntry& prefix : index_.table(k)) {
      uint8_t keys[3] = {};
      // Taking the first key code is enough, as each letter of this layout lies on one key.
      for (uint32_t i = 0; i < k; ++i)
        keys[i] = static_cast<uint8_t>(keyMap_.findKeyCodes(prefix.units[i], nullptr)[0]);
      std::vector<const KeyPrefixEntry*> entries;
      ASSERT_EQ(table.findEntries(k, keys, &entries), kResultSuccess);
      bool found = false;
      for (const KeyPrefixEntry* entry : entries) {
        // A row is selected by keys, and different characters could share them, so the characters
        // decide. Neither array is terminated, hence the explicit length k.
        if (std::u16string(entry->characters, k) != std::u16string(prefix.units, k)) continue;
        found = true;
        EXPECT_EQ(entry->firstWordId, prefix.first);
        EXPECT_EQ(entry->lastWordId, prefix.last);
        EXPECT_EQ(entry->isWord, prefix.exactWord());
        EXPECT_EQ(entry->prefixIsWord, prefix.firstChildAfterWord());
        EXPECT_EQ(entry->budget, prefix.childWords());
      }
      EXPECT_TRUE(found);
    }
  }
}

TEST_F(CorrectionTest, AttachingRebuildsTheCharacterMapAgainstTheKeys) {
  // é has a key of its own, è shares e's key; ø has no key at all.
  std::vector<Key> keys = qwerty();
  // Position 2 is key 3, the e of the top row.
  keys[2].characters = u"e\u00E8";
  keys.push_back({40, 3, 0, u"\u00E9"});
  attach(plain({u"caf\u00E9", u"cafe", u"s\u00F8"}), keys,
         {{u'e', u"\u00E9\u00E8"}, {u'\u00F8', u"\u01FF"}});
  char16_t base = 0;
  // mapCharacter reports only through its argument and gives back the character itself when it has
  // no base.
  dictionary_->mapCharacter(u'\u00E9', &base);
  EXPECT_EQ(base, u'\u00E9') << "typed by its own key: no longer an alternative of e";
  dictionary_->mapCharacter(u'\u00E8', &base);
  EXPECT_EQ(base, u'e');
  uint16_t row = 0;
  EXPECT_EQ(dictionary_->findSpecialCharacter(u'e', &row), 1);
  EXPECT_EQ(dictionary_->isAlternativeOf(row, u'\u00E8'), 1);
  // The é has also left the row of e, so both directions of the map agree.
  EXPECT_EQ(dictionary_->isAlternativeOf(row, u'\u00E9'), 0);
  uint8_t key = 0;
  EXPECT_EQ(dictionary_->keyOfAlternative(u'\u00E8', &key), 1);
  EXPECT_EQ(key, 3) << "the key of e";
  // A base without a key keeps its alternatives and maps nothing.
  EXPECT_EQ(dictionary_->findSpecialCharacter(u'\u00F8', &row), 1);
  dictionary_->mapCharacter(u'\u01FF', &base);
  EXPECT_EQ(base, u'\u01FF');
}

TEST_F(CorrectionTest, LoadAndAttachResults) {
  attach(plain({u"ab", u"cd"}), qwerty());
  struct Case {
    const char* name;
    bool loaded;
    bool keyMap;
    bool path;
    uint16_t keyboardType;
    EngineResult result;
    // The expected state after the call. The cases share one dictionary, so their order matters:
    // the rules from attach survive a missing path and a missing key map, and only the wrong
    // keyboard type drops them.
    uint8_t rules;
  } cases[] = {{"attached", true, true, true, 5, kResultSuccess, 1},
               {"noPathChangesNothing", true, true, false, 5, kResultSuccess, 1},
               {"noKeyMap", true, false, true, 5, kResultMissingObject, 1},
               {"otherKeyboard", true, true, true, 6, kResultBadFileHeader, 0},
               {"notLoaded", false, true, true, 5, kResultNotInitialised, 0}};
  for (const Case& c : cases) {
    CompressedDictionary unopened;
    CompressedDictionary* target = c.loaded ? dictionary_.get() : &unopened;
    // Every path takes the file: a file left open would leak (ASan).
    EXPECT_EQ(target->loadCorrectionRulesWithFlag(writeRules(c.keyboardType),
                                                  c.keyMap ? &keyMap_ : nullptr,
                                                  c.path ? path().c_str() : nullptr, 0),
              c.result)
        << c.name;
    EXPECT_EQ(target->hasCorrectionRules(), c.rules) << c.name;
  }
  // The rules are already gone after the otherKeyboard case, so this also shows that unloading
  // twice is no error.
  EXPECT_EQ(dictionary_->unloadCorrectionRules(), kResultSuccess);
  EXPECT_EQ(dictionary_->hasCorrectionRules(), 0);
}

// Every range must lie inside the dictionary, not only the one with the highest last word.
TEST_F(CorrectionTest, RefusesRulesWithAnyRangeOutsideTheDictionary) {
  // Three words in dictionary 2 make entries 1 to 3 valid, so entry 4 and entry 0 lie just
  // outside.
  attach(plain({u"ab", u"b", u"cd"}), qwerty());
  struct Case {
    const char* name;
    WordId first;
    WordId last;
    EngineResult result;
  } cases[] = {{"inside", makeWordId(2, 2), makeWordId(2, 2), kResultSuccess},
               {"backwards", makeWordId(3, 2), makeWordId(2, 2), kResultBadFileHeader},
               {"otherSlot", makeWordId(2, 3), makeWordId(2, 3), kResultBadFileHeader},
               {"pastTheEnd", makeWordId(2, 2), makeWordId(4, 2), kResultBadFileHeader},
               {"entryZero", makeWordId(0, 2), makeWordId(1, 2), kResultBadFileHeader}};
  for (const Case& c : cases) {
    // Written by hand because the index would not produce such ranges. The header values match the
    // dictionary and the key map, so a refusal comes from the range alone.
    keyprefixfiles::Image image;
    image.dictionaryId = 2;
    image.dataVersion = 7;
    image.keyboardType = 5;
    // The highest last word is in range; the row of key 24 (b) holds the case.
    image.sections[0] = {{{11}, {{u"a", 0x00, makeWordId(1, 2), makeWordId(3, 2)}}},
                         {{24}, {{u"b", 0x80, c.first, c.last}}}};
    const std::string file = files_.dir() / "hand.vqn";
    const std::vector<uint8_t> bytes = keyprefixfiles::bytes(image);
    zomtest::writeFile(file, std::string(bytes.begin(), bytes.end()));
    ZOMPalContext context{};
    EXPECT_EQ(dictionary_->loadCorrectionRules(ZOMPal_OpenFileForRead(&context, file.c_str()),
                                               &keyMap_, file.c_str()),
              c.result)
        << c.name;
  }
}

TEST_F(CorrectionTest, RangesOfTypedKeys) {
  attach(plain({u"ab", u"abc", u"abcde", u"abcdef", u"abcdx", u"ax", u"sb", u"sbc"}), qwerty());
  // Characters typed as they are: only words with these characters; a and s share no key.
  EXPECT_EQ(byKeys(u"ab", false, 0), (std::set<std::u16string>{u"ab"}));
  // Completions add longer words that begin with the typed text; ax stays out because its second
  // letter differs.
  EXPECT_EQ(byKeys(u"ab", false, 1),
            (std::set<std::u16string>{u"ab", u"abc", u"abcde", u"abcdef", u"abcdx"}));
  // Five characters with completions: words of five units or more whose fourth and fifth agree.
  EXPECT_EQ(byKeys(u"abcde", false, 1), (std::set<std::u16string>{u"abcde", u"abcdef"}));
  EXPECT_EQ(byKeys(u"abcde", false, 0), (std::set<std::u16string>{u"abcde"}));
  byKeys(u"a\u00FE", false, 0, kResultNotFound);
  byKeys(u"", false, 0, kResultNotFound);
  KeyedToken token;
  std::vector<WordIdRange> ranges;
  dictionary_->unloadCorrectionRules();
  // With rules loaded an empty text gave kResultNotFound; without them the call is refused as a
  // bad argument.
  EXPECT_EQ(dictionary_->findByKeySequence(&token, &ranges, 0, 0), kResultBadArgument);
}

// A ligature stands for two typed letters: such a word one unit shorter than the typed text is
// compared from one position earlier. The keys are made so that a e b and æ b l share keys.
TEST_F(CorrectionTest, LigatureWordOneUnitShorterIsComparedOnePositionEarlier) {
  // Typed aeble has the keys 1 2 2 2 2, and æbl begins with the same 1 2 2. For æble the fourth
  // unit is then compared with the fifth typed letter, and e matches. In æbex that unit is x on
  // key 3, æbl is two units short, and able has no ligature.
  const std::vector<Key> keys = {{1, 0, 0, u"a\u00E6"}, {2, 0, 1, u"bel"}, {3, 0, 2, u"x"}};
  attach({{u"\u00E6ble", 0x42}, {u"\u00E6bex", 0x42}, {u"\u00E6bl", 0x42}, {u"able", 0x02}}, keys);
  EXPECT_EQ(byKeys(u"aeble", true, 0), (std::set<std::u16string>{u"\u00E6ble"}));
  // With ligatures skipped no other word fits the five typed letters.
  dictionary_->setSkipLigatureAlternatives(1);
  EXPECT_TRUE(byKeys(u"aeble", true, 0).empty());
}

TEST_F(CorrectionTest, ShortInputRanksCorrectionsAboveTheLocaleMinimum) {
  attach(plain({u"at", u"st", u"ax"}), qwerty());
  LocaleRecord record{};
  // The second number is the minimum count. The record refers to this array, so changing the array
  // later takes effect without setting the record again.
  LocaleCodePair minimum[] = {{2, 25}};
  record.codePairs = {minimum, 1};
  dictionary_->setLocaleRecord(&record);
  // A marker value that shows whether the search writes the state at all.
  uint8_t state = 7;
  // at 10, st 30 (corrected, kept), ax 20 (corrected, below 25).
  auto found = correct(u"at", &state, nullptr);
  // An exact match costs 0 and one corrected letter 1000.
  EXPECT_EQ(found.at(u"at"), 0u);
  EXPECT_EQ(found.at(u"st"), 1000u);
  EXPECT_EQ(found.count(u"ax"), 0u);
  EXPECT_EQ(state, 7) << "only three keys set the state";
  // An exact word below the minimum is still offered.
  minimum[0].second = 500;
  found = correct(u"at", &state, nullptr);
  EXPECT_EQ(found.count(u"at"), 1u);
  EXPECT_EQ(found.count(u"st"), 0u);
  // The record is a local object while the dictionary belongs to the fixture, so the reference is
  // removed before it dangles.
  dictionary_->setLocaleRecord(nullptr);
}

TEST_F(CorrectionTest, LongerInputRescoresTheCollectedRangesWithoutTheTable) {
  attach(plain({u"hello", u"help", u"helps", u"jello", u"world"}), qwerty());
  uint8_t state = 0;
  std::vector<PhraseKeyRecord> candidates;
  // Starting from state 0, the search fills `candidates` and sets the state to 1. hello needs one
  // changed letter and jello two, hence 1000 and 2000.
  auto found = correct(u"hrllo", &state, &candidates);
  EXPECT_EQ(state, 1);
  EXPECT_EQ(found.at(u"hello"), 1000u);
  EXPECT_EQ(found.at(u"jello"), 2000u);
  EXPECT_EQ(found.count(u"world"), 0u);
  // With the state set only the candidates are scored: keep only the range of jello.
  std::vector<PhraseKeyRecord> jello;
  for (const PhraseKeyRecord& range : candidates) {
    if (range.firstId <= idOf(u"jello") && idOf(u"jello") <= range.lastId) jello.push_back(range);
  }
  // Exactly one collected range may contain the word; with two, the next search would score it
  // twice.
  ASSERT_EQ(jello.size(), 1u);
  found = correct(u"hrllo", &state, &jello);
  // hello would be found again if the table were still searched, so its absence proves that only
  // the given range was scored.
  EXPECT_EQ(found.count(u"hello"), 0u);
  EXPECT_EQ(found.at(u"jello"), 2000u);
  // The candidates may be the results: each range is replaced by its runs.
  state = 0;
  // Cleared here because this search is called directly and not through correct().
  within_.clear();
  others_.clear();
  std::vector<PhraseKeyRecord> shared;
  ASSERT_EQ(dictionary_->findCorrections(u"hrllo", 5, 0, matrix_.get(), 0, &shared, &shared,
                                         &within_, &others_, &counts_, &state),
            kResultSuccess);
  for (const PhraseKeyRecord& run : shared) {
    for (WordId id = run.firstId; id <= run.lastId; ++id) EXPECT_NE(wordOf(id), u"world");
  }
  // Two-letter input was accepted without a candidate list above; five letters are not.
  EXPECT_EQ(dictionary_->findCorrections(u"hrllo", 5, 0, matrix_.get(), 0, nullptr, &results_,
                                         &within_, &others_, &counts_, &state),
            kResultNotFound)
      << "longer input needs a candidate list";
  // A typed length of 0 finds nothing, whatever the text pointer refers to.
  EXPECT_EQ(dictionary_->findCorrections(u"h", 0, 0, matrix_.get(), 0, nullptr, &results_, &within_,
                                         &others_, &counts_, &state),
            kResultNotFound);
}

}  // namespace
