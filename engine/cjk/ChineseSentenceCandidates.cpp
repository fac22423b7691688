// Whole-sentence conversion: the sentence lattice proposes readings of the start of the input,
// each divided into syllables; every reading becomes a segment array and goes through the
// ordinary passes (a whole syllable run as one key, otherwise by segments) or, for fuzzy Pinyin,
// through the fuzzy road, and the user dictionary's readings are added. All candidates of all
// readings collect in the caller's two vectors.
//
// A syllable-length string is trusted only as far as the reading reaches: a candidate whose
// lengths run past its text is passed over, so no segment is ever cut beyond the reading.
#include <algorithm>
#include <memory>
#include <new>

#include "ChineseConverter.h"
#include "engine/input/session/SessionRecords.h"
#include "zomsystem/zomstrings_case.h"

namespace {

// The kind picks the road in buildSentenceCandidates: whole and partial readings are converted as
// one key, unscored ones are skipped, and the rest may go by segments. A separated reading also
// raises the segmented flag, there when the user dictionary succeeds and in the fuzzy road at
// once.
constexpr uint32_t kKindWhole = 1;
constexpr uint32_t kKindPartial = 2;
constexpr uint32_t kKindSeparated = 4;
constexpr uint32_t kKindUnscored = 5;
constexpr int32_t kSourceConvertedText = 6;
constexpr uint64_t kMostSegmentedPassSegments = 4;

// Counts the lengths before the first 0. The bound stops the count at kSegmentCapacity - 1, so a
// string without a 0 still fits the segment array.
uint64_t syllableCount(const uint8_t* syllables) {
  uint64_t n = 0;
  while (n + 1 < kSegmentCapacity && syllables[n] != 0) ++n;
  return n;
}

// The reading lower-cased into out (NUL-terminated); false when it does not fit or fails.
bool loweredReading(const SentenceCandidate& sentence, char16_t (&out)[kInputBufferUnits],
                    uint64_t* length) {
  *length = sentence.text.length();
  // The length must stay below the buffer size, because the closing NUL needs a unit of its own.
  if (*length == 0 || *length >= kInputBufferUnits || sentence.text.data() == nullptr) return false;
  std::copy_n(sentence.text.data(), *length, out);
  out[*length] = 0;
  return ZOMStrings_ToLower16(out, kInputBufferUnits, out, 1) == 0;
}

uint64_t recordReadingLength(const InputRecord& record) { return record.keyText.length(); }

bool anyCandidate(const SentenceConversionArgs& a) {
  return !a.exact->empty() || !a.completions->empty();
}

// The fullReadingFlag is not demanded here: it may be null, and clearFullReading checks it before
// writing.
bool argumentsMissing(const SentenceConversionArgs& a) {
  return a.sentences == nullptr || a.exact == nullptr || a.completions == nullptr ||
         a.record == nullptr || a.phraseFlag == nullptr || a.segmentedFlag == nullptr ||
         a.extraFlag == nullptr;
}

// Judges by the caller's vectors, so candidates that were in them before the call count as success
// too. With both empty the three flags are cleared, undoing what the readings set on the way.
EngineResult finish(const SentenceConversionArgs& a) {
  if (anyCandidate(a)) return kResultSuccess;
  *a.phraseFlag = 0;
  *a.extraFlag = 0;
  *a.segmentedFlag = 0;
  return kResultNotFound;
}

// The flag falls only for a reading as long as the whole key text: with 6 units typed, a reading
// of 4 leaves it alone and one of 6 clears it.
void clearFullReading(const SentenceConversionArgs& a, uint64_t readingLength) {
  if (a.fullReadingFlag != nullptr && readingLength == recordReadingLength(*a.record))
    *a.fullReadingFlag = 0;
}

// The pass arguments of one sentence reading over the caller's vectors and flags.
ChinesePassArgs sentencePass(const SentenceConversionArgs& a, const char16_t* reading,
                             uint64_t length, const SegmentArray* segments, uint8_t* phraseFlag,
                             int32_t* moreFlag) {
  // The pass holds pointers to the reading, the segments and the flags, so these must outlive it.
  // The callers set convertedSource themselves.
  ChinesePassArgs pass;
  pass.reading = reading;
  pass.length = length;
  pass.exact = a.exact;
  pass.completions = a.completions;
  pass.phraseFlag = phraseFlag;
  pass.extraFlag = a.extraFlag;
  pass.segmentedFlag = a.segmentedFlag;
  pass.moreFlag = moreFlag;
  pass.segments = segments;
  pass.keepReading = a.keepReading;
  pass.dictionaryId = a.dictionaryId;
  pass.incremental = a.incremental;
  pass.exactReading = a.exactReading;
  pass.spaceTone = a.record->toneState;
  return pass;
}

}  // namespace

