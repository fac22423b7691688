// Syllable splitting: a piece of the reading is a complete syllable when it is a key of the first
// key trie (the readings of single characters), and a possible start of one when some key of that
// trie begins with it. The longest syllable wins, unless a shorter one leaves a rest that starts
// a syllable which does not merely complete the longer one (fangan: fan|gan, but xianan:
// xian|an).
#include <cstring>
#include <string>

#include "ChineseConverter.h"
#include "engine/input/session/SessionRecords.h"
#include "zomsystem/zomstrings_case.h"

namespace {

// Cuts a typed reading into segments and appends them to a SegmentArray, by one of two routes.
// splitReadingAtApostrophes hands each piece to splitSyllables, which looks for whole syllables;
// segmentByApostrophes hands it to splitByKeyPrefixes, which takes any start of a key and handles
// unknown strokes. Both routes ask isKeyOfFirstTrie, which finds nothing until the tables are
// loaded. A failure part way leaves the segments already appended in the array.
constexpr uint64_t kMaxSegments = 20;
constexpr char16_t kApostrophe = u'\'';
constexpr char16_t kUnknownStroke = u'?';

// The first length splitSyllables tries at a position. Six fits the longest Pinyin syllables, such
// as zhuang; stroke input has no case and gets 50.
uint64_t longestSegment(uint32_t inputType) {
  switch (inputType) {
    case kInputTypePinyin:
    case kInputTypePinyinSentence:
      return 6;
    case kInputTypeZhuyin:
    case kInputTypeZhuyinSentence:
      return 4;
    case kInputTypeCangjie:
      return 5;
    case kInputTypeQuickCangjie:
      return 2;
    default:
      return 50;
  }
}

// The text (cut at 254 units) lower-cased into out, NUL-terminated; false when that fails.
bool lowerCopy(const char16_t* text, uint64_t length, char16_t (&out)[kPhraseTextCapacity],
               uint64_t* outLength) {
  const uint64_t n = length < kPhraseTextCapacity ? length : kPhraseTextCapacity - 1;
  std::memcpy(out, text, n * sizeof(char16_t));
  out[n] = 0;
  *outLength = n;
  return ZOMStrings_ToLower16(out, kPhraseTextCapacity, out, 1) == 0;
}

}  // namespace

// With prefixOnly, one key that begins with the text is enough, and its length in units goes to
// firstKeyLength, so the caller can tell a whole key from a mere start. An exact lookup leaves
// firstKeyLength alone.
bool ChineseConverter::isKeyOfFirstTrie(const char16_t* text, uint64_t length, bool prefixOnly,
                                        uint64_t* firstKeyLength) const {
  if (loaded_ != 1 || tries_ == nullptr || length == 0) return false;
  char bytes[kQueryByteCapacity];
  uint64_t count = 0;
  if (!queryBytes(text, length, bytes, &count)) return false;
  TrieCursor cursor;
  if (!cursor.setQuery(bytes, count)) return false;
  if (!prefixOnly) return tries_[0].lookup(cursor);
  if (!tries_[0].predictiveSearch(cursor)) return false;
  if (firstKeyLength != nullptr) {
    char16_t units[kQueryByteCapacity + 1];
    keyBytesToText(cursor.key().bytes(), cursor.key().length(), units,
                   sizeof units / sizeof units[0], firstKeyLength);
  }
  return true;
}

// The flag is set to 1 on a match but not cleared otherwise, so the caller must start it at 0. The
// text must end in NUL right after the two letters.
EngineResult ChineseConverter::isTwoLetterInitial(const char16_t* text, int32_t* flag) {
  if (text == nullptr || flag == nullptr) return kResultFalse;
  if (!isPinyinType(inputMode_)) return kResultNotInitialised;
  static const char16_t* const kInitials[] = {u"ch", u"sh", u"zh"};
  for (const char16_t* initial : kInitials) {
    if (text[0] == initial[0] && text[1] == initial[1] && text[2] == 0) *flag = 1;
  }
  return kResultSuccess;
}

