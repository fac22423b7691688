// Moving and copying a dictionary's files between two folders: the dictionary file, its
// companion files and the per-input-method files.
#include <gtest/gtest.h>

#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include "engine/install/DictionarySetFixtures.h"

namespace {

using Names = std::set<std::string>;

// Runs a dictionary set manager's file transfers between two temporary folders and checks the
// result code together with the names or contents that end up on each side. No data folder is set
// on the manager: each call is given its source and target folders. Tests fill the folders through
// put, call a transfer and compare what is there afterwards. Later calls in a test often build on
// files that earlier ones left, so their order matters.
class TransfersTest : public testing::Test {
 protected:
  void put(const zomtest::TempDir& dir, const Names& names, const std::string& contents = "x") {
    for (const std::string& name : names) zomtest::writeFile(dir / name, contents);
  }
  static Names namesIn(const zomtest::TempDir& dir) {
    Names names;
    for (const auto& entry : std::filesystem::directory_iterator(dir.path())) {
      names.insert(entry.path().filename().string());
    }
    return names;
  }
  const char* from() const { return from_.path().c_str(); }
  const char* to() const { return to_.path().c_str(); }

  // Members are built in this order and destroyed in reverse, so the system context exists before
  // the manager and outlives it.
  zomtest::ScopedSystemContext context_;
  zomtest::TempDir from_;
  zomtest::TempDir to_;
  DictionarySetManager manager_;
};

TEST_F(TransfersTest, NumberedUserDictionariesByMaskAndDataVersion) {
  struct Case {
    const char* name;
    Names present;
    uint16_t mask;
    uint16_t dataVersion;
    EngineResult result;
    Names moved;
  };
  const Names zhuyin = {"engUS_ZY1.dic", "engUS_ZY2.dic", "engUS_ZY3.dic", "engUS_ZY4.dic",
                        "engUS_ZY5.dic"};
  // Mask 4 selects the ZY files and mask 2 the PY files; bit 1 selects none, so mask 3 moves the
  // PY files alone. Data version 1 covers four numbered files, version 2 five. The walk goes up
  // from 1 and stops at the first gap: with file 3 missing, 1 and 2 stay moved, 4 is not reached
  // and the result is kResultNothingFound.
  const std::vector<Case> cases = {
      {"version 1 moves four",
       zhuyin,
       4,
       1,
       kResultSuccess,
       {"engUS_ZY1.dic", "engUS_ZY2.dic", "engUS_ZY3.dic", "engUS_ZY4.dic"}},
      {"later versions move five", zhuyin, 4, 2, kResultSuccess, zhuyin},
      {"a missing file ends the walk",
       {"engUS_ZY1.dic", "engUS_ZY2.dic", "engUS_ZY4.dic"},
       4,
       1,
       kResultNothingFound,
       {"engUS_ZY1.dic", "engUS_ZY2.dic"}},
      {"mask 1 moves nothing", zhuyin, 1, 1, kResultSuccess, {}},
      {"mask 3 takes the Pinyin files",
       {"engUS_PY1.dic", "engUS_PY2.dic", "engUS_PY3.dic", "engUS_PY4.dic", "engUS_ZY1.dic"},
       3,
       1,
       kResultSuccess,
       {"engUS_PY1.dic", "engUS_PY2.dic", "engUS_PY3.dic", "engUS_PY4.dic"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    zomtest::TempDir from;
    zomtest::TempDir to;
    put(from, c.present);
    EXPECT_EQ(manager_.moveInputMethodDictionaries("engUS", from.path().c_str(), to.path().c_str(),
                                                   c.mask, c.dataVersion),
              c.result);
    EXPECT_EQ(namesIn(to), c.moved);
  }
}

TEST_F(TransfersTest, AFailedMoveIsTheAnswerEvenWhenLaterFilesMove) {
  put(from_, {"engUS_ZY1.dic", "engUS_ZY2.dic", "engUS_ZY3.dic", "engUS_ZY4.dic", "engUS_PY.iv",
              "engUS_ZY.iv"});
  // A folder in the first target's place: that move fails, the others go through.
  std::filesystem::create_directories(to_ / "engUS_ZY1.dic/inside");
  std::filesystem::create_directories(to_ / "engUS_PY.iv/inside");
  // Unlike a missing source, a failed move does not end the walk: file 1 fails, file 4 still
  // arrives, and the later successes do not overwrite the failure in the result.
  EXPECT_NE(manager_.moveInputMethodDictionaries("engUS", from(), to(), 4, 1), kResultSuccess);
  EXPECT_TRUE(zomtest::pathExists(to_ / "engUS_ZY4.dic"));
  EXPECT_NE(manager_.moveInputMethodIndexes("engUS", from(), to(), 6), kResultSuccess);
  EXPECT_TRUE(zomtest::pathExists(to_ / "engUS_ZY.iv"));
}

TEST_F(TransfersTest, IndexFilesMoveOverAndCopyBesideExistingOnes) {
  put(from_, {"chitw_PY.iv", "chitw_ZY.iv"}, "new");
  put(to_, {"chitw_PY.iv"}, "old");
  // A copy does not overwrite: mask 2 meets the old chitw_PY.iv, fails and leaves its contents.
  // Mask 4 then succeeds because no chitw_ZY.iv is there yet.
  EXPECT_NE(manager_.copyInputMethodIndexes("chitw", from(), to(), 2), kResultSuccess);
  EXPECT_EQ(zomtest::readFile(to_ / "chitw_PY.iv"), "old");
  EXPECT_EQ(manager_.copyInputMethodIndexes("chitw", from(), to(), 4), kResultSuccess);
  // A move does replace: both targets exist by now, one old and one just copied, and both sources
  // are gone afterwards.
  EXPECT_EQ(manager_.moveInputMethodIndexes("chitw", from(), to(), 6), kResultSuccess);
  EXPECT_EQ(zomtest::readFile(to_ / "chitw_PY.iv"), "new");
  EXPECT_EQ(namesIn(from_), Names{});
  // With the source folder empty, mask 8 answers kResultNothingFound, while mask 1 asks for no
  // file and so succeeds.
  EXPECT_EQ(manager_.moveInputMethodIndexes("chitw", from(), to(), 8), kResultNothingFound);
  EXPECT_EQ(manager_.moveInputMethodIndexes("chitw", from(), to(), 1), kResultSuccess);
}

TEST_F(TransfersTest, CompanionFilesBelongToTheirOwnName) {
  put(from_,
      {"engUS.vqn", "engUS.vqn.src", "engUS_qwerty001.vqn", "engUSx.vqn", "eng.vqn",
       "eng_azerty.vqn", "engUS.itn"},
      "new");
  put(to_, {"engUS.vqn"}, "old");
  ASSERT_EQ(manager_.moveCorrectionFiles("eng", from(), to()), kResultSuccess);
  // In a companion's name a dot or an underscore follows the dictionary name directly. So eng
  // takes eng.vqn and eng_azerty.vqn but not engUS.vqn; the one seen here is still the old file
  // put into the target.
  EXPECT_EQ(namesIn(to_), (Names{"eng.vqn", "eng_azerty.vqn", "engUS.vqn"}));
  ASSERT_EQ(manager_.moveCorrectionFiles("engUS", from(), to()), kResultSuccess);
  EXPECT_EQ(namesIn(to_), (Names{"eng.vqn", "eng_azerty.vqn", "engUS.vqn", "engUS.vqn.src",
                                 "engUS_qwerty001.vqn"}));
  EXPECT_EQ(zomtest::readFile(to_ / "engUS.vqn"), "new");
  EXPECT_EQ(namesIn(from_), (Names{"engUS.itn", "engUSx.vqn"}));
  // Deleting eng's files leaves engUS's.
  ASSERT_EQ(manager_.transferCorrectionFiles(to(), nullptr, "eng", 1, 0), kResultSuccess);
  EXPECT_EQ(namesIn(to_), (Names{"engUS.vqn", "engUS.vqn.src", "engUS_qwerty001.vqn"}));
  // No matching file is a success here, unlike in the moves by mask.
  EXPECT_EQ(manager_.moveCorrectionFiles("none", from(), to()), kResultSuccess);
}

TEST_F(TransfersTest, CopiesPrefixIndexesAndMovesTransliterationTables) {
  put(from_, {"chitw_ZY.itn", "chitw_PY.itn", "chitw.trn", "chitwan.itn"});
  ASSERT_EQ(manager_.copyItnFiles("chitw", from(), to()), kResultSuccess);
  EXPECT_EQ(namesIn(to_), (Names{"chitw_PY.itn", "chitw_ZY.itn"}));
  ASSERT_EQ(manager_.moveTrnFiles("chitw", from(), to()), kResultSuccess);
  EXPECT_TRUE(zomtest::pathExists(to_ / "chitw.trn"));
  EXPECT_FALSE(zomtest::pathExists(from_ / "chitw.trn"));
}

TEST_F(TransfersTest, DictionaryFileMovesNeverReplace) {
  put(from_, {"engUS.vqd", "engUK.vqd"}, "new");
  put(to_, {"engUS.vqd"}, "old");
  // Dictionary files behave the other way round from index files: the move refuses an existing
  // target and changes neither file, and the copy overwrites it.
  EXPECT_NE(manager_.moveDictionaryFile("engUS", from(), to()), kResultSuccess);
  EXPECT_EQ(zomtest::readFile(from_ / "engUS.vqd"), "new");
  EXPECT_EQ(zomtest::readFile(to_ / "engUS.vqd"), "old");
  EXPECT_EQ(manager_.copyDictionaryFile("engUS", from(), to()), kResultSuccess);
  EXPECT_EQ(zomtest::readFile(to_ / "engUS.vqd"), "new");
  EXPECT_EQ(manager_.moveDictionaryFile("engUK", from(), to()), kResultSuccess);
  EXPECT_FALSE(zomtest::pathExists(from_ / "engUK.vqd"));
  // The folders are swapped: engUK.vqd now lies in to(), so it is copied back from there under the
  // new extension.
  EXPECT_EQ(manager_.copyFileWithExtensions("engUK", to(), ".vqd", from(), ".bak"), kResultSuccess);
  EXPECT_TRUE(zomtest::pathExists(from_ / "engUK.bak"));

  const std::string longName(4100, 'n');
  const struct {
    const char* name;
    const char* from;
    EngineResult result;
  } refused[] = {{"engFR", from(), kResultNothingFound},
                 {nullptr, from(), kResultMissingObject},
                 {"engUS", "", kResultBadArgument},
                 {longName.c_str(), from(), kResultPathTooLong}};
  // No .itn file exists for any row, so the results of the last two show that the folder and the
  // path length are checked before the file is looked for.
  for (const auto& c : refused) {
    EXPECT_EQ(manager_.moveItnFile(c.name, c.from, to()), c.result);
  }
}

}  // namespace
