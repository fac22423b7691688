// The pair and three-word models of a context store: learning, weakening, counts and the moving
// of followers in and out. The predictions are in ContextNgramPredictions.cpp, the file sections
// in ContextNgramFile.cpp.
#include <algorithm>
#include <new>

#include "engine/context/ContextCache.h"
#include "engine/context/TripleKeySearch.h"

namespace {

// Application contexts count from 1 because appContexts_ is indexed with context - 1; a 0 let
// through would wrap to a huge index. Zero has a meaning only in copyFollowers, where it stands
// for every group.
bool validContext(uint32_t context) { return context >= 1 && context <= kApplicationContextCount; }

// Takes 64 bits so that a 16-bit count plus a 32-bit amount can be summed without wrapping before
// the cap is applied.
uint16_t saturatedCount(uint64_t count) {
  return static_cast<uint16_t>(std::min<uint64_t>(count, kMaxFollowerCount));
}

// Every store is the store part of a ContextCache (the store's constructor is protected and only
// the cache derives from it), which answers for the dictionary states and the capacity rule.
ContextCache& cacheOf(ContextStore* store) { return *static_cast<ContextCache*>(store); }

}  // namespace

// Written digit by digit: the lattice of a kana reading asks after hundreds of word pairs at each
// keystroke, and formatting through printf cost more than the trie search the key is for.
void tripleKeyText(WordId a, WordId b, WordId c, char key[25]) {
  // Each id becomes exactly eight lowercase hex digits, highest first, so the ids 0x12, 0xAB and 1
  // give "00000012000000ab00000001". The fixed width is what lets the first 8 characters select
  // all keys of one first word, and the first 16 all keys of a first and second word.
  static constexpr char kDigits[] = "0123456789abcdef";
  const WordId ids[] = {a, b, c};
  for (size_t i = 0; i < 3; ++i) {
    for (size_t d = 0; d < 8; ++d) key[i * 8 + d] = kDigits[(ids[i] >> (28 - 4 * d)) & 0xF];
  }
  key[24] = '\0';
}

// The two specialisations let the templates below reach the right group vector from the follower
// type alone, so one body serves pairs and triples.
template <>
std::vector<ContextGroup<PairFollower>>& ContextStore::groupsOf<PairFollower>() {
  return pairGroups_;
}
template <>
std::vector<ContextGroup<TripleFollower>>& ContextStore::groupsOf<TripleFollower>() {
  return tripleGroups_;
}

// Drops the lists, the stored file and the key trie together, since stored lists and stored key
// counts are kept as offsets that mean nothing once the file is released. loaded_, changed_ and
// flags_ are not touched here.
void ContextStore::releaseFollowers() {
  for (auto& group : pairGroups_) {
    for (auto& list : group.lists) list.clear();
  }
  for (auto& group : tripleGroups_) {
    for (auto& list : group.lists) list.clear();
  }
  pairGroups_.clear();
  tripleGroups_.clear();
  storedFile_.release();
  // The slots hold indexes into the group vectors just emptied, so they must be reset with them.
  for (AppContextSlot& slot : appContexts_) slot = {};
  tripleKeys_.clear();
  tripleKeyCounts_.clear();
  // Zero is the sign that the key counts are not in the file; tripleKeyCount and
  // ownTripleKeyCounts both test it.
  storedKeyCounts_ = 0;
  storedKeyCountNumber_ = 0;
  keyTrieLoaded_ = 0;
}

// Goes from the context's slot to its group and from there to the list of the first word. Null
// covers a bad context, a context without group, a word without list and a stored list that could
// not be unpacked. The pointer leads into a vector, so it must not be kept across a call that may
// add or unpack a list.
template <typename F>
FollowerList<F>* ContextStore::listOf(WordId first, uint32_t context) {
  auto& groups = groupsOf<F>();
  if (!validContext(context) || groups.empty()) return nullptr;
  const AppContextSlot& slot = appContexts_[context - 1];
  // The slot table serves pair and triple groups alike, so the index is checked against the vector
  // of the kind asked for before it is used.
  if (!slot.present || slot.groupIndex < 0 ||
      static_cast<size_t>(slot.groupIndex) >= groups.size()) {
    return nullptr;
  }
  ContextGroup<F>& group = groups[static_cast<size_t>(slot.groupIndex)];
  const int index = findList(group, first);
  return index < 0 ? nullptr : &group.lists[static_cast<size_t>(index)];
}

// A list already in memory wins; otherwise a stored one is unpacked into the group and its new
// index returned. A lookup can therefore change group.lists and make earlier pointers into it
// stale. The answer -1 means either no list or a failed unpacking; createList tells the two apart.
template <typename F>
int ContextStore::findList(ContextGroup<F>& group, WordId first) {
  const int index = group.find(first);
  if (index >= 0) return index;
  const int stored = group.findStored(first);
  size_t unpacked = 0;
  if (stored < 0 ||
      unpackStored(group, static_cast<size_t>(stored), true, &unpacked) != kResultSuccess) {
    return -1;
  }
  return static_cast<int>(unpacked);
}

FollowerList<PairFollower>* ContextStore::findPairList(WordId first, uint32_t context) {
  return listOf<PairFollower>(first, context);
}

