/*
 * Checks how KeyMapContainer keeps several keyboard layouts in one binary file: storing, finding,
 * listing, removing and copying them, refusing damaged files and building the file's path. The
 * fixture tests work in a temporary folder of their own, write containers there through
 * storeLayout and read them back through the class or as raw bytes. Damage tests overwrite one
 * number of a container or cut it short, and failure tests make a step of the rewrite fail; both
 * then compare the file with the bytes it held before. The path tests touch no file.
 */
#include "KeyMapContainer.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "engine/base/ZOMPalTestSupport.h"
#include "engine/keyboard/KeyMapTestSupport.h"
#include "support/ZOMTempDir.h"

namespace {

using keymaptest::charactersOf;
using keymaptest::OwnedLayout;
using zomtest::pathExists;
using zomtest::readFile;
using zomtest::writeFile;

// Releases layouts handed out by findLayout: the caller owns the result and must pass it to
// KeyboardLayout::destroy.
struct LayoutDeleter {
  void operator()(KeyboardLayout* layout) const { KeyboardLayout::destroy(layout); }
};
using LayoutHolder = std::unique_ptr<KeyboardLayout, LayoutDeleter>;

// The four bytes of value in the byte order of the machine, which is also the order u32At reads.
std::string u32Bytes(uint32_t value) {
  return std::string(reinterpret_cast<const char*>(&value), sizeof value);
}

// Uses memcpy because an offset inside a string need not be aligned for a uint32_t. The caller
// keeps offset + 4 within bytes.
uint32_t u32At(const std::string& bytes, size_t offset) {
  uint32_t value;
  std::memcpy(&value, bytes.data() + offset, sizeof value);
  return value;
}

OwnedLayout qwerty() {
  OwnedLayout layout("en-US", "QWERTY", "Std", 1, 7);
  layout.key(1, 'Q', u"q", {0, 0, 1, 1}).key(2, 'W', u"w", {0, 1, 1, 1});
  return layout;
}

// The only one of the three sample layouts whose key carries several codes.
OwnedLayout azerty() {
  OwnedLayout layout("fr-FR", "AZERTY", "Std", 1, 8);
  layout.key(1, 'A', u"a\u00E0\u00E2", {0, 0, 1, 1});
  return layout;
}

OwnedLayout zhuyin() {
  OwnedLayout layout("zh-TW", "Zhuyin", "Std", 2, 9);
  layout.key(1, '1', u"\u3105", {0, 0, 1, 1});
  return layout;
}

class KeyMapContainerTest : public ::testing::Test {
 protected:
  // Stores the layouts in order and expects success.
  void store(std::initializer_list<OwnedLayout*> layouts) {
    // A failing ASSERT_EQ leaves only this helper, not the calling test, which then goes on.
    for (OwnedLayout* layout : layouts) {
      ASSERT_EQ(KeyMapContainer::storeLayout(layout->descriptor(), layout->layout(), path_.c_str()),
                kKeyMapOk);
    }
  }

  // The names of the stored layouts in order.
  std::vector<std::string> storedNames() {
    uint32_t count = 0;
    // A null array with a count of 0 is the size query: it answers kKeyMapArrayTooSmall and puts
    // the number of layouts into count. With another status, as for a missing file, the list is
    // empty.
    KeyMapStatus status = KeyMapContainer::readDescriptors(nullptr, &count, path_.c_str());
    if (status != kKeyMapArrayTooSmall) return {};
    std::vector<LayoutDescriptor*> descriptors(count);
    EXPECT_EQ(KeyMapContainer::readDescriptors(descriptors.data(), &count, path_.c_str()),
              kKeyMapOk);
    std::vector<std::string> names;
    for (LayoutDescriptor* d : descriptors) {
      // The name is copied first, because the caller owns each descriptor and frees it in the next
      // step.
      names.emplace_back(d->layoutName);
      std::free(d);
    }
    return names;
  }

