// Sentence conversion outside the keystroke-by-keystroke lattice extension.
//
// A reading prefix becomes the lattice's best sentence that begins with it (or the prefix alone),
// and the keys after it are taken greedily: from the current position the longest span that holds
// a phrase reading is one segment, a "'" key is a separator, and a key where no phrase starts is a
// segment of its own, so every key is consumed exactly once. In Pinyin sentence input the first
// letter of every syllable is written in upper case (only a to z change).
//
// The confirmed segments of a record (its segment array's flag byte counts them plus one) are
// converted through the sentence conversion of the Chinese converter; each call confirms one
// segment less.
#include <algorithm>
#include <memory>
#include <new>
#include <string>

#include "EngineStatus.h"
#include "engine/cjk/CjkBridge.h"
#include "engine/cjk/CjkTypes.h"
#include "engine/cjk/SentenceConverter.h"
#include "engine/core/CoreResults.h"
#include "zomsystem/zomstrings_case.h"

namespace {

constexpr char16_t kSeparator = u'\'';
constexpr int32_t kSourceConvertedText = 6;
constexpr uint64_t kSentenceUnits = kInputBufferUnits;  // 254 units and the NUL

// Bopomofo writes its second, third, fourth and neutral tones with these marks. The greedy steps
// keep such a mark in the candidate's text but make no segment of it.
bool isToneMark(char16_t c) { return c == 0x02CA || c == 0x02C7 || c == 0x02CB || c == 0x02D9; }

// Subtracting 32 is an upper-casing only for a to z.
void upperAscii(char16_t* unit) {
  if (*unit >= u'a' && *unit <= u'z') *unit = static_cast<char16_t>(*unit - 32);
}

bool twoLetterInitial(CjkBridge* bridge, const char16_t* text, uint64_t length) {
  if (length != 2 || bridge == nullptr) return false;
  // The text is usually a slice of a longer buffer, so the pair is copied to give the bridge a
  // terminated string. A failed call counts as "no".
  const char16_t pair[3] = {text[0], text[1], 0};
  int32_t flag = 0;
  return bridge->isTwoLetterInitial(pair, &flag) == kResultSuccess && flag == 1;
}

// A bounded sentence text: appends stop at 254 units.
struct SentenceText {
  char16_t* units;
  uint64_t length = 0;
  void append(const char16_t* text, uint64_t n) {
    // length never passes 254, so the subtraction cannot wrap. At length 250 an append of 10 units
    // copies 4.
    const uint64_t room = kSentenceUnits - 1 - length;
    n = std::min(n, room);
    std::copy_n(text, n, units + length);
    length += n;
    units[length] = 0;
  }
};

// The record's segments grow one segment at a time, never past their capacity.
class SegmentWriter {
 public:
  SegmentWriter(SegmentArray* segments, CjkBridge* bridge) : segments_(segments), bridge_(bridge) {}
  bool add(const char16_t* text, uint64_t length, uint32_t value = 1) {
    // A full array drops the segment but still reports success; false means only that the text
    // could not be stored.
    if (segments_->segmentCount >= kSegmentCapacity) return true;
    Segment& segment = segments_->segment[segments_->segmentCount];
    if (!segment.text.assign(text, length)) return false;
    // The flag is 1 for a text of two or more units that is not a two-letter initial.
    // convertSegmentPrefix reads it back and treats any other value as a segmented reading.
    segment.flag = length > 1 && !twoLetterInitial(bridge_, text, length) ? 1 : 0;
    segment.value = value;
    segments_->index[segments_->segmentCount] = length;
    ++segments_->segmentCount;
    segments_->secondCount = segments_->segmentCount;
    return true;
  }
  void appendText(const char16_t* text, uint64_t length) {
    uint64_t used = std::char_traits<char16_t>::length(segments_->text);
    // The joined text keeps one unit for its NUL and cuts what does not fit.
    const uint64_t n = std::min<uint64_t>(length, kSegmentCapacity - 1 - used);
    std::copy_n(text, n, segments_->text + used);
    segments_->text[used + n] = 0;
  }

