// The two word-sequence tables: rule ids of phrases, and weighted categories with the scores the
// analysis gathers.
#include <algorithm>
#include <new>

#include "intents/PhraseTables.h"

namespace {

// Pushes the sequence key of every map entry in map order, builds the trie and hands each entry's
// list to the slot of its key id. Keys that cannot be formed (no ids or too many) are skipped.
template <typename Map, typename List>
EngineResult buildSequenceTrie(const Map& map, SuccinctTrie* trie, std::vector<List>* lists,
                               uint32_t* count) {
  TrieKeyBatch batch;
  // Runs parallel to the batch: a skipped sequence enters neither, so index i names the same map
  // entry in both. The pointers lead into the map, which has to stay unchanged until the lists are
  // copied below.
  std::vector<const List*> pushed;
  for (const auto& [ids, list] : map) {
    char key[kSequenceKeyCapacity];
    const size_t length = sequenceKey(ids, key);
    if (length == 0) continue;
    if (!batch.push(key, length, 1.0F)) return kResultOutOfMemory;
    pushed.push_back(&list);
  }
  if (trie->build(batch, 0) != kTrieSuccess) return kResultOutOfMemory;
  const uint64_t keys = trie->numKeys();
  lists->clear();
  lists->resize(keys);
  for (uint64_t i = 0; i < pushed.size(); ++i) {
    // The id is read only after build has run, and it decides the slot: the order of the trie's
    // ids need not be the order of the map.
    const uint32_t id = batch[i].id();
    if (id < keys) (*lists)[id] = *pushed[i];
  }
  *count = static_cast<uint32_t>(keys);
  return kResultSuccess;
}

// The key id of the sequence, or -1 when it is not a key.
int64_t findSequence(const SuccinctTrie& trie, std::span<const uint32_t> ids, uint32_t count) {
  char key[kSequenceKeyCapacity];
  const size_t length = sequenceKey(ids, key);
  // buildSequenceTrie leaves out a sequence without a key, so such a sequence is a miss by
  // definition.
  if (length == 0) return -1;
  TrieCursor cursor;
  if (!cursor.setQuery(key, length) || !trie.lookup(cursor)) return -1;
  const uint32_t id = cursor.key().id();
  // The bound keeps the id inside the list vector, which has count slots. The signed 64-bit result
  // keeps -1 apart from all 32-bit ids.
  return id < count ? int64_t{id} : -1;
}

// Reads count lists of a count byte and that many items each.
template <typename List, typename ReadItem>
EngineResult readLists(QvrReader& reader, uint32_t count, uint64_t itemBytes, ReadItem readItem,
                       std::vector<List>* lists) {
  // A list takes at least its count byte, so count bytes are the least that must follow. Asking
  // before the resize means that a refused count allocates nothing.
  if (reader.expect(count, 1) != kResultSuccess) return reader.status();
  lists->resize(count);
  for (List& list : *lists) {
    uint8_t n = 0;
    reader.get8(&n);
    // The result is not taken here; the reader.ok() in the loop condition ends the items after a
    // failure. For n = 3 and 5-byte items this asks for 15 bytes.
    reader.expect(n, itemBytes);
    for (uint8_t i = 0; i < n && reader.ok(); ++i) {
      list.emplace_back();
      readItem(&list.back());
    }
  }
  return reader.status();
}

}  // namespace

EngineResult RuleIdTable::build(const RuleIdMap& map) {
  clear();
  const EngineResult result = buildSequenceTrie(map, &trie_, &lists_, &count_);
  if (result != kResultSuccess) clear();
  return result;
}

// Both first and last are inclusive: 1 and 3 in a sequence of five ids look up the three ids at
// positions 1, 2 and 3. The returned pointer leads into lists_ and ends with the next build, read
// or clear.
const std::vector<uint16_t>* RuleIdTable::find(std::span<const uint32_t> ids, size_t first,
                                               size_t last) const {
  if (first > last || last >= ids.size()) return nullptr;
  const int64_t id = findSequence(trie_, ids.subspan(first, last - first + 1), count_);
  return id < 0 ? nullptr : &lists_[static_cast<size_t>(id)];
}

void RuleIdTable::clear() {
  trie_.clear();
  lists_.clear();
  count_ = 0;
}

EngineResult RuleIdTable::write(QvrWriter& writer) const {
  writer.putTrie(trie_);
  writer.put32(count_);
  // The lists go out in key id order, so no ids are needed beside them: read puts list i back into
  // slot i.
  for (const std::vector<uint16_t>& list : lists_) {
    // The length is stored in one byte, so a list of 256 entries fails the write instead of being
    // cut.
    if (list.size() > UINT8_MAX) return writer.fail(kResultFalse);
    writer.put8(static_cast<uint8_t>(list.size()));
    for (const uint16_t id : list) writer.put16(id);
  }
  return writer.status();
}

EngineResult RuleIdTable::read(QvrReader& reader) {
  clear();
  reader.getTrie(&trie_);
  reader.get32(&count_);
  // Must follow the order of write: trie, count, lists. A failure along the way shows in
  // reader.ok(), and the clear below then drops what was read so far.
  readLists(
      reader, count_, 2, [&reader](uint16_t* id) { reader.get16(id); }, &lists_);
  if (!reader.ok()) clear();
  return reader.status();
}

