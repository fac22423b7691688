// Composition upkeep: after every change of the input list the composition is again the word
// around the input cursor, with one attribute byte and one key reference per character. Also the
// composition of Hangul jamo typed one by one into the syllable before the cursor, and the
// insertion of whole texts through key processing.
#include "CharClass.h"
#include "Hangul.h"
#include "input/session/EngineSession.h"

namespace {

// Edits reach the input list first, and the code here then brings composition_ into line with it.
// syncAfterInsert and syncAfterDelete patch the composition in place when the edit lies inside it,
// and otherwise fall back on rebuildComposition, which reads the word again through currentWord_.
// Hangul typing edits the list a second time: composeHangul and removeHangulJamo work out the new
// syllable, replaceHangulAt swaps it in, and hangulJamoCount_ remembers between keys whether jamo
// can be taken back singly. Inserted text goes either through processKey or straight into the
// list, depending on its flags.
constexpr size_t kDecomposedUnits = 16;  // one syllable gives at most five jamo
constexpr char16_t kStrokeDot = 0x318D;
constexpr char16_t kStrokeDoubleDot = 0x2025;

bool isStroke(char16_t c) { return c == kStrokeDot || c == kStrokeDoubleDot; }

size_t unitLength(const char16_t* text) {
  size_t n = 0;
  while (text[n] != 0) ++n;
  return n;
}

}  // namespace

// An empty list is no error: the context is cleared and success returned. Word ids are carried
// over only into a context that was rebuilt without error.
EngineResult EngineSession::rebuildCursorContext() {
  if (context_ == nullptr || inputList_ == nullptr) return kResultNoManager;
  if (inputList_->isEmpty()) {
    context_->reset();
    return kResultSuccess;
  }
  const EngineResult result = rebuildContextAround(context_, cursorContextLimits_);
  if (result != kResultSuccess) return result;
  return context_->carryWordIds();
}

// position is the place where the character went in, so a caller reads the cursor before adding to
// the list, as insertPlainUnits does.
EngineResult EngineSession::syncAfterInsert(uint64_t position, char16_t character,
                                            uint8_t attributes, uint8_t spaceCheck,
                                            uint8_t wordFlag, const KeyMapIndexEntry* keyRecord) {
  // A space ends the word, so the composition is emptied instead of extended. With spaceCheck 0 a
  // space is treated like other characters.
  if (spaceCheck != 0 && unicodeIsSpace(character)) {
    composition_.reset();
    return kResultSuccess;
  }
  if (composition_.length() == 0) {
    const EngineResult rebuilt = rebuildComposition();
    if (rebuilt != kResultSuccess) return rebuilt;
    // The list already holds the new character, so a rebuilt word that covers position needs
    // nothing more. Otherwise the first entry is overwritten with the character, its attributes
    // and its key record.
    if (composition_.length() != 0 && !composition_.coversPosition(position)) {
      if (!composition_.replaceAt(0, character, attributes, keyRecord)) return kResultFalse;
    }
    return kResultSuccess;
  }
  // position may equal start + length, which appends; beyond that there would be a gap. With start
  // 10 and length 3, position 13 gives index 3, while 14 rebuilds. The test against start comes
  // first because the unsigned subtraction would wrap.
  if (position < composition_.start() || position - composition_.start() > composition_.length()) {
    return rebuildComposition();
  }
  const size_t index = position - composition_.start();
  if (!composition_.insert(index, character, attributes, keyRecord)) return kResultFalse;
  // Uppercase runs on from the character before, unless wordFlag is 1 or the new character is the
  // first. The summary is told as well, since the attribute byte is changed directly.
  if (wordFlag != 1 && index != 0 &&
      (composition_.attribute(index - 1) & kInputAttrUppercase) != 0) {
    *composition_.attributeAt(index) |= kInputAttrUppercase;
    composition_.noteAttribute(kInputAttrUppercase);
  }
  composition_.setEnd(composition_.start() + composition_.length());
  return kResultSuccess;
}

