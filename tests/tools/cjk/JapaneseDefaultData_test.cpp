// The sources of the default Japanese data as the build reads them: mecab-ipadic's CSV rows and
// connection costs, EDICT's common words and phrases (EUC-JP) and the common compounds IPADIC
// lacks.
#include "cjk/JapaneseDefaultData.h"

#include <gtest/gtest.h>
#include <iconv.h>

#include <fstream>
#include <string>

#include "support/ZOMTempDir.h"

namespace japanesedefaultdatatest {
namespace {

using Words = std::set<std::pair<std::u16string, std::u16string>>;

// The UTF-8 text in EUC-JP.
std::string eucJp(const std::string& utf8) {
  // iconv_open takes the target encoding first and the source second.
  iconv_t converter = iconv_open("EUC-JP", "UTF-8");
  // Twice the input plus four leaves room to spare: a kana or common kanji is three bytes in UTF-8
  // and two in EUC-JP, and ASCII stays one byte. The surplus is cut off at the end.
  std::string out(utf8.size() * 2 + 4, '\0');
  char* in = const_cast<char*>(utf8.data());
  size_t inLeft = utf8.size();
  char* to = out.data();
  size_t toLeft = out.size();
  // iconv moves both pointers and lowers both counts as it goes. A character that EUC-JP cannot
  // hold gives -1, which fails the calling test here rather than as a puzzling mismatch later.
  EXPECT_NE(iconv(converter, &in, &inLeft, &to, &toLeft), static_cast<size_t>(-1));
  iconv_close(converter);
  // toLeft now holds the unused bytes, so the difference is the length written.
  out.resize(out.size() - toLeft);
  return out;
}

TEST(JapaneseDefaultDataTest, IpadicRowsGiveClassFunctionAndDictionaryForm) {
  zomtest::TempDir dir;
  // The temporary stream is closed at the end of the statement, so the rows are on disk before
  // readIpadic opens the directory.
  std::ofstream(dir / "Noun.csv", std::ios::binary) << eucJp(
      "駅,1285,1285,4500,名詞,一般,*,*,*,*,駅,エキ,エキ\n"
      "こと,1310,1310,5457,名詞,非自立,一般,*,*,*,こと,コト,コト\n"
      "東京,1293,1293,3000,名詞,固有名詞,地域,一般,*,*,東京,トウキョウ,トーキョー\n");
  std::ofstream(dir / "Postp.csv", std::ios::binary) << eucJp(
      "は,261,261,3865,助詞,係助詞,*,*,*,*,は,ハ,ワ\n"
      "について,234,234,3900,助詞,格助詞,連語,*,*,*,について,ニツイテ,ニツイテ\n"
      "ね,279,279,5665,助詞,終助詞,*,*,*,*,ね,ネ,ネ\n"
      "て,307,307,5170,助詞,接続助詞,*,*,*,*,て,テ,テ\n");
  // Only 曲がり and 曲がる survive of these five rows: いる has a cost that is no number, ある an id too
  // large for 16 bits, and 来 a form cut short before ん.
  std::ofstream(dir / "Verb.csv", std::ios::binary) << eucJp(
      "曲がり,788,788,7193,動詞,自立,*,*,五段・ラ行,連用形,曲がる,マガリ,マガリ\n"
      "いる,1,1,notanumber,動詞,非自立,*,*,一段,基本形,いる,イル,イル\n"
      "ある,1,99999,3000,動詞,自立,*,*,五段・ラ行,基本形,ある,アル,アル\n"
      "曲がる,786,786,7000,動詞,自立,*,*,五段・ラ行,基本形,曲がる,マガル,マガル\n"
      "来,776,776,7457,動詞,自立,*,*,五段・ラ行,体言接続特殊２,来る,キタ,キタ\n");
  std::vector<cjktable::IpadicEntry> entries;
  std::vector<std::string> files;
  std::string error;
  ASSERT_TRUE(cjktable::readIpadic(dir.path(), &entries, &files, error)) << error;
  EXPECT_EQ(files.size(), 3u);
  // Three nouns, four particles and two verbs make nine. The assertion stops the test here, since
  // the checks below index into the list.
  ASSERT_EQ(entries.size(), 9u)
      << "rows with a bad number and forms cut short before ん (来 read きた) are skipped";
  // The indexes below rely on the order Noun.csv, Postp.csv, Verb.csv, and on the order of the
  // rows within each file.
  EXPECT_TRUE(entries[0].generalNoun);
  EXPECT_FALSE(entries[0].dependent);
  EXPECT_FALSE(entries[0].inflecting);
  EXPECT_TRUE(entries[1].dependent) << "a noun that leans on the word before it";
  EXPECT_FALSE(entries[2].generalNoun) << "a place name";
  // Without the three nouns, the indexes are は 0, について 1, ね 2, て 3, 曲がり 4 and 曲がる 5. References
  // into the vector are taken only after this, as erasing moves the elements.
  entries.erase(entries.begin(), entries.begin() + 3);
  const auto& wa = entries[0];
  EXPECT_EQ(wa.surface, u"は");
  // The reading comes from the column with ハ, turned into hiragana, and not from the pronunciation
  // ワ after it.
  EXPECT_EQ(wa.reading, u"は");
  EXPECT_EQ(wa.rightId, 261);
  EXPECT_TRUE(wa.function);
  EXPECT_FALSE(entries[1].function) << "a compound of particles";
  // Sentence-final particles, and the words after which a clause closes.
  EXPECT_TRUE(entries[2].sentenceFinal);
  EXPECT_FALSE(wa.sentenceFinal);
  EXPECT_TRUE(entries[3].closesClause) << "a conjunctive particle";
  EXPECT_TRUE(entries[5].closesClause) << "a verb in its final form";
  EXPECT_FALSE(entries[4].closesClause) << "a verb stem";
  EXPECT_FALSE(wa.closesClause);
  const auto& verb = entries[4];
  EXPECT_EQ(verb.reading, u"まがり");
  EXPECT_EQ(verb.cost, 7193);
  EXPECT_EQ(verb.rightId, 788);
  EXPECT_EQ(verb.leftId, 788);
  EXPECT_EQ(wa.leftId, 261);
  EXPECT_FALSE(verb.function);
  EXPECT_EQ(verb.base, u"曲がる");
  EXPECT_TRUE(verb.inflecting);
}

TEST(JapaneseDefaultDataTest, EdictCommonWordsAndTheCompoundsIpadicLacks) {
  zomtest::TempDir dir;
  const std::string path = dir / "edict";
  // Rows that must give no common word: the header, which has (P) only inside its title; 教派, which
  // has no (P); 為る, which is marked (uk); and the last, whose bracket never closes. いい and データ
  // have no bracket, so the word itself serves as the reading, with katakana folded to hiragana.
  std::ofstream(path, std::ios::binary) << eucJp(
      "　？？？ /EDICT, EDICT_SUB(P), EDICT2 Japanese-English Electronic Dictionary/\n"
      "今日 [きょう] /(n-t) today/this day/(P)/\n"
      "教派 [きょうは] /(n) sect/denomination/\n"
      "目的地 [もくてきち] /(n) place of destination/(P)/\n"
      "何時 [なんじ] /(n) what time/(P)/\n"
      "為る [する] /(vs-i) (uk) to do/(P)/\n"
      "いい /(adj-ix) good/(P)/\n"
      "データ /(n) data/(P)/\n"
      "壊れた [ /(P)/\n");
  Words common;
  std::string error;
  ASSERT_TRUE(cjktable::readEdictCommonWords(path, &common, error)) << error;
  EXPECT_EQ(common, (Words{{u"今日", u"きょう"},
                           {u"目的地", u"もくてきち"},
                           {u"何時", u"なんじ"},
                           {u"いい", u"いい"},
                           {u"データ", u"でーた"}}));
  // The failed read must leave the set as it was, because addCommonCompounds uses the same words
  // further down.
  EXPECT_FALSE(cjktable::readEdictCommonWords(dir / "none", &common, error));

  // Words of kanji that are written in kana in every sense, under their reading (何時 read いつ,
  // not なんじ); a word of one such sense among others (分かる) is written in kanji.
  std::ofstream(path, std::ios::binary) << eucJp(
      "為る [する] /(vs-i) (uk) to do/(P)/\n"
      "居る [いる] /(v1,vi) (1) (uk) to be/(v1,vi) (2) (uk) to stay/(P)/\n"
      "分かる [わかる] /(v5r,vi) (1) (uk) to understand/(v5r,vi) (2) to be known/(P)/\n"
      "沢山 [たくさん] /(n) (uk) a lot/\n"
      "何時 [いつ] /(n) (1) (uk) when/(n) (2) (uk) always/(P)/\n"
      "何時 [なんじ] /(n) what time/(P)/\n"
      "探す [さがす] /(v5s,vt) (1) to search for/(v5s,vt) (2) to look for/(P)/\n");
  Words fewer;
  Words kanaWords;
  ASSERT_TRUE(cjktable::readEdictCommonWords(path, &fewer, error, &kanaWords)) << error;
  // 沢山 shows that this set does not ask for (P), as the common words do.
  EXPECT_EQ(
      kanaWords,
      (Words{{u"為る", u"する"}, {u"居る", u"いる"}, {u"沢山", u"たくさん"}, {u"何時", u"いつ"}}));
  // 分かる lands in neither set: its one (uk) sense keeps it from the common words, and its other
  // sense keeps it from the kana words.
  EXPECT_EQ(fewer, (Words{{u"何時", u"なんじ"}, {u"探す", u"さがす"}}));

  std::vector<cjktable::IpadicEntry> entries = {{u"今日", u"きょう", 4263, 1314, false, u"今日"},
                                                {u"何時", u"いつ", 6540, 1306, false, u"何時"},
                                                {u"駅", u"えき", 4500, 1285, false, u"駅", true}};
  // Of the five common words, 今日 is already there with its reading, and いい and データ have no kanji.
  // That leaves 何時 read なんじ and 目的地, so three entries become five.
  cjktable::addCommonCompounds(common, &entries);
  ASSERT_EQ(entries.size(), 5u) << "only a word or a reading of kanji IPADIC lacks";
  // A common reading of a known word joins in the word's class.
  EXPECT_EQ(entries[3].surface, u"何時");
  EXPECT_EQ(entries[3].reading, u"なんじ");
  EXPECT_EQ(entries[3].rightId, 1306);
  // A compound IPADIC lacks is a common noun.
  EXPECT_EQ(entries[4].surface, u"目的地");
  EXPECT_EQ(entries[4].reading, u"もくてきち");
  EXPECT_EQ(entries[4].cost, cjktable::kCommonCompoundCost);
  // 1285 is the class of 駅, the only entry above marked as a general noun.
  EXPECT_EQ(entries[4].rightId, 1285);
  EXPECT_TRUE(entries[4].generalNoun);
}

TEST(JapaneseDefaultDataTest, ConnectionMatrixWholeOrRefused) {
  zomtest::TempDir dir;
  const std::string path = dir / "matrix.def";
  // The first line gives the number of right ids, then of left ids; each further line is a right
  // id, a left id and a cost. Sizes 2 and 3 need all six cells.
  std::ofstream(path, std::ios::binary) << "2 3\n0 0 -434\n0 1 1\n0 2 7\n1 0 0\n1 1 -5\n1 2 90\n";
  cjktable::ConnectionMatrix matrix;
  std::string error;
  ASSERT_TRUE(cjktable::readConnectionMatrix(path, &matrix, error)) << error;
  EXPECT_EQ(matrix.rights, 2);
  EXPECT_EQ(matrix.lefts, 3);
  EXPECT_EQ(matrix.cost(0, 0), -434);
  EXPECT_EQ(matrix.cost(1, 2), 90);

  // Each text breaks one rule. With sizes 1 1 the only valid left id is 0, 40000 is above the
  // 16-bit maximum of 32767, and sizes 1 2 call for two cells where one is given.
  const struct {
    const char* text;
    const char* shows;
  } bad[] = {
      {"", "no sizes"},
      {"2\n", "one size"},
      {"1 1\n0 1 5\n", "a left id beyond the sizes"},
      {"1 1\n0 0 40000\n", "a cost beyond 16 bits"},
      {"1 1\n0 0 x\n", "a cost that is no number"},
      {"1 2\n0 0 5\n", "a cell missing"},
  };
  for (const auto& c : bad) {
    std::ofstream(path, std::ios::binary | std::ios::trunc) << c.text;
    // A new matrix for each case, so that empty costs show this read left no half-filled table
    // behind.
    cjktable::ConnectionMatrix refused;
    EXPECT_FALSE(cjktable::readConnectionMatrix(path, &refused, error)) << c.shows;
    EXPECT_TRUE(refused.costs.empty()) << c.shows;
  }
  EXPECT_FALSE(cjktable::readConnectionMatrix(dir / "none", &matrix, error));
}

TEST(JapaneseDefaultDataTest, EdictPhrasesAsTheyAreWritten) {
  zomtest::TempDir dir;
  const std::string path = dir / "edict";
  std::ofstream(path, std::ios::binary) << eucJp(
      "風邪を引く [かぜをひく] /(exp,v5k) to catch a cold/(P)/\n"
      "お願いします [おねがいします] /(exp) (hum) please/(P)/\n"
      "宜しくお願いします [よろしくおねがいします] /(exp) (uk) please/\n"
      "教派 [きょうは] /(n) sect/denomination/\n"
      "今日 [きょう] /(n-t) today/(P)/\n"
      "今日 [こんにち] /(n-t) nowadays/(P)/\n"
      "データ /(n) data/(P)/\n");
  std::vector<std::string> phrases;
  std::string error;
  // Phrases keep the order of the file. 宜しくお願いします is taken without (P), being an expression, while
  // the plain noun 教派 is not; 今日 has two readings but is listed once.
  ASSERT_TRUE(cjktable::readEdictPhrases(path, &phrases, error)) << error;
  // Rare words stay out; a word usually written in kana comes as its reading; each text once.
  EXPECT_EQ(phrases, (std::vector<std::string>{"風邪を引く", "お願いします",
                                               "よろしくおねがいします", "今日", "データ"}));
  EXPECT_FALSE(cjktable::readEdictPhrases(dir / "none", &phrases, error));
}

}  // namespace
}  // namespace japanesedefaultdatatest