EngineResult CategoryPhraseTable::build(const CategoryPhraseMap& map) {
  if (map.empty()) return kResultSuccess;
  trie_.clear();
  const EngineResult result = buildSequenceTrie(map, &trie_, &lists_, &count_);
  if (result != kResultSuccess) {
    // Only keys and lists are dropped here; clear() would also take the threshold and the gathered
    // scores.
    trie_.clear();
    lists_.clear();
    count_ = 0;
  }
  return result;
}

const std::vector<CategoryWeight>* CategoryPhraseTable::find(std::span<const uint32_t> ids) const {
  // Without keys the trie may never have been built or read, so it is not queried.
  if (count_ == 0) return nullptr;
  const int64_t id = findSequence(trie_, ids, count_);
  return id < 0 ? nullptr : &lists_[static_cast<size_t>(id)];
}

// Scores add up over calls until resetScores, and the best category is kept up to date on the way.
// The comparison is strict, so on a tie the category that got there first stays: after A reaches
// 3, B needs 4 to replace it.
bool CategoryPhraseTable::addScores(std::span<const uint32_t> ids) {
  const std::vector<CategoryWeight>* list = find(ids);
  if (list == nullptr) return false;
  for (const CategoryWeight& item : *list) {
    uint32_t& score = scores_[item.category];
    score += item.weight;
    if (bestScore_ < score) {
      bestScore_ = score;
      bestCategory_ = item.category;
    }
  }
  return true;
}

uint32_t CategoryPhraseTable::bestCategory() const {
  return bestScore_ < threshold_ ? 0 : bestCategory_;
}

EngineResult CategoryPhraseTable::collectAtThreshold(
    std::vector<std::pair<uint32_t, uint32_t>>* out) const {
  for (const auto& [category, score] : scores_) {
    // A score equal to the threshold counts here, while score() wants more than the threshold.
    // Results are appended; what out already holds stays.
    if (score >= threshold_) out->emplace_back(category, score);
  }
  return kResultSuccess;
}

bool CategoryPhraseTable::bestOfLargestGroup(
    std::vector<std::pair<uint32_t, uint32_t>>* out) const {
  if (scores_.empty()) return false;
  // The score map is ordered by category, so each first-level group is one run of it.
  size_t largest = 1;
  bool chosen = false;
  uint32_t chosenLevel = 0;
  uint16_t chosenSum = 0;
  std::pair<uint32_t, uint32_t> chosenBest;
  for (auto it = scores_.begin(); it != scores_.end();) {
    // The mask keeps the third byte as the group: 0x010203 and 0x01FF00 both belong to 0x010000.
    const uint32_t level = it->first & 0xFF0000;
    size_t members = 0;
    uint16_t sum = 0;
    std::pair<uint32_t, uint32_t> best = *it;
    for (; it != scores_.end() && (it->first & 0xFF0000) == level; ++it) {
      ++members;
      sum = static_cast<uint16_t>(sum + it->second);
      if (it->second > best.second) best = *it;
    }
    // Since largest starts at 1, a group needs at least two categories to be chosen. Of equally
    // large groups the one with the lower level wins, because it comes first.
    if (members > largest) {
      largest = members;
      chosen = true;
      chosenLevel = level;
      chosenSum = sum;
      chosenBest = best;
    }
  }
  // The group's sum is held against the threshold, not its best score: with a threshold of 10,
  // scores of 4, 5 and 3 pass with 12, and the category with 5 is given. Group 0 takes part in the
  // size comparison but never gives a result.
  if (!chosen || chosenLevel == 0 || chosenSum < threshold_) return false;
  out->emplace_back(chosenBest.first, static_cast<uint16_t>(chosenBest.second));
  return true;
}

// Keys, lists and threshold stay, so the same table can gather scores afresh.
void CategoryPhraseTable::resetScores() {
  scores_.clear();
  bestCategory_ = 0;
  bestScore_ = 0;
}

uint32_t CategoryPhraseTable::score(uint32_t category) const {
  // Uses find because operator[] would add the category with score 0 and so change the groups that
  // bestOfLargestGroup counts.
  const auto found = scores_.find(category);
  return found != scores_.end() && found->second > threshold_ ? found->second : 0;
}

void CategoryPhraseTable::clear() {
  trie_.clear();
  lists_.clear();
  count_ = 0;
  threshold_ = 0;
  resetScores();
}

EngineResult CategoryPhraseTable::write(QvrWriter& writer) const {
  // Without keys only the count is written: no trie, no lists and no threshold.
  writer.put32(count_);
  if (count_ == 0) return writer.status();
  writer.putTrie(trie_);
  for (const std::vector<CategoryWeight>& list : lists_) {
    if (list.size() > UINT8_MAX) return writer.fail(kResultFalse);
    writer.put8(static_cast<uint8_t>(list.size()));
    for (const CategoryWeight& item : list) {
      writer.put32(item.category);
      writer.put8(item.weight);
    }
  }
  return writer.put32(threshold_);
}

EngineResult CategoryPhraseTable::read(QvrReader& reader) {
  clear();
  uint32_t count = 0;
  if (reader.get32(&count) != kResultSuccess || count == 0) return reader.status();
  reader.getTrie(&trie_);
  // An item is five bytes: four for the category and one for the weight.
  readLists(
      reader, count, 5,
      [&reader](CategoryWeight* item) {
        reader.get32(&item->category);
        reader.get8(&item->weight);
      },
      &lists_);
  reader.get32(&threshold_);
  if (!reader.ok()) {
    clear();
    return reader.status();
  }
  // Set last, so that find reports nothing until trie, lists and threshold have all been read.
  count_ = count;
  return kResultSuccess;
}