  // Must stay above path_: members are initialized in the order of their declaration, and path_ is
  // built from dir_.
  zomtest::TempDir dir_;
  std::string path_ = dir_ / "api_kmp_test.vqz";
};

TEST_F(KeyMapContainerTest, AStoredLayoutIsFoundAgainWithItsKeys) {
  OwnedLayout first = qwerty();
  OwnedLayout second = zhuyin();
  store({&first, &second});
  const std::string bytes = readFile(path_);
  EXPECT_EQ(u32At(bytes, 0), 1u) << "marker";
  EXPECT_EQ(u32At(bytes, 4), 2u) << "count";

  KeyboardLayout* found = nullptr;
  ASSERT_EQ(KeyMapContainer::findLayout(second.descriptor(), &found, path_.c_str()), kKeyMapOk);
  // The holder takes the layout over here, so found can be reused for the next lookup without
  // losing the first result.
  LayoutHolder holder(found);
  EXPECT_EQ(found->descriptor.id, 9u);
  EXPECT_STREQ(found->descriptor.languageTag, "zh-TW");
  EXPECT_EQ(found->descriptor.languageQualifier, nullptr);
  EXPECT_STREQ(found->descriptor.layoutSubname, "Std");
  EXPECT_EQ(found->descriptor.keyboardType, 2u);
  ASSERT_EQ(found->keyCount, 1u);
  EXPECT_EQ(found->keys[0].keyCode, uint32_t{'1'});
  EXPECT_EQ(charactersOf(found->keys[0]), u"\u3105");
  EXPECT_EQ(found->keys[0].geometry[2], 1u);

  OwnedLayout absent = azerty();
  // A miss resets found to null, so the pointer of the earlier hit cannot be mistaken for a
  // result.
  EXPECT_EQ(KeyMapContainer::findLayout(absent.descriptor(), &found, path_.c_str()),
            kKeyMapNotFound);
  EXPECT_EQ(found, nullptr);
}

TEST_F(KeyMapContainerTest, StoringAMatchingLayoutReplacesItInPlace) {
  OwnedLayout first = qwerty();
  OwnedLayout second = zhuyin();
  store({&first, &second});
  // Has the tag, name, subname and keyboard type of qwerty(), but id 70 instead of 7 and other
  // keys. The store has to ignore the id when it looks for a match; otherwise it would add a third
  // layout.
  OwnedLayout changed("en-US", "QWERTY", "Std", 1, 70);
  changed.key(5, 'T', u"t");
  store({&changed});
  EXPECT_EQ(storedNames(), (std::vector<std::string>{"QWERTY", "Zhuyin"}));
  KeyboardLayout* found = nullptr;
  ASSERT_EQ(KeyMapContainer::findLayout(first.descriptor(), &found, path_.c_str()), kKeyMapOk);
  LayoutHolder holder(found);
  EXPECT_EQ(found->descriptor.id, 70u);
  ASSERT_EQ(found->keyCount, 1u);
  EXPECT_EQ(found->keys[0].keyId, 5u);
}

TEST_F(KeyMapContainerTest, RemovingLeavesTheOthersAndTheLastOneTakesTheFile) {
  OwnedLayout first = qwerty();
  OwnedLayout second = zhuyin();
  OwnedLayout third = azerty();
  store({&first, &second});
  // removeLayout tells two misses apart: kKeyMapNotListed when the container exists without this
  // layout, and kKeyMapNotFound when there is no file. findLayout answers kKeyMapNotFound to both.
  EXPECT_EQ(KeyMapContainer::removeLayout(third.descriptor(), path_.c_str()), kKeyMapNotListed);
  EXPECT_EQ(KeyMapContainer::removeLayout(first.descriptor(), path_.c_str()), kKeyMapOk);
  EXPECT_EQ(storedNames(), (std::vector<std::string>{"Zhuyin"}));
  // Removing the last layout deletes the file instead of leaving a count of 0, which findLayout
  // refuses as kKeyMapBadContainer.
  EXPECT_EQ(KeyMapContainer::removeLayout(second.descriptor(), path_.c_str()), kKeyMapOk);
  EXPECT_FALSE(pathExists(path_));
  EXPECT_EQ(KeyMapContainer::removeLayout(second.descriptor(), path_.c_str()), kKeyMapNotFound);
}

TEST_F(KeyMapContainerTest, DescriptorsFollowTheCountProtocol) {
  OwnedLayout first = qwerty();
  OwnedLayout second = zhuyin();
  store({&first, &second});
  uint32_t count = 0;
  EXPECT_EQ(KeyMapContainer::readDescriptors(nullptr, &count, path_.c_str()), kKeyMapArrayTooSmall);
  EXPECT_EQ(count, 2u);
  // A null array goes only with a count of 0; a count of 5 claims room that is not there.
  count = 5;
  EXPECT_EQ(KeyMapContainer::readDescriptors(nullptr, &count, path_.c_str()), kKeyMapBadArgument);
  LayoutDescriptor* small[1] = {};
  // With room for one of two layouts the call fails but sets count to 2, so the caller can
  // allocate and ask again.
  count = 1;
  EXPECT_EQ(KeyMapContainer::readDescriptors(small, &count, path_.c_str()), kKeyMapArrayTooSmall);
  EXPECT_EQ(count, 2u);
  EXPECT_EQ(storedNames(), (std::vector<std::string>{"QWERTY", "Zhuyin"}));
}

TEST_F(KeyMapContainerTest, AllBlobsComeBackUnchangedAndWriteBackTheSameFile) {
  OwnedLayout first = qwerty();
  OwnedLayout second = azerty();
  store({&first, &second});
  const std::string before = readFile(path_);
  uint32_t count = 0;
  // The size query of readAllBlobs answers kKeyMapMissingObject, unlike that of readDescriptors,
  // yet it fills in count as well.
  EXPECT_EQ(KeyMapContainer::readAllBlobs(nullptr, &count, path_.c_str()), kKeyMapMissingObject);
  EXPECT_EQ(count, 2u);
  LayoutBlob* blobs = nullptr;
  ASSERT_EQ(KeyMapContainer::readAllBlobs(&blobs, &count, path_.c_str()), kKeyMapOk);
  EXPECT_EQ(blobs[1].length, blobs[1].size());
  const std::string copy = dir_ / "copy.vqz";
  EXPECT_EQ(KeyMapContainer::writeAllBlobs(blobs, count, copy.c_str()), kKeyMapOk);
  KeyMapContainer::freeBlobs(blobs, count);
  EXPECT_EQ(readFile(copy), before);
}

TEST_F(KeyMapContainerTest, MarkersAndCountsAreChecked) {
  OwnedLayout first = qwerty();
  store({&first});
  const std::string valid = readFile(path_);
  KeyboardLayout* found = nullptr;
  uint32_t count = 0;

  // substr(4) keeps the count and the blob, so the marker is the only thing wrong.
  writeFile(path_, u32Bytes(0) + valid.substr(4));
  EXPECT_EQ(KeyMapContainer::findLayout(first.descriptor(), &found, path_.c_str()),
            kKeyMapBadContainer);
  EXPECT_EQ(KeyMapContainer::readAllBlobs(nullptr, &count, path_.c_str()), kKeyMapBadContainer);

  // Only the reader of whole containers refuses a marker from 0x80000000 on.
  writeFile(path_, u32Bytes(0x80000000) + valid.substr(4));
  EXPECT_EQ(KeyMapContainer::readAllBlobs(nullptr, &count, path_.c_str()), kKeyMapBadContainer);
  ASSERT_EQ(KeyMapContainer::findLayout(first.descriptor(), &found, path_.c_str()), kKeyMapOk);
  KeyboardLayout::destroy(found);

  // A count of 0 is a malformed container, whereas a file that ends before its count or its marker
  // is a short read.
  writeFile(path_, u32Bytes(1) + u32Bytes(0));
  EXPECT_EQ(KeyMapContainer::findLayout(first.descriptor(), &found, path_.c_str()),
            kKeyMapBadContainer);
  writeFile(path_, u32Bytes(1));
  EXPECT_EQ(KeyMapContainer::findLayout(first.descriptor(), &found, path_.c_str()),
            kKeyMapShortRead);
  writeFile(path_, "");
  EXPECT_EQ(KeyMapContainer::findLayout(first.descriptor(), &found, path_.c_str()),
            kKeyMapShortRead);
  EXPECT_EQ(KeyMapContainer::findLayout(first.descriptor(), &found, (dir_ / "none.vqz").c_str()),
            kKeyMapNotFound);
}

// Containers whose lengths, counts or blobs do not fit what the file holds. Each is refused by
// every reader, and a store or remove leaves the file exactly as it was.
struct BadContainerCase {
  const char* name;
  size_t offset;  // of the u32 to overwrite (from the file's start); SIZE_MAX: cut the file
  uint32_t value;
  KeyMapStatus status;
};

class KeyMapContainerDamageTest : public KeyMapContainerTest,
                                  public ::testing::WithParamInterface<BadContainerCase> {};

// The damage sits in the container header or the first blob, yet the lookup asks for the second
// layout: a bad blob fails the call even if another one is wanted. The store brings a layout that
// the file lacks and the remove names one it has, so both ways of rewriting are tried.
TEST_P(KeyMapContainerDamageTest, IsRefusedAndLeftAlone) {
  const BadContainerCase& c = GetParam();
  OwnedLayout first = qwerty();
  OwnedLayout second = zhuyin();
  store({&first, &second});
  std::string bytes = readFile(path_);
  // For a cut, value is the new size: 60 keeps the 12 bytes ahead of the first blob and 48 bytes
  // of the blob itself.
  if (c.offset == SIZE_MAX) {
    bytes.resize(c.value);
  } else {
    bytes.replace(c.offset, 4, u32Bytes(c.value));
  }
  writeFile(path_, bytes);

  KeyboardLayout* found = nullptr;
  EXPECT_EQ(KeyMapContainer::findLayout(second.descriptor(), &found, path_.c_str()), c.status);
  EXPECT_EQ(found, nullptr);
  // Room for both layouts, so that the status comes from the damage and not from a small array.
  uint32_t count = 2;
  LayoutDescriptor* descriptors[2] = {};
  EXPECT_EQ(KeyMapContainer::readDescriptors(descriptors, &count, path_.c_str()), c.status);
  EXPECT_EQ(descriptors[0], nullptr);
  LayoutBlob* blobs = nullptr;
  EXPECT_EQ(KeyMapContainer::readAllBlobs(&blobs, &count, path_.c_str()), c.status);
  EXPECT_EQ(blobs, nullptr);
  OwnedLayout third = azerty();
  EXPECT_EQ(KeyMapContainer::storeLayout(third.descriptor(), third.layout(), path_.c_str()),
            c.status);
  EXPECT_EQ(KeyMapContainer::removeLayout(first.descriptor(), path_.c_str()), c.status);
  EXPECT_EQ(readFile(path_), bytes);
}

// The first blob starts at 12 (its length at 8); its header fields at 12 + field.
constexpr size_t kFirstBlob = 12;

// What reaches past the end of the file gives kKeyMapShortRead; a length too small for a blob, or
// an offset or count that leads out of its blob, gives kKeyMapBadContainer. Keys follow the 32
// bytes of blob header, so the first key has its code count at 12 + 32 + 8 = 52 and its code
// offset at 56. Values such as 0xFFFFFF00 lie near the end of the 32-bit range, where a sum that
// wraps could seem to fit.
INSTANTIATE_TEST_SUITE_P(
    Damage, KeyMapContainerDamageTest,
    ::testing::Values(
        BadContainerCase{"CountBeyondTheFile", 4, 1000, kKeyMapShortRead},
        BadContainerCase{"HugeCount", 4, 0xFFFFFFFF, kKeyMapShortRead},
        BadContainerCase{"LengthBeyondTheFile", 8, 0x7FFFFFFF, kKeyMapShortRead},
        BadContainerCase{"LengthZero", 8, 0, kKeyMapBadContainer},
        BadContainerCase{"LengthTooShortForABlob", 8, 8, kKeyMapBadContainer},
        BadContainerCase{"TruncatedFile", SIZE_MAX, 60, kKeyMapShortRead},
        BadContainerCase{"TagOffsetOutside", kFirstBlob + 4, 0x10000, kKeyMapBadContainer},
        BadContainerCase{"KeyCountOutside", kFirstBlob + 24, 0x01000000, kKeyMapBadContainer},
        BadContainerCase{"KeyOffsetOutside", kFirstBlob + 28, 0xFFFFFF00, kKeyMapBadContainer},
        BadContainerCase{"CodeOffsetOutside", kFirstBlob + 32 + 12, 0x00FFFFF0,
                         kKeyMapBadContainer},
        BadContainerCase{"CodeCountOutside", kFirstBlob + 32 + 8, 0x10000000, kKeyMapBadContainer}),
    [](const ::testing::TestParamInfo<BadContainerCase>& info) {
      // googletest accepts only letters, digits and underscores here, and the names must be unique
      // within the suite.
      return std::string(info.param.name);
    });

// A failure at any step of the rewrite leaves the container with all its layouts.
class KeyMapContainerWriteFailureTest : public KeyMapContainerTest,
                                        public ::testing::WithParamInterface<ZOMPalStep> {};

TEST_P(KeyMapContainerWriteFailureTest, KeepsTheOldContainerWhole) {
  OwnedLayout first = qwerty();
  OwnedLayout second = zhuyin();
  store({&first, &second});
  const std::string before = readFile(path_);
  OwnedLayout third = azerty();
  {
    // The block limits the injector to these two calls, so the file and the folder are inspected
    // without it.
    paltest::FaultInjector faults({GetParam()});
    EXPECT_EQ(KeyMapContainer::storeLayout(third.descriptor(), third.layout(), path_.c_str()),
              kKeyMapWriteFailed);
    EXPECT_EQ(KeyMapContainer::removeLayout(first.descriptor(), path_.c_str()), kKeyMapWriteFailed);
  }
  EXPECT_EQ(readFile(path_), before);
  // The container is the only entry, so neither a partly written file nor a backup stays behind.
  EXPECT_EQ(paltest::entries(dir_.path()), (std::vector<std::string>{"api_kmp_test.vqz"}));
}

INSTANTIATE_TEST_SUITE_P(Steps, KeyMapContainerWriteFailureTest,
                         ::testing::Values(ZOMPalStep::kOpenHandle, ZOMPalStep::kWriteImage,
                                           ZOMPalStep::kCloseHandle, ZOMPalStep::kRenameToBackup,
                                           ZOMPalStep::kRenameIntoPlace));

TEST_F(KeyMapContainerTest, AFailedFirstWriteLeavesNoFile) {
  OwnedLayout first = qwerty();
  paltest::FaultInjector faults({ZOMPalStep::kWriteImage});
  EXPECT_EQ(KeyMapContainer::storeLayout(first.descriptor(), first.layout(), path_.c_str()),
            kKeyMapWriteFailed);
  EXPECT_FALSE(pathExists(path_));
}

TEST(KeyMapContainerPathTest, BuildsTheContainerName) {
  const LayoutDescriptor descriptor{0, "zh-TW", "Hant", "Zhuyin", "Std_2.1", 2};
  char path[KeyMapContainer::kPathCapacity];
  ASSERT_EQ(KeyMapContainer::containerPath("/data/Lang/", descriptor, path, sizeof path),
            kKeyMapOk);
  // Only the tag, name and subname enter the file name; the qualifier and the keyboard type do
  // not. The folder is put in front as it is, so it has to bring its closing slash.
  EXPECT_STREQ(path, "/data/Lang/api_kmp_zh-TW_Zhuyin_Std_2.1.vqz");
}

TEST(KeyMapContainerPathTest, RefusesTextsThatCouldNameAnotherFile) {
  const char* unsafe[] = {"../x", "a/b", "..",    "a\\b",      "x..y", "Zh\xC3\xBCyin",
                          "*",    "a b", "tab\t", "new\nline", nullptr};
  char path[KeyMapContainer::kPathCapacity] = "untouched";
  for (const char* text : unsafe) {
    for (int field = 0; field < 3; ++field) {
      // Each round spoils one of the three fields and leaves the other two valid, so the refusal
      // must come from that field.
      LayoutDescriptor d{0, "en", nullptr, "QWERTY", "Std", 1};
      (field == 0 ? d.languageTag : field == 1 ? d.layoutName : d.layoutSubname) = text;
      EXPECT_EQ(KeyMapContainer::containerPath("/keys/", d, path, sizeof path), kKeyMapBadArgument)
          << (text != nullptr ? text : "(null)") << " in field " << field;
      EXPECT_FALSE(KeyMapContainer::isSafeNameText(text));
    }
  }
  // None of the 33 refused calls (11 texts in 3 fields) wrote to the buffer.
  EXPECT_STREQ(path, "untouched");
  EXPECT_TRUE(KeyMapContainer::isSafeNameText(""));
}

TEST(KeyMapContainerPathTest, RefusesAPathOfMoreThan259Characters) {
  // The file name takes 18 characters, so a folder of 241 brings the path to exactly 259. The
  // second A of tooLong makes it 260.
  const std::string folder(259 - std::strlen("api_kmp_en_A_B.vqz"), 'f');
  const LayoutDescriptor fits{0, "en", nullptr, "A", "B", 1};
  const LayoutDescriptor tooLong{0, "en", nullptr, "AA", "B", 1};
  // Larger than the limit, so that tooLong is refused for its length and not for lack of room. The
  // last call tests the room by passing a capacity of 100.
  char path[300];
  EXPECT_EQ(KeyMapContainer::containerPath(folder.c_str(), fits, path, sizeof path), kKeyMapOk);
  EXPECT_EQ(std::strlen(path), 259u);
  EXPECT_EQ(KeyMapContainer::containerPath(folder.c_str(), tooLong, path, sizeof path),
            kKeyMapBadArgument);
  EXPECT_EQ(KeyMapContainer::containerPath(folder.c_str(), fits, path, 100), kKeyMapBadArgument);
}

}  // namespace
