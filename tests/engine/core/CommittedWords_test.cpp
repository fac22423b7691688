// The committed-word tree over a word lookup of dictionaries held in memory and a user dictionary
// in a temporary folder: building from a token list, resolving, looking committed words up and
// adding unknown ones to the user dictionary.
#include "engine/core/CommittedWords.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "CoreFakes.h"
#include "CountedWordList.h"
#include "EngineStatus.h"
#include "UnicodeCase.h"
#include "engine/context/CommittedWordTree.h"
#include "engine/core/CommittedWordTreeLimits.h"
#include "engine/core/WordLookup.h"
#include "engine/dictionary/UserDictionary.h"
#include "input/TokenList.h"
#include "support/MemoryDictionary.h"
#include "support/ZOMTempDir.h"
#include "support/ZOMTestContext.h"

namespace committedwordstest {
namespace {

using coretest::TestDictionaryManager;
using test::MemoryDictionary;
using test::MemoryLanguageDictionary;
using test::MemoryUserDictionary;

constexpr uint8_t kUs = 2;
constexpr uint8_t kUk = 9;
constexpr uint8_t kTurkish = 40;

WideString wide(const std::u16string& text) {
  WideString out;
  EXPECT_TRUE(out.assign(text.data(), text.size()));
  return out;
}

class WordTreeTest : public testing::Test {
 protected:
  // The lookup is prepared before anything is attached to it, and the user files are opened before
  // the user dictionary is attached. Tests therefore start with an empty user dictionary and two
  // language dictionaries, of which the US one comes first.
  void SetUp() override {
    ASSERT_TRUE(words_.prepare());
    words_.attachDictionaryManager(&manager_);
    const std::string folder = dir_.path();
    ASSERT_EQ(user_.openUserFiles((folder + "/User.vqu").c_str(), (folder + "/User.iv").c_str(),
                                  (folder + "/User.imv").c_str()),
              kResultSuccess);
    ASSERT_EQ(words_.attachUserDictionary(&user_), kResultSuccess);
    use({&us_, &uk_}, {kUs, kUk});
  }
  void TearDown() override {
    EXPECT_EQ(unicodeToLowerChar(u'I'), u'i') << "Turkish casing left on";
    clearStatusQueue();
  }

  // Replaces the language dictionaries in use. The two vectors run in parallel, one id for each
  // dictionary, and are kept in members so that the arrays passed on stay alive after the call.
  void use(std::vector<MemoryLanguageDictionary*> dictionaries, std::vector<uint8_t> ids) {
    dictionaries_.assign(dictionaries.begin(), dictionaries.end());
    ids_ = std::move(ids);
    for (MemoryLanguageDictionary* dictionary : dictionaries) manager_.hold(dictionary);
    ASSERT_EQ(words_.setLanguageModules(dictionaries_.data(), ids_.data(),
                                        static_cast<uint16_t>(dictionaries_.size())),
              kResultSuccess);
  }

  // A committed text as a token list: each pair a kind and a text.
  EngineResult build(const std::vector<std::pair<uint8_t, std::u16string>>& tokens,
                     uint64_t* added = nullptr) {
    // Drops the tokens of the previous text. The committed-word tree is not touched here, so a
    // second build works on the tree that the first one left.
    list_.clear();
    for (const auto& [kind, text] : tokens) {
      auto* token = new Token;
      EXPECT_TRUE(token->assign(kind, text.data(), text.size()));
      EXPECT_TRUE(list_.appendToken(token));
    }
    uint64_t count = 0;
    // Counts into a local variable, so that tests which do not need the number can leave added
    // out.
    const EngineResult result = committed_.buildWordTree(list_.firstNode(), &count);
    if (added != nullptr) *added = count;
    return result;
  }
  EngineResult buildWords(const std::vector<std::u16string>& words) {
    std::vector<std::pair<uint8_t, std::u16string>> tokens;
    for (const std::u16string& word : words) tokens.emplace_back(kTokenWord, word);
    return build(tokens);
  }