// position is the cursor after the deletion, which is where the removed range began; count covers
// the characters on both sides of the old cursor.
EngineResult EngineSession::syncAfterDelete(uint64_t position, uint64_t count) {
  if (!composition_.coversPosition(position)) {
    return rebuildComposition();
  }
  if (composition_.length() == 0) return rebuildComposition();
  const uint64_t index = position - composition_.start();
  // Both the recorded end and the stored length must contain the range. With start 10 and length
  // 5, position 12 and count 2 erase entries 2 and 3 and leave the end at 13; count 4 would reach
  // 16, past the end at 15, and rebuilds.
  if (composition_.end() >= position + count && index + count <= composition_.length()) {
    composition_.erase(index, count);
    composition_.setEnd(composition_.start() + composition_.length());
    // The word is gone entirely, but the cursor may now touch another one, so the list is asked
    // again.
    if (composition_.length() == 0) return rebuildComposition();
    return kResultSuccess;
  }
  // The deletion reached past the composition: take the word around the cursor again.
  return rebuildComposition();
}

EngineResult EngineSession::rebuildComposition() {
  if (composition_.hasAmbiguousFlag() != 0) {
    if ((optionFlags_ & kSessionOptionLearning) != 0) {
      changeOptionFlags(kSessionOptionAmbiguousRebuilt, 0);
    }
    // Mode 0x4 clears the ambiguous attribute over the whole composition. It carries no learning
    // bit, so changeAmbiguity does not call back into this function.
    changeAmbiguity(0x4);
  }
  // Emptied before the early exits, so that no list, no text or no word leaves an empty
  // composition and not a stale one.
  composition_.reset();
  if (inputList_ == nullptr || inputList_->isEmpty() || currentWord_ == nullptr) {
    return kResultSuccess;
  }
  TokenNode* node = inputList_->current();
  if (node == nullptr) return kResultSuccess;
  // The cursor less its offset inside the token gives the token's start in the text, from which
  // the word's extent is measured.
  const uint64_t nodeStart = inputList_->cursor() - inputList_->offsetInToken();
  const EngineResult located = inputList_->markedWordExtent(node, nodeStart, currentWord_);
  // kResultFalse means that no word was found, which is a valid state: the composition stays empty
  // and the caller sees success.
  if (located == kResultFalse) return kResultSuccess;
  if (located != kResultSuccess) return located;
  composition_.setStart(currentWord_->start);
  composition_.setEnd(currentWord_->end);
  syncKeyReferences();
  const WideString& text = currentWord_->text;
  for (size_t i = 0; i < text.length(); ++i) {
    const char16_t c = text.data()[i];
    uint8_t wordFlag = 0;
    uint8_t attributes = characterAttributes(c, &wordFlag);
    // A character that is no word character takes over uppercase from its predecessor. As each
    // result is appended before the next is computed, a whole run of such characters after an
    // uppercase one carries the attribute.
    if ((attributes & kInputAttrWordChar) == 0 && i != 0 &&
        (composition_.attribute(i - 1) & kInputAttrUppercase) != 0) {
      attributes |= kInputAttrUppercase;
    }
    if (!composition_.append(c, attributes, nullptr)) return kResultOutOfMemory;
  }
  // The end is taken from the characters really appended, so that end - start equals the length,
  // which the index arithmetic elsewhere relies on.
  composition_.setEnd(composition_.start() + composition_.length());
  return kResultSuccess;
}

// Bits 0x1 and 0x2 clear or set the attribute before the cursor, 0x4 and 0x8 over the whole
// composition; the clearing bit wins within a pair, and the first pair wins over the second. Bit
// 0x10 then learns the word, and 0x20 rebuilds after successful learning. So 0x34 clears
// everything, learns and rebuilds.
EngineResult EngineSession::changeAmbiguity(uint32_t modeBits) {
  if (modeBits == 0) return kResultBadArgument;
  const uint64_t cursor = inputList_ != nullptr ? inputList_->cursor() : 0;
  const size_t length = composition_.length();
  if ((modeBits & 0x3) != 0) {
    if (composition_.coversPosition(cursor)) {
      const size_t before = cursor - composition_.start();
      const bool set = (modeBits & 0x1) == 0;
      composition_.changeAttributes(0, before, set ? kInputAttrAmbiguous : 0,
                                    set ? 0 : kInputAttrAmbiguous);
      composition_.recomputeSummary();
    }
  } else if ((modeBits & 0xC) != 0) {
    const bool set = (modeBits & 0x4) == 0;
    composition_.changeAttributes(0, length, set ? kInputAttrAmbiguous : 0,
                                  set ? 0 : kInputAttrAmbiguous);
    composition_.recomputeSummary();
  }
  resetContextCursor();
  if ((modeBits & 0x10) != 0) {
    // An ambiguous word is not learned. With 0x11 only the part before the cursor was cleared, so
    // a flag behind the cursor still refuses the learning here.
    if (composition_.hasAmbiguousFlag() != 0) return kResultNotInitialised;
    const EngineResult learned = learnCurrentWord();
    if (learned == kResultSuccess && (modeBits & 0x20) != 0) return rebuildComposition();
    return learned;
  }
  return kResultSuccess;
}

