/*
 * Turns the typed keys before an input record's cursor into segments for the conversion bridge,
 * then converts ever shorter runs of those segments. prepareInputKeys fills the record's segment
 * array, its lowered text and the caller's phrase flag, or keeps the earlier split when the keys
 * match it. convertWithoutLastSegment reads that same array, so the keys must be split first; it
 * copies a prefix into the shared work record in state_.conversion, hands it to the bridge and
 * lowers the array's flag byte for the next call.
 */
#include "engine/candidates/InputKeyPreparation.h"

#include <algorithm>
#include <cstring>
#include <memory>

#include "engine/candidates/CandidateText.h"
#include "engine/cjk/CjkBridge.h"
#include "engine/core/CoreResults.h"
#include "engine/core/WordLookup.h"
#include "input/session/SessionRecords.h"
#include "zomsystem/zomstrings_case.h"

namespace {

constexpr uint8_t kJapanese = 67;
constexpr uint32_t kInputTypeStrokeKeys = 16;
constexpr char16_t kWildcard = u'?';
constexpr char16_t kSeparator = u'\'';
// One unit of the buffer stays free, so a full set of keys still ends in a zero.
constexpr uint64_t kMaxKeys = kInputBufferUnits - 1;

bool contains(const CjkBridge* bridge, const char16_t* keys, uint64_t count, char16_t unit) {
  return bridge != nullptr &&
         bridge->arrayContains(reinterpret_cast<const uint16_t*>(keys), count, unit);
}

// The segment count from which the keys need phrase conversion.
uint8_t needsPhrases(uint32_t bridgeType, bool separator, uint64_t segmentCount) {
  // For stroke input the number of segments plays no part: three segments without a separator
  // still give 0, while for other types two segments give 1.
  if (bridgeType == kInputTypeStrokeKeys) return separator ? 1 : 0;
  return segmentCount >= 2 ? 1 : 0;
}

}  // namespace

void InputKeyPreparation::resetSegmentation(SegmentArray* segments, int32_t keep) {
  if (segments == nullptr || keep != 0) return;
  clearSegments(segments, services_.words.currentLanguageId(), services_.inputType);
}

