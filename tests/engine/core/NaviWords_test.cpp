// Navigation words: the frequency files (reading, saving per language, safe replacement, deletion)
// and the Korean candidates of the navigation database, over a fake database.
#include "engine/core/NaviWords.h"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "CoreCandidates.h"
#include "CoreFakes.h"
#include "ZOMPalFaultHook.h"
#include "engine/core/WordLookup.h"
#include "input/TokenNode.h"
#include "support/TempDir.h"
#include "support/ZOMReplaceFaults.h"

// Checks NaviWords against real files in a temporary folder and against a fake database that logs
// each search as text. The fixture wires a prepared WordLookup, the database and the navigation
// words together, and each test then sets the language, the enabled switch or the loaded switch
// that it needs. The frequency tests build the expected bytes by hand, so reading and writing are
// each held to the same layout, and not only to each other. The candidate tests compare the logged
// searches, which show both the text looked up and the context ids passed with it. The comparison
// below lets whole vectors of records be compared in the expectations.
inline bool operator==(const NaviFrequencyRecord& a, const NaviFrequencyRecord& b) {
  return a.entryIndex == b.entryIndex && a.count == b.count;
}

namespace {

using coretest::FakeNaviWordDatabase;

// The bytes of a frequency file that states count records and holds the given ones.
std::string frequencyBytes(uint32_t count, const std::vector<NaviFrequencyRecord>& records) {
  // The stated count is a parameter of its own and is not taken from the vector, so that a case
  // can promise more records than it holds.
  std::string bytes(reinterpret_cast<const char*>(&count), sizeof count);
  for (const NaviFrequencyRecord& r : records) {
    // The fields are appended one by one, so padding inside the struct can't get into the bytes;
    // they follow the count in memory order, index first.
    bytes.append(reinterpret_cast<const char*>(&r.entryIndex), sizeof r.entryIndex);
    bytes.append(reinterpret_cast<const char*>(&r.count), sizeof r.count);
  }
  return bytes;
}

// Members are destroyed in reverse order, so navi_, which is built on words_ and is given a
// pointer to database_, goes before both of them.
class NavigationTest : public testing::Test {
 protected:
  // Leaves navigation enabled for language 67 but doesn't mark the database as loaded; the
  // candidate tests that expect searches do that themselves.
  void SetUp() override {
    ASSERT_TRUE(words_.prepare());
    navi_.attachNaviWordDatabase(&database_);
    setLanguage(67);
    navi_.setNaviEnabled(1);
  }
  // The one-element list points at a member and not at the parameter, so its address stays valid
  // after this helper returns.
  void setLanguage(uint8_t id) {
    language_ = id;
    ASSERT_EQ(words_.setLanguageList(&language_, 1), kResultSuccess);
  }
  std::string path(const char* name) const { return (dir_.path() / name).string(); }

