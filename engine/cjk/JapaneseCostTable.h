// JapaneseCostTable: the word classes and costs of the Japanese words and the cost of joining one
// class to the next, read in place from a mapped file ("jpnjp_KN.cost" beside the KN set).
//
// A conversion is scored as a path through the reading: the sum of its words' costs and of the
// join cost from each word's right class to the next word's left class, from the start of the
// input (class 0) and to its end (class 0 again). Lower is likelier. Costs are log-chances scaled
// by the data's writer; the table does not interpret them.
//
// The layout, little-endian throughout, is written by tools/cjk/JapaneseCostTableWriter.cpp:
//   "JCST", u32 version (2)
//   u32 countCost                     kJapaneseCountCost in hundredths, as baked into the costs
//   u32 dictionaryFingerprint         DictionaryEntryFingerprint of the language dictionary whose
//                                     entry indexes the words are stored under
//   u32 rightCount R, u32 leftCount L, u32 joinCount J, u32 entryCount N, u32 wordCount W
//   i16 rowDefault[R], padded with zero bytes to a multiple of 4
//   u32 rowStart[R + 1]               the joins of right class r: [rowStart[r], rowStart[r + 1])
//   joins: {u16 left, i16 cost}[J]    ascending by left within a row; any other left costs the
//                                     row's default
//   u32 wordStart[N + 2]              the classes of dictionary entry e:
//                                     [wordStart[e], wordStart[e + 1])
//   words: {u16 readingKey, u16 left, u16 right, i16 cost}[W]
// readingKey is japaneseReadingKey of the reading the word is read by under that class: one
// spelling has several readings (行った read いった, おこなった), one reading several classes.
//
// Only the header is checked when the file is mapped: its sizes against the file, its weight
// against the engine's and its fingerprint against the loaded dictionary, since costs baked with
// another weight would rank a user's words wrongly and entry indexes of another dictionary would
// give words another word's costs. Every offset and class read later is checked where it is used,
// so a damaged table gives high costs, never a read outside the image.
#pragma once

#include <cstddef>
#include <cstdint>

#include "EngineResult.h"
#include "MappedImage.h"

// The class of the start and end of the input.
inline constexpr uint16_t kJapaneseEdgeClass = 0;
// The join cost of a class the table does not know: no path should pass through it.
inline constexpr int32_t kJapaneseInvalidJoin = 30000;

// What a count of the context caches takes off a word's cost: kJapaneseCountCost x ln(1 + n) for a
// word counted n times. The table's costs carry the same for the counts the data set ships with,
// so that the word a user chooses gains on the others and the shipped counts move nothing. At 300 a
// word the data set counts once, chosen five times, gains 376: the gap between homophones of one
// class (橋 4516, 箸 4714, 端 5347 read はし).
inline constexpr double kJapaneseCountCost = 300.0;
// kJapaneseCountCost as the cost file records it.
inline constexpr uint32_t kJapaneseRecordedCountCost =
    static_cast<uint32_t>(kJapaneseCountCost * 100.0 + 0.5);

struct JapaneseWordClass {
  uint16_t left = 0;
  uint16_t right = 0;
  int32_t cost = 0;
};

// The 16-bit key of a reading (FNV-1a over its UTF-16 units, folded): the readings of one spelling
// differ in it, save by a rare accident that would only merge their classes.
inline uint16_t japaneseReadingKey(const char16_t* reading, size_t length) {
  uint32_t hash = 2166136261u;
  for (size_t i = 0; i < length; ++i) {
    hash ^= static_cast<uint16_t>(reading[i]);
    hash *= 16777619u;
  }
  return static_cast<uint16_t>(hash ^ (hash >> 16));
}

class JapaneseCostTable {
 public:
  // 1; 12 when the file cannot be mapped; 22 a foreign file; 25 another version; 23 sizes the
  // file cannot hold, costs baked with another kJapaneseCountCost, or words indexed by another
  // dictionary than the one of `dictionaryFingerprint`. On failure the table stays unloaded and,
  // given `why`, *why names the refusal for the log.
  EngineResult map(const char* path, uint32_t dictionaryFingerprint, const char** why = nullptr);
  void release();
  bool loaded() const { return image_.data() != nullptr; }
  // A number no other mapping in this process has had (0 while unloaded): a cache of what the
  // table gives remembers the table by it, so that another file mapped into the same object (a
  // new data set) is never taken for the one the cache was filled from.
  uint64_t mapping() const { return mapping_; }

  // The sizes the header gives: classes a word may end and begin with, and dictionary entries
  // (entries 0 to entryCount + 1 are looked up); 0 while unloaded.
  uint32_t rightClassCount() const { return rights_; }
  uint32_t leftClassCount() const { return lefts_; }
  uint32_t entryCount() const { return entries_; }

  // The cost of a word of right class `right` followed by one of left class `left`.
  int32_t joinCost(uint16_t right, uint16_t left) const;
  // The classes of dictionary entry `entry` read by the reading, at most capacity of them, into
  // out; the number written (0 when the table lacks the word).
  size_t wordClasses(uint32_t entry, const char16_t* reading, size_t length, JapaneseWordClass* out,
                     size_t capacity) const;
  // The classes of the entry under every reading the table gives it, at most capacity of them.
  size_t wordClassesOfAnyReading(uint32_t entry, JapaneseWordClass* out, size_t capacity) const;
  // Gives back the pages read so far (see MappedImage).
  void dropResidentPages() const { image_.dropResidentPages(); }

 private:
  // The entry's classes, those read by the reading of key `key` alone when byReading.
  size_t entryClasses(uint32_t entry, bool byReading, uint16_t key, JapaneseWordClass* out,
                      size_t capacity) const;
  // Reads the sizes of a mapped file; on a refusal *why names it.
  EngineResult readHeader(uint32_t dictionaryFingerprint, const char** why);
  uint32_t read32(size_t offset) const;
  uint16_t read16(size_t offset) const;

  MappedImage image_;
  uint64_t mapping_ = 0;
  uint32_t rights_ = 0;
  uint32_t lefts_ = 0;
  uint32_t joins_ = 0;
  uint32_t entries_ = 0;
  uint32_t words_ = 0;
  size_t rowDefaults_ = 0;
  size_t rowStarts_ = 0;
  size_t joinRecords_ = 0;
  size_t wordStarts_ = 0;
  size_t wordRecords_ = 0;
};
