// The conversion modes' readings and segments, and the classification of keys and punctuation
// for the suggestion component: the keys before the cursor replaced by a reading, the spelling,
// the segmentation kept in step with the key buffer, Zhuyin tones and the spacing around
// punctuation.
#include <algorithm>
#include <cstring>

#include "CharClass.h"
#include "input/EngineFlags.h"
#include "input/session/EngineSession.h"

namespace {

// The scan in replaceReading looks at no unit past index 253, so a length of 254 means that no
// terminator came in time and the reading is refused.
constexpr size_t kMaxReadingUnits = 253;
constexpr CharClassMask kTerminatorClasses =
    kCharClassPunctuation | kCharClassOther | kCharClassDigit;
// Compared with compositionMode_ as a whole value, like the mode below, and not tested as a bit.
constexpr uint32_t kModeApostropheJoins = 32;
constexpr uint32_t kModeQuestionTerminates = 16;
// Locale entry bits of the spacing around punctuation.
constexpr uint32_t kSpacingNoSpaceBefore = 0x10;
constexpr uint32_t kSpacingSpaceAfter = 0x20;
constexpr uint32_t kSpacingNotAfterDigits = 0x100;
constexpr uint32_t kSpacingOnlyAfterAutoSpace = 0x1000;

// A null token or one without text is not a number: "12" gives true, "1a" and an empty token give
// false.
bool isAllDigits(const Token* token) {
  if (token == nullptr || !token->hasText()) return false;
  for (size_t i = 0; i < token->textLength(); ++i) {
    if ((unicodeCharClass(token->text().data()[i]) & kCharClassDigit) == 0) return false;
  }
  return true;
}

}  // namespace

