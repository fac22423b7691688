// Preparing a candidate commit: from the chosen entry and the composition, how many keys the
// commit consumes, what the text field deletes around the cursor and which text it inserts; and
// the key-length bookkeeping of the conversion modes that undo relies on.
//
// Invariants kept here: the key lengths never hold more than kMaxKeyLengths entries (the entry
// after the last stays 0), consumed counts never exceed the keys there are, and every difference
// of two positions that would fall below 0 counts as 0.
#include <algorithm>
#include <bit>
#include <cstring>

#include "CharClass.h"
#include "UnicodeText.h"
#include "input/EngineFlags.h"
#include "input/TextContext.h"
#include "input/session/EngineSession.h"

namespace {

constexpr uint32_t kEntryFlagConversionPending = 0x200;
constexpr uint32_t kEntryInputFlagBeforeCursor = 0x40;
// An entry of this kind ends up with deleteBefore 1, and one of the next kind with 0, whatever
// prepareCommitText worked out for it.
constexpr int32_t kKindPrefixGone = 8;
constexpr int32_t kKindNoDeletion = 20;
constexpr int32_t kKindTrimmedA = 9;
constexpr int32_t kKindTrimmedB = 21;
// Units of these classes, like emoji, are passed over at the start of a composition that contains
// a space, so the commit leaves them in the field.
constexpr CharClassMask kLeadingSkipClasses = 0x2400;

// A key after a committed reading that still belongs to it: the syllable separator, and in Zhuyin
// the tone that ends the last syllable.
bool endsTheSyllable(char16_t key, uint32_t mode) {
  if (key == u'\'') return true;
  // In Zhuyin a space after a syllable is its first tone: it goes with the syllable it ends.
  if (key == u' ' && (mode == kModeZhuyin || mode == kModeZhuyinSentence)) return true;
  // The second, third and fourth tone marks and the neutral tone's dot. They count in the sentence
  // mode alone, while the space above counts in both Zhuyin modes.
  return mode == kModeZhuyinSentence &&
         (key == 0x02CA || key == 0x02C7 || key == 0x02CB || key == 0x02D9);
}

// Both operands are unsigned, so a plain subtraction would wrap around: difference(3, 5) is 0
// here, not a huge count that would later be used as a number of units to delete.
uint64_t difference(uint64_t a, uint64_t b) { return a > b ? a - b : 0; }

// The keys a Japanese candidate stands for: its reading length or, for a romaji conversion of
// the whole reading that carries no length (the lattice's), the keys of the kana it counts, which
// end before a mark or a Latin letter it did not convert; 0 when the entry tells nothing. A kana
// key is one unit of the reading, and a kana conversion without a length converts every key, its
// marks and Latin letters in place.
uint64_t keysStoodFor(const SuggestionEntry& entry, const InputRecord& in, bool romaji) {
  // An explicit length is returned as it stands, even if it exceeds the keys, so callers have to
  // compare it with keyCount themselves.
  if (entry.readingLength != 0) return entry.readingLength;
  if (!romaji) return 0;
  // The reading has to match the start of the typed keys unit for unit. The length is compared
  // first, which keeps std::equal within the keys that were typed.
  const uint64_t units = unicodeStringLengthWithin(entry.reading, kSuggestionReadingUnits);
  if (units == 0 || units > in.keyCount ||
      !std::equal(entry.reading, entry.reading + units, in.keyBuffer)) {
    return 0;
  }
  // Adds up the keys of the converted kana until a zero count. For the reading "samui," with
  // counts 2, 2, 1 the sum is 5 of 6 units, so the comma stays behind as spelling. A sum above the
  // reading's own length contradicts it and gives 0.
  uint64_t keys = 0;
  for (size_t i = 0; i < kSuggestionReadingUnits && entry.readingKeyCounts[i] != 0; ++i) {
    keys += entry.readingKeyCounts[i];
  }
  return keys <= units ? keys : 0;
}

}  // namespace

