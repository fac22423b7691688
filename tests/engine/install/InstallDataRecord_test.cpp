// The install-data record and its ".vqb" file: the bytes the writer puts down, what the reader
// takes back, refused names and values, and that a failed save keeps the old file.
#include "engine/install/InstallDataRecord.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "support/Utf16Lines.h"
#include "support/ZOMTempDir.h"
#include "support/ZOMTestContext.h"
#include "support/ZOMUnicodeTables.h"

namespace {

using zomtest::utf16Lines;

// Writes the file, making its folder first.
void put(const std::string& path, const std::string& bytes) {
  // The parent is made here because writing a file does not create folders; a folder that already
  // exists is no error, so put can be called repeatedly for the same path.
  std::filesystem::create_directories(std::filesystem::path(path).parent_path());
  zomtest::writeFile(path, bytes);
}

// Copies the names into strings of their own, so that a list is compared by text and by order.
std::vector<std::string> strings(const InstallDataRecord::FileList& names) {
  return {names.begin(), names.end()};
}

// Each test gets a fresh fixture, hence its own temporary folder and no .vqb file until the test
// puts or saves one. Tests of the file start from named(); those that need a record without root
// folder or name start from record().
class InstallDataRecordTest : public testing::Test {
 protected:
  // create() hands over a raw pointer; the unique_ptr takes ownership, so the record is deleted
  // even when an ASSERT leaves the test early.
  std::unique_ptr<InstallDataRecord> record() const {
    return std::unique_ptr<InstallDataRecord>(InstallDataRecord::create());
  }
  // Spells out the path that root folder and name must lead to: root, "InstallData", then the name
  // with ".vqb". It is built without asking the record, so a change of layout in the record shows
  // up as a failing test.
  std::string vqbPath() const { return dir_ / "InstallData/engUS.vqb"; }
  // A record named engUS under the test folder.
  std::unique_ptr<InstallDataRecord> named() const {
    // EXPECT is used here because gtest's ASSERT macros return without a value and do not compile
    // in a function that returns one.
    auto r = record();
    EXPECT_EQ(r->setRootFolder(dir_.path().c_str()), kResultSuccess);
    EXPECT_EQ(r->setName("engUS"), kResultSuccess);
    return r;
  }
  // Joins the path and creates nothing; a test that needs the folder gets it from put or from the
  // record's folder setters.
  std::string folder(const std::string& name) const { return dir_ / name; }