// The two arrays must be different objects, since the target is reset before the source is read.
// The counts are copied after the texts: if an assignment fails, the target holds some segments
// but not the source's count.
bool copySegmentArray(const SegmentArray& from, SegmentArray* to) {
  to->reset();
  const uint64_t count = std::min<uint64_t>(from.segmentCount, kSegmentCapacity);
  for (uint64_t j = 0; j < count; ++j) {
    if (!to->segment[j].text.assign(from.segment[j].text)) return false;
    to->segment[j].flag = from.segment[j].flag;
    to->segment[j].value = from.segment[j].value;
    to->index[j] = from.index[j];
  }
  to->segmentCount = from.segmentCount;
  to->secondCount = from.secondCount;
  to->flag = from.flag;
  std::copy(std::begin(from.text), std::end(from.text), to->text);
  return true;
}

bool ChineseConverter::usesFuzzySentences(const InputRecord& record) const {
  return fuzzyMask_ != 0 && inputMode_ == kInputTypePinyinSentence &&
         record.segments.segmentCount <= 5;
}

// Cuts the reading at the given syllable lengths. Separators are not part of a length and are
// stepped over: xi'an with lengths 2 and 2 gives units 0 to 1, skips the apostrophe at 2, and then
// gives 3 to 4. Lengths that end before the reading does are accepted, and the remainder gets no
// segment.
bool ChineseConverter::sentenceSegments(const char16_t* reading, uint64_t length,
                                        const uint8_t* syllables, SegmentArray* out) {
  out->reset();
  // This copy is cut at kSegmentCapacity - 1 units; the segments are taken from the reading itself
  // and do not depend on it.
  std::copy_n(reading, std::min<uint64_t>(length, kSegmentCapacity - 1), out->text);
  const bool zhuyin = inputMode_ == kInputTypeZhuyinSentence;
  const uint64_t count = syllableCount(syllables);
  uint64_t p = 0;
  for (uint64_t j = 0; j < count; ++j) {
    const uint64_t b = syllables[j];
    // Checked before the cut, so that the assignment does not read behind the reading.
    if (p + b > length) return false;
    Segment& segment = out->segment[j];
    if (!segment.text.assign(reading + p, b)) return false;
    int32_t initial = 0;
    if (zhuyin) {
      // The flag marks a segment as complete. In Zhuyin that takes more than one unit; otherwise
      // one letter is incomplete, three or more are complete, and two are complete unless they are
      // just an initial.
      segment.flag = b > 1 ? 1 : 0;
    } else if (b == 2) {
      const char16_t pair[3] = {reading[p], reading[p + 1], 0};
      segment.flag = isTwoLetterInitial(pair, &initial) == kResultSuccess && initial == 1 ? 0 : 1;
    } else {
      segment.flag = b >= 3 ? 1 : 0;
    }
    out->index[j] = b;
    p += b;
    if (p < length && reading[p] == kSyllableSeparator) ++p;
  }
  out->segmentCount = out->secondCount = count;
  return true;
}

