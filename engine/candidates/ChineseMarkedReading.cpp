// Zhuyin readings that hold marks: what people type in a message between the syllables (，。！？、,
// a digit, a Latin letter) is a fixed word, kept as typed, and the runs of syllables between the
// marks convert on their own.
//
// A reading that starts with syllables is converted as its first run alone: every candidate of
// the page stands for keys of that run, and a pick leaves the mark after it and the rest in the
// spelling. Ahead of them page 0 offers the whole reading, each run given the text of its best
// path of phrases and each mark as typed. A reading that starts with marks offers the whole
// reading, then the leading marks alone; a pick of those takes only their keys.
//
// A key belongs to the syllables when it is a Zhuyin letter, a tone mark, an apostrophe or the
// space after a letter (its first tone); any other key, a space after a mark or a tone mark
// included, is a mark.
#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "EngineAllocation.h"
#include "EngineStatus.h"
#include "engine/candidates/CandidateText.h"
#include "engine/candidates/ChineseBuildRequest.h"
#include "engine/candidates/ChineseCandidateBuilder.h"
#include "engine/cjk/CjkBridge.h"
#include "engine/core/ChinesePhraseWindows.h"
#include "engine/core/WordLookupLimits.h"
#include "input/SuggestionEntry.h"

namespace {

constexpr auto reportedForMarks = reportedBy<kStatusModulePredictionCore>;

// A pick of it consumes exactly its reading length; the session takes nothing more.
constexpr int32_t kMarkedEntryKind = 13;

// The kinds the conversion of a reading gives its entries: a conversion, a segmentation
// candidate, a segmented conversion.
bool isConversionKind(int32_t kind) {
  return kind == 1 || kind == kSegmentationCandidateKind || kind == 12;
}

bool isZhuyinLetter(char16_t key) {
  return (key >= 0x3105 && key <= 0x312F) || (key >= 0x31A0 && key <= 0x31BF);
}

bool isSyllableKey(const char16_t* keys, uint64_t at) {
  const char16_t key = keys[at];
  if (isZhuyinLetter(key) || isZhuyinToneMark(key) || key == kSyllableSeparator) return true;
  return key == u' ' && at > 0 && isZhuyinLetter(keys[at - 1]);
}

}  // namespace

std::vector<MarkedPiece> splitAtMarks(const char16_t* keys, uint64_t length) {
  std::vector<MarkedPiece> pieces;
  for (uint64_t at = 0; at < length; ++at) {
    const bool mark = !isSyllableKey(keys, at);
    if (pieces.empty() || pieces.back().mark != mark) {
      pieces.push_back({at, at + 1, mark});
    } else {
      pieces.back().end = at + 1;
    }
  }
  return pieces;
}

EngineResult ChineseCandidateBuilder::convertMarkedRun(const InputRecord& input, uint64_t begin,
                                                       uint64_t end, uint8_t dictionaryId,
                                                       WordId previous, std::u16string* text) {
  text->clear();
  std::unique_ptr<InputRecord, void (*)(InputRecord*)> record{nullptr, nullptr};
  if (!makeWorkRecord(&record)) return reportedForMarks(kResultOutOfMemory, __LINE__);
  InputRecord& run = *record;
  const uint64_t length = std::min<uint64_t>(end - begin, kInputBufferUnits - 1);
  std::copy_n(input.keyBuffer + begin, length, run.keyBuffer);
  run.keyCount = run.keyCursor = length;
  const EngineResult prepared = steps_.prepareInputKeys(&run, nullptr, 1);
  if (prepared != kResultSuccess) return prepared;
  const WideString& first = run.segments.segment[0].text;
  if (!markedOwner_.has_value() && run.segments.segmentCount != 0)
    markedOwner_ = std::u16string(first.data(), first.length());
  if (!run.keyText.assign(run.keyBuffer, length))
    return reportedForMarks(kResultOutOfMemory, __LINE__);
  separateFirstTones(run.keyText.text(), length);
  // The segments must hold every key of the run, one syllable each, for the path's characters
  // to stand for all of them.
  const SegmentArray& segments = run.segments;
  uint64_t covered = 0;
  for (uint64_t k = 0; k < segments.segmentCount; ++k) {
    covered += segments.segment[k].text.length();
    const char16_t next = covered < length ? run.keyText.data()[covered] : u'\0';
    if (next == kSyllableSeparator || next == u' ') ++covered;
  }
  if (segments.segmentCount == 0 || covered != length) return kResultNotFound;
  std::u16string phrase;
  const EngineResult found =
      bestFirstPhrase(run, dictionaryId, previous, &phrase, text, PathEnd::kClosed);
  if (found != kResultSuccess) return found;
  return text->size() == segments.segmentCount ? kResultSuccess : kResultNotFound;
}

