/*
 * Maps phrases to one-byte attribute ids through a trie whose key ids stand for the phrases.
 * Building turns the phrase records into trie keys and gathers their ids into groups by attribute;
 * writing stores the trie and the groups, and reading restores both and fills the key-to-attribute
 * map that lookups answer from. Building and lookup both pass text through phraseKey, so they must
 * share one conversion or stored phrases stop matching.
 */
#include "intents/PhraseTables.h"

EngineResult AttributePhraseIndex::build() {
  if (records_.empty()) return kResultFalse;
  groups_.clear();
  TrieKeyBatch batch;
  for (const AttributePhraseRecord& record : records_) {
    std::string key;
    const EngineResult converted = phraseKey(record.text.data(), record.text.size(), &key);
    if (converted != kResultSuccess) return converted;
    if (!batch.push(key.data(), key.size(), 1.0F)) return kResultOutOfMemory;
  }
  // Has to run before the grouping loop, which takes each key's id from the batch after the build.
  if (trie_.build(batch, 0) != kTrieSuccess) return kResultOutOfMemory;
  // Each phrase joins the group of its own attribute id, wherever it stands in the list; phrases
  // without an id join the group of the next phrase that has one (group 0 when none follows).
  std::vector<int32_t> pending;
  // Attribute ids 0, 0, 5, 0 put the first three keys in group 5 and the last one in group 0.
  for (uint64_t i = 0; i < records_.size(); ++i) {
    pending.push_back(static_cast<int32_t>(batch[i].id()));
    const uint8_t id = records_[i].attributeId;
    if (id == 0) continue;
    std::vector<int32_t>& group = groups_[id];
    group.insert(group.end(), pending.begin(), pending.end());
    pending.clear();
  }
  if (!pending.empty()) {
    std::vector<int32_t>& group = groups_[0];
    group.insert(group.end(), pending.begin(), pending.end());
  }
  return kResultSuccess;
}

// Leaves *attributeId as it was when the text is null, cannot be converted or is unknown, so the
// caller sets the default beforehand.
void AttributePhraseIndex::find(const char16_t* text, uint8_t* attributeId) const {
  if (text == nullptr) return;
  size_t units = 0;
  while (text[units] != 0) ++units;
  std::string key;
  if (phraseKey(text, units, &key) != kResultSuccess) return;
  TrieCursor cursor;
  if (!cursor.setQuery(key.data(), key.size()) || !trie_.lookup(cursor)) return;
  const auto found = attributeByKey_.find(cursor.key().id());
  if (found != attributeByKey_.end()) *attributeId = found->second;
}

void AttributePhraseIndex::clear() {
  trie_.clear();
  records_.clear();
  attributeByKey_.clear();
  groups_.clear();
}

EngineResult AttributePhraseIndex::write(QvrWriter& writer) const {
  writer.putTrie(trie_);
  writer.put32(static_cast<uint32_t>(groups_.size()));
  for (const auto& [id, keys] : groups_) {
    writer.put8(id);
    writer.put32(static_cast<uint32_t>(keys.size()));
    for (const int32_t key : keys) writer.put32(static_cast<uint32_t>(key));
  }
  return writer.status();
}

EngineResult AttributePhraseIndex::read(QvrReader& reader) {
  clear();
  uint32_t groups = 0;
  reader.getTrie(&trie_);
  reader.get32(&groups);
  // The smallest group takes 5 bytes, one for its id and four for its key count; each key after
  // that takes 4.
  reader.expect(groups, 5);
  for (uint32_t g = 0; reader.ok() && g < groups; ++g) {
    uint8_t id = 0;
    uint32_t n = 0;
    reader.get8(&id);
    reader.get32(&n);
    reader.expect(n, 4);
    for (uint32_t i = 0; i < n && reader.ok(); ++i) {
      uint32_t key = 0;
      if (reader.get32(&key) != kResultSuccess) break;
      // When a key is listed twice, emplace keeps its first attribute, while groups_ records both
      // listings.
      attributeByKey_.emplace(key, id);
      groups_[id].push_back(static_cast<int32_t>(key));
    }
  }
  if (!reader.ok()) clear();
  return reader.status();
}
