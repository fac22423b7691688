// The user data upgrade: word id remapping and user word migration, the learned counts carried
// into the new dictionary, the marks and backup files a run leaves for the restore, and a whole
// installation of a newer English package over learned data.
#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <string>

#include "ZOMPalFaultHook.h"
#include "engine/dictionary/CjkBridgeInterface.h"
#include "engine/install/UpgradeFixtures.h"
#include "package/PackageContextFiles.h"
#include "support/ZOMReplaceFaults.h"

namespace {

using namespace upgradetest;

// Drives DataPackageInstaller over an UpgradeWorld at three depths: the word id remapping alone,
// the whole user data upgrade, and an installation from a package file. A test stages the newer
// data, runs one of these, and then reads records, files on disk, or counts through
// reopenLiveCaches, which loads the saved files into a new manager. Later fixtures make single
// file steps fail, fill a follower list to its limit, and swap dictionary 68 together with its
// converter tables. Staging has to come before a remapping or upgrade, since both take the staging
// set's managers.
CompressedDictionary* dictionaryOf(DictionarySetManager* sets, uint8_t id) {
  DictionaryInfo* record = nullptr;
  EXPECT_EQ(sets->findDictionaryById(id, &record, 1, 0), kResultSuccess);
  return record == nullptr ? nullptr : static_cast<CompressedDictionary*>(record->dictionary.get());
}

// Gives 0 for a word the user dictionary does not hold, so the tests can write "gone" as 0 and
// "still there" as not 0.
WordId userWord(DictionarySetManager& sets, const char16_t* text) {
  WordId id = 0;
  return userOf(sets)->findWord(text, &id) == kResultSuccess ? id : 0;
}

class UserDataUpgradeTest : public testing::Test {
 protected:
  // Runs only the remapping step, between the live and the staged English dictionary. Pass stage =
  // false when the test has already staged, since staging creates the staging and backup sets. The
  // changed flag is expected to be 1 even in a run that fails, because the user dictionary in
  // memory has been altered by then.
  EngineResult remap(uint8_t keepDroppedWords, bool stage = true) {
    if (stage) world_.stage();
    DictionarySetManager& live = world_.live_->sets;
    others_ = {dictionaryOf(&live, kOther)};
    uint8_t changed = 0;
    const EngineResult result = installer_.remapDictionaryWords(
        dictionaryOf(&live, kEnglish), dictionaryOf(world_.staging_.sets, kEnglish), userOf(live),
        others_, world_.staging_.record->localesFolder(), &live, keepDroppedWords, &changed);
    EXPECT_EQ(changed, 1);
    return result;
  }
  EngineResult upgrade(uint8_t carryLearnedCounts, char* name = nullptr) {
    return installer_.upgradeUserData(world_.live(), world_.staging(), world_.backup(),
                                      carryLearnedCounts, 0, 1, name);
  }