// Judges the text after a shorter syllable by its longest piece that is a key. Only a piece
// reaching the end of the reading may be a mere start, as that syllable may be unfinished.
EngineResult ChineseConverter::restStartsSyllable(const char16_t* reading, uint64_t position,
                                                  uint64_t shorterLength, uint64_t longerLength,
                                                  uint64_t readingLength, uint32_t) {
  if (position + shorterLength >= readingLength) return kResultNotServed;
  const char16_t* rest = reading + position + shorterLength;
  const uint64_t restLength = readingLength - position - shorterLength;
  const bool zhuyin = isZhuyinInputType(inputMode_);
  for (uint64_t k = restLength; k > 0; --k) {
    // A Zhuyin tone mark belongs to the syllable before it: a piece it follows is no syllable.
    if (zhuyin && k < restLength && isZhuyinToneMark(rest[k])) continue;
    if (isKeyOfFirstTrie(rest, k, false) || (k == restLength && isKeyOfFirstTrie(rest, k, true))) {
      // Pieces that add up to the longer syllable gain nothing: xi and an make 2 + 2 = 4, the
      // length of xian. For fan against fang in fangan, gan gives 3 + 3 = 6, not 4, so fan is
      // preferred.
      return shorterLength + k == longerLength ? kResultNotFound : kResultSuccess;
    }
  }
  return kResultTrieOutOfRange;
}

EngineResult ChineseConverter::findShorterSyllable(const char16_t* candidate,
                                                   uint64_t candidateLength, uint64_t position,
                                                   const char16_t* reading, uint64_t readingLength,
                                                   uint64_t* outLength, uint32_t unused) {
  if (candidateLength < 2) return kResultNotFound;
  // Four or more units are tried down to 1; three units only at 2, and two units only at 1.
  const uint64_t lowest = candidateLength - 1 > 2 ? 1 : candidateLength - 1;
  for (uint64_t m = candidateLength - 1; m >= lowest && m > 0; --m) {
    if (!isKeyOfFirstTrie(candidate, m, false)) continue;
    // The first shorter key decides: if its rest fails the test, no still shorter key is tried.
    if (restStartsSyllable(reading, position, m, candidateLength, readingLength, unused) !=
        kResultSuccess) {
      return kResultNotFound;
    }
    *outLength = m;
    return kResultSuccess;
  }
  return kResultNotFound;
}

