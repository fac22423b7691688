// The follower-list section of a ".vqc" file (kinds 2 and 3), after the header that
// ContextCacheFile.cpp reads and writes:
//
//   u32  group count (versions 3 and up); older pair files: the number of lists of their one group
//        (application context 1); older three-word files hold no triples
//   4 x u32  maximum capacity, minimum capacity, high count, low count: the follower-list capacity
//        rule, only when lists carry no capacity (capacities at most 300)
//   groups (versions 3 and up): u32 application context 1 to 6, u32 list count, the lists
//   list: first word: full WordIds (version 1, dictionaries 3, 4 and 11): u32 WordId, else the
//         entry index in 3 bytes, low byte first, under the store's dictionary id;
//         size: explicit capacities (full WordIds, or the user's store): u32 capacity << 16 |
//         follower count, else u16 follower count;
//         followers: u32 next word (pairs) or u32 second, u32 third (triples), then version 4: u8
//         age stamp, u16 count; versions 0 to 3: u32 stamp << 24 | count (above 65535: 65535)
//   kind 3 of a dictionary's store, versions 3 and up: u32 key trie flag; after 1 the key trie in
//         its own file form and one u16 count per key, in key-id order
//
// Only lists with followers are written, and only followers with a nonzero count. A follower's
// stamp is its age, so that a reloaded list orders its followers as before.
//
// Reading trusts nothing: a first word of another dictionary, a context outside 1 to 6 or named
// twice, more than 6 groups, a capacity
// of 0 or above 300, more followers than the capacity or 300, lists out of order and followers out
// of order or repeated give 23, and every count is checked against the bytes left before anything
// is allocated.
#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <new>

#include "engine/context/ContextCache.h"
#include "engine/context/ContextFileImage.h"
#include "engine/context/FollowerListWalk.h"

namespace {

// Bytes of one follower on file.
template <typename F>
uint32_t followerBytes(bool legacyCounts) {
  const uint32_t words = std::is_same_v<F, PairFollower> ? 4 : 8;
  return words + (legacyCounts ? 4 : 3);
}

template <typename F>
EngineResult readFollower(ImageCursor& in, bool legacyCounts, F* f) {
  WordId w1 = 0;
  WordId w2 = 0;
  EngineResult result = in.u32(&w1);
  if (result == kResultSuccess && std::is_same_v<F, TripleFollower>) result = in.u32(&w2);
  uint32_t count = 0;
  uint8_t stamp = 0;
  if (result == kResultSuccess && legacyCounts) {
    uint32_t packed = 0;
    result = in.u32(&packed);
    stamp = static_cast<uint8_t>(packed >> 24);
    count = std::min<uint32_t>(packed & 0xFFFFFF, kMaxFollowerCount);
  } else if (result == kResultSuccess) {
    uint16_t count16 = 0;
    result = in.u8(&stamp);
    if (result == kResultSuccess) result = in.u16(&count16);
    count = count16;
  }
  setWords(f, w1, w2);
  f->count = static_cast<uint16_t>(count);
  f->age = stamp;
  return result;
}

// Strictly ascending pair followers, triple followers ascending by second word with no repeat.
template <typename F>
bool inOrder(const F* followers, uint16_t count) {
  for (uint16_t i = 1; i < count; ++i) {
    const F& a = followers[i - 1];
    const F& b = followers[i];
    if constexpr (std::is_same_v<F, PairFollower>) {
      if (a.next >= b.next) return false;
    } else {
      if (a.second > b.second) return false;
    }
  }
  if constexpr (std::is_same_v<F, TripleFollower>) {
    for (uint16_t i = 0; i < count; ++i) {
      for (uint16_t j = i + 1; j < count && followers[j].second == followers[i].second; ++j) {
        if (followers[j].third == followers[i].third) return false;
      }
    }
  }
  return true;
}

}  // namespace

