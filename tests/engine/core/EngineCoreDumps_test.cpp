// The engine core's debug dumps over the dictionary set of a data folder with two dictionaries
// of the project's writer, and the context caches the core's dictionary manager holds for them.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

#include "CoreFakes.h"
#include "engine/core/EngineCore.h"
#include "engine/core/PredictionCore.h"
#include "engine/dictionary/DictionaryDumps.h"
#include "engine/dictionary/DictionaryManager.h"
#include "engine/install/DictionarySetFixtures.h"
#include "support/MemoryDictionary.h"

namespace {

// Opens a folder of two dictionaries through the core, has the core write its tab-separated dumps
// and compares the resulting files. The fixture gives each test the same start: the core is
// initialised, its dictionary set is pointed at the folder and opened, and an empty output folder
// is made. Context caches take a longer path: a cache file is saved, opened by the core's
// dictionary manager, given counts there and then dumped. Which caches reach a file depends on the
// dictionaries open in the set, not only on what the manager holds.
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
    // Borrowed from the core: the fixture never frees it, and the tests use it only while core_ is
    // alive.
    set_ = core_.predictionCore()->dictionarySetManager();
    ASSERT_NE(set_, nullptr);
    ASSERT_EQ(set_->setDataFolder(data_.path().c_str(), 0, 1), kResultSuccess);
    ASSERT_EQ(set_->openAllDictionaries(), kResultSuccess);
    // dumpDictionaries fails when its folder is missing, so the folder is made before a test
    // starts.
    std::filesystem::create_directories(out());
  }
  std::string out() const { return data_.path() + "/out"; }

  DictionaryInfo* record(const char* name) {
    std::vector<DictionaryInfo*> records;
    EXPECT_EQ(set_->listDictionaries(&records), kResultSuccess);
    for (DictionaryInfo* r : records) {
      // Compares the name the record carries at this moment, so a renamed record has to be looked
      // up under its new name.
      if (std::string(r->name.cStr()) == name) return r;
    }
    ADD_FAILURE() << name;
    return nullptr;
  }

  // An empty pair cache of the dictionary, written to a file and opened by the core's manager.
  void addPairCache(DictionaryBase* dictionary, uint8_t id) {
    // The id is part of the file name, so caches of two dictionaries in one test get separate
    // files.
    const std::string file = data_.path() + "/pairs_" + std::to_string(id) + ".vqc";
    ContextCache cache(nullptr, id, 0, kContextKindPairs);
    ASSERT_EQ(cache.initFollowerStore(dictionary, 0), kResultSuccess);
    ASSERT_EQ(cache.saveAs(file.c_str(), 0), kResultSuccess);
    const uint8_t* first = nullptr;
    const uint8_t* third = nullptr;
    uint16_t second = 0;
    uint8_t status = 0;
    ASSERT_EQ(core_.dictionaryManager()->openContextFile(file.c_str(), dictionary, &first, &second,
                                                         &third, &status),
              kResultSuccess);
  }

  settest::DataFolder data_;
  EngineCreateSettings settings_ = coretest::creationSettings();
  // Outlives the core, whose manager lists it.
  test::MemoryDictionary german_{5};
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
  // Word ids hold the dictionary id above the low 24 bits: 2 * 16777216 + 1 = 33554433 is word 1
  // of dictionary 2, and 5 * 16777216 + 1 = 83886081 is word 1 of dictionary 5. The last summary
  // column is the position set by the order above, hence 2 for English and 1 for German.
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
    // The file is read in binary and getline drops only the "\n", so the "\r" of the line end is
    // still there to compare.
    EXPECT_EQ(secondLine(out() + "/" + c.name + "_dict.tab"), std::string(c.summary) + "\r")
        << c.name;
    // rfind from position 0 can match only at the start, so this is a prefix test and later
    // columns are left unchecked.
    EXPECT_EQ(secondLine(out() + "/" + c.name + "_entry.tab").rfind(c.firstEntry, 0), 0u) << c.name;
  }
}

TEST_F(CoreDumpTest, KeyMapAndContextCaches) {
  ASSERT_EQ(core_.dumpKeyMap(out().c_str()), kResultSuccess);
  EXPECT_TRUE(std::filesystem::exists(out() + "/keymap.tab"));
  EXPECT_EQ(core_.dumpContextCaches(out().c_str()), kResultSuccess) << "no cache: no file";
  // The key map is the one file in the folder, so the context dump before this added nothing.
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(out()), {}), 1);
  EXPECT_EQ(core_.dumpDictionaries((out() + "/missing").c_str()) == kResultSuccess, false)
      << "a folder that cannot take the files fails the dump";
}

// One file per cache of every open dictionary: German is closed in the set, so the cache the
// manager still holds for its id is left out.
TEST_F(CoreDumpTest, ContextCachesOfTheOpenDictionaries) {
  addPairCache(record("engUS")->dictionary.get(), 2);
  ASSERT_EQ(set_->closeDictionaryByName("deuDE"), kResultSuccess);
  // The set's own German dictionary is closed by now, so a separate one with the same id 5 backs
  // this cache.
  addPairCache(&german_, 5);
  DictionaryManager* manager = core_.dictionaryManager();
  ASSERT_EQ(
      manager->updatePairCount(makeWordId(1, 2), makeWordId(3, 2), 1, kContextKindPairs, 4, 0),
      kResultSuccess);
  // German gets a count as well, so its missing file below cannot be put down to an empty cache.
  ASSERT_EQ(
      manager->updatePairCount(makeWordId(1, 5), makeWordId(2, 5), 1, kContextKindPairs, 4, 0),
      kResultSuccess);
  ASSERT_EQ(core_.dumpContextCaches(out().c_str()), kResultSuccess);
  // Compares the whole file byte for byte, including the UTF-8 mark and the line ends. The row is
  // the pair counted above: 33554433 and 33554435 are words 1 and 3 of dictionary 2, with
  // frequency 4.
  EXPECT_EQ(zomtest::readFile(out() + "/engUS_context_1.tab"),
            "\xEF\xBB\xBF"
            "AppCtxt\tEntry\tEntryDict\tAssocEntry\tAssocDict\tFrequency\tLevel\r\n"
            "1\t33554433\t2\t33554435\t2\t4\t2\r\n");
  EXPECT_FALSE(std::filesystem::exists(out() + "/deuDE_context_1.tab"));
}

TEST_F(CoreDumpTest, ContextDumpRefusesARecordNameLeadingOutOfTheFolder) {
  addPairCache(record("engUS")->dictionary.get(), 2);
  for (const char* name : {"../engUS", "sub/engUS", "sub\\engUS"}) {
    ASSERT_TRUE(record("engUS")->name.assign(name));
    EXPECT_EQ(core_.dumpContextCaches(out().c_str()), kDumpBadName) << name;
    // The record is found under the bad name and renamed back, because the next round looks for
    // "engUS" again.
    ASSERT_TRUE(record(name)->name.assign("engUS"));
  }
  // This is where "../engUS" would have landed: one level above the output folder.
  EXPECT_FALSE(std::filesystem::exists(data_.path() + "/engUS_context_1.tab"));
  EXPECT_TRUE(std::filesystem::is_empty(out()));
}

}  // namespace