  UpgradeWorld world_;
  DataPackageInstaller installer_;
  // Borrowed pointers; the live set's records own the dictionaries. Kept as a member because one
  // test passes the same list to a second remapping.
  std::vector<DictionaryBase*> others_;
};

TEST_F(UserDataUpgradeTest, RemappingMapsEveryOldEntryAndMovesSplitsOrKeepsUserWords) {
  // Prefix items that do not apply: as long as the word, and no apostrophe after the prefix.
  UserDictionary* user = userOf(world_.live_->sets);
  WordId unused = 0;
  ASSERT_EQ(user->addWordText(u"l", &unused, 1), kResultSuccess);
  ASSERT_EQ(user->addWordText(u"lxhomme", &unused, 1), kResultSuccess);
  ASSERT_EQ(user->addWordText(u"l'xyz", &unused, 1), kResultSuccess);
  // Each addWordText overwrites unused, so the id of l'xyz is saved here. Its prefix l applies,
  // but xyz is in neither word list, so the split has no entry for the rest.
  const WordId splitUnknown = unused;
  ASSERT_EQ(remap(0), kResultSuccess);
  // Five listed words and 300 fillers give 305 entries. The map has one slot per old entry, with
  // entry n at index n - 1, so beta (entry 2) is the 0 at index 1.
  const uint32_t oldCount = 5 + kFillerWords;
  EXPECT_EQ(installer_.firstUpgradeIndex(), old(1));
  EXPECT_EQ(installer_.lastUpgradeIndex(), old(oldCount));
  ASSERT_EQ(installer_.entryMap().size(), oldCount);
  // beta is dropped; the last entry is mapped like every other.
  EXPECT_EQ(std::vector<uint32_t>(installer_.entryMap().begin(), installer_.entryMap().begin() + 5),
            (std::vector<uint32_t>{kNewAbout, 0, kNewCat, kNewDog, kNewZebra}));
  // Eight words precede the fillers in the new dictionary, so the last filler goes from entry 305
  // to entry 8 + 300 = 308.
  EXPECT_EQ(installer_.entryMap().back(), makeWordId(8 + kFillerWords, kEnglish));
  ASSERT_EQ(installer_.movedUserWords().size(), 1u);
  EXPECT_EQ(installer_.movedUserWords()[0].oldId, world_.learned_.emu);
  EXPECT_EQ(installer_.movedUserWords()[0].newId, kNewEmu);
  // The splits come in the order the words were added: l'homme in the world's constructor, l'xyz
  // in this test.
  ASSERT_EQ(installer_.splitUserWords().size(), 2u);
  const auto& homme = installer_.splitUserWords()[0];
  EXPECT_EQ(homme.oldId, world_.learned_.elided);
  EXPECT_EQ(homme.prefixId, kNewElided);
  EXPECT_EQ(homme.restId, kNewHomme);
  EXPECT_EQ(installer_.splitUserWords()[1].oldId, splitUnknown);
  EXPECT_EQ(installer_.splitUserWords()[1].restId, 0u);
  EXPECT_EQ(installer_.keptUserWords().size(), 3u);  // l, lxhomme, zyx
  DictionarySetManager& live = world_.live_->sets;
  // Moved and split words leave the user dictionary, as the new one now covers them. With
  // keepDroppedWords at 0, neither beta nor the unknown rest xyz is added in their place.
  EXPECT_EQ(userWord(live, u"emu"), 0u);
  EXPECT_EQ(userWord(live, u"l'homme"), 0u);
  EXPECT_NE(userWord(live, u"zyx"), 0u);
  EXPECT_EQ(userWord(live, u"beta"), 0u);
  EXPECT_EQ(userWord(live, u"xyz"), 0u);
}

TEST_F(UserDataUpgradeTest, KeepingDroppedWordsReAddsThemAsUserWords) {
  WordId unused = 0;
  ASSERT_EQ(userOf(world_.live_->sets)->addWordText(u"l'xyz", &unused, 1), kResultSuccess);
  ASSERT_EQ(remap(1), kResultSuccess);
  DictionarySetManager& live = world_.live_->sets;
  const WordId beta = userWord(live, u"beta");
  ASSERT_NE(beta, 0u);
  // The slot that holds 0 when dropped words are not kept now holds a user word id, so counts
  // learned for beta have a place to go.
  EXPECT_EQ(installer_.entryMap()[1], beta);
  const WordId xyz = userWord(live, u"xyz");
  ASSERT_NE(xyz, 0u);
  // The unknown rest of a split word gets the same treatment as a dropped entry: it becomes a user
  // word, and the split points at it. Index 0 is l'homme.
  EXPECT_EQ(installer_.splitUserWords()[1].restId, xyz);
}

TEST_F(UserDataUpgradeTest, WordIdsTranslate) {
  ASSERT_EQ(remap(0), kResultSuccess);
  const Learned& l = world_.learned_;
  // Two outcomes both give 0 and must be told apart by the result. Success with 0 means the word
  // is gone from the new dictionary; kResultNotFound means the id is in none of the maps and stays
  // valid as it is, as for zyx, whose count is later read under its old id.
  const struct {
    const char* what;
    WordId id;
    EngineResult result;
    WordId first, second;
  } singles[] = {
      {"moved entry", old(1), kResultSuccess, kNewAbout, 0},
      {"dropped entry", old(2), kResultSuccess, 0, 0},
      {"last entry", old(5), kResultSuccess, kNewZebra, 0},
      {"moved user word", l.emu, kResultSuccess, kNewEmu, 0},
      {"split user word", l.elided, kResultSuccess, kNewElided, kNewHomme},
      {"kept user word", l.zyx, kResultNotFound, 0, 0},
      {"other dictionary", other(1), kResultNotFound, 0, 0},
  };
  for (const auto& c : singles) {
    SCOPED_TRACE(c.what);
    // Starting at 1 shows that the method writes both outputs, also when it finds nothing.
    WordId first = 1, second = 1;
    EXPECT_EQ(installer_.translateWordId(c.id, &first, &second), c.result);
    EXPECT_EQ(first, c.first);
    EXPECT_EQ(second, c.second);
  }
  // A pair succeeds as soon as one of its words translates, and a word that does not is given as
  // 0. A split follower needs a second pair: (cat, l'homme) becomes (cat, l') and then (0, homme),
  // where the 0 leaves the first place open.
  const struct {
    const char* what;
    WordId a, b;
    EngineResult result;
    WordId a1, b1, a2, b2;
  } pairs[] = {
      {"two kept user words", l.zyx, other(2), kResultNotFound, 0, 0, 0, 0},
      {"kept and old word", l.zyx, old(4), kResultSuccess, 0, kNewDog, 0, 0},
      {"old and split word", old(3), l.elided, kResultSuccess, kNewCat, kNewElided, 0, kNewHomme},
  };
  for (const auto& c : pairs) {
    SCOPED_TRACE(c.what);
    WordId a1 = 1, b1 = 1, a2 = 1, b2 = 1;
    EXPECT_EQ(installer_.translateWordIdPair(c.a, c.b, &a1, &b1, &a2, &b2), c.result);
    EXPECT_EQ(std::vector<WordId>({a1, b1, a2, b2}), std::vector<WordId>({c.a1, c.b1, c.a2, c.b2}));
  }
}

TEST_F(UserDataUpgradeTest, ADictionaryWithoutAnOldOneStartsFromEmptyTables) {
  ASSERT_EQ(remap(0), kResultSuccess);
  DictionarySetManager& live = world_.live_->sets;
  uint8_t changed = 0;
  // The same installer has full tables from the remapping above. Without an old dictionary it must
  // drop them, or old(1) would still translate to about and emu to its former target.
  ASSERT_EQ(installer_.remapDictionaryWords(
                nullptr, dictionaryOf(world_.staging_.sets, kEnglish), userOf(live), others_,
                world_.staging_.record->localesFolder(), &live, 0, &changed),
            kResultSuccess);
  for (WordId id : {WordId{0}, old(1), world_.learned_.emu}) {
    WordId first = 1, second = 1;
    EXPECT_EQ(installer_.translateWordId(id, &first, &second), kResultNotFound) << id;
    EXPECT_EQ(first, 0u);
  }
}

// What the new data holds after an upgrade, with and without the old dictionary's counts.
struct CountCase {
  const char* what;
  // A function and not a list of ids, because the ids of user words are known only once a world
  // has been built. The lambdas in the table capture nothing, so they convert to this plain
  // pointer.
  std::vector<WordId> (*words)(const Learned&);  // 1 word, 2 a pair, 3 a triple
  // Used for pairs and triples only; word counts are not kept per context, so those rows give 0.
  uint32_t context;
  uint32_t withOld;
  uint32_t userOnly;
};

// The length of the list picks the lookup. A failed lookup counts as 0, so an expected 0 accepts
// both a missing record and an empty one. The 2 and 3 passed here are the same values that were
// passed when the pairs and triples were learned.
uint32_t countOf(DictionaryManager* m, const std::vector<WordId>& w, uint32_t context) {
  if (w.size() == 1) {
    uint32_t count = 0;
    return m->getWordCount(w[0], &count) == kResultSuccess ? count : 0;
  }
  uint16_t count = 0;
  if (w.size() == 2) {
    return m->getPairCount(w[0], w[1], context, 2, 0, &count) == kResultSuccess ? count : 0;
  }
  return m->getTripleCount(w[0], w[1], w[2], context, 3, 0, &count) == kResultSuccess ? count : 0;
}

// Where both sides have a count the larger one wins: about has 7 old and 3 staged and ends at 7,
// cat has 3 and 7 and also ends at 7. Without the carry, about stays at the staged 3. What was
// learned under user words, or under another dictionary's words, is carried in both runs, so those
// rows have equal columns. In "new word untouched", id old(1) was about with 7 and now names
// aardvark, which must not inherit that count.
const CountCase kCounts[] = {
    {"old 7, new 3 gives 7", [](const Learned&) { return std::vector<WordId>{kNewAbout}; }, 0, 7,
     3},
    {"old 3, new 7 keeps 7", [](const Learned&) { return std::vector<WordId>{kNewCat}; }, 0, 7, 7},
    {"a moved user word's count", [](const Learned&) { return std::vector<WordId>{kNewEmu}; }, 0, 6,
     6},
    {"split prefix", [](const Learned&) { return std::vector<WordId>{kNewElided}; }, 0, 4, 4},
    {"split rest", [](const Learned&) { return std::vector<WordId>{kNewHomme}; }, 0, 4, 4},
    {"kept user word", [](const Learned& l) { return std::vector<WordId>{l.zyx}; }, 0, 2, 2},
    {"new word untouched", [](const Learned&) { return std::vector<WordId>{old(1)}; }, 0, 0, 0},
    {"weaker follower",
     [](const Learned&) {
       return std::vector<WordId>{kNewAbout, kNewDog};
     },
     1, 2, 0},
    {"renumbered follower",
     [](const Learned&) {
       return std::vector<WordId>{kNewAbout, kNewZebra};
     },
     1, 5, 0},
    {"split follower: pair",
     [](const Learned&) {
       // The learned pair (cat, l'homme) with count 3 has to become two records, as its follower
       // is now two words: this pair, and the triple in the next row.
       return std::vector<WordId>{kNewCat, kNewElided};
     },
     2, 3, 0},
    {"split follower: triple",
     [](const Learned&) {
       // Context 2 holds only the 3 from the split pair. The same three words appear again further
       // down in context 1, with the 2 from a split triple, which shows that contexts are not
       // mixed.
       return std::vector<WordId>{kNewCat, kNewElided, kNewHomme};
     },
     2, 3, 0},
    {"split first word: triple",
     [](const Learned&) {
       // (l'homme, dog) with count 2 starts with the split word, so it becomes this triple and
       // also the pair (homme, dog). The 2 stays without the carry because the first word was a
       // user word.
       return std::vector<WordId>{kNewElided, kNewHomme, kNewDog};
     },
     1, 2, 2},
    {"split first word: rest pair",
     [](const Learned&) {
       return std::vector<WordId>{kNewHomme, kNewDog};
     },
     1, 2, 2},
    {"kept user word's pair",
     [](const Learned& l) {
       return std::vector<WordId>{l.zyx, kNewDog};
     },
     2, 4, 4},
    {"(w, x, y)",
     [](const Learned&) {
       // The triple (about, cat, l'homme) would be four words after the split, which no record can
       // hold. It is stored as two overlapping triples, this one and (cat, l', homme), both with
       // count 2.
       return std::vector<WordId>{kNewAbout, kNewCat, kNewElided};
     },
     1, 2, 0},
    {"(x, y, y2)",
     [](const Learned&) {
       return std::vector<WordId>{kNewCat, kNewElided, kNewHomme};
     },
     1, 2, 0},
    {"triple renumbered",
     [](const Learned&) {
       // All three ids change at once: dog from 4 to 4 is the same, about goes from 1 to 2 and
       // zebra from 5 to 8, and the count of 3 must be found under the new ids.
       return std::vector<WordId>{kNewDog, kNewAbout, kNewZebra};
     },
     2, 3, 0},
    {"other dictionary's follower renumbered",
     [](const Learned&) {
       // The first word belongs to dictionary 9, which is not replaced, but its follower list
       // names zebra by the old id 5. That list has to be rewritten to id 8 whether or not the old
       // counts are carried.
       return std::vector<WordId>{other(1), kNewZebra};
     },
     1, 6, 6},
    {"other dictionary's dropped follower gone",
     [](const Learned&) {
       // Beta was entry 2, and entry 2 of the new dictionary is about. Had the dropped follower
       // been left in the list, colour would now be followed by about with beta's count of 2.
       return std::vector<WordId>{other(1), kNewAbout};
     },
     1, 0, 0},
};

TEST_F(UserDataUpgradeTest, LearnedCountsFollowTheWordsAndAreNeverLowered) {
  for (uint8_t carry : {1, 0}) {
    SCOPED_TRACE(carry);
    // A new world for each value, since an upgrade moves and rewrites the files of the one it ran
    // on.
    UpgradeWorld world;
    world.stage();
    DataPackageInstaller installer;
    ASSERT_EQ(installer.upgradeUserData(world.live(), world.staging(), world.backup(), carry, 0, 1,
                                        nullptr),
              kResultSuccess);
    // Opened after the upgrade, so the counts come from the files it left and not from caches it
    // still held in memory.
    auto caches = world.reopenLiveCaches();
    for (const CountCase& c : kCounts) {
      SCOPED_TRACE(c.what);
      EXPECT_EQ(countOf(caches.get(), c.words(world.learned_), c.context),
                carry != 0 ? c.withOld : c.userOnly);
    }
  }
}

TEST_F(UserDataUpgradeTest, AReplacedLanguageLeavesItsOldFilesMarkedInTheBackup) {
  world_.stage();
  ASSERT_EQ(upgrade(1), kResultSuccess);
  DictionaryInfo* live = nullptr;
  ASSERT_EQ(world_.live_->sets.findDictionaryByName("engUS", &live), kResultSuccess);
  EXPECT_EQ(live->upgradeMark, kUpgradeMarkReplacedOld);
  DictionaryInfo* backup = nullptr;
  ASSERT_EQ(world_.backupSets_->findDictionaryByName("engUS", &backup), kResultSuccess);
  EXPECT_EQ(backup->upgradeMark, kUpgradeMarkInBackup);
  const std::string folder = world_.backupFolder_;
  // The user's own dictionary and context files are in the list too: the upgrade rewrites them, so
  // a restore needs their old state as much as the replaced language's files.
  for (const char* file : {"Dictionaries/engUS.vqd", "Dictionaries/User.vqu", "Context/engUS_0.vqc",
                           "Context/engUS_2.vqc", "Context/User_1.vqc"}) {
    EXPECT_TRUE(zomtest::pathExists(folder + "/" + file)) << file;
  }
  const auto oldBytes = dictionaryBytes(kEnglish, kOldWords);
  EXPECT_EQ(zomtest::readFile(folder + "/Dictionaries/engUS.vqd"),
            std::string(oldBytes.begin(), oldBytes.end()));
  // No profile is written when a language is only replaced. The test that moves in a new language
  // expects the opposite.
  EXPECT_FALSE(zomtest::pathExists(world_.live_->sets.profilePath()));
  EXPECT_FALSE(
      zomtest::pathExists(world_.staging_.sets->dictionariesFolder() + std::string("/engUS.vqd")));
}

TEST_F(UserDataUpgradeTest, TheOldRecordIsMarkedWhileBothArePresent) {
  world_.stage();
  // The staged pair file is missing: the merge of slot 2 fails after the marks are set.
  std::filesystem::remove(world_.staging_.contexts->folderPath() + std::string("/engUS_1.vqc"));
  EXPECT_NE(upgrade(1), kResultSuccess);
  DictionaryInfo* live = nullptr;
  ASSERT_EQ(world_.live_->sets.findDictionaryByName("engUS", &live), kResultSuccess);
  // This mark is the one in force midway; a run that completes ends with kUpgradeMarkReplacedOld
  // on the same record.
  EXPECT_EQ(live->upgradeMark, kUpgradeMarkBothPresent);
}

TEST_F(UserDataUpgradeTest, ANewLanguageIsMovedInAndTheProfileWritten) {
  world_.stage();
  // Only a new language: a dictionary of an id the live set does not have.
  std::filesystem::remove(world_.staging_.sets->dictionariesFolder() + std::string("/engUS.vqd"));
  const std::string staged = world_.staging_.sets->dictionariesFolder();
  writeBytes(staged + "/fraFR.vqd", dictionaryBytes(5, {u"chat", u"homme", u"l'"}, u"fraFR"));
  writeContextFiles(world_.staging_.contexts->folderPath(), "fraFR", staged + "/fraFR.vqd", {});
  // stage() has already given the staging set a record of engUS, whose file is now deleted.
  // Clearing the set and giving it the folder again leaves fraFR as the only dictionary to
  // upgrade.
  world_.staging_.sets->clear();
  ASSERT_EQ(world_.staging_.sets->setDataFolder(world_.staging_.folder, 1, 1), kResultSuccess);
  ContextFileSet* set = nullptr;
  ASSERT_EQ(world_.staging_.contexts->findOrAddSet("fraFR", &set), kResultSuccess);
  // Filled with other characters so that the comparison below fails if the upgrade writes too few
  // of them.
  char name[6] = "?????";
  ASSERT_EQ(upgrade(1, name), kResultSuccess);
  EXPECT_STREQ(name, "fraFR");
  DictionaryInfo* live = nullptr;
  ASSERT_EQ(world_.live_->sets.findDictionaryByName("fraFR", &live), kResultSuccess);
  EXPECT_EQ(live->upgradeMark, kUpgradeMarkMovedIn);
  EXPECT_TRUE(zomtest::pathExists(world_.live_->sets.profilePath()));
  EXPECT_TRUE(zomtest::pathExists(world_.data_ / "Context/fraFR_2.vqc"));
}

TEST_F(UserDataUpgradeTest, AnExistingBackupProfileFailsTheCopy) {
  world_.stage();
  // The live profile must exist, or there would be nothing to copy to the backup. The file written
  // next already occupies the name the copy needs.
  ASSERT_EQ(world_.live_->sets.writeProfile(), kResultSuccess);
  zomtest::writeFile(world_.backupSets_->profilePath(), "older");
  EXPECT_EQ(upgrade(1), kInstallCopyFailed);
}

TEST_F(UserDataUpgradeTest, ReplacingTheIntentsDictionaryDeletesItsCompiledModels) {
  const std::string live = world_.data_ / "Dictionaries";
  writeBytes(live + "/engIN.vqd", dictionaryBytes(96, {u"book", u"flight"}, u"engIN"));
  writeContextFiles(world_.data_ / "Context", "engIN", live + "/engIN.vqd", {});
  ASSERT_EQ(world_.live_->sets.scanDictionaries(), kResultSuccess);
  world_.stage();
  const std::string staged = world_.staging_.sets->dictionariesFolder();
  writeBytes(staged + "/engIN.vqd", dictionaryBytes(96, {u"book", u"flight", u"hotel"}, u"engIN"));
  writeContextFiles(world_.staging_.contexts->folderPath(), "engIN", staged + "/engIN.vqd", {});
  // Scanned again because engIN was written after stage() had done its own scan.
  ASSERT_EQ(world_.staging_.sets->scanDictionaries(), kResultSuccess);
  ContextFileSet* set = nullptr;
  ASSERT_EQ(world_.staging_.contexts->findOrAddSet("engIN", &set), kResultSuccess);
  // The staged set brings neither of these two files, so once the dictionary is replaced they must
  // be gone, not just overwritten.
  zomtest::writeFile(live + "/english_in.qvr", "model");
  zomtest::writeFile(live + "/english_in.asd", "sentiment");
  char name[6] = {};
  ASSERT_EQ(upgrade(1, name), kResultSuccess);
  EXPECT_STREQ(name, "engIN");  // the last of the two, in list order
  EXPECT_FALSE(zomtest::pathExists(live + "/english_in.qvr"));
  EXPECT_FALSE(zomtest::pathExists(live + "/english_in.asd"));
}

// The intents files a package brings for the English (India) dictionary reach the live folder,
// whether the dictionary is new or replaces an older one; a live file the package does not
// bring is left alone.
class IntentsFilesUpgradeTest : public UserDataUpgradeTest,
                                public testing::WithParamInterface<bool> {};

TEST_P(IntentsFilesUpgradeTest, TheIntentsFilesOfAPackageReachTheLiveFolder) {
  const bool replacing = GetParam();
  const std::string live = world_.data_ / "Dictionaries";
  std::filesystem::remove(live + "/engIN.vqd");
  // With a live engIN the upgrade takes the replacing path; without one the dictionary is new and
  // is moved in. The expectations below are the same for both.
  if (replacing) {
    writeBytes(live + "/engIN.vqd", dictionaryBytes(96, {u"book"}, u"engIN"));
    writeContextFiles(world_.data_ / "Context", "engIN", live + "/engIN.vqd", {});
  }
  ASSERT_EQ(world_.live_->sets.scanDictionaries(), kResultSuccess);
  world_.stage();
  const std::string staged = world_.staging_.sets->dictionariesFolder();
  writeBytes(staged + "/engIN.vqd", dictionaryBytes(96, {u"book", u"flight"}, u"engIN"));
  writeContextFiles(world_.staging_.contexts->folderPath(), "engIN", staged + "/engIN.vqd", {});
  ASSERT_EQ(world_.staging_.sets->scanDictionaries(), kResultSuccess);
  ContextFileSet* set = nullptr;
  ASSERT_EQ(world_.staging_.contexts->findOrAddSet("engIN", &set), kResultSuccess);
  const std::vector<std::string> brought = {"english_in.rules", "english_in.qvr",
                                            "english_in_senti_data_uni.txt",
                                            "english_in_senti_data_bi.txt", "english_in.asd"};
  // Each file's content includes its own name, so a file that landed under a wrong name would be
  // noticed.
  for (const std::string& file : brought) zomtest::writeFile(staged + "/" + file, "new " + file);
  // The one brought file that already exists in the live folder, so the move has to overwrite here
  // and create in the other four cases.
  zomtest::writeFile(live + "/english_in.qvr", "old model");
  zomtest::writeFile(live + "/keep_me.txt", "kept");
  ASSERT_EQ(upgrade(1), kResultSuccess);
  for (const std::string& file : brought) {
    EXPECT_EQ(zomtest::readFile(live + "/" + file), "new " + file) << file;
    // Moved and not copied: nothing may stay behind in the staging folder.
    EXPECT_FALSE(zomtest::pathExists(staged + "/" + file)) << file;
  }
  EXPECT_EQ(zomtest::readFile(live + "/keep_me.txt"), "kept");
}

INSTANTIATE_TEST_SUITE_P(NewOrReplacing, IntentsFilesUpgradeTest, testing::Bool());

TEST_F(UserDataUpgradeTest, TheNameBufferHoldsFiveCharacters) {
  world_.stage();
  const std::string staged = world_.staging_.sets->dictionariesFolder();
  std::filesystem::remove(staged + "/engUS.vqd");
  // Both ids are new to the live set, so both dictionaries are moved in. One name fills the buffer
  // exactly and the other is one character too long.
  for (const auto& [name, id] : {std::pair{"aaaaa", 5}, std::pair{"bbbbbb", 6}}) {
    writeBytes(staged + "/" + name + ".vqd",
               dictionaryBytes(static_cast<uint8_t>(id), {u"word"}, u"fraFR"));
    writeContextFiles(world_.staging_.contexts->folderPath(), name, staged + "/" + name + ".vqd",
                      {});
    ContextFileSet* set = nullptr;
    ASSERT_EQ(world_.staging_.contexts->findOrAddSet(name, &set), kResultSuccess);
  }
  world_.staging_.sets->clear();
  ASSERT_EQ(world_.staging_.sets->setDataFolder(world_.staging_.folder, 1, 1), kResultSuccess);
  char buffer[6] = "?????";
  ASSERT_EQ(upgrade(1, buffer), kResultSuccess);
  // The later dictionary overwrites the earlier name, and its six characters are cut to five,
  // which leaves the sixth byte of the buffer for the terminator.
  EXPECT_STREQ(buffer, "bbbbb");
}

TEST_F(UserDataUpgradeTest, AUserDictionaryThatCannotBeWrittenFailsTheMigration) {
  world_.stage();
  // Set up after staging, so the fixture's own files are written before the fault is active. From
  // here on, putting a rewritten file into place fails, and the remapping must pass that on.
  zomtest::FaultInjector faults({ZOMReplaceStep::kRenameIntoPlace});
  EXPECT_NE(remap(0, false), kResultSuccess);
}

TEST_F(UserDataUpgradeTest, ACountThatCannotBeCarriedFailsTheTransfer) {
  ASSERT_EQ(remap(0), kResultSuccess);
  // The name hides the id helper old() for the rest of this test.
  auto old = world_.reopenLiveCaches();
  // The new data has no word cache at all: the moved word's count has nowhere to go.
  std::unique_ptr<DictionaryManager> empty(DictionaryManager::create(nullptr));
  // Only the word slot is transferred, so the failure comes from the word counts and not from
  // pairs or triples.
  EXPECT_NE(installer_.transferLearnedCounts(dictionaryOf(world_.staging_.sets, kEnglish), nullptr,
                                             empty.get(), old.get(), {}, 0, kContextSlotWords, 1),
            kResultSuccess);
}

}  // namespace