template <typename F>
EngineResult ContextStore::loadList(ImageCursor& in, uint8_t fullWordIds,
                                    uint8_t explicitCapacities, ContextGroup<F>* group,
                                    WordId* loadedFirst) {
  uint32_t first = 0;
  EngineResult result = fullWordIds ? in.u32(&first) : in.u24(&first);
  if (result != kResultSuccess) return result;
  FollowerList<F> list;
  list.first = fullWordIds ? first : makeWordId(first, dictionaryId_);
  *loadedFirst = list.first;
  // Every list belongs to a word of the store's own dictionary; no operation reaches another.
  if (!ownsWordId(list.first)) return kResultBadFileHeader;
  uint32_t capacity = 0;
  uint32_t count = 0;
  if (explicitCapacities) {
    uint32_t size = 0;
    result = in.u32(&size);
    capacity = size >> 16;
    count = size & 0xFFFF;
    if (result == kResultSuccess &&
        (capacity == 0 || capacity > kMaxFollowers || count > capacity)) {
      return kResultBadFileHeader;
    }
  } else {
    uint16_t count16 = 0;
    result = in.u16(&count16);
    count = count16;
    if (result == kResultSuccess && count > kMaxFollowers) return kResultBadFileHeader;
    // A list never holds more followers than its capacity: insertion takes a list as full only
    // when they are equal.
    capacity = std::max<uint32_t>(newListCapacity(list.first), count);
  }
  if (result != kResultSuccess) return result;
  list.capacity = static_cast<int16_t>(capacity);
  const bool legacyCounts = version_ < kContextFileVersion;
  if (static_cast<uint64_t>(count) * followerBytes<F>(legacyCounts) > in.remaining()) {
    return kResultBadData;
  }
  const uint32_t at = in.offset();
  F read[kMaxFollowers];
  for (uint32_t i = 0; i < count; ++i) {
    result = readFollower(in, legacyCounts, &read[i]);
    if (result != kResultSuccess) return result;
  }
  if (!inOrder(read, static_cast<uint16_t>(count))) return kResultBadFileHeader;
  // A save leaves out followers counted 0, so only a list without one is written as it is read.
  if (count != 0 && storedFile_.data() != nullptr &&
      std::none_of(read, read + count, [](const F& f) { return f.count == 0; })) {
    group->stored.push_back(
        {list.first, at, static_cast<uint16_t>(count), static_cast<int16_t>(capacity)});
    return kResultSuccess;
  }
  if (count != 0) {
    list.followers = static_cast<F*>(std::malloc(count * sizeof(F)));
    if (list.followers == nullptr) return kResultOutOfMemory;
    std::memcpy(list.followers, read, count * sizeof(F));
    list.count = static_cast<uint16_t>(count);
    list.settleAges();
  }
  try {
    group->lists.push_back(list);
  } catch (const std::bad_alloc&) {
    std::free(list.followers);
    return kResultOutOfMemory;
  }
  return kResultSuccess;
}

template <typename F>
const F* ContextStore::viewFollowers(const StoredFollowerList& list, F* scratch) const {
  const uint32_t bytes = list.count * followerBytes<F>(false);
  const uint64_t fileSize = storedFile_.size();
  if (list.count > kMaxFollowers || list.offset + uint64_t{bytes} > fileSize) return nullptr;
  uint8_t raw[kMaxFollowers * sizeof(TripleFollower)];
  readStored(list.offset, bytes, raw);
  ImageCursor in(raw, bytes, byteOrder_);
  for (uint16_t i = 0; i < list.count; ++i) {
    if (readFollower(in, false, &scratch[i]) != kResultSuccess) return nullptr;
  }
  return inOrder(scratch, list.count) ? scratch : nullptr;
}

template <typename F>
EngineResult ContextStore::unpackStored(ContextGroup<F>& group, size_t s, bool withFollowers,
                                        size_t* index) {
  StoredFollowerList& stored = group.stored[s];
  FollowerList<F> list;
  list.first = stored.first;
  list.capacity = stored.capacity;
  if (withFollowers) {
    F scratch[kMaxFollowers];
    const F* followers = viewFollowers(stored, scratch);
    if (followers == nullptr) return kResultBadData;
    list.followers = static_cast<F*>(std::malloc(stored.count * sizeof(F)));
    if (list.followers == nullptr) return kResultOutOfMemory;
    std::memcpy(list.followers, followers, stored.count * sizeof(F));
    list.count = stored.count;
    list.settleAges();
  }
  const auto at =
      std::lower_bound(group.lists.begin(), group.lists.end(), list.first,
                       [](const FollowerList<F>& l, WordId first) { return l.first < first; });
  try {
    const auto inserted = group.lists.insert(at, list);
    *index = static_cast<size_t>(inserted - group.lists.begin());
  } catch (const std::bad_alloc&) {
    std::free(list.followers);
    return kResultOutOfMemory;
  }
  stored.offset = 0;
  return kResultSuccess;
}

