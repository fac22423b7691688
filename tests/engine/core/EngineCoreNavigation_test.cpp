// The core's navigation loader over data files written by the project's writer (tools/navi):
// the mode, the loader thread, the loaded flags, the selections and the frequency file.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "CoreFakes.h"
#include "engine/core/EngineCore.h"
#include "engine/core/PredictionCore.h"
#include "navi/NaviDataWriter.h"
#include "support/TempDir.h"

namespace {

constexpr uint8_t kKorean = 66;
constexpr uint8_t kJapanese = 67;
constexpr uint8_t kEnglish = 2;

// Turns a text list into the bytes of a data file, one name to a line. A failed parse or write is
// reported as a test failure, but the bytes are still returned, because a function with a result
// can use EXPECT only. The version goes into the head, from which the loader reads it back.
std::string image(bool japanese, const std::string& text, const std::string& version = "") {
  std::vector<uint8_t> bytes;
  std::string error;
  navifile::Head head;
  head.version = version;
  if (japanese) {
    std::vector<navifile::JapaneseName> names;
    EXPECT_TRUE(navifile::parseJapaneseText(text, &names, &error));
    EXPECT_TRUE(navifile::writeJapanese(head, names, &bytes, &error));
  } else {
    std::vector<navifile::KoreanName> names;
    EXPECT_TRUE(navifile::parseKoreanText(text, &names, &error));
    EXPECT_TRUE(navifile::writeKorean(head, names, &bytes, &error));
  }
  return std::string(bytes.begin(), bytes.end());
}

class CoreNavigationTest : public testing::Test {
 protected:
  void SetUp() override {
    dir_.write("appmapping.txt", "");
    std::filesystem::create_directories(dir_.path() / "Dictionaries");
    dictionaries_ = (dir_.path() / "Dictionaries").string();
    korean_ =
        dir_.write("NaviKoreanData.bin", image(false, "서울 역\n대한민국 서울\n", "K1")).string();
    japanese_ =
        dir_.write("NaviJapaneseData.bin", image(true, "とうきょう/東京 えき/駅\n")).string();
    EngineCreateSettings settings = coretest::creationSettings();
    // settings ends with this function, but the folder text is a member and lives on after the
    // initialisation.
    settings.folderPaths[0] = dictionaries_.c_str();
    ASSERT_EQ(core_.initialize(nullptr, dir_.path().c_str(), &settings), kResultSuccess);
  }
  void setLanguage(uint8_t id) {
    // Stored in a member first, so that the address passed to setLanguageList stays valid after
    // this call.
    language_ = id;
    ASSERT_EQ(core_.predictionCore()->setLanguageList(&language_, 1, 0), kResultSuccess);
  }
  // The result covers only what is known before the loader thread starts, such as a missing file.
  // Whether the content was accepted shows in loaded(), which is why the helper waits for the
  // loader before it returns.
  EngineResult load(const std::string& path, std::string* version = nullptr) {
    char* text = nullptr;
    uint16_t length = 0;
    const EngineResult result = core_.loadNaviDatabase(path.c_str(), &text, &length);
    // The size handed over holds the terminator too, as the command layer copies it.
    if (version != nullptr && text != nullptr && length > 0 && text[length - 1] == '\0')
      *version = std::string(text, length - 1);
    // The version text is handed to the caller, who releases it with free. It stays null when
    // nothing was handed over, and free accepts that.
    std::free(text);
    core_.waitForNaviLoader();
    return result;
  }
  uint8_t loaded() { return core_.predictionCore()->navigation().naviDatabaseLoaded(); }

