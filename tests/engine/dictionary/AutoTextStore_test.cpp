// The auto-text store: its entries and candidates, its own file and the language files merged
// into it and taken out again, and the safe rewrite of "User.vqr".
#include "engine/dictionary/AutoTextStore.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <set>
#include <string>
#include <vector>

#include "ZOMPalFaultHook.h"
#include "dictionary/AutoTextFileWriter.h"
#include "support/ZOMReplaceFaults.h"
#include "support/ZOMTempDir.h"
#include "support/ZOMTestContext.h"

namespace {

using autotextfile::Contents;
using autotextfile::Record;

// These tests check a store of short texts and their expansions, both in memory and through its
// file "User.vqr". The fixture owns an enabled store and a temporary data folder with a
// Dictionaries subfolder. Tests fill the store through its methods or write file images past it,
// sound or damaged, and then read the result back with a fresh store, so that what is on disk is
// judged apart from what is in memory. Entries are reached by shortcut or by id, and the id
// counter has to survive saving, loading and failed loads.
Record entry(std::u16string shortcut, std::u16string expansion, uint32_t id = 0,
             uint32_t uses = 0) {
  Record r;
  r.id = id;
  r.useCount = uses;
  r.shortcut = std::move(shortcut);
  r.expansion = std::move(expansion);
  return r;
}

class AutoTextTest : public ::testing::Test {
 protected:
  // A store starts disabled and then ignores additions and saves while still returning success, so
  // each store in these tests has to be enabled before use.
  AutoTextTest() { store_.setEnabled(1); }

  std::string dictionaries() const { return dir_ / "Dictionaries"; }
  std::string userFile() const { return dictionaries() + "/User.vqr"; }
  void SetUp() override { std::filesystem::create_directories(dictionaries()); }

  // Writes the image directly, without the store, so a test can place headers, counts and lengths
  // that a save would not produce.
  void writeFile(const std::string& name, const Contents& contents) {
    const std::vector<uint8_t> bytes = autotextfile::fileImage(contents);
    std::ofstream out(dictionaries() + "/" + name, std::ios::binary);
    out.write(reinterpret_cast<const char*>(bytes.data()),
              static_cast<std::streamsize>(bytes.size()));
  }
  // A store enabled and loaded from the data folder.
  std::unique_ptr<AutoTextStore> reload(EngineResult* result = nullptr) {
    auto store = std::make_unique<AutoTextStore>();
    store->setEnabled(1);
    // load takes the data folder and finds the Dictionaries subfolder itself, whereas save and the
    // language-file calls are given the Dictionaries folder.
    const EngineResult loaded = store->load(dir_.path().c_str());
    if (result != nullptr) *result = loaded;
    return store;
  }
  void add(const char16_t* shortcut, const char16_t* expansion, int32_t uses = 0,
           uint8_t user = 0) {
    // A failed ASSERT leaves only this helper, not the test that called it, so later checks still
    // run.
    ASSERT_EQ(store_.addEntry(shortcut, expansion, uses, user, 0), kResultSuccess) << "add";
  }
  std::vector<std::u16string> candidates(const char16_t* typed, uint32_t maximum,
                                         const std::vector<WordId>* excluded = nullptr) {
    std::vector<AutoTextCandidate> list;
    EXPECT_EQ(store_.collectCandidates(typed, maximum, &list, excluded), kResultSuccess);
    std::vector<std::u16string> out;
    for (const AutoTextCandidate& c : list) out.push_back(c.shortcut);
    return out;
  }
  // The store is a parameter so that a reloaded one can be asked as well. The text is built from
  // the record's own length, and a marker stands for an entry that was not found.
  std::u16string expansionOf(AutoTextStore& store, const char16_t* shortcut) {
    AutoTextRecord record;
    if (store.getEntry(shortcut, &record, nullptr) != kResultSuccess) return u"<none>";
    return std::u16string(record.expansion, record.expansionLength);
  }

