#include "corpus/KoreanForms.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "corpus/KoreanEveryday.h"

namespace kocorpus {
namespace {

const Ending& endingOf(std::u32string_view body, EndingJoin join) {
  const auto found = std::find_if(kVerbEndings.begin(), kVerbEndings.end(), [&](const Ending& e) {
    return e.body == body && e.join == join;
  });
  EXPECT_NE(found, kVerbEndings.end());
  return *found;
}

// A candidate's count, 0 when it was not made.
uint32_t countOf(const std::map<std::u32string, uint32_t>& forms, const std::u32string& form) {
  const auto found = forms.find(form);
  return found == forms.end() ? 0u : found->second;
}

struct ConjugationCase {
  const char* shows;
  std::u32string stem;
  std::u32string_view body;
  EndingJoin join;
  std::u32string expected;  // one of the candidates
};

// Each class of stem with each way an ending joins: the spelling users write is among the
// candidates (hunspell then drops the wrong ones of an irregular stem).
TEST(KoreanForms, SpellsTheEndingsOfEachClassOfStem) {
  const ConjugationCase cases[] = {
      {"하 contracts to 해", U"감사하", U"요", EndingJoin::kAfterA, U"감사해요"},
      {"past of 하", U"하", U"ㅆ어요", EndingJoin::kAfterA, U"했어요"},
      {"ㅏ absorbs 아", U"가", U"요", EndingJoin::kAfterA, U"가요"},
      {"ㅗ + 아 is ㅘ", U"보", U"요", EndingJoin::kAfterA, U"봐요"},
      {"ㅜ + 어 is ㅝ", U"주", U"", EndingJoin::kAfterA, U"줘"},
      {"ㅣ + 어 is ㅕ", U"마시", U"ㅆ어요", EndingJoin::kAfterA, U"마셨어요"},
      {"ㅚ + 어 is ㅙ", U"되", U"요", EndingJoin::kAfterA, U"돼요"},
      {"ㅡ drops, harmony of the syllable before", U"아프", U"요", EndingJoin::kAfterA, U"아파요"},
      {"르 doubles its ㄹ", U"모르", U"요", EndingJoin::kAfterA, U"몰라요"},
      {"consonant stem takes 어", U"먹", U"ㅆ어요", EndingJoin::kAfterA, U"먹었어요"},
      {"bright consonant stem takes 아", U"좋", U"요", EndingJoin::kAfterA, U"좋아요"},
      {"ㅂ irregular", U"춥", U"요", EndingJoin::kAfterA, U"추워요"},
      {"ㅂ irregular after ㅗ", U"돕", U"요", EndingJoin::kAfterA, U"도와요"},
      {"ㄷ irregular", U"듣", U"요", EndingJoin::kAfterA, U"들어요"},
      {"ㅅ irregular", U"낫", U"요", EndingJoin::kAfterA, U"나아요"},
      {"ㅎ irregular", U"그렇", U"요", EndingJoin::kAfterA, U"그래요"},
      {"으 drops after a vowel", U"하", U"세요", EndingJoin::kAfterEu, U"하세요"},
      {"ㄹ closes the syllable", U"하", U"ㄹ게요", EndingJoin::kAfterEu, U"할게요"},
      {"으 stays after a consonant", U"먹", U"ㄹ게요", EndingJoin::kAfterEu, U"먹을게요"},
      {"ㄹ stem loses ㄹ before 세", U"살", U"세요", EndingJoin::kAfterEu, U"사세요"},
      {"ㄹ stem keeps ㄹ before 면", U"살", U"면", EndingJoin::kAfterEu, U"살면"},
      {"ㄹ stem with a closing ㄴ", U"살", U"ㄴ", EndingJoin::kAfterEu, U"산"},
      {"ㅂ irregular before 으", U"춥", U"면", EndingJoin::kAfterEu, U"추우면"},
      {"ㄷ irregular before 으", U"듣", U"세요", EndingJoin::kAfterEu, U"들으세요"},
      {"direct ending", U"먹", U"고", EndingJoin::kDirect, U"먹고"},
      {"ㄹ stem loses ㄹ before ㄴ", U"살", U"는", EndingJoin::kDirect, U"사는"},
      {"ㅂ니다 after a vowel", U"하", U"니다", EndingJoin::kFormalEnd, U"합니다"},
      {"ㅂ니다 in place of ㄹ", U"살", U"니다", EndingJoin::kFormalEnd, U"삽니다"},
      {"습니다 after a consonant", U"먹", U"니다", EndingJoin::kFormalEnd, U"먹습니다"},
  };
  for (const ConjugationCase& c : cases) {
    const std::vector<std::u32string> forms = conjugate(c.stem, endingOf(c.body, c.join));
    EXPECT_NE(std::find(forms.begin(), forms.end(), c.expected), forms.end()) << c.shows;
  }
}

// ㅎ drops only after ㅏ ㅓ ㅑ (그래, 하얘): 좋다 keeps it, and no 재요 is spelt for it.
TEST(KoreanForms, OnlyTheIrregularVowelsDropTheFinalH) {
  const std::vector<std::u32string> forms = conjugate(U"좋", endingOf(U"요", EndingJoin::kAfterA));
  EXPECT_EQ(forms, std::vector<std::u32string>{U"좋아요"});
  const std::vector<std::u32string> white =
      conjugate(U"하얗", endingOf(U"요", EndingJoin::kAfterA));
  EXPECT_NE(std::find(white.begin(), white.end(), U"하얘요"), white.end());
}

TEST(KoreanForms, ParticlesFollowTheLastSound) {
  const Particle subject = kParticles[0];  // 가 / 이
  EXPECT_EQ(attachParticle(U"버스", subject), U"버스가");
  EXPECT_EQ(attachParticle(U"밥", subject), U"밥이");
  const auto direction = std::find_if(kParticles.begin(), kParticles.end(),
                                      [](const Particle& p) { return p.afterVowel == U"로"; });
  ASSERT_NE(direction, kParticles.end());
  EXPECT_EQ(attachParticle(U"학교", *direction), U"학교로");
  EXPECT_EQ(attachParticle(U"서울", *direction), U"서울로");
  EXPECT_EQ(attachParticle(U"집", *direction), U"집으로");
}

// Alias n is the n-th AF line after the count line; a verb's aliases allow -으시-, a noun's the
// particles. Forms lose kCountPerSyllable per stem syllable after the first (a long stem's below
// a short one's), and are not made when that leaves them no more than a plain entry.
TEST(KoreanForms, ChoosesTheEntriesByTheirAffixClassesAndCountsTheirForms) {
  const std::string aff = "SET UTF-8\nAF 3\nAF 30,35,45 # verb\nAF 2,3,530\nAF 99\n";
  const std::vector<std::vector<uint32_t>> aliases = readFlagAliases(aff);
  ASSERT_EQ(aliases.size(), 4u);
  EXPECT_EQ(aliases[1], (std::vector<uint32_t>{30, 35, 45}));
  EXPECT_TRUE(wordClasses("1", aliases).conjugates);
  EXPECT_TRUE(wordClasses("3,2", aliases).takesParticles);
  EXPECT_FALSE(wordClasses("3", aliases).conjugates || wordClasses("3", aliases).takesParticles);
  EXPECT_FALSE(wordClasses("7", aliases).conjugates);

  const std::map<std::u32string, uint32_t> forms = formCandidates({{U"가다", "1"},
                                                                   {U"감사하다", "1"},
                                                                   {U"밥", "2"},
                                                                   {U"학교", "2"},
                                                                   {U"바다", "3"},
                                                                   {U"덕성스럽다", "1"},
                                                                   {U"되다", "1"},
                                                                   {U"확인되다", "1"}},
                                                                  aliases);
  const auto count = [&forms](const std::u32string& form) { return countOf(forms, form); };
  const uint32_t polite = endingOf(U"세요", EndingJoin::kAfterEu).count;
  EXPECT_EQ(count(U"가세요"), polite);
  EXPECT_EQ(count(U"감사하세요"), polite - 2 * kCountPerSyllable);
  EXPECT_GT(count(U"감사합니다"), kPlainEntryCount);
  EXPECT_EQ(count(U"밥이"), kParticles[0].count);
  EXPECT_EQ(count(U"학교가"), kParticles[0].count - kCountPerSyllable);
  EXPECT_EQ(count(U"바다가"), 0u);
  EXPECT_EQ(count(U"바세요"), 0u);
  EXPECT_LT(count(U"덕성스러우세요"), count(U"감사하세요"));
  // A passive in 되다 takes no -으시-; 되다 itself does.
  EXPECT_EQ(count(U"확인되세요"), 0u);
  EXPECT_GT(count(U"확인돼요"), kPlainEntryCount);
  EXPECT_EQ(count(U"되세요"), polite);
  for (const auto& [form, n] : forms) EXPECT_GT(n, kPlainEntryCount);
}

// The commonest particles reach a long noun people write, counted as a noun a syllable shorter;
// a long noun nobody writes and a short written one keep their count, and so their cut.
TEST(KoreanForms, LongWrittenNounsTakeTheirCommonestParticles) {
  const std::vector<std::vector<uint32_t>> aliases = readFlagAliases("AF 1\nAF 530\n");
  const std::map<std::u32string, uint32_t> forms = formCandidates(
      {{U"정류장", "1"}, {U"가능성", "1"}, {U"학교", "1"}}, aliases, {U"정류장", U"학교"});
  const struct {
    const char* what;
    std::u32string form;
    uint32_t expected;
  } cases[] = {
      {"subject particle", U"정류장이", kParticles[0].count - kCountPerSyllable},
      {"place particle", U"정류장에서", kParticles[4].count - kCountPerSyllable},
      {"a rarer particle stays out", U"정류장까지", 0},
      {"a long noun nobody writes", U"가능성이", 0},
      {"a short written noun", U"학교가", kParticles[0].count - kCountPerSyllable},
      {"a short written noun's rarer particle", U"학교로", 0},
  };
  for (const auto& c : cases) EXPECT_EQ(countOf(forms, c.form), c.expected) << c.what;
}

// A written word joins the candidates at a plain entry's count unless it is an entry (바다) or a
// form already spelt, whose count it keeps (가세요).
TEST(KoreanForms, AddsTheWrittenWordsThatAreNoEntryOrForm) {
  const std::vector<std::pair<std::u32string, std::string>> entries = {{U"가다", "1"},
                                                                       {U"바다", "3"}};
  const std::vector<std::vector<uint32_t>> aliases = readFlagAliases("AF 1\nAF 30\n");
  std::map<std::u32string, uint32_t> forms = formCandidates(entries, aliases);
  const std::map<std::u32string, uint32_t> spelt = forms;
  addWrittenWords({U"가세요", U"바다", U"어떻게", U"계세요"}, entries, &forms);
  std::map<std::u32string, uint32_t> expected = spelt;
  expected.emplace(U"어떻게", kPlainEntryCount);
  expected.emplace(U"계세요", kPlainEntryCount);
  EXPECT_EQ(forms, expected);
  EXPECT_TRUE(spelt.contains(U"가세요"));
}

// A word people use joins the candidates when counted often enough to be checked, and is kept
// without hunspell-ko's word when counted often enough to be real; an entry never joins.
TEST(KoreanForms, AddsTheUsedWordsCountedOftenEnough) {
  const std::vector<std::pair<std::u32string, std::string>> entries = {{U"바다", "3"}};
  std::map<std::u32string, uint32_t> forms = {{U"가세요", 23}};
  std::set<std::u32string> real;
  addUsedWords({{U"바다", kMinRealWordCount},
                {U"가세요", kMinRealWordCount},
                {U"재밌어요", kMinRealWordCount},
                {U"좋네요", kMinCheckedWordCount},
                {U"웈", kMinCheckedWordCount - 1}},
               entries, &forms, &real);
  EXPECT_EQ(forms,
            (std::map<std::u32string, uint32_t>{
                {U"가세요", 23}, {U"재밌어요", kPlainEntryCount}, {U"좋네요", kPlainEntryCount}}));
  EXPECT_EQ(real, (std::set<std::u32string>{U"가세요", U"재밌어요"}));
}

}  // namespace
}  // namespace kocorpus