// Works in a fixed order: clear the text and deletion fields, settle the consumed keys and record
// them for undo if kCommitComposition is set, then let prepareCommitText fill in text and
// deletions. The entry is not constant for a reason: recording can change the letter case of its
// reading, and preparing the text can trim its text.
EngineResult EngineSession::prepareCandidateCommit(KeyInputResult* result) {
  if (result == nullptr) return kResultBadArgument;
  result->commonPrefix = 0;
  result->deleteAfter = 0;
  result->deleteBefore = 0;
  result->text.clear();
  SuggestionEntry* entry = result->entry;
  if (entry == nullptr) return kResultBadArgument;
  if (entry->wordId != 0) currentWordId_ = static_cast<uint32_t>(entry->wordId);

  InputRecord& in = input_;
  const bool japanese = isJapaneseMode(compositionMode_);
  const bool sentence = isSentenceMode(compositionMode_);
  if ((result->commitFlags & kCommitComposition) != 0) {
    const size_t textLength = entry->text.length();
    // The terminator test further down reads the unit at textLength - 1, so an empty text has to
    // leave here.
    if (textLength == 0) return kResultFalse;
    // What the composition holds beyond the raw keys: a composition length of 7 with 5 keys gives
    // 2. Outside the Japanese modes this is added to compositionEnd but not to consumed.
    const uint64_t converted = difference(in.compositionLength, in.keyCount);
    // A Japanese candidate that stands for the start of the reading, whatever list it came from,
    // takes that start alone: the keys after it stay the spelling.
    const uint64_t covered =
        japanese ? keysStoodFor(*entry, in, compositionMode_ == kModeJapaneseRomaji) : 0;
    // True when the candidate covers a real part of the keys, such as 5 of 8. Covering all of
    // them, covering an unknown number (0) or an explicit commit up to the key cursor is left to
    // the other branches.
    const bool startOfReading =
        (result->commitFlags & kCommitUpToKeyCursor) == 0 && covered != 0 && covered < in.keyCount;
    const bool byReading =
        entry->kind == kSuggestionReadingRange || (sentence && in.keyCursor > 1) || startOfReading;
    if (entry->kind == kSuggestionKeySequence && !startOfReading) {
      const uint64_t tail = japanese && in.keyCursor == in.keyCount ? converted : 0;
      if (!japanese || in.keyCursor == in.keyCount) {
        result->consumed = in.keyCount + tail;
        result->compositionEnd = in.compositionLength;
      } else {
        result->consumed = in.keyCursor;
        result->compositionEnd = in.keyCount;
      }
      if (japanese) result->compositionEnd = in.keyCount;
      if (tail != 0) {
        const size_t units = std::min<size_t>(tail, in.compositionText.length());
        if (!result->text.assign(in.compositionText.data(), units)) return kResultOutOfMemory;
      }
      result->compositionState =
          japanese ? (in.keyCursor == in.keyCount ? kCompositionFinishedAtEnd : kCompositionPartial)
                   : kCompositionFinished;
    } else if (byReading) {
      // A reading longer than the keys would consume keys that are not there.
      uint64_t consumed =
          startOfReading ? covered : std::min<uint64_t>(entry->readingLength, in.keyCount);
      uint64_t end = japanese ? consumed : consumed + converted;
      // Takes the separator along with its syllable: for the keys xi'an and a reading length of 2,
      // consumed goes from 2 to 3 and the rest starts at "an". Without this the remaining spelling
      // would begin with an apostrophe. The bound is tested first because consumed may equal
      // keyCount.
      if (consumed < in.keyCount && endsTheSyllable(in.keyBuffer[consumed], compositionMode_)) {
        ++consumed;
        ++end;
      }
      result->consumed = consumed;
      result->compositionEnd = end;
      if (in.keyCount == consumed) {
        result->compositionState = kCompositionFinished;
        in.keepSegmentation = 0;
      } else {
        result->compositionState = kCompositionPartial;
        // The two record methods push a history record only while the composition is in this
        // state, so it has to be set before they run. It is temporary: the end of the
        // kCommitComposition branch replaces it with a state derived from the result.
        in.compositionState = kCompositionReplacedByReading;
        // In a sentence mode, 30 keys with 8 consumed leave 22, enough to keep the segmentation
        // and have updateLongComposition drop the used segments. A shorter rest leaves the flag as
        // it was, so a value set by an earlier commit carries over.
        if (in.keyCount - consumed >= 21 && sentence) in.keepSegmentation = 1;
      }
      if ((entry->flags & kEntryFlagConversionPending) != 0) in.converterFlag = 1;
    } else if ((result->commitFlags & kCommitUpToKeyCursor) != 0) {
      result->consumed = result->compositionEnd = in.keyCursor;
      result->compositionValue = 0;
      result->compositionState = kCompositionFinished;
    } else {
      in.keepSegmentation = 0;
      result->consumed = in.keyCursor;
      result->compositionEnd = japanese ? in.keyCursor : in.keyCursor + converted;
      // With the cursor at 4 of 6 keys the commit is partial. With the cursor at 6 of 6 it is
      // finished at the end if the composition also has 6 units, and plainly finished if
      // conversion made it longer, say 8.
      result->compositionState = in.keyCursor < in.keyCount            ? kCompositionPartial
                                 : in.keyCount == in.compositionLength ? kCompositionFinishedAtEnd
                                                                       : kCompositionFinished;
    }

    uint8_t spaceFlag = 0;
    char16_t terminator = 0;
    // A mark or a digit at the end of a candidate that stands for only the head of the keys (、 or
    // 3 picked alone at the start, 寒い、) ends no composition: the keys after it stay.
    const bool head = (entry->kind == kSuggestionReadingRange && result->consumed < in.keyCursor) ||
                      (japanese && byReading && result->consumed < in.keyCount);
    const bool ends = !head && classifyTerminator(entry->text.data()[textLength - 1], &spaceFlag,
                                                  &terminator, 0) == kResultSuccess;
    // Recording has to precede the block for an ending mark below, because that block overwrites
    // the state the record methods test and clears keepSegmentation. A sentence mode with the
    // cursor at 0 or 1 is recorded like a single segment.
    if (sentence && in.keyCursor > 1) {
      recordSyllableCommit(entry, ends);
      if (in.keepSegmentation != 0) updateLongComposition(textLength, result->consumed);
    } else {
      recordSegmentCommit(entry, ends);
    }

    if (ends) {
      // A candidate that ends the composition takes all keys up to the cursor, even if its reading
      // is shorter: in a sentence mode, a reading of 3 with the cursor at 5 now consumes 5.
      result->consumed = in.keyCursor;
      result->compositionEnd = japanese ? in.keyCursor : in.keyCursor + converted;
      in.compositionState = kCompositionAccept;
      in.keepSegmentation = 0;
      result->compositionState = kCompositionFinished;
      in.selectedSegment = -1;
      in.contextWordCount = 0;
    } else {
      const bool apostropheFollows =
          entry->readingLength < in.keyCount && in.keyBuffer[entry->readingLength] == u'\'';
      // An apostrophe right after the reading, the Zhuyin sentence mode or a cursor at 0 gives -1,
      // the same value as after an ended composition.
      in.selectedSegment =
          !apostropheFollows && compositionMode_ != kModeZhuyinSentence && in.keyCursor != 0
              ? entry->selectionValue
              : -1;
      in.contextWordCount = textLength;
      if (japanese) {
        // Clearing the whole buffer first keeps the tail of a longer earlier reading from showing
        // behind the new one.
        std::memset(in.commitBuffer, 0, sizeof in.commitBuffer);
        const size_t units = std::min<size_t>(entry->readingLength, kSuggestionReadingUnits - 1);
        std::memcpy(in.commitBuffer, entry->reading, units * sizeof(char16_t));
        // The number of set bits replaces the text length as the count: a mask of binary 1011
        // gives 3. An empty mask keeps the text length.
        if (entry->characterMask != 0) in.contextWordCount = std::popcount(entry->characterMask);
      }
    }
    const int32_t state = result->compositionState;
    in.compositionState = state == kCompositionFinished || state == kCompositionFinishedAtEnd
                              ? kCompositionEmptied
                              : state;
    result->compositionValue = 0;
  } else {
    result->compositionState = kCompositionNothing;
  }

  const EngineResult text = prepareCommitText(result, entry);
  if (text != kResultSuccess) return text;
  // These overrides come last because prepareCommitText writes deleteBefore too and would undo
  // them.
  if (entry->kind == kKindPrefixGone) result->deleteBefore = 1;
  if (entry->kind == kKindNoDeletion) result->deleteBefore = 0;
  return kResultSuccess;
}

