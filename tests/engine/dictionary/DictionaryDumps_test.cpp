// The tab-separated dumps of a compressed and a user dictionary and of the key map, as golden
// files; the names that could lead out of the dump folder; a writer that fails.
#include "engine/dictionary/DictionaryDumps.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "engine/dictionary/DictionaryFixtures.h"
#include "engine/dictionary/UserDictionary.h"
#include "input/KeyMapIndex.h"
#include "support/KeyMapFiles.h"
#include "support/ZOMReplaceFaults.h"
#include "support/ZOMTempDir.h"
#include "support/ZOMTestContext.h"

namespace {

// Read in binary so that the carriage returns and the byte order mark stay in the comparison. A
// path that cannot be opened gives an empty string, not an error.
std::string contents(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream out;
  out << in.rdbuf();
  return out.str();
}

// A dump against its checked-in golden file, byte for byte.
void expectGolden(const std::string& path, const std::string& golden) {
  EXPECT_EQ(contents(path), contents(std::string(IME_DUMP_GOLDEN_DIR) + "/" + golden)) << golden;
}

// The UTF-8 byte order mark, which the dumps carry once, ahead of the header row.
const std::string kMark = "\xEF\xBB\xBF";
// Twenty-five columns ending in CR LF. The expected entry rows below must have the same number of
// fields in the same order, so a new column means changing this header, the literal rows and the
// golden files together.
const std::string kEntryHeader =
    "Entry\tDictionary\tLocal\tBlock\tSubblock\tWordLength\tWord\tCaps\tForceFirstUpper\t"
    "FirstUsedLower\tFirstUsedUpper\tCapitalWord\tValidWord\tElisionWord\tFirstInSentence\t"
    "LigatureWord\tHasDigits\tHasAlpha\tHasPunct\tHasSpecial\tHasLigatures\tHasMap\t"
    "HasMultiMap\tHasMultiMapCase\tKeySequence\r\n";

class DumpTest : public ::testing::Test {
 protected:
  // The dumps get a subfolder of their own, created in advance. The user dictionary's files stay
  // one level up, so a test can count the entries of out() and see dumps alone.
  void SetUp() override {
    std::filesystem::create_directories(dir_ / "out");
    user_.reset(UserDictionary::create());
    ASSERT_EQ(user_->openUserFiles((dir_ / "User.vqu").c_str(), (dir_ / "User.iv").c_str(),
                                   (dir_ / "User.imv").c_str()),
              kResultSuccess);
  }
  std::string out() const { return dir_ / "out"; }

