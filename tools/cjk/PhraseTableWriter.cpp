// A converter's data set: key tries and phrase table file. Chinese sets (layout 2/2) name
// characters by u16 codes, Japanese sets (layout 4/4) name words by u32 entry indexes.
//
// Key tries: for n = 1 .. trieCount the file base + n + ".dic" is a SuccinctTrie image without
// header holding the readings of the phrases of n syllables (Japanese: of n words); a length
// without phrases gets a valid empty trie. A key is the reading's bytes (Pinyin: the letters;
// other methods: UTF-8). The id the trie gives a key is the index of its entry in that trie's
// phrase section.
//
// Table file (".iv"). Section end offsets are u32 little-endian; every other u16 and u32 is
// big-endian (the engine's byte-order conversion swaps them). C is the cell width (2 or 4
// bytes), N the width of a usage table's entry count (2 or 4 bytes).
//   0                 sectionCount x u32   end offset of each section, in order
//   4 x sectionCount  50 bytes             table record: u8 data version | u16 trie count |
//                                          u8 table count | 46 bytes 0 (the reader skips it)
//   phrase sections   tableCount of them:  one per trie, then the extra section
//     u16 trie number (1 .. trieCount; the extra section 0) | u32 entry count
//     entry headers:  u16 syllables L | L x u16 syllable length | u8 flag (1: extra index
//                     follows) | [u16 extra index] | u16 candidate count c
//     code block:     per entry, c candidates of L cells of C bytes
//     usage indexes:  per entry with L > 2, c indexes of C bytes into the usage table of length L;
//                     with 2-byte cells a length holds 65,534 counts, and the rarest phrases
//                     beyond them take index 0 (no count of their own, which the engine leaves)
//   usage tables      one per length 3 .. trieCount: N-byte n | n x u16 count (index 0 unused)
//
// Sections 0 .. trieCount - 1 end after their last entry's usage indexes, sectionCount =
// tableCount + countTableCount, and the last usage table ends the file.
//
// Entries: a key's splits (one key, several syllable divisions, such as Pinyin fangan as
// fang'an and fan'gan) are ordered by their most frequent candidate; the first is the key's
// entry. The entry links (flag 1) to one extra entry: the key's next split in the same trie, or
// else the key's entry in the next longer trie that holds it (xian: one syllable, and xi'an).
// Extra entries link nowhere. Candidates stand by descending count.
#include "PhraseTableWriter.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <functional>

#include "ByteArray.h"
#include "FileOutput.h"
#include "engine/base/FileOrderBytes.h"