FollowerList<TripleFollower>* ContextStore::findTripleList(WordId first, uint32_t context) {
  return listOf<TripleFollower>(first, context);
}

// The user's store and version 1 stores give each list the rule's maximum; other stores ask for a
// capacity that depends on the word. The clamp gives even a rule answer of 0 room for one follower
// and keeps the result within kMaxFollowers.
uint16_t ContextStore::newListCapacity(WordId first) {
  ContextCache& cache = cacheOf(this);
  const uint32_t capacity = isUserStore() || version_ == 1 ? cache.capacityRule().maximum
                                                           : cache.followerListCapacity(first);
  return static_cast<uint16_t>(std::clamp<uint32_t>(capacity, 1, kMaxFollowers));
}

// Adds an empty list for the word, with its group if the context has none yet. flags_ must be 3
// beforehand, which addCount sees to. A force of 1 skips the disabled-word check and nothing else.
template <typename F>
EngineResult ContextStore::createList(WordId first, uint32_t context, uint8_t force) {
  if (!validContext(context)) return kResultBadArgument;
  if (flags_ != 3) return kResultNotInitialised;
  if (force != 1 && cacheOf(this).isWordDisabled(first)) return kResultRefused;
  FollowerList<F> list;
  list.first = first;
  list.capacity = static_cast<int16_t>(newListCapacity(first));
  auto& groups = groupsOf<F>();
  try {
    auto group = std::find_if(groups.begin(), groups.end(), [&](const ContextGroup<F>& g) {
      return g.context == static_cast<int32_t>(context);
    });
    if (group == groups.end()) {
      ContextGroup<F> added;
      added.context = static_cast<int32_t>(context);
      added.lists.push_back(list);
      groups.push_back(std::move(added));
      // Without the slot, listOf would not find the new group. It is written only after push_back
      // has succeeded, so running out of memory leaves no slot pointing at a group that does not
      // exist.
      appContexts_[context - 1] = {1, static_cast<int64_t>(groups.size() - 1)};
    } else {
      // The list is there but its stored followers could not be read.
      if (group->find(first) >= 0 || group->findStored(first) >= 0) return kResultOutOfMemory;
      // Keeps the lists in rising order of their first word: with lists for 10, 20 and 40, a new
      // 30 goes in front of 40. The lists behind it move, so pointers to them no longer hold.
      auto at = std::find_if(group->lists.begin(), group->lists.end(),
                             [&](const FollowerList<F>& l) { return l.first > first; });
      group->lists.insert(at, list);
    }
  } catch (const std::bad_alloc&) {
    return kResultOutOfMemory;
  }
  // The first list makes an empty store count as loaded; until then the count getters answer
  // kResultNotInitialised.
  loaded_ = 1;
  changed_ = 1;
  return kResultSuccess;
}

EngineResult ContextStore::createPairList(WordId first, uint32_t context, uint8_t force) {
  return createList<PairFollower>(first, context, force);
}

EngineResult ContextStore::createTripleList(WordId first, uint32_t context, uint8_t force) {
  return createList<TripleFollower>(first, context, force);
}

// Finds or creates the list of the first word, then raises the follower that is there or inserts a
// new one with the amount as its count. Pairs pass 0 for w2.
template <typename F>
EngineResult ContextStore::addCount(WordId first, WordId w1, WordId w2, uint32_t context,
                                    uint32_t amount, uint8_t force) {
  if (!validContext(context)) return kResultBadArgument;
  FollowerList<F>* list = listOf<F>(first, context);
  if (list == nullptr) {
    // createList refuses to work unless flags_ is 3.
    flags_ = 3;
    const EngineResult created = createList<F>(first, context, force);
    if (created != kResultSuccess) return created;
    // createList hands back no pointer, and its insertion may have moved the lists, so the list is
    // looked up afresh.
    list = listOf<F>(first, context);
    if (list == nullptr) return kResultNotFound;
  }
  changed_ = 1;
  // An empty list counts as not holding the words, without a search.
  const int index = list->count == 0 ? -1 : list->find(w1, w2);
  if (index < 0) {
    flags_ = 3;
    const uint16_t count = saturatedCount(amount);
    // nextAge runs before insert can refuse, so the clock is remembered and put back; a failed
    // insertion then does not age the list.
    const uint8_t clockBefore = list->clock;
    const EngineResult inserted = list->insert(w1, w2, count, list->nextAge());
    if (inserted != kResultSuccess) {
      list->clock = clockBefore;
      return inserted;
    }
    // A brand new follower can already be above the limit, because the amount may be a whole count
    // carried over by replacePairFollowers or replaceTripleFollowers.
    if (count > kRescaleFollowersAbove) list->rescale();
    return kResultSuccess;
  }
  F& follower = list->followers[index];
  // The sum is made in 64 bits: a count of 10 plus an amount of 4294967295 would wrap to 9 in 32
  // bits, whereas here it ends at kMaxFollowerCount.
  follower.count = saturatedCount(static_cast<uint64_t>(follower.count) + amount);
  if (follower.count > kRescaleFollowersAbove) list->rescale();
  follower.age = list->nextAge();
  // The sign tells touch which way the count moved; lowerCount passes -1.
  list->touch(static_cast<uint16_t>(index), +1);
  return kResultSuccess;
}