EngineResult EngineSession::prepareCommitText(KeyInputResult* result, SuggestionEntry* entry) {
  // An extended entry brings its own deletion counts and needs no input list. The kind is all that
  // guards the downcast. With a common prefix of 3 and a text of 5 units, the last 2 are inserted;
  // the clamp keeps the start of the copy within the text.
  if (entry->kind == kSuggestionExtended) {
    auto* extended = static_cast<ExtendedSuggestionEntry*>(entry);
    result->deleteBefore = extended->deleteBefore;
    result->deleteAfter = extended->deleteAfter;
    const uint64_t prefix = std::min<uint64_t>(extended->commonPrefix, entry->text.length());
    result->commonPrefix = extended->commonPrefix;
    if (!result->text.assign(entry->text.data() + prefix, entry->text.length() - prefix)) {
      return kResultOutOfMemory;
    }
    return kResultSuccess;
  }
  if (inputList_ == nullptr) return kResultNoManager;

  const uint32_t flags = result->commitFlags;
  const bool movedBack = (entry->inputFlags & kEntryInputFlagBeforeCursor) != 0;
  InputSequence kept;
  const uint64_t cursor = inputList_->cursor();
  uint64_t movedBy = 0;
  // The candidate belongs to a place before the cursor, so the cursor is moved there for the
  // calculation, at most back to position 0. The composition is saved first because it has to be
  // put back once the calculation is done.
  if (movedBack) {
    if (!kept.copyFrom(composition_)) return kResultOutOfMemory;
    movedBy = std::min<uint64_t>(entry->recordedValue, cursor);
    EngineResult moved = setCursorPosition(cursor - movedBy);
    if (moved == kResultSuccess) moved = refreshContext();
    if (moved != kResultSuccess) return moved;
  }
  // Trimming comes before the length is read, so the dropped space counts neither towards the
  // limit nor towards the inserted text.
  if ((entry->kind == kKindTrimmedA || entry->kind == kKindTrimmedB) &&
      isWordLanguageAOrI(nullptr)) {
    entry->text.trimTrailingSpace();
  }
  uint64_t n = entry->text.length();
  if ((flags & kCommitCutToLimit) != 0) n = std::min<uint64_t>(n, result->limit);

  EngineResult status = commitRange(result, entry, n);
  // The space is added after the cut to the limit and comes on top of it: a limit of 4 can yield 5
  // units. The auto-space flag is set only once the space is really in the text.
  if (status == kResultSuccess && (flags & kCommitAppendSpace) != 0) {
    if (result->text.append(u' ')) {
      setAutoSpaceFlag(1);
    } else {
      status = kResultOutOfMemory;
    }
  }
  // The text field's own cursor did not move, so the distance is added to the deletion: 2 units
  // before the earlier place and a move of 3 make 5. Restoring also happens when commitRange
  // failed, and its status is still returned.
  if (movedBack) {
    result->deleteBefore += movedBy;
    setCursorPosition(cursor);
    composition_.copyFrom(kept);
    resetContextCursor();
  }
  return status;
}

