// The default navigation names from small texts in CLDR's and zone.tab's formats, and the data
// set's navigation files as the build made them.
#include "navi/NaviDefaultData.h"

#include <gtest/gtest.h>

#include <algorithm>

#include "engine/cjk/NaviWordDatabase.h"
#include "input/SuggestionEntry.h"
#include "support/TempDir.h"

namespace {

using navifile::JapaneseName;

// Three entries are there to be left out: the short name 한국, the region 001, which is no country,
// and Etc/Unknown, a zone that the zone table below does not list.
const char kCldr[] = R"(<territories>
  <territory type="KR">대한민국</territory>
  <territory type="KR" alt="short">한국</territory>
  <territory type="001">세계</territory>
  <territory type="US">미국</territory>
</territories>
<zone type="Asia/Seoul">
  <exemplarCity>서울</exemplarCity>
</zone>
<zone type="America/Los_Angeles">
  <exemplarCity>로스앤젤레스</exemplarCity>
</zone>
<zone type="Etc/Unknown">
  <exemplarCity>알 수 없는 장소</exemplarCity>
</zone>
)";

// Ties each zone to its country code, which is how 서울 gets paired with 대한민국: Asia/Seoul belongs to
// KR, and KR has that name.
const char kZoneTab[] =
    "# comment\nKR\t+3733+12658\tAsia/Seoul\nUS\t+340308-1181434\tAmerica/Los_Angeles\n";

// Joins with "|" and not with a space, since a name such as "미국 로스앤젤레스" contains a space itself.
std::string joined(const std::vector<std::u16string>& words) {
  std::string out;
  for (const std::u16string& word : words) {
    std::string text;
    navifile::toUtf8(word, &text);
    out += (out.empty() ? "" : "|") + text;
  }
  return out;
}

TEST(NaviDefaultData, NamesAreTerritoriesCitiesAndTerritoryCityPairs) {
  navifile::CldrPlaces places;
  std::string error;
  ASSERT_TRUE(navifile::readCldrPlaces(kCldr, &places, &error)) << error;
  std::map<std::string, std::string> zones;
  ASSERT_TRUE(navifile::readZoneCountries(kZoneTab, &zones));
  // Two territories, two cities and two pairs, in that order. The pairs follow the order of the
  // cities, so the one for 로스앤젤레스 comes before the one for 서울.
  EXPECT_EQ(joined(navifile::placeNames(places, zones)),
            "대한민국|미국|로스앤젤레스|서울|미국 로스앤젤레스|대한민국 서울");
}

TEST(NaviDefaultData, TheVersionTextNamesTheSourceReleases) {
  const std::string dtd = "<!ATTLIST version cldrVersion CDATA #FIXED \"41\" >\n";
  const std::string zi = "# version 2025b\n# This zic input file is in the public domain.\n";
  const struct {
    std::string dtd, zi, text;
  } cases[] = {
      {dtd, zi, "CLDR 41, tzdata 2025b"},
      {dtd, "", "CLDR 41"},
      {"", zi, "tzdata 2025b"},
      {"<!ATTLIST version number CDATA #REQUIRED >", "R Algeria 1916 o - Jun 14 23s 1 S\n", ""},
      {"", "# version ", ""},
  };
  // Each source adds its part only if a version is found in it, and the comma appears only between
  // two parts. A "# version " line with nothing after it counts as no version.
  for (const auto& c : cases) EXPECT_EQ(navifile::sourceVersionText(c.dtd, c.zi), c.text);
}

TEST(NaviDefaultData, JapaneseWordsNeedAReading) {
  const std::map<std::u16string, std::u16string> readings = {{u"東京", u"とうきょう"},
                                                             {u"日本", u"にほん"}};
  const struct {
    const char16_t* name;
    const char* expected;  // reading/written words, empty when left out
  } cases[] = {
      {u"日本 東京", "にほん/日本 とうきょう/東京"},
      {u"ロサンゼルス", "ろさんぜるす/ロサンゼルス"},
      {u"セント・ルシア", "せんと/セント るしあ/ルシア"},
      {u"日本 未知", ""},
  };
  for (const auto& c : cases) {
    const std::vector<JapaneseName> names = navifile::japanesePlaceNames({c.name}, readings);
    std::string got;
    for (const JapaneseName& name : names) {
      for (const navifile::JapaneseWord& word : name) {
        std::string reading, written;
        navifile::toUtf8(word.reading, &reading);
        navifile::toUtf8(word.written, &written);
        got += (got.empty() ? "" : " ") + reading + "/" + written;
      }
    }
    EXPECT_EQ(got, c.expected);
  }
}