EngineResult ContextStore::addPairCount(WordId first, WordId next, uint32_t context,
                                        uint32_t amount, uint8_t force) {
  return addCount<PairFollower>(first, next, 0, context, amount, force);
}

// In context 1 a triple whose key is in the trie is counted there, and one without a key goes to
// the lists. Any failure of the trie step, including a lack of memory for its counts, also falls
// through to the lists; getTripleCount adds up both places, so the amount still counts.
EngineResult ContextStore::addTripleCount(WordId first, WordId second, WordId third,
                                          uint32_t context, uint32_t amount, uint8_t force) {
  if (!validContext(context)) return kResultBadArgument;
  if (context == 1 && threeWordModel_ && keyTrieLoaded_ &&
      addTripleKeyCount(first, second, third, amount) == kResultSuccess) {
    return kResultSuccess;
  }
  return addCount<TripleFollower>(first, second, third, context, amount, force);
}

// Adds the pair only when no count can be read for it, and answers kResultRefused when one can.
// Any failed lookup lets the insertion go on, so a store with nothing loaded yet can get its first
// pair this way. A negative value is stored as 0, and the force of 1 skips the disabled-word
// check.
EngineResult ContextStore::insertPair(WordId first, WordId next, uint32_t context, int32_t value) {
  uint16_t count = 0;
  if (getPairCount(first, next, context, &count) == kResultSuccess) return kResultRefused;
  return addPairCount(first, next, context, static_cast<uint32_t>(std::max(value, 0)), 1);
}

// Works as insertPair does. In context 1 a key in the trie already makes the triple count as
// present, even when no list holds it.
EngineResult ContextStore::insertTriple(WordId first, WordId second, WordId third, uint32_t context,
                                        int32_t value) {
  uint16_t count = 0;
  if (getTripleCount(first, second, third, context, &count) == kResultSuccess) {
    return kResultRefused;
  }
  return addTripleCount(first, second, third, context, static_cast<uint32_t>(std::max(value, 0)),
                        1);
}

// The order of the checks decides the answer: a next word of 0 succeeds with nothing learned, even
// for a disabled first word, while a disabled pair is refused before the store's kind is looked
// at.
EngineResult ContextStore::learnPair(WordId first, WordId next, uint32_t context, uint32_t amount,
                                     uint8_t force) {
  if (!validContext(context)) return kResultBadArgument;
  if (!ownsWordId(first)) return kResultNotFound;
  if (next == 0) return kResultSuccess;
  if (force != 1 && cacheOf(this).isPairDisabled(first, next)) return kResultRefused;
  // A triple store from version 3 on holds no pairs and answers success, so a caller can offer
  // pairs to it without handling an error.
  if (kind_ == kContextKindTriples && version_ >= 3) return kResultSuccess;
  changed_ = 1;
  return addPairCount(first, next, context, amount, force);
}

EngineResult ContextStore::learnPairOnce(WordId first, WordId next, uint32_t context,
                                         uint8_t force) {
  return learnPair(first, next, context, 1, force);
}

// Unlike learnPair, a store of the wrong kind or of a version below 3 answers
// kResultNotInitialised instead of a quiet success. A second or third word of 0 is settled before
// that and succeeds with nothing learned.
EngineResult ContextStore::learnTriple(WordId first, WordId second, WordId third, uint32_t context,
                                       uint32_t amount, uint8_t force) {
  if (!validContext(context)) return kResultBadArgument;
  if (!ownsWordId(first)) return kResultNotFound;
  if (second == 0 || third == 0) return kResultSuccess;
  if (force != 1 && cacheOf(this).isTripleDisabled(first, second, third)) return kResultRefused;
  if (version_ < 3 || kind_ != kContextKindTriples) return kResultNotInitialised;
  changed_ = 1;
  return addTripleCount(first, second, third, context, amount, force);
}

EngineResult ContextStore::learnTripleOnce(WordId first, WordId second, WordId third,
                                           uint32_t context, uint8_t force) {
  return learnTriple(first, second, third, context, 1, force);
}

// A follower lives only while its count is above 0: with a count of 5, an amount of 3 leaves 2,
// and an amount of 5 or more removes the follower. The list itself stays, even when it becomes
// empty.
template <typename F>
EngineResult ContextStore::lowerCount(WordId first, WordId w1, WordId w2, uint32_t context,
                                      uint32_t amount) {
  FollowerList<F>* list = listOf<F>(first, context);
  if (list == nullptr) return kResultNotFound;
  const int index = list->count == 0 ? -1 : list->find(w1, w2);
  if (index < 0) return kResultNotFound;
  F& follower = list->followers[index];
  follower.count = static_cast<uint16_t>(amount < follower.count ? follower.count - amount : 0);
  if (follower.count != 0) {
    // The age goes up by one without a step of the list's clock, unlike in addCount, where it is
    // taken from nextAge.
    ++follower.age;
    list->touch(static_cast<uint16_t>(index), -1);
  } else {
    list->remove(static_cast<uint16_t>(index));
  }
  changed_ = 1;
  return kResultSuccess;
}

