// The engine core's key maps: custom and default loads, the key map changes of the options layer
// and the profile path.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <string>

#include "CoreFakes.h"
#include "engine/core/EngineCore.h"
#include "input/KeyMapIndex.h"
#include "support/ZOMTempDir.h"

namespace {

// A version 5 text key map named name with one key (id 1 at row 0, column 0) that types the
// character given in hex.
std::string keyMapText(const std::string& name, const std::string& character) {
  return "5\n" + name + "\n0x00000000\n1\n2\n1\n1\n1\n1\n1\n0,0\n2\n0x80041\n0x" + character + "\n";
}

class CoreKeyMapTest : public testing::Test {
 protected:
  void SetUp() override {
    zomtest::writeFile(dir_ / "appmapping.txt", "default:sms\n");
    std::filesystem::create_directories(lang());
    // lang() returns a temporary, while the settings take a bare pointer. The member keeps the
    // text alive for as long as the core may read it.
    keyMapFolder_ = lang();
    settings_.keyMapFolder = keyMapFolder_.c_str();
    settings_.flatLayout = 0;
  }
  std::string lang() const { return dir_ / "Lang"; }
  // Kept out of SetUp because the profile path test works on a core that was never initialised.
  void initialize() {
    ASSERT_EQ(core_.initialize(nullptr, dir_.path().c_str(), &settings_), kResultSuccess);
  }
  // The length is stored as given and not taken from the name, so a test can claim more bytes than
  // the name has. The copy stops at the size of the field, and the rest of the record stays zero,
  // which ends a shorter name.
  CustomKeyMapRecord choice(const std::string& name, uint64_t length) {
    CustomKeyMapRecord record{};
    std::memcpy(record.name, name.data(), std::min(name.size(), sizeof record.name));
    record.nameLength = length;
    return record;
  }

