// Listing the packages of a folder: damaged packages stay listed as invalid, installed versions
// come from the data folder's dictionaries, descriptions are bounded.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "engine/install/InstallFixtures.h"

namespace {

using installtest::InstallFolder;
using packagefile::Package;

// One dictionary, engNew, is installed and opened in the data folder before each test. Tests write
// packages into "packages" beside it, call list(), and look at the array the installer returns,
// which the fixture owns and frees.
class PackageListingTest : public testing::Test {
 protected:
  void SetUp() override {
    const std::vector<uint8_t> image = installtest::dictionaryImage(2);
    data_.put("Dictionaries/engNew.vqd", std::string(image.begin(), image.end()));
    // The managers are made after the dictionary is on disk and then open it, so the listing can
    // find its version.
    live_ = std::make_unique<installtest::LiveManagers>(data_.path());
    ASSERT_EQ(live_->sets.openAllDictionaries(), kResultSuccess);
  }
  EngineResult list(uint32_t type) {
    delete[] records_;
    // Nulled before the call so that a listing that hands out nothing leaves null behind, and the
    // next delete[] cannot free the old array twice.
    records_ = nullptr;
    return installer_.listPackageHeaders(type, (data_ / "packages").c_str(), &records_, &count_,
                                         &live_->sets, &live_->links, &init_);
  }
  void TearDown() override { delete[] records_; }
  // Looks records up by file name, so no test depends on the order of the listing; gives null for
  // a file that is not listed.
  const PackageHeaderInfo* byName(const std::string& name) const {
    for (uint32_t i = 0; i < count_; ++i) {
      if (records_[i].fileName == name) return &records_[i];
    }
    return nullptr;
  }

  InstallFolder data_;
  std::unique_ptr<installtest::LiveManagers> live_;
  DataPackageInstaller installer_;
  EngineInitRecord init_;
  PackageHeaderInfo* records_ = nullptr;
  uint32_t count_ = 0;
};

TEST_F(PackageListingTest, ThreePackagesWithOneDamagedGiveThreeRecordsTwoValid) {
  Package first = installtest::simplePackage("engNew.vqd");
  first.language = u"en-US-x";
  first.title = u"English";
  // Sixteen units is the longest description accepted; the damaged package below has seventeen.
  first.entries[0].description = std::u16string(16, u'd');
  first.entries.push_back({.kind = 1,
                           .word = 0x00090000,
                           .name = "other.vqd",
                           .description = u"Other",
                           .data = installtest::dictionaryImage(9)});
  // A record has room for two dictionaries, so a third must neither spoil it nor replace the
  // second.
  first.entries.push_back({.kind = 1, .name = "third.vqd", .description = u"T"});
  data_.writePackage("packages/a.vqp", first);
  Package second = installtest::simplePackage("fresh.vqd");
  second.dictionaryId = 68;
  second.inputMethodMask = 4;
  data_.writePackage("packages/b.vqp", second);
  Package damaged = installtest::simplePackage();
  damaged.entries[0].description = std::u16string(17, u'd');
  data_.writePackage("packages/c.vqp", damaged);
  // Of the four files written, this one has the other extension and is not counted when type 1 is
  // listed.
  data_.writePackage("packages/d.vqi", installtest::simplePackage());

  ASSERT_EQ(list(1), kResultSuccess);
  ASSERT_EQ(count_, 3u);
  const PackageHeaderInfo* a = byName("a.vqp");
  const PackageHeaderInfo* b = byName("b.vqp");
  const PackageHeaderInfo* c = byName("c.vqp");
  ASSERT_TRUE(a && b && c);
  EXPECT_EQ(c->valid, 0);
  // An invalid record has a null name here, whereas a valid package without a second dictionary
  // has an empty one.
  EXPECT_EQ(c->firstDictionaryName, nullptr);
  ASSERT_EQ(a->valid, 1);
  // Exactly five units are compared: "en-US-x" is cut to "en-US".
  EXPECT_EQ(std::u16string(a->languageCode, 5), u"en-US");
  EXPECT_EQ(std::u16string(a->title), u"English");
  EXPECT_EQ(a->inputMethodMask, 1);
  EXPECT_STREQ(a->firstDictionaryName, "engNew");
  EXPECT_EQ(std::u16string(a->firstDictionaryDescription), std::u16string(16, u'd'));
  EXPECT_EQ(a->firstDictionaryVersion, 0x00080001u);
  // Installed at a lower version than the package's: the installed one is still reported.
  DictionaryInfo* installed = nullptr;
  ASSERT_EQ(live_->sets.findDictionaryByName("engNew", &installed), kResultSuccess);
  // Zero is what the listing gives for a dictionary that is not installed, so the comparison below
  // proves something only if the real version is not zero.
  ASSERT_NE(installed->dataVersion, 0);
  EXPECT_EQ(a->firstInstalledVersion, static_cast<uint32_t>(installed->dataVersion));
  EXPECT_STREQ(a->secondDictionaryName, "other");
  EXPECT_EQ(a->secondDictionaryVersion, 0x00090000u);
  EXPECT_EQ(a->secondInstalledVersion, 0u);
  ASSERT_EQ(b->valid, 1);
  EXPECT_EQ(b->dictionaryId, 68);
  EXPECT_EQ(b->inputMethodMask, 4);
  EXPECT_EQ(b->firstInstalledVersion, 0u);
  EXPECT_STREQ(b->secondDictionaryName, "");
}

TEST_F(PackageListingTest, AFolderWithoutPackagesOfTheTypeGivesNothing) {
  data_.writePackage("packages/a.vqp", installtest::simplePackage());
  // The only package present is a .vqp, and type 2 looks for .vqi.
  EXPECT_EQ(list(2), kInstallNoPackages);
  EXPECT_EQ(records_, nullptr);
  EXPECT_EQ(count_, 0u);
  // A null folder gets its own result, distinct from a folder with no packages.
  EXPECT_EQ(installer_.listPackageHeaders(1, nullptr, &records_, &count_, &live_->sets,
                                          &live_->links, &init_),
            kResultMissingObject);
}

}  // namespace