EngineResult ContextStore::lowerPairCount(WordId first, WordId next, uint32_t context,
                                          uint32_t amount) {
  if (!validContext(context)) return kResultBadArgument;
  return lowerCount<PairFollower>(first, next, 0, context, amount);
}

// Follows the order of addTripleCount: in context 1 a triple with a key in the trie is lowered
// there, and a list entry for the same words is left as it is. Otherwise the lists are tried.
EngineResult ContextStore::lowerTripleCount(WordId first, WordId second, WordId third,
                                            uint32_t context, uint32_t amount) {
  if (!validContext(context)) return kResultBadArgument;
  if (context == 1 && threeWordModel_ && keyTrieLoaded_ &&
      lowerTripleKeyCount(first, second, third, amount) == kResultSuccess) {
    return kResultSuccess;
  }
  return lowerCount<TripleFollower>(first, second, third, context, amount);
}

// There is no force here, so a disabled pair is always refused. A triple store from version 3 on
// answers success without doing anything, as in learnPair.
EngineResult ContextStore::weakenPair(WordId first, WordId next, uint32_t context,
                                      uint32_t amount) {
  if (!validContext(context)) return kResultBadArgument;
  if (!ownsWordId(first)) return kResultNotFound;
  if (cacheOf(this).isPairDisabled(first, next)) return kResultRefused;
  if (kind_ == kContextKindTriples && version_ >= 3) return kResultSuccess;
  return lowerPairCount(first, next, context, amount);
}

EngineResult ContextStore::weakenPairOnce(WordId first, WordId next, uint32_t context) {
  return weakenPair(first, next, context, 1);
}

// A store that cannot hold triples answers kResultNotInitialised, as in learnTriple; a triple that
// is counted nowhere gives kResultNotFound from the lookup.
EngineResult ContextStore::weakenTriple(WordId first, WordId second, WordId third, uint32_t context,
                                        uint32_t amount) {
  if (!validContext(context)) return kResultBadArgument;
  if (!ownsWordId(first)) return kResultNotFound;
  if (cacheOf(this).isTripleDisabled(first, second, third)) return kResultRefused;
  if (version_ < 3 || kind_ != kContextKindTriples) return kResultNotInitialised;
  return lowerTripleCount(first, second, third, context, amount);
}

EngineResult ContextStore::weakenTripleOnce(WordId first, WordId second, WordId third,
                                            uint32_t context) {
  return weakenTriple(first, second, third, context, 1);
}

// Looks up the full 24 characters. The id later serves as an index into the counts or as a file
// position, so an id beyond the number of counts is treated as not found rather than read out of
// bounds. The output is set only when the answer is true.
bool ContextStore::tripleKeyId(WordId a, WordId b, WordId c, uint64_t* id) const {
  if (!keyTrieLoaded_) return false;
  char key[25];
  tripleKeyText(a, b, c, key);
  TrieCursor cursor;
  cursor.setQuery(key, 24);
  if (!tripleKeys_.lookup(cursor) || cursor.key().id() >= tripleKeyCountNumber()) return false;
  *id = cursor.key().id();
  return true;
}

// The counts are either in memory or still in the file, two bytes each, so id 5 is read 10 bytes
// after storedKeyCounts_. The id must come from tripleKeyId, since it is not checked again here.
uint16_t ContextStore::tripleKeyCount(uint64_t id) const {
  if (storedKeyCounts_ == 0) return tripleKeyCounts_[id];
  uint16_t count = 0;
  readStored(storedKeyCounts_ + id * 2, sizeof count, reinterpret_cast<uint8_t*>(&count));
  return byteOrder_.fileToHost16(count);
}

// Brings the counts into memory before the first change to one of them; later calls return at
// once. When memory runs out nothing has changed, and reading from the file goes on as before.
bool ContextStore::ownTripleKeyCounts() {
  if (storedKeyCounts_ == 0) return true;
  std::vector<uint16_t> counts;
  try {
    counts.resize(storedKeyCountNumber_);
  } catch (const std::bad_alloc&) {
    return false;
  }
  readStored(storedKeyCounts_, static_cast<uint32_t>(counts.size() * 2),
             reinterpret_cast<uint8_t*>(counts.data()));
  for (uint16_t& count : counts) count = byteOrder_.fileToHost16(count);
  // The vector is filled and converted before the offset is cleared, because clearing it is what
  // turns tripleKeyCount over to the vector.
  tripleKeyCounts_ = std::move(counts);
  storedKeyCounts_ = 0;
  storedKeyCountNumber_ = 0;
  return true;
}

// Raises only keys the trie already has; new ones are never added, and kResultNotFound sends
// addTripleCount on to the lists.
EngineResult ContextStore::addTripleKeyCount(WordId first, WordId second, WordId third,
                                             uint32_t amount) {
  uint64_t id = 0;
  if (!tripleKeyId(first, second, third, &id)) return kResultNotFound;
  if (!ownTripleKeyCounts()) return kResultOutOfMemory;
  uint16_t& count = tripleKeyCounts_[id];
  count = saturatedCount(static_cast<uint64_t>(count) + amount);
  // One count above the limit rescales the counts of the whole trie, not just those sharing the
  // first word, so they stay comparable with each other.
  if (count > kRescaleFollowersAbove) {
    rescaleCounts(tripleKeyCounts_.size(),
                  [this](size_t i) -> uint16_t& { return tripleKeyCounts_[i]; });
  }
  changed_ = 1;
  return kResultSuccess;
}