// Finds the range from j to k of the composition that the candidate replaces, then expresses it as
// deletions on both sides of the cursor. n must not exceed the entry's text length. The deletion
// fields must arrive as 0, since the paths that insert the whole text do not touch them.
EngineResult EngineSession::commitRange(KeyInputResult* result, const SuggestionEntry* entry,
                                        uint64_t n) {
  const uint32_t flags = result->commitFlags;
  const char16_t* text = entry->text.data();
  TokenNode* current = inputList_->current();
  // The reset has to come before the length test below, which inserts the whole text without
  // deletions when the composition is empty.
  if ((flags & kCommitCompletesWord) == 0 && current != nullptr &&
      current->state() == kWordStateLeft) {
    composition_.reset();
  }
  auto insertWhole = [&]() {
    return result->text.assign(text != nullptr ? text : u"", n) ? kResultSuccess
                                                                : kResultOutOfMemory;
  };
  if (((flags & kCommitComposition) != 0 && inputList_->cursor() >= inputList_->textLength()) ||
      composition_.length() == 0) {
    return insertWhole();
  }

  uint64_t j = 0;
  uint64_t k = 0;
  uint8_t ignore = 0;
  const WideString& typed = composition_.text();
  const size_t typedLength = std::min<size_t>(typed.length(), composition_.length());
  if ((flags & kCommitCompletesWord) != 0) {
    if (current != nullptr && current->state() != kWordStateNone) {
      const EngineResult refreshed = refreshContext();
      if (refreshed != kResultSuccess) return refreshed;
    }
    bool hasSpace = false;
    for (size_t i = 0; i < typedLength; ++i) hasSpace = hasSpace || typed.data()[i] == u' ';
    if (!hasSpace) {
      const EngineResult range = getMarkedRange(&j, &k, &ignore, kMarkedRangeJoin);
      if (range != kResultSuccess) return range;
    } else {
      const char16_t first = n != 0 ? text[0] : 0;
      // Leading emoji and units of the skipped classes stay in the field unless the candidate
      // itself begins with the same unit, in which case the range starts there and the unit can
      // become part of the common prefix.
      while (j < typedLength) {
        const char16_t c = typed.data()[j];
        if ((unicodeCharClass(c) & (kCharClassEmoji | kLeadingSkipClasses)) == 0 || c == first) {
          break;
        }
        ++j;
      }
      k = typedLength;
    }
  } else {
    const bool oneSpace = n == 1 && text[0] == u' ';
    const bool compositionBeforeEnd =
        (flags & kCommitComposition) != 0 && inputList_->cursor() < inputList_->textLength();
    // In these Japanese cases the typed text is not replaced: ignore sends the candidate to
    // insertWhole, with both deletion counts left at 0.
    if (isJapaneseMode(compositionMode_) &&
        (oneSpace || isCursorAtTokenEnd() || compositionBeforeEnd)) {
      ignore = 1;
    } else {
      const EngineResult range = getMarkedRange(&j, &k, &ignore, 0);
      if (range != kResultSuccess) return range;
    }
  }
  if (j == k || ignore != 0) return insertWhole();

  // c is the cursor's offset within the composition. For typed "helo", text "hello", a range of 0
  // to 4 and c at 4, deleteBefore starts at 4; the shared "hel" brings it down to 1, and "lo" is
  // inserted. With c at 2, "he" is shared, deleteAfter is 2 and "llo" is inserted.
  const uint64_t c = difference(inputList_->cursor(), composition_.start());
  result->deleteAfter =
      (flags & (kCommitCorrection | kCommitKeepAfter)) != 0 ? 0 : difference(k, c);
  result->deleteBefore = difference(c, j);
  uint64_t prefix = 0;
  // The comparison stops at the cursor, because units after it are handled by deleteAfter and
  // cannot be kept as a prefix.
  while (j + prefix < c && j + prefix < typedLength && prefix < n &&
         typed.data()[j + prefix] == text[prefix]) {
    ++prefix;
  }
  result->commonPrefix = prefix;
  result->deleteBefore = difference(result->deleteBefore, prefix);
  return result->text.assign(text + prefix, n - prefix) ? kResultSuccess : kResultOutOfMemory;
}