// Runs the readings one after another: cut, convert, then ask the user dictionary. A reading whose
// lengths do not fit is skipped, but one that is empty, too long or cannot be lower-cased ends the
// whole call, with earlier candidates left in the vectors.
EngineResult ChineseConverter::buildSentenceCandidates(const SentenceConversionArgs& a) {
  if (argumentsMissing(a)) return kResultMissingObject;
  std::unique_ptr<SegmentArray> segments(new (std::nothrow) SegmentArray());
  if (segments == nullptr) return kResultOutOfMemory;
  uint8_t localPhrase = 0;
  for (const SentenceCandidate* sentence : *a.sentences) {
    if (sentence == nullptr) return kResultMissingObject;
    if (sentence->acceptFlag == 1 || sentence->kind == kKindUnscored || sentence->wholeFlag == 0)
      continue;
    char16_t reading[kInputBufferUnits];
    uint64_t length = 0;
    if (!loweredReading(*sentence, reading, &length)) return kResultBadArgument;
    // Once the caller's flag is 1 no later reading lowers it; finish alone clears it, when there
    // are no candidates.
    if (*a.phraseFlag != 1) *a.phraseFlag = localPhrase;
    *a.segmentedFlag = containsUnit(reading, length, kSyllableSeparator) ? 1 : 0;
    if (!sentenceSegments(reading, length, sentence->syllableLengths, segments.get())) continue;

    int32_t more = 0;
    ChinesePassArgs pass = sentencePass(a, reading, length, segments.get(), &localPhrase, &more);
    pass.convertedSource = a.record->compositionType == kSourceConvertedText ? 1 : 0;

    EngineResult converted = kResultNotFound;
    // Readings that fit neither branch, for example a separated one of 5 segments, keep
    // kResultNotFound and are left to the user dictionary.
    if (sentence->candidateFlag == 0 &&
        (sentence->kind == kKindWhole || sentence->kind == kKindPartial)) {
      // The changes are made on a copy because the user dictionary below is asked with the
      // caller's incremental and exactReading values.
      ChinesePassArgs whole = pass;
      whole.incremental = 1;
      whole.exactReading = sentence->kind != kKindPartial ? 1 : 0;
      converted = convertWholeReading(whole);
    } else if (sentence->candidateFlag == 0 && a.exactReading != 1 &&
               segments->segmentCount <= kMostSegmentedPassSegments) {
      converted = convertBySegments(pass);
    }
    // Finding nothing is normal and lets the loop go on; any other failure ends the conversion.
    if (converted != kResultSuccess && converted != kResultNotFound) return converted;

    const uint8_t separated = sentence->kind == kKindSeparated ? 1 : 0;
    const EngineResult predicted =
        predictUserReadings(reading, length, *segments, pass, separated, nullptr);
    // Other results of the user dictionary, failures included, do not stop the remaining readings.
    if (predicted == kResultSuccess && anyCandidate(a)) {
      *a.phraseFlag = 1;
      if (separated != 0) *a.segmentedFlag = 1;
    }
    if (converted == kResultSuccess || predicted == kResultSuccess) clearFullReading(a, length);
  }
  return finish(a);
}

// Gives each reading a record of its own, as if it were the whole input, and hands it to
// buildFuzzyPinyinCandidates. Unlike the ordinary road it does not skip accepted or unscored
// readings: the accept flag is passed on as skipTyped instead.
EngineResult ChineseConverter::buildFuzzySentenceCandidates(const SentenceConversionArgs& a) {
  if (argumentsMissing(a)) return kResultMissingObject;
  std::unique_ptr<SegmentArray> segments(new (std::nothrow) SegmentArray());
  std::unique_ptr<InputRecord> local(new (std::nothrow) InputRecord());
  if (segments == nullptr || local == nullptr) return kResultOutOfMemory;
  for (const SentenceCandidate* sentence : *a.sentences) {
    if (sentence == nullptr) return kResultMissingObject;
    char16_t reading[kInputBufferUnits];
    uint64_t length = 0;
    if (!loweredReading(*sentence, reading, &length)) return kResultBadArgument;
    if (!sentenceSegments(reading, length, sentence->syllableLengths, segments.get())) continue;
    // A separator at the end opens one more, empty segment: ni' with a single length of 2 goes
    // from 1 segment to 2, while secondCount stays 1.
    if (reading[length - 1] == kSyllableSeparator && segments->segmentCount < kSegmentCapacity)
      ++segments->segmentCount;
    if (*a.phraseFlag != 1) *a.phraseFlag = 0;
    // Counted from the lengths and not from segmentCount, which a closing separator may just have
    // raised.
    const bool severalSyllables = syllableCount(sentence->syllableLengths) > 1;
    *a.segmentedFlag =
        sentence->kind == kKindSeparated || (sentence->kind == kKindUnscored && severalSyllables)
            ? 1
            : 0;

    // One record serves all readings, so it is reset first to keep nothing of the previous one.
    local->reset();
    // The extra unit is the NUL that loweredReading wrote.
    std::copy_n(reading, length + 1, local->keyBuffer);
    local->keyCount = local->keyCursor = length;
    if (!local->keyText.assign(reading, length)) return kResultOutOfMemory;
    if (!copySegmentArray(*segments, &local->segments)) return kResultOutOfMemory;
    local->converterFlag = sentence->kind == kKindSeparated ? 1 : 0;

    int32_t more = 0;
    // The pass points at the record's own copy of the segments and writes the caller's phrase flag
    // directly, without the local flag of the ordinary road.
    ChinesePassArgs pass = sentencePass(a, reading, length, &local->segments, a.phraseFlag, &more);
    pass.convertedSource = local->compositionType == kSourceConvertedText ? 1 : 0;
    const uint8_t skipTyped = sentence->acceptFlag != 0 ? 1 : 0;
    // A failing reading leaves the others to convert.
    if (buildFuzzyPinyinCandidates(pass, local.get(), skipTyped) == kResultSuccess)
      clearFullReading(a, length);
  }
  return finish(a);
}