// Works in a fixed order: checks, room, the commit record, the counts for the caller, removal of
// the old keys, insertion of the reading key by key. The counts and the erased ranges rest on the
// old cursor, so they must be taken before deleteKeys.
EngineResult EngineSession::replaceReading(KeyInputResult* result, int32_t flag,
                                           const char16_t* reading) {
  if (reading == nullptr || result == nullptr) return kResultBadBuffer;
  size_t length = 0;
  while (length <= kMaxReadingUnits && reading[length] != 0) ++length;
  if (length == 0 || length > kMaxReadingUnits) {
    result->consumed = 0;
    result->compositionEnd = 0;
    return kResultBadBuffer;
  }
  InputRecord& in = input_;
  const bool sentence = isSentenceMode(compositionMode_);
  // The same reading applied again is a success that changes nothing. Without this exit the commit
  // history and the candidate state would be touched for a reading that is already in the buffer.
  if (flag == 1 && in.compositionType == 1 && length == in.keyCount &&
      std::memcmp(reading, in.keyBuffer, length * sizeof(char16_t)) == 0) {
    result->consumed = 0;
    result->compositionEnd = 0;
    return kResultSuccess;
  }
  // Room first: the keys after the cursor must fit beside the reading, or nothing changes.
  const uint64_t after = in.keyCount - in.keyCursor;
  // Sentence modes keep the first prefixLength keys when the cursor is past them. With prefix 2,
  // cursor 5, 6 keys and a reading of 3, from is 2 and after is 1, so 2 + 1 + 3 = 6 units are
  // needed and 3 keys are replaced. The last buffer unit stays free for the terminator.
  const uint64_t from = sentence && in.prefixLength < in.keyCursor ? in.prefixLength : 0;
  if (after >= 50 || from + after + length > kInputBufferUnits - 1) {
    return kResultFalse;
  }
  in.toneState = 0;
  resetCandidateState();
  if (in.compositionType == 1) {
    const uint64_t kept = in.keyCursor - from;
    // Cleared whole, so that no units of an earlier, longer text remain behind the copied keys.
    std::memset(in.commitBuffer, 0, sizeof in.commitBuffer);
    std::memcpy(in.commitBuffer, in.keyBuffer + from, kept * sizeof(char16_t));
    const EngineResult pushed = pushCommitRecord(1, in.commitBuffer, kept, 0, 0);
    if (pushed != kResultSuccess) return pushed;
  }
  if (flag == 1) {
    std::memset(in.commitBuffer, 0, sizeof in.commitBuffer);
    const EngineResult dropped = dropLastCommit();
    if (dropped != kResultSuccess) return dropped;
  }
  result->consumed = in.keyCursor - from;
  // Outside the Japanese modes the end is moved by the difference between composition and key
  // count: cursor 5, composition length 8 and 6 keys give 7. In a Japanese mode the same input
  // gives 5.
  result->compositionEnd = isJapaneseMode(compositionMode_)
                               ? in.keyCursor
                               : in.keyCursor + in.compositionLength - in.keyCount;
  // Kept for the insertion loop, which puts it back after each key that was not appended, and
  // after appended ones too when it was kCompositionReplacedByReading. Otherwise the state that
  // insertKey leaves stands.
  const int32_t state = in.compositionState;
  if (sentence) {
    // The replaced keys' alternatives go; the reading's come in below.
    const size_t end =
        in.keyCursor < in.keyAlternatives.size() ? in.keyCursor : in.keyAlternatives.size();
    // Both per-key arrays may be shorter than the key buffer, so each range is cut to the size of
    // its own array. The entries of the kept prefix, before from, stay in step with their keys.
    if (from < end) {
      in.keyAlternatives.erase(in.keyAlternatives.begin() + static_cast<ptrdiff_t>(from),
                               in.keyAlternatives.begin() + static_cast<ptrdiff_t>(end));
    }
    const size_t attributesEnd =
        in.keyCursor < in.keyAttributes.length() ? in.keyCursor : in.keyAttributes.length();
    if (from < attributesEnd) in.keyAttributes.erase(from, attributesEnd - from);
  }
  deleteKeys(in.keyCursor - from, 0);
  for (size_t i = 0; i < length; ++i) {
    const KeyMapIndexEntry* reference = sentence && engineCore_ != nullptr
                                            ? engineCore_->getKeyAlternatives(reading[i], 0)
                                            : nullptr;
    const uint8_t attribute =
        sentence ? characterAttributes(reading[i], nullptr) | kInputAttrAmbiguous : 0;
    bool appended = false;
    const EngineResult inserted = insertKey(reading[i], sentence, attribute, reference, &appended);
    if (inserted != kResultSuccess) return inserted;
    if (!appended) {
      in.compositionState = state;
    } else if (state == kCompositionReplacedByReading) {
      in.compositionState = state;
    }
  }
  // A tone mark at the end of the reading is taken off, turned into a tone number and looked up
  // again against the keys before it. If the lookup fails, the reading ends without a mark.
  if (sentence && compositionMode_ == kModeZhuyinSentence && in.keyCursor == in.keyCount &&
      in.keyCount != 0 && toneNumberOfMark(in.keyBuffer[in.keyCount - 1]) != 0) {
    uint32_t tone = toneNumberOfMark(in.keyBuffer[in.keyCount - 1]);
    // Numbers 1 to 5 are passed one lower, so a mark numbered 3 asks the lookup for tone 2; other
    // numbers go through unchanged.
    if (tone >= 1 && tone <= 5) --tone;
    // The mark must be out of the buffer and the cursor at the new end before the lookup, which is
    // given the record itself.
    in.keyBuffer[--in.keyCount] = 0;
    in.keyCursor = in.keyCount;
    uint16_t mark = 0;
    if (engineCore_ != nullptr &&
        engineCore_->cjkBridgeLookup(&in, in.keyCursor, tone, &mark) == kResultSuccess) {
      in.keyBuffer[in.keyCount++] = mark;
      in.keyBuffer[in.keyCount] = 0;
      in.keyCursor = in.keyCount;
      in.toneState = toneNumberOfMark(mark);
    }
  }
  in.compositionType = flag;
  result->compositionState = in.compositionState;
  return kResultSuccess;
}