namespace {

// A whole installation of a newer English package, made as package_tool makes it, over a data
// folder where the user has learned words and pairs.
class UserDataUpgradeInstallTest : public testing::Test {
 protected:
  // brokenPairs: the package's pair file of the dictionary does not load.
  EngineResult install(bool brokenPairs = false) {
    packagefile::Package package;
    // Added ahead of addEmptyContextFiles, so the package already has a pair file of this name
    // when that call runs.
    if (brokenPairs) {
      package.entries.push_back({.kind = 2, .name = "engUS_1.vqc", .data = {1, 2, 3, 4}});
    }
    package.entries.push_back({.kind = 1,
                               .word = 0x00080001,
                               .name = "engUS.vqd",
                               .description = u"English",
                               .data = dictionaryBytes(kEnglish, kNewWords)});
    localefile::LocaleFileModel locale;
    locale.language = u"eng";
    locale.region = u"US";
    // This is the prefix that lets l'homme split. Here it reaches the installer through the
    // package and not through UpgradeWorld::stage().
    locale.strings = {u"l"};
    package.entries.push_back(
        {.kind = 14, .name = "engUS.abn", .data = localefile::writeLocaleFile(locale)});
    package.entries.push_back({.kind = 4, .data = installtest::bytes("{\\rtf1 licence}")});
    const std::string work = world.data_ / "work";
    std::filesystem::create_directories(work);
    std::string error;
    // EXPECT and not ASSERT, as the ASSERT macros return without a value and this method returns a
    // result.
    EXPECT_TRUE(packagefile::addEmptyContextFiles(&package, work, &error)) << error;
    const std::string path = world.data_.writePackage("packages/english.vqp", package);
    arguments.packageKind = 1;
    // The path string is local, so this pointer is good only until the method returns. The
    // installation therefore has to run inside it, and a test should not read packagePath
    // afterwards.
    arguments.packagePath = path.c_str();
    arguments.engineFolder = folder.c_str();
    arguments.carryLearnedCounts = 1;
    arguments.dictionarySets = &world.live_->sets;
    arguments.contextFiles = &world.live_->contexts;
    arguments.linkFiles = &world.live_->links;
    arguments.dictionaries = world.live_->dictionaries.get();
    arguments.initRecord = &init;
    arguments.resourceFolders = &resources;
    return installer.install(arguments);
  }

