// The engine core's debug dumps over the dictionary set of a data folder with two dictionaries
// of the project's writer.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "CoreFakes.h"
#include "engine/core/EngineCore.h"
#include "engine/core/PredictionCore.h"
#include "engine/install/DictionarySetFixtures.h"

namespace {

std::string secondLine(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::string line;
  std::getline(in, line);
  std::getline(in, line);
  return line;
}

class CoreDumpTest : public testing::Test {
 protected:
  void SetUp() override {
    zomtest::writeFile(data_.path() + "/appmapping.txt", "default:sms\n");
    data_.writeDictionaries({{"engUS", 2}, {"deuDE", 5, u"deuDE", {u"der", u"die"}}});
    ASSERT_EQ(core_.initialize(nullptr, (data_.path() + "/").c_str(), &settings_), kResultSuccess);
    set_ = core_.predictionCore()->dictionarySetManager();
    ASSERT_NE(set_, nullptr);
    ASSERT_EQ(set_->setDataFolder(data_.path().c_str(), 0, 1), kResultSuccess);
    ASSERT_EQ(set_->openAllDictionaries(), kResultSuccess);
    std::filesystem::create_directories(out());
  }
  std::string out() const { return data_.path() + "/out"; }

  settest::DataFolder data_;
  EngineCreateSettings settings_ = coretest::creationSettings();
  EngineCore core_;
  DictionarySetManager* set_ = nullptr;
};

TEST_F(CoreDumpTest, EveryOpenDictionaryOfTheSetIsDumped) {
  // German first in the profile order, English after it: positions 1 and 2.
  DictionaryListRecord order[1] = {};
  order[0].dictionaryId = 5;
  ASSERT_EQ(set_->setProfileOrder(order, 1), kResultSuccess);
  ASSERT_EQ(core_.dumpDictionaries(out().c_str()), kResultSuccess);
  ASSERT_EQ(core_.dumpDictionaryEntries(out().c_str()), kResultSuccess);
  const struct {
    const char* name;
    const char* summary;
    const char* firstEntry;
  } cases[] = {
      {"engUS", "2\tengUS.vqd\tTest words\tengUS\t7\t5\t0\t0\t0\t2",
       "33554433\t2\t1\t0\t0\t5\tabout"},
      {"deuDE", "5\tdeuDE.vqd\tTest words\tdeuDE\t7\t2\t0\t0\t0\t1",
       "83886081\t5\t1\t0\t0\t3\tder"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(secondLine(out() + "/" + c.name + "_dict.tab"), std::string(c.summary) + "\r")
        << c.name;
    EXPECT_EQ(secondLine(out() + "/" + c.name + "_entry.tab").rfind(c.firstEntry, 0), 0u) << c.name;
  }
}

TEST_F(CoreDumpTest, KeyMapAndContextCaches) {
  ASSERT_EQ(core_.dumpKeyMap(out().c_str()), kResultSuccess);
  EXPECT_TRUE(std::filesystem::exists(out() + "/keymap.tab"));
  EXPECT_EQ(core_.dumpContextCaches(out().c_str()), kResultNoHandler);
  EXPECT_EQ(core_.dumpDictionaries((out() + "/missing").c_str()) == kResultSuccess, false)
      << "a folder that cannot take the files fails the dump";
}

}  // namespace
