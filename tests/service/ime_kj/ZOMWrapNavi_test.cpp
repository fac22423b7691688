// The engine adapter's navigation word lists over the fake engine and real folders.
#include <algorithm>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "AdapterTest.h"
#include "support/TempDir.h"

namespace {

using test::AdapterTest;

// These tests write real files into a temporary folder, have the adapter load a navigation list
// from it and read back from fake.calls which files it offered to the engine. The language comes
// from the fake's first dictionary and decides whether one exact file name or every file is tried.
// A test therefore sets the language and the files before it loads, and looks at the offers before
// the next load, which empties the record.
constexpr char kJapanese[] = "NaviJapaneseData.bin";
constexpr char kKorean[] = "NaviKoreanData.bin";

class NaviTest : public AdapterTest {
 protected:
  // The engine's first dictionary tells the adapter the language.
  void useLanguage(int32_t language) {
    // Replaces the whole list with one entry, so for language 1 the only tag the engine can report
    // is "ja-JP-x-dict-general".
    fake.dictionaries = {{ZOMWrap_GetDictionaryTag(language), 1}};
  }

  // The folder of the next load, empty.
  void freshFolder() { dir = std::make_unique<test::TempDir>(); }

  // The folder holds these files as well.
  void withFiles(const std::vector<std::string>& names) {
    // Files add up in the current folder until it is replaced, and writing a name again adds no
    // second file.
    for (const std::string& name : names) dir->write(name, "list");
  }

  int load(char* version = nullptr, size_t capacity = 0) {
    // Only the latest load is to be seen by offered().
    fake.calls.clear();
    return ZOMWrap_LoadNaviDBFile(dir->path().c_str(), version, capacity);
  }

  // The file names offered to the engine, in order.
  std::vector<std::string> offered() const {
    // Built from the current folder, so replacing the folder between a load and this call would
    // leave no line that matches.
    const std::string prefix = "LOAD_NAVI_DATABASE path=" + dir->path().string() + "/";
    std::vector<std::string> names;
    for (const std::string& call : fake.calls) {
      // A search that may match only at position 0, that is, a test for the prefix. Other commands
      // such as GET_DICTIONARY_LIST are passed over, and what is left after the slash is the file
      // name.
      if (call.rfind(prefix, 0) == 0) names.push_back(call.substr(prefix.size()));
    }
    return names;
  }