// Because the key stays, a triple held by the trie is still found after any amount of weakening. A
// count of 5 lowered by 2 becomes 3; lowered by 5 or more it becomes 1.
EngineResult ContextStore::lowerTripleKeyCount(WordId first, WordId second, WordId third,
                                               uint32_t amount) {
  uint64_t id = 0;
  if (!tripleKeyId(first, second, third, &id)) return kResultNotFound;
  if (!ownTripleKeyCounts()) return kResultOutOfMemory;
  uint16_t& count = tripleKeyCounts_[id];
  // A key is never removed: its count stays at least 1.
  count = static_cast<uint16_t>(amount < count ? count - amount : 1);
  changed_ = 1;
  return kResultSuccess;
}

// Takes over a trie together with one count per key, counts[id] belonging to the key with that id.
// Both refusals come before anything is changed. After success the caller's trie object holds what
// the store had before, because the two are swapped.
EngineResult ContextStore::adoptKeyTrie(SuccinctTrie* trie, std::vector<uint16_t> counts) {
  if (trie == nullptr || counts.size() != trie->numKeys()) return kResultBadArgument;
  if (trie->empty()) return kResultBadFileHeader;
  tripleKeys_.swap(*trie);
  tripleKeyCounts_ = std::move(counts);
  // The new counts are in memory; an offset left here would make tripleKeyCount go on reading the
  // previous file's counts.
  storedKeyCounts_ = 0;
  storedKeyCountNumber_ = 0;
  keyTrieLoaded_ = 1;
  changed_ = 1;
  return kResultSuccess;
}

// A disabled pair, a word of another dictionary and a next word stopped by the frequency limit all
// answer kResultNotFound, just like a pair never learned. The output is written only on success.
// The call may unpack a stored list, which is why it is not const.
EngineResult ContextStore::getPairCount(WordId first, WordId next, uint32_t context,
                                        uint16_t* count) {
  if (!validContext(context) || count == nullptr) return kResultBadArgument;
  if (!loaded_ || kind_ != kContextKindPairs) return kResultNotInitialised;
  ContextCache& cache = cacheOf(this);
  if (cache.isPairDisabled(first, next) || !ownsWordId(first) ||
      !ContextCacheRegistry::instance().passesFrequencyLimit(next)) {
    return kResultNotFound;
  }
  const FollowerList<PairFollower>* list = findPairList(first, context);
  const int index = list == nullptr || list->count == 0 ? -1 : list->find(next, 0);
  if (index < 0) return kResultNotFound;
  *count = list->followers[index].count;
  return kResultSuccess;
}

// A quick test to make before asking about single next words. True says only that the list has
// followers; getPairCount can still answer kResultNotFound for each of them, since the checks on
// the next word are not made here.
bool ContextStore::mayHoldPairsAfter(WordId first, uint32_t context) {
  if (!validContext(context) || !loaded_ || kind_ != kContextKindPairs) return false;
  if (cacheOf(this).isWordDisabled(first) || !ownsWordId(first)) return false;
  const FollowerList<PairFollower>* list = findPairList(first, context);
  return list != nullptr && list->count != 0;
}

// In context 1 the count is the sum of the trie's and the list's: 40 in the trie and 3 in the list
// give 43. One of the two is enough for success. The output is left alone when an early check
// fails, but is 0 when the triple is simply not there.
EngineResult ContextStore::getTripleCount(WordId first, WordId second, WordId third,
                                          uint32_t context, uint16_t* count) {
  if (!validContext(context) || count == nullptr) return kResultBadArgument;
  if (!loaded_) return kResultNotInitialised;
  const ContextCacheRegistry& registry = ContextCacheRegistry::instance();
  if (cacheOf(this).isTripleDisabled(first, second, third) || !ownsWordId(first) ||
      !registry.passesFrequencyLimit(second) || !registry.passesFrequencyLimit(third)) {
    return kResultNotFound;
  }
  *count = 0;
  bool found = false;
  uint64_t id = 0;
  // tripleKeyId tests keyTrieLoaded_ itself, so the test is not needed here.
  if (context == 1 && threeWordModel_ && tripleKeyId(first, second, third, &id)) {
    *count = tripleKeyCount(id);
    found = true;
  }
  const FollowerList<TripleFollower>* list = findTripleList(first, context);
  const int index = list == nullptr || list->count == 0 ? -1 : list->find(second, third);
  if (index >= 0) {
    *count = static_cast<uint16_t>(*count + list->followers[index].count);
    found = true;
  }
  return found ? kResultSuccess : kResultNotFound;
}