  struct Lookup {
    EngineResult result;
    WordId word;
    uint8_t id;
  };
  Lookup lookup(const std::u16string& text, uint8_t id = kUs, uint8_t* mayAdd = nullptr,
                const CountedWordList* doNotLearn = nullptr, uint8_t doNotAdd = 0) {
    // Unless a test passes its own flag, lookups are allowed to add words. A flag passed by the
    // test is used directly, so that it can see whether the lookup changed it.
    uint8_t add = 1;
    // The word starts at a value no test expects, so a 0 coming back was written by the lookup.
    // The id goes in as the language asked for and comes out as the language that answered.
    Lookup out{0, 0xDEAD, id};
    out.result = committed_.lookupCommittedWord(
        wide(text), &out.word, &out.id, mayAdd != nullptr ? mayAdd : &add, doNotLearn, 0, doNotAdd);
    return out;
  }
  // Expects text that is already in lower case, as the tree files its words that way. The result
  // is null both when there is no tree and when the word is not in it.
  const CommittedWordNode* node(const char16_t* lowered) {
    CommittedWordTree* tree = committed_.tree();
    return tree != nullptr ? tree->findWord(lowered) : nullptr;
  }
  // Returns 0 for a word the user dictionary does not hold, which lets tests check that nothing
  // was added.
  WordId userWord(const char16_t* text) {
    WordId word = 0;
    return user_.findWord(text, &word) == kResultSuccess ? word : 0;
  }

