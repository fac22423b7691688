// Undoing the last partial commit of a phonetic composition: the characters it converted become
// keys again, in front of the keys still typed.
//
// The undo is checked whole before anything changes: a record that claims more characters or key
// lengths than were committed, or keys that would not fit the key buffer, leave everything as it
// was and answer 0.
#include <algorithm>
#include <cstring>

#include "input/session/EngineSession.h"

// Rebuilds the composition from three parts: the prefix committed before the newest record, the
// record's text, and the keys still in the key buffer. Everything after that prefix then becomes
// the new key buffer, with both cursors at the end. Values that depend on the old lengths, such as
// compositionEnd and the spelling to cut, are taken before those lengths are overwritten. With 3
// committed characters, a record of count 2 holding 5 units, and 2 keys left, 1 character is kept,
// the composition becomes 8 units and keyCount 7.
EngineResult EngineSession::undoLastCommit(KeyInputResult* result) {
  if (result == nullptr) return kResultBadBuffer;
  InputRecord& in = input_;
  PieceLengths& pieces = in.pieceLengths;
  if (pieces.lastPiece == 0) return kResultNotInitialised;
  if (in.commitCount == 0 || in.commitCount > kCommitHistoryCapacity) return kResultFalse;
  const CommitRecord& record = in.commitHistory[in.commitCount - 1];
  if (record.length == 0) return kResultFalse;

  const uint64_t recordLength = std::min<uint64_t>(record.length, kInputBufferUnits - 1);
  // These bounds keep the unsigned subtractions for committed and lastPiece from wrapping.
  if (record.count > pieces.count || record.keyEntries > pieces.lastPiece ||
      pieces.lastPiece > kMaxKeyLengths) {
    return kResultFalse;
  }
  const uint64_t committed = pieces.count - record.count;
  const uint64_t keys = std::min<uint64_t>(in.keyCount, kInputBufferUnits - 1);
  const uint64_t kept = std::min<uint64_t>(committed, in.compositionText.length());
  if (recordLength + keys > kInputBufferUnits - 1) return kResultFalse;

  if (!result->text.assign(record.text, recordLength)) return kResultOutOfMemory;
  result->consumed = record.count;
  result->compositionEnd =
      in.compositionLength > in.keyCount ? in.compositionLength - in.keyCount : 0;

  // Adds the lengths of the record's own entries from the end backwards, so it must run before
  // lastPiece drops. Lengths 2, 3, 4 with keyEntries 2 give 7, and a committedText of 9 units is
  // cut to 2.
  uint64_t spelled = 0;
  for (uint8_t i = 0; i < record.keyEntries; ++i) {
    spelled += pieces.length[pieces.lastPiece - 1 - i];
  }
  const size_t spelling = in.committedText.length();
  in.committedText.truncate(spelling > spelled ? spelling - spelled : 0);

  WideString composition;
  if (!composition.assign(in.compositionText.data(), kept) ||
      !composition.append(record.text, recordLength) ||
      (keys != 0 && !composition.append(in.keyBuffer, keys))) {
    return kResultOutOfMemory;
  }
  in.compositionText.swap(composition);
  in.compositionLength = in.compositionText.length();
  pieces.count = static_cast<uint8_t>(committed);
  pieces.lastPiece = static_cast<uint8_t>(pieces.lastPiece - record.keyEntries);
  pieces.length[pieces.lastPiece] = 0;

  // Equals recordLength + keys, at most 254, so the zeroed buffer keeps a NUL at its end.
  const uint64_t restored = in.compositionLength - kept;
  std::memset(in.keyBuffer, 0, sizeof in.keyBuffer);
  std::memcpy(in.keyBuffer, in.compositionText.data() + kept, restored * sizeof(char16_t));
  in.keyCount = in.keyCursor = restored;
  in.compositionCursor = in.compositionLength;
  if (pieces.lastPiece == 0) in.compositionState = kCompositionTyping;
  result->compositionState = in.compositionState;
  in.toneState = 0;
  resetCandidateState();

  if (record.kind == kCommitRecordSyllables) {
    for (uint64_t i = 0; i < recordLength; ++i) {
      const char16_t c = record.text[i];
      const KeyMapIndexEntry* alternatives =
          engineCore_ != nullptr ? engineCore_->getKeyAlternatives(c, 0) : nullptr;
      // Character i goes in at i, ahead of the entries for keys still typed; a null alternative is
      // inserted too.
      const size_t at = std::min<size_t>(i, in.keyAlternatives.size());
      in.keyAlternatives.insert(in.keyAlternatives.begin() + static_cast<ptrdiff_t>(at),
                                alternatives);
      const size_t attributeAt = std::min<size_t>(i, in.keyAttributes.length());
      if (!in.keyAttributes.insert(attributeAt,
                                   characterAttributes(c, nullptr) | kInputAttrAmbiguous)) {
        return kResultOutOfMemory;
      }
    }
  }
  // The record is a reference into commitHistory and is read by the loop above, so it is popped
  // last.
  popCommitRecord();
  return kResultSuccess;
}