template const PairFollower* ContextStore::viewFollowers(const StoredFollowerList&,
                                                         PairFollower*) const;
template const TripleFollower* ContextStore::viewFollowers(const StoredFollowerList&,
                                                           TripleFollower*) const;
template EngineResult ContextStore::unpackStored(ContextGroup<PairFollower>&, size_t, bool,
                                                 size_t*);
template EngineResult ContextStore::unpackStored(ContextGroup<TripleFollower>&, size_t, bool,
                                                 size_t*);

template <typename F>
EngineResult ContextStore::loadGroups(ImageCursor& in, uint8_t fullWordIds,
                                      uint8_t explicitCapacities, uint32_t groupCount) {
  const bool grouped = version_ >= 3;
  if (!grouped && std::is_same_v<F, TripleFollower>) return kResultSuccess;
  const uint32_t groups = grouped ? groupCount : 1;
  if (groups > kApplicationContextCount) return kResultBadFileHeader;
  auto& table = groupsOf<F>();
  try {
    table.reserve(groups);
    for (uint32_t g = 0; g < groups; ++g) {
      uint32_t context = 1;
      uint32_t lists = groupCount;
      EngineResult result = kResultSuccess;
      if (grouped) {
        result = in.u32(&context);
        if (result == kResultSuccess) result = in.u32(&lists);
        if (result != kResultSuccess) return result;
      }
      if (context < 1 || context > kApplicationContextCount || appContexts_[context - 1].present) {
        return kResultBadFileHeader;
      }
      // Each list takes at least its first word and its size.
      if (static_cast<uint64_t>(lists) * 5 > in.remaining()) return kResultBadData;
      table.emplace_back();
      table.back().context = static_cast<int32_t>(context);
      appContexts_[context - 1] = {1, static_cast<int64_t>(table.size() - 1)};
      ContextGroup<F>& group = table.back();
      if (storedFile_.data() != nullptr) {
        group.stored.reserve(lists);
      } else {
        group.lists.reserve(lists);
      }
      WordId previous = 0;
      for (uint32_t l = 0; l < lists; ++l) {
        WordId first = 0;
        result = loadList(in, fullWordIds, explicitCapacities, &group, &first);
        if (result != kResultSuccess) return result;
        if (l > 0 && previous >= first) return kResultBadFileHeader;
        previous = first;
      }
      // Lists that could not stay stored took their places in the other vector.
      group.stored.shrink_to_fit();
    }
  } catch (const std::bad_alloc&) {
    return kResultOutOfMemory;
  }
  return kResultSuccess;
}

EngineResult ContextStore::loadPairs(ImageCursor& in, uint8_t fullWordIds,
                                     uint8_t explicitCapacities, uint32_t groupCount) {
  return loadGroups<PairFollower>(in, fullWordIds, explicitCapacities, groupCount);
}

EngineResult ContextStore::loadTriples(ImageCursor& in, uint8_t fullWordIds,
                                       uint8_t explicitCapacities, uint32_t groupCount) {
  threeWordModel_ = 1;
  return loadGroups<TripleFollower>(in, fullWordIds, explicitCapacities, groupCount);
}

EngineResult ContextStore::loadTripleKeyTrie(ZOMPalFile* file, ImageCursor& in) {
  uint32_t flag = 0;
  EngineResult result = in.u32(&flag);
  if (result != kResultSuccess || flag == 0) return result;
  file->position = in.offset();
  SuccinctTrie trie;
  const TrieStatus read = trie.read(file);
  if (read == kTrieOutOfMemory) return kResultOutOfMemory;
  if (read != kTrieSuccess || !in.seek(file->position)) return kResultBadFileHeader;
  if (trie.empty()) return kResultBadFileHeader;
  const uint64_t keys = trie.numKeys();
  if (keys * 2 > in.remaining()) return kResultBadData;
  std::vector<uint16_t> counts;
  // The counts stay in the mapped file until one changes.
  const uint32_t storedAt = storedFile_.data() != nullptr ? in.offset() : 0;
  try {
    counts.resize(storedAt != 0 ? 0 : keys);
  } catch (const std::bad_alloc&) {
    return kResultOutOfMemory;
  }
  for (uint16_t& count : counts) in.u16(&count);
  tripleKeys_.swap(trie);
  tripleKeyCounts_ = std::move(counts);
  storedKeyCounts_ = storedAt;
  storedKeyCountNumber_ = storedAt != 0 ? keys : 0;
  keyTrieLoaded_ = 1;
  return kResultSuccess;
}

