// The dictionary set of a data folder: the scan, opening and record states, lookups by id and
// by language code, the profile order, the exported list and the same-language test.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "engine/command/ResultBlock.h"
#include "engine/install/DictionarySetFixtures.h"
#include "support/UserWordFileWriter.h"

namespace {

using settest::DataFolder;
using settest::DictionarySpec;
using settest::namesOf;
using settest::profileOrderOf;

// Checks a manager's records of the dictionaries in a data folder, from the first scan to the
// exported list. The scan creates closed records from file names; opening a file supplies its id,
// language code, display name and data version, and the id stays known after closing. Lookups by
// id or language code therefore open what they must on the way. sortByProfileOrder turns the list
// of records into an order of distinct ids, which moves, client lists and the export then work on.
TEST(DictionarySetFolders, MissingSubfoldersGiveEmptyListsOrAreCreated) {
  zomtest::ScopedSystemContext context;
  zomtest::TempDir dir;
  DictionarySetManager manager;
  // The first number decides whether missing subfolders are created. With 0 they stay missing,
  // which is no error: the lists are simply empty.
  ASSERT_EQ(manager.setDataFolder(dir.path().c_str(), 0, 1), kResultSuccess);
  EXPECT_EQ(manager.dictionaryCount(), 0u);
  std::vector<DictionaryInfo*> translations;
  EXPECT_EQ(manager.listTranslationDictionaries(&translations), kResultSuccess);
  EXPECT_TRUE(translations.empty());
  EXPECT_FALSE(zomtest::pathExists(dir / "Dictionaries"));
  EXPECT_EQ(std::string(manager.profilePath()), dir / "Profile.vqa");

  ASSERT_EQ(manager.setDataFolder(dir.path().c_str(), 1, 1), kResultSuccess);
  EXPECT_TRUE(std::filesystem::is_directory(dir / "Dictionaries"));
  EXPECT_TRUE(std::filesystem::is_directory(dir / "TranslationDictionaries"));
  DictionaryInfo* user = nullptr;
  // setDataFolder also prepares the user dictionary's record, with its path set before the
  // dictionary has been opened.
  ASSERT_EQ(manager.getUserDictionaryInfo(&user), kResultSuccess);
  EXPECT_EQ(std::string(user->filePath.cStr()), dir / "Dictionaries/User.vqu");

  EXPECT_EQ(manager.setDataFolder(nullptr, 0, 1), kResultMissingObject);
  EXPECT_EQ(manager.setDataFolder("", 0, 1), kResultBadArgument);
  EXPECT_EQ(manager.setDataFolder(std::string(4100, 'a').c_str(), 0, 1), kResultPathTooLong);
  // Refused calls do not keep the earlier state: the user record from the successful call is gone.
  EXPECT_EQ(manager.getUserDictionaryInfo(&user), kResultMissingObject);
}

TEST(DictionarySetScan, ListsDictionariesInByteOrderOncePerName) {
  DataFolder folder;
  // In byte order upper case comes before lower case, so ABC precedes abc, and of two names equal
  // but for case the first one stays. A file with nothing before .vqd and one with another
  // extension are no dictionaries. engcn is left out too, from the list as well as from the lookup
  // by name.
  for (const char* name : {"verylongdictionaryname.vqd", "engUS.vqd", "engcn.vqd", "abc.vqd",
                           "ABC.vqd", ".vqd", "notes.txt"}) {
    folder.writeText(name, "x");
  }
  folder.writeText("engUS.trn", "x");
  auto manager = folder.open();
  EXPECT_EQ(namesOf(*manager),
            (std::vector<std::string>{"ABC", "engUS", "verylongdictionaryname"}));
  DictionaryInfo* record = nullptr;
  ASSERT_EQ(manager->findDictionaryByName("VERYLONGDICTIONARYNAME", &record), kResultSuccess);
  // Until the file is opened its name stands in as the display name, cut to 15 units:
  // verylongdictionaryname has 22.
  EXPECT_EQ(std::u16string(record->displayName), u"verylongdiction");
  EXPECT_EQ(record->status, kDictionaryStatusClosed);
  EXPECT_EQ(record->dictionaryId, 0);
  EXPECT_EQ(std::string(record->imvPath.cStr()), folder.file("verylongdictionaryname.imv"));
  EXPECT_EQ(record->hasTransliterationTable, 0);
  ASSERT_EQ(manager->findDictionaryByName("engUS", &record), kResultSuccess);
  // The flag comes from engUS.trn lying beside the dictionary.
  EXPECT_EQ(record->hasTransliterationTable, 1);
  EXPECT_EQ(manager->findDictionaryByName("engcn", &record), kResultNameNotFound);
}

TEST(DictionarySetScan, OpeningReplacesTheDisplayNameByTheDictionarysOwn) {
  DataFolder folder;
  folder.writeDictionary(
      {.name = "verylongdictionaryname", .id = 2, .displayName = u"Sixteen unit nam"});
  auto manager = folder.open();
  ASSERT_EQ(manager->openAllDictionaries(), kResultSuccess);
  DictionaryInfo* record = nullptr;
  ASSERT_EQ(manager->findDictionaryByName("verylongdictionaryname", &record), kResultSuccess);
  // The dictionary's own name keeps all its 16 units, one more than the name taken from the file.
  EXPECT_EQ(std::u16string(record->displayName), u"Sixteen unit nam");
  EXPECT_EQ(std::u16string(record->languageCode), u"engUS");
  // The fixture writes 0x00070009 and the record shows the upper 16 bits, 7.
  EXPECT_EQ(record->dataVersion, 7);
  EXPECT_EQ(record->status, kDictionaryStatusOpen);
}

// Record states after opening: each row prepares the folder and names the record it checks.
TEST(DictionarySetStates, OpenFailuresSetTheRecordStatus) {
  struct Case {
    const char* name;
    std::function<void(const DataFolder&)> prepare;
    bool user;
    EngineResult result;
    int32_t status;
  };
  // The inner lambda captures both numbers by value because it runs after this one has returned.
  const auto userFile = [](uint32_t magic, uint32_t version) {
    return [=](const DataFolder& folder) {
      userwordfile::Contents contents;
      contents.magic = magic;
      contents.version = version;
      ASSERT_TRUE(userwordfile::writeFile(folder.file("User.vqu"), userwordfile::image(contents)));
    };
  };
  const Case cases[] = {
      {"good dictionary", [](const DataFolder& f) { f.writeDictionary({.name = "d", .id = 2}); },
       false, kResultSuccess, kDictionaryStatusOpen},
      {"damaged dictionary", [](const DataFolder& f) { f.writeText("d.vqd", "not a dictionary"); },
       false, kResultBadData, kDictionaryStatusFailed},
      {"new user dictionary", [](const DataFolder&) {}, true, kResultSuccess,
       kDictionaryStatusOpen},
      // A user file that cannot be read is set aside: the user dictionary opens empty.
      {"user file of another kind", userFile(0x12345678, 7), true, kResultSuccess,
       kDictionaryStatusOpen},
      {"user file of a newer version", userFile(userwordfile::kMagic, 99), true, kResultSuccess,
       kDictionaryStatusOpen},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    DataFolder folder;
    c.prepare(folder);
    // Taken before the manager runs, because opening sets an unreadable file aside as
    // User.vqu.damaged. With no file at the start, none may be set aside either.
    const bool userFileThere = folder.exists("User.vqu");
    auto manager = folder.open();
    DictionaryInfo* record = nullptr;
    if (c.user) {
      ASSERT_EQ(manager->getUserDictionaryInfo(&record), kResultSuccess);
      EXPECT_EQ(manager->openUserDictionary(), c.result);
    } else {
      ASSERT_EQ(manager->findDictionaryByName("d", &record), kResultSuccess);
      // The scan does not judge the contents, so a damaged dictionary starts as closed like a good
      // one and fails when it is opened.
      EXPECT_EQ(record->status, kDictionaryStatusClosed);
      EXPECT_EQ(manager->openAllDictionaries(), c.result);
    }
    EXPECT_EQ(record->status, c.status);
    // Pointer and status have to agree: the record holds a dictionary exactly when its status is
    // open.
    EXPECT_EQ(record->dictionary != nullptr, c.status == kDictionaryStatusOpen);
    if (c.user) {
      EXPECT_EQ(folder.exists("User.vqu.damaged"), userFileThere);
    }
    if (record->dictionary != nullptr) {
      if (c.user) {
        EXPECT_EQ(manager->closeUserDictionary(), kResultSuccess);
      } else {
        EXPECT_EQ(manager->closeAllDictionaries(), kResultSuccess);
      }
      EXPECT_EQ(record->status, kDictionaryStatusClosed);
      EXPECT_EQ(record->dictionary, nullptr);
    }
  }
}

TEST(DictionarySetUser, OpensSavesAndTakesSpecialCharacters) {
  DataFolder folder;
  auto manager = folder.open();
  EXPECT_EQ(manager->saveUserDictionary(), kResultMissingObject);
  ASSERT_EQ(manager->openUserDictionary(), kResultSuccess);
  DictionaryInfo* user = nullptr;
  ASSERT_EQ(manager->getUserDictionaryInfo(&user), kResultSuccess);
  EXPECT_EQ(user->dictionaryId, kDictionaryUser);
  EXPECT_EQ(std::u16string(user->displayName), u"Dictionary for user added words.");
  EXPECT_EQ(manager->mergeSpecialCharactersIntoUserDictionary(), kResultSuccess);
  EXPECT_EQ(manager->saveUserDictionary(), kResultSuccess);
  EXPECT_TRUE(folder.exists("User.vqu"));
  EXPECT_EQ(manager->closeUserDictionary(), kResultSuccess);
  // Closing resets the user dictionary's id, unlike the ids of ordinary dictionaries, which stay
  // known after a close.
  EXPECT_EQ(user->dictionaryId, 0);
  // A refused path does not bring back the earlier record: afterwards the manager has none.
  EXPECT_EQ(manager->createUserDictionaryInfo(std::string(4100, 'a').c_str()), kResultPathTooLong);
  EXPECT_EQ(manager->getUserDictionaryInfo(&user), kResultMissingObject);
}

class DictionarySetLookups : public testing::Test {
 protected:
  void SetUp() override {
    // engUK stores its code in upper case and the others do not, so the lookups below depend on
    // comparing without case.
    folder_.writeDictionaries({{.name = "engUS", .id = 2},
                               {.name = "engUK", .id = 9, .language = u"ENGGB"},
                               {.name = "korKR", .id = 66, .language = u"korKR"}});
    manager_ = folder_.open();
  }
  std::vector<bool> openStates() {
    std::vector<DictionaryInfo*> records;
    manager_->listDictionaries(&records);
    std::vector<bool> open;
    for (const DictionaryInfo* record : records) open.push_back(record->dictionary != nullptr);
    return open;
  }