EngineResult EngineSession::applyAttributeMasks(size_t index, size_t count, const uint8_t* setMasks,
                                                const uint8_t* clearMasks) {
  if (inputList_ == nullptr) return kResultNoManager;
  syncKeyReferences();
  const uint64_t cursor = inputList_->cursor();
  // A cursor before the composition counts as index 0; the plain unsigned difference would wrap to
  // a huge index.
  const size_t cursorIndex = cursor >= composition_.start() ? cursor - composition_.start() : 0;
  return composition_.applyAttributeMasks(
      index, count, setMasks, clearMasks, cursorIndex,
      engineCore_ != nullptr ? engineCore_->keyMapIndex() : nullptr);
}

// Types units at the cursor, then takes out the removed characters before them.
EngineResult EngineSession::replaceHangulAt(const char16_t* units, size_t count, uint64_t removed) {
  for (size_t i = 0; i < count; ++i) {
    if (inputList_->addCharacter(units[i], 0, nullptr, 0, -1) != kResultSuccess) {
      return kResultFalse;
    }
  }
  // The cursor now stands behind the new units. With one unit typed, removed 2 and after 7, the
  // cursor goes to 6, the deletion brings it to 4, and the last move puts it at 5, behind the new
  // syllable. A count of 0 works too and only deletes.
  const uint64_t after = inputList_->cursor();
  if (inputList_->placeCursorAt(after - count) != kResultSuccess ||
      inputList_->deleteBefore(removed) != kResultSuccess ||
      inputList_->placeCursorAt(after - removed) != kResultSuccess) {
    return kResultFalse;
  }
  resetContextCursor();
  return rebuildComposition();
}

// Called when the typed character is already in the list at position but not yet in the
// composition; that is why the removal counts below include it.
EngineResult EngineSession::composeHangul(uint64_t position, char16_t character, uint8_t attributes,
                                          uint8_t wordFlag, const KeyMapIndexEntry* keyRecord) {
  (void)wordFlag;
  if (unicodeIsSpace(character)) {
    composition_.reset();
    return kResultSuccess;
  }
  if (composition_.length() == 0) {
    const EngineResult rebuilt = rebuildComposition();
    if (rebuilt != kResultSuccess) return rebuilt;
    // Nothing stands before the character to combine with. The rebuilt word keeps its first
    // character, which only receives the attributes and key record of this key.
    if (composition_.length() != 0 &&
        !composition_.replaceAt(0, composition_.character(0), attributes, keyRecord)) {
      return kResultFalse;
    }
    composition_.setEnd(composition_.start() + composition_.length());
    return kResultSuccess;
  }
  if (position < composition_.start()) return kResultFalse;
  const uint64_t n = position - composition_.start();
  // n counts the composition characters before position. At 0 there is no syllable to extend, and
  // beyond the length the composition does not reach up to the new character.
  if (n == 0 || n > composition_.length()) return kResultFalse;
  const KeyMapIndex* index = engineCore_ != nullptr ? engineCore_->keyMapIndex() : nullptr;
  const bool keypad = index != nullptr && index->keyboardType() == kKeyboardTypeStrokeKeypad;
  const char16_t q = composition_.character(n - 1);
  EngineResult result = kResultSuccess;
  // On the stroke keypad a lone stroke may be waiting between the syllable and the new character.
  // It joins with that character into a vowel, which is then added to the syllable at n - 2.
  if (keypad && n >= 2 && isStroke(q)) {
    char16_t vowel = 0;
    if (!hangulComposeStrokeVowel(q, character, &vowel)) {
      result = rebuildComposition();
    } else {
      const char16_t before[2] = {composition_.character(n - 2), 0};
      char16_t jamo[kDecomposedUnits] = {};
      if (hangulDecomposeSyllables(before, jamo) != 1) return kResultFalse;
      // With at most five jamo, the added vowel and the terminator need index 6 at the highest,
      // well inside the buffer.
      size_t length = unitLength(jamo);
      jamo[length++] = vowel;
      jamo[length] = 0;
      char16_t composed[kDecomposedUnits] = {};
      hangulComposeJamo(jamo, composed);
      // Three characters go: the syllable, the waiting stroke and the character just typed.
      result = replaceHangulAt(composed, unitLength(composed), 3);
      hangulJamoCount_ = static_cast<uint8_t>(length);
    }
  } else {
    const char16_t syllable[2] = {q, 0};
    char16_t jamo[kDecomposedUnits] = {};
    if (hangulDecomposeSyllables(syllable, jamo) != 1) return kResultFalse;
    size_t length = unitLength(jamo);
    char16_t vowel = 0;
    // Here the new character turns the last jamo into another vowel, so it replaces that jamo and
    // the number of jamo stays the same. Otherwise it is appended as a jamo of its own.
    if (keypad && length != 0 && hangulComposeStrokeVowel(jamo[length - 1], character, &vowel)) {
      jamo[length - 1] = vowel;
      hangulJamoCount_ = static_cast<uint8_t>(length - 1);
    } else {
      jamo[length++] = character;
      jamo[length] = 0;
      hangulJamoCount_ = static_cast<uint8_t>(length);
    }
    char16_t composed[kDecomposedUnits] = {};
    hangulComposeJamo(jamo, composed);
    const size_t units = unitLength(composed);
    // The jamo no longer fit one syllable. Should 간 and ㅏ compose to 가나, two units are typed and
    // two characters, 간 and ㅏ, are taken out; the count starts again at 1.
    if (units > 1) hangulJamoCount_ = 1;
    result = replaceHangulAt(composed, units, 2);
  }
  if (result != kResultSuccess) return result;
  composition_.setEnd(composition_.start() + composition_.length());
  return kResultSuccess;
}