  zomtest::ScopedSystemContext context_;
  zomtest::TempDir dir_;
  TestDictionaryManager manager_;
  WordLookup words_;
  // Holds a reference to words_, which therefore has to be declared before it.
  CommittedWords committed_{words_};
  MemoryLanguageDictionary us_{kUs};
  MemoryLanguageDictionary uk_{kUk};
  UserDictionary user_;
  TokenList list_;
  std::vector<DictionaryBase*> dictionaries_;
  std::vector<uint8_t> ids_;
};

// Six of the nine tokens count as added: both casings of apple, the abbreviation, the Chinese and
// Japanese runs and the word of 254 units. The space, the comma and the word of 255 units are left
// out.
TEST_F(WordTreeTest, OnlyWordTokensOfAtMost254UnitsEnterTheTree) {
  const std::u16string longest(254, u'l');
  const std::u16string tooLong(255, u'm');
  uint64_t added = 0;
  ASSERT_EQ(build({{kTokenWord, u"Apple"},
                   {kTokenSpace, u" "},
                   {kTokenWord, u"apple"},
                   {kTokenPunctuation, u","},
                   {kTokenAbbreviation, u"etc."},
                   {kTokenCjkRun, u"\u4e2d\u6587"},
                   {kTokenJapaneseRun, u"\u304b\u306a"},
                   {kTokenWord, longest},
                   {kTokenWord, tooLong}},
                  &added),
            kResultSuccess);
  EXPECT_EQ(added, 6u);
  ASSERT_NE(node(u"apple"), nullptr);
  // Both casings share one node, which collects a flag for each. That is why six added tokens make
  // only five words in the tree.
  EXPECT_EQ(node(u"apple")->caseFlags, kCommittedLowerFirst | kCommittedUpperFirst);
  EXPECT_EQ(committed_.tree()->wordCount(), 5u);
  // Adding is switched off, so these lookups test the tree alone and leave the user dictionary as
  // it is.
  uint8_t mayAdd = 0;
  for (const std::u16string& absent : {std::u16string(u","), std::u16string(u" "), tooLong})
    EXPECT_EQ(lookup(absent, kUs, &mayAdd).result, kResultNotFound);
  EXPECT_EQ(lookup(longest, kUs, &mayAdd).result, kResultSuccess);
}

TEST_F(WordTreeTest, LookupsAnswerFromTheResolution) {
  const WordId cat = us_.add(u"cat");
  const WordId teaUs = us_.add(u"tea");
  const WordId teaUk = uk_.add(u"tea");
  WordId mine = 0;
  ASSERT_EQ(user_.addWordText(u"zork", &mine, 0), kResultSuccess);
  ASSERT_EQ(buildWords({u"Cat", u"tea", u"zork"}), kResultSuccess);
  // Building already asks the dictionaries for each word. Those questions are cleared, so the
  // check at the end sees only what the lookups asked.
  us_.asked.clear();

  struct Case {
    const char* what;
    const char16_t* text;
    uint8_t id;
    WordId word;
    uint8_t idAfter;
  };
  const Case cases[] = {
      {"one dictionary, any casing", u"CAT", kUs, cat, kUs},
      {"the user dictionary", u"zork", kUs, mine, kUs},
      {"ambiguous: the dictionary asked for wins", u"tea", kUk, teaUk, kUk},
      {"ambiguous: the current language stands in for 0", u"tea", 0, teaUs, kUs},
  };
  for (const Case& c : cases) {
    const Lookup found = lookup(c.text, c.id);
    EXPECT_EQ(found.result, kResultSuccess) << c.what;
    EXPECT_EQ(found.word, c.word) << c.what;
    EXPECT_EQ(found.id, c.idAfter) << c.what;
  }
  // The word is not part of the committed text, so it is not found, and no dictionary is asked for
  // it.
  EXPECT_EQ(lookup(u"dog").result, kResultNotFound);
  // Both dictionaries know the word, so the node alone cannot tell which id to return. The two
  // lookups of tea each ask again, while cat and zork are answered from their nodes.
  EXPECT_EQ(node(u"tea")->dictionaryCount, 2);
  // Only the ambiguous word went back to the dictionaries.
  EXPECT_EQ(us_.asked, (std::vector<std::u16string>{u"tea", u"tea"}));
}

TEST_F(WordTreeTest, AWordFoundNowhereIsAddedToTheUserDictionaryOnItsFirstLookup) {
  ASSERT_EQ(buildWords({u"Qwx", u"qwx", u"never", u"listed", u"held"}), kResultSuccess);
  // Building adds nothing to the user dictionary. It is this first lookup that does so, and the
  // lookup in the other casing must return the same id and not make a second entry.
  const Lookup first = lookup(u"Qwx");
  EXPECT_EQ(first.result, kResultSuccess);
  EXPECT_NE(first.word, 0u);
  EXPECT_EQ(first.word, userWord(u"qwx"));
  const Lookup second = lookup(u"qwx");
  EXPECT_EQ(second.result, kResultSuccess);
  EXPECT_EQ(second.word, first.word);

  // Without the may-add flag the word is marked and never added in this text.
  uint8_t mayAdd = 0;
  EXPECT_EQ(lookup(u"never", kUs, &mayAdd).word, 0u);
  // The dictionary count doubles as a mark here. Once it says not added, the next lookup still
  // succeeds but adds nothing, although its own flag would allow it.
  EXPECT_EQ(node(u"never")->dictionaryCount, kCommittedNotAdded);
  EXPECT_EQ(lookup(u"never").result, kResultSuccess);
  EXPECT_EQ(userWord(u"never"), 0u);

  // Words on the do-not-learn list and the do-not-add flag add nothing.
  CountedWordList doNotLearn;
  // The list holds the word with a capital letter and the text has it in lower case, so the match
  // must ignore case.
  ASSERT_EQ(doNotLearn.addOrCount(wide(u"Listed")), kResultSuccess);
  const Lookup listed = lookup(u"listed", kUs, nullptr, &doNotLearn);
  EXPECT_EQ(listed.result, kResultSuccess);
  EXPECT_EQ(listed.word, 0u);
  EXPECT_EQ(lookup(u"held", kUs, nullptr, nullptr, 1).word, 0u);
  EXPECT_EQ(userWord(u"listed"), 0u);
  EXPECT_EQ(userWord(u"held"), 0u);
}

TEST_F(WordTreeTest, AFullOrLockedUserDictionaryStopsAdditionsWithoutFailing) {
  WordId existing = 0;
  ASSERT_EQ(user_.addWordText(u"first", &existing, 0), kResultSuccess);
  // One word is stored and the limit is one, so the dictionary is full before the first lookup.
  ASSERT_EQ(user_.setWordLimit(1, 0), kResultSuccess);
  ASSERT_EQ(buildWords({u"aaa", u"bbb"}), kResultSuccess);
  uint8_t mayAdd = 1;
  // A full dictionary is no error for the caller. The lookup succeeds but clears the flag passed
  // in, so the next lookup with the same flag does not try to add its word and only marks it.
  EXPECT_EQ(lookup(u"aaa", kUs, &mayAdd).result, kResultSuccess);
  EXPECT_EQ(mayAdd, 0);
  EXPECT_EQ(node(u"aaa")->dictionaryCount, kCommittedNotAdded);
  EXPECT_EQ(lookup(u"bbb", kUs, &mayAdd).word, 0u);
  EXPECT_EQ(node(u"bbb")->dictionaryCount, kCommittedNotAdded);

  // The limit is raised again, so that only the inactive dictionary can stand in the way of the
  // next word.
  ASSERT_EQ(user_.setWordLimit(100, 0), kResultSuccess);
  user_.setActive(0);
  ASSERT_EQ(buildWords({u"ccc"}), kResultSuccess);
  const Lookup locked = lookup(u"ccc");
  EXPECT_EQ(locked.result, kResultSuccess);
  EXPECT_EQ(locked.word, 0u);
  EXPECT_EQ(node(u"ccc")->dictionaryCount, kCommittedNotAdded);
  user_.setActive(1);
}

TEST_F(WordTreeTest, AFailedResolutionDeletesTheTree) {
  // A good build comes first, so that the failure below has a tree to delete.
  ASSERT_EQ(buildWords({u"kept"}), kResultSuccess);
  ASSERT_NE(committed_.tree(), nullptr);
  us_.failLookupsWith(kResultBadData);
  // The error of the dictionary does not come through as such: the build reports
  // kResultOutOfMemory. The words of the earlier text are lost along with the new one.
  EXPECT_EQ(buildWords({u"word"}), kResultOutOfMemory);
  EXPECT_EQ(committed_.tree(), nullptr);
  EXPECT_EQ(lookup(u"kept").result, kResultNotFound);
  us_.failLookupsWith(kResultSuccess);
  // A text without words leaves the tree built and resolves nothing.
  uint64_t added = 9;
  EXPECT_EQ(build({{kTokenSpace, u" "}}, &added), kResultSuccess);
  EXPECT_EQ(added, 0u);
  committed_.deleteWordTree();
  EXPECT_EQ(committed_.tree(), nullptr);
}

TEST_F(WordTreeTest, TheTreeStartsAfreshOnceItHoldsTheCap) {
  std::vector<std::u16string> words;
  // The words w0, w1 and so on are all different, so the tree holds exactly the cap after one
  // build. Reaching the cap does not empty it: that happens when the next build begins.
  for (uint64_t i = 0; i < kCommittedWordTreeCap; ++i) {
    const std::string digits = std::to_string(i);
    words.push_back(u"w" + std::u16string(digits.begin(), digits.end()));
  }
  ASSERT_EQ(buildWords(words), kResultSuccess);
  EXPECT_EQ(committed_.tree()->wordCount(), kCommittedWordTreeCap);
  ASSERT_EQ(buildWords({u"next"}), kResultSuccess);
  EXPECT_EQ(committed_.tree()->wordCount(), 1u);
  uint8_t mayAdd = 0;
  // The words of the full tree are gone and not merely hidden behind the new one.
  EXPECT_EQ(lookup(u"w0", kUs, &mayAdd).result, kResultNotFound);
}

TEST_F(WordTreeTest, ATurkicLanguageFindsItsCommittedWords) {
  MemoryLanguageDictionary turkish{kTurkish, true};
  const WordId river = turkish.add(u"irmak");
  use({&turkish}, {kTurkish});
  ASSERT_EQ(buildWords({u"IRMAK"}), kResultSuccess);
  const Lookup found = lookup(u"IRMAK", kTurkish);
  EXPECT_EQ(found.result, kResultSuccess);
  EXPECT_EQ(found.word, river);
}

}  // namespace
}  // namespace committedwordstest