// Answers only whether some third word follows the two, and stops at the first hit. The list is
// tried before the trie, and neither disabled triples nor the frequency limit are considered.
EngineResult ContextStore::findTriplesAfter(WordId first, WordId second, uint32_t context) {
  if (!validContext(context)) return kResultBadArgument;
  if (!loaded_) return kResultNotInitialised;
  if (first == 0 || second == 0 || !ownsWordId(first)) return kResultNotFound;
  if (const FollowerList<TripleFollower>* list = findTripleList(first, context)) {
    for (uint16_t i = 0; i < list->count; ++i) {
      if (list->followers[i].second == second) return kResultSuccess;
    }
  }
  if (context == 1 && threeWordModel_ && keyTrieLoaded_ && !tripleKeys_.empty()) {
    char prefix[25];
    // The third id is only a filler: the query uses 16 characters, so the words 0x12 and 0xAB
    // search for keys starting with "00000012000000ab".
    tripleKeyText(first, second, 0, prefix);
    TrieCursor cursor;
    cursor.setQuery(prefix, 16);
    if (tripleKeys_.predictiveSearch(cursor)) return kResultSuccess;
  }
  return kResultNotFound;
}

// A list that has been emptied answers success with 0; only a word without a list gives
// kResultNotFound.
EngineResult ContextStore::getPairFollowerCount(WordId first, uint32_t context, uint32_t* count) {
  if (!validContext(context) || count == nullptr) return kResultBadArgument;
  if (!loaded_ || kind_ != kContextKindPairs) return kResultNotInitialised;
  if (!ownsWordId(first) || cacheOf(this).isWordDisabled(first)) return kResultNotFound;
  const FollowerList<PairFollower>* list = findPairList(first, context);
  if (list == nullptr) return kResultNotFound;
  *count = list->count;
  return kResultSuccess;
}

// Appends to the records from *count on, so the count must be set beforehand, which checkCopy
// does, and the array needs room for kMaxFollowers records. A context of 0 goes through all
// groups, and a follower present in two of them gives two records, not a sum.
template <typename F>
void ContextStore::copyFollowers(WordId first, uint32_t context, bool take, FollowerRecord* records,
                                 uint16_t* count) {
  for (auto& group : groupsOf<F>()) {
    if (context != 0 && group.context != static_cast<int32_t>(context)) continue;
    // Scoring asks for the same words' followers keystroke after keystroke: a stored list is
    // unpacked once.
    const int index = findList(group, first);
    if (index < 0) continue;
    FollowerList<F>& list = group.lists[static_cast<size_t>(index)];
    for (uint16_t i = 0; i < list.count && *count < kMaxFollowers; ++i) {
      records[(*count)++] = recordOf(list.followers[i]);
    }
    if (take && list.count != 0) {
      // The list stays in its group without followers, so a later replacePairFollowers or
      // replaceTripleFollowers still finds it.
      list.clear();
      changed_ = 1;
    }
  }
}

namespace {

// The checks every collect and take operation starts with.
EngineResult checkCopy(const ContextStore& store, bool kindAccepted, WordId first,
                       const FollowerRecord* records, uint16_t* count, uint32_t context) {
  // Context 0 passes here as the sign for all contexts; copyCheckedFollowers has already refused
  // it for operations on a single one.
  if (context > kApplicationContextCount) return kResultBadArgument;
  if (!store.isLoaded() || !kindAccepted) return kResultNotInitialised;
  if (records == nullptr || count == nullptr) return kResultBadArgument;
  if (!store.ownsWordId(first)) return kResultNotFound;
  *count = 0;
  return kResultSuccess;
}

}  // namespace

// How a take or collect operation copies: from the given context only or from every group,
// emptying the lists or not, and what an empty copy answers.
struct FollowerCopy {
  bool oneContext;
  bool take;
  // True only for the two collect operations on one context, where an empty result is a normal
  // answer; the others report it as kResultNotFound.
  bool emptyAnswersSuccess;
};

template <typename F>
EngineResult ContextStore::copyCheckedFollowers(WordId first, uint32_t context, bool kindAccepted,
                                                const FollowerCopy& copy, FollowerRecord* records,
                                                uint16_t* count) {
  // Whatever context came in, 0 is what makes copyFollowers visit every group.
  if (!copy.oneContext) context = 0;
  if (copy.oneContext && !validContext(context)) return kResultBadArgument;
  const EngineResult checked = checkCopy(*this, kindAccepted, first, records, count, context);
  if (checked != kResultSuccess) return checked;
  copyFollowers<F>(first, context, copy.take, records, count);
  // The condition is the whole of "something was copied or an empty copy is fine"; the conditional
  // operator binds more weakly than ||.
  return *count != 0 || copy.emptyAnswersSuccess ? kResultSuccess : kResultNotFound;
}

// The three flags are, in order, one context only, empty the lists, and success for an empty copy.
EngineResult ContextStore::takePairFollowers(WordId first, uint32_t context,
                                             FollowerRecord* records, uint16_t* count) {
  return copyCheckedFollowers<PairFollower>(first, context, kind_ == kContextKindPairs,
                                            {true, true, false}, records, count);
}

EngineResult ContextStore::takePairFollowersAllContexts(WordId first, FollowerRecord* records,
                                                        uint16_t* count) {
  return copyCheckedFollowers<PairFollower>(first, 0, kind_ == kContextKindPairs,
                                            {false, true, false}, records, count);
}