// Takes the last jamo off the syllable or compound jamo before the cursor.
EngineResult EngineSession::removeHangulJamo() {
  // Needs a non-null inputList_, which deleteAround has checked before it calls. The cursor must
  // stand behind a character of the composition, or there is nothing to shorten.
  const uint64_t cursor = inputList_->cursor();
  const uint64_t start = composition_.start();
  if (cursor <= start || cursor - start > composition_.length()) return kResultFalse;
  const char16_t q = composition_.character(cursor - start - 1);
  if (!hangulIsCompound(q)) return kResultFalse;
  const char16_t syllable[2] = {q, 0};
  char16_t jamo[kDecomposedUnits] = {};
  if (hangulDecomposeSyllables(syllable, jamo) != 1) return kResultFalse;
  size_t length = unitLength(jamo);
  const KeyMapIndex* index = engineCore_ != nullptr ? engineCore_->keyMapIndex() : nullptr;
  const bool keypad = index != nullptr && index->keyboardType() == kKeyboardTypeStrokeKeypad;
  bool shortened = false;
  char16_t first = 0;
  char16_t second = 0;
  // A stroke vowel steps back to the vowel it was made from. If that would leave a bare stroke,
  // the whole jamo is dropped instead.
  if (keypad && length != 0 && hangulSplitStrokeVowel(jamo[length - 1], &first, &second) &&
      !isStroke(first)) {
    jamo[length - 1] = first;
    shortened = true;
  } else if (length != 0) {
    jamo[--length] = 0;
  }
  char16_t composed[kDecomposedUnits] = {};
  hangulComposeJamo(jamo, composed);
  // When the only jamo was dropped, nothing is typed back and the character simply disappears.
  const size_t units = composed[0] != 0 ? 1 : 0;
  const EngineResult result = replaceHangulAt(composed, units, 1);
  if (result != kResultSuccess) return result;
  // A vowel that was only simplified is still one jamo, so the count stays. At 0, deleteAround
  // goes back to deleting whole characters.
  if (!shortened && hangulJamoCount_ != 0) --hangulJamoCount_;
  return kResultSuccess;
}

// The flag marks each inserted character ambiguous, which keeps insertPlainUnits from learning the
// text.
EngineResult EngineSession::insertAmbiguousText(const char16_t* text) {
  if (text == nullptr) return kResultBadArgument;
  const TextInsertion request{kKeyFlagAmbiguous, text, static_cast<uint32_t>(unitLength(text)), 0,
                              0};
  return insertText(&request);
}

