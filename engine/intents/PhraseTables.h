// The four lookup structures of the intents model: each a succinct trie over short byte keys,
// built once from a batch, plus lists indexed by the trie's key ids.
//
// - ModelWordIndex: the words of the rules that the reference dictionary lacks.
// - RuleIdTable: word sequences of time, entity and action phrases -> rule ids.
// - CategoryPhraseTable: weighted-word sequences -> weighted categories; it also gathers the
//   category scores while text is analysed.
// - AttributePhraseIndex: attribute phrases -> attribute id.
//
// A sequence key is each word id as 8 lower-case hexadecimal digits, concatenated; sequences have
// at most kMaxSequenceWords ids. Phrase and word keys are the UTF-8 form of the text.
//
// File records (little-endian, QvrFile.h):
//   word index:        trie image
//   rule id table:     trie image; u32 count; per key id: u8 n, n x u16 rule id
//   category phrases:  u32 count; when not 0: trie image; per key id: u8 n, n x {u32 category,
//                      u8 weight}; u32 threshold
//   attribute phrases: trie image; u32 group count; per group: u8 attribute id, u32 n,
//                      n x u32 key id
#pragma once

#include <cstddef>
#include <cstdint>
#include <map>
#include <span>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

#include "EngineResult.h"
#include "intents/IntentTypes.h"
#include "intents/QvrFile.h"
#include "trie/SuccinctTrie.h"

inline constexpr size_t kMaxSequenceWords = 6;
// 8 digits per id and the terminator fit the key buffers of the tables.
inline constexpr size_t kSequenceKeyCapacity = 50;
// Longest registered word in UTF-8 bytes.
inline constexpr size_t kMaxModelWordBytes = 254;
// The UTF-8 buffer of a phrase or word key.
inline constexpr uint32_t kPhraseKeyCapacity = 1024;

// The key of ids as 8 lower-case hexadecimal digits each; 0 for an empty sequence or one of
// more than kMaxSequenceWords ids. Returns the key's length.
size_t sequenceKey(std::span<const uint32_t> ids, char key[kSequenceKeyCapacity]);

// The UTF-8 form of text into bytes (kPhraseKeyCapacity); 1, or the conversion's failure.
EngineResult phraseKey(const char16_t* text, size_t units, std::string* bytes);

class ModelWordIndex {
 public:
  // The word's number, 1-based in order of first registration: 1; 23 for a word longer than
  // kMaxModelWordBytes in UTF-8; or the conversion's failure.
  EngineResult registerWord(const std::u16string& word, uint32_t* number);
  EngineResult build();
  // 1 with kModelWordIdBase | key id of a registered number; 0 for a number never registered or
  // before the build.
  EngineResult resolve(uint32_t number, uint32_t* id) const;
  // 0 when the conversion or the query fails; else 1, with the id only when the word is known.
  EngineResult lookup(const std::u16string& word, uint32_t* id) const;
  void clear();
  uint64_t size() const { return batch_.size(); }

  EngineResult write(QvrWriter& writer) const { return writer.putTrie(trie_); }
  EngineResult read(QvrReader& reader);

 private:
  SuccinctTrie trie_;
  TrieKeyBatch batch_;
  std::unordered_map<std::string, uint32_t> numbers_;
  bool built_ = false;
};

class RuleIdTable {
 public:
  // 1, or 16 when the lists cannot be allocated (the table is then empty).
  EngineResult build(const RuleIdMap& map);
  // The rule ids of the sequence ids[first..last]; null when it is no key or the range is bad.
  const std::vector<uint16_t>* find(std::span<const uint32_t> ids, size_t first, size_t last) const;
  void clear();
  uint32_t count() const { return count_; }

  EngineResult write(QvrWriter& writer) const;
  EngineResult read(QvrReader& reader);

 private:
  SuccinctTrie trie_;
  std::vector<std::vector<uint16_t>> lists_;
  uint32_t count_ = 0;
};

class CategoryPhraseTable {
 public:
  // Nothing and 1 for an empty map; the threshold is kept.
  EngineResult build(const CategoryPhraseMap& map);
  const std::vector<CategoryWeight>* find(std::span<const uint32_t> ids) const;
  bool addScores(std::span<const uint32_t> ids);
  uint32_t bestCategory() const;
  EngineResult collectAtThreshold(std::vector<std::pair<uint32_t, uint32_t>>* out) const;
  bool bestOfLargestGroup(std::vector<std::pair<uint32_t, uint32_t>>* out) const;
  void resetScores();
  // The category's score when it is strictly above the threshold, else 0.
  uint32_t score(uint32_t category) const;
  // Empties everything, the threshold and the scores included.
  void clear();

  void setThreshold(uint32_t threshold) { threshold_ = threshold; }
  uint32_t threshold() const { return threshold_; }
  uint32_t count() const { return count_; }

  EngineResult write(QvrWriter& writer) const;
  EngineResult read(QvrReader& reader);

 private:
  SuccinctTrie trie_;
  std::vector<std::vector<CategoryWeight>> lists_;
  uint32_t count_ = 0;
  uint32_t threshold_ = 0;
  uint32_t bestCategory_ = 0;
  uint32_t bestScore_ = 0;
  std::map<uint32_t, uint32_t> scores_;
};

struct AttributePhraseRecord {
  uint8_t attributeId = 0;
  std::u16string text;
};

class AttributePhraseIndex {
 public:
  void addRecord(const AttributePhraseRecord& record) { records_.push_back(record); }
  // 0 when no record was added; else 1, or a conversion's failure.
  EngineResult build();
  // Only an index read from a file answers: the out byte stays as it was otherwise.
  void find(const char16_t* text, uint8_t* attributeId) const;
  void clear();

  const std::map<uint8_t, std::vector<int32_t>>& groups() const { return groups_; }

  EngineResult write(QvrWriter& writer) const;
  EngineResult read(QvrReader& reader);

 private:
  SuccinctTrie trie_;
  std::vector<AttributePhraseRecord> records_;
  std::map<uint32_t, uint8_t> attributeByKey_;
  std::map<uint8_t, std::vector<int32_t>> groups_;
};