EngineResult ChineseCandidateBuilder::markedReadingText(const InputRecord& input,
                                                        const std::vector<MarkedPiece>& pieces,
                                                        uint8_t dictionaryId, WordId previous,
                                                        std::u16string* text) {
  text->clear();
  markedOwner_.reset();
  const EngineResult made = markedRunsText(input, pieces, dictionaryId, previous, text);
  markedOwner_.reset();
  if (made != kResultSuccess) return made;
  return text->empty() || text->size() > kLookupMaxUnits ? kResultNotFound : kResultSuccess;
}

EngineResult ChineseCandidateBuilder::markedRunsText(const InputRecord& input,
                                                     const std::vector<MarkedPiece>& pieces,
                                                     uint8_t dictionaryId, WordId previous,
                                                     std::u16string* text) {
  for (const MarkedPiece& piece : pieces) {
    if (piece.mark) {
      text->append(input.keyBuffer + piece.begin, input.keyBuffer + piece.end);
      continue;
    }
    // A mark ends the words before it: only the first run follows the text before the cursor.
    std::u16string converted;
    const EngineResult made = convertMarkedRun(input, piece.begin, piece.end, dictionaryId,
                                               piece.begin == 0 ? previous : 0, &converted);
    if (made != kResultSuccess) return made;
    *text += converted;
  }
  return kResultSuccess;
}

EngineResult ChineseCandidateBuilder::addMarkedEntry(const std::u16string& text,
                                                     uint64_t readingLength,
                                                     SuggestionEntryList* output, size_t at) {
  auto* entry = createEngineObject<SuggestionEntry>(kMarkedEntryKind, text.c_str(), text.size(), 0);
  if (entry == nullptr) return reportedForMarks(kResultOutOfMemory, __LINE__);
  entry->readingLength = static_cast<uint8_t>(readingLength);
  try {
    output->insert(output->begin() + static_cast<ptrdiff_t>(std::min(at, output->size())), entry);
  } catch (...) {
    delete entry;
    return reportedForMarks(kResultOutOfMemory, __LINE__);
  }
  return kResultSuccess;
}

EngineResult ChineseCandidateBuilder::deliverLeadingMarks(ChineseBuildRequest& r,
                                                          const std::vector<MarkedPiece>& pieces,
                                                          uint64_t reading) {
  if (r.request->page != 0) return kResultNotFound;
  InputRecord& input = *r.input;
  SuggestionEntryList* output = r.request->candidates;
  const WordId previous = r.contextCount != 0 ? r.context[0] : 0;
  std::u16string whole;
  if (pieces.size() > 1 &&
      markedReadingText(input, pieces, r.dictionaryId, previous, &whole) == kResultSuccess) {
    const EngineResult added = addMarkedEntry(whole, reading, output, output->size());
    if (added != kResultSuccess) return added;
  }
  const MarkedPiece& marks = pieces.front();
  return addMarkedEntry(std::u16string(input.keyBuffer + marks.begin, input.keyBuffer + marks.end),
                        marks.end, output, output->size());
}

EngineResult ChineseCandidateBuilder::headWithMarkedReading(ChineseBuildRequest& r,
                                                            const std::vector<MarkedPiece>& pieces,
                                                            uint64_t reading, size_t pageStart) {
  SuggestionEntryList* output = r.request->candidates;
  // A conversion of the first run (of all of it, as the segmentation candidate, or of its head)
  // stands for its own keys, not for every key typed, which a pick of the kinds of a whole reading
  // would take.
  for (size_t i = pageStart; i < output->size(); ++i) {
    SuggestionEntry* entry = (*output)[i];
    if (entry != nullptr && isConversionKind(entry->kind)) entry->kind = kMarkedEntryKind;
  }
  if (r.request->page != 0) return kResultSuccess;
  const WordId previous = r.contextCount != 0 ? r.context[0] : 0;
  std::u16string whole;
  // Where a run does not convert whole (a syllable still being typed), the first run's
  // candidates lead.
  const EngineResult made = markedReadingText(*r.input, pieces, r.dictionaryId, previous, &whole);
  if (made == kResultOutOfMemory) return made;
  if (made != kResultSuccess) return kResultSuccess;
  return addMarkedEntry(whole, reading, output, pageStart);
}
