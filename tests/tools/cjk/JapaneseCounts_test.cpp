// The counts of the default Japanese data: text counts blended with IPADIC's word costs by class,
// EDICT's common words, the pairs of class followers, the scale that keeps every count below the
// word cache's limit, the readings the text rules out, and the refusal of bad count tables.
#include "cjk/JapaneseCounts.h"

#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <set>

#include "support/ZOMTempDir.h"

namespace japanesecountstest {
namespace {

using cjktable::IpadicEntry;
using cjktable::JapaneseCountModel;
using cjktable::JapaneseTextCounts;

using Common = std::set<std::pair<std::u16string, std::u16string>>;

// Nouns (class 10), particles (20), a sentence-final particle (21), a suffix (30) and a verb stem
// (40): {surface, reading, cost, class, function word, dictionary form}. The sentence-final
// particle costs much, as IPADIC's do beside their cheap joins.
std::vector<IpadicEntry> entries() {
  return {{u"私", u"わたし", 3480, 10, false, u"私"},
          {u"渡し", u"わたし", 5631, 10, false, u"渡し"},
          {u"渡し", u"わたし", 6374, 10, false, u"渡し"},
          {u"嫁", u"よめ", 4469, 10, false, u"嫁"},
          {u"嫁", u"か", 7163, 10, false, u"嫁"},
          {u"本", u"ほん", 4000, 10, false, u"本"},
          {u"は", u"は", 3865, 20, true, u"は"},
          {u"か", u"か", 5360, 20, true, u"か"},
          {u"ね", u"ね", 12000, 21, true, u"ね"},
          {u"協会", u"きょうかい", 5000, 30, false, u"協会"},
          {u"机", u"つくえ", 5000, 10, false, u"机"},
          {u"曲がり", u"まがり", 7193, 40, false, u"曲がる"}};
}

// The text: は most often, 私 and 本 a few times, each noun followed by は.
JapaneseTextCounts text() {
  JapaneseTextCounts text;
  text.words[{u"は", u"は"}] = 2000;
  text.words[{u"私", u"わたし"}] = 30;
  text.words[{u"本", u"ほん"}] = 30;
  text.words[{u"渡し", u"わたし"}] = 1;
  text.pairs[{u"私", u"は"}] = 30;
  text.pairs[{u"本", u"は"}] = 20;
  text.pairs[{u"本", u"私"}] = 10;
  return text;
}

uint32_t pairCount(const JapaneseCountModel& model, const std::u16string& first,
                   const std::u16string& next) {
  for (const auto& [pair, count] : model.pairCounts()) {
    if (pair.first == first && pair.second == next) return count;
  }
  return 0;
}

TEST(JapaneseCountsTest, TextAndPriorOnOneScaleBelowTheCacheLimit) {
  const JapaneseTextCounts counted = text();
  const std::vector<IpadicEntry> words = entries();
  const JapaneseCountModel model(words, counted, {});
  // The most counted word takes the top of the scale; no count goes beyond it.
  EXPECT_EQ(model.wordCount(u"は"), cjktable::kMostCountedWord);
  for (const IpadicEntry& entry : words) {
    EXPECT_LE(model.wordCount(entry.surface), cjktable::kMostCountedWord);
    EXPECT_GE(model.readingCount(entry.surface, entry.reading), 1u);
  }
  // A cheaper word outweighs a dearer homophone of its class; a reading counts its own entries.
  EXPECT_GT(model.wordCount(u"私"), model.wordCount(u"渡し"));
  EXPECT_LT(model.readingCount(u"嫁", u"か"), model.readingCount(u"嫁", u"よめ"));
  EXPECT_EQ(model.readingCount(u"知らない", u"しらない"), 1u);
}

TEST(JapaneseCountsTest, RareWordsKeepTheirOrderAboveTheFloorAndPairsTheScale) {
  JapaneseTextCounts counted = text();
  counted.words[{u"は", u"は"}] = 200000;
  counted.words[{u"本", u"ほん"}] = 40;
  counted.words[{u"ぱん", u"ぱん"}] = 40;  // words of the text alone, without a prior
  counted.words[{u"めし", u"めし"}] = 20;
  const JapaneseCountModel model(entries(), counted, {});
  // Ten thousand times rarer than は, yet well above the floor and apart from a word half as
  // frequent.
  EXPECT_GE(model.wordCount(u"めし"), 10u);
  EXPECT_GT(model.wordCount(u"ぱん"), model.wordCount(u"めし"));
  EXPECT_LT(model.wordCount(u"ぱん"), 2 * model.wordCount(u"めし"));
  // A pair is on the words' scale: 本 私, met 10 times, counts as a word the text uses 10 times,
  // so that its chance after 本 rises with the power as the rare words' chances do (し ない
  // against the single rare word 市内).
  counted.words[{u"ごはん", u"ごはん"}] = 10;
  const JapaneseCountModel withRice(entries(), counted, {});
  const uint32_t pair = pairCount(withRice, u"本", u"私");
  EXPECT_EQ(pair, withRice.wordCount(u"ごはん"));
}

TEST(JapaneseCountsTest, ClassesTakeTheirShareOfTheText) {
  const JapaneseTextCounts counted = text();
  const std::vector<IpadicEntry> words = entries();
  const JapaneseCountModel model(words, counted, {});
  // Neither word is in the text, and they cost the same; the text's words are nouns.
  EXPECT_GT(model.wordCount(u"机"), model.wordCount(u"協会"));
  // A sentence-final particle the text never uses still counts as a function word does.
  std::vector<IpadicEntry> notFunction = words;
  for (IpadicEntry& entry : notFunction) entry.function = entry.function && entry.surface != u"ね";
  const JapaneseCountModel unlifted(notFunction, counted, {});
  EXPECT_GT(model.wordCount(u"ね"), unlifted.wordCount(u"ね"));
}

TEST(JapaneseCountsTest, CostsBelowTheLeastCountAsTheLeast) {
  // A compound's cost below every word's weighs no more than the least cost.
  std::vector<IpadicEntry> words = entries();
  words.push_back({u"市内", u"しない", -2006, 10, false, u"市内"});
  words.push_back(
      {u"肉", u"にく", static_cast<int32_t>(cjktable::kLeastPriorCost), 10, false, u"肉"});
  const JapaneseCountModel model(words, text(), {});
  EXPECT_EQ(model.wordCount(u"市内"), model.wordCount(u"肉"));
}

TEST(JapaneseCountsTest, CommonWordsAndTheirInflectionsCostLess) {
  const JapaneseTextCounts counted = text();
  const std::vector<IpadicEntry> words = entries();
  const JapaneseCountModel plain(words, counted, {});
  const JapaneseCountModel marked(words, counted,
                                  Common{{u"渡し", u"わたし"}, {u"曲がる", u"まがる"}});
  EXPECT_GT(marked.wordCount(u"渡し"), plain.wordCount(u"渡し"));
  EXPECT_GT(marked.wordCount(u"曲がり"), plain.wordCount(u"曲がり"));
  // Marked common, a dearer word can pass a cheaper one.
  EXPECT_GT(marked.readingCount(u"渡し", u"わたし"), marked.readingCount(u"嫁", u"よめ"));
}

TEST(JapaneseCountsTest, AReadingTheTextNeverGivesAnOftenUsedSpellingLeavesTheKanaSet) {
  // 音 is used often, never read ね; 先 is read せん as well; 役 is used too seldom to tell; ね
  // is no kanji spelling.
  JapaneseTextCounts counted;
  counted.words[{u"音", u"おと"}] = cjktable::kLeastSpellingUses;
  counted.words[{u"先", u"さき"}] = cjktable::kLeastSpellingUses;
  counted.words[{u"先", u"せん"}] = 1;
  counted.words[{u"役", u"やく"}] = cjktable::kLeastSpellingUses - 1;
  counted.words[{u"ね", u"ね"}] = 5 * cjktable::kLeastSpellingUses;
  const std::set<std::pair<std::u16string, std::u16string>> readings = {
      {u"ね", u"音"},   {u"おと", u"音"}, {u"せん", u"先"}, {u"さき", u"先"},
      {u"えき", u"役"}, {u"やく", u"役"}, {u"ね", u"ね"},   {u"ね", u"値"}};
  EXPECT_EQ(cjktable::rareReadings(counted, readings),
            (std::set<std::pair<std::u16string, std::u16string>>{{u"音", u"ね"}}));
}

TEST(JapaneseCountsTest, AKanaSpellingPassesTheKanjiOneEdictWritesInKana) {
  // The help text writes 此の; EDICT writes この in kana, and 何時 in kana read いつ but not read
  // なんじ. 出汁 is written in kana too, but its reading is mostly 出し's, which a kana spelling
  // would claim as well.
  std::vector<IpadicEntry> words = {{u"此の", u"この", 5000, 10, false, u"此の"},
                                    {u"この", u"この", 7000, 10, false, u"この"},
                                    {u"何時", u"いつ", 5000, 11, false, u"何時"},
                                    {u"いつ", u"いつ", 8000, 11, false, u"いつ"},
                                    {u"何時", u"なんじ", 5000, 11, false, u"何時"},
                                    {u"なんじ", u"なんじ", 8000, 11, false, u"なんじ"},
                                    {u"出汁", u"だし", 7000, 12, false, u"出汁"},
                                    {u"だし", u"だし", 8000, 12, false, u"だし"},
                                    {u"出し", u"だし", 6000, 40, false, u"出す"},
                                    {u"は", u"は", 3865, 20, true, u"は"}};
  JapaneseTextCounts counted;
  counted.words[{u"は", u"は"}] = 2000;
  counted.words[{u"此の", u"この"}] = 300;
  counted.words[{u"何時", u"なんじ"}] = 30;
  counted.words[{u"出し", u"だし"}] = 100;
  const Common kana{{u"此の", u"この"}, {u"何時", u"いつ"}, {u"出汁", u"だし"}};
  const JapaneseCountModel model(words, counted, {}, nullptr, kana);
  EXPECT_GT(model.wordCount(u"この"), model.wordCount(u"此の"));
  EXPECT_GT(model.wordCount(u"いつ"), model.wordCount(u"何時"));
  EXPECT_LT(model.wordCount(u"なんじ"), model.wordCount(u"何時"));
  EXPECT_LT(model.wordCount(u"だし"), model.wordCount(u"出汁")) << "出し outcounts 出汁";
  const JapaneseCountModel kanji(words, counted, {});
  EXPECT_LT(kanji.wordCount(u"この"), kanji.wordCount(u"此の"));
}

TEST(JapaneseCountsTest, FunctionWordsFollowEveryWordOfAClassTheTextShows) {
  JapaneseTextCounts counted = text();
  const std::vector<IpadicEntry> words = entries();
  const JapaneseCountModel model(words, counted, {});
  // The text's own pairs, on the scale.
  EXPECT_GE(pairCount(model, u"私", u"は"), 1u);
  // 嫁 never meets は in the text, but its class is followed by は in 50 of 60 pairs: that chance,
  // raised to the power of the scale.
  const uint32_t pair = pairCount(model, u"嫁", u"は");
  EXPECT_NEAR(pair, model.wordCount(u"嫁") * std::pow(50.0 / 60.0, cjktable::kCountExponent), 1.0);
  // Content words are no class followers; a class seen in few pairs gives none.
  EXPECT_EQ(pairCount(model, u"嫁", u"私"), 0u);
  counted.pairs.erase({u"本", u"は"});
  const JapaneseCountModel fewer(words, counted, {});
  EXPECT_EQ(pairCount(fewer, u"嫁", u"は"), 0u);
}

TEST(JapaneseCountsTest, FunctionWordsFollowEveryClassByIpadicJoins) {
  // The text never shows a verb stem; IPADIC joins class 40 (曲がり) to たい (left id 7)
  // cheaply, and to the particle は (left id 20) dearly.
  std::vector<IpadicEntry> words = entries();
  words.push_back({u"たい", u"たい", 4000, 50, true, u"たい"});
  for (IpadicEntry& entry : words) entry.leftId = entry.surface == u"たい" ? 7 : entry.rightId;
  cjktable::ConnectionMatrix matrix;
  matrix.rights = matrix.lefts = 51;
  matrix.costs.assign(51 * 51, 3000);
  matrix.costs[40 * 51 + 7] = -2000;
  matrix.costs[40 * 51 + 20] = 9000;
  const JapaneseTextCounts counted = text();
  const JapaneseCountModel joined(words, counted, {}, &matrix);
  EXPECT_GT(pairCount(joined, u"曲がり", u"たい"), 0u);
  EXPECT_EQ(pairCount(joined, u"曲がり", u"は"), 0u);
  // Content words are no followers; without the joins the verb stem has none.
  EXPECT_EQ(pairCount(joined, u"曲がり", u"本"), 0u);
  const JapaneseCountModel unjoined(words, counted, {});
  EXPECT_EQ(pairCount(unjoined, u"曲がり", u"たい"), 0u);
}

TEST(JapaneseCountsTest, AVerbStemKeepsEveryFollowerItsJoinsAllowHoweverRare) {
  // A verb stem (40) and a noun (10) of one count, joined alike to たい (left id 7), which IPADIC
  // joins to either far more dearly than to the nouns (left id 10): a pair under the least kept.
  std::vector<IpadicEntry> words = {{u"本", u"ほん", 12000, 10, false, u"本"},
                                    {u"曲がり", u"まがり", 12000, 40, false, u"曲がる"},
                                    {u"は", u"は", 3000, 20, true, u"は"},
                                    {u"たい", u"たい", 3000, 50, true, u"たい"}};
  words[1].inflecting = true;
  for (IpadicEntry& entry : words) entry.leftId = entry.surface == u"たい" ? 7 : 10;
  cjktable::ConnectionMatrix matrix;
  matrix.rights = matrix.lefts = 51;
  matrix.costs.assign(51 * 51, 0);
  for (const uint16_t right : {10, 40}) matrix.costs[right * 51 + 7] = 4400;
  JapaneseTextCounts counted;
  counted.words[{u"は", u"は"}] = 100000;
  counted.words[{u"本", u"ほん"}] = 1;
  counted.words[{u"曲がり", u"まがり"}] = 1;
  const JapaneseCountModel model(words, counted, {}, &matrix);
  ASSERT_EQ(model.wordCount(u"曲がり"), model.wordCount(u"本"));
  const uint32_t pair = pairCount(model, u"曲がり", u"たい");
  EXPECT_GE(pair, 1u) << "the stem is followed by たい";
  EXPECT_LT(pair, cjktable::kLeastClassPair);
  EXPECT_EQ(pairCount(model, u"本", u"たい"), 0u) << "a noun's rare follower is left out";
}

// A verb's stem that is also a suffix (付き of 付く and of 条件付き) takes no more of its surface's
// count, nor of the followers its class gives it (たい), than the text uses it as the stem; a
// surface the text does not count by class, or whose stem is its only class (曲がり), keeps the
// shares of IPADIC's costs.
TEST(JapaneseCountsTest, AStemSharesItsSurfacesCountAsTheTextUsesIt) {
  std::vector<IpadicEntry> words = {{u"付き", u"つき", 5000, 40, false, u"付く"},
                                    {u"付き", u"つき", 5000, 30, false, u"付き"},
                                    {u"曲がり", u"まがり", 5000, 40, false, u"曲がる"},
                                    {u"たい", u"たい", 3000, 50, true, u"たい"}};
  words[0].inflecting = words[2].inflecting = true;
  words[0].partOfSpeech = words[2].partOfSpeech = u"動詞,自立,*,*,五段,連用形";
  words[1].partOfSpeech = u"名詞,接尾,一般,*,*,*";
  for (IpadicEntry& entry : words) entry.leftId = entry.surface == u"たい" ? 7 : 10;
  cjktable::ConnectionMatrix matrix;
  matrix.rights = matrix.lefts = 51;
  matrix.costs.assign(51 * 51, 6000);
  matrix.costs[40 * 51 + 7] = 0;
  JapaneseTextCounts counted;
  counted.words[{u"付き", u"つき"}] = 100;
  counted.words[{u"曲がり", u"まがり"}] = 100;
  const JapaneseCountModel byCosts(words, counted, {}, &matrix);
  counted.classes[{u"付き", u"名詞,接尾,一般,*,*,*"}] = 95;
  counted.classes[{u"付き", u"動詞,自立,*,*,五段,連用形"}] = 5;
  counted.classes[{u"曲がり", u"動詞,自立,*,*,五段,連用形"}] = 100;
  const JapaneseCountModel byText(words, counted, {}, &matrix);
  ASSERT_EQ(byText.wordCount(u"付き"), byCosts.wordCount(u"付き"));
  EXPECT_LT(pairCount(byText, u"付き", u"たい"), pairCount(byCosts, u"付き", u"たい") / 4);
  EXPECT_GE(pairCount(byText, u"付き", u"たい"), 1u);
  EXPECT_EQ(pairCount(byText, u"曲がり", u"たい"), pairCount(byCosts, u"曲がり", u"たい"));
}

// A spelling of an inflected form that everyday text uses more often than a cheaper spelling of
// the same reading and class costs less than it by the factor of their uses (着き, 36 uses to
// 付き's 3); a spelling used too seldom (就き), one in kana (つき), the cheapest spelling and a
// class whose tokens IPADIC does not give one inflected form (the suffix 付き beside 付) keep their
// costs.
TEST(JapaneseCountsTest, EverydayFormsWeighAgainstTheCostsOfTheirSpellings) {
  const std::u16string stem = u"動詞,自立,*,*,五段・カ行イ音便,連用形";
  const std::u16string suffix = u"名詞,接尾,一般,*,*,*";
  std::vector<IpadicEntry> words = {{u"付き", u"つき", 5000, 40, false, u"付く"},
                                    {u"付き", u"つき", 5000, 30, false, u"付き"},
                                    {u"着き", u"つき", 5000, 40, false, u"着く"},
                                    {u"就き", u"つき", 5000, 40, false, u"就く"}};
  for (IpadicEntry& entry : words) entry.partOfSpeech = entry.rightId == 40 ? stem : suffix;
  std::vector<cjktable::JapaneseToken> tokens = {
      {u"つき", u"付き", 723, 723, 1277},   {u"つき", u"着き", 723, 723, 2857},
      {u"つき", u"就き", 723, 723, 3500},   {u"つき", u"つき", 723, 723, 3000},
      {u"つき", u"付き", 1944, 1944, 2300}, {u"つき", u"付", 1944, 1944, 2754}};
  const std::vector<cjktable::JapaneseToken> before = tokens;
  cjktable::JapaneseEverydayForms forms = {{{u"着き", u"つき", stem}, 36},
                                           {{u"付き", u"つき", stem}, 3},
                                           {{u"就き", u"つき", stem}, 4},
                                           {{u"つき", u"つき", stem}, 50},
                                           {{u"付", u"つき", suffix}, 90}};
  cjktable::weighEverydayForms(words, forms, &tokens);
  const auto lowered =
      static_cast<int32_t>(std::lround(1277 - cjktable::kEverydayFormCost * std::log(37.0 / 4.0)));
  EXPECT_EQ(tokens[1].cost, lowered);
  for (size_t k : {0, 2, 3, 4, 5}) EXPECT_EQ(tokens[k].cost, before[k].cost) << k;

  // Too few uses weigh nothing, however much the other spelling costs.
  tokens = before;
  forms[{u"着き", u"つき", stem}] = cjktable::kLeastEverydayFormUses - 1;
  cjktable::weighEverydayForms(words, forms, &tokens);
  EXPECT_EQ(tokens[1].cost, before[1].cost);
}

TEST(JapaneseCountsTest, CommonSentenceFinalParticlesFollowTheClassesThatCloseAClause) {
  // The te-form particle (50) closes a clause, the case particle (51) does not; ね is a common
  // sentence-final particle, べ a dialect's. After either particle IPADIC's joins favour the noun
  // (10) so much that a final particle's chance over every word is below the least kept.
  std::vector<IpadicEntry> words = {{u"本", u"ほん", 0, 10, false, u"本"},
                                    {u"て", u"て", 5000, 50, true, u"て"},
                                    {u"が", u"が", 5000, 51, true, u"が"},
                                    {u"ね", u"ね", 4000, 21, true, u"ね"},
                                    {u"べ", u"べ", 4000, 22, true, u"べ"}};
  for (IpadicEntry& entry : words) {
    entry.leftId = entry.rightId;
    entry.sentenceFinal = entry.rightId == 21 || entry.rightId == 22;
    entry.closesClause = entry.surface == u"て";
  }
  cjktable::ConnectionMatrix matrix;
  matrix.rights = matrix.lefts = 52;
  matrix.costs.assign(52 * 52, 3000);
  for (const uint16_t right : {50, 51}) {
    matrix.costs[right * 52 + cjktable::kSentenceEndId] = 0;
    matrix.costs[right * 52 + 10] = -3000;
  }
  JapaneseTextCounts counted;
  counted.words[{u"て", u"て"}] = 500;
  counted.words[{u"が", u"が"}] = 500;
  counted.words[{u"本", u"ほん"}] = 500;
  const Common common{{u"ね", u"ね"}};
  const JapaneseCountModel model(words, counted, common, &matrix);
  // ね takes its share of the clause's end: exp(-(4000 + 3000) / 800) over that and the end's 1.
  const double share = std::exp(-7000.0 / 800.0) / (1.0 + std::exp(-7000.0 / 800.0));
  EXPECT_NEAR(pairCount(model, u"て", u"ね"),
              model.wordCount(u"て") * std::pow(share, cjktable::kCountExponent), 1.0);
  EXPECT_EQ(pairCount(model, u"て", u"べ"), 0u) << "not a common word";
  EXPECT_EQ(pairCount(model, u"が", u"ね"), 0u) << "a class that does not close a clause";
  const JapaneseCountModel uncommon(words, counted, {}, &matrix);
  EXPECT_EQ(pairCount(uncommon, u"て", u"ね"), 0u);
}

TEST(JapaneseCountsTest, HiraganaWordsCountForTheirKanjiSpelling) {
  // Classes: verb stems (40), nouns (10), dependent nouns (11), pronouns (12), particles (20).
  const std::vector<IpadicEntry> words = {
      {u"探し", u"さがし", 7250, 40, false, u"探す", false, false, true},
      {u"捜し", u"さがし", 7167, 40, false, u"捜す", false, false, true},
      {u"さがし", u"さがし", 9066, 40, false, u"さがす", false, false, true},
      {u"居", u"い", 6000, 40, false, u"居る", false, false, true},
      {u"い", u"い", 9000, 40, false, u"いる", false, false, true},
      {u"妻", u"つま", 4148, 10, false, u"妻", true},
      {u"つま", u"つま", 7205, 10, false, u"つま", true},
      {u"事", u"こと", 8812, 10, false, u"事", true},
      {u"こと", u"こと", 9981, 10, false, u"こと", true},
      {u"こと", u"こと", 5457, 11, false, u"こと", false, true},
      {u"此れ", u"これ", 5000, 12, false, u"此れ"},
      {u"これ", u"これ", 3000, 12, false, u"これ"},
      {u"て", u"て", 3000, 20, true, u"て"}};
  JapaneseTextCounts counted;
  counted.words[{u"さがし", u"さがし"}] = 40;
  counted.words[{u"い", u"い"}] = 50;
  counted.words[{u"つま", u"つま"}] = 3;
  counted.words[{u"こと", u"こと"}] = 90;
  counted.words[{u"これ", u"これ"}] = 60;
  counted.words[{u"探し", u"さがし"}] = 2;
  counted.pairs[{u"さがし", u"て"}] = 30;
  // 捜し costs less, but 探す is the common word; 居る is kana in every sense.
  cjktable::addKanjiSpellings(words, Common{{u"探す", u"さがす"}}, Common{{u"居る", u"いる"}},
                              &counted);
  EXPECT_EQ((counted.words[{u"探し", u"さがし"}]), 42u);
  EXPECT_EQ((counted.words[{u"さがし", u"さがし"}]), 40u) << "the kana spelling keeps its count";
  EXPECT_EQ((counted.pairs[{u"探し", u"て"}]), 30u);
  EXPECT_EQ((counted.words[{u"妻", u"つま"}]), 3u);
  // Kept in kana: a word usually written so, a dependent noun, a pronoun.
  EXPECT_EQ(counted.words.count({u"居", u"い"}), 0u);
  EXPECT_EQ(counted.words.count({u"事", u"こと"}), 0u);
  EXPECT_EQ(counted.words.count({u"此れ", u"これ"}), 0u);
  EXPECT_EQ(counted.words.count({u"捜し", u"さがし"}), 0u);
}

TEST(JapaneseCountsTest, SubsidiaryVerbsAfterAClosedClauseCountInKana) {
  // て closes a clause, は does not; 来る, 来 and くる, き are dependent verbs as well as
  // independent ones, 持っ is independent only.
  std::vector<IpadicEntry> words = {
      {u"て", u"て", 5000, 20, true, u"て"},        {u"は", u"は", 3000, 21, true, u"は"},
      {u"来る", u"くる", 8000, 40, false, u"来る"}, {u"くる", u"くる", 9000, 40, false, u"くる"},
      {u"来", u"き", 9000, 41, false, u"来る"},     {u"来", u"こ", 9000, 42, false, u"来る"},
      {u"き", u"き", 9000, 41, false, u"くる"},     {u"持っ", u"もっ", 7000, 43, false, u"持つ"}};
  words[0].closesClause = true;
  for (IpadicEntry& entry : words) {
    entry.inflecting = !entry.function;
    entry.dependent = entry.inflecting && entry.surface != u"持っ";
  }
  JapaneseTextCounts counted;
  counted.pairs = {{{u"て", u"来る"}, 20},
                   {{u"て", u"くる"}, 3},
                   {{u"て", u"来"}, 5},
                   {{u"は", u"来る"}, 4},
                   {{u"て", u"持っ"}, 6}};
  cjktable::spellSubsidiaryVerbsInKana(words, &counted);
  const struct {
    std::u16string first, next;
    uint64_t count;
    const char* why;
  } cases[] = {
      {u"て", u"くる", 23, "the kanji spelling's pair counts for the kana"},
      {u"て", u"来る", 0, "the kanji spelling loses it"},
      {u"て", u"来", 0, "a spelling of several readings gives its pair to none"},
      {u"て", u"き", 0, "nor to one of its readings"},
      {u"は", u"来る", 4, "a particle that does not close a clause keeps it"},
      {u"て", u"持っ", 6, "an independent verb keeps it"},
  };
  for (const auto& c : cases) {
    const auto found = counted.pairs.find({c.first, c.next});
    EXPECT_EQ(found != counted.pairs.end() ? found->second : 0, c.count) << c.why;
  }
}

TEST(JapaneseCountsTest, WithoutTextThePriorAloneRanks) {
  const std::vector<IpadicEntry> words = entries();
  const JapaneseTextCounts none;
  const JapaneseCountModel model(words, none, {});
  EXPECT_GT(model.wordCount(u"私"), model.wordCount(u"嫁"));
  EXPECT_GT(model.wordCount(u"嫁"), model.wordCount(u"か"));
  EXPECT_GE(model.wordCount(u"か"), 1u);
  EXPECT_TRUE(model.pairCounts().empty());
}

TEST(JapaneseCountsTest, BadTablesAreRefusedWithTheirLine) {
  zomtest::TempDir dir;
  const auto write = [&](const char* name, const char* text) {
    std::ofstream(dir / name, std::ios::binary) << text;
    return dir / name;
  };
  const std::string words = write("words.tsv", "は\tは\t20\n私\tわたし\t3\n");
  const std::string pairs = write("pairs.tsv", "私\tわたし\tは\tは\t2\n");
  JapaneseTextCounts counts;
  std::string error;
  ASSERT_TRUE(cjktable::readJapaneseTextCounts(words, pairs, &counts, error)) << error;
  EXPECT_EQ((counts.words[{u"私", u"わたし"}]), 3u);
  EXPECT_EQ((counts.pairs[{u"私", u"は"}]), 2u);

  const struct {
    const char* words;
    const char* pairs;
    const char* where;
  } bad[] = {
      {"は\tは\n", "", "words.tsv:1"},
      {"は\tは\t20\n私\tわたし\tmany\n", "", "words.tsv:2"},
      {"は\tは\t0\n", "", "words.tsv:1"},
      {"は\t\t20\n", "", "words.tsv:1"},
      {"は\tは\t20\n", "私\tわたし\tは\t2\n", "pairs.tsv:1"},
      {"\xff\tは\t20\n", "", "words.tsv:1"},
  };
  for (const auto& c : bad) {
    JapaneseTextCounts refused;
    error.clear();
    EXPECT_FALSE(cjktable::readJapaneseTextCounts(write("words.tsv", c.words),
                                                  write("pairs.tsv", c.pairs), &refused, error))
        << c.words;
    EXPECT_NE(error.find(c.where), std::string::npos) << error;
  }
  EXPECT_FALSE(cjktable::readJapaneseTextCounts(dir / "none.tsv", pairs, &counts, error));

  ASSERT_TRUE(cjktable::readJapaneseTextClasses(
      write("classes.tsv", "付き\t名詞,接尾,一般,*,*,*\t246\n"), &counts, error))
      << error;
  EXPECT_EQ((counts.classes[{u"付き", u"名詞,接尾,一般,*,*,*"}]), 246u);
  error.clear();
  EXPECT_FALSE(
      cjktable::readJapaneseTextClasses(write("classes.tsv", "付き\t246\n"), &counts, error));
  EXPECT_NE(error.find("classes.tsv:1"), std::string::npos) << error;

  cjktable::JapaneseEverydayForms forms;
  error.clear();
  ASSERT_TRUE(cjktable::readJapaneseEverydayForms(
      write("forms.tsv", "着き\tつき\t動詞,自立,*,*,五段・カ行イ音便,連用形\t36\n"), &forms, error))
      << error;
  EXPECT_EQ((forms[{u"着き", u"つき", u"動詞,自立,*,*,五段・カ行イ音便,連用形"}]), 36u);
  EXPECT_FALSE(cjktable::readJapaneseEverydayForms(
      write("forms.tsv", "着き\t動詞,自立,*,*,五段・カ行イ音便,連用形\t36\n"), &forms, error));
  EXPECT_NE(error.find("forms.tsv:1"), std::string::npos) << error;
}

}  // namespace
}  // namespace japanesecountstest
