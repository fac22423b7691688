// A damaged file in the data folder costs at most what it held: whatever the damage, the service
// starts on the real engine, every language initialises and types, the learning of the other files
// is still there, the damaged bytes are kept aside and the log names the file.
#include <gtest/gtest.h>

#include <algorithm>
#include <csignal>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "EngineServiceTest.h"

namespace {

namespace fs = std::filesystem;

using Bytes = std::vector<char>;

Bytes readBytes(const fs::path& file) {
  std::ifstream in(file, std::ios::binary);
  return Bytes(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

void writeBytes(const fs::path& file, const Bytes& bytes) {
  std::ofstream out(file, std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

struct Damage {
  const char* name;
  void (*apply)(Bytes& bytes);
};

const Damage kDamages[] = {
    {"cut to nothing", [](Bytes& bytes) { bytes.clear(); }},
    {"cut to half", [](Bytes& bytes) { bytes.resize(bytes.size() / 2); }},
    {"header flipped",
     [](Bytes& bytes) {
       for (size_t i = 0; i < 8 && i < bytes.size(); ++i) bytes[i] = static_cast<char>(~bytes[i]);
     }},
    {"middle flipped",
     [](Bytes& bytes) {
       for (size_t i = bytes.size() / 2; i < bytes.size() / 2 + 8 && i < bytes.size(); ++i)
         bytes[i] = static_cast<char>(~bytes[i]);
     }},
    {"random bytes",
     [](Bytes& bytes) {
       uint32_t state = 2463534242u;
       for (char& byte : bytes) {
         state ^= state << 13;
         state ^= state >> 17;
         state ^= state << 5;
         byte = static_cast<char>(state);
       }
     }},
};

struct DataFile {
  const char* path;       // under the data folder
  bool holdsTheUserWord;  // the English word the user taught lives in it
  bool settings = false;  // read as text: every damage shows
};

// Every kind of file the engine reads from the data folder and writes back: the context caches
// of the dictionaries (shipped and learned, words, pairs and triples), the user's own context, the
// user dictionary with the learned words, and the settings.
void PrintTo(const DataFile& file, std::ostream* out) { *out << file.path; }

const DataFile kFiles[] = {
    {"Context/korKR_2.vqc", false},      {"Context/jpnjp_1.vqc", false},
    {"Context/chitw_0.vqc", false},      {"Context/engUS_1.vqc", false},
    {"Context/User_0.vqc", false},       {"Dictionaries/User.vqu", true},
    {"ConfigSettings.dat", false, true},
};

// Everything the data folder's user files hold after the teaching below, kept to lay back before
// each damage.
const char* const kWrittenFolders[] = {"Context", "Dictionaries"};

const std::string kUserWord = "zzzq";

class DamagedDataFilesTest : public test::EngineServiceTest,
                             public ::testing::WithParamInterface<DataFile> {
 protected:
  void pickFirst(const std::vector<std::string>& keys) {
    repliesTo("clear");
    type(keys);
    ASSERT_FALSE(candidates().empty());
    ASSERT_EQ(repliesTo("selectCandidate 0"),
              (Lines{"selectedCandidate (2014): index=0 result=0"}));
  }

  // A pick in each language, so that every file below holds learning of the user's.
  void teach() {
    initialize(3);
    ASSERT_NO_FATAL_FAILURE(pickFirst(test::characters(kUserWord)));
    initialize(0);
    ASSERT_NO_FATAL_FAILURE(pickFirst({"ㄇ", "ㄚ", "ˇ"}));
    initialize(1);
    ASSERT_NO_FATAL_FAILURE(pickFirst(test::characters("かえる")));
    initialize(2);
    ASSERT_NO_FATAL_FAILURE(pickFirst(test::characters("ㅎㅏㄴ")));
    repliesTo("clear");
    ASSERT_EQ(service_->stop(SIGTERM, "IME - Stopped"), 0);
    fs::create_directories(taught_);
    for (const char* folder : kWrittenFolders)
      fs::copy(dataDir() / folder, taught_ / folder, fs::copy_options::recursive);
    fs::copy(dataDir() / "ConfigSettings.dat", taught_ / "ConfigSettings.dat");
  }

  void layBackTaughtFiles() {
    for (const char* folder : kWrittenFolders) {
      fs::remove_all(dataDir() / folder);
      fs::copy(taught_ / folder, dataDir() / folder, fs::copy_options::recursive);
    }
    fs::copy(taught_ / "ConfigSettings.dat", dataDir() / "ConfigSettings.dat",
             fs::copy_options::overwrite_existing);
  }

  // Each language initialises and converts what is typed in it.
  void expectEveryLanguageTypes() {
    const struct {
      int language;
      std::vector<std::string> keys;
    } languages[] = {{0, {"ㄇ", "ㄚ", "ˇ"}}, {1, {"か"}}, {2, {"ㅎ", "ㅏ"}}, {3, {"h", "i"}}};
    for (const auto& l : languages) {
      SCOPED_TRACE("language " + std::to_string(l.language));
      initialize(l.language);
      type(l.keys);
      EXPECT_FALSE(candidates().empty());
      repliesTo("clear");
    }
  }

  bool logNames(const std::string& file) const {
    const std::vector<test::ServiceLogLine> lines = service_->lines();
    return std::any_of(lines.begin(), lines.end(), [&](const test::ServiceLogLine& line) {
      return line.text.find(file) != std::string::npos;
    });
  }

  fs::path taught_ = root_.path() / "taught";
};

TEST_P(DamagedDataFilesTest, ADamagedFileCostsAtMostWhatItHeld) {
  const DataFile& file = GetParam();
  ASSERT_NO_FATAL_FAILURE(teach());
  const fs::path target = dataDir() / file.path;
  const std::string name = target.filename().string();
  for (const Damage& damage : kDamages) {
    SCOPED_TRACE(std::string(file.path) + ", " + damage.name);
    layBackTaughtFiles();
    Bytes bytes = readBytes(target);
    ASSERT_FALSE(bytes.empty());
    damage.apply(bytes);
    writeBytes(target, bytes);

    startService();
    ASSERT_TRUE(service_->waitForLine("[IME-ASIA][IME-CALL] IMELib_CreateFramework"));
    EXPECT_TRUE(service_->waitForLine("[IME-ASIA][IME-CALL] IMELib_CreateFramework 0",
                                      std::chrono::milliseconds(0)))
        << "the engine is created on the damaged folder";
    EXPECT_NO_FATAL_FAILURE(expectEveryLanguageTypes());
    if (!file.holdsTheUserWord) {
      initialize(3);
      type(test::characters("zzz"));
      const std::vector<std::string> words = candidates();
      // Offered capitalised or not, as the start of a sentence asks.
      EXPECT_TRUE(std::any_of(words.begin(), words.end(),
                              [](const std::string& w) { return w == kUserWord || w == "Zzzq"; }))
          << "the word the user taught stays: " << ::testing::PrintToString(words);
    }
    // A context cache is checked whole, so any damage sets it aside; the other files are set aside
    // when what they hold does not read.
    const bool setAside = fs::exists(target.string() + ".damaged");
    if (target.parent_path().filename() == "Context") {
      EXPECT_TRUE(setAside);
    }
    if (setAside) {
      EXPECT_EQ(readBytes(target.string() + ".damaged"), bytes) << "the damaged bytes are kept";
    }
    // A change that still reads as a whole file (a flipped byte in a word's text) is no damage the
    // reader can see.
    if (setAside || file.settings) {
      EXPECT_TRUE(logNames(name)) << "the log names the damaged file";
    }
    ASSERT_EQ(service_->stop(SIGTERM, "IME - Stopped"), 0);
    fs::remove(target.string() + ".damaged");
  }
}

INSTANTIATE_TEST_SUITE_P(EveryKindOfDataFile, DamagedDataFilesTest, ::testing::ValuesIn(kFiles),
                         [](const ::testing::TestParamInfo<DataFile>& info) {
                           std::string name = info.param.path;
                           std::replace_if(
                               name.begin(), name.end(),
                               [](char c) { return !std::isalnum(static_cast<unsigned char>(c)); },
                               '_');
                           return name;
                         });

}  // namespace