  // Members are destroyed in reverse order, so the context outlives both the folder and the store.
  zomtest::ScopedSystemContext context_;
  zomtest::TempDir dir_;
  AutoTextStore store_;
};

TEST_F(AutoTextTest, EntriesAndLimits) {
  add(u"ab", u"alpha beta");
  // The two texts stand at the limit and one unit above it. They must outlive the table below,
  // which keeps only pointers to their characters.
  const std::u16string longest(kAutoTextMaxExpansion, u'x');
  const std::u16string tooLong(kAutoTextMaxExpansion + 1, u'x');
  struct Case {
    const char* name;
    const char16_t* shortcut;
    const char16_t* expansion;
    EngineResult result;
  } cases[] = {
      {"the same shortcut again", u"ab", u"again", kAutoTextExists},
      {"the same shortcut in capitals", u"AB", u"again", kAutoTextExists},
      {"one unit", u"a", u"x", kAutoTextBadArgument},
      {"five units", u"abcde", u"x", kAutoTextBadArgument},
      {"an empty expansion", u"cd", u"", kAutoTextBadArgument},
      {"1025 units", u"cd", tooLong.c_str(), kAutoTextBadArgument},
      {"1024 units", u"cd", longest.c_str(), kResultSuccess},
      {"four units", u"abcd", u"x", kResultSuccess},
      {"a null shortcut", nullptr, u"x", kAutoTextBadArgument},
  };
  // The cases share one store and depend on their order: "cd" is refused twice before it is added
  // with 1024 units, which shows that a refusal leaves no entry behind. The accepted ones are ab,
  // cd and abcd.
  for (const Case& c : cases) {
    EXPECT_EQ(store_.addEntry(c.shortcut, c.expansion, 0, 0, 0), c.result) << c.name;
  }
  EXPECT_EQ(store_.size(), 3u);
  EXPECT_EQ(expansionOf(store_, u"AB"), u"alpha beta") << "found ignoring case";
}

TEST_F(AutoTextTest, CandidatesOfATypedShortcut) {
  add(u"ab", u"alpha beta", 0);
  add(u"abc", u"a b c", 5);
  add(u"abd", u"a b d", 7);
  add(u"xyz", u"x y z", 1);
  WordId abd = 0;
  ASSERT_EQ(store_.findId(u"abd", &abd), kResultSuccess);
  // Exclusion goes by id and not by shortcut, which is why the id is looked up first.
  const std::vector<WordId> excludeAbd = {abd};
  // Only typed texts of two to four units are looked at, and one of them must match a shortcut
  // exactly before longer ones are offered. For "ab" the exact entry leads despite its use count
  // of 0, then abd with 7, then abc with 5.
  struct Case {
    const char* name;
    const char16_t* typed;
    uint32_t maximum;
    const std::vector<WordId>* excluded;
    std::vector<std::u16string> expected;
  } cases[] = {
      {"exact first, then by use count", u"ab", 3, nullptr, {u"ab", u"abd", u"abc"}},
      {"the maximum keeps the exact one", u"ab", 2, nullptr, {u"ab", u"abd"}},
      {"typed in capitals", u"AB", 1, nullptr, {u"ab"}},
      {"one unit offers nothing", u"a", 3, nullptr, {}},
      {"five units offer nothing", u"abcde", 3, nullptr, {}},
      {"an excluded entry is dropped", u"ab", 3, &excludeAbd, {u"ab", u"abc"}},
      {"a longer shortcut alone offers nothing", u"xy", 3, nullptr, {}},
      {"unknown", u"qq", 3, nullptr, {}},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(candidates(c.typed, c.maximum, c.excluded), c.expected) << c.name;
  }
  // Looking up a single entry is less strict than collecting candidates: "xy" was offered nothing
  // above, yet here it reaches the entry of xyz.
  EXPECT_EQ(expansionOf(store_, u"xy"), u"x y z") << "the entry found for a shortcut's beginning";
  std::vector<WordId> ids;
  EXPECT_EQ(store_.collectIdsByPrefix(u"ab", &ids), kResultSuccess);
  EXPECT_EQ(ids.size(), 3u);
  // One unit is accepted as a prefix here; the result says that nothing begins with it, not that
  // the argument is bad.
  EXPECT_EQ(store_.collectIdsByPrefix(u"q", &ids), kResultNotFound);
}

TEST_F(AutoTextTest, ById) {
  add(u"omw", u"on my way");
  WordId id = 0;
  ASSERT_EQ(store_.findId(u"omw", &id), kResultSuccess);
  // An id joins an index with the slot of its dictionary. The store must check the slot, because
  // the same index with another slot names a word of another dictionary.
  EXPECT_EQ(wordIdSlotByte(id), kDictionaryAutoText);
  char16_t text[kAutoTextWordUnits];
  struct Case {
    const char* name;
    WordId id;
    EngineResult result;
    std::u16string shortcut;
  } cases[] = {
      {"its own id", id, kResultSuccess, u"omw"},
      {"the user dictionary's slot", makeWordId(wordIdIndex(id), kDictionaryUser), kResultNotFound,
       u""},
      {"an absent id", makeWordId(99, kDictionaryAutoText), kResultNotFound, u""},
  };
  for (const Case& c : cases) {
    // Cleared for each case, so that the text of an earlier one cannot pass for the result of this
    // one.
    text[0] = 0;
    EXPECT_EQ(store_.getShortcutText(c.id, text), c.result) << c.name;
    if (c.result == kResultSuccess) {
      EXPECT_EQ(std::u16string(text), c.shortcut) << c.name;
    }
  }
  EXPECT_EQ(store_.getShortcutText(id, nullptr), kResultBadArgument);
  EXPECT_EQ(store_.getExpansionText(id, text), kResultSuccess);
  EXPECT_EQ(std::u16string(text), u"on my way");
  uint8_t attribute = 9;
  // Read through the general dictionary call, an entry yields its expansion and not its shortcut.
  EXPECT_EQ(store_.getWord(id, text, &attribute), kResultSuccess) << "as a dictionary";
  EXPECT_EQ(std::u16string(text), u"on my way");
  EXPECT_EQ(store_.getWord(makeWordId(1, 2), text, &attribute), 2);

  // An expansion longer than a word comes cut to 254 units and terminated.
  const std::u16string longText(600, u'y');
  add(u"ly", longText.c_str());
  WordId longId = 0;
  ASSERT_EQ(store_.findId(u"ly", &longId), kResultSuccess);
  EXPECT_EQ(store_.getExpansionText(longId, text), kResultSuccess);
  EXPECT_EQ(std::u16string(text), longText.substr(0, kAutoTextWordUnits - 1));
}

TEST_F(AutoTextTest, RemovalAndTheUserFlag) {
  add(u"pk", u"package", 0, 0);
  add(u"us", u"user's own", 0, 1);
  WordId removed = 0;
  // An entry added with the user flag is kept unless the last argument forces the removal. The
  // package entry lacks the flag.
  EXPECT_EQ(store_.removeEntry(u"us", &removed, 0), kAutoTextNotRemovable);
  EXPECT_EQ(store_.removeEntry(u"us", &removed, 1), kResultSuccess) << "forced";
  EXPECT_EQ(wordIdSlotByte(removed), kDictionaryAutoText);
  EXPECT_EQ(store_.removeEntry(u"us", &removed, 1), kResultNotFound);
  // A single unit is below the shortest shortcut, so it is refused as an argument before any
  // search could report it as not found.
  EXPECT_EQ(store_.removeEntry(u"u", &removed, 1), kAutoTextBadArgument);
  ASSERT_EQ(store_.size(), 1u);
  EXPECT_EQ(store_.byShortcut()[0]->position, 0u) << "renumbered";
}

TEST_F(AutoTextTest, ADisabledStoreChangesNothing) {
  AutoTextStore store;
  // The result is success although nothing is stored, so a caller cannot learn from it that the
  // store is disabled.
  EXPECT_EQ(store.addEntry(u"ab", u"x", 0, 0, 0), kResultSuccess);
  EXPECT_EQ(store.size(), 0u);
  EXPECT_EQ(store.save(dictionaries().c_str()), kResultSuccess);
  EXPECT_FALSE(std::filesystem::exists(userFile()));
}

TEST_F(AutoTextTest, OwnFileRoundTrip) {
  add(u"ab", u"alpha beta", 3, 1);
  add(u"cd", u"\u00e7a d\u00e9", 0, 0);
  const std::u16string longest(kAutoTextMaxExpansion, u'z');
  add(u"zz", longest.c_str());
  // Four entries are added and one is taken out again, so ids and counter cannot be rebuilt by
  // counting the three that remain; they have to come from the file.
  ASSERT_TRUE(store_.removeEntry(u"cd", nullptr, 1) == kResultSuccess);
  add(u"ef", u"eff");
  ASSERT_EQ(store_.save(dictionaries().c_str()), kResultSuccess);
  EXPECT_FALSE(store_.changed());
  EngineResult result = 0;
  auto again = reload(&result);
  ASSERT_EQ(result, kResultSuccess);
  ASSERT_EQ(again->size(), 3u);
  // The sizes were asserted equal first, since the loop indexes both stores by the size of one.
  for (size_t i = 0; i < store_.size(); ++i) {
    const AutoTextEntry& a = *store_.byId()[i];
    const AutoTextEntry& b = *again->byId()[i];
    EXPECT_EQ(std::tie(a.id, a.useCount, a.userFlag, a.shortcut, a.expansion),
              std::tie(b.id, b.useCount, b.userFlag, b.shortcut, b.expansion));
  }
  EXPECT_EQ(again->idCounter(), store_.idCounter());
  EXPECT_EQ(again->addEntry(u"gh", u"new", 0, 0, 0), kResultSuccess);
  // The next id follows the saved counter, not the number of entries, so an id given before the
  // save is not given again.
  EXPECT_EQ(again->byId().back()->id, store_.idCounter() + 1) << "ids keep growing";
}

TEST_F(AutoTextTest, ReadingFilesOfEveryShape) {
  Contents v2;
  v2.version = 2;
  v2.idCounter = 0;
  // Without ids in the file, the counter starting at 0 hands out 1 and 2 in record order.
  v2.records = {entry(u"ab", u"alpha", 0, 4), entry(u"cd", u"charlie")};
  Contents v4 = v2;
  v4.version = 4;
  v4.withIds = true;
  v4.valueA = 77;
  // The counter lies above the largest id, 30, and must be read back as 40 rather than derived
  // from the records.
  v4.idCounter = 40;
  v4.records[0].id = 12;
  v4.records[1].id = 30;
  // From here on each variant copies the valid version 4 contents and changes one thing, so the
  // expected error can come from nothing else.
  Contents badMagic = v4;
  badMagic.magic = 0x23565155;
  Contents newer = v4;
  newer.version = 5;
  Contents overLong = v4;
  overLong.records[1].expansion = std::u16string(kAutoTextMaxFileText + 1, u'q');
  Contents hugeCount = v4;
  // Overrides the count written in the header while the file still holds two records. The load
  // must find the end of the data and not trust the count.
  hugeCount.recordCount = 0xFFFFFFFF;
  Contents lengthPastEnd = v4;
  // The record claims 1000 units for a text of seven, so reading it would run past the end of the
  // file.
  lengthPastEnd.records[1].expansionLength = 1000;
  Contents emptyText = v4;
  emptyText.records[1].shortcut = u"";
  struct Case {
    const char* name;
    const Contents* contents;
    EngineResult result;
    std::vector<uint32_t> ids;
  } cases[] = {
      {"version 2 has no ids: the counter gives them", &v2, kResultSuccess, {1, 2}},
      {"version 4 keeps its ids", &v4, kResultSuccess, {12, 30}},
      {"another magic", &badMagic, kResultBadMagic, {}},
      {"a newer version", &newer, kResultBadFileHeader, {}},
      {"a text over 1024 units", &overLong, kAutoTextTextTooLong, {}},
      {"a count beyond the file", &hugeCount, kResultBadData, {}},
      {"a length beyond the file", &lengthPastEnd, kResultBadData, {}},
      {"an empty shortcut", &emptyText, kResultBadData, {}},
  };
  // Every round overwrites the same file and loads it into a new store. A refused file must leave
  // that store without entries, hence the empty id lists, even where the first record was sound.
  for (const Case& c : cases) {
    writeFile("User.vqr", *c.contents);
    EngineResult result = 0;
    auto store = reload(&result);
    EXPECT_EQ(result, c.result) << c.name;
    std::vector<uint32_t> ids;
    for (const auto& entry : store->byId()) ids.push_back(entry->id);
    EXPECT_EQ(ids, c.ids) << c.name;
  }
  // The last case left a damaged file behind, so a valid one is written again before the header
  // values are checked.
  writeFile("User.vqr", v4);
  auto store = reload();
  EXPECT_EQ(store->headerValueA(), 77u);
  EXPECT_EQ(store->idCounter(), 40u);
  std::filesystem::remove(userFile());
  EngineResult missing = 0;
  reload(&missing);
  EXPECT_EQ(missing, kResultSuccess) << "no file is no error";
}

TEST_F(AutoTextTest, AFailedLoadLeavesTheStoreAsItWas) {
  // Damaged own files whose header would use up every id and change the kept header values.
  Contents full;
  full.withIds = true;
  full.idCounter = kAutoTextMaxId;
  full.valueA = 77;
  full.valueB = 9;
  full.records = {entry(u"xy", u"ex why", 5)};
  // The header promises two records and the file holds one, so the failure comes only after a good
  // record has been read.
  Contents cutShort = full;
  cutShort.recordCount = 2;
  Contents oldAndEmpty = full;
  oldAndEmpty.version = 1;
  oldAndEmpty.withIds = false;
  oldAndEmpty.records.clear();
  // The header promises one record and none follows.
  oldAndEmpty.recordCount = 1;
  Contents overLong = full;
  overLong.records[0].expansion = std::u16string(kAutoTextMaxFileText + 1, u'q');
  Contents emptyText = full;
  emptyText.records[0].shortcut = u"";
  const struct {
    const char* name;
    const Contents* contents;
  } cases[] = {{"records cut short", &cutShort},
               {"a version 1 file without its record", &oldAndEmpty},
               {"a text over 1024 units", &overLong},
               {"an empty shortcut", &emptyText}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    AutoTextStore store;
    store.setEnabled(1);
    // Each case starts from a store that has one saved entry with id 1. Only then is its file
    // replaced, so the load fails on a store with content to lose.
    ASSERT_EQ(store.addEntry(u"ab", u"alpha", 0, 1, 0), kResultSuccess);
    ASSERT_EQ(store.save(dictionaries().c_str()), kResultSuccess);
    writeFile("User.vqr", *c.contents);
    EXPECT_NE(store.load(dir_.path().c_str()), kResultSuccess);
    // The counter is still 1 and the header values still the store's own 1000 and 1, not the 77
    // and 9 of the damaged file. Header values may therefore be taken over only once all records
    // have been read.
    EXPECT_EQ(store.idCounter(), 1u);
    EXPECT_EQ(store.headerValueA(), 1000u);
    EXPECT_EQ(store.headerValueB(), 1u);
    ASSERT_EQ(store.size(), 1u);
    EXPECT_FALSE(store.changed());
    // The store goes on giving ids, and its next save replaces the damaged file.
    ASSERT_EQ(store.addEntry(u"cd", u"charlie", 0, 1, 0), kResultSuccess);
    // Had the counter of the damaged file been kept, it would stand at the highest id and none
    // would be left to give.
    EXPECT_EQ(store.byId().back()->id, 2u);
    ASSERT_EQ(store.save(dictionaries().c_str()), kResultSuccess);
    EngineResult result = 0;
    auto again = reload(&result);
    ASSERT_EQ(result, kResultSuccess);
    EXPECT_EQ(again->size(), 2u);
    EXPECT_EQ(again->idCounter(), 2u);
  }
}

// Language files carry no ids here; the store gives its own when it takes the entries in.
Contents languageFile(std::vector<std::pair<std::u16string, std::u16string>> pairs) {
  Contents c;
  for (auto& [shortcut, expansion] : pairs) c.records.push_back(entry(shortcut, expansion));
  return c;
}

TEST_F(AutoTextTest, MergingByLanguagePrefix) {
  writeFile("ja-JP_basic.vqr", languageFile({{u"jp", u"japan"}}));
  writeFile("ja-JP-x-extra.vqr", languageFile({{u"tk", u"tokyo"}}));
  writeFile("zh-TW_basic.vqr", languageFile({{u"tw", u"taiwan"}}));
  Contents own;
  own.withIds = true;
  own.records = {entry(u"us", u"mine", 1)};
  own.idCounter = 1;
  writeFile("User.vqr", own);
  // The files are chosen by the beginning of their names, whatever follows the language tag, so
  // both ja-JP files are merged while zh-TW and User.vqr are passed over.
  EXPECT_EQ(store_.mergeLanguageFiles(dictionaries().c_str(), "ja-JP"), kResultSuccess);
  std::set<std::u16string> shortcuts;
  for (const AutoTextEntry* e : store_.byShortcut()) shortcuts.insert(e->shortcut);
  EXPECT_EQ(shortcuts, (std::set<std::u16string>{u"jp", u"tk"}));
  auto saved = reload();
  // The store never loaded User.vqr before merging, so the save replaced that file with the two
  // merged entries and "us" is no longer in it. To keep own entries, load them before a merge.
  EXPECT_EQ(saved->size(), 2u) << "the merge saved the store";
  AutoTextStore shortPrefix;
  shortPrefix.setEnabled(1);
  EXPECT_EQ(shortPrefix.mergeLanguageFiles(dictionaries().c_str(), "ja"), kResultSuccess);
  EXPECT_EQ(shortPrefix.size(), 0u) << "a prefix shorter than a tag ends at its NUL";
  EXPECT_EQ(store_.mergeLanguageFiles(nullptr, "ja-JP"), kAutoTextBadArgument);
}

TEST_F(AutoTextTest, TakingOutAFilesEntries) {
  writeFile("en-US_pack.vqr", languageFile({{u"aa", u"one"},
                                            {u"bb", u"two"},
                                            {u"cc", u"three"},
                                            {u"dd", u"four"},
                                            {u"ee", u"five"}}));
  // The store holds some of the file's entries, one of them flagged as the user's, and one that
  // the file does not list.
  add(u"aa", u"one");
  add(u"cc", u"three", 0, 1);
  add(u"dd", u"four");
  add(u"zz", u"mine");
  std::vector<WordId> removed;
  uint32_t count = 9;
  // The walk follows the order of the file. An entry missing from the store is skipped, but one
  // that may not be removed ends the walk, so dd stays although the file lists it.
  EXPECT_EQ(store_.removeEntriesOfFile(dictionaries().c_str(), "en-US_pack.vqr", &removed, &count),
            kAutoTextNotRemovable);
  EXPECT_EQ(count, 1u) << "aa removed, bb absent, cc a user entry stops the walk";
  std::set<std::u16string> left;
  for (const AutoTextEntry* e : store_.byShortcut()) left.insert(e->shortcut);
  EXPECT_EQ(left, (std::set<std::u16string>{u"cc", u"dd", u"zz"}));
  // What was removed before the stop is saved even though the call reports a failure: aa is gone
  // from the file too.
  EXPECT_EQ(reload()->size(), 3u) << "the store was written";

  // The name must be a plain file name with the right extension and not the store's own file. Both
  // kinds of slash are refused, and so are two dots in a row, even inside a name such as "a..vqr".
  for (const char* name : {"User.vqr", "../en-US_pack.vqr", "sub/en-US_pack.vqr",
                           "..\\en-US_pack.vqr", "en-US_pack.txt", "", "a..vqr"}) {
    EXPECT_EQ(store_.removeEntriesOfFile(dictionaries().c_str(), name, &removed, &count),
              kAutoTextBadArgument)
        << name;
  }
}

TEST_F(AutoTextTest, AFailedSaveKeepsTheOldFileAndIsTriedAgain) {
  add(u"ab", u"old");
  ASSERT_EQ(store_.save(dictionaries().c_str()), kResultSuccess);
  std::set<std::string> failedSteps;
  // The use count held by the last file that was written completely; after a failed save the file
  // must still show this value.
  int32_t savedUses = 0;
  // The steps run in the order in which a save goes through them, from building the image to
  // moving the new file into place.
  for (const ZOMReplaceStep step :
       {ZOMReplaceStep::kGrowBuffer, ZOMReplaceStep::kOpenHandle, ZOMReplaceStep::kWriteImage,
        ZOMReplaceStep::kCloseHandle, ZOMReplaceStep::kRenameToBackup,
        ZOMReplaceStep::kRenameIntoPlace}) {
    SCOPED_TRACE(zomtest::stepName(step));
    // Gives the store a change in each round, so that there is something to save and memory
    // differs from the file.
    ASSERT_EQ(store_.addUse(u"ab", 1), kResultSuccess);
    EngineResult result = 0;
    bool injected = false;
    {
      // The fault lasts only as long as this block, so the reload further down runs undisturbed.
      // Whether the step was reached has to be asked before the injector is gone.
      zomtest::BasicFaultInjector<&ZOMPal_SetFaultHook> fault({step});
      result = store_.save(dictionaries().c_str());
      injected = fault.saw(step);
    }
    if (!injected) {
      // This save never came to the step: it wrote the file.
      ASSERT_EQ(result, kResultSuccess);
      // The save succeeded, so the expected content of the file moves on with it.
      savedUses = store_.byId()[0]->useCount;
      continue;
    }
    ASSERT_NE(result, kResultSuccess);
    failedSteps.insert(zomtest::stepName(step));
    EXPECT_TRUE(store_.changed()) << "the changes wait for the next save";
    auto old = reload();
    ASSERT_EQ(old->size(), 1u) << "the old file is whole";
    EXPECT_EQ(old->byId()[0]->useCount, savedUses);
    // A failed save must clean up after itself. Searching backwards from position 0 matches only
    // at the start of a name, so this looks for leftover files whose names begin with QVR.
    for (const auto& entry : std::filesystem::directory_iterator(dictionaries())) {
      EXPECT_EQ(entry.path().filename().string().rfind("QVR", 0), std::string::npos);
    }
  }
  // Rounds whose step was not reached prove nothing about failures, so at least three steps must
  // really have failed.
  EXPECT_GE(failedSteps.size(), 3u);
  // Without a fault the same store saves normally, and the file catches up with the uses added in
  // all rounds, including those whose save failed.
  ASSERT_EQ(store_.save(dictionaries().c_str()), kResultSuccess);
  EXPECT_FALSE(store_.changed());
  EXPECT_EQ(reload()->byId()[0]->useCount, store_.byId()[0]->useCount);
}

}  // namespace
