/*
 * Checks the vector that holds the trie's arrays, in memory and in its serialised form, and the
 * key sort. A vector is written to a temporary stream, and the resulting bytes are then read back
 * through a reader or mapped in place through a mapper, whole or with deliberate damage. Both ways
 * in must give the same elements, or the same error and an empty vector. The sort is compared with
 * the standard library's order and its count of distinct keys.
 */
#include "trie/TrieVector.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <random>
#include <set>
#include <string>
#include <vector>

#include "trie/TrieKeySort.h"
#include "trie/TrieRecords.h"

namespace {

template <typename T>
std::string serialised(const TrieVector<T>& vector) {
  // The stream starts at position 0, so ftell after the write gives the image size. The rewind is
  // also what C requires between writing and reading one stream.
  FILE* stream = std::tmpfile();
  TrieFileWriter writer;
  EXPECT_EQ(writer.open(stream), kTrieSuccess);
  EXPECT_EQ(vector.write(writer), kTrieSuccess);
  std::string bytes(static_cast<size_t>(std::ftell(stream)), '\0');
  std::rewind(stream);
  EXPECT_EQ(std::fread(bytes.data(), 1, bytes.size(), stream), bytes.size());
  std::fclose(stream);
  return bytes;
}

TEST(TrieVector, SerialisedFormIsSizeElementsAndPaddingToEight) {
  TrieVector<uint8_t> bytes;
  for (uint8_t b : {1, 2, 3, 4, 5}) ASSERT_TRUE(bytes.pushBack(b));
  const std::string five = serialised(bytes);
  // The size field takes 8 bytes, low byte first, and counts bytes. With 5 element bytes that
  // makes 13, and 3 zeros fill up to 16. The explicit length keeps the string from ending at its
  // first zero.
  EXPECT_EQ(five, std::string("\x05\0\0\0\0\0\0\0\x01\x02\x03\x04\x05\0\0\0", 16));
  EXPECT_EQ(bytes.ioSize(), 16u);

  TrieVector<uint32_t> words;
  ASSERT_TRUE(words.resize(8, 7));
  const std::string eight = serialised(words);
  EXPECT_EQ(eight.size(), 40u) << "32 bytes of elements need no padding";
  // 8 elements of 4 bytes: the field holds 32, the byte count, rather than 8.
  EXPECT_EQ(eight[0], 32);
  EXPECT_EQ(words.ioSize(), 40u);

  TrieVector<uint32_t> empty;
  EXPECT_EQ(serialised(empty), std::string(8, '\0'));
}

TEST(TrieVector, ReadAndMapGiveBackTheElements) {
  TrieVector<uint32_t> source;
  for (uint32_t i = 0; i < 1000; ++i) ASSERT_TRUE(source.pushBack(i * 7919));
  const std::string image = serialised(source);

  FILE* stream = std::tmpfile();
  std::fwrite(image.data(), 1, image.size(), stream);
  std::rewind(stream);
  TrieFileReader reader;
  ASSERT_EQ(reader.open(stream), kTrieSuccess);
  TrieVector<uint32_t> read;
  ASSERT_EQ(read.read(reader), kTrieSuccess);
  std::fclose(stream);

  // Words of 8 bytes give the buffer the alignment for mapping. The division leaves no remainder,
  // because a section is padded to a multiple of 8: here 8 + 4000 bytes.
  std::vector<uint64_t> aligned(image.size() / 8);
  std::memcpy(aligned.data(), image.data(), image.size());
  TrieFileMapper mapper;
  ASSERT_EQ(mapper.open(aligned.data(), image.size()), kTrieSuccess);
  TrieVector<uint32_t> mapped;
  ASSERT_EQ(mapped.map(mapper), kTrieSuccess);
  EXPECT_TRUE(mapped.fixed());
  EXPECT_EQ(mapper.available(), 0u);

  ASSERT_EQ(read.size(), source.size());
  ASSERT_EQ(mapped.size(), source.size());
  for (uint64_t i = 0; i < source.size(); ++i) {
    EXPECT_EQ(read[i], source[i]);
    EXPECT_EQ(mapped[i], source[i]);
  }
  EXPECT_FALSE(mapped.pushBack(1)) << "a mapped vector is read-only";
}

TEST(TrieVector, ShortOrDamagedSectionIsRefused) {
  TrieVector<uint32_t> source;
  // 5 elements give 8 bytes of size, 20 of elements and 4 of padding, 32 in total. The cuts at 5,
  // 20 and 29 therefore fall in the size field, the elements and the padding.
  ASSERT_TRUE(source.resize(5, 9));
  const std::string image = serialised(source);
  struct Case {
    const char* what;
    std::string bytes;
    TrieStatus status;
  };
  std::string oddSize = image;
  oddSize[0] = 19;  // not a multiple of the element size
  // Byte 7 is the highest of the size field, so the claim becomes 2^62 + 20. That is still a
  // multiple of 4, so the case meets the length error and not the one for odd sizes.
  std::string huge = image;
  huge[7] = 0x40;  // far more than the file holds
  const Case cases[] = {
      {"no size field", image.substr(0, 5), kTrieReadFailed},
      {"elements cut", image.substr(0, 20), kTrieReadFailed},
      {"padding cut", image.substr(0, 29), kTrieReadFailed},
      {"size not a multiple", oddSize, kTrieBadImage},
      {"size beyond the file", huge, kTrieReadFailed},
  };
  for (const Case& c : cases) {
    FILE* stream = std::tmpfile();
    std::fwrite(c.bytes.data(), 1, c.bytes.size(), stream);
    std::rewind(stream);
    TrieFileReader reader;
    ASSERT_EQ(reader.open(stream), kTrieSuccess);
    TrieVector<uint32_t> read;
    EXPECT_EQ(read.read(reader), c.status) << c.what;
    EXPECT_TRUE(read.empty()) << c.what;
    std::fclose(stream);

    // Rounded up to whole words, but the mapper is given the true length, so it sees the cut.
    std::vector<uint64_t> aligned(c.bytes.size() / 8 + 1);
    std::memcpy(aligned.data(), c.bytes.data(), c.bytes.size());
    TrieFileMapper mapper;
    ASSERT_EQ(mapper.open(aligned.data(), c.bytes.size()), kTrieSuccess);
    TrieVector<uint32_t> mapped;
    EXPECT_EQ(mapped.map(mapper), c.status) << c.what;
    EXPECT_TRUE(mapped.empty()) << c.what;
  }
}

TEST(TrieVector, ReadFromAStreamOfUnknownSizeGrowsWithTheBytesThatCome) {
  // A size field claiming 2^40 bytes on a pipe-like stream: the read fails once the bytes run
  // out instead of allocating for the claim.
  std::string bytes(8, '\0');
  bytes[5] = 1;
  bytes += std::string(100, 'x');
  // The stream reads from the string's own memory, so bytes must outlive it. It has no file behind
  // it whose size the reader could ask for.
  FILE* stream = fmemopen(bytes.data(), bytes.size(), "rb");
  ASSERT_NE(stream, nullptr);
  TrieFileReader reader;
  ASSERT_EQ(reader.open(stream), kTrieSuccess);
  EXPECT_EQ(reader.remaining(), TrieFileReader::kUnknownSize);
  TrieVector<uint8_t> read;
  EXPECT_EQ(read.read(reader), kTrieReadFailed);
  std::fclose(stream);
}

TEST(TrieVector, GrowthDoublesOrTakesTheRequest) {
  TrieVector<uint32_t> vector;
  // From 2, a request for 3 doubles the capacity to 4. From 4, doubling gives only 8, so a request
  // for 9 is taken as it is.
  ASSERT_TRUE(vector.reserve(2));
  EXPECT_EQ(vector.capacity(), 2u);
  ASSERT_TRUE(vector.reserve(3));
  EXPECT_EQ(vector.capacity(), 4u);
  ASSERT_TRUE(vector.reserve(9));
  EXPECT_EQ(vector.capacity(), 9u);
  ASSERT_TRUE(vector.resize(3, 5));
  ASSERT_TRUE(vector.shrink());
  EXPECT_EQ(vector.capacity(), 3u);
  EXPECT_EQ(vector[2], 5u);
  // The limit is counted in elements, and a cache entry takes 12 bytes.
  EXPECT_EQ(TrieVector<TrieCacheEntry>::maxSize(), UINT64_MAX / 12);
}

TEST(TrieVector, ImpossibleAllocationFailsAndKeepsTheVector) {
  TrieVector<uint64_t> vector;
  ASSERT_TRUE(vector.pushBack(42));
  EXPECT_FALSE(vector.reserve(TrieVector<uint64_t>::maxSize()));
  // One element more than kMaxBytes has room for.
  EXPECT_FALSE(vector.resize(TrieVector<uint64_t>::kMaxBytes / 8 + 1));
  ASSERT_EQ(vector.size(), 1u);
  EXPECT_EQ(vector[0], 42u);
}

// A minimal key with the length and byte access that the sort works on. The bytes are unsigned, so
// 0xff sorts after the letters even where char is signed.
struct SortKey {
  std::string text;
  uint32_t length() const { return static_cast<uint32_t>(text.size()); }
  uint8_t byte(uint64_t i) const { return static_cast<uint8_t>(text[i]); }
};

TEST(TrieKeySort, SortsByBytesAndCountsDistinctKeys) {
  struct Case {
    const char* what;
    std::vector<std::string> keys;
    uint64_t depth;
    uint64_t distinct;
  };
  std::vector<std::string> many;
  std::mt19937 random(77);
  for (int i = 0; i < 500; ++i) {
    std::string text;
    // The length is drawn once, from 0 to 5, so empty keys occur. With only four byte values,
    // including zero and 0xff, short keys repeat often.
    for (size_t j = random() % 6; j > 0; --j) text.push_back("ab\xff\0"[random() % 4]);
    many.push_back(text);
  }
  const std::set<std::string> manySet(many.begin(), many.end());
  const Case cases[] = {
      {"the example", {"a", "ab", "a", "b"}, 0, 3},
      {"all shorter than the depth", {"ab", "a", "abc", "x"}, 5, 1},
      {"random, with duplicates and high bytes", many, 0, manySet.size()},
  };
  for (const Case& c : cases) {
    std::vector<SortKey> keys;
    for (const std::string& text : c.keys) keys.push_back({text});
    EXPECT_EQ(trieKeySort(keys.data(), keys.data() + keys.size(), c.depth), c.distinct) << c.what;
    // With a depth above 0 the sort starts at that byte and earlier bytes do not count, so the
    // order of whole keys says nothing. In the depth 5 case the keys have all ended by then and
    // count as one.
    if (c.depth == 0) {
      std::vector<std::string> sorted = c.keys;
      std::sort(sorted.begin(), sorted.end(), [](const std::string& a, const std::string& b) {
        return std::lexicographical_compare(
            a.begin(), a.end(), b.begin(), b.end(),
            [](char x, char y) { return static_cast<uint8_t>(x) < static_cast<uint8_t>(y); });
      });
      for (size_t i = 0; i < keys.size(); ++i) EXPECT_EQ(keys[i].text, sorted[i]) << c.what;
    }
  }
  SortKey one{"x"};
  EXPECT_EQ(trieKeySort(&one, &one, 0), 0u);
  // A range whose begin lies after its end is reported as UINT64_MAX, apart from the 0 of an empty
  // range.
  EXPECT_EQ(trieKeySort(&one + 1, &one, 0), UINT64_MAX);
}

}  // namespace