  // The manager is declared last and so destroyed first, while the folder and its system context
  // still exist.
  DataFolder folder_;
  std::unique_ptr<DictionarySetManager> manager_;
};

// The list order is engUK (9), engUS (2), korKR (66).
TEST_F(DictionarySetLookups, ByIdClosesWhatItOpenedAndNeverOpensItAgain) {
  DictionaryInfo* record = nullptr;
  // The walk follows the list: engUK is opened and does not match, engUS does, and korKR is not
  // touched. With 0 as the third argument both are closed again.
  ASSERT_EQ(manager_->findDictionaryById(2, &record, 0, 0), kResultSuccess);
  EXPECT_EQ(std::string(record->name.cStr()), "engUS");
  EXPECT_EQ(openStates(), (std::vector<bool>{false, false, false}));
  // The records opened once keep their ids: without their files they are still found.
  std::filesystem::remove(folder_.file("engUS.vqd"));
  std::filesystem::remove(folder_.file("engUK.vqd"));
  // Only korKR still has to be opened. If the walk tried the other two again it would meet missing
  // files.
  ASSERT_EQ(manager_->findDictionaryById(66, &record, 0, 0), kResultSuccess);
  EXPECT_EQ(std::string(record->name.cStr()), "korKR");
  const char* name = nullptr;
  ASSERT_EQ(manager_->findDictionaryInfo(9, &name, 0, 0), kResultSuccess);
  EXPECT_STREQ(name, "engUK");
  EXPECT_EQ(manager_->findDictionaryById(77, &record, 0, 0), kResultNameNotFound);
  EXPECT_EQ(manager_->findDictionaryById(2, nullptr, 0, 0), kResultMissingObject);
  EXPECT_EQ(openStates(), (std::vector<bool>{false, false, false}));
}

TEST_F(DictionarySetLookups, ByIdWithKeepOpenLeavesTheDictionariesOpen) {
  DictionaryInfo* record = nullptr;
  // The third argument keeps open whatever the walk opened, including engUK, which did not match.
  ASSERT_EQ(manager_->findDictionaryById(2, &record, 1, 0), kResultSuccess);
  EXPECT_EQ(openStates(), (std::vector<bool>{true, true, false}));
  WordId first = 0;
  uint32_t count = 0;
  ASSERT_EQ(manager_->getEntryRangeById(2, &first, &count), kResultSuccess);
  // Word numbers start at 1, so the range of the five fixture words begins with word 1 of
  // dictionary 2, and word 3 is beta.
  EXPECT_EQ(first, makeWordId(1, 2));
  EXPECT_EQ(count, 5u);
  // korKR was never opened: its id is not known yet.
  EXPECT_EQ(manager_->getEntryRangeById(66, &first, &count), kResultNameNotFound);
  char16_t text[255] = {};
  uint8_t attribute = 0;
  ASSERT_EQ(manager_->getWord(makeWordId(3, 2), text, &attribute), kResultSuccess);
  EXPECT_EQ(std::u16string(text), u"beta");
  EXPECT_EQ(manager_->getWord(makeWordId(3, 66), text, &attribute), kResultMissingObject);
}

// A code of three units is compared with the first three of a record's code, one of five with all
// of them. eng fits both English dictionaries and the list order decides for engUK; engAU finds
// none although its first three units match.
TEST_F(DictionarySetLookups, ByLanguageCodeOfThreeOrFiveUnits) {
  const struct {
    const char16_t* code;
    EngineResult result;
    const char* name;
  } cases[] = {{u"eng", kResultSuccess, "engUK"},   {u"ENGGB", kResultSuccess, "engUK"},
               {u"engUS", kResultSuccess, "engUS"}, {u"KOR", kResultSuccess, "korKR"},
               {u"engAU", kResultNameNotFound, ""}, {u"fra", kResultNameNotFound, ""}};
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.name));
    DictionaryInfo* record = nullptr;
    EXPECT_EQ(manager_->findDictionaryByLanguageCode(c.code, &record, 0, 0), c.result);
    if (c.result == kResultSuccess) {
      EXPECT_STREQ(record->name.cStr(), c.name);
    }
    // Dictionaries opened on the way are closed again even when none matched.
    EXPECT_EQ(openStates(), (std::vector<bool>{false, false, false}));
  }
}

