// The core's copy of the creation settings: what is kept, what is refused, and that a refused or
// failed copy leaves nothing half-made.
#include "engine/core/CoreSettings.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "CoreFakes.h"

namespace {

using coretest::creationSettings;

// Runs copyCoreSettings on variations of one complete source record and checks the resulting
// CoreSettings field by field. The fixture's settings_ is reset before and after each test,
// because the copy holds strings of its own. Within a test the same settings_ is often copied into
// again, so the tests also cover replacing an earlier copy. A refused record leaves that earlier
// copy in place, while an allocation failing midway clears it.
class CoreSettingsTest : public testing::Test {
 protected:
  void SetUp() override { resetCoreSettings(&settings_); }
  void TearDown() override { resetCoreSettings(&settings_); }
  CoreSettings settings_ = {};
};

TEST_F(CoreSettingsTest, AFullRecordIsCopied) {
  const EngineCreateSettings source = creationSettings();
  ASSERT_EQ(copyCoreSettings(&settings_, source), kResultSuccess);
  EXPECT_EQ(settings_.version, 5u);
  EXPECT_EQ(std::u16string(settings_.primaryLanguage, 5), u"zh-TW");
  EXPECT_EQ(std::string(settings_.keyMapFolder), "/data/Lang");
  EXPECT_NE(settings_.keyMapFolder, source.keyMapFolder) << "a copy of its own";
  EXPECT_EQ(std::string(settings_.folderSet.paths[0]), "/data/Dictionaries");
  // Only folders 0 and 3 are set in the source; an unset folder stays null in the copy and the
  // later ones keep their index.
  EXPECT_EQ(settings_.folderSet.paths[1], nullptr);
  EXPECT_EQ(std::string(settings_.folderSet.paths[3]), "/data/Lang");
  EXPECT_EQ(settings_.installKind, 8);
  EXPECT_EQ(settings_.keyMapVariant, 2);
  EXPECT_EQ(settings_.flatLayout, 1u);
  ASSERT_EQ(settings_.extraLanguageCount, 2);
  // Two codes of five units each lie back to back without a separator, hence 10 units for a count
  // of 2.
  EXPECT_EQ(std::u16string(settings_.extraLanguages, 10), u"en-USja-JP");
  EXPECT_EQ(std::string(settings_.vendorText), "ZOM") << "read no further than its value";
  EXPECT_EQ(settings_.vendorValue, 3u);
  EXPECT_EQ(std::string(settings_.deviceText), "smartphone");
}

TEST_F(CoreSettingsTest, RefusedRecordsLeaveTheCopyAlone) {
  // A good copy comes first so that each refusal below has something to destroy: arguments must be
  // checked before the old copy is released.
  ASSERT_EQ(copyCoreSettings(&settings_, creationSettings()), kResultSuccess);
  struct Case {
    const char* name;
    void (*spoil)(EngineCreateSettings*);
    EngineResult result;
  } cases[] = {
      {"no key-map folder", [](EngineCreateSettings* s) { s->keyMapFolder = nullptr; },
       kResultMissingObject},
      {"version 6", [](EngineCreateSettings* s) { s->version = 6; }, kResultBadArgument},
      {"extra languages without their codes",
       [](EngineCreateSettings* s) { s->extraLanguages = nullptr; }, kResultBadArgument},
  };
  for (const Case& c : cases) {
    EngineCreateSettings source = creationSettings();
    c.spoil(&source);
    EXPECT_EQ(copyCoreSettings(&settings_, source), c.result) << c.name;
    // In the first row the source has no folder at all, so this text can only come from the copy
    // made before the loop.
    EXPECT_EQ(std::string(settings_.keyMapFolder), "/data/Lang") << c.name;
  }
}

TEST_F(CoreSettingsTest, TheCustomKeyMapName) {
  struct Case {
    const char* name;
    uint32_t version;
    std::string text;
    uint64_t length;
    std::string kept;
    // Text and length are checked apart because they can differ: with version 5 and a length of 6,
    // "qwertz_de" is kept whole beside the length 6.
    uint64_t keptLength;
  } cases[] = {
      {"version 2: five bytes", 2, "qwertz_de", 9, "qwert", 5},
      {"version 5: the length given", 5, "qwertz_de", 6, "qwertz_de", 6},
      {"a length beyond the name is cut to it", 5, "azerty", 4000, "azerty", 6},
      {"the longest name", 5, std::string(4096, 'k'), 4096, std::string(4096, 'k'), 4096},
      {"a name filling the record is cut to 4096 bytes", 5, std::string(4097, 'k'), 4097,
       std::string(4096, 'k'), 4096},
  };
  for (const Case& c : cases) {
    EngineCreateSettings source = creationSettings();
    source.version = c.version;
    // The terminator is not copied; the zeroed source record supplies it for the shorter names.
    std::memcpy(source.customKeyMap, c.text.data(), c.text.size());
    source.customKeyMapLength = c.length;
    ASSERT_EQ(copyCoreSettings(&settings_, source), kResultSuccess) << c.name;
    EXPECT_EQ(std::string(settings_.customKeyMap), c.kept) << c.name;
    EXPECT_EQ(settings_.customKeyMapLength, c.keptLength) << c.name;
  }
}

TEST_F(CoreSettingsTest, OlderVersionsCarryLess) {
  EngineCreateSettings source = creationSettings();
  // The source still carries the languages and both texts, so the version number alone decides
  // that they are left out.
  source.version = 1;
  ASSERT_EQ(copyCoreSettings(&settings_, source), kResultSuccess);
  EXPECT_EQ(settings_.extraLanguageCount, 0) << "extra languages come with version 2";
  EXPECT_EQ(settings_.extraLanguages, nullptr);
  EXPECT_EQ(settings_.vendorText, nullptr) << "the two texts come with version 5";
  source.version = 5;
  source.vendorTextLength = 0;
  ASSERT_EQ(copyCoreSettings(&settings_, source), kResultSuccess);
  EXPECT_EQ(settings_.vendorText, nullptr) << "a text without its value is not kept";
  EXPECT_NE(settings_.deviceText, nullptr);
}

// Every allocation of the copy in turn is refused: 16, and nothing of the copy stays (the leak
// checker sees to that).
TEST_F(CoreSettingsTest, EachCopyFailingInTurn) {
  const EngineCreateSettings source = creationSettings();
  int allocations = 0;
  {
    // This pass refuses nothing and only counts. The block ends the counter, and with it the hook,
    // before the loop installs its own.
    coretest::AllocationCounter counter;
    ASSERT_EQ(copyCoreSettings(&settings_, source), kResultSuccess);
    allocations = counter.seen();
  }
  // With a count of zero the loop below would run no pass and the test would succeed without
  // checking anything.
  ASSERT_GT(allocations, 0);
  for (int refused = 1; refused <= allocations; ++refused) {
    coretest::AllocationCounter counter(refused);
    EXPECT_EQ(copyCoreSettings(&settings_, source), kResultOutOfMemory) << refused;
    // The first pass starts from the full copy made above, so a null folder shows that the old
    // strings are gone as well as the partial new ones. The version is not cleared with them.
    EXPECT_EQ(settings_.keyMapFolder, nullptr) << refused;
    EXPECT_EQ(settings_.version, 5u) << refused;
  }
}

}  // namespace