// Appends pieces of the lower-cased copy. The limit of kMaxSegments holds for one call, and text
// left over at the limit, or text that no key begins with, still gives success.
EngineResult ChineseConverter::splitSyllables(const char16_t* reading, uint64_t length,
                                              SegmentArray* out) {
  if (reading == nullptr || out == nullptr) return kResultFalse;
  char16_t lower[kPhraseTextCapacity];
  uint64_t n = 0;
  if (!lowerCopy(reading, length, lower, &n)) return kResultFalse;
  const uint64_t longest = longestSegment(inputMode_);
  const bool pinyin = isPinyinType(inputMode_);
  const bool noShorterCheck = inputMode_ == kInputTypeStroke || inputMode_ == kInputTypeCangjie ||
                              inputMode_ == kInputTypeQuickCangjie;
  uint64_t position = 0;
  uint64_t made = 0;
  uint64_t held = n;  // the held-back text's length, from the position
  uint64_t candidate = n < longest ? n : longest;
  while (candidate > 0 && position < n && made < kMaxSegments) {
    const char16_t* text = lower + position;
    bool accepted = false;
    bool complete = false;
    int32_t initial = 0;
    if (isKeyOfFirstTrie(text, candidate, false)) {
      accepted = complete = true;
    } else if (pinyin && candidate == 2 &&
               isTwoLetterInitial(std::u16string(text, 2).c_str(), &initial) == kResultSuccess &&
               initial == 1) {
      // Keeps the two letters together as an incomplete segment: zhg becomes zh|g and not z|h|g.
      accepted = true;
    } else if ((inputMode_ == kInputTypeStroke ||
                (inputMode_ == kInputTypeCangjie && candidate == n - position)) &&
               isKeyOfFirstTrie(text, candidate, true)) {
      // Stroke input takes a start of a key at any length, Cangjie only when it reaches the end of
      // the text.
      accepted = true;
    }
    // A candidate that reaches the end has no rest to compare, so it stands.
    if (accepted && !noShorterCheck && position + candidate < n) {
      uint64_t shorter = 0;
      const EngineResult answer =
          findShorterSyllable(text, candidate, position, lower, n, &shorter, 0);
      if (answer == kResultSuccess) {
        accepted = false;
        // One more than the shorter length, because the decrement below takes it off again.
        candidate = shorter + 1;
      } else if (answer != kResultNotFound) {
        return answer;
      }
    }
    if (accepted) {
      if (!out->append(text, candidate, complete)) return kResultFalse;
      ++made;
      position += candidate;
      held = n - position;
      candidate = held < longest ? held : longest;
      continue;
    }
    --candidate;
    // On the way down, length 1 waits: the whole held-back text is first tried as the start of a
    // key, and only if that fails does held shrink to 1 and the loop test the single unit.
    if (candidate > 1) continue;
    uint64_t firstKey = 0;
    if (held > 0 && isKeyOfFirstTrie(text, held, true, &firstKey)) {
      // Complete only if the first key found is as long as the text. For a lone b that key is
      // longer than 1 unit, so the segment is incomplete.
      if (!out->append(text, held, firstKey == held)) return kResultFalse;
      ++made;
      position += held;
      held = n - position;
      candidate = held < longest ? held : longest;
    } else {
      // When the single unit has failed too, candidate is 0 and the loop ends.
      held = candidate;
    }
  }
  return kResultSuccess;
}

// An apostrophe at the end is accepted; one at the start, or two in a row, makes an empty piece
// and fails.
EngineResult ChineseConverter::splitReadingAtApostrophes(const char16_t* reading, uint64_t length,
                                                         SegmentArray* out) {
  if (reading == nullptr || out == nullptr) return kResultNotServed;
  uint64_t start = 0;
  while (start < length) {
    uint64_t end = start;
    while (end < length && reading[end] != kApostrophe) ++end;
    if (end == start) return kResultNotServed;
    const EngineResult result = splitSyllables(reading + start, end - start, out);
    if (result != kResultSuccess) return result;
    // Marks the segment before an apostrophe that has text after it: in xi'an, end is 2 and 3 < 5,
    // so xi gets 1. The count is checked because a piece can succeed without giving a segment.
    if (end + 1 < length && out->segmentCount > 0) out->segment[out->segmentCount - 1].value = 1;
    start = end + 1;
  }
  return start > length + 1 ? kResultBadFileHeader : kResultSuccess;
}

// Unlike splitReadingAtApostrophes, this leaves no mark where an apostrophe stood.
EngineResult ChineseConverter::segmentByApostrophes(const char16_t* reading, uint64_t length,
                                                    SegmentArray* out) {
  if (reading == nullptr || out == nullptr) return kResultFalse;
  uint64_t start = 0;
  while (start < length) {
    uint64_t end = start;
    while (end < length && reading[end] != kApostrophe) ++end;
    if (end == start) return kResultFalse;
    const EngineResult result = splitByKeyPrefixes(reading + start, end - start, out, 0);
    if (result != kResultSuccess) return result;
    start = end + 1;
  }
  return kResultSuccess;
}