EngineResult ContextStore::collectPairFollowers(WordId first, uint32_t context,
                                                FollowerRecord* records, uint16_t* count) {
  return copyCheckedFollowers<PairFollower>(first, context, kind_ == kContextKindPairs,
                                            {true, false, true}, records, count);
}

EngineResult ContextStore::collectPairFollowersAllContexts(WordId first, FollowerRecord* records,
                                                           uint16_t* count) {
  return copyCheckedFollowers<PairFollower>(first, 0, kind_ == kContextKindPairs,
                                            {false, false, false}, records, count);
}

// A pair store accepts the take of one context and finds nothing in it.
EngineResult ContextStore::takeTripleFollowers(WordId first, uint32_t context,
                                               FollowerRecord* records, uint16_t* count) {
  return copyCheckedFollowers<TripleFollower>(
      first, context, kind_ == kContextKindPairs || kind_ == kContextKindTriples,
      {true, true, false}, records, count);
}

EngineResult ContextStore::takeTripleFollowersAllContexts(WordId first, FollowerRecord* records,
                                                          uint16_t* count) {
  return copyCheckedFollowers<TripleFollower>(first, 0, kind_ == kContextKindTriples,
                                              {false, true, false}, records, count);
}

EngineResult ContextStore::collectTripleFollowersAllContexts(WordId first, FollowerRecord* records,
                                                             uint16_t* count) {
  return copyCheckedFollowers<TripleFollower>(first, 0, kind_ == kContextKindTriples,
                                              {false, false, false}, records, count);
}

// Writes the followers of the lists first and then, for context 1 on request, those of the trie
// until kMaxFollowers is reached. A triple held in both places gives two records. The copy must
// answer success when the lists are empty, or a word known only to the trie would end at the next
// check.
EngineResult ContextStore::collectTripleFollowers(WordId first, uint32_t context,
                                                  FollowerRecord* records, uint16_t* count,
                                                  uint8_t withKeyTrie) {
  const EngineResult copied = copyCheckedFollowers<TripleFollower>(
      first, context, kind_ == kContextKindTriples, {true, false, true}, records, count);
  if (copied != kResultSuccess) return copied;
  // The callback writes a record before it tests the limit, so a full array has to be ruled out
  // first.
  if (context == 1 && threeWordModel_ && withKeyTrie && *count < kMaxFollowers) {
    char prefix[25];
    tripleKeyText(first, 0, 0, prefix);
    // Eight characters cover the first word alone, so the walk meets all of its keys; returning
    // false ends it once the array is full.
    forEachTripleKey(prefix, 8, [&](WordId second, WordId third, uint16_t keyCount) -> bool {
      records[(*count)++] = {second, third, keyCount};
      return *count < kMaxFollowers;
    });
  }
  return kResultSuccess;
}

// Works only on a list that exists and never creates one for an unknown word. No records at all,
// with n as 0, just empties the list. The old followers go first, so a failure on the way leaves
// the list with the records learned up to then. A record whose word is 0 is passed over by
// learnPair.
EngineResult ContextStore::replacePairFollowers(WordId first, uint32_t context,
                                                const FollowerRecord* records, uint16_t n,
                                                uint8_t force) {
  if (!validContext(context) || (records == nullptr && n != 0)) return kResultBadArgument;
  if (!loaded_ || kind_ != kContextKindPairs) return kResultNotInitialised;
  if (!ownsWordId(first)) return kResultNotFound;
  FollowerList<PairFollower>* list = findPairList(first, context);
  if (list == nullptr) return kResultNotFound;
  list->clear();
  changed_ = 1;
  for (uint16_t i = 0; i < n; ++i) {
    const EngineResult learned =
        learnPair(first, records[i].word1, context, records[i].count, force);
    if (learned != kResultSuccess) return learned;
  }
  return kResultSuccess;
}

EngineResult ContextStore::replaceTripleFollowers(WordId first, uint32_t context,
                                                  const FollowerRecord* records, uint16_t n,
                                                  uint8_t force) {
  if (!validContext(context) || (records == nullptr && n != 0)) return kResultBadArgument;
  if (!loaded_ || kind_ != kContextKindTriples) return kResultNotInitialised;
  if (!ownsWordId(first)) return kResultNotFound;
  FollowerList<TripleFollower>* list = findTripleList(first, context);
  if (list == nullptr) return kResultNotFound;
  list->clear();
  changed_ = 1;
  // Without the three-word model the list is emptied and nothing is learned, yet the answer is
  // success.
  if (!threeWordModel_) return kResultSuccess;
  for (uint16_t i = 0; i < n; ++i) {
    const EngineResult learned =
        learnTriple(first, records[i].word1, records[i].word2, context, records[i].count, force);
    if (learned != kResultSuccess) return learned;
  }
  return kResultSuccess;
}

