// Reading packages made by the package writer into a staging set: header checks, every entry
// kind in its folder and record, refused names, and the upgrade marks of the unpacked set.
#include <gtest/gtest.h>

#include <string>

#include "engine/install/InstallFixtures.h"

namespace {

using installtest::bytes;
using installtest::InstallFolder;
using packagefile::Entry;
using packagefile::Package;

// A test describes a package in memory, writes it under "in/" of its own folder and has the
// installer read it into the staging set. Results are then checked in three places: the header
// fields in header_, the files below the staging folder, and the staging record and managers.
class PackageFileTest : public testing::Test {
 protected:
  void SetUp() override {
    // A fatal failure in SetUp() keeps the test body from running, so the tests can use the
    // pointers taken below without checking them.
    ASSERT_EQ(staging_.create(), kResultSuccess);
    sets_ = staging_.sets;
    links_ = staging_.links;
    record_ = staging_.record;
    stagingFolder_ = staging_.folder;
    // Taken after create(), like the pointers above, since there is nothing to hand out before it.
    set_ = staging_.set();
  }
  // The type written into the package is also the type asked for, so a mismatch cannot be tested
  // through here. The header is cleared on each call, but the staging set is not: files and record
  // values of an earlier call in the same test remain.
  EngineResult unpack(const Package& package, const char* name = "p.vqp") {
    header_ = PackageHeaderFields{};
    const std::string path = folder_.writePackage(std::string("in/") + name, package);
    return installer_.unpackIntoStagingSet(package.type, set_, path.c_str(), &header_, &init_,
                                           &resources_);
  }
  std::string staged(const std::string& relative) const {
    return std::string(stagingFolder_) + "/" + relative;
  }