template <typename F>
EngineResult ContextStore::saveGroups(ImageWriter& out, uint8_t fullWordIds,
                                      uint8_t explicitCapacities) {
  const auto& groups = groupsOf<F>();
  out.u32(static_cast<uint32_t>(groups.size()));
  if (!explicitCapacities) {
    const FollowerCapacityRule& rule = static_cast<ContextCache*>(this)->capacityRule();
    out.u32(std::min(rule.maximum, kMaxFollowers));
    out.u32(std::min(rule.minimum, kMaxFollowers));
    out.u32(rule.highCount);
    out.u32(rule.lowCount);
  }
  const auto written = [](const FollowerList<F>& list) {
    return static_cast<uint16_t>(std::count_if(list.followers, list.followers + list.count,
                                               [](const F& f) { return f.count != 0; }));
  };
  for (const auto& group : groups) {
    out.u32(static_cast<uint32_t>(group.context));
    out.u32(static_cast<uint32_t>(
        std::count_if(group.lists.begin(), group.lists.end(),
                      [&](const FollowerList<F>& list) { return written(list) != 0; }) +
        std::count_if(group.stored.begin(), group.stored.end(),
                      [](const StoredFollowerList& list) { return list.offset != 0; })));
    const EngineResult saved = forEachList(group, [&](const FollowerList<F>& list) {
      const uint16_t n = written(list);
      if (n == 0) return kResultSuccess;
      if (fullWordIds) {
        out.u32(list.first);
      } else {
        out.u24(wordIdIndex(list.first));
      }
      if (explicitCapacities) {
        out.u32(static_cast<uint32_t>(static_cast<uint16_t>(list.capacity)) << 16 | n);
      } else {
        out.u16(n);
      }
      for (uint16_t i = 0; i < list.count; ++i) {
        const F& f = list.followers[i];
        if (f.count == 0) continue;
        const FollowerRecord words = recordOf(f);
        out.u32(words.word1);
        if constexpr (std::is_same_v<F, TripleFollower>) out.u32(words.word2);
        out.u8(list.stampOf(f));
        out.u16(f.count);
      }
      return kResultSuccess;
    });
    if (saved != kResultSuccess) return saved;
  }
  return kResultSuccess;
}

EngineResult ContextStore::savePairs(ImageWriter& out, uint8_t fullWordIds,
                                     uint8_t explicitCapacities) {
  return saveGroups<PairFollower>(out, fullWordIds, explicitCapacities);
}

EngineResult ContextStore::saveTriples(ImageWriter& out, uint8_t fullWordIds,
                                       uint8_t explicitCapacities) {
  const EngineResult saved = saveGroups<TripleFollower>(out, fullWordIds, explicitCapacities);
  if (saved != kResultSuccess || isUserStore()) return saved;
  out.u32(keyTrieLoaded_ && !tripleKeys_.empty() ? 1 : 0);
  return kResultSuccess;
}

EngineResult ContextStore::saveTripleKeyTrie(ImageWriter& out) {
  if (isUserStore() || !keyTrieLoaded_ || tripleKeys_.empty()) return kResultSuccess;
  // The trie writes itself into a data file: here a memory image of the trie alone, which is
  // never committed, so its name is never used.
  ZOMPalContext* context = fileAdapter_.context();
  ZOMPalFile* trie = ZOMPal_CreateFile(context, "key-trie");
  if (trie == nullptr) return kResultOutOfMemory;
  const bool written = tripleKeys_.write(trie) == kTrieSuccess;
  if (written) out.bytes(trie->buffer, trie->size);
  ZOMPal_CloseFileNoCommit(context, trie);
  if (!written) return kResultWriteFailed;
  if (storedKeyCounts_ != 0) {
    // Stored counts are in the form they are written in.
    uint8_t chunk[4096];
    const uint64_t end = storedKeyCounts_ + storedKeyCountNumber_ * 2;
    for (uint64_t at = storedKeyCounts_; at < end; at += sizeof chunk) {
      const auto n = static_cast<uint32_t>(std::min<uint64_t>(sizeof chunk, end - at));
      readStored(at, n, chunk);
      out.bytes(chunk, n);
    }
    return kResultSuccess;
  }
  for (const uint16_t count : tripleKeyCounts_) out.u16(count);
  return kResultSuccess;
}
