// The work records the engine session embeds and lends to the converters and candidate builders:
// the input record of the conversion modes with its segment arrays, the whole-sentence
// conversions and the commits that undo can take back.
//
// All are plain records: the session and their other users fill the fields; reset empties a used
// record (freeing the texts it holds) and release frees what it owns before it goes.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

#include "ByteArray.h"
#include "WideString.h"
#include "input/KeyMapIndex.h"

inline constexpr size_t kInputBufferUnits = 255;  // the NUL included: at most 254 keys
inline constexpr size_t kSegmentCapacity = 255;
inline constexpr size_t kCommitHistoryCapacity = 20;
inline constexpr size_t kPieceCapacity = 20;

// Composition states of InputRecord::compositionState.
inline constexpr int32_t kCompositionTyping = 1;
inline constexpr int32_t kCompositionReplacedByReading = 2;
inline constexpr int32_t kCompositionAccept = 4;
inline constexpr int32_t kCompositionDrop = 8;
inline constexpr int32_t kCompositionEmptied = 16;
inline constexpr int32_t kCompositionReset = 32;

struct Segment {
  WideString text;
  uint8_t flag = 0;
  uint32_t value = 0;  // set by the converters' segmentation
};

struct SegmentArray {
  Segment segment[kSegmentCapacity];
  uint64_t index[kSegmentCapacity] = {};  // the segments' lengths
  uint64_t segmentCount = 0;
  uint64_t secondCount = 0;
  uint8_t flag = 0;
  char16_t text[kSegmentCapacity] = {};

  // Every segment empty with flag 0; index, counts, flag and text zeroed. Defined here: the
  // converters below the session fill and clear segment arrays too.
  void reset() {
    for (Segment& s : segment) {
      s.text.release();
      s.flag = 0;
      s.value = 0;
    }
    std::memset(index, 0, sizeof index);
    segmentCount = 0;
    secondCount = 0;
    flag = 0;
    std::memset(text, 0, sizeof text);
  }
  // Appends a segment of length units, flag 1 when complete; false when the array is full or the
  // text cannot be copied.
  bool append(const char16_t* text, uint64_t length, bool complete) {
    if (segmentCount >= kSegmentCapacity) return false;
    Segment& s = segment[segmentCount];
    if (!s.text.assign(text, length)) return false;
    s.flag = complete ? 1 : 0;
    s.value = 0;
    index[segmentCount] = length;
    ++segmentCount;
    ++secondCount;
    return true;
  }
  // Frees the segment texts, the last first.
  void release() {
    for (size_t i = kSegmentCapacity; i-- > 0;) segment[i].text.release();
  }
};

// One whole-sentence conversion; owned through InputRecord::sentenceCandidates.
struct SentenceCandidate {
  WideString text;  // the reading, separators included
  // The units of each syllable of the text in reading order, separators not counted; the list
  // ends at the first 0.
  uint8_t syllableLengths[256] = {};
  // The lattice path it was read from: its score, kind (1 whole syllables, 2 partial, 4
  // separated, 5 unscored), accept and candidate flags; wholeFlag 0 on a first-phrase entry whose
  // one-syllable sentence was also taken whole.
  double score = 0.0;
  uint32_t kind = 5;
  uint32_t acceptFlag = 0;
  uint32_t candidateFlag = 0;
  uint32_t wholeFlag = 1;

  // Empty text, score 0, no syllable lengths, kind 5 and the three flags 0.
  void init();
  // Takes other's text, score, syllable lengths, kind and flags; false when the text cannot be
  // copied (the rest is taken all the same).
  bool assign(const SentenceCandidate& other);
  void release() { text.release(); }
};

// Owned entries; null entries are allowed.
using SentenceCandidateList = std::vector<SentenceCandidate*>;

struct CommitRecord {
  char16_t text[kInputBufferUnits];  // NUL-terminated
  uint64_t length;
  int32_t kind;        // 1 typed keys, 5 partial commit of a segment, 7 of syllables
  uint8_t count;       // characters the commit converted
  uint8_t keyEntries;  // key-length entries the commit used
};

struct PieceLengths {
  uint8_t length[kPieceCapacity];
  uint8_t count;
  uint8_t lastPiece;
};

struct InputRecord {
  char16_t keyBuffer[kInputBufferUnits];  // NUL-terminated
  WideString compositionText;
  WideString keyText;
  WideString readingText;
  WideString displayText;
  WideString committedText;
  WideString spareText;
  SegmentArray segments;
  SegmentArray candidateSegments;
  char16_t kanaReading[kInputBufferUnits];
  char16_t displayReading[kInputBufferUnits];
  char16_t mappedReading[kInputBufferUnits];
  uint64_t keyCount;
  uint64_t keyCursor;
  uint64_t compositionLength;
  uint64_t compositionCursor;
  int32_t compositionState;
  int32_t selectedSegment;
  uint64_t contextWordCount;
  uint32_t converterFlag;
  uint32_t longInputFlag;
  uint32_t keepSegmentation;
  uint32_t sentenceSegmentation;
  PieceLengths pieceLengths;
  uint8_t toneState;
  int32_t compositionType;
  char16_t commitBuffer[kInputBufferUnits];
  SentenceCandidateList sentenceCandidates;
  uint32_t sentenceState;
  uint64_t sentenceReadingLength;
  std::vector<const KeyMapIndexEntry*> keyAlternatives;  // entries of the core's key-map index
  ByteArray keyAttributes;
  uint64_t prefixLength;
  // The sentence lattice's first position, and 1 once it has extended over the keys.
  int32_t latticeStart;
  int32_t latticeMarker;
  CommitRecord commitHistory[kCommitHistoryCapacity];
  uint64_t commitCount;
  // The key id the last committed item was read under (-1 none), and 1 when that item came from
  // the user dictionary: phrase prediction then reads its text there.
  int32_t lastCommittedKeyId;
  uint32_t userWordFlag;

  InputRecord() { reset(); }
  ~InputRecord() { release(); }
  InputRecord(const InputRecord&) = delete;
  InputRecord& operator=(const InputRecord&) = delete;

  // Empties the record: texts freed, segments reset, the sentence list emptied without deleting
  // its entries, buffers zeroed, state 32, selected segment -1, composition type 1.
  void reset();
  // Deletes the sentence candidates and frees everything the record holds.
  void release();
  // Deletes every owned sentence candidate and empties the list.
  void deleteSentenceCandidates();
};