  UpgradeWorld world;
  // The order of these members matters. They are initialised from top to bottom: the strings need
  // world, and the two records keep pointers into the strings, so folder and keymaps must come
  // before init and resources.
  std::string folder = world.data_.path();
  std::string keymaps = world.data_ / "Keyboard";
  EngineInitRecord init{.keyMapFolder = keymaps.c_str()};
  EngineResourceFolders resources{folder.c_str(), folder.c_str(), keymaps.c_str(), folder.c_str(),
                                  folder.c_str()};
  InstallationArguments arguments;
  DataPackageInstaller installer;
};

TEST_F(UserDataUpgradeInstallTest, LearnedDataFollowsTheWordsIntoTheNewDictionary) {
  ASSERT_EQ(install(), kResultSuccess);

  auto caches = world.reopenLiveCaches();
  const Learned& l = world.learned_;
  // Cat ends at 3 here but at 7 in the table of the upgrade tests: this package brings empty
  // context files, so the learned count has no larger one to compete with.
  const struct {
    const char* what;
    WordId id;
    uint32_t count;
  } words[] = {{"about", kNewAbout, 7}, {"cat", kNewCat, 3},   {"dog", kNewDog, 5},
               {"emu", kNewEmu, 6},     {"l'", kNewElided, 4}, {"homme", kNewHomme, 4},
               {"zyx", l.zyx, 2}};
  for (const auto& w : words) {
    SCOPED_TRACE(w.what);
    uint32_t count = 0;
    EXPECT_EQ(caches->getWordCount(w.id, &count), kResultSuccess);
    EXPECT_EQ(count, w.count);
  }
  caches->setCurrentLanguageId(kEnglish);
  BestNList predictions;
  ASSERT_EQ(predictions.init(10), kResultSuccess);
  std::vector<WordId> followers;
  // Asks for what follows about in context 1. The learned pairs were about zebra with 5 and about
  // dog with 2, so after sorting zebra has to come first, each under its new id.
  if (caches->collectContextPredictions(kNewAbout, 1, 2, &predictions, 0, nullptr, 0) ==
          kResultSuccess &&
      predictions.sort() != nullptr) {
    for (uint16_t i = 0; i < predictions.count; ++i) followers.push_back(predictions.entries[i].id);
  }
  predictions.release();
  EXPECT_EQ(followers, (std::vector<WordId>{kNewZebra, kNewDog}));
  DictionarySetManager& live = world.live_->sets;
  EXPECT_EQ(userWord(live, u"emu"), 0u);
  EXPECT_EQ(userWord(live, u"l'homme"), 0u);
  // A kept user word keeps its very id, which is why its counts need no translation.
  EXPECT_EQ(userWord(live, u"zyx"), l.zyx);
  // A completed run leaves neither its backup folder nor its temporary folder in the data folder.
  EXPECT_FALSE(zomtest::pathExists(world.data_ / "QVRBackup"));
  EXPECT_FALSE(zomtest::pathExists(world.data_ / "QVRTemp"));
}

// A run that fails once the user's files have moved puts them back and removes its folders.
TEST_F(UserDataUpgradeInstallTest, AFailedUpgradeIsRestored) {
  // Both states are taken before the run, after the world has saved everything the user learned,
  // so they are exactly what a restore has to bring back.
  const auto before = installtest::snapshot(world.data_ / "Context");
  const std::string user = zomtest::readFile(world.data_ / "Dictionaries/User.vqu");
  // The word counts are swapped in before the pairs fail to load.
  EXPECT_EQ(install(true), kInstallFailed);
  EXPECT_EQ(installtest::snapshot(world.data_ / "Context"), before);
  EXPECT_EQ(zomtest::readFile(world.data_ / "Dictionaries/User.vqu"), user);
  EXPECT_FALSE(zomtest::pathExists(world.data_ / "QVRBackup"));
  EXPECT_FALSE(zomtest::pathExists(world.data_ / "QVRBackup.prev"));
}

}  // namespace