// Appends the key lengths of one committed segment to pieceLengths and, for a partial commit by
// reading, pushes the matching keys to the commit history. An ending mark is left out of n. An
// entry without a reading, or one whose characters would overfill the table, changes nothing.
void EngineSession::recordSegmentCommit(SuggestionEntry* entry, bool endsComposition) {
  InputRecord& in = input_;
  if (in.keyCount == 0 && in.compositionLength == 0) return;
  int64_t n = static_cast<int64_t>(entry->text.length()) - (endsComposition ? 1 : 0);
  PieceLengths& pieces = in.pieceLengths;
  if (n <= 0 || entry->readingLength == 0 ||
      static_cast<uint64_t>(pieces.lastPiece) + static_cast<uint64_t>(n) > kMaxKeyLengths) {
    return;
  }
  const bool japanese = isJapaneseMode(compositionMode_);
  const uint64_t reading = std::min<uint64_t>(entry->readingLength, in.keyCount);
  int64_t s = 0;
  if (japanese) {
    s = std::popcount(entry->characterMask);
  } else if (entry->kind != kSuggestionKeySequence) {
    const SegmentArray& segments = in.segments;
    const uint64_t total = std::min<uint64_t>(segments.segmentCount, kSegmentCapacity);
    // Counts the segments that cover the reading, separators included. For xi'an with segments of
    // 2 and 2 keys and a reading of 2, wanted is 3; the first segment plus the apostrophe reaches
    // 3, so s is 1.
    const uint64_t wanted = reading + (in.keyBuffer[reading] == u'\'' ? 1 : 0);
    uint64_t keys = 0;
    while (static_cast<uint64_t>(s) < total && keys < wanted) {
      keys += segments.index[s];
      if (keys < kInputBufferUnits && in.keyBuffer[keys] == u'\'') ++keys;
      ++s;
    }
  }
  // Index of the last piece. A Japanese entry with an empty mask gives -1 and is not recorded.
  const int64_t position = japanese ? s - 1 : n - 1;
  if (position < 0) return;
  const uint8_t* counts =
      engineCore_ != nullptr
          ? engineCore_->cjkBridgeQuery(static_cast<uint32_t>(entry->selectionValue),
                                        entry->sourceFlag, static_cast<int32_t>(position))
          : nullptr;
  if (counts == nullptr) counts = entry->readingKeyCounts;
  size_t countLength = 0;
  while (countLength < kSuggestionReadingUnits && counts[countLength] != 0) ++countLength;

  char16_t record[kInputBufferUnits] = {};
  size_t recordLength = 0;
  // Only as many key lengths as the table has room for; whatever the bridge gives.
  const size_t room = kMaxKeyLengths - pieces.lastPiece;
  const size_t appended = std::min(countLength, room);
  std::memcpy(pieces.length + pieces.lastPiece, counts, appended);
  if (japanese) {
    recordLength = reading;
    std::memcpy(record, in.keyBuffer, recordLength * sizeof(char16_t));
  } else {
    const uint64_t segmentsTaken =
        s == n || entry->kind == kSuggestionKeySequence ? countLength : static_cast<uint64_t>(s);
    uint64_t key = 0;
    const uint64_t total = std::min<uint64_t>(in.segments.segmentCount, kSegmentCapacity);
    for (uint64_t i = 0; i < segmentsTaken && i < total; ++i) {
      const WideString& segment = in.segments.segment[i].text;
      // The last unit of the record is kept free, so it stays zero-terminated however long the
      // segments are.
      const size_t units = std::min<size_t>(segment.length(), kInputBufferUnits - 1 - recordLength);
      if (units != 0) std::memcpy(record + recordLength, segment.data(), units * sizeof(char16_t));
      recordLength += units;
      key += in.segments.index[i];
      // The segments do not hold the separators, so each apostrophe is put back from the key
      // buffer, and key steps over it to stay aligned with the next segment.
      if (key < in.keyCount && in.keyBuffer[key] == u'\'' && recordLength < kInputBufferUnits - 1) {
        record[recordLength++] = u'\'';
        ++key;
      }
    }
    if (s != n && entry->kind != kSuggestionKeySequence) s = static_cast<int64_t>(countLength);
  }
  s = std::min<int64_t>(s, static_cast<int64_t>(room));
  pieces.lastPiece = static_cast<uint8_t>(pieces.lastPiece + s);
  pieces.count = static_cast<uint8_t>(pieces.count + n);
  if (in.compositionState == kCompositionReplacedByReading && entry->readingLength != 0) {
    // A typed-keys record on top of the history is replaced by this commit instead of staying
    // beneath it.
    if (in.commitCount != 0 &&
        in.commitHistory[in.commitCount - 1].kind == kCommitRecordTypedKeys) {
      popCommitRecord();
    }
    pushCommitRecord(sentenceOrSegmentKind(), record, recordLength, static_cast<uint8_t>(n),
                     static_cast<uint8_t>(s));
  }
}