// Copies both texts without adding a terminator; the caller needs the counts from elsewhere.
// length and start are optional and are written in sentence modes only, so other modes leave them
// as the caller set them.
EngineResult EngineSession::getSpelling(char16_t* keys, size_t keyCapacity, char16_t* composition,
                                        size_t compositionCapacity, uint64_t* length,
                                        uint64_t* start) {
  if (keys == nullptr || composition == nullptr) return kResultBadBuffer;
  const InputRecord& in = input_;
  if (keyCapacity < in.keyCount || compositionCapacity < in.compositionLength ||
      in.compositionText.length() < in.compositionLength) {
    return kResultBadBuffer;
  }
  std::memcpy(keys, in.keyBuffer, in.keyCount * sizeof(char16_t));
  if (in.compositionLength != 0) {
    std::memcpy(composition, in.compositionText.data(), in.compositionLength * sizeof(char16_t));
  }
  if (isSentenceMode(compositionMode_) && length != nullptr && start != nullptr) {
    *start = in.sentenceReadingLength;
    *length = *start != 0 ? in.compositionLength - in.keyCount : 0;
    // With a reading length of 3, a composition of 10 and 4 keys, start is 3 and length 6, which
    // fits. With 2 keys the length would be 8, and as 3 + 8 passes 10 both become 0.
    if (*start + *length > in.compositionLength) *start = *length = 0;
  }
  return kResultSuccess;
}

// Cuts a longer text to capacity - 1 units and terminates it in any case: a capacity of 4 yields
// at most three units. The history itself is not changed.
EngineResult EngineSession::lastCommitText(char16_t* buffer, size_t capacity, int32_t* kind) const {
  if (buffer == nullptr || capacity == 0) return kResultBadBuffer;
  if (input_.commitCount == 0) return kResultNotInitialised;
  const CommitRecord& record = input_.commitHistory[input_.commitCount - 1];
  size_t n = 0;
  while (n + 1 < capacity && n < kInputBufferUnits && record.text[n] != 0) {
    buffer[n] = record.text[n];
    ++n;
  }
  buffer[n] = 0;
  if (kind != nullptr) *kind = record.kind;
  return kResultSuccess;
}

// The segment text is rebuilt from keyIndex on, while syncSegments compares it with the buffer
// from its first key. The two therefore agree again only once the keys before keyIndex have left
// the buffer.
void EngineSession::dropLeadingSegments(uint64_t count, uint64_t keyIndex) {
  InputRecord& in = input_;
  SegmentArray& segments = in.segments;
  // At least one segment must remain, and count must also be below the cursor and the key count;
  // otherwise nothing is touched.
  if (count >= segments.segmentCount || count >= in.keyCursor || count >= in.keyCount ||
      keyIndex > in.keyCount) {
    return;
  }
  // The tail has to be zero, since syncSegments compares the whole array and leftovers of a longer
  // text would count as a difference.
  std::memset(segments.text, 0, sizeof segments.text);
  const uint64_t units =
      in.keyCount - keyIndex < kSegmentCapacity - 1 ? in.keyCount - keyIndex : kSegmentCapacity - 1;
  std::memcpy(segments.text, in.keyBuffer + keyIndex, units * sizeof(char16_t));
  const uint64_t total =
      segments.segmentCount < kSegmentCapacity ? segments.segmentCount : kSegmentCapacity;
  // Moves forward in ascending order, so a source is read before it is overwritten. With a total
  // of 5 and a count of 2, entries 2, 3 and 4 go to 0, 1 and 2, and the loop below empties 3 and
  // 4.
  for (uint64_t i = 0; i + count < total; ++i) {
    segments.segment[i].text.assign(segments.segment[i + count].text);
    segments.segment[i].flag = segments.segment[i + count].flag;
    segments.segment[i].value = segments.segment[i + count].value;
    segments.index[i] = segments.index[i + count];
  }
  for (uint64_t i = total - count; i < total; ++i) {
    segments.segment[i].text.clear();
    segments.segment[i].flag = 0;
    segments.segment[i].value = 0;
    segments.index[i] = 0;
  }
  segments.segmentCount -= count;
  // Lowered only when greater than count, so neither value falls to zero or below: 3 less 2
  // becomes 1, while 2 stays 2.
  if (segments.secondCount > count) segments.secondCount -= count;
  if (segments.flag > count) segments.flag = static_cast<uint8_t>(segments.flag - count);
}