namespace {

// Fails the n-th file rename, copy or deletion (0: none) and counts them.
struct FileStepFaults {
  // The counter is raised before it is compared, so it is at least 1 at each comparison and a
  // value of 0 never matches.
  int failAt = 0;
  int seen = 0;
  // Static because the hook is a plain function pointer; the object arrives through user and must
  // outlive the time the hook is set.
  static bool hook(ZOMPalStep step, void* user) {
    auto* self = static_cast<FileStepFaults*>(user);
    // Other steps are let through without being counted, so n always refers to a rename, copy or
    // deletion.
    if (step != ZOMPalStep::kRenameFile && step != ZOMPalStep::kCopyFile &&
        step != ZOMPalStep::kDeleteFile) {
      return false;
    }
    return ++self->seen == self->failAt;
  }
};

// The hook is set only around the upgrade. Staging happens before it and the world's cleanup after
// it, so neither adds to the count or fails. Each call builds its own world, which keeps step n
// the same step from run to run.
EngineResult upgradeWithFaults(FileStepFaults* faults) {
  UpgradeWorld world;
  world.stage();
  DataPackageInstaller installer;
  ZOMPal_SetFaultHook(&FileStepFaults::hook, faults);
  const EngineResult result =
      installer.upgradeUserData(world.live(), world.staging(), world.backup(), 1, 0, 1, nullptr);
  ZOMPal_SetFaultHook(nullptr, nullptr);
  return result;
}

TEST(UserDataUpgradeFaultTest, EveryFailingFileStepFailsTheUpgrade) {
  // The first run fails nothing and only measures: its count is the number of runs the loop then
  // needs, one for each step.
  FileStepFaults clean;
  ASSERT_EQ(upgradeWithFaults(&clean), kResultSuccess);
  // Without a single counted step the loop would not run and the test would pass without checking
  // anything.
  ASSERT_GT(clean.seen, 0);
  for (int n = 1; n <= clean.seen; ++n) {
    SCOPED_TRACE(n);
    FileStepFaults faults{n, 0};
    EXPECT_NE(upgradeWithFaults(&faults), kResultSuccess);
  }
}

}  // namespace