TEST_F(DictionarySetLookups, SameLanguage) {
  ASSERT_EQ(manager_->openAllDictionaries(), kResultSuccess);
  // The first three units count, ignoring case: engUS and ENGGB are the same language, korKR is
  // another. 0xFF on either side agrees with the other id's language, while 77, an id without a
  // record, counts as another language.
  const struct {
    uint8_t first;
    uint8_t second;
    EngineResult result;
  } cases[] = {{2, 9, kResultSuccess},          {9, 2, kResultSuccess},
               {2, 2, kResultSuccess},          {2, 0xFF, kResultSuccess},
               {0xFF, 66, kResultSuccess},      {2, 66, kSetResultOtherLanguage},
               {2, 77, kSetResultOtherLanguage}};
  for (const auto& c : cases) {
    EXPECT_EQ(manager_->checkSameLanguage(c.first, c.second), c.result)
        << int(c.first) << " " << int(c.second);
  }
}

// The profile order over language records of ids 2 (d1), 9 (d2) and 161 (extra), and in some
// rows a fourth record sharing id 2. Each row starts from the order normalised from the
// list order and changes it.
TEST(DictionarySetProfileOrder, NormalisesClientOrdersAndMoves) {
  using Step = std::function<EngineResult(DictionarySetManager&)>;
  // Only the ids are filled in. The list is captured by value, as the step runs after this call
  // has returned.
  const auto client = [](std::vector<uint8_t> ids) -> Step {
    return [ids](DictionarySetManager& manager) {
      std::vector<DictionaryListRecord> records(ids.size());
      for (size_t i = 0; i < ids.size(); ++i) records[i].dictionaryId = ids[i];
      return manager.setProfileOrder(records.data(), static_cast<int32_t>(records.size()));
    };
  };
  const auto move = [](uint8_t id, uint64_t position) -> Step {
    return [=](DictionarySetManager& manager) { return manager.moveInProfileOrder(id, position); };
  };
  const Step dropExtra = [](DictionarySetManager& manager) {
    return manager.removeDictionaryInfo("extra");
  };
  struct Case {
    const char* name;
    bool sharedId;
    std::vector<Step> steps;
    std::vector<int> order;
  };
  // Ids without a record are dropped, repeated ones count once, and records the client did not
  // name are added behind: 161, 9 becomes 9, 2, 161. Id 161 stays last as long as its record
  // exists, even when a move asks for position 0. Moving 9 to position 5 of 2, 9, 161 stops before
  // 161, so nothing changes; moving 2 to position 1 gives 9, 2, 161. Client lists with repeats can
  // be longer than the list of records.
  const std::vector<Case> cases = {
      {"list order", false, {}, {2, 9, 161}},
      {"client order keeps 161 last", false, {client({2, 9})}, {2, 9, 161}},
      {"without a record of 161", false, {dropExtra, client({2, 9})}, {2, 9}},
      {"unknown ids dropped", false, {client({9, 5, 2})}, {9, 2, 161}},
      {"161 first in a client order", false, {client({161, 9})}, {9, 2, 161}},
      {"repeated ids", false, {client({9, 9, 2, 9, 2, 2, 9})}, {9, 2, 161}},
      {"only repeated ids", false, {client({9, 9, 9, 9, 9, 9, 9, 9})}, {9, 2, 161}},
      {"records sharing an id", true, {}, {2, 9, 161}},
      {"records sharing an id, repeated", true, {client({2, 2, 2, 2, 9})}, {2, 9, 161}},
      {"move beyond the end", false, {move(9, 5)}, {2, 9, 161}},
      {"move to the front", false, {move(9, 0)}, {9, 2, 161}},
      {"move back", false, {move(2, 1)}, {9, 2, 161}},
      {"161 never moves", false, {move(161, 0)}, {2, 9, 161}},
      {"empty client list", false, {client({})}, {2, 9, 161}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    DataFolder folder;
    folder.writeDictionaries(
        {{.name = "d1", .id = 2}, {.name = "d2", .id = 9}, {.name = "extra", .id = 161}});
    // The list becomes d1, d1b, d2, extra with ids 2, 2, 9, 161, and the order holds id 2 once.
    if (c.sharedId) folder.writeDictionary({.name = "d1b", .id = 2});
    auto manager = folder.open();
    ASSERT_EQ(manager->openAllDictionaries(), kResultSuccess);
    ASSERT_EQ(manager->sortByProfileOrder(), kResultSuccess);
    // The results are not checked here: a refused step, such as the empty client list, has to
    // leave the order as it was.
    for (const Step& step : c.steps) step(*manager);
    EXPECT_EQ(profileOrderOf(*manager), c.order);
  }
}

TEST(DictionarySetProfileOrder, RefusesBadClientListsAndUnknownIds) {
  DataFolder folder;
  folder.writeDictionary({.name = "engUS", .id = 2});
  auto manager = folder.open();
  ASSERT_EQ(manager->openAllDictionaries(), kResultSuccess);
  DictionaryListRecord record{};
  EXPECT_EQ(manager->setProfileOrder(nullptr, 1), kResultMissingObject);
  EXPECT_EQ(manager->setProfileOrder(&record, 0), kResultBadArgument);
  // An unknown id gives kResultNotFound, while an unknown name in moveDictionary gives
  // kResultNameNotFound.
  EXPECT_EQ(manager->moveInProfileOrder(9, 0), kResultNotFound);
  uint64_t position = 0;
  ASSERT_EQ(manager->sortByProfileOrder(), kResultSuccess);
  EXPECT_EQ(manager->getPreferenceOrder(2, &position), kResultSuccess);
  EXPECT_EQ(position, 0u);
  EXPECT_EQ(manager->moveDictionary("none", 0), kResultNameNotFound);
}

TEST(DictionarySetExport, ListsTheDictionariesInProfileOrder) {
  DataFolder folder;
  folder.writeDictionaries({{.name = "engUS", .id = 2},
                            {.name = "engUK", .id = 9, .language = u"engGB"},
                            {.name = "extra", .id = 161},
                            {.name = "engUS2", .id = 2}});
  folder.writeText("engUK.trn", "x");
  auto manager = folder.open();
  DictionaryListRecord* records = nullptr;
  // Starts from a value other than 0 so that the check shows the export sets it. No profile order
  // has been made yet, so the export succeeds with an empty list.
  int32_t count = 7;
  ASSERT_EQ(manager->exportDictionaryList(&records, &count), kResultSuccess);
  EXPECT_EQ(records, nullptr);
  EXPECT_EQ(count, 0);

  // Opening once makes the ids known; they stay after the close, which is enough to build the
  // profile order.
  ASSERT_EQ(manager->openAllDictionaries(), kResultSuccess);
  ASSERT_EQ(manager->closeAllDictionaries(), kResultSuccess);
  ASSERT_EQ(manager->moveDictionary("engUK", 0), kResultSuccess);
  ASSERT_EQ(manager->sortByProfileOrder(), kResultSuccess);
  ASSERT_EQ(manager->exportDictionaryList(&records, &count), kResultSuccess);
  // engUS2 shares engUS's id: the list names each id once.
  ASSERT_EQ(count, 3);
  const char* names[] = {"engUK", "engUS", "extra"};
  const uint8_t ids[] = {9, 2, 161};
  for (int i = 0; i < count; ++i) {
    SCOPED_TRACE(names[i]);
    EXPECT_STREQ(records[i].name, names[i]);
    EXPECT_EQ(std::u16string(records[i].displayName), u"Test words");
    EXPECT_EQ(records[i].dictionaryId, ids[i]);
    EXPECT_EQ(records[i].dataVersion, 7u);
    EXPECT_EQ(records[i].enabled, 1);
    EXPECT_EQ(records[i].info->dictionaryId, ids[i]);
    EXPECT_EQ(records[i].hasTransliterationTable, i == 0 ? 1 : 0);
  }
  // The code is stored as UTF-16 with the low byte first. Array elements not listed are zero, and
  // comparing the whole array requires the same of the record's padding.
  const uint8_t engGB[kDictionaryListLanguageBytes] = {'e', 0, 'n', 0, 'g', 0, 'G', 0, 'B', 0, 0};
  EXPECT_EQ(std::memcmp(records[0].languageCode, engGB, sizeof engGB), 0);
  // The caller owns the exported array and frees it with its count and record size.
  freeStringPairArray(records, count, sizeof(DictionaryListRecord));
  EXPECT_EQ(manager->exportDictionaryList(nullptr, &count), kResultMissingObject);
  // The link conversion walks the same order.
  std::vector<uint8_t> listed;
  ASSERT_EQ(manager->listDictionaryIds(&listed), kResultSuccess);
  EXPECT_EQ(listed, std::vector<uint8_t>(std::begin(ids), std::end(ids)));
  EXPECT_EQ(manager->listDictionaryIds(nullptr), kResultMissingObject);
}

// A dictionary file that cannot be opened (never opened, so of unknown id) stands first in the
// list and in the profile order: the sound dictionaries after it are still found and listed.
TEST(DictionarySetExport, ADamagedDictionaryIsLeftOutAndTheSoundOnesListed) {
  DataFolder folder;
  folder.writeText("aaa.vqd", "not a dictionary");
  folder.writeDictionaries(
      {{.name = "engUS", .id = 2}, {.name = "engUK", .id = 9, .language = u"engGB"}});
  auto manager = folder.open();
  // The results are ignored: aaa fails and keeps id 0, while the other two learn theirs.
  for (const char* name : {"aaa", "engUK", "engUS"}) manager->openDictionaryByName(name);
  ASSERT_EQ(manager->closeAllDictionaries(), kResultSuccess);
  ASSERT_EQ(manager->sortByProfileOrder(), kResultSuccess);
  // The damaged record takes part in the order with id 0; the export and the id list below leave
  // it out.
  ASSERT_EQ(profileOrderOf(*manager), (std::vector<int>{0, 9, 2}));

  DictionaryListRecord* records = nullptr;
  int32_t count = 0;
  ASSERT_EQ(manager->exportDictionaryList(&records, &count), kResultSuccess);
  ASSERT_EQ(count, 2);
  EXPECT_STREQ(records[0].name, "engUK");
  EXPECT_STREQ(records[1].name, "engUS");
  freeStringPairArray(records, count, sizeof(DictionaryListRecord));
  std::vector<uint8_t> listed;
  ASSERT_EQ(manager->listDictionaryIds(&listed), kResultSuccess);
  EXPECT_EQ(listed, (std::vector<uint8_t>{9, 2}));
  DictionaryInfo* record = nullptr;
  // The search passes over the failure of aaa and goes on to engUS.
  EXPECT_EQ(manager->findDictionaryById(2, &record, 0, 0), kResultSuccess);
  EXPECT_NE(manager->findDictionaryById(77, &record, 0, 0), kResultSuccess);

  // Nothing sound at all: the failure that left the damaged one out is the answer.
  std::filesystem::remove(folder.file("engUS.vqd"));
  std::filesystem::remove(folder.file("engUK.vqd"));
  auto onlyDamaged = folder.open();
  ASSERT_EQ(onlyDamaged->sortByProfileOrder(), kResultSuccess);
  EXPECT_NE(onlyDamaged->exportDictionaryList(&records, &count), kResultSuccess);
  // The variable still held the address of the array freed above; a failed export has to reset
  // both it and the count.
  EXPECT_EQ(records, nullptr);
  EXPECT_EQ(count, 0);
}

}  // namespace
