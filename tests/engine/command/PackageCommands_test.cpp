// The package commands through ZOMEngine_Call on a copy of the default data set, with packages
// made by the package writer: the result layouts, ids handed out and kept, a failed install and
// the registry file they leave.
#include "engine/command/PackageCommands.h"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <string>

#include "engine/api/ZOMEngine.h"
#include "engine/command/ResultBlock.h"
#include "engine/install/PackageRegistry.h"
#include "engine/install/UpgradeFixtures.h"
#include "package/PackageContextFiles.h"

namespace {

namespace fs = std::filesystem;

constexpr uint32_t kOptionTag = 257;

// The header sits directly in front of the entries, so stepping back by its size finds it. The
// handle must hold a block; one that was freed or not yet filled has no header to step back to.
const ResultBlock* blockOf(const PackageResultHandle& handle) {
  return reinterpret_cast<const ResultBlock*>(static_cast<const uint8_t*>(handle.entries) -
                                              sizeof(ResultBlock));
}

// Each test gets a fresh copy of the default data, because installing and removing write into the
// data folder, and an engine running on that copy. dir_, data_ and packages_ are built from one
// another, so they must stay declared in this order.
class PackageCommandsTest : public testing::Test {
 protected:
  void SetUp() override {
    fs::copy(IME_DEFAULT_DATA_DIR, data_, fs::copy_options::recursive);
    fs::create_directories(packages_);
    const ZOMEngineOption items[] = {
        {kOptionTag, 0, kEngineOptionSerialized, 1},
        {kOptionTag, 0, kEngineOptionDataFolder, reinterpret_cast<uintptr_t>(data_.c_str())},
    };
    const ZOMEngineOptions options{items, std::size(items)};
    ASSERT_EQ(ZOMEngine_Create(&options), 0u);
    // The package writer opens the dictionaries through the system layer the engine set up.
    writePackage("phrases.vqp", 0x00080001);
    // Dictionary id 5 gives this package a dictionary file of its own, eng5.vqd, so both packages
    // can be installed side by side.
    writePackage("more.vqp", 0x00080001, 5);
  }
  // The engine is shut down here, before the fixture's members and with them the temporary folder
  // are destroyed.
  void TearDown() override { EXPECT_EQ(ZOMEngine_Destroy(), 0u); }

  // A package of one small dictionary of the id, under the given version word.
  void writePackage(const std::string& name, uint32_t version, uint8_t id = 4) {
    // Writing to a name that exists replaces that package, which the upgrade test uses to offer a
    // new version. The function returns void because ASSERT needs it; a failed ASSERT leaves this
    // helper but not the test that called it.
    packagefile::Package package;
    package.dictionaryId = id;
    package.entries.push_back({.kind = 1,
                               .word = version,
                               .name = "eng" + std::to_string(id) + ".vqd",
                               .description = u"Phrases",
                               .data = upgradetest::dictionaryBytes(id, {u"hello", u"there"})});
    package.entries.push_back({.kind = 4, .data = installtest::bytes("{\\rtf1 licence}")});
    std::string error;
    fs::create_directories(dir_ / "work");
    // As package_tool makes them: with the dictionary's empty context files.
    ASSERT_TRUE(packagefile::addEmptyContextFiles(&package, dir_ / "work", &error)) << error;
    ASSERT_TRUE(packagefile::writePackageFile(packages_ + "/" + name, package, &error)) << error;
  }

  // A second argument of 0 means that an installing caller does not want the new package id back.
  static ZOMCommandStatus call(uint32_t opcode, const void* first, uintptr_t second = 0) {
    return ZOMEngine_Call(opcode, reinterpret_cast<uintptr_t>(first), second);
  }
  // Listings are expected to spell a package's path in this form, so the tests compare the strings
  // directly.
  std::string path(const std::string& name) const { return packages_ + "/" + name; }