  test::TempDir dir_;
  std::string dictionaries_, korean_, japanese_;
  EngineCore core_;
  uint8_t language_ = 0;
};

TEST_F(CoreNavigationTest, LoadsTheCurrentLanguagesListOnlyInNavigationMode) {
  // Success with a loaded flag of 0 is a valid outcome: the mode is off, the language has no list,
  // or the loader refused the file after the call had already answered.
  const struct {
    const char* what;
    uint8_t mode;
    uint8_t language;
    std::string path;
    EngineResult result;
    uint8_t loaded;
  } cases[] = {
      {"mode off does nothing", 0, kKorean, korean_, kResultSuccess, 0},
      {"a missing file", 1, kKorean, korean_ + ".gone", kResultNothingFound, 0},
      {"another language starts no loader", 1, kEnglish, korean_, kResultSuccess, 0},
      {"the other language's file fails on the loader", 1, kJapanese, korean_, kResultSuccess, 0},
      {"Korean", 1, kKorean, korean_, kResultSuccess, 1},
      {"Japanese", 1, kJapanese, japanese_, kResultSuccess, 1},
  };
  for (const auto& c : cases) {
    // Switching the mode off clears the list left by the row before, so the flag checked below
    // belongs to this row alone. The language is set before the mode comes on again, so it is in
    // place when the load picks its list.
    ASSERT_EQ(core_.setNaviState(0), kResultSuccess);
    setLanguage(c.language);
    ASSERT_EQ(core_.setNaviState(c.mode), kResultSuccess);
    EXPECT_EQ(load(c.path), c.result) << c.what;
    EXPECT_EQ(loaded(), c.loaded) << c.what;
  }
  // The mode is still on from the last row, so this is the answer to the null path and not the
  // early success of mode 0.
  EXPECT_EQ(core_.loadNaviDatabase(nullptr, nullptr, nullptr), kResultMissingObject);
}

TEST_F(CoreNavigationTest, ALoadedListStaysUntilTheModeGoesOff) {
  setLanguage(kKorean);
  ASSERT_EQ(core_.setNaviState(1), kResultSuccess);
  std::string version;
  ASSERT_EQ(load(korean_, &version), kResultSuccess);
  // "K1" was written into the head by image(); the helper has cut off the terminator that the
  // reported length includes.
  EXPECT_EQ(version, "K1");
  ASSERT_EQ(loaded(), 1);
  // A second request for the loaded language reads nothing, not even a damaged file.
  dir_.write("NaviKoreanData.bin", "damaged");
  EXPECT_EQ(load(korean_), kResultSuccess);
  EXPECT_EQ(loaded(), 1);
  // Off clears the list; on again does not reload it.
  ASSERT_EQ(core_.setNaviState(0), kResultSuccess);
  EXPECT_EQ(loaded(), 0);
  ASSERT_EQ(core_.setNaviState(1), kResultSuccess);
  EXPECT_EQ(loaded(), 0);
}

TEST_F(CoreNavigationTest, SelectionsAreLearnedAndSavedInTheFrequencyFile) {
  setLanguage(kKorean);
  ASSERT_EQ(core_.setNaviState(1), kResultSuccess);
  ASSERT_EQ(load(korean_), kResultSuccess);
  int32_t seoul = -1;
  // A second database reads the same file just to learn the id of the name, so the test does not
  // rely on a fixed number. The name is looked up by its jamo, not by its syllables.
  NaviWordDatabase database;
  ASSERT_EQ(database.loadKorean(korean_.c_str()), kResultSuccess);
  ASSERT_EQ(database.koreanWordId(navifile::jamoOf(u"서울").c_str(), &seoul), kResultSuccess);
  ASSERT_EQ(core_.addNaviSelection(static_cast<uint32_t>(seoul), u"서울"), kResultSuccess);
  ASSERT_EQ(core_.predictionCore()->navigation().saveNaviFrequencies(dictionaries_.c_str()),
            kResultSuccess);
  const std::string saved =
      test::readFile(std::filesystem::path(dictionaries_) / "NaviKoreanFreq.bin");
  // One selection gives a file of 10 bytes. Byte 4 is compared with the low byte of the id, and
  // the 1 at byte 8 matches the single selection made.
  ASSERT_EQ(saved.size(), 10u);
  EXPECT_EQ(static_cast<uint8_t>(saved[0]), 1);
  EXPECT_EQ(static_cast<uint8_t>(saved[4]), static_cast<uint8_t>(seoul));
  EXPECT_EQ(static_cast<uint8_t>(saved[8]), 1);
  // Outside navigation mode selections are not recorded.
  ASSERT_EQ(core_.setNaviState(0), kResultSuccess);
  // With the mode off the three calls still answer success, so callers need not check the mode
  // first.
  EXPECT_EQ(core_.addNaviSelection(0, u"역"), kResultSuccess);
  EXPECT_EQ(core_.removeLastNaviCharacter(), kResultSuccess);
  EXPECT_EQ(core_.clearNaviEntries(), kResultSuccess);
}

// Selections, learning and saving go on while the loader fills the tables; the destructor waits
// for a loader still running. Run under the thread sanitizer by scripts/tsan.sh.
TEST_F(CoreNavigationTest, SelectionsAndLearningRunWhileTheLoaderFills) {
  std::string names;
  for (int i = 0; i < 3000; ++i) {
    std::string word;
    // Gives 3000 different names: the second syllable runs from U+AC00 to U+B7B7, which stays
    // inside the block of Hangul syllables. The length of the list keeps the loader busy while the
    // loop below runs.
    ASSERT_TRUE(navifile::toUtf8(std::u16string{u'서', static_cast<char16_t>(0xAC00 + i)}, &word));
    names += word + " 역\n";
  }
  const std::string big = dir_.write("Big.bin", image(false, names)).string();
  setLanguage(kKorean);
  ASSERT_EQ(core_.setNaviState(1), kResultSuccess);
  // Called directly, because the load() helper would wait for the loader and leave nothing running
  // beside the loop. The version is not wanted, so both outputs are null.
  ASSERT_EQ(core_.loadNaviDatabase(big.c_str(), nullptr, nullptr), kResultSuccess);
  // The results are not checked, since they may depend on how far the loader has come. What counts
  // is that adding, removing, saving and clearing overlap with the filling of the tables.
  for (int i = 0; i < 200; ++i) {
    core_.addNaviSelection(static_cast<uint32_t>(i % 7), u"서울");
    core_.removeLastNaviCharacter();
    core_.predictionCore()->navigation().saveNaviFrequencies(dictionaries_.c_str());
    core_.clearNaviEntries();
  }
  // The flag is read only after the wait; before it, the loader may not have finished.
  core_.waitForNaviLoader();
  EXPECT_EQ(loaded(), 1);
  ASSERT_EQ(core_.loadNaviDatabase(big.c_str(), nullptr, nullptr), kResultSuccess);
  {
    // A second core is destroyed while its loader may still run.
    EngineCore other;
    EngineCreateSettings settings = coretest::creationSettings();
    ASSERT_EQ(other.initialize(nullptr, dir_.path().c_str(), &settings), kResultSuccess);
    other.predictionCore()->setLanguageList(&language_, 1, 0);
    ASSERT_EQ(other.setNaviState(1), kResultSuccess);
    // There is no wait after this call, so the end of the block destroys the core right after the
    // loader was started, and the destructor has to wait for it.
    ASSERT_EQ(other.loadNaviDatabase(big.c_str(), nullptr, nullptr), kResultSuccess);
  }
}

}  // namespace