  // A marker that none of the test files contains: finding it after a load means the database was
  // left alone, while an empty vector means that an empty list was really loaded.
  const std::vector<NaviFrequencyRecord> kUnset = {{999, 9}};
  test::TempDir dir_;
  FakeNaviWordDatabase database_;
  WordLookup words_;
  NaviWords navi_{words_};
  uint8_t language_ = 0;
};

// Loading is all or nothing: one missing record leaves the database as it was, even where the
// records before it are complete. A valid count of 0 is different, since it replaces the old
// records with none.
TEST_F(NavigationTest, AFileLoadsOnlyWhenEveryPromisedRecordIsThere) {
  // 70000 doesn't fit 16 bits, so an index cut to that width would show up as 4464; 65535 is the
  // highest count that 16 bits can hold.
  const std::vector<NaviFrequencyRecord> two = {{7, 3}, {70000, 65535}};
  struct Case {
    const char* name;
    // Only null or not null matters here; what gets written comes from the next field. This keeps
    // "no file" apart from "an empty file", as both have empty bytes.
    const char* content;  // null: no file
    std::string bytes;
    std::vector<NaviFrequencyRecord> loaded;
  } cases[] = {
      {"two records", "", frequencyBytes(2, two), two},
      {"a count beyond the data", "", frequencyBytes(3, two), kUnset},
      {"a huge count", "", frequencyBytes(0xFFFFFFFF, two), kUnset},
      {"a record cut short", "", frequencyBytes(2, two).substr(0, 14), kUnset},
      {"no count", "", std::string("\x01\x00", 2), kUnset},
      {"an empty file", "", "", kUnset},
      {"no file", nullptr, "", kUnset},
      {"a count of none", "", frequencyBytes(0, {}), {}},
  };
  for (const Case& c : cases) {
    // The marker has to be put back each time, because a case that loads replaces it.
    database_.frequencies = kUnset;
    const std::string file = path("NaviJapaneseFreq.bin");
    // Takes away the file of the case before, without which "no file" would read old data.
    // Removing a file that doesn't exist is no error.
    std::filesystem::remove(file);
    if (c.content != nullptr) dir_.write("NaviJapaneseFreq.bin", c.bytes);
    // A file that is refused still gives success, so the result can't tell the cases apart; only
    // the database contents on the next line do.
    EXPECT_EQ(navi_.loadNaviFrequencies(file.c_str()), kResultSuccess) << c.name;
    EXPECT_EQ(database_.frequencies, c.loaded) << c.name;
  }
}

// The current language picks the file; other languages, navigation off or no records write none.
TEST_F(NavigationTest, SavingWritesTheFileOfTheCurrentLanguage) {
  // Two records are used in each case that writes, which is why the expected bytes further down
  // can state a fixed count of 2.
  const std::vector<NaviFrequencyRecord> records = {{1, 2}, {3, 4}};
  struct Case {
    const char* name;
    uint8_t language;
    uint8_t enabled;
    std::vector<NaviFrequencyRecord> records;
    // Languages 66 and 83 name the same file, so the counts saved under one are replaced by those
    // saved under the other.
    const char* written;  // null: nothing
  } cases[] = {
      {"Japanese", 67, 1, records, "NaviJapaneseFreq.bin"},
      {"Korean B", 66, 1, records, "NaviKoreanFreq.bin"},
      {"Korean S", 83, 1, records, "NaviKoreanFreq.bin"},
      {"Traditional Chinese", 69, 1, records, nullptr},
      {"navigation off", 67, 0, records, nullptr},
      {"no records", 67, 1, {}, nullptr},
  };
  for (const Case& c : cases) {
    // The folder must start empty, or a file from an earlier case would pass for one written by
    // this case.
    for (const auto& entry : std::filesystem::directory_iterator(dir_.path()))
      std::filesystem::remove(entry.path());
    setLanguage(c.language);
    navi_.setNaviEnabled(c.enabled);
    database_.frequencies = c.records;
    // Having nothing to write counts as success, so whether a file appeared is checked separately.
    EXPECT_EQ(navi_.saveNaviFrequencies(dir_.path().c_str()), kResultSuccess) << c.name;
    const bool any = !std::filesystem::is_empty(dir_.path());
    // This stops the test on a mismatch, so the reads below don't run for a file that was never
    // written.
    ASSERT_EQ(any, c.written != nullptr) << c.name;
    if (c.written != nullptr) {
      EXPECT_EQ(test::readFile(dir_.path() / c.written), frequencyBytes(2, records)) << c.name;
      // Emptied first, so that the records compared after the load can only have come from the
      // file.
      database_.frequencies.clear();
      navi_.loadNaviFrequencies(path(c.written).c_str());
      EXPECT_EQ(database_.frequencies, records) << c.name;
    }
  }
}

// The old counts survive whatever fails while the new ones are written, and a run without records.
TEST_F(NavigationTest, AFailedWriteOrNoRecordsKeepTheOldFile) {
  const std::string file = path("NaviKoreanFreq.bin");
  const std::string old = frequencyBytes(1, {{5, 6}});
  dir_.write("NaviKoreanFreq.bin", old);
  // An empty list is a successful call that leaves the file untouched; it doesn't write a file
  // with a count of 0.
  EXPECT_EQ(navi_.writeNaviFrequencies({}, file.c_str()), kResultSuccess);
  EXPECT_EQ(test::readFile(file), old);

  int failures = 0;
  // Walks the replacement steps by number up to kCopyFile and makes one of them fail in each
  // round.
  for (int s = 0; s <= static_cast<int>(ZOMReplaceStep::kCopyFile); ++s) {
    const auto step = static_cast<ZOMReplaceStep>(s);
    // The new file is in place once only the backup's removal is left.
    if (step == ZOMReplaceStep::kDeleteBackup) continue;
    // Restored in each round, because a round whose failure was worked around leaves the new
    // records in the file.
    dir_.write("NaviKoreanFreq.bin", old);
    EngineResult result;
    bool injected;
    {
      // The inner block limits the injected fault to this one write, so the checks afterwards run
      // without it; whether the step was reached must be asked while the injector still exists.
      zomtest::BasicFaultInjector<&ZOMPal_SetFaultHook> fault({step});
      result = navi_.writeNaviFrequencies({{8, 9}, {10, 11}}, file.c_str());
      injected = fault.saw(step);
    }
    // A step that this write never reached proves nothing about failure, so its round is left out.
    if (!injected) continue;
    // A step whose failure the replacement works around ends with the new file whole.
    const std::string expected =
        result == kResultSuccess ? frequencyBytes(2, {{8, 9}, {10, 11}}) : old;
    if (result != kResultSuccess) ++failures;
    EXPECT_EQ(test::readFile(file), expected) << zomtest::stepName(step);
    // Exactly one entry may remain in the folder, the frequency file itself, so a leftover
    // temporary or backup file fails the test.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir_.path()),
                            std::filesystem::directory_iterator()),
              1)
        << zomtest::stepName(step) << ": nothing left beside it";
  }
  // Keeps the loop from passing emptily: if steps were skipped or worked around throughout, the
  // old file would never have been put to the test.
  EXPECT_GE(failures, 3);
  // With no fault active the same target can be replaced again, so the failed attempts left
  // nothing behind that blocks a later write.
  EXPECT_EQ(navi_.writeNaviFrequencies({{8, 9}}, file.c_str()), kResultSuccess);
  EXPECT_EQ(test::readFile(file), frequencyBytes(1, {{8, 9}}));
}