// Stroke-style splitting: the longest (lower-cased) text that starts some key becomes a segment.
// A piece with "?" (one unknown stroke) is searched by the part before its first "?", and the
// rest is a pattern: a key that starts with the search text and fits the pattern from the "?" on
// makes the whole rest one segment. When none fits, the segment ends one unit before the furthest
// mismatch of a key long enough to hold the pattern; when no key is that long the segment is
// empty and the rest becomes the last segment, as it does once the search text shrinks to nothing.
EngineResult ChineseConverter::splitByKeyPrefixes(const char16_t* piece, uint64_t length,
                                                  SegmentArray* out, uint32_t) {
  if (piece == nullptr || out == nullptr || length == 0) return kResultFalse;
  // The array may hold segments of earlier pieces; only the new ones get their flag set below.
  const uint64_t first = out->segmentCount;
  char16_t lowered[kPhraseTextCapacity];
  // length is passed in and also overwritten, so from here on it is the cut length.
  if (!lowerCopy(piece, length, lowered, &length)) return kResultFalse;
  uint64_t position = 0;
  while (position < length) {
    const char16_t* rest = piece + position;
    const uint64_t restLength = length - position;
    uint64_t wildcard = 0;
    while (wildcard < restLength && rest[wildcard] != kUnknownStroke) ++wildcard;
    const bool pattern = wildcard < restLength;
    // Segments keep the letter case of piece; the lower-cased copy serves the search alone.
    const char16_t* search = pattern ? rest : lowered + position;
    uint64_t searchLength = pattern ? wildcard : restLength;
    while (searchLength > 0 && !isKeyOfFirstTrie(search, searchLength, true)) --searchLength;
    if (searchLength == 0) break;
    uint64_t segment = searchLength;
    if (pattern) {
      const EngineResult fitted =
          fitWildcardPattern(search, searchLength, rest, restLength, wildcard, &segment);
      if (fitted != kResultSuccess) return fitted;
    }
    if (!out->append(rest, segment, false)) return kResultFalse;
    // An empty segment does not move position, so going on would repeat it without end.
    if (segment == 0) break;
    position += segment;
  }
  if (position < length && !out->append(piece + position, length - position, false)) {
    return kResultFalse;
  }
  if (out->segmentCount == first) return kResultFalse;
  // A segment was accepted as the start of a key, so whether it is a key itself is looked up here.
  for (uint64_t i = first; i < out->segmentCount; ++i) {
    const WideString& text = out->segment[i].text;
    out->segment[i].flag = isKeyOfFirstTrie(text.constPointerAt(0), text.length(), false) ? 1 : 0;
  }
  return kResultSuccess;
}

// Success does not mean that a key fitted; the answer is in *segment. tries_ is used unchecked
// because splitByKeyPrefixes calls this only after isKeyOfFirstTrie has found a key for the search
// text.
EngineResult ChineseConverter::fitWildcardPattern(const char16_t* search, uint64_t searchLength,
                                                  const char16_t* pattern, uint64_t patternLength,
                                                  uint64_t wildcard, uint64_t* segment) const {
  char bytes[kQueryByteCapacity];
  uint64_t count = 0;
  if (!queryBytes(pattern, patternLength, bytes, &count)) return kResultFalse;
  uint64_t wildcards = 0;
  for (uint64_t i = 0; i < patternLength; ++i) wildcards += pattern[i] == kUnknownStroke ? 1 : 0;
  // Must be worked out before bytes and count are reused for the search text.
  const uint64_t shortest = count + wildcards;  // in key bytes
  TrieCursor cursor;
  if (!queryBytes(search, searchLength, bytes, &count) || !cursor.setQuery(bytes, count)) {
    return kResultFalse;
  }
  uint64_t furthest = 0;
  char16_t key[kQueryByteCapacity + 1];
  while (tries_[0].predictiveSearch(cursor)) {
    if (cursor.key().length() < shortest) continue;
    uint64_t units = 0;
    if (keyBytesToText(cursor.key().bytes(), cursor.key().length(), key, sizeof key / sizeof key[0],
                       &units) != kResultSuccess) {
      continue;
    }
    uint64_t mismatch = 0;
    if (matchesWildcardPattern(pattern, patternLength, key, units, kUnknownStroke, wildcard,
                               &mismatch)) {
      *segment = patternLength;
      return kResultSuccess;
    }
    if (mismatch > furthest) furthest = mismatch;
  }
  *segment = furthest;
  return kResultSuccess;
}
