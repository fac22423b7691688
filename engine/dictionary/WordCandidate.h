// WordCandidate: the plain record in which one conversion or prediction candidate travels between
// the dictionaries, the prediction core, the candidate builders, the converters and the context
// caches. It names the word by a WordId or by the entry indexes of its characters, carries two
// scores, its dictionary and the slice of the input it answers. Records are copied whole; the
// layout (419 bytes of data, 424 apart in arrays) is shared with the code that embeds them.
//
// Invariants the consumers rely on: unitIds never holds more than six units; a reading-backed
// candidate keeps unitIds empty (its units live in the user dictionary's reading record named by
// wordId and value); text is NUL-terminated within its 121 units.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

inline constexpr size_t kWordCandidateUnits = 6;
inline constexpr size_t kWordCandidateTextUnits = 121;
inline constexpr uint64_t kWordCandidateNoWord = 0xFFFFFFFFu;

struct WordCandidate {
  uint32_t unitIds[kWordCandidateUnits];  // entry indexes (bits 0-23) of the units, in order
  float score;                            // larger is better
  float secondaryScore;                   // compared when score ties
  uint64_t wordId;                        // a 32-bit id in the low half; 0xFFFFFFFF none
  uint32_t value;                         // reading-backed: index of the reading's use counter
  uint8_t unitCount;
  uint8_t dictionaryId;
  uint8_t readingBacked;
  uint8_t coversWholeReading;              // the input covers the whole reading without tones
  uint64_t inputLength;                    // input code units the candidate covers
  char16_t text[kWordCandidateTextUnits];  // the reading it answers, at most 120 units
  uint8_t segmentLengths[kWordCandidateTextUnits];  // per typed segment of text

  // Every field to its initial value: zeros, and wordId 0xFFFFFFFF.
  void init();
};

static_assert(sizeof(WordCandidate) == 424, "candidate arrays step by 424 bytes");

// How two candidates rank: by score, then by secondary score, both higher first; with both equal
// they are duplicates when they name the same units (same unitCount and unitIds).
enum class CandidateOrder { kBefore, kAfter, kDuplicate, kDistinct };
CandidateOrder orderWordCandidates(const WordCandidate& a, const WordCandidate& b);

// A growable array of whole records; appending copies the record in. Nothing throws: an append
// that cannot grow the array returns false and leaves it as it was.
class WordCandidateList {
 public:
  bool append(const WordCandidate& candidate);
  size_t count() const { return items_.size(); }
  bool empty() const { return items_.empty(); }
  WordCandidate& operator[](size_t i) { return items_[i]; }
  const WordCandidate& operator[](size_t i) const { return items_[i]; }
  WordCandidate* begin() { return items_.data(); }
  WordCandidate* end() { return items_.data() + items_.size(); }
  const WordCandidate* begin() const { return items_.data(); }
  const WordCandidate* end() const { return items_.data() + items_.size(); }
  void clear() { items_.clear(); }
  // How many records the list holds without growing.
  size_t capacity() const { return items_.capacity(); }
  // Trades records and arrays with `other`.
  void swap(WordCandidateList& other) noexcept { items_.swap(other.items_); }
  void truncate(size_t count) {
    if (count < items_.size()) items_.resize(count);
  }
  // Moves the records of `other` after this list's, leaving `other` empty. They gather in
  // whichever of the two arrays already has room for both, so that lists joined again and again
  // keep no more memory than the larger of them did. False, both lists as they were, when neither
  // has the room and the array cannot grow.
  bool takeAfter(WordCandidateList* other);
  // Removes the record at index, the later ones moving up; an index beyond the list does nothing.
  void erase(size_t index) {
    if (index < items_.size()) items_.erase(items_.begin() + static_cast<std::ptrdiff_t>(index));
  }

 private:
  std::vector<WordCandidate> items_;
};