  InstallFolder folder_;
  DataPackageInstaller installer_;
  EngineInitRecord init_;
  EngineResourceFolders resources_;
  installtest::StagingSet staging_;
  // These pointers are null until SetUp() copies them out of staging_, which has to outlive their
  // use.
  DictionarySetManager* sets_ = nullptr;
  LinkFileManager* links_ = nullptr;
  InstallDataRecord* record_ = nullptr;
  const char* stagingFolder_ = nullptr;
  InstallSet set_;
  PackageHeaderFields header_;
};

TEST_F(PackageFileTest, VersionWordsAndTypesOutsideTheEnginesAreRefused) {
  // Each refused row departs in one value from the accepted 8, 0, 7 with type 1. Revisions 3 and 8
  // lie just outside the accepted range of 4 to 7, which pins both of its ends.
  const struct {
    const char* what;
    uint8_t major, minor;
    uint16_t revision;
    uint32_t typeWritten;
    EngineResult result;
  } cases[] = {
      {"revision 3", 8, 0, 3, 1, kInstallWrongVersion},
      {"revision 4", 8, 0, 4, 1, kResultSuccess},
      {"revision 5", 8, 0, 5, 1, kResultSuccess},
      {"revision 6", 8, 0, 6, 1, kResultSuccess},
      {"revision 7", 8, 0, 7, 1, kResultSuccess},
      {"revision 8", 8, 0, 8, 1, kInstallWrongVersion},
      {"other major", 7, 0, 7, 1, kInstallWrongVersion},
      {"bad minor byte", 8, 3, 7, 1, kInstallWrongVersion},
      {"type mismatch", 8, 0, 7, 2, kInstallWrongVersion},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    Package package = installtest::simplePackage();
    package.major = c.major;
    package.minor = c.minor;
    package.revision = c.revision;
    package.type = c.typeWritten;
    // Written with the type of the case, read as a plain package.
    header_ = PackageHeaderFields{};
    const std::string path = folder_.writePackage("in/v.vqp", package);
    // The type asked for is fixed at 1, so the last row, written as type 2, fails on the type
    // alone although its version is a good one.
    EXPECT_EQ(installer_.extractPackageFile(1, set_, path.c_str(), &header_, &init_, &resources_),
              c.result);
  }
}

TEST_F(PackageFileTest, HeaderLengthsAndIdsAreChecked) {
  // Each row spoils one thing in a sound package, except the short text of 32 units, which is the
  // longest accepted; 33 is the first length refused. The header rows give kResultBadArgument,
  // while the entry rows give a result that depends on how the entry fails.
  const struct {
    const char* what;
    // A plain function pointer is enough because none of the lambdas captures anything.
    void (*change)(Package*);
    EngineResult result;
  } cases[] = {
      {"empty title", [](Package* p) { p->title.clear(); }, kResultBadArgument},
      {"dictionary id 0", [](Package* p) { p->dictionaryId = 0; }, kResultBadArgument},
      {"empty language", [](Package* p) { p->language.clear(); }, kResultBadArgument},
      {"empty short text", [](Package* p) { p->shortText.clear(); }, kResultBadArgument},
      {"short text of 32", [](Package* p) { p->shortText.assign(32, u's'); }, kResultSuccess},
      {"short text of 33", [](Package* p) { p->shortText.assign(33, u's'); }, kResultBadArgument},
      {"no entry count", [](Package* p) { p->entries.clear(), p->entryCount = std::nullopt; },
       kInstallBadPackage},
      {"entries cut short", [](Package* p) { p->entryCount = 3; }, kResultFileOpenFailed},
      {"kind 26", [](Package* p) { p->entries.push_back({.kind = 26}); }, kResultFileOpenFailed},
      {"no document in a plain package", [](Package* p) { p->entries.pop_back(); },
       kInstallBadPackage},
      {"dictionary name without dot", [](Package* p) { p->entries[0].name = "engNew"; },
       kInstallBadPackage},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    Package package = installtest::simplePackage();
    c.change(&package);
    std::vector<uint8_t> image = packagefile::packageImage(package);
    // With the entries cleared, the count is the last byte of the image. Dropping it makes the
    // file end right where the count is expected, which differs from a count of zero.
    if (std::string(c.what) == "no entry count") image.pop_back();  // the count byte itself
    const std::string path = folder_ / "in/h.vqp";
    // The image may have been trimmed, so it is written by hand instead of through writePackage(),
    // and the folder has to be made first.
    std::filesystem::create_directories(folder_ / "in");
    zomtest::writeFile(path, std::string(image.begin(), image.end()));
    header_ = PackageHeaderFields{};
    // The record is shared by all rows. A document name kept from an earlier row could let "no
    // document in a plain package" pass as complete, so it is cleared before each read.
    record_->setDocumentFile(nullptr);
    EXPECT_EQ(installer_.extractPackageFile(1, set_, path.c_str(), &header_, &init_, &resources_),
              c.result);
  }
  // The header was reset for the last row, so this text comes from that row: the header fields are
  // filled in before an entry is refused, and they stay filled after the failure.
  EXPECT_EQ(std::u16string(header_.shortText), u"Short");
}

TEST_F(PackageFileTest, RevisionSevenFieldsAndTheHeaderValuesAreRead) {
  Package package = installtest::simplePackage();
  package.type = 2;
  package.vendor = "A vendor";
  package.device = "";
  package.productFlag = 0xDEADBEEF;
  package.dictionaryId = 67;
  package.inputMethodMask = 4 | 8;
  package.title = u"Chinese \u4e2d";
  package.language = u"zh-TW-x";
  ASSERT_EQ(unpack(package, "p.vqi"), kResultSuccess);
  // The id and the mask must come back unchanged (4 | 8 is 12), and the title must keep its unit
  // above 255. These fields are read correctly only if the vendor, the empty device text and the
  // product flag were stepped over at their right lengths.
  EXPECT_EQ(header_.dictionaryId, 67);
  EXPECT_EQ(header_.inputMethodMask, 12);
  EXPECT_EQ(std::u16string(header_.title), u"Chinese \u4e2d");
  EXPECT_EQ(std::u16string(header_.language), u"zh-TW-x");
  EXPECT_STREQ(header_.mainDictionaryName, "engNew");
}

TEST_F(PackageFileTest, EachKindLandsInItsFolderAndRecord) {
  Package package;
  package.type = 2;
  // An empty folder means the file lands directly in the staging folder. Kind 4 is left out
  // because its entry carries no name of its own and is added after the loop.
  const struct {
    uint8_t kind;
    const char* name;
    std::string folder;  // relative to the staging folder
  } kinds[] = {
      {1, "engNew.vqd", "Dictionaries"},
      {1, "second.vqd", "Dictionaries"},
      {2, "engNew_0.vqc", "Context"},
      {3, "LinkFile_US.vql", "Links"},
      {5, "lang.so", ""},
      {6, "phrases.vqd", "TranslationDictionaries"},
      {7, "help1", ""},
      {7, "help2", ""},
      {8, "keyboard", ""},
      {9, "image.bmp", ""},
      {10, "strings.map", ""},
      {11, "k11", "Dictionaries"},
      {12, "keymap_01.vqm", ""},
      {13, "k13", "Dictionaries"},
      {14, "engUS.abn", ""},
      {15, "k15", "Dictionaries"},
      {16, "symbols", ""},
      {17, "skipped", ""},
      {18, "User.vqr", ""},
      {19, "k19", "Dictionaries"},
      {20, "k20", "Dictionaries"},
      {21, "case.mcp", ""},
      {22, "engcn.vqd", ""},
      {23, "engcn_0.vqc", ""},
      {24, "engNew.imv", ""},
      {25, "k25", "Dictionaries"},
  };
  for (const auto& k : kinds) {
    Entry entry{.kind = k.kind, .name = k.name, .data = bytes(std::string("data of ") + k.name)};
    // Kinds 1 and 6 are dictionaries and get a real dictionary image, with id 2 or 3; for the
    // other kinds a short text is enough.
    if (k.kind == 1 || k.kind == 6) entry.data = installtest::dictionaryImage(k.kind == 1 ? 2 : 3);
    package.entries.push_back(entry);
  }
  package.entries.push_back({.kind = 4, .data = bytes("doc")});
  ASSERT_EQ(unpack(package, "all.vqi"), kResultSuccess);
  for (const auto& k : kinds) {
    SCOPED_TRACE(k.name);
    const std::string path = k.folder.empty() ? staged(k.name) : staged(k.folder + "/" + k.name);
    // An entry of kind 17 is read but leaves no file. The kinds listed after it still have to
    // land, which shows that its data was skipped at the right length.
    EXPECT_EQ(zomtest::pathExists(path), k.kind != 17);
  }
  // The document gets a fixed file name, and the record is given the same one.
  EXPECT_EQ(zomtest::readFile(staged("Quorvel EU Licence Agreement.rtf")), "doc");
  // The name is cut at the dot and comes from the first kind 1 entry; "second" and the translation
  // dictionary do not replace it.
  EXPECT_STREQ(header_.mainDictionaryName, "engNew");
  EXPECT_STREQ(record_->langDllFile(), "lang.so");
  EXPECT_STREQ(record_->keyboardFile(), "keyboard");
  EXPECT_STREQ(record_->stringMapFile(), "strings.map");
  EXPECT_STREQ(record_->localesFile(), "engUS.abn");
  EXPECT_STREQ(record_->autoTextFile(), "User.vqr");
  EXPECT_STREQ(record_->mcpFile(), "case.mcp");
  EXPECT_STREQ(record_->engChSubDictFile(), "engcn.vqd");
  EXPECT_STREQ(record_->engChContextFile(), "engcn_0.vqc");
  EXPECT_STREQ(record_->imvFile(), "engNew.imv");
  EXPECT_STREQ(record_->documentFile(), "Quorvel EU Licence Agreement.rtf");
  // These kinds may occur more than once and are kept as lists. Only kind 7 is repeated in the
  // table, hence two help files and one of each other sort.
  InstallDataRecord::FileList help, bmp, keymaps, symbols;
  record_->getHelpFiles(&help);
  record_->getBmpFiles(&bmp);
  record_->getKeymapFiles(&keymaps);
  record_->getKeyboardSymbolFiles(&symbols);
  EXPECT_EQ(help.size(), 2u);
  EXPECT_EQ(bmp.size(), 1u);
  EXPECT_EQ(keymaps.size(), 1u);
  EXPECT_EQ(symbols.size(), 1u);

  // The set knows the new dictionaries; one came with its context files.
  DictionaryInfo* info = nullptr;
  ASSERT_EQ(sets_->findDictionaryByName("engNew", &info), kResultSuccess);
  // The package holds engNew_0.vqc, so engNew gets mark 2; nothing of the kind came for "second",
  // which gets 1.
  EXPECT_EQ(info->upgradeMark, 2);
  ASSERT_EQ(sets_->findDictionaryByName("second", &info), kResultSuccess);
  EXPECT_EQ(info->upgradeMark, 1);
  ASSERT_EQ(sets_->findTranslationDictionaryByName("phrases", &info), kResultSuccess);
  LinkFileEntry* link = nullptr;
  EXPECT_EQ(links_->findFile("LinkFile_US", &link), kResultSuccess);
}

TEST_F(PackageFileTest, NamesThatCouldLeaveTheirFolderRefuseThePackage) {
  for (const char* name : {"../x", "..", ".", "a/b", "a\\b", "", "tab\tname"}) {
    SCOPED_TRACE(name);
    // The kinds cover the different targets: 1 and 11 go to Dictionaries, 2 to Context and 7
    // straight into the staging folder. The check on names must hold for each of them.
    for (uint8_t kind : {uint8_t{1}, uint8_t{2}, uint8_t{7}, uint8_t{11}}) {
      Package package = installtest::simplePackage();
      package.entries.insert(package.entries.begin(),
                             Entry{.kind = kind, .name = name, .data = bytes("evil")});
      EXPECT_EQ(unpack(package), kResultBadArgument);
    }
  }
  // Units above 255 would collide with plain names once cut to their low bytes.
  Package package = installtest::simplePackage();
  package.entries.insert(package.entries.begin(),
                         Entry{.kind = 7, .units = u"\u012e\u012e/x", .data = bytes("evil")});
  // The low byte of U+012E is 0x2E, a dot, so cutting these units to bytes would turn the name
  // into "../x".
  EXPECT_EQ(unpack(package), kResultBadArgument);
  // The main dictionary name also names the text file beside the package.
  EXPECT_EQ(unpack(installtest::simplePackage(".vqd")), kResultBadArgument);
  // A refusal is not enough by itself: no "x" may have been written in the test's folder or one
  // level above the staging folder.
  EXPECT_FALSE(zomtest::pathExists(folder_ / "x"));
  EXPECT_FALSE(zomtest::pathExists(std::string(stagingFolder_) + "/../x"));
}

TEST_F(PackageFileTest, ASecondDictionaryKeepsTheMainName) {
  Package package = installtest::simplePackage("first.vqd");
  package.entries.push_back(
      {.kind = 1, .name = "later.vqd", .data = installtest::dictionaryImage(9)});
  ASSERT_EQ(unpack(package), kResultSuccess);
  // The later dictionary is unpacked as well, but the main name is set once, by the first kind 1
  // entry.
  EXPECT_STREQ(header_.mainDictionaryName, "first");
}

}  // namespace