// Deletion adds the Dictionaries folder to the path it is given, whereas saving writes straight
// into its folder. Other files there stay, and a second run with nothing to delete succeeds too.
TEST_F(NavigationTest, DeletingRemovesBothFilesOfTheDictionariesFolder) {
  dir_.write("Dictionaries/NaviKoreanFreq.bin", "k");
  dir_.write("Dictionaries/NaviJapaneseFreq.bin", "j");
  dir_.write("Dictionaries/other.bin", "o");
  EXPECT_EQ(navi_.deleteNaviFrequencyFiles(dir_.path().c_str()), kResultSuccess);
  EXPECT_FALSE(std::filesystem::exists(dir_.path() / "Dictionaries/NaviKoreanFreq.bin"));
  EXPECT_FALSE(std::filesystem::exists(dir_.path() / "Dictionaries/NaviJapaneseFreq.bin"));
  EXPECT_TRUE(std::filesystem::exists(dir_.path() / "Dictionaries/other.bin"));
  EXPECT_EQ(navi_.deleteNaviFrequencyFiles(dir_.path().c_str()), kResultSuccess) << "none there";
}

// Korean candidates: syllables are looked up as jamo (가 is U+3131 U+314F, 서울 is
// U+3145 U+3153 U+3147 U+315C U+3139), the context words by their ids.
TEST_F(NavigationTest, TypedSyllablesAndContextWordsAreLookedUpAsJamo) {
  setLanguage(66);
  navi_.setNaviDatabaseLoaded(1);
  // The key is the decomposed form, so the context word 서울 is found only if it is broken into jamo
  // before the lookup.
  database_.words[u"\u3145\u3153\u3147\u315C\u3139"] = 12;
  // Any value other than -1 serves; it lets the first case show that a build clears an earlier
  // selection.
  database_.selected = 4;
  const auto seoul = coretest::nodeOf(u"서울");
  const auto unknown = coretest::nodeOf(u"역");
  const auto typed = coretest::nodeOf(u"가");
  const auto empty = coretest::nodeOf(u"");
  struct Case {
    const char* name;
    TokenNode* secondPrevious;
    TokenNode* previous;
    TokenNode* typed;
    // A logged search ends with two ids, the second previous word and then the previous one, with
    // -1 for a word that is missing or unknown. An empty typed node and a null one both count as
    // no typed text, and then a known previous word is needed for any search.
    std::vector<std::u16string> searches;
  } cases[] = {
      {"typed after a known word",
       unknown.get(),
       seoul.get(),
       typed.get(),
       {u"find \u3131\u314F -1 12"}},
      {"typed without context", nullptr, nullptr, typed.get(), {u"find \u3131\u314F -1 -1"}},
      {"no typed text after a known word", seoul.get(), seoul.get(), empty.get(), {u"next 12 12"}},
      {"no typed text after an unknown word", nullptr, unknown.get(), nullptr, {}},
  };
  for (const Case& c : cases) {
    // The log grows with each build, so it is emptied to hold the searches of this case alone.
    database_.searches.clear();
    SuggestionOutputList output(10);
    EXPECT_EQ(navi_.buildNaviCandidates(c.secondPrevious, c.previous, c.typed, &output, 0),
              kResultSuccess)
        << c.name;
    EXPECT_EQ(database_.searches, c.searches) << c.name;
    // Each case runs one search or none, and the count has to fall back to 0 for the case that
    // runs none.
    EXPECT_EQ(navi_.naviResultCount(), c.searches.size()) << c.name;
    EXPECT_EQ(database_.selected, -1) << c.name << ": the selection is cleared";
  }
}