 private:
  SegmentArray* segments_;
  CjkBridge* bridge_;
};

// Adds a syllable of the given length to the candidate's syllable string (cut at 255 bytes).
void addSyllable(SentenceCandidate* sentence, uint64_t length) {
  // The lengths form a zero-terminated byte string, so a new one goes over the first zero, and a
  // length of 0 would end the string early.
  uint8_t* lengths = sentence->syllableLengths;
  size_t used = 0;
  while (used + 1 < kSyllableStringRoom && lengths[used] != 0) ++used;
  if (used + 1 < kSyllableStringRoom)
    lengths[used] = static_cast<uint8_t>(std::min<uint64_t>(length, 0xFF));
}

uint64_t syllableCount(const SentenceCandidate& sentence) {
  uint64_t n = 0;
  while (n + 1 < kSyllableStringRoom && sentence.syllableLengths[n] != 0) ++n;
  return n;
}

// The one-key match taken where no phrase starts.
void singleKeyMatch(const char16_t* key, SentenceMatchArray* matches) {
  matches->append(key, 1, 0.0, kNoPhraseKey);
}

}  // namespace

// Runs the conversion with this converter itself as the source of words for the greedy steps.
EngineResult SentenceConverter::convertReadingToSentence(InputRecord* input,
                                                         const char16_t* reading,
                                                         char16_t* sentence, uint8_t apply) {
  return convertReadingToSentence(input, reading, sentence, apply, *this);
}