int32_t EngineSession::sentenceOrSegmentKind() const {
  return isSentenceMode(compositionMode_) ? kCommitRecordSyllables : kCommitRecordSegment;
}

// The sentence counterpart of recordSegmentCommit: it stores one key length per character straight
// from the entry, so the history record gets the same number for characters and pieces.
void EngineSession::recordSyllableCommit(SuggestionEntry* entry, bool endsComposition) {
  InputRecord& in = input_;
  if (in.keyCount == 0 && in.compositionLength == 0) return;
  const int64_t signedN = static_cast<int64_t>(entry->text.length()) - (endsComposition ? 1 : 0);
  PieceLengths& pieces = in.pieceLengths;
  if (signedN <= 0 || entry->readingKeyCounts[0] == 0 ||
      static_cast<uint64_t>(pieces.lastPiece) + static_cast<uint64_t>(signedN) > kMaxKeyLengths) {
    return;
  }
  const size_t n = static_cast<size_t>(signedN);
  char16_t record[kInputBufferUnits] = {};
  size_t recordLength = 0;
  size_t readingAt = 0;
  size_t key = 0;
  for (size_t i = 0; i < n && i < kSuggestionReadingUnits; ++i) {
    const uint8_t count = entry->readingKeyCounts[i];
    pieces.length[pieces.lastPiece++] = count;
    // Capitalises the first letter of each syllable in the entry's own reading, which marks the
    // syllable borders in the record: "nihao" with counts 2 and 3 becomes "NiHao". Key sequences
    // keep their case.
    if (compositionMode_ == kModePinyinSentence && entry->kind != kSuggestionKeySequence &&
        readingAt < kSuggestionReadingUnits) {
      char16_t& unit = entry->reading[readingAt];
      if (unit >= u'a' && unit <= u'z') unit = static_cast<char16_t>(unit - 32);
    }
    for (size_t u = 0; u < count && readingAt < kSuggestionReadingUnits - 1 &&
                       recordLength < kInputBufferUnits - 1;
         ++u) {
      record[recordLength++] = entry->reading[readingAt++];
    }
    key += count;
    if (key < in.keyCount && in.keyBuffer[key] == u'\'' && recordLength < kInputBufferUnits - 1) {
      record[recordLength++] = u'\'';
      ++key;
    }
  }
  pieces.count = static_cast<uint8_t>(pieces.count + n);
  if (in.compositionState == kCompositionReplacedByReading) {
    if (in.commitCount != 0 &&
        in.commitHistory[in.commitCount - 1].kind == kCommitRecordTypedKeys) {
      popCommitRecord();
    }
    pushCommitRecord(sentenceOrSegmentKind(), record, recordLength, static_cast<uint8_t>(n),
                     static_cast<uint8_t>(n));
  }
}