std::vector<std::string> texts(const std::vector<SuggestionEntry*>& list) {
  std::vector<std::string> out;
  for (const SuggestionEntry* entry : list) {
    std::string text;
    // Builds the string from pointer and length, so it does not depend on a closing zero.
    navifile::toUtf8(std::u16string(entry->text.data(), entry->text.length()), &text);
    out.push_back(text);
  }
  return out;
}

// Owns the entries that a lookup puts into list. Deleting them in the destructor also covers a
// test that an ASSERT leaves early.
struct Candidates {
  std::vector<SuggestionEntry*> list;
  ~Candidates() {
    for (SuggestionEntry* entry : list) delete entry;
  }
};

TEST(NaviDefaultData, TheKoreanFileProposesSeoulTypedAndAfterTheCountry) {
  NaviWordDatabase db;
  ASSERT_EQ(db.loadKorean(IME_NAVI_DATA_DIR "/NaviKoreanData.bin"), kResultSuccess);
  Candidates typed;
  // The keys are jamo: ㅅㅓ are the first two of 서울, which is typed ㅅㅓㅇㅜㄹ. The two -1 values say
  // that no words come before.
  ASSERT_EQ(db.findKorean(-1, -1, u"\u3145\u3153", &typed.list), kResultSuccess);
  const std::vector<std::string> found = texts(typed.list);
  EXPECT_NE(std::find(found.begin(), found.end(), "서울"), found.end());
  int32_t korea = -1;
  // The word has to be spelled out in jamo to be found. The id is checked against -1 as well,
  // because a successful result alone does not show that the word exists.
  ASSERT_EQ(db.koreanWordId(navifile::jamoOf(u"대한민국").c_str(), &korea), kResultSuccess);
  ASSERT_NE(korea, -1);
  Candidates next;
  ASSERT_EQ(db.predictKoreanNextWords(-1, korea, &next.list), kResultSuccess);
  // 대한민국 is followed by 서울 alone, so the list is compared as a whole and any further entry would
  // fail.
  EXPECT_EQ(texts(next.list), std::vector<std::string>{"서울"});
}

// hunspell-ko writes its syllables as conjoining jamo; its ".aff" says which entries take
// particles (class 530) and which conjugate (class 30).
TEST(NaviDefaultData, KoreanNounsAreTheEntriesThatTakeParticles) {
  const std::u16string entries[] = {
      u"\u1107\u1161\u1103\u1161/1",          // 바다, a noun
      u"\u1100\u1161\u1103\u1161/2",          // 가다, a verb
      u"\u1107\u1161\u11AF\u1105\u1175/3",    // 빨리, an adverb
      u"\u1100\u1169\u11BC\u1107\u116E/1,2",  // 공부, a noun that conjugates as well
      u"1\u1105\u116E/1",                     // 1루, not Hangul alone
      u"\u1107\u1161\u1103\u1161/1",          // 바다 again
  };
  std::string dic = "6\n";
  for (const std::u16string& entry : entries) {
    std::string line;
    ASSERT_TRUE(navifile::toUtf8(entry, &line));
    dic += line + "\n";
  }
  // The first AF line gives the count of 3; the rest are numbered from 1, and the number after an
  // entry's slash picks one. So /1 means 530 and 540, /2 means 30, and /3 means 1. 공부 has both 530
  // and 30 and is left out, which leaves 바다, given twice but returned once and composed into
  // syllables.
  const std::string aff = "AF 3\nAF 530,540 # noun\nAF 30\nAF 1\n";
  EXPECT_EQ(joined(navifile::koreanNouns(dic, aff)), "바다");
}

// A word of no name is a key like the others, offered after the words of the names.
TEST(NaviDefaultData, KoreanWordsOfNoNameComeAfterThePlaceNames) {
  std::vector<uint8_t> image;
  std::string error;
  // 서울 is both a name and a noun, so the two names and three nouns make four different words, the
  // number expected below.
  ASSERT_TRUE(navifile::writeKorean({}, {{u"서울"}, {u"서귀포"}}, &image, &error,
                                    {u"서랍", u"서울", u"석유"}))
      << error;
  test::TempDir dir;
  const std::string path =
      dir.write("NaviKoreanData.bin", std::string(image.begin(), image.end())).string();
  NaviWordDatabase db;
  ASSERT_EQ(db.loadKorean(path.c_str()), kResultSuccess);
  Candidates typed;
  ASSERT_EQ(db.findKorean(-1, -1, u"\u3145\u3153", &typed.list), kResultSuccess);
  std::vector<std::string> found = texts(typed.list);
  ASSERT_EQ(found.size(), 4u);
  // The order within each half is left open, so each is sorted by itself. Sorting the whole list
  // would hide a noun that came before a place.
  std::sort(found.begin(), found.begin() + 2);
  std::sort(found.begin() + 2, found.end());
  EXPECT_EQ(found, (std::vector<std::string>{"서귀포", "서울", "서랍", "석유"}));
}