namespace cjktable {

namespace {

constexpr size_t kTableRecordBytes = 50;
constexpr uint16_t kMaxCount = 0xFFFE;

}  // namespace

PhraseTableWriter::PhraseTableWriter(uint16_t dataVersion, TableLayout layout)
    : trieCount_(dataVersion == 1 ? 4 : 5),
      layout_(layout),
      keys_(trieCount_),
      usageCounts_(trieCount_ - 2) {
  for (auto& table : usageCounts_) table.push_back(0);
}

bool PhraseTableWriter::fail(std::string message) {
  error_ = std::move(message);
  return false;
}

bool PhraseTableWriter::add(const WordsRow& row) {
  if (finished_) return fail("row after finish");
  if (row.key.empty()) return fail("empty key");
  if (row.syllables.empty() || row.syllables.size() > trieCount_) {
    return fail("key " + row.key + ": syllable count out of range");
  }
  const auto units = decodeUtf8(row.key);
  if (!units) return fail("key " + row.key + ": not UTF-8");
  size_t sum = 0;
  for (uint8_t s : row.syllables) sum += s;
  if (sum != units->size() ||
      std::find(row.syllables.begin(), row.syllables.end(), 0) != row.syllables.end()) {
    return fail("key " + row.key + ": syllable lengths do not add up to the key");
  }
  if (row.words.size() != row.syllables.size()) {
    return fail("key " + row.key + ": word count differs from the syllable count");
  }
  auto& splits = keys_[row.syllables.size() - 1][row.key];
  auto split = std::find_if(splits.begin(), splits.end(),
                            [&](const Split& s) { return s.syllables == row.syllables; });
  if (split == splits.end()) split = splits.insert(splits.end(), Split{row.syllables, {}, 0});
  auto candidate = std::find_if(split->candidates.begin(), split->candidates.end(),
                                [&](const Candidate& c) { return c.words == row.words; });
  if (candidate == split->candidates.end()) {
    split->candidates.push_back({row.words, row.count});
  } else {
    candidate->count = std::max(candidate->count, row.count);
  }
  split->best = std::max(split->best, row.count);
  return true;
}

bool PhraseTableWriter::buildTries(std::vector<std::unordered_map<std::string, uint32_t>>* ids) {
  tries_ = std::make_unique<SuccinctTrie[]>(trieCount_);
  ids->assign(trieCount_, {});
  for (uint16_t t = 0; t < trieCount_; ++t) {
    TrieKeyBatch batch;
    for (const auto& [key, splits] : keys_[t]) {
      if (!batch.push(key.data(), key.size(), 1.0f)) return fail("cannot collect the keys");
    }
    if (tries_[t].build(batch, 0) != kTrieSuccess) return fail("cannot build a key trie");
    (*ids)[t].reserve(batch.size());
    for (uint64_t i = 0; i < batch.size(); ++i) {
      (*ids)[t][std::string(batch[i].bytes(), batch[i].length())] = batch[i].id();
    }
  }
  return true;
}

void PhraseTableWriter::reserveUsageRoom() {
  // Two-byte cells index at most 0xFFFF counts, index 0 among them.
  const size_t room = layout_.cellBytes == 2 ? 0xFFFE : SIZE_MAX;
  usageRoom_.assign(usageCounts_.size(), {});
  for (size_t t = 2; t < keys_.size(); ++t) {
    std::vector<uint32_t> counts;
    for (const auto& [key, splits] : keys_[t]) {
      for (const Split& split : splits) {
        for (const Candidate& candidate : split.candidates) counts.push_back(candidate.count);
      }
    }
    if (counts.size() <= room) continue;
    std::nth_element(counts.begin(), counts.begin() + static_cast<ptrdiff_t>(room - 1),
                     counts.end(), std::greater<>());
    UsageRoom& limit = usageRoom_[t - 2];
    limit.least = counts[room - 1];
    const auto above = static_cast<size_t>(
        std::count_if(counts.begin(), counts.end(), [&](uint32_t c) { return c > limit.least; }));
    limit.atLeast = room - above;
  }
}

uint32_t PhraseTableWriter::usageIndex(uint32_t trie, const std::string& key, const Split& split,
                                       const Candidate& candidate) {
  std::string splitKey = key;
  splitKey.push_back('\0');
  splitKey.append(split.syllables.begin(), split.syllables.end());
  const auto id = std::make_pair(std::make_pair(trie, splitKey), candidate.words);
  const auto found = usageIndexes_.find(id);
  if (found != usageIndexes_.end()) return found->second;
  // Beyond the room, the rarest phrases share index 0: no count of their own, never counted up.
  UsageRoom& limit = usageRoom_[trie - 2];
  if (candidate.count < limit.least) return 0;
  if (candidate.count == limit.least) {
    if (limit.atLeast == 0) return 0;
    --limit.atLeast;
  }
  std::vector<uint16_t>& table = usageCounts_[trie - 2];
  const auto index = static_cast<uint32_t>(table.size());
  table.push_back(static_cast<uint16_t>(std::min<uint32_t>(candidate.count, kMaxCount)));
  usageIndexes_.emplace(id, index);
  return index;
}

void PhraseTableWriter::putCell(FileOrderWriter& writer, uint32_t cell) const {
  if (layout_.cellBytes == 2) {
    writer.put16(static_cast<uint16_t>(cell));
  } else {
    writer.put32(cell);
  }
}

bool PhraseTableWriter::finish(const WordCodeOf& codeOf) {
  if (finished_) return fail("finished twice");
  finished_ = true;
  for (auto& trieKeys : keys_) {
    for (auto& [key, splits] : trieKeys) {
      std::stable_sort(splits.begin(), splits.end(),
                       [](const Split& a, const Split& b) { return a.best > b.best; });
      for (Split& split : splits) {
        std::stable_sort(split.candidates.begin(), split.candidates.end(),
                         [](const Candidate& a, const Candidate& b) { return a.count > b.count; });
      }
    }
  }
  std::vector<std::unordered_map<std::string, uint32_t>> ids;
  if (!buildTries(&ids)) return false;
  reserveUsageRoom();

  // Entries per trie by key id, and the extra entries they link to.
  std::vector<std::vector<Entry>> entries(trieCount_);
  std::vector<Entry> extras;
  for (uint16_t t = 0; t < trieCount_; ++t) {
    entries[t].resize(tries_[t].numKeys());
    for (const auto& [key, splits] : keys_[t]) {
      const uint32_t id = ids[t].at(key);
      Entry& entry = entries[t][id];
      entry = {&splits.front(), t, std::nullopt, &key};
      const Split* next = splits.size() > 1 ? &splits[1] : nullptr;
      uint32_t nextTrie = t;
      for (uint16_t longer = t + 1; next == nullptr && longer < trieCount_; ++longer) {
        const auto found = keys_[longer].find(key);
        if (found != keys_[longer].end()) {
          next = &found->second.front();
          nextTrie = longer;
        }
      }
      if (next == nullptr) continue;
      if (extras.size() >= 0xFFFF) return fail("too many extra entries");
      entry.extra = static_cast<uint16_t>(extras.size());
      extras.push_back({next, nextTrie, std::nullopt, &key});
    }
  }

  ByteArray bytes;
  FileOrderWriter writer(&bytes);
  for (uint16_t i = 0; i < sectionCount(); ++i) writer.putHost32(0);
  writer.put8(static_cast<uint8_t>(trieCount_ == 4 ? 1 : 2));
  writer.put16(trieCount_);
  writer.put8(static_cast<uint8_t>(tableCount()));
  for (size_t i = 4; i < kTableRecordBytes; ++i) writer.put8(0);
  sectionEnds_.clear();

  auto writeSection = [&](uint16_t trieNumber, const std::vector<Entry>& section) -> bool {
    writer.put16(trieNumber);
    writer.put32(static_cast<uint32_t>(section.size()));
    for (const Entry& entry : section) {
      const auto length = static_cast<uint16_t>(entry.split->syllables.size());
      writer.put16(length);
      for (uint8_t s : entry.split->syllables) writer.put16(s);
      writer.put8(entry.extra ? 1 : 0);
      if (entry.extra) writer.put16(*entry.extra);
      if (entry.split->candidates.size() > 0xFFFF) return fail("too many candidates");
      writer.put16(static_cast<uint16_t>(entry.split->candidates.size()));
    }
    for (const Entry& entry : section) {
      for (const Candidate& candidate : entry.split->candidates) {
        for (const std::u16string& word : candidate.words) {
          const auto code = codeOf(word);
          if (!code) return fail("no code for a word of a phrase");
          if (layout_.cellBytes == 2 && *code > 0xFFFF) return fail("a code above 16 bits");
          putCell(writer, *code);
        }
      }
    }
    // An extra entry shares the usage indexes of the same phrase under the same key and split.
    for (const Entry& entry : section) {
      if (entry.split->syllables.size() <= 2) continue;
      for (const Candidate& candidate : entry.split->candidates) {
        putCell(writer, usageIndex(entry.trie, *entry.key, *entry.split, candidate));
      }
    }
    sectionEnds_.push_back(static_cast<uint32_t>(bytes.length()));
    return true;
  };
  for (uint16_t t = 0; t < trieCount_; ++t) {
    if (!writeSection(static_cast<uint16_t>(t + 1), entries[t])) return false;
  }
  if (!writeSection(0, extras)) return false;
  for (const auto& table : usageCounts_) {
    if (layout_.cellBytes == 2 && table.size() > 0xFFFF) return fail("too many long phrases");
    if (layout_.countFieldBytes == 2) {
      writer.put16(static_cast<uint16_t>(table.size()));
    } else {
      writer.put32(static_cast<uint32_t>(table.size()));
    }
    for (uint16_t count : table) writer.put16(count);
    sectionEnds_.push_back(static_cast<uint32_t>(bytes.length()));
  }
  if (!writer.ok()) return fail("out of memory");
  table_.assign(bytes.data(), bytes.data() + bytes.length());
  for (size_t i = 0; i < sectionEnds_.size(); ++i) {
    for (size_t b = 0; b < 4; ++b)
      table_[4 * i + b] = static_cast<uint8_t>(sectionEnds_[i] >> (8 * b));
  }
  return true;
}

bool PhraseTableWriter::write(const std::string& basePath, const std::string& tablePath) const {
  if (!finished_ || !tries_) return false;
  for (uint16_t t = 0; t < trieCount_; ++t) {
    const std::string name = basePath + std::to_string(t + 1) + ".dic";
    if (tries_[t].save(name.c_str(), 1) != kTrieSuccess) return false;
  }
  return writeFileAside(tablePath, table_);
}

}  // namespace cjktable
