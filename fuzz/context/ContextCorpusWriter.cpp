// Writes the seed corpora of the context_cache_file and link_file fuzz targets with the test
// writer of ".vqc" images and the link file writer: word files of every version, of the user's
// store and of dictionary stores, with and without a check value, a few damaged headers, pair and
// three-word files that load, and link files sorted and not.
#include <array>
#include <cstdio>
#include <fstream>
#include <string>
#include <tuple>
#include <vector>

#include "context/LinkFileWriter.h"
#include "support/ContextFileImages.h"
#include "trie/SuccinctTrie.h"
#include "trie/TrieKeyBatch.h"

namespace {

using contexttest::WordFile;
using contexttest::WordRecord;

bool writeSeed(const std::string& folder, const std::string& name,
               const std::vector<uint8_t>& bytes) {
  std::ofstream out(folder + "/" + name, std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(bytes.data()),
            static_cast<std::streamsize>(bytes.size()));
  return static_cast<bool>(out);
}

WordFile userFile(uint32_t version) {
  WordFile file;
  file.version = version;
  file.flags = 3;
  file.userFlag = 1;
  const uint32_t ids[] = {7, 2, 0x200002, 0x800001, 40, 9};
  for (uint32_t i = 0; i < 6; ++i) {
    file.records.push_back({0xFF000000u | ids[i], 1000u * i + 1, 0, static_cast<uint16_t>(i * 3)});
  }
  file.records[4].count = 40000;
  return file;
}

WordFile dictionaryFile(uint32_t version, uint8_t id, uint32_t records) {
  WordFile file;
  file.version = version;
  file.dictionaryId = id;
  file.headerWord = 0x00030001;
  for (uint32_t r = 0; r < records; ++r) {
    file.records.push_back({(static_cast<uint32_t>(id) << 24) | (r + 1),
                            (r * 37) % 90 + (r == 5 ? 0x10000 : 0), static_cast<uint8_t>(r), 0});
  }
  return file;
}

// The key trie section of a dictionary's three-word file: the flag 1, the trie in its own file
// form and one u16 count per key, in key-id order. Keys are three entry indexes of dictionary 2.
bool appendKeyTrie(std::vector<uint8_t>& out, const std::vector<std::array<uint32_t, 3>>& triples) {
  TrieKeyBatch batch;
  for (const auto& words : triples) {
    char key[25];
    std::snprintf(key, sizeof key, "%08x%08x%08x", 0x02000000u | words[0], 0x02000000u | words[1],
                  0x02000000u | words[2]);
    batch.push(key, 24, 1.0f);
  }
  SuccinctTrie trie;
  if (trie.build(batch, 0) != kTrieSuccess) return false;
  std::FILE* image = std::tmpfile();
  if (image == nullptr) return false;
  bool ok = trie.write(image) == kTrieSuccess;
  const long size = std::ftell(image);
  ok = ok && size > 0 && std::fseek(image, 0, SEEK_SET) == 0;
  std::vector<uint8_t> bytes(ok ? static_cast<size_t>(size) : 0);
  ok = ok && std::fread(bytes.data(), 1, bytes.size(), image) == bytes.size();
  std::fclose(image);
  if (!ok) return false;
  contexttest::put32(out, 1);
  out.insert(out.end(), bytes.begin(), bytes.end());
  for (uint64_t id = 0; id < trie.numKeys(); ++id) {
    contexttest::put16(out, static_cast<uint32_t>(10 * (id + 1)));
  }
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: context_corpus_writer CORPUS_FOLDER\n");
    return 2;
  }
  const std::string cache = std::string(argv[1]) + "/context_cache_file";
  const std::string link = std::string(argv[1]) + "/link_file";
  bool ok = true;
  for (uint32_t version = 0; version <= 4; ++version) {
    const std::string v = std::to_string(version);
    ok &= writeSeed(cache, "user-v" + v, contexttest::wordFileImage(userFile(version)));
    ok &= writeSeed(cache, "dictionary-v" + v,
                    contexttest::wordFileImage(dictionaryFile(version, 68, 290)));
  }
  // What the engine writes: the image and its check value, whole and with one changed count.
  std::vector<uint8_t> checked =
      contexttest::withCheckValue(contexttest::wordFileImage(userFile(4)));
  ok &= writeSeed(cache, "user-v4-checked", checked);
  checked[35] ^= 0x01;
  ok &= writeSeed(cache, "user-v4-check-mismatch", checked);
  WordFile noStamps = userFile(4);
  noStamps.stamps = false;
  ok &= writeSeed(cache, "user-without-stamps", contexttest::wordFileImage(noStamps));
  ok &= writeSeed(cache, "sms-v4", contexttest::wordFileImage(dictionaryFile(4, 3, 283)));
  ok &= writeSeed(cache, "dictionary-282", contexttest::wordFileImage(dictionaryFile(4, 2, 282)));
  WordFile huge = userFile(4);
  huge.recordCount = 0x10000000;
  ok &= writeSeed(cache, "user-count-beyond", contexttest::wordFileImage(huge));
  WordFile pairs = userFile(4);
  pairs.kindWord = 0x1202;
  ok &= writeSeed(cache, "pairs", contexttest::wordFileImage(pairs));
  // Follower lists. Version-4 files stay mapped and their lists are read in place when first
  // asked for: the user's pairs in two contexts (explicit capacities, 3-byte first words), a
  // dictionary's pairs (capacity rule) and a dictionary's three-word file with its key trie,
  // whose counts stay in the file too. The first words are among those the harness asks for.
  std::vector<uint8_t> userPairs = contexttest::followerFileHeader(4, 255, 2);
  contexttest::put32(userPairs, 2);
  for (const auto& [context, first, capacity] :
       {std::tuple{1u, 7u, 10u}, std::tuple{4u, 1u, 300u}}) {
    contexttest::put32(userPairs, context);
    contexttest::put32(userPairs, 1);
    contexttest::put24(userPairs, first);
    const bool two = context == 1;
    contexttest::put32(userPairs, (capacity << 16) | (two ? 2 : 1));
    if (two) {
      contexttest::putFollower(userPairs, {0xFF000002u}, 3, 40);
      contexttest::putFollower(userPairs, {0xFF000009u}, 1, 2);
    } else {
      contexttest::putFollower(userPairs, {0xFF000007u}, 0, 33000);
    }
  }
  ok &= writeSeed(cache, "pairs-user", userPairs);
  std::vector<uint8_t> dictionaryPairs = contexttest::followerFileHeader(4, 2, 2);
  for (uint32_t value : {1u, 300u, 1u, 50u, 2u, 1u, 2u}) contexttest::put32(dictionaryPairs, value);
  for (uint32_t first = 4; first <= 5; ++first) {
    contexttest::put24(dictionaryPairs, first);
    contexttest::put16(dictionaryPairs, 2);
    contexttest::putFollower(dictionaryPairs, {0x02000000u | first}, 4, 12);
    contexttest::putFollower(dictionaryPairs, {0xFF000001u}, 2, 3);
  }
  ok &= writeSeed(cache, "pairs-dictionary", dictionaryPairs);
  // An older pair file: one group, capacity rule, u32 counts; read into memory, never mapped.
  std::vector<uint8_t> oldPairs = contexttest::followerFileHeader(2, 2, 2);
  for (uint32_t value : {2u, 300u, 1u, 50u, 2u}) contexttest::put32(oldPairs, value);
  for (uint32_t list = 4; list <= 5; ++list) {
    contexttest::put24(oldPairs, list);
    contexttest::put16(oldPairs, 1);
    contexttest::put32(oldPairs, 0x02000000u | (list * 3));
    contexttest::put32(oldPairs, (9u << 24) | 70000);
  }
  ok &= writeSeed(cache, "pairs-v2", oldPairs);
  std::vector<uint8_t> triples = contexttest::followerFileHeader(4, 2, 3);
  for (uint32_t value : {1u, 300u, 1u, 0u, 0u, 3u, 1u}) contexttest::put32(triples, value);
  contexttest::put24(triples, 5);
  contexttest::put16(triples, 2);
  contexttest::putFollower(triples, {0x02000001u, 0x02000004u}, 2, 5);
  contexttest::putFollower(triples, {0x02000003u, 0xFF000001u}, 1, 9);
  ok &= appendKeyTrie(triples, {{5, 3, 4}, {5, 1, 2}, {5, 1, 4}, {4, 5, 6}});
  ok &= writeSeed(cache, "triples", triples);

  linkfile::LinkFileContents contents;
  contents.header[0] = 1;
  for (uint32_t i = 1; i <= 12; ++i) {
    contents.pairs.push_back({0x03000000u | (i * 5 % 13), 0x02000000u | i});
  }
  contents.pairs.push_back({0x02000001u, 0x0B000001u});
  ok &= writeSeed(link, "sorted", linkfile::writeLinkImage(contents));
  linkfile::LinkFileContents empty;
  ok &= writeSeed(link, "empty", linkfile::writeLinkImage(empty));
  std::vector<uint8_t> unsorted = linkfile::writeLinkImage(empty);
  unsorted[20] = 3;
  for (uint32_t key : {0x03000009u, 0x03000002u, 0x03000009u}) {
    for (uint32_t word : {key, 0x09000000u | (key & 0xFF)}) {
      for (int shift = 24; shift >= 0; shift -= 8)
        unsorted.push_back(static_cast<uint8_t>(word >> shift));
    }
  }
  ok &= writeSeed(link, "unsorted", unsorted);
  return ok ? 0 : 1;
}
