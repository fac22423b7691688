// The package registry and "pkgdat.bin": the file round trip (the input-method mask only for the
// CJK dictionaries), damaged files refused without a half-loaded registry, ids handed out and
// restarted, and the lookups.
#include "engine/install/PackageRegistry.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "support/ZOMReplaceFaults.h"
#include "support/ZOMTempDir.h"

namespace {

// Writes each word as four bytes, lowest first, whatever the byte order of the machine: 5 becomes
// 05 00 00 00. Tests use it to spell out registry files by hand.
std::string bytesOf(std::initializer_list<uint32_t> words) {
  std::string out;
  for (uint32_t w : words) {
    for (int shift = 0; shift < 32; shift += 8) out.push_back(static_cast<char>(w >> shift));
  }
  return out;
}

// Both texts stay null, which the file holds as two zero lengths.
PackageItem item(uint32_t id, uint32_t version = 7, uint16_t mask = 0) {
  return PackageItem{id,     kPackageItemKindDictionary, version, mask, {0, 0}, nullptr, nullptr,
                     nullptr};
}

// The registry is static state shared by the whole process, so it is reset before and after each
// test; otherwise ids and records would leak into the next one.
class PackageRegistryTest : public testing::Test {
 protected:
  void SetUp() override { PackageRegistry::reset(); }
  void TearDown() override { PackageRegistry::reset(); }
  std::string file() const { return zomtest::readFile(dir_ / "pkgdat.bin"); }
  CommandStatus loadBytes(const std::string& bytes) {
    // A load is refused once ids have been handed out, so the registry is reset first.
    PackageRegistry::reset();
    zomtest::writeFile(dir_ / "pkgdat.bin", bytes);
    return PackageRegistry::load(dir_.path().c_str());
  }