  zomtest::ScopedSystemContext context_;
  zomtest::TempDir dir_;
  // Declared last and so destroyed first, while the folder with its files and the system context
  // still exist.
  std::unique_ptr<UserDictionary> user_;
};

TEST_F(DumpTest, UserDictionaryGoldenFiles) {
  WordId id = 0;
  ASSERT_EQ(user_->addWordText(u"iPhone", &id, 0), kResultSuccess);
  ASSERT_EQ(user_->addWordText(u"caf\u00e9", &id, 0), kResultSuccess);
  // The string names the output files, here User_dict.tab and User_entry.tab. The number comes
  // back in the PreferenceOrder column of the summary.
  const std::vector<DumpedDictionary> list = {{user_.get(), "User", 1}};
  ASSERT_EQ(dumpDictionarySummaries(out().c_str(), list), kResultSuccess);
  ASSERT_EQ(dumpDictionaryEntries(out().c_str(), list), kResultSuccess);
  // The summary counts the two words added above. The language column is empty for a user
  // dictionary, which leaves two tabs in a row.
  EXPECT_EQ(contents(out() + "/User_dict.tab"),
            kMark +
                "Dictionary\tName\tDescriptor\tLanguage\tDataVersion\tEntries\tElisionChars\t"
                "SpecialChars\tDiskSize\tPreferenceOrder\r\n"
                "255\tUser.vqu\tUSER\t\t0\t2\t0\t0\t0\t1\r\n");
  // iPhone: flags 6 (first used lower and upper), letters only, no key map (-1 per character).
  EXPECT_EQ(
      contents(out() + "/User_entry.tab"),
      kMark + kEntryHeader +
          "-16777215\t255\t1\t0\t0\t6\tiphone\t6\t0\t1\t1\t0\t0\t0\t0\t0\t0\t1\t0\t0\t0\t0\t0\t0\t"
          "-1:-1:-1:-1:-1:-1\r\n"
          "-16777214\t255\t2\t0\t0\t4\tcaf\xC3\xA9\t2\t0\t1\t0\t0\t0\t0\t0\t0\t0\t1\t0\t0\t0\t0\t0"
          "\t"
          "0\t-1:-1:-1:-1\r\n");
}

// Block words ("a"), sub-block words ("an"), stored suffixes, attribute bits, elision and special
// characters, and a key map for some letters.
TEST_F(DumpTest, CompressedDictionaryGoldenFiles) {
  dictionarytest::DictionaryFiles files;
  // The words are listed in ascending order, and each entry's index is its position plus one, so a
  // is entry 1 and rock'n'roll entry 8.
  const dictionarytest::Image image =
      dictionarytest::buildImage({.header = dictionarytest::header(),
                                  .words = {{u"a", 0x08},
                                            {u"an", 0x08},
                                            {u"and", 0x08},
                                            {u"ant", 0x02},
                                            {u"caf\u00e9", 0x08},
                                            {u"iphone", 0x06},
                                            {u"phd", 0x86},
                                            {u"rock'n'roll", 0x18}},
                                  .rows = {{u'e', u"\u00e9\u00e8"}},
                                  .elisions = u"'"});
  std::unique_ptr<CompressedDictionary> dictionary = files.load(image.bytes);
  KeyMapIndex keyMap;
  // Nine letters have keys: a to f and m to o. So each letter of and has a key while the t of ant
  // has none, and the key columns of the golden file get both situations. The accented letter in
  // the fifth word has e as its base, which is on key 3.
  const std::string keys = keymapfiles::writeKeyMapFile(
      dir_, "keys.vqm", 1, {{2, 0, 0, u"abc"}, {3, 0, 1, u"def"}, {6, 0, 2, u"mno"}});
  ASSERT_TRUE(keyMap.load(keys.c_str(), KeyMap::kLoadFull));
  ASSERT_EQ(keyMap.buildIndexes(nullptr), kResultSuccess);
  // Set before the dumps run, since the key columns are worked out from the map that the
  // dictionary holds at that time.
  dictionary->setKeyMap(&keyMap);
  const std::vector<DumpedDictionary> list = {{dictionary.get(), "engUS", 2}};
  ASSERT_EQ(dumpDictionarySummaries(out().c_str(), list), kResultSuccess);
  ASSERT_EQ(dumpDictionaryEntries(out().c_str(), list), kResultSuccess);
  expectGolden(out() + "/engUS_dict.tab", "engUS_dict.tab");
  expectGolden(out() + "/engUS_entry.tab", "engUS_entry.tab");
}

TEST_F(DumpTest, ADictionaryNotLoadedWritesNoRow) {
  // Constructed but never opened. The entry dump still creates its file with mark and header
  // before it reports kResultNotInitialised, so the presence of a file does not prove that a dump
  // succeeded.
  CompressedDictionary dictionary;
  const std::vector<DumpedDictionary> list = {{&dictionary, "closed", 0}};
  EXPECT_EQ(dumpDictionarySummaries(out().c_str(), list), kResultNotInitialised);
  EXPECT_EQ(dumpDictionaryEntries(out().c_str(), list), kResultNotInitialised);
  EXPECT_EQ(contents(out() + "/closed_entry.tab"), kMark + kEntryHeader);
}

TEST_F(DumpTest, AnEmptyUserDictionaryAndAnOverwrittenFile) {
  // The old text must be gone entirely: the dump replaces the file and does not append to it. With
  // no words in the dictionary the header is all that remains.
  zomtest::writeFile(out() + "/User_entry.tab", "old contents");
  const std::vector<DumpedDictionary> list = {{user_.get(), "User", 0}};
  ASSERT_EQ(dumpDictionaryEntries(out().c_str(), list), kResultSuccess);
  EXPECT_EQ(contents(out() + "/User_entry.tab"), kMark + kEntryHeader);
}

TEST_F(DumpTest, NamesThatLeaveTheFolderAreRefused) {
  // Covers a step up, a subfolder, a backslash, the bare parent name and the empty name. The
  // backslash is refused too, although it separates folders on some platforms only.
  for (const char* name : {"../User", "sub/User", "a\\b", "..", ""}) {
    const std::vector<DumpedDictionary> list = {{user_.get(), name, 0}};
    EXPECT_EQ(dumpDictionarySummaries(out().c_str(), list), kDumpBadName) << name;
  }
  // Counts the entries of the folder. Zero shows that a name is refused before any file is
  // created.
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(out()),
                          std::filesystem::directory_iterator()),
            0);
}

TEST_F(DumpTest, AFailingWriterIsReported) {
  WordId id = 0;
  // The dictionary has a word, so there is a row to write as well as the header when the write
  // fails.
  ASSERT_EQ(user_->addWordText(u"word", &id, 0), kResultSuccess);
  const std::vector<DumpedDictionary> list = {{user_.get(), "User", 0}};
  // The injector is set up after the word is stored, so it is in force for the dump alone. The
  // test asks for any result other than success and does not fix the code.
  zomtest::FaultInjector fault({ZOMReplaceStep::kWriteImage, ZOMReplaceStep::kOpenHandle});
  EXPECT_NE(dumpDictionaryEntries(out().c_str(), list), kResultSuccess);
}

TEST_F(DumpTest, KeyMapGoldenFile) {
  KeyMapIndex keyMap;
  // Key 7 carries b before a, and key 3 comes second. The expected rows ascend by character code,
  // 97, 98, 233, so they follow neither the order of the characters on the key nor the key ids.
  const std::string path =
      keymapfiles::writeKeyMapFile(dir_, "keys.vqm", 1, {{7, 0, 0, u"ba"}, {3, 0, 1, u"\u00e9"}});
  ASSERT_TRUE(keyMap.load(path.c_str(), KeyMap::kLoadFull));
  ASSERT_EQ(keyMap.buildIndexes(nullptr), kResultSuccess);
  ASSERT_EQ(dumpKeyMap(out().c_str(), &keyMap), kResultSuccess);
  EXPECT_EQ(contents(out() + "/keymap.tab"),
            kMark +
                "KeyId\tKeyVId\tKeyChar\tKeyCode\tKeyAttributes\r\n"
                "7\t0\ta\t97\t0\r\n"
                "7\t0\tb\t98\t0\r\n"
                "3\t0\t\xC3\xA9\t233\t0\r\n");
  // Without a key map there is nothing to dump, and the call reports the missing object.
  EXPECT_EQ(dumpKeyMap(out().c_str(), nullptr), kResultMissingObject);
}

}  // namespace