// Works in two phases: the best sentence for the reading gives the start of the text, then
// `source` is asked for words over the remaining keys. `sentence` needs room for 255 units. With
// `apply` 0 only the text is produced; otherwise the record's segments are rebuilt and one
// finished candidate is left in the shared sentence list. Both modes store the reading's length in
// the record and empty that list of its earlier candidates.
EngineResult SentenceConverter::convertReadingToSentence(InputRecord* input,
                                                         const char16_t* reading,
                                                         char16_t* sentence, uint8_t apply,
                                                         SentenceWordSource& source) {
  if (reading == nullptr || sentence == nullptr || input == nullptr) return kResultNullText;
  uint64_t r = 0;
  while (r < kSentenceUnits && reading[r] != 0) ++r;
  // No NUL was found within 255 units, so the reading is longer than the 254 a key buffer can
  // hold.
  if (r == kSentenceUnits) return kResultFalse;
  const uint32_t type = services_.inputType;
  const bool pinyin = type == kInputTypePinyinSentence;
  char16_t q[kSentenceUnits] = {};
  std::copy_n(reading, r, q);
  // Lower-casing is done on the copy; the caller's reading is left alone.
  if (pinyin && ZOMStrings_ToLower16(q, kSentenceUnits, q, 1) != 0) return kResultBadArgument;

  SentenceCandidateList& list = state_.conversion.sentenceList;
  // This passes the record's present segment count, so it has to run before clearSegments below.
  collectSentencesForReading(input, &list, q, r, input->segments.segmentCount, 0, 0);
  input->sentenceReadingLength = r;
  SentenceCandidate z;
  z.init();
  SentenceText out{sentence};
  sentence[0] = 0;
  SegmentWriter writer(&input->segments, services_.bridge);

  const SentenceCandidate* best = !list.empty() ? list.front() : nullptr;
  if (best != nullptr) {
    out.append(best->text.data(), best->text.length());
    if (apply != 0) {
      // The best candidate is copied because the list that holds it is cleared before the result
      // is published.
      if (!z.assign(*best)) return kResultOutOfMemory;
      clearSegments(&input->segments, services_.languageId, services_.inputType);
      writer.appendText(sentence, out.length);
    }
    uint64_t position = 0;
    // Each byte is one syllable's length, and a separator between syllables is stepped over
    // without being counted. For "ni'hao" with lengths 2, 3, position goes 0, 2, past the
    // separator to 3, then 6; in Pinyin the text becomes "Ni'Hao".
    for (size_t k = 0; k + 1 < kSyllableStringRoom && best->syllableLengths[k] != 0; ++k) {
      const uint64_t b = best->syllableLengths[k];
      if (position + b > out.length) break;  // a syllable string never reads past the text
      if (apply != 0 && !writer.add(sentence + position, b)) return kResultOutOfMemory;
      if (pinyin) upperAscii(&sentence[position]);
      position += b;
      if (position < out.length && sentence[position] == kSeparator) ++position;
    }
  } else {
    if (apply != 0) {
      clearSegments(&input->segments, services_.languageId, services_.inputType);
      // With no sentence found, the prefix stands as one unit: kind 1 when it has at least two
      // letters that are not an initial, else kind 2.
      z.kind = r >= 2 && !twoLetterInitial(services_.bridge, q, r) ? 1 : 2;
      // An empty prefix adds no empty segment (its zero length would end the syllable string):
      // the greedy steps make every segment.
      if (r > 0) {
        if (!writer.add(q, r, 0)) return kResultOutOfMemory;
        writer.appendText(q, r);
        if (!z.text.assign(q, r)) return kResultOutOfMemory;
        addSyllable(&z, r);
      }
    }
    out.append(q, r);
    if (pinyin && r > 0) upperAscii(&sentence[0]);
  }
  const uint64_t c = out.length;
  // The text already covers more keys than were typed. Leaving here also keeps savedCount - c
  // below from wrapping, since c is at most 254.
  if (input->keyCount < c) {
    clearSentenceList(&list);
    return kResultFalse;
  }

  const uint64_t savedStart = input->prefixLength;
  const uint64_t savedCount = std::min<uint64_t>(input->keyCount, kInputBufferUnits - 1);
  uint64_t p = c;
  uint64_t e = savedCount;
  uint64_t consumed = 0;
  input->prefixLength = p;
  SentenceMatchArray matches;
  bool outOfMemory = false;  // the record's key count and word start are restored first
  // The keys from p to e are the span under trial, shown to the source through the record's
  // prefixLength and keyCount. e starts at the last key and drops by one after each miss, so the
  // longest match wins. With c = 2 and 5 keys, e tries 5, 4, 3; at 3 one key is left, and it is
  // taken alone if nothing matches.
  while (consumed < savedCount - c && r < e && p < savedCount) {
    input->keyCount = e;
    matches.clear();
    if (input->keyBuffer[p] == kSeparator) {
      singleKeyMatch(&input->keyBuffer[p], &matches);
    } else {
      source.findWords(input, 1, &matches, 0);
      if (matches.count == 0 && e == p + 1) singleKeyMatch(&input->keyBuffer[p], &matches);
    }
    // A match is held to the span under trial, so p cannot move past e.
    const uint64_t length =
        matches.count > 0 ? std::min<uint64_t>(matches.match[0].length, e - p) : 0;
    if (length == 0) {
      --e;
      continue;
    }
    const char16_t* text = matches.match[0].text;
    if (apply != 0) {
      // Separators go only into the output text. Tone marks also go into the candidate's text, and
      // everything else becomes a segment and a syllable as well.
      if (text[0] != kSeparator && !isToneMark(text[0])) {
        outOfMemory = !writer.add(text, length) || !z.text.append(text, length);
        if (!outOfMemory) {
          writer.appendText(text, length);
          addSyllable(&z, length);
        }
      } else if (length == 1 && isToneMark(text[0])) {
        outOfMemory = !z.text.append(text, 1);
      }
      if (outOfMemory) break;
    }
    out.append(text, length);
    // Output and keys advance by the same lengths from the same start, so p indexes both. The
    // bound matters when the append was cut at 254 units.
    if (pinyin && p < out.length && sentence[p] != kSeparator) upperAscii(&sentence[p]);
    consumed += length;
    p += length;
    input->prefixLength = p;
    // The next segment again starts its search from the longest span.
    e = savedCount;
  }
  // The caller gets its word start back, and its key count capped at 254.
  input->prefixLength = savedStart;
  input->keyCount = savedCount;
  clearSentenceList(&list);
  if (outOfMemory) return kResultOutOfMemory;
  if (apply == 0) return kResultSuccess;

  if (syllableCount(z) > 1) {
    z.kind = 4;
    z.acceptFlag = 1;
  }
  // This comes after the syllable test so that a text of a single unit ends with the flag at 0
  // whatever was set before.
  if (z.text.length() == 1) z.acceptFlag = 0;
  z.wholeFlag = 1;
  // Until push_back succeeds the object belongs to this function, so each failure path deletes it;
  // afterwards the list holds it.
  auto* made = new (std::nothrow) SentenceCandidate();
  if (made == nullptr || !made->assign(z)) {
    delete made;
    reportEngineStatus(kResultOutOfMemory, kStatusModulePredictionCore, __LINE__);
    return kResultOutOfMemory;
  }
  try {
    // Growing the list can throw, which is turned into a result code here.
    list.push_back(made);
  } catch (...) {
    delete made;
    return kResultOutOfMemory;
  }
  return kResultSuccess;
}

