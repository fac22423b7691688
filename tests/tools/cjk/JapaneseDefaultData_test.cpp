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
  EXPECT_EQ(files.size(), 2u);
  ASSERT_EQ(entries.size(), 3u) << "rows with a bad number are skipped";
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
}

TEST(JapaneseDefaultDataTest, EdictCommonWordsAndTheCompoundsIpadicLacks) {
  zomtest::TempDir dir;
  const std::string path = dir / "edict";
  std::ofstream(path, std::ios::binary) << eucJp(
      "　？？？ /EDICT, EDICT_SUB(P), EDICT2 Japanese-English Electronic Dictionary/\n"
      "今日 [きょう] /(n-t) today/this day/(P)/\n"
      "教派 [きょうは] /(n) sect/denomination/\n"
      "目的地 [もくてきち] /(n) place of destination/(P)/\n"
      "為る [する] /(vs-i) (uk) to do/(P)/\n"
      "いい /(adj-ix) good/(P)/\n"
      "データ /(n) data/(P)/\n"
      "壊れた [ /(P)/\n");
  Words common;
  std::string error;
  ASSERT_TRUE(cjktable::readEdictCommonWords(path, &common, error)) << error;
  EXPECT_EQ(common, (Words{{u"今日", u"きょう"},
                           {u"目的地", u"もくてきち"},
                           {u"いい", u"いい"},
                           {u"データ", u"でーた"}}));
  EXPECT_FALSE(cjktable::readEdictCommonWords(dir / "none", &common, error));

  std::vector<cjktable::IpadicEntry> entries = {{u"今日", u"きょう", 4263, 1314, false, u"今日"}};
  cjktable::addCommonCompounds(common, &entries);
  ASSERT_EQ(entries.size(), 2u) << "only a word of kanji IPADIC lacks";
  EXPECT_EQ(entries[1].surface, u"目的地");
  EXPECT_EQ(entries[1].reading, u"もくてきち");
  EXPECT_EQ(entries[1].cost, cjktable::kCommonCompoundCost);
}

}  // namespace
}  // namespace japanesedefaultdatatest
