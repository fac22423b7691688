// ReplacementPairTable: groups of alternative texts that the client supplies through two options.
// Every record is one item of one group; the suggestion scorer looks a text up by group and item.
// Records are sorted by item, then by group, and found by bisection; each fill replaces the whole
// content and the texts are copies owned by the table.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

struct ReplacementPair {
  int64_t group = 0;
  uint32_t item = 0;
  const char16_t* text = nullptr;  // NUL-terminated, owned by the table
  uint64_t length = 0;             // units without the NUL
};

// One group of the first option: its items' texts with their lengths.
struct ReplacementGroup {
  uint64_t itemCount = 0;
  const char16_t* const* texts = nullptr;
  const uint64_t* lengths = nullptr;  // null: each text's NUL-terminated length
};

struct ReplacementGroupList {
  uint64_t groupCount = 0;
  const ReplacementGroup* groups = nullptr;
};

// The sort order: item, then group (negative, zero or positive).
int compareReplacementPairs(const ReplacementPair& a, const ReplacementPair& b);

class ReplacementPairTable {
 public:
  void init() { clear(); }
  void clear();
  void release() { clear(); }
  // Room for size bytes of records and texts; false (the table cleared) when it cannot be had.
  bool reserve(uint64_t size);
  // One record per item of every group (group and item = their positions); false without room or
  // for a null text.
  bool fillFromGroups(const ReplacementGroupList& list);
  // One record per given record; a length of 0 takes the text's NUL-terminated length. False
  // without room or for a null text.
  bool fillFromPairs(const ReplacementPair* records, uint64_t count);
  // 1 with the position of the record of that group and item; 0 when there is none.
  int find(int64_t group, uint32_t item, uint64_t* position) const;

  uint64_t count() const { return records_.size(); }
  uint64_t capacity() const { return capacity_; }
  const ReplacementPair& at(uint64_t position) const { return records_[position]; }

 private:
  bool fill(std::vector<ReplacementPair> records);

  std::vector<ReplacementPair> records_;
  std::vector<char16_t> texts_;
  uint64_t capacity_ = 0;
};