// Rebuilds the reading of the confirmed segments in a scratch record, collects its sentences and
// has the bridge turn them into candidates. On the input record this function changes only the
// segment flag. `segmentedFlag` is set to 1 here but never cleared, so the caller's starting value
// counts; `length` may be null and is written only on success.
EngineResult SentenceConverter::convertSegmentPrefix(WordCandidateList* exact,
                                                     WordCandidateList* completions,
                                                     InputRecord* input, uint8_t dictionaryId,
                                                     uint8_t* phraseFlag, uint8_t* segmentedFlag,
                                                     uint8_t* extraFlag, uint8_t* length) {
  if (input == nullptr || exact == nullptr || completions == nullptr || phraseFlag == nullptr ||
      segmentedFlag == nullptr || extraFlag == nullptr)
    return kResultMissingObject;
  SegmentArray& segments = input->segments;
  // The flag is the confirmed count plus one, so a value below 2 means nothing is confirmed.
  if (segments.segmentCount == 0 || segments.flag < 2) {
    segments.flag = 0;
    return kResultNotFound;
  }
  // Whatever the conversion answers, one confirmed segment fewer remains.
  struct CountDown {
    SegmentArray& segments;
    ~CountDown() {
      // The destructor runs on every return after this point, failures included. A flag of 3
      // becomes 2; a flag of 2 would become 1, which means no confirmed segment, and is stored as
      // 0.
      if (segments.flag != 0 && --segments.flag < 2) segments.flag = 0;
    }
  } countDown{segments};

  // A flag of 3 gives two segments, held to the number that the record really has.
  const uint64_t k = std::min<uint64_t>(segments.flag - 1u, segments.segmentCount);
  std::unique_ptr<InputRecord> work(new (std::nothrow) InputRecord());
  if (work == nullptr) return kResultOutOfMemory;
  clearSegments(&work->segments, services_.languageId, services_.inputType);
  char16_t t[kSentenceUnits] = {};
  SentenceText reading{t};
  uint64_t position = 0;
  for (uint64_t i = 0; i < k; ++i) {
    const Segment& segment = segments.segment[i];
    const uint64_t size = segment.text.length();
    // A segment that does not fit ends the loop whole; cutting it would leave a syllable broken in
    // the middle.
    if (reading.length + size >= kSentenceUnits) break;  // the reading fits one key buffer
    reading.append(segment.text.data(), size);
    Segment& copy = work->segments.segment[i];
    if (!copy.text.assign(segment.text.data(), size)) return kResultOutOfMemory;
    copy.flag = segment.flag;
    work->segments.index[i] = size;
    ++work->segments.segmentCount;
    position += size;
    // A separator key is kept only between confirmed segments, not after the last. Segments "xi"
    // and "an" typed as "xi'an" give the reading "xi'an" and mark it as segmented.
    if (i + 1 < k && position < kInputBufferUnits && input->keyBuffer[position] == kSeparator) {
      reading.append(&kSeparator, 1);
      ++position;
      *segmentedFlag = 1;
    }
    if (segment.flag != 1) *segmentedFlag = 1;
  }
  // The length really stored is taken, because at 254 units the separator is not appended although
  // position has moved on.
  position = reading.length;
  work->segments.secondCount = work->segments.segmentCount;
  work->keyCount = work->keyCursor = position;
  work->compositionState = input->compositionState;
  work->converterFlag = input->converterFlag;
  // The extra unit copies the terminating NUL.
  std::copy_n(t, position + 1, work->keyBuffer);
  if (!work->keyText.assign(t, position)) return kResultOutOfMemory;

  SentenceCandidateList& list = state_.conversion.sentenceList;
  // Text that came from a converted sentence is looked up again by its reading, up to the length
  // stored at that conversion. Otherwise the sentences come from the lattice, where a negative
  // start is read as 0.
  if (input->compositionType == kSourceConvertedText) {
    const uint64_t converted = std::min<uint64_t>(input->sentenceReadingLength, position);
    collectSentencesForReading(work.get(), &list, t, converted, k, 1, 1);
  } else {
    const auto first = static_cast<uint64_t>(std::max<int32_t>(input->latticeStart, 0));
    collectLatticeSentences(first, position, &work->sentenceCandidates, &list, 0);
  }
  // Both inputs are emptied because only one is filled at the end; after a failure in the bridge
  // neither keeps old text.
  state_.conversion.conversionInput.clear();
  state_.conversion.conversionInputAlt.clear();
  if (services_.bridge == nullptr) {
    clearSentenceList(&list);
    return kResultMissingObject;
  }
  uint8_t fullReading = 1;
  // The arguments point at locals and at the scratch record, so they are valid only during the
  // bridge call.
  SentenceConversionArgs args;
  args.sentences = &list;
  args.completions = completions;
  args.exact = exact;
  args.dictionaryId = dictionaryId;
  args.phraseFlag = phraseFlag;
  args.segmentedFlag = segmentedFlag;
  args.exactReading = state_.conversion.exactReading;
  args.extraFlag = extraFlag;
  args.record = work.get();
  args.fullReadingFlag = &fullReading;
  const EngineResult result = services_.bridge->buildSentenceCandidates(args);
  // Clearing comes before the result is tested so that a failed conversion leaves no candidates in
  // the shared list.
  clearSentenceList(&list);
  if (result != kResultSuccess) return result;

  uint16_t flags = state_.conversion.conversionFlags;
  const auto set = [&flags](uint16_t bit, bool on) {
    flags = static_cast<uint16_t>(on ? flags | bit : flags & ~bit);
  };
  // The flag is read after the bridge call, which was given a pointer to it. It chooses one of two
  // exclusive flag bits and which input receives the reading; bits not named here keep their
  // value.
  const bool separated = *segmentedFlag != 0;
  set(kConversionFlagFirst, *phraseFlag != 0);
  set(kConversionFlagSecond, separated);
  set(kConversionFlagThird, *extraFlag != 0);
  set(kConversionFlagRomaji, separated);
  set(kConversionFlagKana, !separated);
  state_.conversion.conversionFlags = flags;
  WideString& target =
      separated ? state_.conversion.conversionInputAlt : state_.conversion.conversionInput;
  if (!target.append(t, position)) return kResultOutOfMemory;
  if (length != nullptr) *length = static_cast<uint8_t>(std::min<uint64_t>(position, 0xFF));
  return kResultSuccess;
}