// Drops the segmentation as soon as the key buffer no longer matches the text it was made for. A
// keepSegmentation of 1 holds it even then.
void EngineSession::syncSegments() {
  if (input_.keepSegmentation == 1) return;
  if (std::memcmp(input_.keyBuffer, input_.segments.text, sizeof input_.segments.text) == 0) {
    return;
  }
  // Carried across clearSegments, so that dropping the segments cannot lose the tone being typed.
  const uint8_t tone = input_.toneState;
  clearSegments();
  input_.toneState = tone;
}

// Answers only with the cursor behind the last key. A caller who needs just the yes or no may pass
// null, and the lookup then writes to a local.
EngineResult EngineSession::toneLookup(uint16_t* mark) {
  if (input_.keyCursor != input_.keyCount || engineCore_ == nullptr) return kResultNotFound;
  uint16_t ignored = 0;
  return engineCore_->cjkBridgeLookup(&input_, input_.keyCursor, input_.toneState,
                                      mark != nullptr ? mark : &ignored);
}

// A space or a character of the terminator classes normally gives kResultSuccess, a letter
// kResultFalse unless the key is literal. For a typed space only spaceFlag is set and out stays as
// it was. In Zhuyin mode the call also changes toneState, so asking twice can give two answers.
EngineResult EngineSession::classifyTerminator(char16_t c, uint8_t* spaceFlag, char16_t* out,
                                               uint32_t keyFlags) {
  if (spaceFlag != nullptr) *spaceFlag = 0;
  const bool literal = (keyFlags & kKeyFlagLiteral) != 0;
  InputRecord& in = input_;
  if (in.keyCursor != 0) {
    if (c == u'\'' && !literal) {
      return compositionMode_ == kModeApostropheJoins || in.compositionState == 16 ||
                     in.compositionState == 8
                 ? kResultSuccess
                 : kResultFalse;
    }
    if (!literal && ((c == u'*' && compositionMode_ == kModeZhuyinSentence) ||
                     (c == u'?' && compositionMode_ == kModeQuestionTerminates))) {
      return kResultFalse;
    }
    // A space is first tried as a tone key. If the lookup succeeds, toneState becomes 5 and the
    // space does not terminate; the next space finds the 5, resets it to 0 and goes on to the
    // plain space case. A space right after a tone mark does so at once.
    if (compositionMode_ == kModeZhuyin) {
      if (c != u' ') {
        in.toneState = 0;
      } else if (in.toneState == 5 ||
                 (in.keyCursor != 0 && toneNumberOfMark(in.keyBuffer[in.keyCursor - 1]) != 0)) {
        in.toneState = 0;
      } else if (toneLookup(nullptr) == kResultSuccess) {
        in.toneState = 5;
        return kResultFalse;
      }
    }
  } else if (c == u'?' && compositionMode_ == kModeQuestionTerminates && !literal) {
    return kResultFalse;
  }
  if (c == u' ') {
    if (spaceFlag != nullptr) *spaceFlag = 1;
    return kResultSuccess;
  }
  if ((unicodeCharClass(c) & kTerminatorClasses) == 0)
    return literal ? kResultSuccess : kResultFalse;
  if (out != nullptr) *out = c;
  if ((keyFlags & kKeyFlagAmbiguous) == 0 || !isSentenceMode(compositionMode_) || literal) {
    return kResultSuccess;
  }
  const KeyMapIndexEntry* entry =
      engineCore_ != nullptr ? engineCore_->getKeyAlternatives(c, 0) : nullptr;
  if (entry == nullptr || entry->key == nullptr) return kResultSuccess;
  if (entry->key->codeCount == 0 || entry->key->codes == nullptr) return kResultMissingObject;
  // Takes the first other code that is a space or of a terminator class. For a typed 1 with the
  // codes 1, a and comma, the 1 is passed over as the key itself, the a as a letter, and the comma
  // is returned.
  for (uint32_t i = 0; i < entry->key->codeCount; ++i) {
    const char16_t code = entry->key->codes[i];
    if (code == c) continue;
    if (code == u' ') {
      if (spaceFlag != nullptr) *spaceFlag = 1;
    } else if ((unicodeCharClass(code) & kTerminatorClasses) == 0) {
      continue;
    }
    if (out != nullptr) *out = code;
    return kResultSuccess;
  }
  // No other code terminates, so the first one is reported. With keys before the cursor the
  // character does not terminate; without any, only the apostrophe, asterisk and question mark do.
  if (out != nullptr) *out = entry->key->codes[0];
  if (in.keyCursor != 0) return kResultFalse;
  return c == u'\'' || c == u'*' || c == u'?' ? kResultSuccess : kResultFalse;
}

