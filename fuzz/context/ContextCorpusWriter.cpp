// Writes the seed corpora of the context_cache_file and link_file fuzz targets with the test
// writer of ".vqc" images and the link file writer: word files of every version, of the user's
// store and of dictionary stores, with and without a check value, a few damaged headers, and link
// files sorted and not.
#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

#include "context/LinkFileWriter.h"
#include "support/ContextFileImages.h"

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
  // Follower lists: the user's pairs in two contexts (explicit capacities, 3-byte first words),
  // a dictionary's older pair file (one group, capacity rule, u32 counts) and a dictionary's
  // three-word file (capacity rule, no key trie).
  std::vector<uint8_t> userPairs = contexttest::followerFileHeader(4, 255, 2);
  for (uint32_t value : {2u, 1u, 1u}) contexttest::put32(userPairs, value);
  contexttest::put8(userPairs, 7);
  contexttest::put16(userPairs, 0);
  contexttest::put8(userPairs, 0xFF);
  contexttest::put32(userPairs, (10u << 16) | 2);
  contexttest::putFollower(userPairs, {0xFF000002u}, 3, 40);
  contexttest::putFollower(userPairs, {0xFF000009u}, 1, 2);
  for (uint32_t value : {4u, 1u}) contexttest::put32(userPairs, value);
  contexttest::put8(userPairs, 2);
  contexttest::put16(userPairs, 0);
  contexttest::put8(userPairs, 0xFF);
  contexttest::put32(userPairs, (300u << 16) | 1);
  contexttest::putFollower(userPairs, {0xFF000007u}, 0, 33000);
  ok &= writeSeed(cache, "pairs-user", userPairs);
  std::vector<uint8_t> oldPairs = contexttest::followerFileHeader(2, 2, 2);
  for (uint32_t value : {2u, 300u, 1u, 50u, 2u}) contexttest::put32(oldPairs, value);
  for (uint32_t list = 4; list <= 5; ++list) {
    contexttest::put8(oldPairs, list);
    contexttest::put16(oldPairs, 0);
    contexttest::put16(oldPairs, 1);
    contexttest::put32(oldPairs, 0x02000000u | (list * 3));
    contexttest::put32(oldPairs, (9u << 24) | 70000);
  }
  ok &= writeSeed(cache, "pairs-v2", oldPairs);
  std::vector<uint8_t> triples = contexttest::followerFileHeader(4, 2, 3);
  for (uint32_t value : {1u, 300u, 1u, 0u, 0u, 3u, 1u}) contexttest::put32(triples, value);
  contexttest::put8(triples, 5);
  contexttest::put16(triples, 0);
  contexttest::put16(triples, 2);
  contexttest::putFollower(triples, {0x02000001u, 0x02000004u}, 2, 5);
  contexttest::putFollower(triples, {0x02000003u, 0xFF000001u}, 1, 9);
  contexttest::put32(triples, 0);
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