  // Created with the fixture, so a test that needs just one folder can write to it at once.
  std::unique_ptr<test::TempDir> dir = std::make_unique<test::TempDir>();
};

using Names = std::vector<std::string>;

// Languages 1 and 2 accept one name each, compared whole and with its case. Without that file the
// result is -28 and nothing is offered, even if the other language's list lies in the folder.
TEST_F(NaviTest, EachLanguageLoadsItsOwnListByExactName) {
  const struct {
    const char* name;
    int32_t language;
    Names files;
    int result;
    Names offered;
  } cases[] = {
      {"Japanese", 1, {kKorean, kJapanese, "other.bin"}, 0, {kJapanese}},
      {"Korean", 2, {kKorean, kJapanese, "other.bin"}, 0, {kKorean}},
      {"Japanese without its list", 1, {kKorean}, -28, {}},
      {"names differing in case", 1, {"navijapanesedata.bin", "NAVIJAPANESEDATA.BIN"}, -28, {}},
      {"a longer name", 2, {"NaviKoreanData.bin.old"}, -28, {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // The first case writes the Japanese list; left in place it would let the third case succeed.
    freshFolder();
    useLanguage(c.language);
    withFiles(c.files);
    EXPECT_EQ(load(), c.result);
    EXPECT_EQ(offered(), c.offered);
  }
}

// Languages 0 and 3 have no list name of their own, so a refusal only moves the walk on to the
// next file. The result is -28 once all have been refused.
TEST_F(NaviTest, ChineseAndEnglishOfferEveryFileUntilOneLoads) {
  for (const int32_t language : {0, 3}) {
    useLanguage(language);
    withFiles({"a.bin", "b.bin", "c.bin"});
    fake.naviRefused = {"a.bin", "b.bin", "c.bin"};
    EXPECT_EQ(load(), -28) << language;
    Names all = offered();
    // A folder is read in no fixed order, so the names are sorted before they are compared.
    std::sort(all.begin(), all.end());
    EXPECT_EQ(all, (Names{"a.bin", "b.bin", "c.bin"})) << "every file, once";

    fake.naviRefused = {"a.bin", "b.bin"};
    EXPECT_EQ(load(), 0) << language;
    const Names tried = offered();
    // Taking the last element of an empty vector is undefined, so the test must stop here in that
    // case.
    ASSERT_FALSE(tried.empty());
    // Depending on the folder's order one to three files are tried, but the accepted one must be
    // the last.
    EXPECT_EQ(tried.back(), "c.bin") << "the walk stops at the file that loads";
    EXPECT_EQ(std::count(tried.begin(), tried.end(), "c.bin"), 1);
  }
}

// A null path gives -1, a path that cannot be opened as a folder -29, and a folder without a
// suitable file -28. The function is called directly and not through load(), so the record is not
// emptied in between and the final check covers all five calls.
TEST_F(NaviTest, FolderFailures) {
  useLanguage(1);
  EXPECT_EQ(ZOMWrap_LoadNaviDBFile(nullptr, nullptr, 0), -1);
  EXPECT_EQ(ZOMWrap_LoadNaviDBFile((dir->path() / "missing").c_str(), nullptr, 0), -29);
  const auto file = dir->write("plain.txt", "not a folder");
  EXPECT_EQ(ZOMWrap_LoadNaviDBFile(file.c_str(), nullptr, 0), -29);
  test::TempDir empty;
  EXPECT_EQ(ZOMWrap_LoadNaviDBFile(empty.path().c_str(), nullptr, 0), -28);
  empty.write("README", "no dot: not one of *.*");
  // The name is the right one for Japanese, so only its place in a subfolder keeps it from being
  // loaded.
  empty.write("sub/NaviJapaneseData.bin", "not looked for below the folder");
  EXPECT_EQ(ZOMWrap_LoadNaviDBFile(empty.path().c_str(), nullptr, 0), -28);
  EXPECT_FALSE(fake.called("LOAD_NAVI_DATABASE"));
}

TEST_F(NaviTest, TheEngineIsAskedForTheLanguageAtEachLoad) {
  withFiles({kJapanese, kKorean});
  // The cache says Korean and the engine Japanese, with both lists present, so the file offered
  // shows which of them was believed.
  ZOMWrap_SetLanguage(2);  // the cached language is not used
  useLanguage(1);
  EXPECT_EQ(load(), 0);
  EXPECT_EQ(fake.calls.front(), "GET_DICTIONARY_LIST");
  EXPECT_EQ(offered(), Names{kJapanese});
}

TEST_F(NaviTest, WithoutAnEngineNothingLoads) {
  withFiles({kJapanese, "other.bin"});
  fake.languageLoaded = false;
  // The failed language query does not end the load; it falls back to trying every file, and the
  // -28 is that of a walk without success.
  EXPECT_EQ(load(), -28);
  EXPECT_EQ(offered().size(), 2u) << "no language: every file is tried and refused";
  EXPECT_EQ(ZOMWrap_SetNaviState(1), -14);
}

// The capacity includes the terminating zero, so 256 bytes hold at most 255 characters, 3 bytes
// hold "KR" and 1 byte holds only the terminator. A longer text is cut and the load still returns
// 0.
TEST_F(NaviTest, TheVersionTextFitsTheCallersBuffer) {
  useLanguage(2);
  withFiles({kKorean});
  const struct {
    const char* name;
    std::string engineVersion;
    size_t capacity;
    std::string expected;
  } cases[] = {
      {"a short text", "KR 2024.1", 256, "KR 2024.1"},
      {"a text of the buffer's size less one", std::string(255, 'v'), 256, std::string(255, 'v')},
      {"a text longer than the buffer", std::string(300, 'v'), 256, std::string(255, 'v')},
      {"a tiny buffer", "KR 2024.1", 3, "KR"},
      {"a one-byte buffer", "KR 2024.1", 1, ""},
      {"no text: the buffer stays", "", 256, "untouched"},
  };
  for (const auto& c : cases) {
    fake.naviVersion = c.engineVersion;
    // Sixteen guard bytes follow the stated capacity, so that a write past it changes a '#'.
    std::vector<char> buffer(c.capacity + 16, '#');
    // Ten bytes are the nine letters and their zero; the smaller capacities take only as many as
    // fit, which leaves the guard bytes alone.
    std::memcpy(buffer.data(), "untouched", std::min<size_t>(10, c.capacity));
    EXPECT_EQ(load(buffer.data(), c.capacity), 0) << c.name;
    EXPECT_EQ(std::string(buffer.data()), c.expected) << c.name;
    EXPECT_TRUE(std::all_of(buffer.begin() + c.capacity, buffer.end(),
                            [](char byte) { return byte == '#'; }))
        << c.name << ": nothing written beyond the capacity";
  }
}

TEST_F(NaviTest, ANullVersionBufferStillLoads) {
  useLanguage(1);
  withFiles({kJapanese});
  fake.naviVersion = "JP 7";
  EXPECT_EQ(load(nullptr, 0), 0);  // the engine's copy is freed: the leak checker would tell
  EXPECT_EQ(offered(), Names{kJapanese});
}

TEST_F(NaviTest, TheNavigationModeIsASwitchOfTheEngine) {
  EXPECT_EQ(ZOMWrap_SetNaviState(1), 0);
  EXPECT_EQ(ZOMWrap_SetNaviState(0), 0);
  // The record holds just the two switches, so the adapter asks for no language first.
  EXPECT_EQ(fake.calls, (Lines{"SET_NAVI_STATE value=1", "SET_NAVI_STATE value=0"}));
  fake.statuses[ZOM_CMD_SET_NAVI_STATE] = 0xC1020019;
  // The status ends in 0x0019, which maps to -6.
  EXPECT_EQ(ZOMWrap_SetNaviState(1), -6);
}

}  // namespace