EngineResult EngineSession::endsWord(char16_t character, uint32_t* out) {
  if (out == nullptr) return kResultMissingObject;
  if (context_ == nullptr) return kResultNoManager;
  return context_->breaksWord(character, out, currentLanguageTag());
}

// spaceBefore is only ever set to 1, never cleared, so the caller must initialise it. The
// auto-space flag is read at the start because the newer rules reset it halfway.
bool EngineSession::punctuationSpacing(char16_t c, char16_t* text, size_t capacity,
                                       uint8_t* spaceBefore) {
  // A space, c, a space and the terminator.
  if (text == nullptr || capacity < 4 || inputList_ == nullptr) return false;
  const TokenNode* node = inputList_->current();
  if (node == nullptr || inputList_->offsetInToken() == 0 || c == u' ') return false;
  const char16_t* tag = currentLanguageTag();
  const LocaleCharacterEntry* entry =
      localeRegistry_ != nullptr ? localeRegistry_->findCharacterEntry(tag, c) : nullptr;
  const LocaleRecord* record =
      localeRegistry_ != nullptr ? localeRegistry_->findByLanguageTag(tag) : nullptr;
  // A language without a record is handled by the rules for versions above 3.
  const uint32_t version = record != nullptr ? record->version : 5;
  const uint8_t autoSpace = autoSpaceFlag();
  const uint64_t offset = inputList_->offsetInToken();
  const bool spaceBeforeCursor =
      offset != 0 && node->token() != nullptr && node->token()->text().data()[offset - 1] == u' ';
  size_t n = 0;
  // Older records act only after an automatic space and leave its flag alone. With a space before
  // the cursor and a full stop that takes one after it, text becomes the stop and a space, and
  // spaceBefore is 1.
  if (version <= 3) {
    if (autoSpace == 0 || entry == nullptr || (entry->properties & kSpacingNoSpaceBefore) != 0) {
      return false;
    }
    if (spaceBefore != nullptr && spaceBeforeCursor) *spaceBefore = 1;
    text[n++] = c;
    if ((entry->properties & kSpacingSpaceAfter) != 0) text[n++] = u' ';
    text[n] = 0;
    return true;
  }
  if (entry == nullptr) return false;
  const uint32_t bits = entry->properties;
  // Both refusals come before the flag is reset, so a pending automatic space survives them.
  if (((bits & kSpacingOnlyAfterAutoSpace) != 0 && autoSpace == 0) ||
      ((bits & kSpacingNotAfterDigits) != 0 && isAllDigits(node->token()))) {
    return false;
  }
  const bool digitsBefore =
      autoSpace != 0 && node->previous() != nullptr && isAllDigits(node->previous()->token());
  setAutoSpaceFlag(0);
  bool written = false;
  // A set 0x10 bit leads to a space in front of c, added only if none is there. A clear bit, or a
  // node kind with 0x4, writes c alone and reports an existing space through spaceBefore.
  if ((bits & kSpacingNoSpaceBefore) == 0 || (node->kind() & 0x4) != 0) {
    text[n++] = c;
    if (spaceBeforeCursor) {
      if (spaceBefore != nullptr) *spaceBefore = 1;
      written = true;
    }
  } else if (!spaceBeforeCursor) {
    text[n++] = u' ';
    text[n++] = c;
    written = true;
  } else {
    text[n++] = c;
  }
  if ((bits & kSpacingSpaceAfter) != 0 && !((bits & kSpacingNotAfterDigits) != 0 && digitsBefore)) {
    text[n++] = u' ';
    written = true;
  }
  text[n] = 0;
  // False can still leave c alone in text; it means that no spacing goes with it.
  return written;
}

