// The user dictionary's word operations: how a word is classified and stored, which set and id
// it gets, what refuses it, and that the lookups, deletions and limits keep both orders of a set
// in step.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "Hangul.h"
#include "UserDictionaryFixtures.h"

namespace usertest {
namespace {

// Gives the form in which Korean words are stored, for use in expected values. The buffer is
// turned into a string up to its terminator, so the text must fit kUserKoreanDecomposeUnits once
// decomposed.
std::u16string jamoOf(const std::u16string& text) {
  char16_t jamo[kUserKoreanDecomposeUnits];
  hangulDecomposeSyllables(text.c_str(), jamo);
  return jamo;
}

class UserWordsTest : public testing::Test {
 protected:
  // A loaded, empty dictionary; the file's counters when given.
  std::unique_ptr<UserDictionary> openWith(const Contents& contents) {
    return files_.load(contents);
  }
  std::unique_ptr<UserDictionary> openEmpty() { return files_.open(); }

  UserFiles files_;
};

// One row of the table for AddingWords. The defaults describe an ordinary add that succeeds, so a
// case names only what differs. Designated initialisers must follow the order of these fields.
struct AddCase {
  const char* name;
  std::u16string text;
  uint32_t kind = kUserWordKindOrdinary;
  // Runs on the contents before they are written and loaded, which is the way to reach states such
  // as a nearly used-up id counter without adding millions of words.
  std::function<void(Contents*)> file = {};           // the word file to start from
  std::function<void(UserDictionary&)> prepare = {};  // changes before the add
  EngineResult result = kResultSuccess;
  // For a refused word this stays empty, and the test then checks that the counts and the dirty
  // flag did not move.
  std::u16string stored = {};  // the entry's text; empty: none added
  uint8_t flags = 0;
  uint32_t id = 0;                   // the expected entry id (0: not checked)
  // One bit for each character, lowest bit first, set for a capital. In iPhone the capital is at
  // index 1, giving 0x02; in abcdefghIj it is at index 8, so the first byte is 0x00 and the second
  // 0x01. Characters without case take up a position too, as +Ab shows with 0x02.
  std::vector<uint8_t> bitmap = {};  // empty: none
  std::u16string shown = {};         // what getWord gives; empty: as stored
};

// The last three cases sit at the ends of the id ranges. A counter of 0x1FFFFE still yields
// 0x1FFFFF; from 0x1FFFFF the next id would be 0x200000, and from 0xBFFFFF in the second set it
// would be 0xC00000, so both adds are refused.
std::vector<AddCase> addCases() {
  // Korean words are measured after decomposition. The syllable used in the long cases splits into
  // three jamo, so 254 of them become 762 units, far beyond the 254 that can be stored, although
  // the same number of Latin letters fits.
  const std::u16string korean = u"\uD55C\uAD6D\uC5B4";
  return {
      {.name = "an initial capital is stored lower-cased",
       .text = u"Hello",
       .stored = u"hello",
       .flags = kUserWordInitialCap,
       .id = 1},
      {.name = "all capitals", .text = u"HELLO", .stored = u"hello", .flags = kUserWordNoLower},
      {.name = "mixed case keeps a bitmap",
       .text = u"iPhone",
       .stored = u"iphone",
       .flags = kUserWordMixedCase,
       .bitmap = {0x02}},
      {.name = "mixed case past the first eight characters",
       .text = u"abcdefghIj",
       .stored = u"abcdefghij",
       .flags = kUserWordMixedCase,
       .bitmap = {0x00, 0x01}},
      {.name = "digits have no lower case",
       .text = u"123",
       .stored = u"123",
       .flags = kUserWordNoLower},
      // A first character without case leaves the class to the letters after it.
      {.name = "a sign first, lower case after",
       .text = u"+ab",
       .stored = u"+ab",
       .flags = kUserWordAllLower},
      {.name = "a space first, lower case after",
       .text = u" ab",
       .stored = u" ab",
       .flags = kUserWordAllLower},
      {.name = "a Han character first, lower case after",
       .text = u"\u6F22ab",
       .stored = u"\u6F22ab",
       .flags = kUserWordAllLower},
      {.name = "a sign first, capitals after",
       .text = u"$AB",
       .stored = u"$ab",
       .flags = kUserWordNoLower},
      {.name = "a sign first, mixed case after",
       .text = u"+Ab",
       .stored = u"+ab",
       .flags = kUserWordMixedCase,
       .bitmap = {0x02}},
      {.name = "lower case", .text = u"hello", .stored = u"hello", .flags = kUserWordAllLower},
      {.name = "one unit", .text = u"a", .stored = u"a", .flags = kUserWordAllLower},
      {.name = "the longest word",
       .text = std::u16string(254, u'x'),
       .stored = std::u16string(254, u'x'),
       .flags = kUserWordAllLower},
      {.name = "a word of 255 units is refused",
       .text = std::u16string(255, u'x'),
       .result = kResultBadArgument},
      {.name = "an empty text is refused", .text = u"", .result = kResultBadArgument},
      {.name = "Hangul is stored as jamo and shown composed",
       .text = korean,
       .stored = jamoOf(korean),
       .flags = kUserWordJamo,
       .shown = korean},
      {.name = "a 700-unit Korean text is refused without overflow",
       .text = std::u16string(700, u'\uD55C'),
       .result = kResultBadArgument},
      {.name = "a Korean text of 254 syllables decomposes but is too long to store",
       .text = std::u16string(254, u'\uD55C'),
       .result = kResultBadArgument},
      {.name = "a disabled dictionary refuses without force",
       .text = u"word",
       .prepare = [](UserDictionary& d) { d.setActive(0); },
       .result = kResultRefused},
      {.name = "kind 2 goes to the second set",
       .text = u"word",
       .kind = kUserWordKindSecondSet,
       .stored = u"word",
       .flags = kUserWordAllLower,
       .id = kUserWordFirstSecondSetId},
      {.name = "kind 4 is learned from text",
       .text = u"word",
       .kind = kUserWordKindLearned,
       .stored = u"word",
       .flags = kUserWordAllLower,
       .id = 1},
      {.name = "an unknown kind is ordinary",
       .text = u"word",
       .kind = 9,
       .stored = u"word",
       .flags = kUserWordAllLower,
       .id = 1},
      {.name = "navigation mode marks the id",
       .text = u"word",
       .prepare = [](UserDictionary& d) { d.setNavigationMode(1); },
       .stored = u"word",
       .flags = kUserWordAllLower,
       .id = 1 | kUserWordNavigation},
      {.name = "a full first set refuses",
       .text = u"more",
       .file =
           [](Contents* c) {
             // The limit equals the number of words in the file, so the first add already finds
             // the set full. The counter is set to match the ids, as it would be after two real
             // adds.
             c->wordLimit = 2;
             c->first = {{.id = 1, .text = u"a"}, {.id = 2, .text = u"b"}};
             c->lastWordId = 2;
           },
       .result = kUserResultFirstSetFull},
      {.name = "a full first set still takes second-set words",
       .text = u"more",
       .kind = kUserWordKindSecondSet,
       .file =
           [](Contents* c) {
             // The limit binds the first set alone: with its single place taken, a second-set word
             // still goes in.
             c->wordLimit = 1;
             c->first = {{.id = 1, .text = u"a"}};
           },
       .stored = u"more",
       .flags = kUserWordAllLower,
       .id = kUserWordFirstSecondSetId},
      {.name = "the last first-set id",
       .text = u"last",
       .file = [](Contents* c) { c->lastWordId = 0x1FFFFE; },
       .stored = u"last",
       .flags = kUserWordAllLower,
       .id = 0x1FFFFF},
      {.name = "first-set ids end before the navigation bit",
       .text = u"beyond",
       .file = [](Contents* c) { c->lastWordId = 0x1FFFFF; },
       .result = kUserResultIdsExhausted},
      {.name = "second-set ids end before bit 0x400000",
       .text = u"beyond",
       .kind = kUserWordKindSecondSet,
       .file = [](Contents* c) { c->lastSecondWordId = 0xBFFFFF; },
       .result = kUserResultIdsExhausted},
  };
}

TEST_F(UserWordsTest, AddingWords) {
  for (const AddCase& c : addCases()) {
    SCOPED_TRACE(c.name);
    Contents contents;
    // The order matters: the file change has to come before loading, while the prepare step needs
    // the loaded dictionary.
    if (c.file) c.file(&contents);
    auto dictionary = openWith(contents);
    if (c.prepare) c.prepare(*dictionary);
    // Both sets are summed, so a refused word is noticed whichever set it might have slipped into.
    const uint32_t before = dictionary->wordCount() + dictionary->secondWordCount();
    WordId id = 0;
    // Force is 0 here, which is what lets the disabled dictionary refuse the word.
    EXPECT_EQ(dictionary->addWord(c.text.data(), c.text.size(), &id, 0, c.kind), c.result);
    if (c.stored.empty()) {
      EXPECT_EQ(dictionary->wordCount() + dictionary->secondWordCount(), before);
      // A refusal must leave no trace, or the next save would rewrite the file without a reason.
      EXPECT_FALSE(dictionary->dirty());
      continue;
    }
    // The id handed out carries the dictionary's slot beside the word's index; the entry itself
    // holds only the index.
    ASSERT_EQ(wordIdSlot(id), kDictionaryUser);
    const UserWordEntry* entry = nullptr;
    // Both sets are searched because the case may have chosen either one. The slot is added to
    // each entry's id before comparing, since the bare entry id would not equal the one returned.
    for (const UserWordVector* set : {&dictionary->wordsById(), &dictionary->secondWordsById()}) {
      for (const UserWordEntry* e : *set) {
        if (makeWordId(static_cast<uint32_t>(e->id), kDictionaryUser) == id) entry = e;
      }
    }
    ASSERT_NE(entry, nullptr);
    EXPECT_EQ(std::u16string(entry->text), c.stored);
    EXPECT_EQ(entry->length, static_cast<int64_t>(c.stored.size()));
    EXPECT_EQ(entry->flags, c.flags);
    EXPECT_EQ(entry->learnedFromText, c.kind == kUserWordKindLearned ? 1 : 0);
    if (c.id != 0) {
      EXPECT_EQ(wordIdIndex(id), c.id);
    }
    // A missing bitmap comes back as null and is treated as an empty list, so one comparison
    // covers words with and without one.
    const std::vector<uint8_t>* bitmap = dictionary->capsBitmap(wordIdIndex(id));
    EXPECT_EQ(bitmap != nullptr ? *bitmap : std::vector<uint8_t>{}, c.bitmap);
    // getWord composes jamo back into syllables, so for Korean the text shown differs from the
    // text stored. The capitals are not put back: Hello is shown as hello, with its case in the
    // flags.
    EXPECT_EQ(wordText(*dictionary, id), c.shown.empty() ? c.stored : c.shown);
    EXPECT_TRUE(dictionary->dirty());
    // A new word makes the key index out of date and leaves a new word pending, besides marking
    // the file for saving.
    EXPECT_TRUE(dictionary->keyIndexStale());
    EXPECT_TRUE(dictionary->newWordPending());
    WordId found = 0;
    // The search uses the stored or shown form and not the text as given, because findWord matches
    // exactly: Hello was stored as hello and would not be found with its capital.
    EXPECT_EQ(dictionary->findWord(c.shown.empty() ? c.stored.c_str() : c.shown.c_str(), &found),
              kResultSuccess);
    EXPECT_EQ(found, id);
  }
}

TEST_F(UserWordsTest, ForceAddsToADisabledDictionaryAndTheOtherFormsAddAlike) {
  auto dictionary = openEmpty();
  dictionary->setActive(0);
  WordId id = 0;
  // The 1 is force, which overrides the disabled state that makes an ordinary add fail.
  EXPECT_EQ(dictionary->addWordText(u"Forced", &id, 1), kResultSuccess);
  EXPECT_EQ(wordText(*dictionary, id), u"forced");
  EXPECT_EQ(dictionary->addWordString(WideString(u"Other"), &id, 1, kUserWordKindSecondSet),
            kResultSuccess);
  EXPECT_TRUE(isSecondSetUserWordId(id));
  // The given capitalisation, masked to the case bits.
  EXPECT_EQ(dictionary->addWordWithCaps(u"Given", 5, &id, 0xFF, 1), kResultSuccess);
  uint8_t flags = 0;
  // The caller's flags replace the classification, yet the text is still lower-cased: Given comes
  // back as given, with the flags cut down from 0xFF to kUserWordCapsMask.
  EXPECT_EQ(wordText(*dictionary, id, &flags), u"given");
  EXPECT_EQ(flags, kUserWordCapsMask);
  // Without Hangul handling a Korean word stays in syllables, and is found again as it is.
  WordId korean = 0;
  WordId again = 0;
  ASSERT_EQ(dictionary->addWordWithCaps(u"\uD55C\uAD6D", 2, &korean, 0, 1), kResultSuccess);
  EXPECT_EQ(dictionary->addWordWithCaps(u"\uD55C\uAD6D", 2, &again, 0, 1), kResultSuccess);
  EXPECT_EQ(again, korean);
  // Three words in the first set: forced, given and the Korean one. Other went to the second set,
  // and the repeated Korean add only found the existing entry.
  EXPECT_EQ(dictionary->wordCount(), 3u);
}

TEST_F(UserWordsTest, AWordAlreadyThereIsFoundAndNothingChanges) {
  auto dictionary = openEmpty();
  WordId first = 0;
  ASSERT_EQ(dictionary->addWordText(u"Hello", &first, 0), kResultSuccess);
  // Saving clears the dirty flag, so the check further down speaks for the second add alone.
  ASSERT_EQ(dictionary->save(), kResultSuccess);
  WordId again = 0;
  // Both spellings are stored as hello, so the second add finds the first entry and returns its
  // id. Success therefore does not mean that a word was added.
  EXPECT_EQ(dictionary->addWordText(u"HELLO", &again, 0), kResultSuccess);
  EXPECT_EQ(again, first);
  EXPECT_EQ(dictionary->wordCount(), 1u);
  // The counter has not moved either, so a repeated word uses up no id.
  EXPECT_EQ(dictionary->lastWordId(), 1u);
  EXPECT_FALSE(dictionary->dirty());
  // In the second set the same text is a word of its own.
  WordId second = 0;
  // This takes the next id in the first set. The second set still starts at its own first id
  // below, because each set counts for itself.
  EXPECT_EQ(dictionary->addWordText(u"x", &second, 0), kResultSuccess);
  EXPECT_EQ(dictionary->addWord(u"hello", 5, &second, 0, kUserWordKindSecondSet), kResultSuccess);
  EXPECT_EQ(second, userId(kUserWordFirstSecondSetId));
  EXPECT_EQ(dictionary->secondWordCount(), 1u);
}

TEST_F(UserWordsTest, BothOrdersOfASetHoldTheSameEntriesInOrder) {
  auto dictionary = openEmpty();
  // The words come unsorted so that the insertions fall at the front, in the middle and at the end
  // of the text order.
  for (const char16_t* word : {u"pear", u"Apple", u"fig", u"banana", u"apricot", u"zucchini",
                               u"kiwi", u"date", u"cherry", u"lime", u"mango", u"grape"}) {
    WordId id = 0;
    ASSERT_EQ(dictionary->addWordText(word, &id, 0), kResultSuccess);
  }
  // A word added in navigation mode carries an extra bit in its id. One more word follows in
  // normal mode, so the marked id has a neighbour on both sides.
  dictionary->setNavigationMode(1);
  WordId navigation = 0;
  ASSERT_EQ(dictionary->addWordText(u"harbour", &navigation, 0), kResultSuccess);
  dictionary->setNavigationMode(0);
  WordId after = 0;
  ASSERT_EQ(dictionary->addWordText(u"olive", &after, 0), kResultSuccess);

  std::vector<std::u16string> byText = texts(dictionary->wordsByText());
  EXPECT_TRUE(std::is_sorted(byText.begin(), byText.end()));
  // Both vectors list the same entries in different orders, and an insertion or deletion must
  // reach both.
  EXPECT_EQ(byText.size(), dictionary->wordsById().size());
  std::vector<uint32_t> counters;
  for (const UserWordEntry* e : dictionary->wordsById()) {
    // The navigation bit is masked out because the order goes by counter. Compared as they stand,
    // the marked 13 would be larger than the plain 14 and the set would seem unsorted.
    counters.push_back(static_cast<uint32_t>(e->id) & ~kUserWordNavigation);
  }
  EXPECT_TRUE(std::is_sorted(counters.begin(), counters.end()));
  // Navigation words draw on the same counter as the others: twelve words came before, so this is
  // 13 with the bit set, and the next plain word gets 14.
  EXPECT_EQ(wordIdIndex(navigation), 13u | kUserWordNavigation);
  EXPECT_EQ(wordIdIndex(after), 14u);
  EXPECT_EQ(wordText(*dictionary, navigation), u"harbour");
  EXPECT_EQ(wordText(*dictionary, after), u"olive");
  EXPECT_EQ(dictionary->wordLength(navigation), 7u);
}

TEST_F(UserWordsTest, Lookups) {
  auto dictionary = openEmpty();
  const std::u16string korean = u"\uD55C\uAD6D";
  const std::u16string koreanJamo = jamoOf(korean);
  WordId plain = 0;
  WordId jamo = 0;
  WordId second = 0;
  ASSERT_EQ(dictionary->addWordText(u"Word", &plain, 0), kResultSuccess);
  ASSERT_EQ(dictionary->addWordText(korean.c_str(), &jamo, 0), kResultSuccess);
  ASSERT_EQ(dictionary->addWord(u"only", 4, &second, 0, kUserWordKindSecondSet), kResultSuccess);

  // A Korean word can be looked up in syllables or in jamo, as both lead to the stored jamo. Case
  // is not folded here, unlike in hasPrefix and deleteWordByText.
  struct Case {
    const char* name;
    const char16_t* text;
    EngineResult result;
    WordId id;
  } cases[] = {
      {"the stored form", u"word", kResultSuccess, plain},
      {"the exact form only", u"Word", kResultNotFound, 0},
      {"syllables are decomposed", korean.c_str(), kResultSuccess, jamo},
      {"jamo as stored", koreanJamo.c_str(), kResultSuccess, jamo},
      {"the second set", u"only", kResultSuccess, second},
      {"absent", u"none", kResultNotFound, 0},
      {"null", nullptr, kResultBadArgument, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Starting from 0 means a failed lookup has to leave or write 0 to pass, so no stale id can
    // reach a caller.
    WordId id = 0;
    EXPECT_EQ(dictionary->findWord(c.text, &id), c.result);
    EXPECT_EQ(id, c.id);
  }
  char16_t text[kUserWordTextUnits];
  uint8_t flags = 0;
  // Index 1 does exist here, as the first word added, but the id names slot 2, so the word must
  // not be found.
  EXPECT_EQ(dictionary->getWord(makeWordId(1, 2), text, &flags), kResultNotFound);
  EXPECT_EQ(dictionary->getWord(plain, nullptr, &flags), kResultBadArgument);
  EXPECT_EQ(dictionary->getWord(userId(99), text, &flags), kResultNotFound);

  // A dictionary that was never opened answers that the word is not found; recordTypedCase reports
  // kResultNotInitialised in the same state.
  UserDictionary unloaded;
  WordId id = 0;
  EXPECT_EQ(unloaded.findWord(u"word", &id), kResultNotFound);
}

TEST_F(UserWordsTest, ASecondSetIdWithoutSecondSetWordsIsNotFound) {
  auto dictionary = openEmpty();
  WordId id = 0;
  ASSERT_EQ(dictionary->addWordText(u"word", &id, 0), kResultSuccess);
  char16_t text[kUserWordTextUnits];
  uint8_t flags = 0;
  // The id has the second set's form while that set is empty, so the search must cope with an
  // empty vector and must not fall back on the first set's only word.
  EXPECT_EQ(dictionary->getWord(userId(kUserWordFirstSecondSetId), text, &flags), kResultNotFound);
}

TEST_F(UserWordsTest, HasPrefixIgnoresCaseAndLeavesTheTextAlone) {
  auto dictionary = openEmpty();
  WordId id = 0;
  for (const char16_t* word : {u"alpha", u"beta", u"gamma"}) {
    ASSERT_EQ(dictionary->addWordText(word, &id, 0), kResultSuccess);
  }
  ASSERT_EQ(dictionary->addWord(u"zeta", 4, &id, 0, kUserWordKindSecondSet), kResultSuccess);
  // The neighbours decide the edge cases: aa sorts before alpha and zz after zeta, so the search
  // ends at either end of a set. betas sorts right after beta, but a word shorter than the prefix
  // is no match.
  struct Case {
    const char* name;
    std::u16string text;
    uint16_t length;
    EngineResult result;
    uint32_t mask;
  } cases[] = {
      {"a prefix", u"alp", 3, kResultSuccess, kUserFirstSetMask},
      {"upper case", u"GAM", 3, kResultSuccess, kUserFirstSetMask},
      {"only the first length units count", u"betax", 4, kResultSuccess, kUserFirstSetMask},
      {"the whole word", u"beta", 4, kResultSuccess, kUserFirstSetMask},
      {"longer than any word", u"betas", 5, kResultNotFound, 0},
      {"the second set", u"Ze", 2, kResultSuccess, kUserSecondSetMask},
      {"before the first word", u"aa", 2, kResultNotFound, 0},
      {"after the last word", u"zz", 2, kResultNotFound, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // hasPrefix takes a pointer to writable text, so it gets a copy and the copy is compared
    // afterwards. Folding the case in place and leaving it so would change GAM to gam.
    std::u16string text = c.text;
    const std::u16string before = text;
    // 99 is not an expected mask, so on a miss the call has to write the 0 itself.
    uint32_t mask = 99;
    EXPECT_EQ(dictionary->hasPrefix(text.data(), c.length, &mask), c.result);
    EXPECT_EQ(mask, c.mask);
    EXPECT_EQ(text, before);
  }
}

TEST_F(UserWordsTest, Deleting) {
  struct Case {
    const char* name;
    // The ids exist only once the words have been added, so each case is a function that receives
    // them when it runs.
    std::function<EngineResult(UserDictionary&, WordId first, WordId second)> remove;
    EngineResult result;
    std::vector<std::u16string> firstSet;
    std::vector<std::u16string> secondSet;
  };
  // One of the lambdas below holds this string by reference, so it has to outlive the table of
  // cases.
  const std::u16string korean = u"\uD55C\uAD6D";
  // The expected lists are in text order. The Korean word comes last because its jamo have higher
  // code units than the Latin letters. Deleting by text reaches only the first set: gamma is not
  // found that way, though its id deletes it.
  const std::vector<Case> cases = {
      {"by id",
       [](UserDictionary& d, WordId f, WordId) { return d.deleteWord(f, 0); },
       kResultSuccess,
       {u"beta", jamoOf(korean)},
       {u"gamma"}},
      {"a second-set id",
       [](UserDictionary& d, WordId, WordId s) { return d.deleteWord(s, 0); },
       kResultSuccess,
       {u"alpha", u"beta", jamoOf(korean)},
       {}},
      {"another dictionary's id",
       [](UserDictionary& d, WordId, WordId) { return d.deleteWord(makeWordId(1, 2), 0); },
       kResultBadArgument,
       {u"alpha", u"beta", jamoOf(korean)},
       {u"gamma"}},
      {"an unknown id",
       [](UserDictionary& d, WordId, WordId) { return d.deleteWord(userId(77), 0); },
       kResultNotFound,
       {u"alpha", u"beta", jamoOf(korean)},
       {u"gamma"}},
      {"refused while disabled",
       [](UserDictionary& d, WordId f, WordId) {
         d.setActive(0);
         return d.deleteWord(f, 0);
       },
       kResultRefused,
       {u"alpha", u"beta", jamoOf(korean)},
       {u"gamma"}},
      {"forced while disabled",
       [](UserDictionary& d, WordId f, WordId) {
         d.setActive(0);
         return d.deleteWord(f, 1);
       },
       kResultSuccess,
       {u"beta", jamoOf(korean)},
       {u"gamma"}},
      {"by text in any case",
       [](UserDictionary& d, WordId, WordId) {
         WordId id = 0;
         // The word is stored as beta, so the given text has to be lower-cased before the search.
         return d.deleteWordByText(u"BETA", &id, 0);
       },
       kResultSuccess,
       {u"alpha", jamoOf(korean)},
       {u"gamma"}},
      {"by Korean text",
       [&korean](UserDictionary& d, WordId, WordId) {
         WordId id = 0;
         // Given in syllables, stored as jamo: the deletion finds the word only after decomposing
         // the text.
         return d.deleteWordByText(korean.c_str(), &id, 0);
       },
       kResultSuccess,
       {u"alpha", u"beta"},
       {u"gamma"}},
      {"by text of the second set",
       [](UserDictionary& d, WordId, WordId) {
         WordId id = 0;
         return d.deleteWordByText(u"gamma", &id, 0);
       },
       kResultNotFound,
       {u"alpha", u"beta", jamoOf(korean)},
       {u"gamma"}},
      {"by an empty text",
       [](UserDictionary& d, WordId, WordId) {
         WordId id = 0;
         return d.deleteWordByText(u"", &id, 0);
       },
       kResultBadArgument,
       {u"alpha", u"beta", jamoOf(korean)},
       {u"gamma"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    UserFiles files;
    auto dictionary = files.open();
    WordId first = 0;
    WordId second = 0;
    WordId id = 0;
    ASSERT_EQ(dictionary->addWordText(u"Alpha", &first, 0), kResultSuccess);
    ASSERT_EQ(dictionary->addWordText(u"beta", &id, 0), kResultSuccess);
    ASSERT_EQ(dictionary->addWordText(korean.c_str(), &id, 0), kResultSuccess);
    ASSERT_EQ(dictionary->addWord(u"gamma", 5, &second, 0, kUserWordKindSecondSet), kResultSuccess);
    // The words just added have made the dictionary dirty. Saving clears that, so the flag checked
    // below comes from the deletion.
    ASSERT_EQ(dictionary->save(), kResultSuccess);
    EXPECT_EQ(c.remove(*dictionary, first, second), c.result);
    EXPECT_EQ(texts(dictionary->wordsByText()), c.firstSet);
    EXPECT_EQ(texts(dictionary->secondWordsByText()), c.secondSet);
    // Entries are removed from two vectors in each set. The sizes of the id order are compared as
    // well, since a word left there would not show in the text order.
    EXPECT_EQ(dictionary->wordsById().size(), c.firstSet.size());
    EXPECT_EQ(dictionary->secondWordsById().size(), c.secondSet.size());
    EXPECT_EQ(dictionary->dirty(), c.result == kResultSuccess);
    // What the next save writes is what the dictionary holds.
    dictionary->setActive(1);
    ASSERT_EQ(dictionary->save(), kResultSuccess);
    // A second dictionary reads the same files, so a deletion that had changed only the memory
    // would bring the word back here.
    auto reloaded = files.open();
    EXPECT_EQ(texts(reloaded->wordsByText()), c.firstSet);
    EXPECT_EQ(texts(reloaded->secondWordsByText()), c.secondSet);
  }
}

// Ids are not handed out again after a deletion: the counter stays at 1 and the same word added
// once more becomes 2. An old id held elsewhere thus cannot come to mean a new word.
TEST_F(UserWordsTest, DeletingAWordKeepsItsCounterAndDropsItsBitmap) {
  auto dictionary = openEmpty();
  WordId id = 0;
  ASSERT_EQ(dictionary->addWordText(u"iPhone", &id, 0), kResultSuccess);
  ASSERT_NE(dictionary->capsBitmap(wordIdIndex(id)), nullptr);
  ASSERT_EQ(dictionary->deleteWord(id, 0), kResultSuccess);
  // A bitmap is found by the word's id, so it has to go together with the entry.
  EXPECT_EQ(dictionary->capsBitmap(wordIdIndex(id)), nullptr);
  EXPECT_EQ(dictionary->lastWordId(), 1u);
  WordId next = 0;
  ASSERT_EQ(dictionary->addWordText(u"iPhone", &next, 0), kResultSuccess);
  EXPECT_EQ(wordIdIndex(next), 2u);
}

// Equal texts or ids can only come from a word file; deleting one of them must not leave the
// other's vectors pointing at a freed entry.
TEST_F(UserWordsTest, EqualTextsAndIdsFromAFileDeleteCleanly) {
  Contents contents;
  // The twins share a text under different ids, and twin and other share the id 2, so neither
  // order can identify an entry by its key alone.
  contents.first = {{.id = 1, .text = u"twin"},
                    {.id = 2, .text = u"twin"},
                    {.id = 2, .text = u"other"},
                    {.id = 3, .text = u"tail"}};
  contents.lastWordId = 3;
  auto dictionary = openWith(contents);
  ASSERT_EQ(dictionary->wordCount(), 4u);
  // Each call removes a single entry, so the two words with id 2 need two calls and the third
  // finds nothing. The order in which they go is left open.
  EXPECT_EQ(dictionary->deleteWord(userId(2), 0), kResultSuccess);
  EXPECT_EQ(dictionary->deleteWord(userId(2), 0), kResultSuccess);
  EXPECT_EQ(dictionary->deleteWord(userId(2), 0), kResultNotFound);
  // The twin that stays must be the one with id 1, which the deletion by text below confirms
  // through the id it reports.
  EXPECT_EQ(texts(dictionary->wordsByText()), (std::vector<std::u16string>{u"tail", u"twin"}));
  WordId id = 0;
  EXPECT_EQ(dictionary->deleteWordByText(u"twin", &id, 0), kResultSuccess);
  EXPECT_EQ(id, userId(1));
  EXPECT_EQ(texts(dictionary->wordsById()), (std::vector<std::u16string>{u"tail"}));
}

// Newest means the highest ids. With five words and a limit of 2, the ids 3, 4 and 5 go and the
// words one and two remain in both orders.
TEST_F(UserWordsTest, AWordLimitWithTrimDeletesTheNewestWords) {
  auto dictionary = openEmpty();
  for (const char16_t* word : {u"one", u"two", u"three", u"four", u"five"}) {
    WordId id = 0;
    ASSERT_EQ(dictionary->addWordText(word, &id, 0), kResultSuccess);
  }
  // The trim itself has to set the dirty flag, so the flag left by the adds is cleared first.
  ASSERT_EQ(dictionary->save(), kResultSuccess);
  EXPECT_EQ(dictionary->setWordLimit(2, 1), kResultSuccess);
  EXPECT_EQ(texts(dictionary->wordsById()), (std::vector<std::u16string>{u"one", u"two"}));
  EXPECT_EQ(texts(dictionary->wordsByText()), (std::vector<std::u16string>{u"one", u"two"}));
  EXPECT_TRUE(dictionary->dirty());
  EXPECT_TRUE(dictionary->isFull());
  // Without trim the words stay and the set is full.
  EXPECT_EQ(dictionary->setWordLimit(1, 0), kResultSuccess);
  // Two words now stand against a limit of 1, so the check for a full set has to hold for counts
  // above the limit as well as for equality.
  EXPECT_EQ(dictionary->wordCount(), 2u);
  WordId id = 0;
  EXPECT_EQ(dictionary->addWordText(u"six", &id, 0), kUserResultFirstSetFull);
  // Trimming is asked for again, but two words are well below 100 and nothing is deleted; the
  // higher limit only makes room.
  EXPECT_EQ(dictionary->setWordLimit(100, 1), kResultSuccess);
  EXPECT_EQ(dictionary->addWordText(u"six", &id, 0), kResultSuccess);
  // A disabled dictionary keeps its limit.
  dictionary->setActive(0);
  // The call reports success although it changes nothing, so only the limit read back shows that
  // it was ignored.
  EXPECT_EQ(dictionary->setWordLimit(1, 1), kResultSuccess);
  EXPECT_EQ(dictionary->wordLimit(), 100u);
  EXPECT_EQ(dictionary->wordCount(), 3u);
}

TEST_F(UserWordsTest, RemovingWords) {
  struct Case {
    const char* name;
    uint8_t learnedOnly;
    // The id at which the fake caches report a failure; 0 means they never do.
    WordId failAt;
    EngineResult result;
    std::vector<std::u16string> firstSet;
  } cases[] = {
      {"all words", 0, 0, kResultSuccess, {}},
      {"the learned words", 1, 0, kResultSuccess, {u"added", u"typed"}},
      {"a cache failure keeps every word",
       0,
       userId(2),
       kResultFalse,
       {u"added", u"learned", u"told", u"typed"}},
      {"a cache failure stops the learned words",
       1,
       userId(4),
       kResultFalse,
       {u"added", u"told", u"typed"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    UserFiles files;
    auto dictionary = files.open();
    WordId id = 0;
    ASSERT_EQ(dictionary->addWordText(u"added", &id, 0), kResultSuccess);
    ASSERT_EQ(dictionary->addWord(u"learned", 7, &id, 0, kUserWordKindLearned), kResultSuccess);
    ASSERT_EQ(dictionary->addWordText(u"typed", &id, 0), kResultSuccess);
    ASSERT_EQ(dictionary->addWord(u"told", 4, &id, 0, kUserWordKindLearned), kResultSuccess);
    // The capital inside the word gives this second-set entry a bitmap, which must survive the
    // clearing of the first set.
    ASSERT_EQ(dictionary->addWord(u"seCond", 6, &id, 0, kUserWordKindSecondSet), kResultSuccess);
    WordId x = userId(1);
    // Hangs an association on the first word. That word is not a learned one, so the association
    // should disappear only when the whole set is cleared.
    ASSERT_EQ(dictionary->addWordAssociation(u"next", nullptr, &x, 7, 1, 1, 0), kResultSuccess);
    FakeCaches caches;
    caches.failAt = c.failAt;
    EXPECT_EQ(dictionary->removeWords(&caches, 0, c.learnedOnly), c.result);
    EXPECT_EQ(texts(dictionary->wordsByText()), c.firstSet);
    EXPECT_EQ(dictionary->wordsById().size(), c.firstSet.size());
    EXPECT_EQ(dictionary->secondWordCount(), 1u);
    std::vector<WordAssociation> list;
    // Only a complete and successful removal drops the associations and sets the id counter back
    // to 0. After a partial or failed one the counter stays at 4, so the remaining words and new
    // ones cannot share an id.
    const bool all = c.learnedOnly == 0 && c.result == kResultSuccess;
    EXPECT_EQ(dictionary->collectAssociations(x, &list), all ? kResultNotFound : kResultSuccess);
    EXPECT_EQ(dictionary->lastWordId(), all ? 0u : 4u);
    // The second set keeps its words and their capitalisation.
    EXPECT_NE(dictionary->capsBitmap(kUserWordFirstSecondSetId), nullptr);
  }
  UserFiles files;
  auto dictionary = files.open();
  // With force at 0 a disabled dictionary refuses to be cleared, just as it refuses adds and
  // deletions.
  dictionary->setActive(0);
  FakeCaches caches;
  EXPECT_EQ(dictionary->removeWords(&caches, 0, 0), kResultRefused);
}

// Typed capitals are recorded only while the word is fresh, and the first call to recordTypedCase
// ends that state. The flags are added to those the word already has: nasa keeps kUserWordAllLower
// and gains kUserWordNoLower. A word of one unit is turned away with kResultNotFound.
TEST_F(UserWordsTest, RecordingTheTypedCase) {
  struct Case {
    const char* name;
    std::u16string added;
    std::u16string typed;
    uint8_t mark;
    bool freshWord;
    EngineResult result;
    uint8_t flags;
  } cases[] = {
      {"capitals typed right after adding", u"nasa", u"NASA", 0, true, kResultSuccess,
       kUserWordAllLower | kUserWordNoLower},
      {"capitals typed later change nothing", u"nasa", u"NASA", 0, false, kResultSuccess,
       kUserWordAllLower},
      {"the typed mark", u"word", u"word", 1, false, kResultSuccess,
       kUserWordAllLower | kUserWordTypedMark},
      {"one unit", u"a", u"A", 0, true, kResultNotFound, kUserWordAllLower},
      {"capitals with digits", u"a1b", u"A1B", 0, true, kResultSuccess,
       kUserWordAllLower | kUserWordNoLower},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    UserFiles files;
    auto dictionary = files.open();
    WordId id = 0;
    ASSERT_EQ(dictionary->addWordText(c.added.c_str(), &id, 0), kResultSuccess);
    // Recording the word once as it was added uses up its freshness, so the call under test comes
    // later than the first one.
    if (!c.freshWord) {
      ASSERT_EQ(dictionary->recordTypedCase(c.added.data(), c.added.size(), id, 0, 0),
                c.added.size() > 1 ? kResultSuccess : kResultNotFound);
    }
    EXPECT_EQ(dictionary->recordTypedCase(c.typed.data(), c.typed.size(), id, c.mark, 0), c.result);
    uint8_t flags = 0;
    wordText(*dictionary, id, &flags);
    EXPECT_EQ(flags, c.flags);
  }
  UserFiles files;
  auto dictionary = files.open();
  WordId id = 0;
  ASSERT_EQ(dictionary->addWordText(u"word", &id, 0), kResultSuccess);
  // The text is matched without regard to its capital, and the word keeps its stored form while
  // gaining the initial-capital flag.
  EXPECT_EQ(dictionary->recordTypedCaseByText(u"Word", 4, 0, 0), kResultSuccess);
  uint8_t flags = 0;
  wordText(*dictionary, id, &flags);
  EXPECT_EQ(flags, kUserWordAllLower | kUserWordInitialCap);
  EXPECT_EQ(dictionary->recordTypedCaseByText(u"None", 4, 0, 0), kResultNotFound);
  UserDictionary unloaded;
  EXPECT_EQ(unloaded.recordTypedCase(u"ab", 2, id, 0, 0), kResultNotInitialised);
}

TEST_F(UserWordsTest, SmallQuestions) {
  auto dictionary = openEmpty();
  WordId word = 0;
  WordId letter = 0;
  WordId mark = 0;
  WordId second = 0;
  ASSERT_EQ(dictionary->addWordText(u"word", &word, 0), kResultSuccess);
  ASSERT_EQ(dictionary->addWordText(u"x", &letter, 0), kResultSuccess);
  ASSERT_EQ(dictionary->addWordText(u"-", &mark, 0), kResultSuccess);
  ASSERT_EQ(dictionary->addWord(u"two", 3, &second, 0, kUserWordKindSecondSet), kResultSuccess);
  EXPECT_EQ(dictionary->wordLength(word), 4u);
  EXPECT_EQ(dictionary->wordLength(second), 3u);
  // An unknown id gives the length 0 and no error, so a caller cannot tell from the result code
  // that the word is missing.
  EXPECT_EQ(dictionary->wordLength(userId(50)), 0u);
  EXPECT_TRUE(dictionary->isRankableWord(word));
  EXPECT_TRUE(dictionary->isRankableWord(letter));
  // A single letter can be ranked but a lone sign cannot, so one unit in length is not what
  // decides.
  EXPECT_FALSE(dictionary->isRankableWord(mark));
  EXPECT_FALSE(dictionary->isRankableWord(userId(50)));
  EXPECT_TRUE(isSecondSetUserWordId(second));
  EXPECT_FALSE(isSecondSetUserWordId(word));
  // The second-set bit alone is not enough: the id must also belong to the user dictionary's slot,
  // since other dictionaries may use that index freely.
  EXPECT_FALSE(isSecondSetUserWordId(makeWordId(kUserWordSecondSet, 2)));
  uint8_t id = 0;
  EXPECT_EQ(dictionary->getDictionaryId(&id), kResultSuccess);
  EXPECT_EQ(id, kDictionaryUser);
  EXPECT_EQ(dictionary->getDictionaryId(nullptr), kResultBadArgument);
  EXPECT_EQ(std::u16string(dictionary->getDisplayName()), u"USER");
  // The user dictionary belongs to no language, so callers have to expect a null code here. The
  // display name is null too until the dictionary has been opened.
  EXPECT_EQ(dictionary->getLanguageCode(), nullptr);
  EXPECT_EQ(dictionary->typeTag(), UserDictionary::classTag());
  EXPECT_EQ(dictionary->baseTypeTag(), DictionaryBase::classTag());
  UserDictionary unloaded;
  EXPECT_EQ(unloaded.getDisplayName(), nullptr);
}

TEST_F(UserWordsTest, TheUsersWordStoreLearnsTheMissingWords) {
  auto dictionary = openEmpty();
  WordId a = 0;
  WordId b = 0;
  WordId s = 0;
  ASSERT_EQ(dictionary->addWordText(u"a", &a, 0), kResultSuccess);
  ASSERT_EQ(dictionary->addWordText(u"b", &b, 0), kResultSuccess);
  ASSERT_EQ(dictionary->addWord(u"s", 1, &s, 0, kUserWordKindSecondSet), kResultSuccess);
  // This store has the right kind but belongs to slot 2; the next one has the right slot but the
  // wrong kind. Both are declined, and the first is checked to have received nothing.
  FakeWordStore other(2, kContextKindWords);
  EXPECT_EQ(dictionary->syncContextStore(&other), kResultFalse);
  EXPECT_TRUE(other.counts.empty());
  FakeWordStore pairs(kDictionaryUser, kContextKindPairs);
  EXPECT_EQ(dictionary->syncContextStore(&pairs), kResultFalse);
  EXPECT_EQ(dictionary->syncContextStore(nullptr), kResultMissingObject);
  FakeWordStore store(kDictionaryUser, kContextKindWords);
  // A word already counted must keep its 7. Only the missing ones are entered, with a count of 1,
  // and they come from both sets.
  store.counts[a] = 7;
  EXPECT_EQ(dictionary->syncContextStore(&store), kResultSuccess);
  EXPECT_EQ(store.counts, (std::map<WordId, uint32_t>{{a, 7}, {b, 1}, {s, 1}}));
}

TEST_F(UserWordsTest, RemovingTheSecondSet) {
  auto dictionary = openEmpty();
  WordId first = 0;
  WordId second = 0;
  ASSERT_EQ(dictionary->addWordText(u"keep", &first, 0), kResultSuccess);
  // The capital in the middle makes this a mixed-case word, so there is a bitmap whose removal can
  // be checked.
  ASSERT_EQ(dictionary->addWord(u"goOn", 4, &second, 0, kUserWordKindSecondSet), kResultSuccess);
  ASSERT_NE(dictionary->capsBitmap(wordIdIndex(second)), nullptr);
  ASSERT_EQ(dictionary->save(), kResultSuccess);

  dictionary->setActive(0);
  FakeCaches caches;
  EXPECT_EQ(dictionary->removeSecondSetWords(&caches, 0), kResultRefused);
  // The failure comes at the set's only word. Nothing may have changed by then, so the word is
  // still there and the dictionary is still clean after the earlier save.
  caches.failAt = second;
  EXPECT_EQ(dictionary->removeSecondSetWords(&caches, 1), kResultFalse);
  EXPECT_EQ(dictionary->secondWordCount(), 1u);
  EXPECT_FALSE(dictionary->dirty());
  caches.failAt = 0;
  EXPECT_EQ(dictionary->removeSecondSetWords(&caches, 1), kResultSuccess);
  EXPECT_EQ(dictionary->secondWordCount(), 0u);
  EXPECT_TRUE(dictionary->secondWordsByText().empty());
  EXPECT_EQ(dictionary->capsBitmap(wordIdIndex(second)), nullptr);
  // The counter returns to the bare second-set value from which ids start, so the next word would
  // get the first second-set id again. Deleting a single word, by contrast, leaves its counter
  // alone.
  EXPECT_EQ(dictionary->lastSecondWordId(), kUserWordSecondSet);
  EXPECT_EQ(dictionary->wordCount(), 1u);
  EXPECT_TRUE(dictionary->dirty());
  // Clearing a set that is already empty succeeds as well, so callers need not check the count
  // first.
  EXPECT_EQ(dictionary->removeSecondSetWords(&caches, 1), kResultSuccess);
}

}  // namespace
}  // namespace usertest