void EngineSession::updateLongComposition(uint64_t, uint64_t consumed) {
  InputRecord& in = input_;
  const uint64_t total = std::min<uint64_t>(in.segments.segmentCount, kSegmentCapacity);
  uint64_t keys = 0;
  uint64_t covered = 0;
  // Drops only segments that were consumed completely. With lengths 2, 3, 4 and 6 keys consumed,
  // two segments go and keys is 5; the third would reach 9 and stays.
  while (covered < total && keys + in.segments.index[covered] <= consumed) {
    keys += in.segments.index[covered];
    ++covered;
  }
  if (covered != 0) dropLeadingSegments(covered, keys);
  in.longInputFlag = in.keepSegmentation;
}

EngineResult EngineSession::learnAutoTextContext(WordId word) {
  constexpr uint32_t kAutoTextSlot = 125;
  if ((word >> 24) != kAutoTextSlot || context_ == nullptr || engineCore_ == nullptr) {
    return kResultSuccess;
  }
  const TextPosition& cursor = context_->cursorWord();
  if (cursor.node == nullptr || cursor.offsetInToken != 1) return kResultSuccess;
  WordId words[2] = {0, 0};
  size_t found = 0;
  // Collects up to two preceding words, nearest first, looking past spaces and punctuation but not
  // past a boundary or sentence end. Words not found stay 0, and a node without a token takes up a
  // place with 0.
  for (TokenNode* n = cursor.node->previous(); n != nullptr && found < 2; n = n->previous()) {
    const uint8_t kind = n->kind();
    if (kind == kTokenSpace || kind == kTokenPunctuation) continue;
    if (kind == kTokenBoundary || kind == kTokenSentenceEnd) break;
    words[found++] = n->token() != nullptr ? n->token()->wordId() : 0;
  }
  return engineCore_->learnWordTriple(word, words[0], words[1]);
}

