// The sources of the default Japanese data as the build reads them: mecab-ipadic's CSV rows and
// EDICT's common words, both EUC-JP, and the common compounds IPADIC lacks.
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
  iconv_t converter = iconv_open("EUC-JP", "UTF-8");
  std::string out(utf8.size() * 2 + 4, '\0');
  char* in = const_cast<char*>(utf8.data());
  size_t inLeft = utf8.size();
  char* to = out.data();
  size_t toLeft = out.size();
  EXPECT_NE(iconv(converter, &in, &inLeft, &to, &toLeft), static_cast<size_t>(-1));
  iconv_close(converter);
  out.resize(out.size() - toLeft);
  return out;
}

TEST(JapaneseDefaultDataTest, IpadicRowsGiveClassFunctionAndDictionaryForm) {
  zomtest::TempDir dir;
  std::ofstream(dir / "Noun.csv", std::ios::binary) << eucJp(
      "駅,1285,1285,4500,名詞,一般,*,*,*,*,駅,エキ,エキ\n"
      "こと,1310,1310,5457,名詞,非自立,一般,*,*,*,こと,コト,コト\n"
      "東京,1293,1293,3000,名詞,固有名詞,地域,一般,*,*,東京,トウキョウ,トーキョー\n");
  std::ofstream(dir / "Postp.csv", std::ios::binary) << eucJp(
      "は,261,261,3865,助詞,係助詞,*,*,*,*,は,ハ,ワ\n"
      "について,234,234,3900,助詞,格助詞,連語,*,*,*,について,ニツイテ,ニツイテ\n");
  std::ofstream(dir / "Verb.csv", std::ios::binary) << eucJp(
      "曲がり,788,788,7193,動詞,自立,*,*,五段・ラ行,連用形,曲がる,マガリ,マガリ\n"
      "いる,1,1,notanumber,動詞,非自立,*,*,一段,基本形,いる,イル,イル\n"
      "ある,1,99999,3000,動詞,自立,*,*,五段・ラ行,基本形,ある,アル,アル\n");
  std::vector<cjktable::IpadicEntry> entries;
  std::vector<std::string> files;
  std::string error;
  ASSERT_TRUE(cjktable::readIpadic(dir.path(), &entries, &files, error)) << error;
  EXPECT_EQ(files.size(), 3u);
  ASSERT_EQ(entries.size(), 6u) << "rows with a bad number are skipped";
  EXPECT_TRUE(entries[0].generalNoun);
  EXPECT_FALSE(entries[0].dependent);
  EXPECT_FALSE(entries[0].inflecting);
  EXPECT_TRUE(entries[1].dependent) << "a noun that leans on the word before it";
  EXPECT_FALSE(entries[2].generalNoun) << "a place name";
  entries.erase(entries.begin(), entries.begin() + 3);
  const auto& wa = entries[0];
  EXPECT_EQ(wa.surface, u"は");
  EXPECT_EQ(wa.reading, u"は");
  EXPECT_EQ(wa.rightId, 261);
  EXPECT_TRUE(wa.function);
  EXPECT_FALSE(entries[1].function) << "a compound of particles";
  const auto& verb = entries[2];
  EXPECT_EQ(verb.reading, u"まがり");
  EXPECT_EQ(verb.cost, 7193);
  EXPECT_EQ(verb.rightId, 788);
  EXPECT_FALSE(verb.function);
  EXPECT_EQ(verb.base, u"曲がる");
  EXPECT_TRUE(verb.inflecting);
}

TEST(JapaneseDefaultDataTest, EdictCommonWordsAndTheCompoundsIpadicLacks) {
  zomtest::TempDir dir;
  const std::string path = dir / "edict";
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
  EXPECT_FALSE(cjktable::readEdictCommonWords(dir / "none", &common, error));

  // Words of kanji that are written in kana in every sense; a word of one such sense among others
  // (分かる) is written in kanji.
  std::ofstream(path, std::ios::binary) << eucJp(
      "為る [する] /(vs-i) (uk) to do/(P)/\n"
      "居る [いる] /(v1,vi) (1) (uk) to be/(v1,vi) (2) (uk) to stay/(P)/\n"
      "分かる [わかる] /(v5r,vi) (1) (uk) to understand/(v5r,vi) (2) to be known/(P)/\n"
      "沢山 [たくさん] /(n) (uk) a lot/\n"
      "探す [さがす] /(v5s,vt) (1) to search for/(v5s,vt) (2) to look for/(P)/\n");
  Words fewer;
  std::set<std::u16string> kanaWords;
  ASSERT_TRUE(cjktable::readEdictCommonWords(path, &fewer, error, &kanaWords)) << error;
  EXPECT_EQ(kanaWords, (std::set<std::u16string>{u"為る", u"居る", u"沢山"}));
  EXPECT_EQ(fewer, (Words{{u"探す", u"さがす"}}));

  std::vector<cjktable::IpadicEntry> entries = {
      {u"今日", u"きょう", 4263, 1314, false, u"今日"},
      {u"何時", u"いつ", 6540, 1306, false, u"何時"},
      {u"駅", u"えき", 4500, 1285, false, u"駅", true}};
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
  EXPECT_EQ(entries[4].rightId, 1285);
  EXPECT_TRUE(entries[4].generalNoun);
}

}  // namespace
}  // namespace japanesedefaultdatatest