// A noun built on a place's name with a place's ending is a place of its own; one that only begins
// with the name (서울말) is none, and comes after every place, whatever the user chose before.
TEST(NaviDefaultData, NounsNamingAPlaceComeBeforeNounsThatOnlyBeginWithOne) {
  const std::vector<navifile::KoreanName> names = {{u"대한민국", u"서울"}};
  const std::vector<std::u16string> nouns = {u"서울말", u"서울역", u"서울특별시", u"서울", u"서"};
  std::vector<navifile::KoreanName> all = names;
  // 서울 is already a name, 서 does not begin with one, and 서울말 lacks a place's ending, which leaves
  // 서울역 and 서울특별시.
  const std::vector<navifile::KoreanName> places = navifile::koreanPlaceNouns(names, nouns);
  ASSERT_EQ(places.size(), 2u);
  EXPECT_EQ(joined(places[0]) + "," + joined(places[1]), "서울역,서울특별시");
  all.insert(all.end(), places.begin(), places.end());
  std::vector<uint8_t> image;
  std::string error;
  ASSERT_TRUE(navifile::writeKorean({}, all, &image, &error, nouns)) << error;
  test::TempDir dir;
  const std::string path =
      dir.write("NaviKoreanData.bin", std::string(image.begin(), image.end())).string();
  NaviWordDatabase db;
  ASSERT_EQ(db.loadKorean(path.c_str()), kResultSuccess);
  Candidates typed;
  // These are the five keys of 서울 in full, so every word offered begins with it and only the
  // ranking is in question.
  ASSERT_EQ(db.findKorean(-1, -1, u"\u3145\u3153\u3147\u315c\u3139", &typed.list), kResultSuccess);
  const std::vector<std::string> found = texts(typed.list);
  ASSERT_FALSE(found.empty());
  EXPECT_EQ(found.back(), "서울말");
}

// 부산 is no place of CLDR's: hunspell-ko's nouns that begin with it are offered, its verb and
// adjective forms never.
TEST(NaviDefaultData, TheKoreanFileOffersNounsButNoVerbs) {
  NaviWordDatabase db;
  ASSERT_EQ(db.loadKorean(IME_NAVI_DATA_DIR "/NaviKoreanData.bin"), kResultSuccess);
  Candidates typed;
  // The temporary from jamoOf lives until the end of the whole statement, so its c_str stays valid
  // during the lookup.
  ASSERT_EQ(db.findKorean(-1, -1, navifile::jamoOf(u"부산").c_str(), &typed.list), kResultSuccess);
  const std::vector<std::string> found = texts(typed.list);
  EXPECT_NE(std::find(found.begin(), found.end(), "부산광역시"), found.end());
  for (const std::string& word : found) {
    // Looks for the stem anywhere in the word, so that it catches the forms with any ending, not
    // only one spelling.
    EXPECT_EQ(word.find("부산하"), std::string::npos) << word;
    EXPECT_EQ(word.find("부산스러"), std::string::npos) << word;
  }
}

#ifdef IME_NAVI_JAPANESE
TEST(NaviDefaultData, TheJapaneseFileProposesTokyoForItsReading) {
  NaviWordDatabase db;
  ASSERT_EQ(db.loadJapanese(IME_NAVI_DATA_DIR "/NaviJapaneseData.bin"), kResultSuccess);
  Candidates typed;
  // Japanese is looked up by its hiragana reading and answers with the written form. Other words
  // may share the reading, so 東京 only has to be among the results.
  ASSERT_EQ(db.findJapanese(nullptr, nullptr, u"とうきょう", &typed.list), kResultSuccess);
  const std::vector<std::string> found = texts(typed.list);
  EXPECT_NE(std::find(found.begin(), found.end(), "東京"), found.end());
}
#endif

}  // namespace
