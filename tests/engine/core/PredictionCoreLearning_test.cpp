// Learning from committed text over a real user dictionary and real context caches.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "CountedWordList.h"
#include "LearningFixture.h"

namespace {

using learningtest::Committed;
using learningtest::kEnglish;
using LearningTest = learningtest::LearningFixture;

// In the default mode one mention adds 2 to a word, to its pair and to its triple, and the numbers
// in the tests below build on that step.
TEST_F(LearningTest, WordsPairsTriplesAndTheSentenceStart) {
  // Index 0 would mean that no marker word exists, and the sentence-start checks below would then
  // prove nothing.
  ASSERT_NE(wordIdIndex(core_.sentenceStartWordId()), 0u);
  ASSERT_EQ(commit({{1, u"alpha"}, {2, u" "}, {1, u"beta"}, {2, u" "}, {1, u"gamma"}}),
            kResultSuccess);
  const WordId alpha = id(u"alpha"), beta = id(u"beta"), gamma = id(u"gamma");
  ASSERT_NE(alpha, 0u);
  EXPECT_EQ(count(u"alpha"), 2u);
  EXPECT_EQ(pair(alpha, beta), 2);
  EXPECT_EQ(pair(beta, gamma), 2);
  EXPECT_EQ(triple(alpha, beta, gamma), 2);
  // 2002 is a lift of 2000 plus the ordinary step of 2. The triple that begins with the marker
  // gets the step alone.
  EXPECT_EQ(pair(marker_, alpha), 2002) << "the first word follows the sentence start, lifted";
  EXPECT_EQ(triple(marker_, alpha, beta), 2) << "the second word after one word";

  // The pair stood at 2 after the first commit, so 6 shows a step of 4 added to the old count and
  // not a count set anew.
  ASSERT_EQ(commit({{1, u"alpha"}, {2, u" "}, {1, u"beta"}}, 2), kResultSuccess);
  EXPECT_EQ(pair(alpha, beta), 6) << "mode 2 learns by 4";
}

TEST_F(LearningTest, ASentenceStartWrittenOnceComesBeforeTheDataOwnStarts) {
  // A word the dictionary already has, made to compete with a newly learned one as a sentence
  // start.
  WordId likeliest = 0;
  ASSERT_EQ(english_->findWord(u"ea", &likeliest), kResultSuccess);
  // The default English data counts its likeliest sentence start 2000.
  ASSERT_EQ(manager_->updatePairCount(marker_, likeliest, 1, kContextKindPairs, 2000, 0),
            kResultSuccess);
  // A single commit lifts the new start to 2000 + 2, which is just enough to pass the 2000 set
  // above.
  ASSERT_EQ(commit({{1, u"alpha"}}), kResultSuccess);
  EXPECT_GT(pair(marker_, id(u"alpha")), pair(marker_, likeliest));
}

TEST_F(LearningTest, ASentenceStartWrittenAgainComesFirst) {
  // Four separate commits, so each word is the first of its own text and counts as a sentence
  // start. Alpha is written twice, beta and gamma once each.
  for (const char16_t* start : {u"alpha", u"alpha", u"beta", u"gamma"})
    ASSERT_EQ(commit({{1, start}}), kResultSuccess);
  EXPECT_LT(pair(marker_, id(u"gamma")), pair(marker_, id(u"alpha")))
      << "a start written once stays below one written twice";
  // Beta now has two mentions, as many as alpha, and still ends above it: a repeated start is
  // raised over the current best, so the latest repeated one leads.
  ASSERT_EQ(commit({{1, u"beta"}}), kResultSuccess);
  EXPECT_GT(pair(marker_, id(u"beta")), pair(marker_, id(u"alpha")));
  // The same once more the other way round, which shows that the lead can change hands again and
  // isn't settled by the first repeat.
  ASSERT_EQ(commit({{1, u"alpha"}}), kResultSuccess);
  EXPECT_GT(pair(marker_, id(u"alpha")), pair(marker_, id(u"beta")));
}

TEST_F(LearningTest, WhichKindsKeepOrBreakTheContext) {
  struct Case {
    const char* name;
    // The kind of the node between the two words. Its text is a full stop in every case, so only
    // the kind can decide the outcome.
    uint8_t between;
    bool paired;
  } cases[] = {
      {"a space keeps it", 2, true},
      {"punctuation keeps it", 3, true},
      {"a sentence boundary breaks it", 5, false},
      {"a sentence end breaks it", 6, false},
  };
  int n = 0;
  for (const Case& c : cases) {
    // Each case gets words of its own, "onea" and "twoa", then "oneb" and "twob", because the
    // caches live through the whole test and a pair from an earlier case would otherwise be found
    // again.
    const std::u16string first = u"one" + std::u16string(1, u'a' + n);
    const std::u16string second = u"two" + std::u16string(1, u'a' + n++);
    ASSERT_EQ(commit({{1, first}, {c.between, u"."}, {1, second}}), kResultSuccess) << c.name;
    EXPECT_EQ(pair(id(first.c_str()), id(second.c_str())) != 0, c.paired) << c.name;
  }
}

TEST_F(LearningTest, WordsTheUserDictionaryDoesNotTake) {
  ASSERT_EQ(commit({{1, u"2024"}}), kResultSuccess);
  // The lookup gives 0 for a word that no dictionary knows.
  EXPECT_EQ(id(u"2024"), 0u) << "a number word is not added";
  core_.setNumericLearning(1);
  // A different number from the one refused above, so the result rests on the setting alone.
  ASSERT_EQ(commit({{1, u"2025"}}), kResultSuccess);
  EXPECT_NE(id(u"2025"), 0u) << "unless numbers are learned";

  // In UTF-16 the emoji takes two units, a surrogate pair, so it can't be recognised by looking at
  // single units.
  ASSERT_EQ(commit({{1, u"smile\U0001F600"}}), kResultSuccess);
  EXPECT_EQ(id(u"smile\U0001F600"), 0u) << "a word with an emoji is not added";

  // The exclusions are handed over with the commit. The commit still succeeds; the word is simply
  // left out.
  CountedWordList exclusions;
  WideString secret;
  ASSERT_TRUE(secret.assign(u"secret"));
  ASSERT_EQ(exclusions.addOrCount(secret), kResultSuccess);
  ASSERT_EQ(commit({{1, u"secret"}}, 0, &exclusions), kResultSuccess);
  EXPECT_EQ(id(u"secret"), 0u) << "an excluded word is not added";
}

TEST_F(LearningTest, AFullUserDictionaryStillCommits) {
  // Leaves room for exactly one more word, whatever the fixture has already put into the
  // dictionary.
  ASSERT_EQ(user_->setWordLimit(user_->wordCount() + 1, 0), kResultSuccess);
  // "first" takes the last place and "second" meets a full dictionary, which must not turn the
  // commit into a failure.
  EXPECT_EQ(commit({{1, u"first"}, {2, u" "}, {1, u"second"}, {2, u" "}, {1, u"third"}}),
            kResultSuccess);
  EXPECT_NE(id(u"first"), 0u);
  EXPECT_EQ(id(u"second"), 0u);
  EXPECT_EQ(id(u"third"), 0u) << "later words are not offered once it is full";
}

TEST_F(LearningTest, NoTriplesForChineseAndJapanese) {
  for (uint8_t language : {67, 68, 69, 195}) {
    // The dictionary holds only an unrelated word, so the three words committed below are new and
    // have to be learned by the user dictionary.
    std::unique_ptr<CompressedDictionary> cjk = dictionary(language, {u"z"});
    languages({cjk.get()}, {language});
    // The language picks the last letter: 67 % 26 is 15, giving "pordp", and 195 % 26 is 13,
    // giving "pordn". Four different letters keep the counts of the languages apart, so exactly 2
    // can be expected each time.
    const std::u16string a = u"pord" + std::u16string(1, u'a' + language % 26);
    const std::u16string b = u"qord" + std::u16string(1, u'a' + language % 26);
    const std::u16string c = u"rord" + std::u16string(1, u'a' + language % 26);
    ASSERT_EQ(commit({{1, a}, {2, u" "}, {1, b}, {2, u" "}, {1, c}}), kResultSuccess);
    // The pair is checked beside the triple to show that learning took place and only the triple
    // was left out.
    EXPECT_EQ(pair(id(b.c_str()), id(c.c_str())), 2) << int{language};
    EXPECT_EQ(triple(id(a.c_str()), id(b.c_str()), id(c.c_str())), 0) << int{language};
  }
  // Each of the small dictionaries lives for one pass of the loop only, so the core is given the
  // fixture's own dictionary again.
  languages({english_.get()}, {kEnglish});
}

// In modes 1 and 4 a pair met once in a text is worth half a count, and only whole counts are
// written.
TEST_F(LearningTest, BatchModesCommitWholeCounts) {
  for (uint32_t mode : {1u, 4u}) {
    // Separate words for each mode, so that the second pass starts from fresh counts.
    const std::u16string a = mode == 1 ? u"ba" : u"bb";
    const std::u16string b = mode == 1 ? u"ca" : u"cb";
    const std::u16string once = mode == 1 ? u"da" : u"db";
    // An ordinary commit first, so that the words have WordIds and the counts read below are a
    // starting point to compare with.
    ASSERT_EQ(commit({{1, a}, {2, u" "}, {1, b}, {2, u" "}, {1, once}}), kResultSuccess);
    const uint32_t before = count(a.c_str());
    const uint32_t onceBefore = count(once.c_str());
    const uint16_t pairBefore = pair(id(a.c_str()), id(b.c_str()));
    const uint16_t halfBefore = pair(id(b.c_str()), id(once.c_str()));
    // In the text a b a b once, the pair of a and b occurs twice and makes one whole count. The
    // pair of b and the last word occurs once, stays at a half and leaves its count as it was.
    ASSERT_EQ(
        commit(
            {{1, a}, {2, u" "}, {1, b}, {2, u" "}, {1, a}, {2, u" "}, {1, b}, {2, u" "}, {1, once}},
            mode),
        kResultSuccess);
    EXPECT_EQ(count(a.c_str()), before + 1) << "a word counts once per text";
    EXPECT_EQ(count(once.c_str()), onceBefore + 1);
    EXPECT_EQ(pair(id(a.c_str()), id(b.c_str())), pairBefore + 1) << "two half counts make one";
    EXPECT_EQ(pair(id(b.c_str()), id(once.c_str())), halfBefore) << "half a count is not written";
  }
}

TEST_F(LearningTest, ForgettingMirrorsLearning) {
  // Two equal commits bring the pair of alpha and beta to 4, so forgetting one mention leaves
  // something to compare.
  ASSERT_EQ(commit({{1, u"alpha"}, {2, u" "}, {1, u"beta"}}), kResultSuccess);
  ASSERT_EQ(commit({{1, u"alpha"}, {2, u" "}, {1, u"beta"}}), kResultSuccess);
  const WordId alpha = id(u"alpha"), beta = id(u"beta");
  chain({{1, u"alpha"}, {1, u"beta"}});
  // chain() is given only kinds and texts, so the WordIds are put into the tokens by hand.
  nodes_[0]->embedded().setWordId(alpha);
  nodes_[1]->embedded().setWordId(beta);
  const uint32_t betaCount = count(u"beta");

  ASSERT_EQ(core_.setProtectedWord(beta), kResultSuccess);
  // The nodes are passed oldest first, the word to forget last. Protection makes the call do
  // nothing, yet it reports success, so callers can't tell from the result that the word was kept.
  EXPECT_EQ(core_.forgetWordInContext(nullptr, nodes_[0].get(), nodes_[1].get(), 0),
            kResultSuccess);
  EXPECT_EQ(pair(alpha, beta), 4) << "the protected word is not forgotten";
  // WordId 0 lifts the protection; otherwise the calls below would be refused as well.
  ASSERT_EQ(core_.setProtectedWord(0), kResultSuccess);

  // Suspending covers a single call: the next forgetting uses it up, which the flag read
  // afterwards shows.
  ASSERT_EQ(core_.setLearningSuspended(1), kResultSuccess);
  EXPECT_EQ(core_.forgetWordInContext(nullptr, nodes_[0].get(), nodes_[1].get(), 0),
            kResultSuccess);
  EXPECT_EQ(pair(alpha, beta), 4) << "the next forgetting is skipped once";
  EXPECT_EQ(core_.skipNextForget(), 0);

  // Now the forgetting takes effect and removes one mention: the pair falls from 4 to 2, and so
  // does the triple, in which the sentence-start marker stands for the missing word before alpha.
  EXPECT_EQ(core_.forgetWordInContext(nullptr, nodes_[0].get(), nodes_[1].get(), 0),
            kResultSuccess);
  EXPECT_EQ(count(u"beta"), betaCount - 2);
  EXPECT_EQ(pair(alpha, beta), 2);
  EXPECT_EQ(triple(marker_, alpha, beta), 2);

  // The first word of a text mirrors its sentence-start pair, lift included.
  EXPECT_EQ(core_.forgetWordInContext(nullptr, nullptr, nodes_[0].get(), 0), kResultSuccess);
  // Back to the value that a single commit gives, 2000 + 2.
  EXPECT_EQ(pair(marker_, alpha), 2002);
  // The word itself is required, while either of the nodes before it may be null.
  EXPECT_EQ(core_.forgetWordInContext(nullptr, nullptr, nullptr, 0), 110);
}

TEST_F(LearningTest, AUserWordForgottenToNothingLeavesTheDictionary) {
  ASSERT_EQ(commit({{1, u"solo"}}), kResultSuccess);
  // Kept in a variable because the lookup by text gives 0 once the word is gone, and the cache
  // check at the end still needs the old WordId.
  const WordId solo = id(u"solo");
  ASSERT_NE(solo, 0u);
  chain({{1, u"solo"}});
  nodes_[0]->embedded().setWordId(solo);
  // One commit counts 2 and one forgetting takes 2 away, so a single pass should do. The limit of
  // 10 keeps the test from running forever if the count stopped falling.
  for (int i = 0; i < 10 && count(u"solo") > 0; ++i)
    core_.forgetWordInContext(nullptr, nullptr, nodes_[0].get(), 0);
  EXPECT_EQ(id(u"solo"), 0u);
  EXPECT_EQ(pair(marker_, solo), 0) << "no cached trace of the word is left";
}

TEST_F(LearningTest, ForgettingRunsEveryStepAndReturnsTheFirstFailure) {
  // An English word no word cache counts: lowering its count fails, its pair is still lowered.
  const WordId ea = makeWordId(1, kEnglish), eb = makeWordId(2, kEnglish);
  // Only the pair is written, no word count, so the two steps of the forgetting can end
  // differently: the pair goes from 4 to 2 although the call as a whole reports a failure.
  ASSERT_EQ(manager_->updatePairCount(ea, eb, 1, kContextKindPairs, 4, 0), kResultSuccess);
  chain({{1, u"ea"}, {1, u"eb"}});
  nodes_[0]->embedded().setWordId(ea);
  nodes_[1]->embedded().setWordId(eb);
  const EngineResult result =
      core_.forgetWordInContext(nullptr, nodes_[0].get(), nodes_[1].get(), 0);
  EXPECT_NE(result, kResultSuccess);
  EXPECT_EQ(pair(ea, eb), 2) << "the later step ran";
}

// The words are passed newest first, the opposite of reading order: the call with ec, eb, ea
// counts the pair eb, ec and the triple ea, eb, ec. The step is 1 here, not the 2 of a commit.
TEST_F(LearningTest, SinglePairsAndTriplesOnRequest) {
  const WordId ea = makeWordId(1, kEnglish), eb = makeWordId(2, kEnglish),
               ec = makeWordId(3, kEnglish);
  ASSERT_EQ(core_.learnWordTriple(ec, eb, ea), kResultSuccess);
  EXPECT_EQ(pair(eb, ec), 1);
  EXPECT_EQ(triple(ea, eb, ec), 1);
  // A newest word of 0 is accepted as a success and leaves the counts alone.
  ASSERT_EQ(core_.learnWordTriple(0, eb, ea), kResultSuccess);
  EXPECT_EQ(pair(eb, ec), 1) << "no word, nothing learned";
}

TEST_F(LearningTest, MissingObjects) {
  // Without a user dictionary there is nowhere to learn to, so the commit is refused as a whole.
  core_.detachUserDictionary();
  EXPECT_EQ(commit({{1, u"alpha"}}), kResultMissingObject);
  EXPECT_EQ(core_.learnCommittedWord(nullptr), kResultMissingObject);
}

TEST_F(LearningTest, SplittingCharactersIntoDictionaryEntries) {
  // Room for 20 entries. The text of 21 characters is refused before any lookup could fill more
  // than that.
  uint32_t entries[20] = {};
  // Hides the fixture's id() helper inside this test, which is why WordIds are looked up through
  // findWord below.
  uint8_t id = 0;
  uint64_t found = 0;
  const std::u16string many(21, u'x');
  EXPECT_EQ(core_.splitIntoDictionaryEntries(many.c_str(), 21, entries, &id, &found), 110);

  std::unique_ptr<CompressedDictionary> chinese = dictionary(69, {u"\u4e2d", u"\u6587"});
  languages({chinese.get()}, {69});
  // The text has the characters in the opposite order to the dictionary, so the entries must
  // follow the text.
  ASSERT_EQ(core_.splitIntoDictionaryEntries(u"\u6587\u4e2d", 2, entries, &id, &found),
            kResultSuccess);
  EXPECT_EQ(found, 2u);
  EXPECT_EQ(id, 69);
  WordId word = 0;
  ASSERT_EQ(chinese->findWord(u"\u6587", &word), kResultSuccess);
  // An entry is only the index within a dictionary; the language comes once for all of them in id.
  // That is why every entry has to come from the same dictionary.
  EXPECT_EQ(entries[0], wordIdIndex(word));

  // Japanese characters that are no word alone extend to a word of the Japanese dictionary only:
  // the entries are read back from it, where a Chinese word's index is another word.
  std::unique_ptr<CompressedDictionary> japanese = dictionary(67, {u"\u6587", u"\u3059\u304b"});
  // Shares one word with the Japanese dictionary and has one of its own, so an entry taken from
  // the wrong dictionary shows up.
  std::unique_ptr<CompressedDictionary> both = dictionary(69, {u"\u6559\u6d3e", u"\u3059\u304b"});
  languages({japanese.get(), both.get()}, {67, 69});
  EXPECT_EQ(core_.splitIntoDictionaryEntries(u"\u6559\u6d3e", 2, entries, &id, &found),
            kResultNotFound)
      << "教派 is a word of the Chinese dictionary alone";
  // Three characters give two entries: the first is a word alone, and the second is none, so it is
  // extended by the third.
  ASSERT_EQ(core_.splitIntoDictionaryEntries(u"\u6587\u3059\u304b", 3, entries, &id, &found),
            kResultSuccess);
  EXPECT_EQ(found, 2u);
  EXPECT_EQ(id, 67);
  ASSERT_EQ(japanese->findWord(u"\u3059\u304b", &word), kResultSuccess);
  EXPECT_EQ(entries[1], wordIdIndex(word)) << "すか of the Japanese dictionary, not of the Chinese";
  // The lookup of longest words follows the same rule and doesn't fall back on the Chinese
  // dictionary either.
  EXPECT_EQ(core_.splitIntoLongestWords(u"\u6559\u6d3e", 2, entries, &found), kResultNotFound);

  // The language list is in the order of preference, the modules in the order they were set: the
  // Japanese entries come from the Japanese module wherever it stands.
  std::unique_ptr<CompressedDictionary> chineseFirst =
      dictionary(69, {u"\u4e00", u"\u4e8c", u"\u4e09", u"\u6587"});
  // The Chinese module stands first while the list set below prefers Japanese, so the two orders
  // contradict each other on purpose.
  languages({chineseFirst.get(), japanese.get()}, {69, 67});
  const std::vector<uint8_t> preferred = {67, 69};
  ASSERT_EQ(core_.setLanguageList(preferred.data(), 2, 0), kResultSuccess);
  WordId chineseWord = 0;
  ASSERT_EQ(japanese->findWord(u"\u6587", &word), kResultSuccess);
  ASSERT_EQ(chineseFirst->findWord(u"\u6587", &chineseWord), kResultSuccess);
  // Guards the check that follows: the three words placed before this one in the Chinese
  // dictionary should give it another index there. With equal indices the test couldn't tell the
  // modules apart.
  ASSERT_NE(wordIdIndex(word), wordIdIndex(chineseWord));
  ASSERT_EQ(core_.splitIntoDictionaryEntries(u"\u6587", 1, entries, &id, &found), kResultSuccess);
  EXPECT_EQ(id, 67);
  EXPECT_EQ(entries[0], wordIdIndex(word)) << "文 of the Japanese module, not of the first one";

  std::unique_ptr<CompressedDictionary> latin = dictionary(5, {u"a"});
  languages({latin.get()}, {5});
  // The word is found, but its language can't be split into entries, so the result differs from
  // the one for an unknown word on the next call.
  EXPECT_EQ(core_.splitIntoDictionaryEntries(u"a", 1, entries, &id, &found), 2)
      << "a word outside the Chinese and Japanese languages";
  EXPECT_EQ(core_.splitIntoDictionaryEntries(u"b", 1, entries, &id, &found), kResultNotFound);
  // The dictionaries above are locals of this test, so the core is given the fixture's own again
  // before they go.
  languages({english_.get()}, {kEnglish});
  EXPECT_EQ(core_.countReadingUse(0), 117) << "no user reading yet";
}

}  // namespace