namespace {

// A follower list holds at most 300 followers, and the transfer's arrays hold exactly that many.
TEST(UserDataUpgradeLimitTest, AWordsFullFollowerListIsCarriedWhole) {
  UpgradeWorld world;
  {
    // The block ends this manager's life before the upgrade starts, after its caches are saved, so
    // the upgrade reads complete files.
    auto caches = world.reopenLiveCaches();
    for (uint32_t i = 0; i < kTransferFollowers; ++i) {
      // old(6) is the first filler, right after the five listed words, so the followers are
      // entries 6 to 305. Context 3 is not used by the world's own learning, so the list holds
      // just these.
      ASSERT_EQ(caches->updatePairCount(world.learned_.zyx, old(6 + i), 3, 2, 2, 1),
                kResultSuccess);
    }
    uint32_t held = 0;
    ASSERT_EQ(caches->countFollowersInContext(world.learned_.zyx, 3, 2, &held), kResultSuccess);
    // Checks that the list is full before the upgrade. If it were shorter, the check after the
    // upgrade would not touch the limit.
    ASSERT_EQ(held, kTransferFollowers);
    ASSERT_EQ(caches->forceSaveCaches(), kResultSuccess);
  }
  world.stage();
  DataPackageInstaller installer;
  ASSERT_EQ(
      installer.upgradeUserData(world.live(), world.staging(), world.backup(), 1, 0, 1, nullptr),
      kResultSuccess);
  auto caches = world.reopenLiveCaches();
  uint32_t carried = 0;
  EXPECT_EQ(caches->countFollowersInContext(world.learned_.zyx, 3, 2, &carried), kResultSuccess);
  // One follower short would mean that the transfer cut off the list at its end.
  EXPECT_EQ(carried, kTransferFollowers);
  uint16_t count = 0;
  // The filler words moved three places on in the new dictionary.
  EXPECT_EQ(
      caches->getPairCount(world.learned_.zyx, makeWordId(9 + 299, kEnglish), 3, 2, 0, &count),
      kResultSuccess);
  EXPECT_EQ(count, 2u);
}

}  // namespace