EngineResult InputKeyPreparation::prepareInputKeys(InputRecord* input, uint8_t* needsConversion,
                                                   int32_t inputType) {
  // This return comes before the flag is written, so the caller's value is left as it was.
  if (input == nullptr || input->keyCursor == 0) return kResultNullText;
  uint8_t ignored = 0;
  uint8_t& needs = needsConversion != nullptr ? *needsConversion : ignored;
  needs = 0;
  // The two types can differ: the caller's choice decides how wildcards, tones and apostrophes are
  // read, the bridge's own type picks the splitter and the phrase rule.
  const uint32_t bridgeType = services_.inputType;
  const uint32_t type = inputType == 1 ? bridgeType : static_cast<uint32_t>(inputType);
  // The key buffer holds at most 254 keys, whatever the cursor says.
  const uint64_t n = std::min<uint64_t>(input->keyCursor, kMaxKeys);
  const bool wildcard =
      type == kInputTypeStrokeKeys && contains(services_.bridge, input->keyBuffer, n, kWildcard);
  // Zeroed to the end because the comparison with the last split covers the whole buffer, not just
  // n units.
  char16_t keys[kInputBufferUnits] = {};
  std::copy_n(input->keyBuffer, n, keys);
  // Works on the local copy before the apostrophe search and the comparison, so both see its
  // result while the record's buffer stays as typed.
  if (isZhuyinInputType(type)) separateFirstTones(keys, n);
  bool separator = !isJapaneseInputType(type) && contains(services_.bridge, keys, n, kSeparator);

  SegmentArray& segments = input->segments;
  if (segments.segmentCount != 0 &&
      std::char_traits<char16_t>::compare(keys, segments.text, kInputBufferUnits) == 0) {
    // The split is reused but the flag is worked out again, since it was set to 0 above.
    needs = needsPhrases(bridgeType, separator, segments.segmentCount);
    return kResultSuccess;
  }
  // Must follow the reuse test, which reads the segments and text of the earlier split.
  resetSegmentation(&segments, static_cast<int32_t>(input->keepSegmentation));

  char16_t lowered[kInputBufferUnits] = {};
  uint64_t loweredLength = 0;
  if (wildcard) {
    char16_t beforeWildcard[kPhraseTextCapacity + 1] = {};
    const uint64_t kept = CjkBridge::copyUntil(keys, n, kWildcard, beforeWildcard);
    if (kept == 0) {
      // A leading wildcard: all keys (or those before the first apostrophe) are one segment.
      Segment& first = segments.segment[0];
      first.text.release();
      segments.segmentCount = 1;
      segments.secondCount = 1;
      // Without an apostrophe the search ends at keys + n and the segment takes all keys; for ?a'b
      // it stops at 2 and the segment is ?a.
      const char16_t* end = std::find(keys, keys + n, kSeparator);
      const auto length = static_cast<uint64_t>(end - keys);
      if (!first.text.assign(keys, length)) return kResultOutOfMemory;
      segments.index[0] = length;
      return kResultSuccess;
    }
    // An apostrophe after the first wildcard no longer counts: a?'b is searched as a, which has
    // none.
    separator = contains(services_.bridge, beforeWildcard, kept, kSeparator);
  } else {
    if (ZOMStrings_ToLower16(lowered, kInputBufferUnits, keys, 1) != 0) return kResultFalse;
    loweredLength = n;
  }

  EngineResult split = kResultMissingObject;
  if (services_.bridge != nullptr) {
    // Stroke keys with a wildcard or an apostrophe go to their splitter as typed; the other two
    // splitters get the lowered keys.
    if (bridgeType == kInputTypeStrokeKeys && (wildcard || separator)) {
      split = services_.bridge->splitStrokeInput(keys, n, &segments);
    } else if (separator) {
      split = services_.bridge->splitAtApostrophes(lowered, loweredLength, &segments);
    } else {
      split = services_.bridge->splitSyllables(lowered, loweredLength, &segments);
    }
  }
  if (split != kResultSuccess) return split;
  if (segments.segmentCount == 0) return kResultSuccess;
  needs = needsPhrases(bridgeType, separator, segments.segmentCount);
  // Stored after a successful split, as the text the next call compares its keys with. With a
  // wildcard the length is 0 and nothing is copied.
  std::copy_n(lowered, loweredLength, segments.text);
  return kResultSuccess;
}