// Looks at each stored list in place and unpacks only those with a follower that passes the test,
// so that lists without a match stay in the file. A list that cannot be viewed ends the pass with
// kResultBadData; lists unpacked before that stay unpacked.
template <typename F, typename Test>
EngineResult ContextStore::unpackStoredIf(ContextGroup<F>& group, Test test) {
  for (size_t s = 0; s < group.stored.size(); ++s) {
    const StoredFollowerList& stored = group.stored[s];
    // An offset of 0 marks an entry with no followers left to view in the file.
    if (stored.offset == 0) continue;
    F scratch[kMaxFollowers];
    // The result may point elsewhere than into scratch, so only the returned pointer is used.
    const F* followers = viewFollowers(stored, scratch);
    if (followers == nullptr) return kResultBadData;
    if (std::none_of(followers, followers + stored.count, test)) continue;
    size_t index = 0;
    const EngineResult unpacked = unpackStored(group, s, true, &index);
    if (unpacked != kResultSuccess) return unpacked;
  }
  return kResultSuccess;
}

// Works in two steps per group: the word's own list is emptied, then the word is taken out of the
// other lists wherever it is a follower. An error ends the pass, and groups already handled stay
// changed.
template <typename F>
EngineResult ContextStore::removeWordFrom(WordId word) {
  for (auto& group : groupsOf<F>()) {
    if (ownsWordId(word)) {
      // The stored list has to be dealt with too: left in the file, it would be unpacked by the
      // next findList and bring the followers back.
      const int stored = group.findStored(word);
      size_t emptied = 0;
      if (stored >= 0) {
        const EngineResult unpacked =
            unpackStored(group, static_cast<size_t>(stored), false, &emptied);
        if (unpacked != kResultSuccess) return unpacked;
        changed_ = 1;
      }
      const int own = group.find(word);
      if (own >= 0 && group.lists[static_cast<size_t>(own)].count != 0) {
        group.lists[static_cast<size_t>(own)].clear();
        changed_ = 1;
      }
    }
    // Every follower that holds the word goes, so that a forgotten word stays out of the caches.
    const EngineResult unpacked =
        unpackStoredIf(group, [word](const F& f) { return holdsWord(f, word); });
    if (unpacked != kResultSuccess) return unpacked;
    for (auto& list : group.lists) {
      // The search starts again after each removal, because a removal can change the positions of
      // the followers that remain. It ends when none holds the word or the list is empty.
      for (int i = list.count == 0 ? -1 : list.findHolding(word); i >= 0;
           i = list.count == 0 ? -1 : list.findHolding(word)) {
        list.remove(static_cast<uint16_t>(i));
        changed_ = 1;
      }
    }
  }
  return kResultSuccess;
}

EngineResult ContextStore::removeWordFromPairs(WordId word) {
  return removeWordFrom<PairFollower>(word);
}

EngineResult ContextStore::removeWordFromTriples(WordId word) {
  return removeWordFrom<TripleFollower>(word);
}

// Brings in the stored lists concerned first and then purges those in memory, the same order as
// removeWordFrom. Only followers of the dictionary go; the lists themselves stay.
template <typename F>
EngineResult ContextStore::purgeDictionaryOf(uint8_t id) {
  for (auto& group : groupsOf<F>()) {
    const EngineResult unpacked =
        unpackStoredIf(group, [id](const F& f) { return holdsDictionary(f, id); });
    if (unpacked != kResultSuccess) return unpacked;
    for (auto& list : group.lists) {
      // changed_ is set only when a follower really went, so a purge without a match does not mark
      // the store as changed.
      if (list.count != 0 && list.purgeDictionary(id)) changed_ = 1;
    }
  }
  return kResultSuccess;
}

EngineResult ContextStore::purgePairsOfDictionary(uint8_t id) {
  return purgeDictionaryOf<PairFollower>(id);
}

EngineResult ContextStore::purgeTriplesOfDictionary(uint8_t id) {
  return purgeDictionaryOf<TripleFollower>(id);
}

// In a store of word counts the list and index are ignored and the count of the word itself is
// removed. Otherwise the caller names the follower by its position.
EngineResult ContextStore::removePairFollower(WordId next, FollowerList<PairFollower>* list,
                                              uint16_t index) {
  if (!loaded_) return kResultNotInitialised;
  if (next == 0) return kResultZeroWordId;
  if (kind_ == kContextKindWords) return cacheOf(this).removeWordCount(next);
  if (list == nullptr || index >= list->count) return kResultBadArgument;
  // The position may be out of date after an earlier change to the list, so the follower there
  // must still be the expected word; a mismatch removes nothing.
  if (list->followers[index].next != next) return kResultFollowerMismatch;
  list->remove(index);
  changed_ = 1;
  return kResultSuccess;
}

// Both words must match the follower at the index, as in removePairFollower, and a 0 in either
// place is refused before the list is looked at.
EngineResult ContextStore::removeTripleFollower(WordId second, WordId third,
                                                FollowerList<TripleFollower>* list,
                                                uint16_t index) {
  if (!loaded_ || !threeWordModel_) return kResultNotInitialised;
  if (second == 0 || third == 0) return kResultZeroWordId;
  if (list == nullptr || index >= list->count) return kResultBadArgument;
  if (!sameWords(list->followers[index], second, third)) return kResultFollowerMismatch;
  list->remove(index);
  changed_ = 1;
  return kResultSuccess;
}