// Steps through the text unit by unit across tokens, skipping those without text. For the last
// unit the returned node is null though out holds that unit, so a caller must look at out before
// ending its loop; 0 there means that nothing was read.
TokenNode* EngineSession::nextTextUnit(TokenNode* node, char16_t* out, uint64_t* index) {
  if (out != nullptr) *out = 0;
  if (index == nullptr) return nullptr;
  while (node != nullptr && (node->token() == nullptr || *index >= node->token()->textLength())) {
    node = node->next();
    *index = 0;
  }
  if (node == nullptr) return nullptr;
  const Token* token = node->token();
  if (out != nullptr) *out = token->text().data()[*index];
  if (++*index < token->textLength()) return node;
  *index = 0;
  return node->next();
}

// --- CJK conversions of the core.

EngineResult EngineSession::learnCjkWord(const char16_t* spelling, uint64_t length,
                                         const uint8_t* keyLengths, const char16_t* characters,
                                         int32_t* known) {
  if (engineCore_ == nullptr) return kResultNoManager;
  return engineCore_->learnCjkWord(spelling, length, keyLengths, characters, known);
}

EngineResult EngineSession::addCjkUserWord(const char16_t* spelling, const char16_t* characters,
                                           const uint8_t* keyLengths) {
  if (engineCore_ == nullptr) return kResultNoManager;
  // The piece lengths as a NUL-terminated text: they end at the first 0 or at their count.
  uint8_t pieces[kPieceCapacity + 1] = {};
  if (keyLengths == nullptr) {
    const size_t count = std::min<size_t>(input_.pieceLengths.count, kPieceCapacity);
    for (size_t i = 0; i < count && input_.pieceLengths.length[i] != 0; ++i)
      pieces[i] = input_.pieceLengths.length[i];
    keyLengths = pieces;
  }
  const EngineResult result = engineCore_->addCjkUserWord(spelling, characters, keyLengths);
  // Cleared whether or not the core took the word, so that its pieces and commits cannot run into
  // the next one. Only a missing core leaves them in place.
  std::memset(&input_.pieceLengths, 0, sizeof input_.pieceLengths);
  std::memset(input_.commitHistory, 0, sizeof input_.commitHistory);
  input_.commitCount = 0;
  input_.selectedSegment = -1;
  return result;
}

EngineResult EngineSession::convertSentence(char16_t* sentence, uint64_t capacity) {
  if (engineCore_ == nullptr) return kResultNoManager;
  return engineCore_->convertReadingToSentence(input_.keyBuffer, input_.keyCount, sentence,
                                               capacity);
}

EngineResult EngineSession::phraseUse(uint16_t index, uint8_t userFlag, uint8_t count) {
  if (engineCore_ == nullptr) return kResultNoManager;
  return engineCore_->phraseUse(index, userFlag, count);
}
