// Trie images: the exact bytes of the empty trie, the header and its absence, reading at a
// stream position, files, refusal of short and damaged images, and the safe save.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <random>
#include <set>
#include <string>
#include <vector>

#include "engine/base/trie/TrieTestSupport.h"
#include "support/ZOMFileTesting.h"
#include "support/ZOMReplaceFaults.h"
#include "support/ZOMTempDir.h"
#include "trie/SuccinctTrie.h"

namespace trieimagetest {
namespace {

using trie_test::AlignedImage;

class ImageBytes {
 public:
  ImageBytes& u64(uint64_t v) { return raw(&v, 8); }
  ImageBytes& u32(uint32_t v) { return raw(&v, 4); }
  ImageBytes& text(const char* t, size_t n) { return raw(t, n); }
  // A vector section of u32 words.
  ImageBytes& words(std::initializer_list<uint32_t> values) {
    u64(values.size() * 4);
    for (uint32_t v : values) u32(v);
    if (values.size() % 2 == 1) u32(0);
    return *this;
  }
  ImageBytes& emptyVector() { return u64(0); }
  std::string bytes;

 private:
  ImageBytes& raw(const void* p, size_t n) {
    bytes.append(static_cast<const char*>(p), n);
    return *this;
  }
};

constexpr uint32_t kAllRel1 = 1 | 1 << 7 | 1 << 15 | 1 << 23;
constexpr uint32_t kAllRel1High = 1 | 1 << 9 | 1 << 18;

std::string goldenEmptyImage() {
  ImageBytes image;
  image.text("QUORVEL CHINESE", 16);
  // louds 1 0 0 0: one unit of value 1, 4 bits, one 1-bit; two rank entries; select0 samples
  // {1, 4}, select1 samples {0, 4}.
  image.u64(8)
      .u64(1)
      .u32(4)
      .u32(1)
      .words({0, kAllRel1, kAllRel1High, 1, 0, 0})
      .words({1, 4})
      .words({0, 4});
  // terminal flags 0 0: select1 samples only {2}.
  image.u64(8).u64(0).u32(2).u32(0).words({0, 0, 0, 0, 0, 0}).emptyVector().words({2});
  // link flags 0: rank entries only.
  image.u64(8).u64(0).u32(1).u32(0).words({0, 0, 0, 0, 0, 0}).emptyVector().emptyVector();
  // labels: one zero byte, padded.
  image.u64(1).u64(0);
  // link high parts: no units, width 0, mask 0, no values.
  image.emptyVector().u32(0).u32(0).u64(0);
  // tail: no bytes, empty end flags.
  image.emptyVector().emptyVector().u32(0).u32(0).emptyVector().emptyVector().emptyVector();
  // cache: 256 unused entries.
  image.u64(256 * 12);
  for (int i = 0; i < 256; ++i) image.u32(0xFFFFFFFF).u32(0xFFFFFFFF).u32(0x00800000);
  image.u32(0).u32(1 | 0x1000 | 0x20000);
  return image.bytes;
}

void buildWords(SuccinctTrie& trie, size_t count = 500, uint32_t seed = 3) {
  const auto keys = trie_test::makeKeys({"words", seed, count, "abcdefgh", 1, 12, 0});
  trie_test::Model model;
  ASSERT_NO_FATAL_FAILURE(trie_test::buildTrie(keys, 0, trie, model));
}

std::string tempPath(const char* name) { return testing::TempDir() + name; }

std::string fileBytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

void writeFile(const std::string& path, const std::string& bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

// Every search once, so a bad image that loads shows under the sanitizers.
void searchEverything(const SuccinctTrie& trie) {
  TrieCursor cursor;
  for (uint64_t id = 0; id < trie.numKeys() && id < 200; ++id) {
    cursor.setQueryId(static_cast<int32_t>(id));
    if (!trie.reverseLookup(cursor)) continue;
    const std::string key = trie_test::keyText(cursor);
    ASSERT_TRUE(cursor.setQuery(key.data(), key.size()));
    trie.lookup(cursor);
    while (trie.commonPrefixSearch(cursor)) {
    }
  }
  for (const char* query : {"", "a", "ab", "hg", "abcdefghabcdefgh"}) {
    ASSERT_TRUE(cursor.setQuery(query));
    trie.lookup(cursor);
    while (trie.commonPrefixSearch(cursor)) {
    }
    ASSERT_TRUE(cursor.setQuery(query));
    for (int i = 0; i < 300 && trie.predictiveSearch(cursor); ++i) {
    }
  }
}

TEST(TrieImage, EmptyTrieImageIsExactlyTheGoldenBytes) {
  TrieKeyBatch batch;
  SuccinctTrie trie;
  ASSERT_EQ(trie.build(batch, 0), kTrieSuccess);
  const std::string golden = goldenEmptyImage();
  EXPECT_EQ(trie_test::imageOf(trie), golden);
  EXPECT_EQ(trie.ioSize(), golden.size());
  SuccinctTrie read;
  ASSERT_EQ(trie_test::readImage(golden, read), kTrieSuccess);
  EXPECT_EQ(read.numKeys(), 0u);
  EXPECT_EQ(read.tailMode(), kTrieTextTail);
  EXPECT_EQ(read.nodeOrder(), kTrieWeightOrder);
}

TEST(TrieImage, HeaderlessImageIsSixteenBytesShorterAndReadsWithTheFlag) {
  SuccinctTrie trie;
  buildWords(trie);
  const std::string full = trie_test::imageOf(trie);
  const std::string headerless = trie_test::imageOf(trie, true);
  EXPECT_EQ(headerless, full.substr(16));
  EXPECT_EQ(full.substr(0, 16), std::string(kTrieHeaderText, 16));

  SuccinctTrie read;
  ASSERT_EQ(trie_test::readImage(headerless, read, 1), kTrieSuccess);
  EXPECT_EQ(trie_test::imageOf(read), full);
  // Read as if it had a header, its first 16 bytes are taken for one and the rest is no trie.
  SuccinctTrie misread;
  EXPECT_NE(trie_test::readImage(headerless, misread, 0), kTrieSuccess);
  EXPECT_EQ(misread.firstLayer(), nullptr);

  const std::string path = tempPath("headerless.dic");
  ASSERT_EQ(trie.save(path.c_str(), 1), kTrieSuccess);
  EXPECT_EQ(fileBytes(path), headerless);
  SuccinctTrie loaded;
  ASSERT_EQ(loaded.load(path.c_str(), 1), kTrieSuccess);
  EXPECT_EQ(loaded.numKeys(), trie.numKeys());
  std::remove(path.c_str());
}

TEST(TrieImage, ReadingAtAPositionConsumesExactlyTheImage) {
  SuccinctTrie trie;
  buildWords(trie);
  FILE* stream = std::tmpfile();
  std::fputs("caller's record before", stream);
  const long start = std::ftell(stream);
  ASSERT_EQ(trie.write(stream), kTrieSuccess);
  std::fputs("and after", stream);
  ASSERT_EQ(static_cast<uint64_t>(std::ftell(stream) - start), trie.ioSize() + 9);
  std::fseek(stream, start, SEEK_SET);
  SuccinctTrie read;
  ASSERT_EQ(read.read(stream), kTrieSuccess);
  EXPECT_EQ(static_cast<uint64_t>(std::ftell(stream) - start), trie.ioSize());
  char after[10] = {};
  ASSERT_EQ(std::fread(after, 1, 9, stream), 9u);
  EXPECT_STREQ(after, "and after");
  std::fclose(stream);
  EXPECT_EQ(read.numKeys(), trie.numKeys());
}

TEST(TrieImage, SaveLoadAndMapFileGiveTheSameTrie) {
  SuccinctTrie trie;
  buildWords(trie);
  const std::string path = tempPath("words.trie");
  ASSERT_EQ(trie.save(path.c_str(), 0), kTrieSuccess);
  SuccinctTrie loaded;
  ASSERT_EQ(loaded.load(path.c_str(), 0), kTrieSuccess);
  SuccinctTrie mapped;
  ASSERT_EQ(mapped.mapFile(path.c_str()), kTrieSuccess);
  std::remove(path.c_str());  // the mapping keeps the bytes
  EXPECT_EQ(trie_test::imageOf(loaded), trie_test::imageOf(trie));
  EXPECT_EQ(trie_test::imageOf(mapped), trie_test::imageOf(trie));
  EXPECT_EQ(mapped.totalSize(), trie.totalSize());
}

TEST(TrieImage, FailedOpenKeepsTheOldTrie) {
  SuccinctTrie trie;
  buildWords(trie);
  const uint64_t keys = trie.numKeys();
  const std::string missing = tempPath("no/such/file");
  EXPECT_EQ(trie.load(missing.c_str(), 0), kTrieReadFailed);
  EXPECT_EQ(trie.mapFile(missing.c_str()), kTrieReadFailed);
  const std::string empty = tempPath("empty.trie");
  writeFile(empty, "");
  EXPECT_EQ(trie.mapFile(empty.c_str()), kTrieReadFailed);
  EXPECT_EQ(trie.load(empty.c_str(), 0), kTrieReadFailed);
  std::remove(empty.c_str());
  EXPECT_EQ(trie.save(missing.c_str(), 0), kTrieWriteFailed);
  EXPECT_EQ(trie.numKeys(), keys);
  SuccinctTrie none;
  EXPECT_EQ(none.save(tempPath("none.trie").c_str(), 0), kTrieFalse);
}

TEST(TrieImage, MisalignedOrNullMemoryIsRefused) {
  SuccinctTrie trie;
  buildWords(trie);
  const AlignedImage image(trie_test::imageOf(trie));
  SuccinctTrie mapped;
  EXPECT_EQ(mapped.mapMemory(nullptr, 100), kTrieBadArgument);
  EXPECT_EQ(mapped.mapMemory(static_cast<const char*>(image.data()) + 4, image.size - 4),
            kTrieBadArgument);
  EXPECT_EQ(mapped.firstLayer(), nullptr);
}

// Every prefix of an image is refused by read and by map; nothing is read past its end.
TEST(TrieImage, EveryShortImageIsRefused) {
  SuccinctTrie trie;
  buildWords(trie, 40);
  const std::string image = trie_test::imageOf(trie);
  for (size_t length = 0; length < image.size(); ++length) {
    const std::string cut = image.substr(0, length);
    SuccinctTrie read;
    ASSERT_NE(trie_test::readImage(cut, read), kTrieSuccess) << length;
    ASSERT_EQ(read.firstLayer(), nullptr);
    const AlignedImage aligned(cut);
    SuccinctTrie mapped;
    ASSERT_NE(mapped.mapMemory(aligned.data(), aligned.size), kTrieSuccess) << length;
    ASSERT_EQ(mapped.firstLayer(), nullptr);
  }
}

// Damaged images (bytes changed at random, and sizes, counts and offsets set to extreme
// values) either are refused or load into a trie whose searches stay inside its arrays.
TEST(TrieImage, DamagedImagesAreRefusedOrSafeToSearch) {
  SuccinctTrie trie;
  buildWords(trie, 300);
  const std::string image = trie_test::imageOf(trie);
  std::mt19937 random(99);
  int refused = 0;
  for (int round = 0; round < 1500; ++round) {
    std::string damaged = image;
    const int changes = 1 + static_cast<int>(random() % 3);
    for (int c = 0; c < changes; ++c) {
      const size_t at = 16 + random() % (damaged.size() - 16);
      switch (random() % 3) {
        case 0:
          damaged[at] = static_cast<char>(random());
          break;
        case 1:
          damaged[at] ^= static_cast<char>(1 << (random() % 8));
          break;
        default: {
          const uint64_t extreme[] = {0, 1, 0xFFFFFFFF, UINT64_MAX, 1ull << 40};
          const uint64_t value = extreme[random() % 5];
          const size_t aligned = at & ~size_t{7};
          std::memcpy(&damaged[aligned], &value, std::min<size_t>(8, damaged.size() - aligned));
        }
      }
    }
    SuccinctTrie read;
    const bool readOk = trie_test::readImage(damaged, read) == kTrieSuccess;
    const AlignedImage aligned(damaged);
    SuccinctTrie mapped;
    const bool mapOk = mapped.mapMemory(aligned.data(), aligned.size) == kTrieSuccess;
    EXPECT_EQ(readOk, mapOk) << "read and map judge an image alike";
    if (!readOk) ++refused;
    if (readOk) {
      ASSERT_NO_FATAL_FAILURE(searchEverything(read));
    }
    if (mapOk) {
      ASSERT_NO_FATAL_FAILURE(searchEverything(mapped));
    }
  }
  EXPECT_GT(refused, 1000);
}

// The save writes aside and renames: a failure at any step leaves the old file whole and no new
// file behind.
TEST(TrieImage, FailedSaveLeavesTheOldFileWhole) {
  SuccinctTrie small;
  buildWords(small, 20);
  SuccinctTrie large;
  buildWords(large, 3000, 8);
  zomtest::TempDir dir;
  const std::string path = dir / "kept.trie";
  ASSERT_EQ(small.save(path.c_str(), 0), kTrieSuccess);
  const std::string before = fileBytes(path);
  const std::set<std::string> onlyTheFile = {"kept.trie"};

  // Writing fails part way: the file size limit stops the temporary file.
  struct rlimit old;
  ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &old), 0);
  signal(SIGXFSZ, SIG_IGN);
  struct rlimit limited = old;
  limited.rlim_cur = before.size() + 100;
  ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &limited), 0);
  const TrieStatus cutShort = large.save(path.c_str(), 0);
  ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &old), 0);
  EXPECT_EQ(cutShort, kTrieWriteFailed);
  EXPECT_EQ(fileBytes(path), before);
  EXPECT_EQ(zomtest::entriesOf(dir.path()), onlyTheFile) << "the temporary file is removed";

  // The temporary file cannot be created, or not renamed over the file.
  for (ZOMReplaceStep step : {ZOMReplaceStep::kOpenHandle, ZOMReplaceStep::kRenameIntoPlace}) {
    zomtest::FaultInjector injector({step});
    EXPECT_EQ(large.save(path.c_str(), 0), kTrieWriteFailed);
    EXPECT_TRUE(injector.saw(step));
    EXPECT_EQ(fileBytes(path), before);
    EXPECT_EQ(zomtest::entriesOf(dir.path()), onlyTheFile);
  }

  // The target is a directory.
  const std::string folder = dir / "folder.trie";
  ASSERT_EQ(mkdir(folder.c_str(), 0700), 0);
  writeFile(folder + "/inside", "x");
  EXPECT_EQ(large.save(folder.c_str(), 0), kTrieWriteFailed);
  EXPECT_EQ(zomtest::entriesOf(dir.path()), (std::set<std::string>{"folder.trie", "kept.trie"}));
  EXPECT_EQ(fileBytes(folder + "/inside"), "x");

  ASSERT_EQ(large.save(path.c_str(), 0), kTrieSuccess);
  EXPECT_EQ(fileBytes(path), trie_test::imageOf(large));
  EXPECT_EQ(zomtest::entriesOf(dir.path()), (std::set<std::string>{"folder.trie", "kept.trie"}));
}

}  // namespace
}  // namespace trieimagetest