namespace {

// Counts the stores of the converter's user data.
class CountingBridge : public CjkBridgeInterface {
 public:
  // The remaining overrides are there because the interface asks for them; they report no words
  // and no phrases, so saves is the only thing this class tells a test.
  EngineResult collectAllWords(CjkWordList*, uint32_t) override { return kResultFalse; }
  void releaseWordList(CjkWordList* list) override { *list = CjkWordList{}; }
  uint32_t inputType() const override { return 0; }
  EngineResult predictPhrases(const char16_t*, uint64_t, std::vector<PhraseKeyRecord>*,
                              uint32_t) override {
    return kResultNotFound;
  }
  EngineResult findPhraseId(const char16_t*, uint32_t*, uint32_t*, int32_t*, uint32_t) override {
    return kResultNotFound;
  }
  EngineResult saveUserData() override {
    ++saves;
    return kResultSuccess;
  }
  int saves = 0;
};

// The staging and backup sets of a run over a data folder, and the swap of one dictionary.
class UserDataUpgradeSwapTest : public testing::Test {
 protected:
  // The staging set holds a newer dictionary 68 once created.
  void createSets() {
    ASSERT_EQ(staging.create(), kResultSuccess);
    ASSERT_EQ(DataPackageInstaller::createBackupSet(&backup.sets, &backup.contexts, &backup.links,
                                                    &backup.record, backup.folder),
              kResultSuccess);
    writeBytes(staging.sets->dictionariesFolder() + std::string("/chiTW.vqd"),
               dictionaryBytes(68, {u"ba", u"ma", u"pa"}, u"chiTW"));
  }
  EngineResult swap(installtest::LiveManagers& live, uint16_t inputMethodMask) {
    // Scanned here, right before the swap, because the dictionary and the tables are written into
    // the staging folder without one.
    EXPECT_EQ(staging.sets->scanDictionaries(), kResultSuccess);
    return DataPackageInstaller::swapDictionaryFiles(&live.sets, staging.sets, backup.sets,
                                                     &live.contexts, 68, inputMethodMask,
                                                     &liveRecord, staging.record, backup.record);
  }

