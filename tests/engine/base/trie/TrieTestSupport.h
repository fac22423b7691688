// Shared helpers of the trie tests: random key sets with fixed seeds, a plain model of what a
// trie must answer, and image round trips through a stream and through memory.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <map>
#include <random>
#include <string>
#include <vector>

#include <unistd.h>

#include "trie/SuccinctTrie.h"

namespace trie_test {

struct WeightedKey {
  std::string text;
  float weight = 1.0f;
};

// A random key set: lengths in [minLength, maxLength], bytes drawn from alphabet, and every
// dupEvery-th key a repeat of an earlier one (0: none). Weights are small integers, so sums
// are exact in float.
struct KeySetSpec {
  const char* name;
  uint32_t seed;
  size_t count;
  std::string alphabet;
  size_t minLength;
  size_t maxLength;
  size_t dupEvery;
};

inline std::vector<WeightedKey> makeKeys(const KeySetSpec& spec) {
  std::mt19937 random(spec.seed);
  std::vector<WeightedKey> keys;
  for (size_t i = 0; i < spec.count; ++i) {
    if (spec.dupEvery != 0 && i % spec.dupEvery == spec.dupEvery - 1 && !keys.empty()) {
      WeightedKey copy = keys[random() % keys.size()];
      copy.weight = static_cast<float>(1 + random() % 50);
      keys.push_back(copy);
      continue;
    }
    const size_t length = spec.minLength + random() % (spec.maxLength - spec.minLength + 1);
    std::string text;
    for (size_t j = 0; j < length; ++j) {
      text.push_back(spec.alphabet[random() % spec.alphabet.size()]);
    }
    keys.push_back({text, static_cast<float>(1 + random() % 50)});
  }
  return keys;
}

// The distinct keys with their summed weights and the id the build gave them.
// Transparent order, so that prefixes are looked up as views without copies.
struct Model {
  std::map<std::string, double, std::less<>> weights;
  std::map<std::string, uint32_t, std::less<>> ids;
};

// Builds trie from keys; fills model with the ids read back from the batch.
inline void buildTrie(const std::vector<WeightedKey>& keys, int32_t config, SuccinctTrie& trie,
                      Model& model) {
  TrieKeyBatch batch;
  for (const WeightedKey& key : keys) {
    ASSERT_TRUE(batch.push(key.text.data(), key.text.size(), key.weight));
    model.weights[key.text] += key.weight;
  }
  ASSERT_EQ(trie.build(batch, config), kTrieSuccess);
  for (size_t i = 0; i < keys.size(); ++i) {
    const auto [it, inserted] = model.ids.emplace(keys[i].text, batch[i].id());
    ASSERT_EQ(it->second, batch[i].id()) << "equal keys must share one id";
  }
}

inline std::string keyText(const TrieCursor& cursor) {
  return std::string(cursor.key().bytes(), cursor.key().length());
}

// The image that write() produces.
inline std::string imageOf(const SuccinctTrie& trie, bool headerless = false) {
  FILE* stream = std::tmpfile();
  EXPECT_NE(stream, nullptr);
  if (headerless) {
    // ctest runs test processes side by side: each writes a file of its own.
    const std::string path =
        testing::TempDir() + "headerless_image." + std::to_string(getpid()) + ".bin";
    EXPECT_EQ(trie.save(path.c_str(), 1), kTrieSuccess);
    FILE* file = std::fopen(path.c_str(), "rb");
    std::string bytes;
    if (file == nullptr) {
      ADD_FAILURE() << "cannot read " << path;
      std::fclose(stream);
      return bytes;
    }
    for (int c; (c = std::fgetc(file)) != EOF;) bytes.push_back(static_cast<char>(c));
    std::fclose(file);
    std::remove(path.c_str());
    std::fclose(stream);
    return bytes;
  }
  EXPECT_EQ(trie.write(stream), kTrieSuccess);
  std::string bytes(static_cast<size_t>(std::ftell(stream)), '\0');
  std::rewind(stream);
  EXPECT_EQ(std::fread(bytes.data(), 1, bytes.size(), stream), bytes.size());
  std::fclose(stream);
  return bytes;
}

// Reads a trie from image bytes through a stream.
inline TrieStatus readImage(const std::string& image, SuccinctTrie& trie, int32_t headerless = 0) {
  FILE* stream = std::tmpfile();
  if (!image.empty()) std::fwrite(image.data(), 1, image.size(), stream);
  std::rewind(stream);
  const TrieStatus status = trie.read(stream, headerless);
  std::fclose(stream);
  return status;
}

// An 8-byte aligned copy of an image for mapMemory; it must outlive the mapped trie.
struct AlignedImage {
  explicit AlignedImage(const std::string& image)
      : words((image.size() + 7) / 8 + 1), size(image.size()) {
    if (!image.empty()) std::memcpy(words.data(), image.data(), image.size());
  }
  const void* data() const { return words.data(); }
  std::vector<uint64_t> words;
  size_t size;
};

}  // namespace trie_test