  // Members are built in this order and destroyed in reverse, so the context is there before the
  // temporary folder and the tables and outlives both.
  zomtest::ScopedSystemContext context_;
  zomtest::TempDir dir_;
  zomtest::LoadedUnicodeData unicode_;
};

// Sets up thirteen kinds with file, folder and installed flag, compares the whole saved file, then
// loads it into a second record to see which parts survive the trip.
TEST_F(InstallDataRecordTest, AFullRecordIsWrittenByteForByteInSectionOrder) {
  auto r = named();
  const std::string f = folder("F");
  ASSERT_EQ(r->setLangDllFile("lang.so"), kResultSuccess);
  ASSERT_EQ(r->setLangDllFolder(f.c_str()), kResultSuccess);
  // The flag is what makes save() write the kind. File and folder alone are not enough, as the
  // save of the loaded record at the end of this test shows.
  r->setLangDllInstalled(1);
  ASSERT_EQ(r->setLocalesFile("engUS.abn"), kResultSuccess);
  ASSERT_EQ(r->setLocalesFolder(f.c_str()), kResultSuccess);
  r->setLocalesInstalled(1);
  ASSERT_EQ(r->setAutoTextFile("User.vqr"), kResultSuccess);
  ASSERT_EQ(r->setAutoTextFolder(f.c_str()), kResultSuccess);
  r->setAutoTextInstalled(1);
  ASSERT_EQ(r->setMcpFile("a.mcp"), kResultSuccess);
  ASSERT_EQ(r->setMcpFolder(f.c_str()), kResultSuccess);
  r->setMcpInstalled(1);
  ASSERT_EQ(r->setImvFile("a.imv"), kResultSuccess);
  ASSERT_EQ(r->setImvFolder(f.c_str()), kResultSuccess);
  r->setImvInstalled(1);
  ASSERT_EQ(r->setEngChSubDictFile("engcn.vqd"), kResultSuccess);
  ASSERT_EQ(r->setEngChSubDictFolder(f.c_str()), kResultSuccess);
  r->setEngChSubDictInstalled(1);
  ASSERT_EQ(r->setEngChContextFile("engcn_0.vqc"), kResultSuccess);
  ASSERT_EQ(r->setEngChContextFolder(f.c_str()), kResultSuccess);
  r->setEngChContextInstalled(1);
  // Help takes a list of names. Each name gets its own tag and value pair, in the order added, and
  // the folder pair follows once: h1 and h2 give three pairs, six lines.
  ASSERT_EQ(r->addHelpFile("h1"), kResultSuccess);
  ASSERT_EQ(r->addHelpFile("h2"), kResultSuccess);
  ASSERT_EQ(r->setHelpFolder(f.c_str()), kResultSuccess);
  r->setHelpInstalled(1);
  ASSERT_EQ(r->addBmpFile("b1"), kResultSuccess);
  ASSERT_EQ(r->setBmpFolder(f.c_str()), kResultSuccess);
  r->setBmpInstalled(1);
  ASSERT_EQ(r->addKeymapFile("k1"), kResultSuccess);
  ASSERT_EQ(r->setKeymapFolder(f.c_str()), kResultSuccess);
  r->setKeymapInstalled(1);
  ASSERT_EQ(r->setStringMapFile("s.map"), kResultSuccess);
  ASSERT_EQ(r->setStringMapFolder(f.c_str()), kResultSuccess);
  r->setStringMapInstalled(1);
  ASSERT_EQ(r->setKeyboardFile("kb"), kResultSuccess);
  ASSERT_EQ(r->setKeyboardFolder(f.c_str()), kResultSuccess);
  r->setKeyboardInstalled(1);
  ASSERT_EQ(r->addKeyboardSymbolFile("ks"), kResultSuccess);
  ASSERT_EQ(r->setKeyboardSymbolFolder(f.c_str()), kResultSuccess);
  r->setKeyboardSymbolInstalled(1);
  // Never written: the document.
  ASSERT_EQ(r->setDocumentFile("doc.rtf"), kResultSuccess);
  ASSERT_EQ(r->setDocumentFolder(f.c_str()), kResultSuccess);

  // The test itself never makes the InstallData folder, so the record has to create it on the way
  // to writing the file.
  ASSERT_EQ(r->save(), kResultSuccess);
  // Widens the path char by char, which equals a UTF-16 conversion as long as the temporary
  // folder's path is ASCII.
  const std::u16string F(f.begin(), f.end());
  // The file is a flat run of line pairs, a tag and then its value. Twelve kinds take four lines
  // each and help takes six, 54 in all; the document adds none.
  EXPECT_EQ(zomtest::readFile(vqbPath()), utf16Lines({u"[QVRLANGDLLFILE]",
                                                      u"lang.so",
                                                      u"[QVRLANGDLLFILEDIR]",
                                                      F,
                                                      u"[QVRLANGLOCALESFILE]",
                                                      u"engUS.abn",
                                                      u"[QVRLANGLOCALESFILEDIR]",
                                                      F,
                                                      u"[QVRVQRFILE]",
                                                      u"User.vqr",
                                                      u"[QVRVQRFILEDIR]",
                                                      F,
                                                      u"[QVRMCPFILE]",
                                                      u"a.mcp",
                                                      u"[QVRMCPFILEDIR]",
                                                      F,
                                                      u"[QVRIMVFILE]",
                                                      u"a.imv",
                                                      u"[QVRIMVFILEDIR]",
                                                      F,
                                                      u"[QVRENGCHSUBDICTFILE]",
                                                      u"engcn.vqd",
                                                      u"[QVRENGCHSUBDICTFILEDIR]",
                                                      F,
                                                      u"[QVRENGCHCTXTFILE]",
                                                      u"engcn_0.vqc",
                                                      u"[QVRENGCHCTXTFILEDIR]",
                                                      F,
                                                      u"[QVRHELPFILE]",
                                                      u"h1",
                                                      u"[QVRHELPFILE]",
                                                      u"h2",
                                                      u"[QVRHELPFILEDIR]",
                                                      F,
                                                      u"[QVRBMPFILE]",
                                                      u"b1",
                                                      u"[QVRBMPFILEDIR]",
                                                      F,
                                                      u"[QVRKEYMAPFILE]",
                                                      u"k1",
                                                      u"[QVRKEYMAPFILEDIR]",
                                                      F,
                                                      u"[QVRSTRINGMAPFILE]",
                                                      u"s.map",
                                                      u"[QVRSTRINGMAPFILEDIR]",
                                                      F,
                                                      u"[QVRKEYBOARDFILE]",
                                                      u"kb",
                                                      u"[QVRKEYBOARDFILEDIR]",
                                                      F,
                                                      u"[QVRKEYBOARDSYMBOLFILE]",
                                                      u"ks",
                                                      u"[QVRKEYBOARDSYMBOLFILEDIR]",
                                                      F}));

  // Read back: every name in its place, folders skipped, flags left 0 (a second save of the
  // loaded record writes nothing).
  auto back = named();
  ASSERT_EQ(back->load(), kResultSuccess);
  EXPECT_STREQ(back->langDllFile(), "lang.so");
  EXPECT_STREQ(back->localesFile(), "engUS.abn");
  EXPECT_STREQ(back->autoTextFile(), "User.vqr");
  EXPECT_STREQ(back->mcpFile(), "a.mcp");
  EXPECT_STREQ(back->imvFile(), "a.imv");
  EXPECT_STREQ(back->engChSubDictFile(), "engcn.vqd");
  EXPECT_STREQ(back->engChContextFile(), "engcn_0.vqc");
  EXPECT_STREQ(back->stringMapFile(), "s.map");
  EXPECT_STREQ(back->keyboardFile(), "kb");
  EXPECT_EQ(back->documentFile(), nullptr);
  // The folder pairs are in the file, yet the loaded record has no folders: load() passes over
  // them, so a caller has to set folders again before saving with flags on.
  EXPECT_EQ(back->langDllFolder(), nullptr);
  EXPECT_EQ(back->helpFolder(), nullptr);
  InstallDataRecord::FileList help, bmp, keymaps, symbols;
  back->getHelpFiles(&help);
  back->getBmpFiles(&bmp);
  back->getKeymapFiles(&keymaps);
  back->getKeyboardSymbolFiles(&symbols);
  EXPECT_EQ(strings(help), (std::vector<std::string>{"h1", "h2"}));
  EXPECT_EQ(strings(bmp), (std::vector<std::string>{"b1"}));
  EXPECT_EQ(strings(keymaps), (std::vector<std::string>{"k1"}));
  EXPECT_EQ(strings(symbols), (std::vector<std::string>{"ks"}));
  // Loading and saving is therefore no round trip: the names are in memory, but with the flags at
  // 0 the save succeeds and replaces the full file with an empty one.
  ASSERT_EQ(back->save(), kResultSuccess);
  EXPECT_EQ(zomtest::readFile(vqbPath()), "");
}

TEST_F(InstallDataRecordTest, RecordsWithoutInstalledKindsWriteAnEmptyFile) {
  auto r = named();
  // Having nothing to write is a success and still creates the file, with zero bytes.
  ASSERT_EQ(r->save(), kResultSuccess);
  EXPECT_TRUE(zomtest::pathExists(vqbPath()));
  EXPECT_EQ(zomtest::readFile(vqbPath()), "");
  // A list kind flagged installed with no names writes nothing, not even its folder pair.
  ASSERT_EQ(r->setHelpFolder(folder("F").c_str()), kResultSuccess);
  // Flag and folder without a name pass quietly, unlike a name without a folder, which makes
  // save() fail in AFailingSectionKeepsTheOldFile.
  r->setHelpInstalled(1);
  ASSERT_EQ(r->save(), kResultSuccess);
  EXPECT_EQ(zomtest::readFile(vqbPath()), "");
}

TEST_F(InstallDataRecordTest, TagsMatchInAnyLetterCase) {
  // Four pairs: the help name is taken despite its mixed case, the folder pair and the unknown tag
  // are skipped together with their values, and reading goes on to the last pair.
  put(vqbPath(), utf16Lines({u"[qvrHelpFile]", u"h1", u"[QVRMCPFILEDIR]", u"/x", u"[unknown]", u"v",
                             u"[QvrMcpFile]", u"a.mcp"}));
  auto r = named();
  ASSERT_EQ(r->load(), kResultSuccess);
  InstallDataRecord::FileList help;
  r->getHelpFiles(&help);
  EXPECT_EQ(strings(help), (std::vector<std::string>{"h1"}));
  EXPECT_STREQ(r->mcpFile(), "a.mcp");
  EXPECT_EQ(r->mcpFolder(), nullptr);
}

// Refused values end the read with 13 (or 11 when the value does not convert) and leave what
// the pairs before them set.
TEST_F(InstallDataRecordTest, RefusedValuesEndTheReadAfterTheEarlierPairs) {
  // 2100 units stay well below the 4095 that fill the tag buffer, so this case is about converting
  // the value and not about splitting a long line.
  const std::u16string longUnits(2100, u'a');
  const std::u16string lone(1, char16_t{0xD800});
  // The rows fall in two groups: values that convert but cannot serve as a name give
  // kResultBadArgument, and values that fail to convert give kResultBadData.
  const struct {
    const char* what;
    std::u16string value;
    EngineResult result;
  } cases[] = {
      {"empty value", u"", kResultBadArgument},
      {"parent folder", u"..", kResultBadArgument},
      {"path outside", u"../x", kResultBadArgument},
      {"backslash", u"a\\b", kResultBadArgument},
      {"not ASCII", u"caf\u00e9", kResultBadArgument},
      {"control character", u"a\tb", kResultBadArgument},
      {"too long to convert", longUnits, kResultBadData},
      {"unpaired surrogate", lone, kResultBadData},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    // The refused value sits third of four pairs. The two before it show what is kept, and h2
    // after it would appear in the list if reading went on.
    put(vqbPath(), utf16Lines({u"[QVRMCPFILE]", u"first.mcp", u"[QVRHELPFILE]", u"h1",
                               u"[QVRMCPFILE]", c.value, u"[QVRHELPFILE]", u"h2"}));
    auto r = named();
    // The two results leave the mcp name in different states: after kResultBadArgument it reads
    // back as null, although first.mcp had been set, while after kResultBadData first.mcp is still
    // there.
    EXPECT_EQ(r->load(), c.result);
    // The earlier value stays; the refused one never replaces it, nor does a stale one.
    EXPECT_STREQ(r->mcpFile(), c.result == kResultBadArgument ? nullptr : "first.mcp");
    InstallDataRecord::FileList help;
    r->getHelpFiles(&help);
    EXPECT_EQ(strings(help), (std::vector<std::string>{"h1"}));
  }
}

TEST_F(InstallDataRecordTest, ALineOverTheBufferContinuesAsTheNextLine) {
  // 4095 units fill the tag buffer; the rest of the line, "[QVRHELPFILE]", is read as its
  // value, so the pairs shift: "h1" becomes a tag, "[QVRBMPFILE]" its value, and "b1" a tag
  // without value.
  std::u16string tag(4095, u'T');
  // The line is 4095 + 13 = 4108 units. The pairs read are the T run with "[QVRHELPFILE]", then
  // "h1" with "[QVRBMPFILE]", then "b1" alone; neither complete pair has a known tag, so load()
  // still succeeds.
  tag += u"[QVRHELPFILE]";
  put(vqbPath(), utf16Lines({tag, u"h1", u"[QVRBMPFILE]", u"b1"}));
  auto r = named();
  ASSERT_EQ(r->load(), kResultSuccess);
  InstallDataRecord::FileList help, bmp;
  r->getHelpFiles(&help);
  r->getBmpFiles(&bmp);
  EXPECT_TRUE(help.empty());
  // This is the check that tells the two behaviours apart: if the rest of the long line were
  // dropped, "h1" would be its value and "[QVRBMPFILE]" would pair with "b1".
  EXPECT_TRUE(bmp.empty());
}

TEST_F(InstallDataRecordTest, ATagWithoutItsValueIsIgnored) {
  // Three lines make one pair and a half. The end of the file in place of a value is not taken as
  // an empty value, which would be refused with kResultBadArgument.
  put(vqbPath(), utf16Lines({u"[QVRHELPFILE]", u"h1", u"[QVRHELPFILE]"}));
  auto r = named();
  ASSERT_EQ(r->load(), kResultSuccess);
  InstallDataRecord::FileList help;
  r->getHelpFiles(&help);
  EXPECT_EQ(strings(help), (std::vector<std::string>{"h1"}));
}

TEST_F(InstallDataRecordTest, AFailingSectionKeepsTheOldFile) {
  const std::string old = utf16Lines({u"[QVRHELPFILE]", u"old"});
  put(vqbPath(), old);
  auto r = named();
  // The locales section comes first and is complete; the mixed-case section has no folder.
  ASSERT_EQ(r->setLocalesFile("engUS.abn"), kResultSuccess);
  ASSERT_EQ(r->setLocalesFolder(folder("F").c_str()), kResultSuccess);
  r->setLocalesInstalled(1);
  ASSERT_EQ(r->setMcpFile("a.mcp"), kResultSuccess);
  // An installed kind that has a name must also have a folder; without one the whole save is
  // refused, not just this section.
  r->setMcpInstalled(1);
  EXPECT_EQ(r->save(), kResultBadArgument);
  // Comparing with the old bytes also rules out a partial write, since the complete locales
  // section precedes the failing one.
  EXPECT_EQ(zomtest::readFile(vqbPath()), old);
}

// Setters check their argument at once and need neither root folder nor name. A null pointer gives
// kResultMissingObject, whereas text that is present but unusable gives kResultBadArgument.
TEST_F(InstallDataRecordTest, SettersRefuseWhatCannotBeAName) {
  auto r = record();
  EXPECT_EQ(r->setImvFile(""), kResultBadArgument);
  EXPECT_EQ(r->setImvFile("a/b"), kResultBadArgument);
  EXPECT_EQ(r->imvFile(), nullptr);
  EXPECT_EQ(r->addKeymapFile(nullptr), kResultMissingObject);
  EXPECT_EQ(r->addKeymapFile("."), kResultBadArgument);
  EXPECT_EQ(r->setName(""), kResultBadArgument);
  EXPECT_EQ(r->setHelpFolder(nullptr), kResultMissingObject);
  EXPECT_EQ(r->setHelpFolder(""), kResultBadArgument);
  // The last part alone is 4096 characters, so the path is too long whatever the length of the
  // temporary folder's own path.
  const std::string tooLong = dir_.path() + "/" + std::string(4096, 'f');
  ASSERT_EQ(r->setHelpFolder(dir_.path().c_str()), kResultSuccess);
  // The length is refused before anything is stored, so the folder set just before remains. A
  // folder that cannot be created behaves the other way and replaces the stored one.
  EXPECT_EQ(r->setHelpFolder(tooLong.c_str()), kResultPathTooLong);
  EXPECT_EQ(r->helpFolder(), dir_.path());
  // A folder that cannot be made stays stored and gives 31.
  put(dir_ / "plain", "x");
  // "plain" is a regular file, so no folder can be made beneath it.
  const std::string under = dir_ / "plain/sub";
  EXPECT_EQ(r->setHelpFolder(under.c_str()), kResultFolderNotCreated);
  EXPECT_EQ(r->helpFolder(), under);
}

TEST_F(InstallDataRecordTest, FilePathsNeedRootAndNameAndMustFit) {
  auto r = record();
  EXPECT_EQ(r->save(), kResultMissingObject);
  EXPECT_EQ(r->load(), kResultMissingObject);
  EXPECT_EQ(r->deleteFile(), kResultMissingObject);
  ASSERT_EQ(r->setRootFolder(dir_.path().c_str()), kResultSuccess);
  // 17 is "/InstallData/" (13) plus ".vqb" (4), which brings the full path to exactly 4096
  // characters. With a 20-character root the name has 4059: 20 + 13 + 4059 + 4 = 4096. setName()
  // accepts it; the length is refused when save() builds the path.
  ASSERT_EQ(r->setName(std::string(4096 - dir_.path().size() - 17, 'n').c_str()), kResultSuccess);
  EXPECT_EQ(r->save(), kResultPathTooLong);
  ASSERT_EQ(r->setName("engUS"), kResultSuccess);
  // Deleting a file that does not exist counts as success, while loading it gives
  // kResultNothingFound.
  EXPECT_EQ(r->deleteFile(), kResultSuccess);
  EXPECT_EQ(r->load(), kResultNothingFound);
  ASSERT_EQ(r->save(), kResultSuccess);
  ASSERT_EQ(r->deleteFile(), kResultSuccess);
  EXPECT_FALSE(zomtest::pathExists(vqbPath()));
}

TEST_F(InstallDataRecordTest, CopiesFilesByPattern) {
  const std::string from = folder("from");
  const std::string to = folder("to");
  put(from + "/a.vqu", "A");
  put(from + "/b.iv", "B");
  // The target already holds a file of the same name, so the copy has to overwrite it: "old"
  // becomes "A".
  put(to + "/a.vqu", "old");
  EXPECT_EQ(copyFilesByPattern(from.c_str(), to.c_str(), "*.vqu"), kResultSuccess);
  EXPECT_EQ(zomtest::readFile(to + "/a.vqu"), "A");
  EXPECT_FALSE(zomtest::pathExists(to + "/b.iv"));
  // A pattern that matches nothing is still a success; a source folder that does not exist gives
  // kResultFalse.
  EXPECT_EQ(copyFilesByPattern(from.c_str(), to.c_str(), "*.dic"), kResultSuccess);
  EXPECT_EQ(copyFilesByPattern(folder("none").c_str(), to.c_str(), "*.dic"), kResultFalse);
}

}  // namespace