bool EngineSession::isCursorAtTokenEnd() const {
  if (inputList_ == nullptr || inputList_->current() == nullptr) return false;
  return inputList_->offsetInToken() >= inputList_->current()->length();
}

EngineResult EngineSession::retypeTokenTail() {
  if (inputList_ == nullptr) return kResultNoManager;
  TokenNode* node = inputList_->current();
  if (node == nullptr || node->token() == nullptr) return kResultSuccess;
  const uint64_t offset = inputList_->offsetInToken();
  const size_t length = node->length();
  if (offset >= length) return kResultSuccess;
  // The tail has to be taken before deleteAfter removes it from the list. With "hello" and an
  // offset of 2, "llo" is deleted and added again unit by unit, after which the cursor returns to
  // its old position.
  const WideString tail(node->token()->textData() + offset, length - offset);
  const uint64_t cursor = inputList_->cursor();
  EngineResult result = inputList_->deleteAfter(length - offset);
  for (size_t i = 0; result == kResultSuccess && i < tail.length(); ++i) {
    result = inputList_->addCharacter(tail.data()[i], i == 0 ? 1 : 0, nullptr, 0, -1);
  }
  if (result == kResultSuccess) result = inputList_->moveCursorTo(cursor);
  return result;
}

// Walks back from node and returns the earliest token that belongs to the mark, with the number of
// tokens passed in *tokens. count is how many tokens other than words and punctuation may be
// crossed. If nothing qualifies, node itself is returned with 0 tokens.
TokenNode* EngineSession::findMarkStart(TokenNode* node, uint64_t count, uint64_t* tokens) {
  if (tokens != nullptr) *tokens = 0;
  TokenNode* first = node;
  uint64_t marked = 0;
  const bool processed = node != nullptr && node->state() != kWordStateNone;
  for (TokenNode* n = node; n != nullptr; n = n->previous()) {
    const uint8_t kind = n->kind();
    if (kind == kTokenWord) {
      first = n;
      ++marked;
      // A word in another state still belongs to the mark but ends the walk, so the break follows
      // the counting.
      if (n->state() != kWordStateLeft) break;
      if (processed && n == node && isWordLanguageAOrI(n)) break;
    } else if (kind == kTokenPunctuation) {
      TokenNode* before = n->previous();
      // Punctuation belongs to the mark only if it joins its neighbours into a word. At the start
      // of the list, or without a context, it ends the walk and is not counted.
      if (before == nullptr || context_ == nullptr ||
          !context_->joinsWord(before, n->next(), localeLanguageTag(),
                               n->token() != nullptr ? n->token()->unitAt(0) : 0, 0)) {
        break;
      }
      first = n;
      ++marked;
    } else {
      if (count == 0) break;
      --count;
      first = n;
      ++marked;
    }
  }
  if (tokens != nullptr) *tokens = marked;
  return first;
}

uint64_t EngineSession::countTrailingPunctuation() const {
  uint64_t count = 0;
  for (const TokenNode* n = inputList_ != nullptr ? inputList_->current() : nullptr;
       n != nullptr && n->kind() == kTokenPunctuation; n = n->previous()) {
    ++count;
  }
  return count;
}