  zomtest::TempDir dir_;
  std::string data_ = dir_ / "data";
  std::string packages_ = data_ + "/Packages";
};

// Installing depends on a listing made earlier: before one exists the command reports that there
// is no list. The engine keeps its own copy of the listing, since after the handle is freed an
// unlisted path gives "not found" and not "no list".
TEST_F(PackageCommandsTest, TheAvailableListHasItsLayoutAndIsTheOnlyWayToInstall) {
  EXPECT_EQ(call(ZOM_CMD_INSTALL_PACKAGE, path("phrases.vqp").c_str(), 0), kStatusNoAvailableList);
  PackageResultHandle handle{};
  ASSERT_EQ(call(ZOM_CMD_GET_AVAILABLE_PACKAGES, &handle), 0u);
  ASSERT_EQ(handle.count, 2u);
  const ResultBlock* block = blockOf(handle);
  EXPECT_EQ(block->kind, kResultKindPlain);
  EXPECT_EQ(block->count, 1u);
  // Sixteen bytes cover the entries pointer and the 64-bit count, the part of the handle that
  // freeing the result clears.
  EXPECT_EQ(block->handleSize, 16u);
  // Offsets are measured from here. Two entries of 24 bytes take 48, and the items of 40 bytes
  // follow, so the second entry's item is expected at 88.
  const auto* base = static_cast<const uint8_t*>(handle.entries);
  const auto* entries = static_cast<const AvailablePackageEntry*>(handle.entries);
  for (uint64_t i = 0; i < handle.count; ++i) {
    SCOPED_TRACE(i);
    // Entries, then items, then the paths.
    EXPECT_EQ(reinterpret_cast<const uint8_t*>(entries[i].items), base + 48 + 40 * i);
    EXPECT_EQ(entries[i].itemCount, 1u);
    EXPECT_EQ(entries[i].items->kind, 2u);
    EXPECT_EQ(entries[i].items->dataVersion, 0x00080001u);
    EXPECT_EQ(entries[i].items->dictionaryId, 0u) << "no component record matches";
    const std::string listed = entries[i].path;
    // Either path is accepted at either position, because the order of the listing is not part of
    // the contract.
    EXPECT_TRUE(listed == path("phrases.vqp") || listed == path("more.vqp")) << listed;
  }
  EXPECT_EQ(ZOMEngine_FreeResult(&handle), 0u);
  EXPECT_EQ(call(ZOM_CMD_INSTALL_PACKAGE, path("none.vqp").c_str(), 0), kStatusPackageNotFound);
}

// Installing the same version twice hands out id 1 both times. Once the file carries the version
// word 0x00080002 the package gets id 2, and the installed list still has one record, so the newer
// version takes the older one's place.
TEST_F(PackageCommandsTest, InstallingRegistersOnceAndANewVersionGetsANewId) {
  PackageResultHandle available{};
  ASSERT_EQ(call(ZOM_CMD_GET_AVAILABLE_PACKAGES, &available), 0u);
  uint32_t first = 0;
  uint32_t again = 0;
  ASSERT_EQ(call(ZOM_CMD_INSTALL_PACKAGE, path("phrases.vqp").c_str(),
                 reinterpret_cast<uintptr_t>(&first)),
            0u);
  EXPECT_TRUE(fs::exists(data_ + "/Dictionaries/eng4.vqd"));
  // The path matches the listing in any letter case; the record keeps the listed one.
  const std::string upper = path("PHRASES.VQP");
  ASSERT_EQ(call(ZOM_CMD_INSTALL_PACKAGE, path("phrases.vqp").c_str(),
                 reinterpret_cast<uintptr_t>(&again)),
            0u);
  EXPECT_EQ(first, 1u);
  EXPECT_EQ(again, 1u);

  PackageResultHandle installed{};
  ASSERT_EQ(call(ZOM_CMD_GET_INSTALLED_PACKAGES, &installed), 0u);
  ASSERT_EQ(installed.count, 1u);
  const auto* entry = static_cast<const InstalledPackageEntry*>(installed.entries);
  EXPECT_EQ(entry->packageId, 1u);
  EXPECT_STREQ(entry->name, path("phrases.vqp").c_str());
  ASSERT_EQ(entry->itemCount, 1u);
  EXPECT_EQ(entry->items->kind, 2u);
  EXPECT_EQ(blockOf(installed)->kind, kResultKindPackageList);
  EXPECT_EQ(blockOf(installed)->count, 1u);
  // The block owns the engine's dictionary list behind the names: released with it.
  EXPECT_EQ(ZOMEngine_FreeResult(&installed), 0u);

  // The package is listed again after the rewrite, because the listing taken before it describes
  // the old version.
  writePackage("phrases.vqp", 0x00080002);
  // The handle still holds the first listing. Filling it again reuses or replaces that block, so
  // the single free at the end is enough.
  ASSERT_EQ(call(ZOM_CMD_GET_AVAILABLE_PACKAGES, &available), 0u);
  uint32_t newer = 0;
  ASSERT_EQ(call(ZOM_CMD_INSTALL_PACKAGE, upper.c_str(), reinterpret_cast<uintptr_t>(&newer)), 0u);
  EXPECT_EQ(newer, 2u);
  ASSERT_EQ(call(ZOM_CMD_GET_INSTALLED_PACKAGES, &installed), 0u);
  EXPECT_EQ(installed.count, 1u);
  EXPECT_EQ(ZOMEngine_FreeResult(&installed), 0u);
  EXPECT_EQ(ZOMEngine_FreeResult(&available), 0u);
}

// The description an installed list gives an item, read byte-wise: the areas before the
// descriptions are rounded to 4 bytes only.
PackageDictionaryDescription descriptionOf(const PackageItem& item) {
  PackageDictionaryDescription description{};
  // An item without a description yields an all-zero one.
  if (item.description != nullptr) std::memcpy(&description, item.description, sizeof description);
  return description;
}

// An item's dictionaryId is filled in when the package's version word equals the version the
// engine lists for the dictionary. Both installed dictionaries are listed with 7, so seven.vqp,
// written with 7, gets the record id, while more.vqp, written with 0x00080001, gets 0.
TEST_F(PackageCommandsTest, ListedItemsCarryTheirDictionarysComponentIdAndDescription) {
  // The installed dictionary's version as the engine lists it: the data version's high part.
  writePackage("seven.vqp", 7);
  PackageResultHandle available{};
  ASSERT_EQ(call(ZOM_CMD_GET_AVAILABLE_PACKAGES, &available), 0u);
  ASSERT_EQ(call(ZOM_CMD_INSTALL_PACKAGE, path("seven.vqp").c_str(), 0), 0u);
  ASSERT_EQ(call(ZOM_CMD_INSTALL_PACKAGE, path("more.vqp").c_str(), 0), 0u);

  PackageResultHandle installed{};
  ASSERT_EQ(call(ZOM_CMD_GET_INSTALLED_PACKAGES, &installed), 0u);
  ASSERT_EQ(installed.count, 2u);
  const auto* entries = static_cast<const InstalledPackageEntry*>(installed.entries);
  // Remembered from the installed list, to check that the available list names the same record
  // afterwards.
  uint32_t sevenId = 0;
  for (uint64_t i = 0; i < installed.count; ++i) {
    const std::string name = entries[i].name;
    SCOPED_TRACE(name);
    ASSERT_EQ(entries[i].itemCount, 1u);
    const PackageItem& item = entries[i].items[0];
    ASSERT_NE(item.description, nullptr);
    const PackageDictionaryDescription description = descriptionOf(item);
    const uint32_t dictionary = name == path("seven.vqp") ? 4 : 5;
    EXPECT_EQ(description.kind, 2u);
    EXPECT_EQ(description.info.dictionaryId, dictionary);
    EXPECT_STREQ(description.info.name, ("eng" + std::to_string(dictionary)).c_str());
    // The text comes from the dictionary itself; the package entry's own description was
    // "Phrases".
    EXPECT_EQ(std::u16string(description.info.description), u"Test words");
    EXPECT_EQ(description.info.information, 7u);
    EXPECT_NE(description.state.recordId, 0u);
    // Only the package of the listed version names its dictionary's record.
    if (dictionary == 4) {
      EXPECT_EQ(item.dictionaryId, description.state.recordId);
      sevenId = item.dictionaryId;
    } else {
      EXPECT_EQ(item.dictionaryId, 0u);
    }
    // The description must lie inside the block's payload, so that it lives and is released
    // together with the list.
    EXPECT_LT(
        reinterpret_cast<const uint8_t*>(item.description),
        static_cast<const uint8_t*>(installed.entries) + blockOf(installed)->payloadCapacity());
  }
  EXPECT_EQ(ZOMEngine_FreeResult(&installed), 0u);

  ASSERT_EQ(call(ZOM_CMD_GET_AVAILABLE_PACKAGES, &available), 0u);
  const auto* listed = static_cast<const AvailablePackageEntry*>(available.entries);
  for (uint64_t i = 0; i < available.count; ++i) {
    SCOPED_TRACE(listed[i].path);
    const bool seven = std::string(listed[i].path) == path("seven.vqp");
    // phrases.vqp holds dictionary 4 as well, but its version word differs from 7, so it is listed
    // with 0 although that dictionary is installed.
    EXPECT_EQ(listed[i].items->dictionaryId, seven ? sevenId : 0u);
  }
  // The registry keeps the dictionary ids.
  const PackageItem* kept = nullptr;
  uint64_t keptCount = 0;
  uint32_t index = 0;
  // Read straight from the registry, past the commands; the record's fields not needed here are
  // passed as null.
  ASSERT_EQ(PackageRegistry::findByName(path("seven.vqp").c_str(), &index), 0u);
  ASSERT_TRUE(PackageRegistry::recordAt(index, nullptr, nullptr, &kept, &keptCount));
  // The registry stores the dictionary's own id, 4, whereas the lists report the record id of the
  // component.
  EXPECT_EQ(kept[0].dictionaryId, 4u);
  EXPECT_EQ(ZOMEngine_FreeResult(&available), 0u);
}

TEST_F(PackageCommandsTest, RemovingTheLastPackageRestartsTheIds) {
  PackageResultHandle available{};
  ASSERT_EQ(call(ZOM_CMD_GET_AVAILABLE_PACKAGES, &available), 0u);
  uint32_t id = 0;
  ASSERT_EQ(
      call(ZOM_CMD_INSTALL_PACKAGE, path("phrases.vqp").c_str(), reinterpret_cast<uintptr_t>(&id)),
      0u);
  // An id that was not handed out is refused and leaves the installed package alone, so the
  // removal after it still succeeds.
  EXPECT_EQ(ZOMEngine_Call(ZOM_CMD_REMOVE_PACKAGE, 7, 0), kStatusPackageNotFound);
  ASSERT_EQ(ZOMEngine_Call(ZOM_CMD_REMOVE_PACKAGE, id, 0), 0u);
  EXPECT_FALSE(fs::exists(data_ + "/Dictionaries/eng4.vqd"));
  // With no package left the registry file stays, as eight zero bytes.
  EXPECT_EQ(zomtest::readFile(data_ + "/pkgdat.bin"), std::string(8, '\0'));
  PackageResultHandle installed{};
  ASSERT_EQ(call(ZOM_CMD_GET_INSTALLED_PACKAGES, &installed), 0u);
  EXPECT_EQ(installed.count, 0u);
  // Even an empty list comes with a block, so its header can be read and the handle still has to
  // be freed.
  EXPECT_EQ(blockOf(installed)->count, 0u);
  EXPECT_EQ(ZOMEngine_FreeResult(&installed), 0u);
  // The listing made before the removal still serves this install.
  ASSERT_EQ(
      call(ZOM_CMD_INSTALL_PACKAGE, path("more.vqp").c_str(), reinterpret_cast<uintptr_t>(&id)),
      0u);
  // Numbering begins at 1 again because no record remains; in the upgrade test, where one was
  // still registered, the next id was 2.
  EXPECT_EQ(id, 1u);
  EXPECT_EQ(ZOMEngine_FreeResult(&available), 0u);
}

// A package that cannot be read is dropped when the listing is made, so the install fails on the
// lookup and no file is touched. The registry file does not exist, because nothing was installed
// before.
TEST_F(PackageCommandsTest, AFailedInstallRegistersNothing) {
  packagefile::Package broken;
  broken.revision = 3;  // a version the engine refuses
  std::string error;
  // Overwrites the good package from SetUp, leaving more.vqp as the one that can be listed.
  ASSERT_TRUE(packagefile::writePackageFile(path("phrases.vqp"), broken, &error)) << error;
  PackageResultHandle available{};
  ASSERT_EQ(call(ZOM_CMD_GET_AVAILABLE_PACKAGES, &available), 0u);
  EXPECT_EQ(available.count, 1u) << "the damaged package is not listed";
  EXPECT_EQ(call(ZOM_CMD_INSTALL_PACKAGE, path("phrases.vqp").c_str(), 0), kStatusPackageNotFound);
  EXPECT_FALSE(fs::exists(data_ + "/pkgdat.bin"));
  EXPECT_EQ(ZOMEngine_FreeResult(&available), 0u);
}

}  // namespace