// A syllable becomes up to five jamo in a buffer of 3072 units: a typed text too long for it is
// looked up as it stands, never decomposed past the buffer.
TEST_F(NavigationTest, ATypedTextTooLongForTheJamoBufferIsLookedUpAsItStands) {
  setLanguage(66);
  navi_.setNaviDatabaseLoaded(1);
  struct Case {
    size_t syllables;
    bool decomposed;
  } cases[] = {{614, true}, {615, false}, {2000, false}};
  // The limit follows the worst case and not the real length: 614 * 5 = 3070 fits 3072, while 615
  // * 5 = 3075 doesn't, although 가 needs only two jamo and 615 of them would take 1230.
  for (const Case& c : cases) {
    database_.searches.clear();
    const auto typed = coretest::nodeOf(std::u16string(c.syllables, u'\uAC00'));
    SuggestionOutputList output(10);
    ASSERT_EQ(navi_.buildNaviCandidates(nullptr, nullptr, typed.get(), &output, 0), kResultSuccess);
    ASSERT_EQ(database_.searches.size(), 1u);
    // Comparing the start of the search is enough, since the first unit after "find " is a jamo or
    // a whole syllable.
    const std::u16string expected =
        c.decomposed ? u"find \u3131\u314F" : std::u16string(u"find \uAC00\uAC00");
    EXPECT_EQ(database_.searches[0].substr(0, expected.size()), expected) << c.syllables;
  }
}

// The missing output is reported even though the database isn't loaded yet. With an output, an
// unloaded database is a quiet success without a search, while an object with neither a database
// nor prepared words reports a missing object.
TEST_F(NavigationTest, CandidatesNeedADatabaseAnOutputAndTheLoadedWords) {
  const auto typed = coretest::nodeOf(u"가");
  SuggestionOutputList output(10);
  EXPECT_EQ(navi_.buildNaviCandidates(nullptr, nullptr, typed.get(), nullptr, 0),
            kResultMissingObject);
  EXPECT_EQ(navi_.buildNaviCandidates(nullptr, nullptr, typed.get(), &output, 0), kResultSuccess)
      << "not loaded";
  EXPECT_TRUE(database_.searches.empty());
  WordLookup noWords;
  NaviWords bare(noWords);
  EXPECT_EQ(bare.buildNaviCandidates(nullptr, nullptr, typed.get(), &output, 0),
            kResultMissingObject);
}

}  // namespace