EngineResult EngineSession::insertPlainText(const char16_t* text) {
  if (text == nullptr) return kResultBadArgument;
  const TextInsertion request{0, text, static_cast<uint32_t>(unitLength(text)), 0, 0};
  return insertText(&request);
}

EngineResult EngineSession::insertText(const TextInsertion* request) {
  if (request == nullptr || request->text == nullptr) return kResultBadArgument;
  // Deleting comes first, so the text goes in at the cursor the deletion leaves. The 0 means that
  // no word pairs are learned from the deleted range.
  if (request->deleteBefore != 0 || request->deleteAfter != 0) {
    const EngineResult deleted = deleteAround(request->deleteBefore, request->deleteAfter, 0);
    if (deleted != kResultSuccess) return deleted;
  }
  // Text with a capitalising flag is typed as single key events through processKey. The first
  // failure ends the insertion, and the characters before it stay.
  if ((request->flags & (kKeyFlagCapitalizeAtStart | kKeyFlagUppercase)) != 0) {
    for (uint32_t i = 0; i < request->length; ++i) {
      KeyEvent key{request->flags, request->text[i], request->text[i], 0};
      const EngineResult result = processKey(&key, kClassifyCharacter, nullptr);
      if (result != kResultSuccess) return result;
    }
    return kResultSuccess;
  }
  return insertPlainUnits(*request);
}

// Plain text typed unit by unit; in the Japanese modes known words of the text start words.
EngineResult EngineSession::insertPlainUnits(const TextInsertion& request) {
  if (inputList_ == nullptr) return kResultNoManager;
  const size_t length = request.length;
  constexpr size_t kWordUnits = kInputBufferUnits - 1;
  bool starts[kInputBufferUnits] = {};
  // The length limit keeps the word positions inside starts. Longer text is not segmented.
  if (isJapaneseMode(compositionMode_) && length <= kWordUnits && engineCore_ != nullptr) {
    WideString whole(request.text, length);
    WordId id = 0;
    if (engineCore_->lookupWordIdFromText(&id, &whole, 0) != kResultSuccess) {
      if (input_.compositionState == kCompositionAccept &&
          (request.flags & kKeyFlagCapitalizeAtStart) == 0) {
        engineCore_->addUserWord(whole.data(), &id);
      } else {
        // Greedy split: at each place the longest known part is taken, down to a single unit when
        // none is known. If five units hold a known word of two and then one of three, from goes
        // 0, 2, 5 and only starts[2] is set; unit 0 begins a word anyway.
        for (size_t from = 0; from < length;) {
          size_t take = length - from;
          for (; take > 1; --take) {
            WideString part(request.text + from, take);
            if (engineCore_->lookupWordIdFromText(&id, &part, 0) == kResultSuccess) break;
          }
          from += take;
          if (from < length) starts[from] = true;
        }
      }
    }
  }
  const bool learn =
      (optionFlags_ & kSessionOptionLearning) != 0 && (request.flags & kKeyFlagNoLearning) == 0;
  for (size_t i = 0; i < length && request.text[i] != 0; ++i) {
    const char16_t u = request.text[i];
    const bool startMark = i < kInputBufferUnits && starts[i];
    // The finished word is learned before the next unit is added, while the composition still
    // holds it.
    if (startMark && learn && composition_.hasAmbiguousFlag() == 0) learnCurrentWord();
    const uint64_t p = inputList_->cursor();
    // A new token is asked for at the first unit and at each word start. Text too long to be
    // segmented asks for one at every unit.
    const uint8_t restart = (i == 0 || startMark || length > kWordUnits) ? 1 : 0;
    EngineResult result = inputList_->addCharacter(u, restart, nullptr, 0, -1);
    if (result != kResultSuccess) return result;
    uint8_t wordFlag = 0;
    uint8_t attributes = characterAttributes(u, &wordFlag);
    if ((request.flags & kKeyFlagAmbiguous) != 0) attributes |= kInputAttrAmbiguous;
    result = syncAfterInsert(p, u, attributes, 1, wordFlag, nullptr);
    if (result != kResultSuccess) return result;
    // The text may end at a zero unit before its stated length, so both ends count as the last
    // character. Learning happens there and behind each non-word character.
    const bool last = i + 1 == length || request.text[i + 1] == 0;
    if (learn && composition_.hasAmbiguousFlag() == 0 &&
        ((attributes & kInputAttrWordChar) == 0 || last)) {
      learnCurrentWord();
    }
  }
  return kResultSuccess;
}