  zomtest::TempDir dir_;
};

TEST_F(PackageRegistryTest, TheFileHoldsTheMaskOnlyForCjkDictionaries) {
  const PackageItem japanese = item(67, 3, 0x0300);
  PackageItem other = item(70, 4);
  other.firstText = const_cast<char*>("ab");
  ASSERT_EQ(PackageRegistry::append(PackageRegistry::nextPackageId(), "a.vqp", &japanese, 1), 0u);
  ASSERT_EQ(PackageRegistry::append(PackageRegistry::nextPackageId(), "b.vqp", &other, 1), 0u);
  ASSERT_EQ(PackageRegistry::save(dir_.path().c_str()), 0u);
  // After two header words, the second being the record count, a record is its id, the name
  // length, the name with its zero, and the item count. An item is id, kind and version, then for
  // 67 the two mask bytes 00 03 (0x0300, low byte first), then two texts, each led by its length.
  // For 70 the mask is absent, and "ab" is stored without a zero.
  const std::string expected = bytesOf({2, 2, 1, 5}) + std::string("a.vqp\0", 6) +
                               bytesOf({1, 67, 2, 3}) + std::string("\x00\x03", 2) +
                               bytesOf({0, 0, 2, 5}) + std::string("b.vqp\0", 6) +
                               bytesOf({1, 70, 2, 4, 2}) + "ab" + bytesOf({0});
  EXPECT_EQ(file(), expected);

  // Drops the records in memory, so that what follows can only come from the file.
  PackageRegistry::reset();
  ASSERT_EQ(PackageRegistry::load(dir_.path().c_str()), 0u);
  EXPECT_TRUE(PackageRegistry::loaded());
  ASSERT_EQ(PackageRegistry::recordCount(), 2u);
  uint16_t mask = 0;
  EXPECT_EQ(PackageRegistry::getCjkValue(67, &mask), 0u);
  EXPECT_EQ(mask, 0x0300);
  // An id that no record holds is reported as not found, even if dictionaries of that id do carry
  // a mask; a null target gives a different status.
  EXPECT_EQ(PackageRegistry::getCjkValue(68, &mask), kStatusPackageNotFound);
  EXPECT_EQ(PackageRegistry::getCjkValue(67, nullptr), 5u);
  uint32_t id = 0;
  const char* name = nullptr;
  const PackageItem* items = nullptr;
  uint64_t count = 0;
  ASSERT_TRUE(PackageRegistry::recordAt(1, &id, &name, &items, &count));
  EXPECT_EQ(id, 2u);
  EXPECT_STREQ(name, "b.vqp");
  ASSERT_EQ(count, 1u);
  EXPECT_STREQ(items[0].firstText, "ab");
  // A text of length zero comes back as null, not as an empty string.
  EXPECT_EQ(items[0].secondText, nullptr);
  // Starts at a value no lookup here gives, so the 1 below must have been written by findById().
  uint32_t index = 9;
  EXPECT_EQ(PackageRegistry::findById(2, &index), 0u);
  EXPECT_EQ(index, 1u);
  // Names are compared with their case: "b.vqp" is there, "B.vqp" is not.
  EXPECT_EQ(PackageRegistry::findByName("B.vqp", &index), kStatusPackageNotFound);
}

TEST_F(PackageRegistryTest, DamagedFilesAreRefusedAndLeaveNothingBehind) {
  // Package 3 named "x" with one item, broken off before the two text lengths, so that a case can
  // add a bad length or the zeros that complete it.
  const std::string record = bytesOf({3, 1}) + std::string("x\0", 2) + bytesOf({1, 9, 2, 1});
  // Each case breaks the file at a later point. A name length of 0xFFFFFFFF would wrap to 0 in 32
  // bits once the closing zero is added, so such a length must be caught before it is trusted. Id
  // 68 calls for mask bytes, and that file ends right after the version.
  const struct {
    const char* what;
    std::string bytes;
    CommandStatus status;
  } cases[] = {
      {"header cut short", bytesOf({4}).substr(0, 3), kStatusRegistryHeader},
      {"package id missing", bytesOf({4, 1}), kStatusRegistryHeader},
      {"name length past the end", bytesOf({4, 1, 3, 0xFFFFFFFF}) + "abc", kStatusPackageShortRead},
      {"name without its zero", bytesOf({4, 1, 3, 1}) + "x", kStatusPackageShortRead},
      {"item count past the end",
       bytesOf({4, 1, 3, 1}) + std::string("x\0", 2) + bytesOf({0x10000000}),
       kStatusPackageShortRead},
      {"mask cut short", bytesOf({4, 1, 3, 1}) + std::string("x\0", 2) + bytesOf({1, 68, 2, 1}),
       kStatusPackageShortRead},
      {"text past the end", record + bytesOf({0xFFFFFFF0}), kStatusPackageShortRead},
      {"a name twice", bytesOf({4, 2}) + record + bytesOf({0, 0}) + record + bytesOf({0, 0}),
       kStatusDuplicatePackage},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(loadBytes(c.bytes), c.status);
    EXPECT_FALSE(PackageRegistry::loaded());
    // The repeated name shows this best: the first record was sound, yet it must not stay loaded
    // when the second is refused.
    EXPECT_EQ(PackageRegistry::recordCount(), 0u);
    // Nothing was handed out: a sound file loads at once.
    EXPECT_EQ(PackageRegistry::lastPackageId(), 0u);
    EXPECT_EQ(loadBytes(bytesOf({4, 1}) + record + bytesOf({0, 0})), 0u);
    EXPECT_EQ(PackageRegistry::recordCount(), 1u);
  }
}

TEST_F(PackageRegistryTest, IdsRestartAfterAnEmptySaveAndLoadsNeedAFolderThatFits) {
  const PackageItem english = item(2);
  ASSERT_EQ(PackageRegistry::append(PackageRegistry::nextPackageId(), "e.vqp", &english, 1), 0u);
  ASSERT_EQ(PackageRegistry::save(dir_.path().c_str()), 0u);
  PackageRegistry::removeAt(0);
  ASSERT_EQ(PackageRegistry::save(dir_.path().c_str()), 0u);
  // With no record left, the save writes two zero words and the numbering starts over, so the next
  // id is 1 again.
  EXPECT_EQ(file(), bytesOf({0, 0}));
  EXPECT_EQ(PackageRegistry::nextPackageId(), 1u);

  PackageRegistry::reset();
  EXPECT_EQ(PackageRegistry::load(nullptr), kStatusRegistryFolder);
  EXPECT_EQ(PackageRegistry::load(""), kStatusRegistryFolder);
  // A separator and "pkgdat.bin" add 11 characters, so this folder gives a path of exactly
  // kRegistryPathCapacity characters with no room for the closing zero. One character less would
  // fit. Loading and saving report it with different statuses.
  const std::string deep(kRegistryPathCapacity - 11, 'd');
  EXPECT_EQ(PackageRegistry::load(deep.c_str()), kStatusRegistryFolder);
  EXPECT_EQ(PackageRegistry::save(deep.c_str()), kStatusPackageFolder);
  // A missing file is an empty registry, not loaded.
  EXPECT_EQ(PackageRegistry::load((dir_ / "none").c_str()), 0u);
  EXPECT_FALSE(PackageRegistry::loaded());
  // An id handed out without a load: loading would lose it.
  PackageRegistry::nextPackageId();
  // The folder holds a sound file from the save above, so the refusal comes from the id alone.
  EXPECT_EQ(PackageRegistry::load(dir_.path().c_str()), kStatusRegistryNotLoaded);
}

TEST_F(PackageRegistryTest, AFailedSaveLeavesTheOldFileWhole) {
  const PackageItem english = item(2);
  ASSERT_EQ(PackageRegistry::append(PackageRegistry::nextPackageId(), "e.vqp", &english, 1), 0u);
  ASSERT_EQ(PackageRegistry::save(dir_.path().c_str()), 0u);
  const std::string before = file();
  // Memory now differs from the file, so a save that got through in spite of the fault would
  // change the bytes compared below.
  ASSERT_EQ(PackageRegistry::append(PackageRegistry::nextPackageId(), "f.vqp", &english, 1), 0u);
  for (ZOMReplaceStep step : {ZOMReplaceStep::kOpenHandle, ZOMReplaceStep::kWriteImage,
                              ZOMReplaceStep::kRenameIntoPlace}) {
    SCOPED_TRACE(zomtest::stepName(step));
    // Lives for one pass of the loop, so each step fails by itself.
    zomtest::FaultInjector faults({step});
    EXPECT_EQ(PackageRegistry::save(dir_.path().c_str()), kStatusPackageNotWritten);
    EXPECT_EQ(file(), before);
  }
}

TEST_F(PackageRegistryTest, TheAvailableListIsADeepCopy) {
  // One block holds the entries, their items and their paths, and the entries point into the same
  // block. It is handed over as a whole, with its size and the number of entries.
  struct Payload {
    AvailablePackageEntry entries[2];
    PackageItem items[2];
    char paths[2][8];
  };
  auto payload = std::make_unique<Payload>();
  // Seven characters and the closing zero fill the eight bytes exactly.
  std::memcpy(payload->paths[0], "f/a.vqp", 8);
  std::memcpy(payload->paths[1], "f/b.vqp", 8);
  for (int i = 0; i < 2; ++i) {
    payload->items[i] = item(static_cast<uint32_t>(2 + i));
    payload->entries[i] = {payload->paths[i], &payload->items[i], 1};
  }
  ASSERT_EQ(PackageRegistry::setAvailable(payload.get(), sizeof(Payload), 2), 0u);
  // Frees the block before anything is read back, so a pointer still leading into it would be
  // caught as dangling rather than happen to work.
  payload.reset();
  ASSERT_EQ(PackageRegistry::availableCount(), 2u);
  const AvailablePackageEntry* second = PackageRegistry::availableEntry(1);
  ASSERT_NE(second, nullptr);
  EXPECT_STREQ(second->path, "f/b.vqp");
  EXPECT_EQ(second->items->dictionaryId, 3u);
  // Indices run from 0 to the count less one; the first one past the end gives null.
  EXPECT_EQ(PackageRegistry::availableEntry(2), nullptr);
  ASSERT_EQ(PackageRegistry::addFromAvailable(1, 5), 0u);
  uint32_t index = 0;
  // The record is registered under the full path of the available entry, folder included.
  EXPECT_EQ(PackageRegistry::findByName("f/b.vqp", &index), 0u);
}

}  // namespace