  zomtest::TempDir dir_;
  std::string keyMapFolder_;
  EngineCreateSettings settings_ = coretest::creationSettings();
  EngineCore core_;
};

TEST_F(CoreKeyMapTest, TheDefaultKeyMapNeedsTheFirstKeyMapOrAFileOfTheFolder) {
  initialize();
  struct Case {
    const char* name;
    bool first;
    bool inFolder;
    EngineResult result;
  } cases[] = {
      {"neither", false, false, kResultNothingFound},
      {"keymap_01.vqm alone", true, false, kResultSuccess},
      {"a file of the key map folder alone", false, true, kResultSuccess},
      {"both", true, true, kResultSuccess},
  };
  // One core serves all the rows. The failing row comes first, while no key map has been loaded
  // yet, so its expected 0 does not depend on what a failed load does to an earlier key map.
  for (const Case& c : cases) {
    // Both files are removed before each row, so that only the row's own flags decide what exists.
    // Removing a file that is not there is no error.
    std::filesystem::remove(dir_ / "keymap_01.vqm");
    std::filesystem::remove(lang() + "/other.vqm");
    if (c.first) zomtest::writeFile(dir_ / "keymap_01.vqm", keyMapText("First", "61"));
    if (c.inFolder) zomtest::writeFile(lang() + "/other.vqm", keyMapText("Other", "62"));
    EXPECT_EQ(core_.loadDefaultKeyMap(dir_.path().c_str(), lang().c_str()), c.result) << c.name;
    EXPECT_EQ(core_.keyMapLoaded(), c.result == kResultSuccess ? 1 : 0) << c.name;
  }
}

TEST_F(CoreKeyMapTest, ACustomKeyMapLoadsOnceUnlessForcedAndARefusedFileKeepsTheOld) {
  initialize();
  zomtest::writeFile(lang() + "/v2_keymap1.vqm", keyMapText("v2_keymap1", "61"));
  zomtest::writeFile(lang() + "/broken.vqm", "5\nbroken\n");
  ASSERT_EQ(core_.loadCustomKeyMap(lang().c_str(), "v2_keymap1", 10, false), kResultSuccess);
  EXPECT_EQ(std::string(core_.keyMapPath()), lang() + "/v2_keymap1.vqm");
  // The address of the index tells a reload from a skipped one: it stays when nothing is read and
  // changes when the file is loaded again.
  const KeyMapIndex* loaded = core_.keyMapIndex();
  // The name differs from the loaded one only in its case, so the comparison that skips the reload
  // ignores case.
  EXPECT_EQ(core_.loadCustomKeyMap(lang().c_str(), "V2_KEYMAP1", 10, false), kResultSuccess);
  EXPECT_EQ(core_.keyMapIndex(), loaded) << "the same layout name: nothing reloaded";
  EXPECT_EQ(core_.loadCustomKeyMap(lang().c_str(), "v2_keymap1", 10, true), kResultSuccess);
  EXPECT_NE(core_.keyMapIndex(), loaded) << "forced";

  // "v2_keymap1" has 10 characters, so a length of 11 would count its terminator. In the last row
  // the name, a slash and ".vqm" make 4085 + 1 + 4 = 4090 bytes, and a folder of six bytes or more
  // brings the path to 4096.
  struct Case {
    const char* name;
    std::string keyMap;
    uint64_t length;
    EngineResult result;
  } cases[] = {
      {"refused by the key map", "broken", 6, kResultBadData},
      {"missing", "absent", 6, kResultNothingFound},
      {"a length past the name", "v2_keymap1", 11, kResultBadArgument},
      {"a path of 4096 bytes", std::string(4085, 'k'), 4085, kResultPathTooLong},
  };
  for (const Case& c : cases) {
    const KeyMapIndex* before = core_.keyMapIndex();
    // Each row forces the load; otherwise the row that names the loaded key map could be answered
    // by the check for the same name.
    EXPECT_EQ(core_.loadCustomKeyMap(lang().c_str(), c.keyMap.c_str(), c.length, true), c.result)
        << c.name;
    EXPECT_EQ(core_.keyMapIndex(), before) << c.name << ": the loaded key map stays";
    EXPECT_STREQ(core_.keyMapIndex()->layoutName(), "v2_keymap1") << c.name;
  }
}

TEST_F(CoreKeyMapTest, TheKeyMapOptionLoadsTheChosenFileAndRefusesBadLengths) {
  initialize();
  zomtest::writeFile(lang() + "/v2_keymap0.vqm", keyMapText("v2_keymap0", "71"));
  const CustomKeyMapRecord chosen = choice("v2_keymap0", 10);
  ASSERT_EQ(core_.setOption(kOptionCustomKeyMapRecord, sizeof chosen, &chosen), kResultSuccess);
  EXPECT_EQ(std::string(core_.keyMapPath()), lang() + "/v2_keymap0.vqm");
  EXPECT_STREQ(core_.settings().customKeyMap, "v2_keymap0");
  EXPECT_EQ(core_.settings().customKeyMapLength, 10u);

  // The first two rows pass the right size with a bad length inside the record. The third has a
  // good record and a wrong size, so the size alone is enough to refuse it.
  struct Case {
    const char* name;
    CustomKeyMapRecord record;
    uint32_t size;
  } cases[] = {
      {"length above 4096", choice("v2_keymap0", 4097), sizeof(CustomKeyMapRecord)},
      {"length past the terminator", choice("v2_keymap0", 11), sizeof(CustomKeyMapRecord)},
      {"a record of another size", choice("v2_keymap0", 10), 4104},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(core_.setOption(kOptionCustomKeyMapRecord, c.size, &c.record), kResultBadArgument)
        << c.name;
    // A refused record leaves the choice made above in the settings.
    EXPECT_STREQ(core_.settings().customKeyMap, "v2_keymap0") << c.name;
  }
  // Sets the variant already in force, which succeeds although no key map file for another variant
  // exists in the folder.
  const int32_t sameVariant = core_.settings().keyMapVariant;
  EXPECT_EQ(core_.setOption(kOptionKeyMapVariantValue, 4, &sameVariant), kResultSuccess);
}

TEST_F(CoreKeyMapTest, TheProfilePathFitsBelow4096Bytes) {
  NarrowString path;
  EXPECT_EQ(core_.buildProfilePath("/data", &path), kResultSuccess);
  EXPECT_STREQ(path.cStr(), "/data/QVRProfile");
  // "/QVRProfile" adds 11 bytes: 4084 + 11 = 4095 is the longest path taken, and 4085 + 11 = 4096
  // is refused.
  EXPECT_EQ(core_.buildProfilePath(std::string(4084, 'd').c_str(), &path), kResultSuccess);
  EXPECT_EQ(core_.buildProfilePath(std::string(4085, 'd').c_str(), &path), kResultPathTooLong);
}

}  // namespace