  installtest::InstallFolder data;
  installtest::StagingSet staging;
  installtest::StagingSet backup;
  InstallDataRecord liveRecord;
};

TEST_F(UserDataUpgradeSwapTest, AReplacedChineseDictionaryStoresItsConverterDataFirst) {
  const auto oldBytes = dictionaryBytes(68, {u"ba", u"ma"}, u"chiTW");
  writeBytes(data / "Dictionaries/chiTW.vqd", oldBytes);
  // Built after the dictionary is written, since the lookup below expects a record without a
  // separate scan.
  installtest::LiveManagers live(data.path());
  createSets();
  DictionaryInfo* record = nullptr;
  ASSERT_EQ(live.sets.findDictionaryById(68, &record, 1, 0), kResultSuccess);
  CountingBridge bridge;
  // Attached to the old dictionary object, the one the swap is about to replace, so a store
  // counted below was made before that object was let go.
  record->dictionary->setCjkBridge(&bridge);

  ASSERT_EQ(swap(live, 1), kResultSuccess);
  // Exactly one store: none would lose what the converter learned, and the count also catches a
  // second one.
  EXPECT_EQ(bridge.saves, 1);
  EXPECT_EQ(zomtest::readFile(backup.sets->dictionariesFolder() + std::string("/chiTW.vqd")),
            std::string(oldBytes.begin(), oldBytes.end()));
  // Looked up again, as the record from before the swap should not be relied on afterwards. Its
  // status shows that the new file has been opened, not only put in place.
  ASSERT_EQ(live.sets.findDictionaryByName("chiTW", &record), kResultSuccess);
  EXPECT_EQ(record->upgradeMark, kUpgradeMarkReplacedOld);
  EXPECT_EQ(record->status, kDictionaryStatusOpen);
}

// The package's per-input-method dictionaries, indexes and conversion tables overwrite the live
// ones of a replaced dictionary; a failed run must put every old byte back, and a table the
// package does not bring stays the user's.
TEST_F(UserDataUpgradeSwapTest, AReplacedDictionarysConverterTablesComeBackAfterAFailure) {
  writeBytes(data / "Dictionaries/chiTW.vqd", dictionaryBytes(68, {u"ba", u"ma"}, u"chiTW"));
  // Contents begin with other words than the staged "new ..." ones, so each file shows which side
  // it came from. The PY table has no staged counterpart.
  const std::map<std::string, std::string> tables = {{"chiTW_ZY1.dic", "old words"},
                                                     {"chiTW_ZY.iv", "old index"},
                                                     {"chiTW.trn", "old table"},
                                                     {"chiTW_PY1.dic", "pinyin words"}};
  for (const auto& [name, bytes] : tables) data.put("Dictionaries/" + name, bytes);
  installtest::LiveManagers live(data.path());
  // Writes the user dictionary before the snapshot, so its file is part of the state that the
  // restored folder is compared with.
  ASSERT_EQ(live.sets.saveUserDictionary(), kResultSuccess);
  const auto before = installtest::snapshot(data / "Dictionaries");
  createSets();
  const std::string staged = staging.sets->dictionariesFolder();
  for (const char* name : {"chiTW_ZY1.dic", "chiTW_ZY.iv", "chiTW.trn"})
    zomtest::writeFile(staged + "/" + name, std::string("new ") + name);
  ASSERT_EQ(swap(live, kInputMethodZhuyin), kResultSuccess);
  // Shows that the swap really overwrote a table; otherwise the comparison after the restore could
  // succeed with nothing having changed.
  EXPECT_EQ(zomtest::readFile(data / "Dictionaries/chiTW.trn"), "new chiTW.trn");
  EXPECT_EQ(zomtest::readFile(data / "Dictionaries/chiTW_PY1.dic"), "pinyin words");

  // What the installation's restore does after a later failure.
  live.sets.closeAllDictionaries();
  ASSERT_EQ(DataPackageInstaller::restoreDictionaries(&live.sets, backup.sets), kResultSuccess);
  // Compares the whole folder, so the untouched PY table and the user dictionary are checked along
  // with the files that were put back.
  EXPECT_EQ(installtest::snapshot(data / "Dictionaries"), before);
}

}  // namespace