// Converts the first flag - 1 segments and then lowers the flag, so repeated calls work through
// shorter prefixes. With four segments and a flag of 4, successive calls convert 3, 2 and 1
// segments; the flag is then 0 and the next call returns kResultNotFound. second is read, not
// written: nonzero sends the joined keys to the alternative text.
EngineResult InputKeyPreparation::convertWithoutLastSegment(InputRecord* input,
                                                            uint8_t dictionaryId, uint8_t* first,
                                                            uint8_t* second, uint8_t* third,
                                                            uint8_t* length) {
  ConversionCandidateState& state = state_.conversion;
  if (!makeWorkRecord(&state.reducedRecord)) return kResultOutOfMemory;
  InputRecord& reduced = *state.reducedRecord;
  // Done before the input is looked at, so a call that stops early leaves no segments of a
  // previous prefix in the work record.
  resetSegmentation(&reduced.segments, 0);
  if (input == nullptr) return kResultNullText;
  SegmentArray& segments = input->segments;
  if (segments.segmentCount == 0 || segments.flag <= 1) {
    segments.flag = 0;
    return kResultNotFound;
  }

  const uint64_t n = std::min<uint64_t>(segments.flag - 1u, segments.segmentCount);
  char16_t joined[kInputBufferUnits] = {};
  uint64_t total = 0;
  uint8_t separated = 0;
  for (uint64_t i = 0; i < n; ++i) {
    const Segment& segment = segments.segment[i];
    const uint64_t size = segment.text.length();
    if (total + size > kMaxKeys) break;  // the joined keys fit one key buffer
    std::copy_n(segment.text.data(), size, joined + total);
    total += size;
    // total indexes the joined keys and the typed buffer alike, which holds because a typed
    // separator is copied and counted too. For xi'an'shi with a flag of 3 the result is xi'an: the
    // apostrophe after the last taken segment is left out.
    const char16_t next = total < kMaxKeys ? input->keyBuffer[total] : u'\0';
    const bool firstTone = next == u' ' && isZhuyinInputType(services_.inputType);
    if (i + 1 < n && total < kMaxKeys && (next == kSeparator || firstTone)) {
      joined[total++] = kSeparator;
      separated = 1;
    }
    // A lone letter under converterFlag 1, or a two-unit initial, marks the keys as separated
    // without adding a unit to them.
    int32_t initial = 0;
    if ((input->converterFlag == 1 && size == 1) ||
        (size == 2 && services_.bridge != nullptr &&
         services_.bridge->isTwoLetterInitial(segment.text.data(), &initial) == kResultSuccess &&
         initial == 1)) {
      separated = 1;
    }
    Segment& copy = reduced.segments.segment[i];
    if (!copy.text.assign(segment.text.data(), size)) return kResultOutOfMemory;
    copy.flag = segment.flag;
    reduced.segments.index[i] = size;
    ++reduced.segments.segmentCount;
  }
  reduced.segments.secondCount = reduced.segments.segmentCount;
  reduced.keyCount = total;
  reduced.keyCursor = total;
  reduced.compositionState = input->compositionState;
  reduced.converterFlag = input->converterFlag;
  // The work record is reused, so the tail of a longer earlier prefix has to be wiped first.
  std::fill(std::begin(reduced.keyBuffer), std::end(reduced.keyBuffer), u'\0');
  std::copy_n(joined, total, reduced.keyBuffer);
  if (!reduced.keyText.assign(joined, total)) return kResultOutOfMemory;
  std::memset(&reduced.pieceLengths, 0, sizeof reduced.pieceLengths);
  // Both texts are emptied before the conversion; after a failed one neither holds the keys of an
  // earlier call.
  state.conversionInput.release();
  state.conversionInputAlt.release();

  uint8_t firstFlag = 0;
  uint8_t thirdFlag = 0;
  EngineResult result = kResultMissingObject;
  if (services_.bridge != nullptr) {
    if (isJapaneseInputType(services_.bridge->inputType())) {
      const uint8_t exact = dictionaryId == kJapanese || second == nullptr ? 1 : 0;
      result = services_.bridge->buildJapaneseCandidates(
          &reduced, &state.secondary(), &state.primary(), &state.leading(), &firstFlag, 1,
          separated, dictionaryId, exact, &thirdFlag, 1, 0, 0, 1, 1, 0);
    } else {
      int32_t more = 0;
      result = services_.bridge->buildChineseCandidates(
          &reduced, &state.secondary(), &state.primary(), &firstFlag, 0, &separated, dictionaryId,
          separated == 0 ? 1 : 0, &thirdFlag, &more, 0);
    }
  }
  reduced.keyText.release();
  if (first != nullptr) *first = firstFlag;
  if (third != nullptr) *third = thirdFlag;

  if (result == kResultSuccess) {
    const bool alt = second != nullptr && *second != 0;
    uint16_t flags = state.conversionFlags;
    flags = static_cast<uint16_t>(firstFlag != 0 ? flags | kConversionFlagFirst
                                                 : flags & ~kConversionFlagFirst);
    flags = static_cast<uint16_t>(thirdFlag != 0 ? flags | kConversionFlagThird
                                                 : flags & ~kConversionFlagThird);
    flags =
        static_cast<uint16_t>(alt ? flags | kConversionFlagSecond : flags & ~kConversionFlagSecond);
    // Exactly one of the romaji and kana bits is set afterwards.
    flags = static_cast<uint16_t>(alt ? (flags | kConversionFlagRomaji) & ~kConversionFlagKana
                                      : (flags | kConversionFlagKana) & ~kConversionFlagRomaji);
    state.conversionFlags = flags;
    WideString& target = alt ? state.conversionInputAlt : state.conversionInput;
    if (!target.append(joined, total)) return kResultOutOfMemory;
    if (length != nullptr) *length = static_cast<uint8_t>(total);
  }
  // Reached after a failed conversion as well, so the next call moves on to a shorter prefix. A
  // count of 1 has no shorter prefix left and becomes 0.
  if (segments.flag != 0) {
    --segments.flag;
    if (segments.flag < 2) segments.flag = 0;
  }
  return result;
}
