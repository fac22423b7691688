#include "corpus/MecabCorpus.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace jacorpus {
namespace {

// A morpheme of mecab's analysis; an empty reading stands for an unknown word.
Morpheme word(const char* surface, const char* partOfSpeech, const char* reading = "",
              const char* subClass = "*") {
  Morpheme m;
  m.surface = surface;
  m.partOfSpeech = partOfSpeech;
  m.reading = reading;
  m.hasReading = *reading != '\0';
  m.features = std::string(partOfSpeech) + "," + subClass + ",*,*,*,*,*" +
               (m.hasReading ? "," + m.reading : "");
  return m;
}

Morpheme noun(const char* surface, const char* reading) { return word(surface, "名詞", reading); }
Morpheme particle(const char* surface, const char* reading) {
  return word(surface, "助詞", reading);
}
Morpheme symbol(const char* surface) { return word(surface, "記号", surface); }

const Morpheme kSettei = noun("設定", "セッテイ");
const Morpheme kWo = particle("を", "ヲ");
const Morpheme kHenkou = noun("変更", "ヘンコウ");
const Morpheme kShi = word("し", "動詞", "シ");
const Morpheme kMasu = word("ます", "助動詞", "マス");

TEST(CorpusCounts, CountsWordsAndPairsOfTheAnalysis) {
  std::ifstream in(std::string(CORPUS_FIXTURE_DIR) + "/analysis.mecab", std::ios::binary);
  ASSERT_TRUE(in);
  MecabReader reader(in);
  CorpusCounts counts;
  Analysis sentence;
  int sentences = 0;
  while (reader.next(sentence)) {
    counts.add(sentence);
    ++sentences;
  }
  EXPECT_EQ(reader.error(), "");
  EXPECT_EQ(sentences, 4);
  // Symbols, "Basic" and the unknown 漢字 are not counted; the unknown katakana word reads as
  // it is written.
  const decltype(counts.words) words = {
      {{"ヌルポ", "ぬるぽ"}, 1}, {{"し", "し"}, 1},         {{"で", "で"}, 1},
      {{"の", "の"}, 1},         {{"ます", "ます"}, 1},     {{"を", "を"}, 3},
      {{"設定", "せってい"}, 3}, {{"変更", "へんこう"}, 3},
  };
  EXPECT_EQ(counts.words, words);
  // No pair across a symbol, "Basic", 漢字 or the end of a sentence (変更 EOS 設定), and no
  // pair of whole words after a noun (変更 します).
  const decltype(counts.pairs) pairs = {
      {{"し", "し", "ます", "ます"}, 1},     {{"で", "で", "変更", "へんこう"}, 1},
      {{"の", "の", "設定", "せってい"}, 1}, {{"を", "を", "変更", "へんこう"}, 2},
      {{"設定", "せってい", "を", "を"}, 2}, {{"変更", "へんこう", "し", "し"}, 1},
  };
  EXPECT_EQ(counts.pairs, pairs);
}

// Beside the pairs of morphemes, the pairs of whole words where one of them has endings, but not
// after a particle, a prefix or a noun: an auxiliary after a verb, an adjective or an auxiliary, a
// verb's suffix after a verb, and the て of a verb's clause join the word before (ござい ます, 書か
// れ た, 撮っ て); an auxiliary after a noun (学生 でし), a particle other than the clause's て
// (撮っ て から), a verb that is not a suffix (撮っ て ください) and a break (撮っ 、 て) do not.
TEST(CorpusCounts, CountsPairsOfWholeWordsWithTheirEndings) {
  const Morpheme arigatou = word("ありがとう", "感動詞", "アリガトウ");
  const Morpheme gozai = word("ござい", "助動詞", "ゴザイ");
  const Morpheme ka = particle("か", "カ");
  const Morpheme totte = word("撮っ", "動詞", "トッ", "自立");
  const Morpheme te = word("て", "助詞", "テ", "接続助詞");
  const Morpheme kara = word("から", "助詞", "カラ", "接続助詞");
  const Morpheme kudasai = word("ください", "動詞", "クダサイ", "非自立");
  const Morpheme kaka = word("書か", "動詞", "カカ", "自立");
  const Morpheme re = word("れ", "動詞", "レ", "接尾");
  const Morpheme ta = word("た", "助動詞", "タ");
  const Morpheme deshi = word("でし", "助動詞", "デシ");
  const struct {
    const char* name;
    Analysis sentence;
    std::vector<CorpusCounts::Pair> wholePairs;
  } cases[] = {
      {"an auxiliary after an auxiliary",
       {arigatou, gozai, kMasu, ka},
       {{"ありがとう", "ありがとう", "ございます", "ございます"},
        {"ございます", "ございます", "か", "か"}}},
      {"a suffix and an auxiliary after a verb",
       {word("よく", "副詞", "ヨク"), kaka, re, ta},
       {{"よく", "よく", "書かれた", "かかれた"}}},
      {"no whole word after a particle", {kWo, kaka, re, ta}, {}},
      {"nor after a prefix",
       {word("ご", "接頭詞", "ゴ"), word("存じ", "動詞", "ゾンジ"), kMasu},
       {}},
      {"the て of a clause, not a particle after it nor the verb after it",
       {totte, te, kara, kudasai},
       {{"撮って", "とって", "から", "から"}}},
      {"the verb after the clause",
       {totte, te, kudasai},
       {{"撮って", "とって", "ください", "ください"}}},
      {"an auxiliary after a noun starts a word, paired with what follows, not with the noun",
       {noun("学生", "ガクセイ"), deshi, ta, ka},
       {{"でした", "でした", "か", "か"}}},
      {"a break between them", {totte, symbol("、"), te}, {}},
  };
  for (const auto& c : cases) {
    CorpusCounts morphemes;
    for (size_t i = 0; i + 1 < c.sentence.size(); ++i) {
      if (c.sentence[i + 1].partOfSpeech == "記号" || c.sentence[i].partOfSpeech == "記号")
        continue;
      ++morphemes.pairs[{c.sentence[i].surface, *hiraganaReading(c.sentence[i]),
                         c.sentence[i + 1].surface, *hiraganaReading(c.sentence[i + 1])}];
    }
    for (const CorpusCounts::Pair& pair : c.wholePairs) ++morphemes.pairs[pair];
    CorpusCounts counts;
    counts.add(c.sentence);
    EXPECT_EQ(counts.pairs, morphemes.pairs) << c.name;
  }
}

// Everyday pairs join at 0.3 times their count where they overrule no choice of the counted text:
// not after a word the counted text joins to another spelling of the same reading at least as
// often (の 全面 beside の 前面), not after a spelling the counted text writes its reading
// otherwise more often (全面 を beside 前面, いま は beside 今), and not when the weight rounds
// them to nothing (が 振り). A choice counted less often (に 付き once beside に 着き) or rarer
// spellings of the first word's reading (いま, 居間 beside 今) keep nothing out, and a pair the
// counted text has as well gains (雨 が).
TEST(CorpusCounts, AddsEverydayPairsWhereTheyOverruleNoChoiceOfTheCountedText) {
  CorpusCounts counts;
  counts.words = {{{"前面", "ぜんめん"}, 2},
                  {{"今", "いま"}, 48},
                  {{"いま", "いま"}, 4},
                  {{"居間", "いま"}, 1}};
  counts.pairs = {{{"の", "の", "前面", "ぜんめん"}, 5},
                  {{"前面", "ぜんめん", "に", "に"}, 2},
                  {{"雨", "あめ", "が", "が"}, 4},
                  {{"に", "に", "付き", "つき"}, 1},
                  {{"いま", "いま", "は", "は"}, 1}};
  CorpusCounts everyday;
  everyday.pairs = {{{"の", "の", "全面", "ぜんめん"}, 10}, {{"全面", "ぜんめん", "を", "を"}, 10},
                    {{"雨", "あめ", "が", "が"}, 10},       {{"が", "が", "降り", "ふり"}, 10},
                    {{"が", "が", "振り", "ふり"}, 1},      {{"に", "に", "着き", "つき"}, 19},
                    {{"今", "いま", "着い", "つい"}, 3},    {{"いま", "いま", "は", "は"}, 10}};
  addEverydayPairs(&counts, everyday);
  const decltype(counts.pairs) expected = {
      {{"の", "の", "前面", "ぜんめん"}, 5}, {{"前面", "ぜんめん", "に", "に"}, 2},
      {{"雨", "あめ", "が", "が"}, 7},       {{"に", "に", "付き", "つき"}, 1},
      {{"いま", "いま", "は", "は"}, 1},     {{"が", "が", "降り", "ふり"}, 3},
      {{"に", "に", "着き", "つき"}, 6},     {{"今", "いま", "着い", "つい"}, 1}};
  EXPECT_EQ(counts.pairs, expected);
}

// A form is a verb's or adjective's inflected word and the function word after it (着い た,
// 寒かっ た), not a noun's particle (駅 に) nor across a symbol.
TEST(CorpusCounts, CountsTheFormsOfInflectedWords) {
  const Morpheme tsui = word("着い", "動詞", "ツイ");
  const Morpheme ta = word("た", "助動詞", "タ");
  CorpusCounts counts;
  counts.add({noun("駅", "エキ"), particle("に", "ニ"), tsui, ta});
  counts.add({word("寒かっ", "形容詞", "サムカッ"), ta, particle("ね", "ネ")});
  counts.add({tsui, symbol("、"), ta});
  const decltype(counts.forms) expected = {{"寒かっ", "さむかっ", "た", "た"},
                                           {"着い", "つい", "た", "た"}};
  EXPECT_EQ(counts.forms, expected);
}

// Each counted word is counted by its class as well, the features from the part of speech to the
// inflected form: the suffix 付き apart from the stem 付き; a symbol is no word. A verb or
// adjective with kanji is counted with its reading too, as an inflection; the suffix and a verb
// in kana (つき) are not.
TEST(CorpusCounts, CountsEachWordByItsClass) {
  Morpheme stem = word("付き", "動詞", "ツキ");
  stem.features = "動詞,自立,*,*,五段・カ行イ音便,連用形,付く,ツキ,ツキ";
  Morpheme suffix = word("付き", "名詞", "ツキ");
  suffix.features = "名詞,接尾,一般,*,*,*,付き,ツキ,ツキ";
  CorpusCounts counts;
  counts.add({noun("条件", "ジョウケン"), suffix, symbol("、"), suffix});
  counts.add({stem, word("ます", "助動詞", "マス")});
  Morpheme kana = stem;
  kana.surface = "つき";
  counts.add({kana, word("ます", "助動詞", "マス")});
  EXPECT_EQ((counts.classes[{"付き", "名詞,接尾,一般,*,*,*"}]), 2u);
  EXPECT_EQ((counts.classes[{"付き", "動詞,自立,*,*,五段・カ行イ音便,連用形"}]), 1u);
  EXPECT_EQ((counts.classes[{"条件", "名詞,*,*,*,*,*"}]), 1u);
  EXPECT_EQ(counts.classes.count({"、", "記号,*,*,*,*,*"}), 0u);
  const decltype(counts.inflections) inflections = {
      {{"付き", "つき", "動詞,自立,*,*,五段・カ行イ音便,連用形"}, 1}};
  EXPECT_EQ(counts.inflections, inflections);
}

// An everyday form whose first word holds a kanji is weighed against the counted text's same
// form: it joins unless the counted text joins another spelling with kanji of its reading to the
// same ending at least as often (付け て keeps 着け て out), however often it spells the reading
// otherwise (付い, 付き); a kana spelling is no choice among the kanji (つい た), and keeps the
// rule of the other pairs (ひい た beside 引い).
TEST(CorpusCounts, WeighsEverydayFormsAgainstTheSameFormOfTheCountedText) {
  CorpusCounts counts;
  counts.words = {{{"付い", "つい"}, 54}, {{"付き", "つき"}, 249}, {{"引い", "ひい"}, 20}};
  counts.pairs = {{{"付い", "つい", "た", "た"}, 10},
                  {{"つい", "つい", "た", "た"}, 7},
                  {{"付け", "つけ", "て", "て"}, 5}};
  CorpusCounts everyday;
  everyday.pairs = {{{"着い", "つい", "た", "た"}, 40},
                    {{"着き", "つき", "まし", "まし"}, 10},
                    {{"着け", "つけ", "て", "て"}, 10},
                    {{"ひい", "ひい", "た", "た"}, 10}};
  everyday.forms = {{"着い", "つい", "た", "た"},
                    {"着き", "つき", "まし", "まし"},
                    {"着け", "つけ", "て", "て"},
                    {"ひい", "ひい", "た", "た"}};
  addEverydayPairs(&counts, everyday);
  const decltype(counts.pairs) expected = {{{"付い", "つい", "た", "た"}, 10},
                                           {{"つい", "つい", "た", "た"}, 7},
                                           {{"付け", "つけ", "て", "て"}, 5},
                                           {{"着い", "つい", "た", "た"}, 12},
                                           {{"着き", "つき", "まし", "まし"}, 3}};
  EXPECT_EQ(counts.pairs, expected);
}

// A triple is a noun, a particle and the next word, none of them skipped: 写真 を 撮っ, not
// を 撮っ て (no noun first), 撮っ て ください, nor across a symbol (写真 、 を); the nouns before
// the particle count as one word as well (救急 車 を 呼ん: 車 and 救急車).
TEST(CorpusCounts, CountsTriplesOfANounAParticleAndTheNextWord) {
  const Morpheme shashin = noun("写真", "シャシン");
  const Morpheme totte = word("撮っ", "動詞", "トッ");
  const Morpheme te = particle("て", "テ");
  const Morpheme kudasai = word("ください", "動詞", "クダサイ");
  CorpusCounts counts;
  counts.add({shashin, kWo, totte, te, kudasai});
  counts.add({shashin, symbol("、"), kWo, totte});
  counts.add({kSettei, kWo, kHenkou, kShi, kMasu});
  counts.add({kSettei, kWo, kHenkou});
  counts.add({noun("救急", "キュウキュウ"), noun("車", "シャ"), kWo, word("呼ん", "動詞", "ヨン")});
  const decltype(counts.triples) expected = {
      {{"写真", "しゃしん", "を", "を", "撮っ", "とっ"}, 1},
      {{"救急車", "きゅうきゅうしゃ", "を", "を", "呼ん", "よん"}, 1},
      {{"設定", "せってい", "を", "を", "変更", "へんこう"}, 2},
      {{"車", "しゃ", "を", "を", "呼ん", "よん"}, 1},
  };
  EXPECT_EQ(counts.triples, expected);
}

// A triple is also an adverb or a time word, a verb with kanji after it and the verb's ending (今
// 着い た, やっと 着い て); not a verb in kana (どう し て), nor after another noun (駅 着い た) or
// without the ending (今 着い 、).
TEST(CorpusCounts, CountsTriplesOfAnAdverbAVerbAndItsEnding) {
  const Morpheme ima = word("今", "名詞", "イマ", "副詞可能");
  const Morpheme yatto = word("やっと", "副詞", "ヤット", "一般");
  const Morpheme tsui = word("着い", "動詞", "ツイ", "自立");
  const Morpheme ta = word("た", "助動詞", "タ");
  const Morpheme te = word("て", "助詞", "テ", "接続助詞");
  CorpusCounts counts;
  counts.add({ima, tsui, ta});
  counts.add({yatto, tsui, te});
  counts.add({word("どう", "副詞", "ドウ", "一般"), word("し", "動詞", "シ", "自立"), te});
  counts.add({noun("駅", "エキ"), tsui, ta});
  counts.add({ima, tsui, symbol("、")});
  const decltype(counts.triples) expected = {
      {{"やっと", "やっと", "着い", "つい", "て", "て"}, 1},
      {{"今", "いま", "着い", "つい", "た", "た"}, 1},
  };
  EXPECT_EQ(counts.triples, expected);
}

// Everyday triples join at their count where the help text has not chosen the third word's
// spelling after the same noun and particle (名前 を つけ beside 名前 を 付け).
TEST(CorpusCounts, AddsEverydayTriplesWhereTheCountedTextHasNotChosen) {
  CorpusCounts counts;
  counts.triples = {{{"名前", "なまえ", "を", "を", "付け", "つけ"}, 5}};
  CorpusCounts everyday;
  everyday.triples = {{{"名前", "なまえ", "を", "を", "つけ", "つけ"}, 3},
                      {{"名前", "なまえ", "を", "を", "書い", "かい"}, 2},
                      {{"写真", "しゃしん", "を", "を", "撮っ", "とっ"}, 4}};
  addEverydayTriples(&counts, everyday);
  const decltype(counts.triples) expected = {{{"名前", "なまえ", "を", "を", "付け", "つけ"}, 5},
                                             {{"名前", "なまえ", "を", "を", "書い", "かい"}, 2},
                                             {{"写真", "しゃしん", "を", "を", "撮っ", "とっ"}, 4}};
  EXPECT_EQ(counts.triples, expected);
}

// Of one noun, particle and third reading only the spelling counted most stays (撮っ over 取っ and
// the kana とっ), or every spelling counted as often; other readings and contexts keep theirs.
TEST(CorpusCounts, KeepsTheTripleSpellingItsContextChooses) {
  CorpusCounts counts;
  counts.triples = {{{"写真", "しゃしん", "を", "を", "撮っ", "とっ"}, 37},
                    {{"写真", "しゃしん", "を", "を", "取っ", "とっ"}, 1},
                    {{"写真", "しゃしん", "を", "を", "とっ", "とっ"}, 3},
                    {{"写真", "しゃしん", "を", "を", "見せ", "みせ"}, 2},
                    {{"雨", "あめ", "が", "が", "降り", "ふり"}, 2},
                    {{"雨", "あめ", "が", "が", "振り", "ふり"}, 2},
                    {{"手", "て", "を", "を", "振り", "ふり"}, 1}};
  keepChosenTripleSpellings(&counts);
  const decltype(counts.triples) expected = {{{"写真", "しゃしん", "を", "を", "撮っ", "とっ"}, 37},
                                             {{"写真", "しゃしん", "を", "を", "見せ", "みせ"}, 2},
                                             {{"雨", "あめ", "が", "が", "降り", "ふり"}, 2},
                                             {{"雨", "あめ", "が", "が", "振り", "ふり"}, 2},
                                             {{"手", "て", "を", "を", "振り", "ふり"}, 1}};
  EXPECT_EQ(counts.triples, expected);
}

TEST(MecabReader, RefusesMalformedOutput) {
  const struct {
    const char* name;
    const char* text;
  } cases[] = {
      {"line without features", "設定\t名詞,*,*,*,*,*,設定,セッテイ,セッテイ\n設定\nEOS\n"},
      {"no EOS at the end", "設定\t名詞,*,*,*,*,*,設定,セッテイ,セッテイ\n"},
  };
  for (const auto& c : cases) {
    std::istringstream in(c.text);
    MecabReader reader(in);
    Analysis analysis;
    EXPECT_FALSE(reader.next(analysis)) << c.name;
    EXPECT_NE(reader.error(), "") << c.name;
  }
}

TEST(EvaluationItems, CutsSentencesIntoFragments) {
  const struct {
    const char* name;
    Analysis sentence;
    std::vector<EvaluationItem> items;
  } cases[] = {
      {"a whole sentence, its full stop cut off",
       {kSettei, kWo, kHenkou, kShi, kMasu, symbol("。")},
       {{"せっていをへんこうします", "設定を変更します"}}},
      {"hiragana only: nothing to convert", {noun("これ", "コレ"), kWo, kShi, kMasu}, {}},
      {"five kana at least", {kSettei, kWo, symbol("、"), kSettei}, {{"せっていを", "設定を"}}},
      {"cut at symbols, Latin words and unknown words",
       {kSettei, kWo, symbol("「"), noun("Basic", ""), symbol("」"), particle("で", "デ"), kHenkou,
        noun("漢字", ""), kSettei, kWo},
       {{"せっていを", "設定を"}, {"でへんこう", "で変更"}, {"せっていを", "設定を"}}},
      {"too long: cut after particles into pieces of up to 25 kana",
       // ファイルを|保存する場合は|設定を|変更して|ください: 5 + 9 + 5 + 6 + 4 kana.
       {noun("ファイル", "ファイル"), kWo, noun("保存", "ホゾン"), word("する", "動詞", "スル"),
        noun("場合", "バアイ"), particle("は", "ハ"), kSettei, kWo, kHenkou, kShi,
        particle("て", "テ"), word("ください", "動詞", "クダサイ")},
       {{"ふぁいるをほぞんするばあいはせっていをへんこうして",
         "ファイルを保存する場合は設定を変更して"}}},
      {"no cut between two particles",
       // ユーザーインターフェイス設定変更一覧には (26 kana) stays whole and goes; 別の名前 stays.
       {noun("ユーザーインターフェイス", "ユーザーインターフェイス"), kSettei, kHenkou,
        noun("一覧", "イチラン"), particle("に", "ニ"), particle("は", "ハ"), noun("別", "ベツ"),
        particle("の", "ノ"), noun("名前", "ナマエ")},
       {{"べつのなまえ", "別の名前"}}},
  };
  for (const auto& c : cases) EXPECT_EQ(evaluationItems(c.sentence, nullptr), c.items) << c.name;
}

TEST(EvaluationItems, LeavesOutWhatTheSecondBestAnalysisReadsOtherwise) {
  const Analysis best = {noun("今日", "キョウ"),
                         particle("は", "ハ"),
                         noun("天気", "テンキ"),
                         symbol("、"),
                         kSettei,
                         kWo,
                         kHenkou,
                         kShi,
                         kMasu};
  // 今日 read otherwise; 変更 cut otherwise but read the same.
  const Analysis second = {noun("今日", "コンニチ"),
                           particle("は", "ハ"),
                           noun("天気", "テンキ"),
                           symbol("、"),
                           kSettei,
                           kWo,
                           noun("変", "ヘン"),
                           noun("更", "コウ"),
                           kShi,
                           kMasu};
  EXPECT_EQ(evaluationItems(best, nullptr).size(), 2u);
  EXPECT_EQ(evaluationItems(best, &second),
            (std::vector<EvaluationItem>{{"せっていをへんこうします", "設定を変更します"}}));
}

TEST(SecondBestReader, PairsEachSentenceWithItsSecondBestAnalysis) {
  // Sentence 1 has a second-best analysis, sentence 2 has none, sentence 3 has one that differs
  // only in features other than the reading.
  const std::string text =
      "今日\t名詞,副詞可能,*,*,*,*,今日,キョウ,キョー\nEOS\n"
      "今日\t名詞,副詞可能,*,*,*,*,今日,コンニチ,コンニチ\nEOS\n"
      "設定\t名詞,サ変接続,*,*,*,*,設定,セッテイ,セッテイ\nEOS\n"
      "Basic\t名詞,一般,*,*,*,*,*\nEOS\n"
      "Basic\t名詞,固有名詞,組織,*,*,*,*\nEOS\n";
  std::istringstream bestText(
      "今日\t名詞,副詞可能,*,*,*,*,今日,キョウ,キョー\nEOS\n"
      "設定\t名詞,サ変接続,*,*,*,*,設定,セッテイ,セッテイ\nEOS\n"
      "Basic\t名詞,一般,*,*,*,*,*\nEOS\n");
  std::istringstream secondText(text);
  MecabReader bestReader(bestText);
  SecondBestReader reader(secondText);
  std::vector<std::string> found;
  Analysis best;
  std::optional<Analysis> second;
  while (bestReader.next(best)) {
    ASSERT_TRUE(reader.next(best, second)) << reader.error();
    found.push_back(second ? second->front().features : "-");
  }
  EXPECT_EQ(found, (std::vector<std::string>{"名詞,副詞可能,*,*,*,*,今日,コンニチ,コンニチ", "-",
                                             "名詞,固有名詞,組織,*,*,*,*"}));
  Analysis other = {noun("天気", "テンキ")};
  std::istringstream again(text);
  SecondBestReader mismatched(again);
  EXPECT_FALSE(mismatched.next(other, second));
  EXPECT_NE(mismatched.error(), "");
}

}  // namespace
}  // namespace jacorpus
