// Following phrases after a commit: the next characters and the longer continuations of the
// phrase tables, the history check, the bounds of the history count and the user's
// continuations.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ChineseFixtures.h"
#include "ChineseUserReadings.h"

namespace chinesefollowingphrasestest {
namespace {

using namespace cjktest;

// Checks the prediction of what follows a committed phrase, over the small tables of the fixtures.
// The committed characters become history codes and the reading becomes a key id; follow() hands
// both to predictFollowingPhrases and returns the two result lists with the result code. The tests
// then compare these lists with the characters that continue the phrase. A set must be loaded
// before follow() is called, since the key id is looked up in its tries.
constexpr uint8_t kTaiwan = kLanguageTraditionalChinese;

// The language goes into the top byte and the character into the low 16 bits; the shift binds
// tighter than the or, so no parentheses are needed.
uint32_t historyCode(char16_t c) { return uint32_t{kTaiwan} << 24 | c; }

// A failed lookup only records a test failure and goes on; if the id is left at -1, the cast turns
// it into the largest uint64_t.
uint64_t keyIdOf(ChineseConverter& converter, const char16_t* reading) {
  int64_t id = -1;
  uint32_t flag = 0;
  int32_t trie = -1;
  EXPECT_EQ(converter.findPhraseId(reading, &id, &flag, &trie), kResultSuccess);
  return static_cast<uint64_t>(id);
}

struct Following {
  EngineResult result = -1;
  WordCandidateList next;
  WordCandidateList longer;
};

// The history count is given apart from the committed text, so that a test can claim 20 entries
// while the array holds one. The text must not be empty, because its last character is passed on
// as well.
Following follow(ChineseConverter& converter, const char16_t* keyReading,
                 const std::u16string& committed, uint64_t historyCount, uint32_t complete) {
  Following f;
  InputRecord record;
  record.contextWordCount = historyCount;
  std::vector<uint32_t> history;
  for (const char16_t c : committed) history.push_back(historyCode(c));
  const std::vector<uint64_t> keys = {keyIdOf(converter, keyReading)};
  f.result = converter.predictFollowingPhrases(&keys, history.data(), &record, &f.next, &f.longer,
                                               committed.back(), kTaiwan, complete);
  return f;
}

// The expected lists hold the continuation alone, without the committed part: after 中國 the phrase
// 中國人們 appears as 人們. One further character belongs in next, two or more in longer.
TEST(ChineseFollowingPhrases, NextCharactersAndContinuations) {
  struct Case {
    const char* name;
    const char16_t* keyReading;
    std::u16string committed;
    uint32_t complete;
    EngineResult result;
    std::vector<std::u16string> next;
    std::vector<std::u16string> longer;
    bool pinyin = false;
  };
  const Case cases[] = {
      {"one character", u"ㄓㄨㄥ", u"中", 1, kResultSuccess, {u"國"}, {u"國人", u"國人們"}},
      {"another character of the same key", u"ㄓㄨㄥ", u"鐘", 1, kResultNotFound, {}, {}},
      {"history not complete: no next character and no check",
       u"ㄓㄨㄥ",
       u"鐘",
       0,
       kResultSuccess,
       {},
       {u"國人", u"國人們"}},
      {"two characters", u"ㄓㄨㄥㄍㄨㄛˊ", u"中國", 1, kResultSuccess, {u"人"}, {u"人們"}},
      // No phrase of the set is longer than three syllables.
      {"phrases shorter than the longest table",
       u"zhong",
       u"中",
       1,
       kResultSuccess,
       {u"國"},
       {u"國人"},
       true},
  };
  for (const Case& c : cases) {
    auto set = c.pinyin ? pinyinSet() : zhuyinSet();
    const Following f =
        follow(set->converter, c.keyReading, c.committed, c.committed.size(), c.complete);
    EXPECT_EQ(f.result, c.result) << c.name;
    EXPECT_EQ(phrasesOf(f.next), c.next) << c.name;
    EXPECT_EQ(phrasesOf(f.longer), c.longer) << c.name;
    for (const WordCandidate& w : f.longer) EXPECT_EQ(w.dictionaryId, kTaiwan) << c.name;
  }
}

TEST(ChineseFollowingPhrases, HistoryCountsOutsideOneTo19) {
  auto set = zhuyinSet();
  // With one code in the history, a count of 20 or 25 would run past the array, so the call has to
  // refuse before it reads any entry.
  for (const uint64_t count : {uint64_t{0}, uint64_t{20}, uint64_t{25}}) {
    const Following f = follow(set->converter, u"ㄓㄨㄥ", u"中", count, 1);
    EXPECT_EQ(f.result, kResultNotServed) << count;
    EXPECT_TRUE(f.next.empty() && f.longer.empty()) << count;
  }
  // The null history and null record must be refused too, again with both pointers left unread.
  WordCandidateList next, longer;
  const std::vector<uint64_t> keys = {0};
  EXPECT_EQ(set->converter.predictFollowingPhrases(&keys, nullptr, nullptr, &next, &longer, 0,
                                                   kTaiwan, 1),
            kResultNotServed);
}

TEST(ChineseFollowingPhrases, TheUserDictionaryAddsContinuations) {
  auto set = zhuyinSet();
  UserReadings user;
  user.add(u"ㄓㄨㄥㄏㄨㄚˊ", {u'中', u'華'}, {3, 4}, kInputTypeZhuyin, kTaiwan);
  set->converter.setDictionaryManager(user.manager());
  const Following f = follow(set->converter, u"ㄓㄨㄥ", u"中", 1, 1);
  EXPECT_EQ(f.result, kResultSuccess);
  // 中華 goes one character past 中, so the user's word lands in next and adds nothing to longer.
  EXPECT_EQ(userCandidates(f.next), 1u);
  EXPECT_EQ(userCandidates(f.longer), 0u);
  EXPECT_EQ(f.next.count(), 2u);  // 國 from the tables beside the user's 華
}

}  // namespace
}  // namespace chinesefollowingphrasestest
