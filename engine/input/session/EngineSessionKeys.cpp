// Key processing: one key typed into the alphabetic input list or into the key buffer of the
// conversion modes, the commit records that undo takes back, and the learning of typed text.
#include <cstring>

#include "CharClass.h"
#include "UnicodeCase.h"
#include "input/EngineFlags.h"
#include "input/session/EngineSession.h"

namespace {

// Units copied aside when a key goes in before others: 49 keys and the terminator.
constexpr size_t kKeysAfterCursorUnits = 50;
// Never stored as typed when a tone mark is found for it: processConversionKey swaps it for the
// mark, or for the key's first non-digit code when there is no tone.
constexpr char16_t kToneKey = u'*';
constexpr uint8_t kLanguageVietnamese = 42;
// A word must be shorter than this, so that the zero-filled copy of it in recomposeVietnamese
// still ends in a zero.
constexpr size_t kVietnameseUnits = 255;
constexpr uint32_t kKeyPunctuationProperties = 0x106;

// These are the same four marks that toneNumberOfMark maps to a number; the two lists have to
// change together.
bool isToneMark(char16_t c) { return c == 0x02CA || c == 0x02C7 || c == 0x02CB || c == 0x02D9; }

}  // namespace

// Marks give 2 to 5. Zero means "no tone", and processConversionKey relies on that to fall back to
// an ordinary character.
uint8_t toneNumberOfMark(char16_t mark) {
  switch (mark) {
    case 0x02CA:
      return 2;
    case 0x02C7:
      return 3;
    case 0x02CB:
      return 4;
    case 0x02D9:
      return 5;
    default:
      return 0;
  }
}

// Two independent answers come from one class lookup. The returned bits depend on the composition
// mode, while wordFlag does not, and it is also set for punctuation. A digit therefore yields
// kInputAttrWordChar and a flag of 1, whereas a character classed as punctuation alone yields
// kInputAttrPunctuation and also a flag of 1. Callers that don't need the flag pass null.
uint8_t EngineSession::characterAttributes(char16_t character, uint8_t* wordFlag) const {
  const CharClassMask cls = unicodeCharClass(character);
  uint8_t attributes = 0;
  if ((cls & (kCharClassPunctuation | kCharClassOther)) != 0) attributes |= kInputAttrPunctuation;
  if ((cls & kCharClassUppercase) != 0) attributes |= kInputAttrUppercase;
  CharClassMask wordMask = kCharClassLetter | kCharClassDigit;
  if (isJapaneseMode(compositionMode_)) {
    wordMask |= kCharClassHiragana | kCharClassKatakana | kCharClassHan | kCharClassWideSymbol |
                kCharClassSymbol;
  }
  if ((cls & wordMask) != 0) attributes |= kInputAttrWordChar;
  if (wordFlag != nullptr) {
    *wordFlag = (cls & (kCharClassPunctuation | kCharClassDigit | kCharClassLetter |
                        kCharClassUppercase)) != 0;
  }
  return attributes;
}

// The terminator counts as a break, so a caller that reads the end of a text needs no separate
// test.
bool EngineSession::isBreakCharacter(char16_t character) {
  if (character == 0) return true;
  const CharClassMask breaking = 0x1 | kCharClassPunctuation | kCharClassLineBreak |
                                 kCharClassOther | kCharClassCombiningMark | kCharClassEmoji;
  return (unicodeCharClass(character) & breaking) != 0;
}

EngineResult EngineSession::typeCharacter(char16_t character) {
  KeyEvent key{0, character, character, 0};
  return processKey(&key, kClassifyCharacter, nullptr);
}

// The ambiguous flag makes processKey replace a digit by the first non-digit code on its key, and
// the other flag keeps the alphabetic path from learning the word.
EngineResult EngineSession::typeAmbiguousCharacter(char16_t character) {
  KeyEvent key{kKeyFlagAmbiguous | kKeyFlagNoLearning, character, character, 0};
  return processKey(&key, kClassifyCharacter, nullptr);
}

// For a key whose codes are 2, a, b, c this returns a. Without an engine, without a record for the
// key, or when its codes are all digits, the character comes back unchanged.
char16_t EngineSession::firstNonDigitOfKey(char16_t character) {
  const KeyMapIndexEntry* entry =
      engineCore_ != nullptr ? engineCore_->getKeyAlternatives(character, 0) : nullptr;
  if (entry == nullptr || entry->key == nullptr || entry->key->codes == nullptr) return character;
  for (uint32_t i = 0; i < entry->key->codeCount; ++i) {
    const char16_t code = entry->key->codes[i];
    if ((unicodeCharClass(code) & kCharClassDigit) == 0) return code;
  }
  return character;
}

EngineResult EngineSession::processKey(KeyEvent* key, int32_t kind, KeyInputResult* result) {
  if (key == nullptr || key->character == 0) return kResultBadArgument;
  // Whatever the caller put into effectiveCharacter is overwritten here; the later steps change
  // this copy, for example to its uppercase form.
  key->effectiveCharacter = key->character;
  syncKeyReferences();
  // A literal key keeps its digit even when it is also ambiguous. Both fields are changed
  // together, before the mode is chosen, so both paths see the same character.
  if ((key->flags & kKeyFlagAmbiguous) != 0 && (key->flags & kKeyFlagLiteral) == 0 &&
      (unicodeCharClass(key->character) & kCharClassDigit) != 0) {
    key->character = key->effectiveCharacter = firstNonDigitOfKey(key->character);
  }
  // With tone state 5 the key is not stored, yet the call succeeds; only the candidates and
  // segments are refreshed.
  if (compositionMode_ == kModeZhuyin && input_.toneState == 5) {
    resetCandidateState();
    syncSegments();
    input_.compositionState = kCompositionTyping;
    return kResultSuccess;
  }
  if (compositionMode_ == kModeAlphabetic) return processAlphabeticKey(key, kind);
  return processConversionKey(key, result);
}

// False is returned both for "no" and for a context that could not be rebuilt, so the caller must
// look at failure. An explicit uppercase flag wins without touching the context.
bool EngineSession::wantsUppercase(const KeyEvent& key, EngineResult* failure) {
  *failure = kResultSuccess;
  if ((key.flags & kKeyFlagUppercase) != 0) return true;
  if ((key.flags & kKeyFlagCapitalizeAtStart) == 0) return false;
  *failure = rebuildCursorContext();
  return *failure == kResultSuccess && isSentenceStart();
}

// Adds character to the input list, deciding whether it starts a new word.
EngineResult EngineSession::addTypedCharacter(const KeyEvent& key, char16_t character, int32_t kind,
                                              bool* endsCurrentWord) {
  *endsCurrentWord = false;
  TokenNode* node = inputList_->current();
  const uint8_t classifyLanguage = static_cast<uint8_t>(kind & 0xFF);
  // In this branch each key either extends the current token or starts a new one. The tests below
  // collect the reasons for a new one: no token, the caret at the end of a word already left, the
  // caret before the first token, a token with flag 0 and no join request, or a token in state
  // kWordStateNone.
  if (isWordLanguageAOrI(node)) {
    bool restart = false;
    const uint64_t offset = inputList_->offsetInToken();
    if (node == nullptr || (node->state() <= kWordStateLeft && offset == node->length())) {
      restart = true;
    } else if (node->previous() == nullptr && offset == 0) {
      restart = true;
    } else if (node->flag() == 0 && (key.flags & kKeyFlagJoin) == 0) {
      restart = true;
    } else if (node->state() == kWordStateNone) {
      restart = true;
    }
    uint32_t ends = 0;
    // A character that ends the word forces a new token even if the join flag is set, and the word
    // before it is marked as left.
    if (endsWord(character, &ends) == kResultSuccess && ends != 0) {
      *endsCurrentWord = true;
      if (node != nullptr && node->state() != kWordStateNone) node->setState(kWordStateLeft);
      restart = true;
    }
    if (!restart && node != nullptr && node->state() != kWordStateNone && node->flag() == 1 &&
        (key.flags & kKeyFlagJoin) == 0) {
      node->setState(kWordStateAtCursor);
    }
    if (restart) composition_.reset();
    const EngineResult result =
        inputList_->addCharacter(character, restart ? 1 : 0, &key.flags, classifyLanguage, -1);
    // The ending character now sits in a token of its own. State kWordStateNone makes the next key
    // start a new token as well, so nothing is glued onto the ending character.
    if (result == kResultSuccess && *endsCurrentWord && inputList_->current() != nullptr) {
      inputList_->current()->setState(kWordStateNone);
      inputList_->current()->setFlag(0);
    }
    return result;
  }
  const bool thaiKhmer = Tokenizer::isThaiOrKhmer(character);
  // A character outside Thai and Khmer can't join a word token here. The token is cut at the
  // caret, both halves are marked as left, and the character goes into a new token between them.
  // kResultFalse from the split is tolerated.
  if (node != nullptr && node->state() != kWordStateNone && !thaiKhmer) {
    const EngineResult split = inputList_->splitAtCursor();
    if (split != kResultSuccess && split != kResultFalse) return split;
    if (inputList_->current() != nullptr) {
      inputList_->current()->setState(kWordStateLeft);
      if (inputList_->current()->next() != nullptr) {
        inputList_->current()->next()->setState(kWordStateLeft);
      }
    }
    composition_.reset();
    return inputList_->addCharacter(character, 1, &key.flags, classifyLanguage, -1);
  }
  // The opposite case: a Thai or Khmer character after a token in state kWordStateNone opens a new
  // token rather than extending that one.
  if (node != nullptr && node->state() == kWordStateNone && thaiKhmer) {
    composition_.reset();
    return inputList_->addCharacter(character, 1, &key.flags, 0, kind);
  }
  return inputList_->addCharacter(character, 0, &key.flags, 0, kind);
}

// The order matters: casing is settled first, the character enters the input list, then the
// composition is synchronised with it, and only then is the word recomposed and learned. An error
// before the last stage ends the call, while skipping the learning still counts as success.
EngineResult EngineSession::processAlphabeticKey(KeyEvent* key, int32_t kind) {
  if (inputList_ == nullptr) return kResultNoManager;
  EngineResult failure = kResultSuccess;
  const bool upper = wantsUppercase(*key, &failure);
  if (failure != kResultSuccess) return failure;
  char16_t c = key->effectiveCharacter;
  if (upper && engineCore_ != nullptr) {
    engineCore_->selectCasingForWord(0, currentWordId_);
    char16_t upperForm[2] = {0, 0};
    // Only a one-unit uppercase form is taken over; otherwise the character stays as it is. The
    // uppercase attribute further down follows the request, not the outcome of this conversion.
    if (unicodeToUpperChar(c, upperForm) == 1) c = upperForm[0];
    engineCore_->resetCaseFolding();
    key->effectiveCharacter = c;
  }
  // Read before the insertion, because the synchronising calls need the position at which the
  // character went in.
  const uint64_t p = inputList_->cursor();
  bool endsCurrentWord = false;
  EngineResult result = addTypedCharacter(*key, c, kind, &endsCurrentWord);
  if (result != kResultSuccess) return result;

  const char16_t added = inputList_->lastCharacter();
  resetContextCursor();
  uint8_t wordFlag = 0;
  uint8_t attributes = characterAttributes(added, &wordFlag);
  const KeyMapIndexEntry* reference = nullptr;
  if (engineCore_ != nullptr) {
    // The key code takes precedence when both flags are set. Without either, the record is looked
    // up by the character the list reports, not by the one passed in.
    if ((key->flags & kKeyFlagByKeyCode) != 0) {
      attributes |= kInputAttrKeyCode;
      reference = engineCore_->getKeyAlternatives(key->keyCode, 1);
    } else if ((key->flags & kKeyFlagByGroup) != 0) {
      attributes |= kInputAttrKeyGroup;
      reference = engineCore_->getKeyAlternatives(key->keyCode, 2);
    } else {
      reference = engineCore_->getKeyAlternatives(added, 0);
    }
  }
  if (upper) {
    attributes |= kInputAttrUppercase;
    wordFlag = 1;
  }
  // The key's record can mark the input as punctuation even where the character class does not;
  // one shared bit is enough.
  if (reference != nullptr && (reference->propertyBits & kKeyPunctuationProperties) != 0) {
    attributes |= kInputAttrPunctuation;
  }
  if ((key->flags & kKeyFlagAmbiguous) != 0) attributes |= kInputAttrAmbiguous;
  if ((key->flags & kKeyFlagLiteral) != 0) attributes |= kInputAttrLiteral;

  result = (key->flags & kKeyFlagHangul) != 0
               ? composeHangul(p, added, attributes, wordFlag, reference)
               : syncAfterInsert(p, added, attributes, 1, wordFlag, reference);
  if (result != kResultSuccess) return result;

  setAutoSpaceFlag(0);
  if (composition_.hasAmbiguousFlag() != 0) return kResultSuccess;
  if ((optionFlags_ & kSessionOptionLearning) == 0 || (key->flags & kKeyFlagNoLearning) != 0) {
    return kResultSuccess;
  }
  // Vietnamese is not a word-based language, so whether c ends the word is asked here as well:
  // the undo memory of a finished word must not take a key of the next for a repetition.
  uint32_t ends = 0;
  const bool wordEnded = endsCurrentWord || (endsWord(c, &ends) == kResultSuccess && ends != 0);
  if (wordEnded && vietnameseComposer_ != nullptr) vietnameseComposer_->setPendingState(0);
  recomposeVietnamese(*key, c, attributes);
  // Learning comes after the recomposition, so it sees the word in its composed form.
  learnCurrentWord();
  return kResultSuccess;
}

// The word is composed in a local copy. If it changes, the old one is deleted on both sides of the
// caret, the new one is typed in unit by unit, and the caret is moved back.
void EngineSession::recomposeVietnamese(const KeyEvent& key, char16_t character,
                                        uint8_t attributes) {
  (void)key;
  (void)character;
  if (vietnameseComposer_ == nullptr || engineCore_ == nullptr) return;
  if (engineCore_->currentLanguageId() != kLanguageVietnamese) {
    // The tables are dropped once when another language is active; later keys find them unbuilt
    // and do nothing.
    if (vietnameseComposer_->tablesBuilt()) vietnameseComposer_->invalidateTables();
    return;
  }
  const TokenNode* node = inputList_->current();
  const uint64_t offset = inputList_->offsetInToken();
  if (vietnameseComposer_->mode() == 1 || node == nullptr || node->token() == nullptr ||
      offset <= 1) {
    return;
  }
  const WideString& text = node->token()->text();
  const size_t length = text.length();
  // Besides the buffer limit, this keeps the subtraction length - offset below from wrapping
  // around.
  if (length >= kVietnameseUnits || offset > length) return;
  char16_t word[kVietnameseUnits] = {};
  std::memcpy(word, text.data(), length * sizeof(char16_t));
  if (!vietnameseComposer_->compose(text.data(), offset, length, word)) return;
  const uint64_t after = length - offset;
  // The state that compose left is kept across the deletion and put back afterwards. From here on,
  // text must not be used, as the token it refers to is being deleted.
  const uint32_t pending = vietnameseComposer_->pendingState();
  if (deleteAround(offset, after, 0) != kResultSuccess) return;
  vietnameseComposer_->setPendingState(pending);
  for (size_t i = 0; i < kVietnameseUnits && word[i] != 0; ++i) {
    const uint64_t p = inputList_->cursor();
    if (inputList_->addCharacter(word[i], 0, nullptr, 0, -1) != kResultSuccess) return;
    const KeyMapIndexEntry* reference = engineCore_->getKeyAlternatives(word[i], 0);
    if (syncAfterInsert(p, word[i], attributes, 1, 1, reference) != kResultSuccess) return;
  }
  // The caret keeps its distance from the end of the word, not from its start. With five units and
  // the caret after the third, two steps back follow; if the composed word has four units, the
  // caret ends after the second.
  for (uint64_t i = 0; i < after; ++i) cursorLeft();
}

// The caller must have checked that the key buffer has room for one more unit and the terminator.
// An insertion before other keys leaves compositionState and longInputFlag alone; an append sets
// both.
EngineResult EngineSession::insertKey(char16_t key, bool withAlternatives, uint8_t attribute,
                                      const KeyMapIndexEntry* keyRecord, bool* appended) {
  InputRecord& in = input_;
  *appended = in.keyCursor >= in.keyCount;
  if (!*appended) {
    const uint64_t rest = in.keyCount - in.keyCursor;
    // Refused before anything has changed, since the keys behind the cursor would not fit into the
    // copy.
    if (rest >= kKeysAfterCursorUnits) return kResultFalse;
    char16_t saved[kKeysAfterCursorUnits] = {};
    std::memcpy(saved, in.keyBuffer + in.keyCursor, rest * sizeof(char16_t));
    if (withAlternatives) {
      // The lists of alternatives and attributes grow only for ambiguous keys, so they can be
      // shorter than the key buffer, and the position is limited to their own length.
      const size_t at =
          in.keyCursor <= in.keyAlternatives.size() ? in.keyCursor : in.keyAlternatives.size();
      in.keyAlternatives.insert(in.keyAlternatives.begin() + static_cast<ptrdiff_t>(at), keyRecord);
      if (!in.keyAttributes.insert(at <= in.keyAttributes.length() ? at : in.keyAttributes.length(),
                                   attribute)) {
        return kResultOutOfMemory;
      }
    }
    in.keyBuffer[in.keyCursor] = key;
    ++in.keyCursor;
    ++in.keyCount;
    // For keys "abd" with the cursor at 2 and the new key c, "d" is saved, c overwrites it, and
    // "d" is put back at 3. The count becomes 4 and the terminator goes to index 4.
    std::memcpy(in.keyBuffer + in.keyCursor, saved, rest * sizeof(char16_t));
    in.keyBuffer[in.keyCount] = 0;
    // The composition text has its own cursor, which may differ from the key cursor, so the key
    // can land at a different index there.
    const uint64_t at = in.compositionCursor <= in.compositionText.length()
                            ? in.compositionCursor
                            : in.compositionText.length();
    if (!in.compositionText.insert(at, key, 8)) return kResultOutOfMemory;
    in.compositionCursor = at + 1;
    in.compositionLength = in.compositionText.length();
    return kResultSuccess;
  }
  if (!in.compositionText.append(key)) return kResultOutOfMemory;
  in.keyBuffer[in.keyCount] = key;
  ++in.keyCount;
  in.keyBuffer[in.keyCount] = 0;
  in.keyCursor = in.keyCount;
  in.compositionLength = in.compositionText.length();
  in.compositionCursor = in.compositionLength;
  in.longInputFlag = in.keepSegmentation == 1 ? 1 : 0;
  in.compositionState = kCompositionTyping;
  if (withAlternatives) {
    in.keyAlternatives.push_back(keyRecord);
    if (!in.keyAttributes.append(attribute)) return kResultOutOfMemory;
  }
  return kResultSuccess;
}

EngineResult EngineSession::processConversionKey(KeyEvent* key, KeyInputResult* result) {
  InputRecord& in = input_;
  if (in.compositionState == kCompositionAccept) {
    in.keepSegmentation = 0;
    in.compositionState = kCompositionTyping;
  }
  // Leaves room for the new key and for the terminator written after it.
  if (in.keyCount + 1 > kInputBufferUnits - 1) return kResultBadArgument;
  if (in.compositionType == 2 || in.compositionType == 6) {
    in.compositionType = 1;
    std::memset(in.commitBuffer, 0, sizeof in.commitBuffer);
    if (in.commitCount != 0) {
      // When there are as many keys as composition units, the whole commit history is discarded;
      // otherwise only the newest record goes, and only if its kind is 1.
      if (in.keyCount == in.compositionLength) {
        std::memset(in.commitHistory, 0, sizeof in.commitHistory);
        in.commitCount = 0;
      } else if (in.commitHistory[in.commitCount - 1].kind == 1 &&
                 dropLastCommit() != kResultSuccess) {
        return kResultNotInitialised;
      }
    }
  }
  char16_t c = key->effectiveCharacter;
  const bool alternatives =
      isSentenceMode(compositionMode_) && (key->flags & kKeyFlagAmbiguous) != 0;
  uint8_t attribute = 0;
  const KeyMapIndexEntry* reference = nullptr;
  bool toneFailed = false;
  if (alternatives) {
    attribute = characterAttributes(c, nullptr) | kInputAttrAmbiguous;
    reference = engineCore_ != nullptr ? engineCore_->getKeyAlternatives(c, 0) : nullptr;
    if (reference == nullptr) return kResultFalse;
    // Typing inside the prefix breaks it up, so it no longer counts as one.
    if (in.prefixLength != 0 && in.keyCursor < in.prefixLength) in.prefixLength = 0;
    if (compositionMode_ == kModeZhuyinSentence && c == kToneKey) {
      if (in.keyCursor == in.keyCount) {
        // A mark already before the cursor is removed first, so pressing the tone key again
        // replaces it instead of adding a second. The tone state is carried over the deletion
        // because the lookup starts from it.
        if (in.keyCursor != 0 && isToneMark(in.keyBuffer[in.keyCursor - 1])) {
          const uint8_t tone = in.toneState;
          deleteKeys(1, 1);
          in.toneState = tone;
        }
        uint16_t mark = 0;
        const EngineResult looked =
            engineCore_->cjkBridgeLookup(&in, in.keyCursor, in.toneState, &mark);
        // Since mark starts at zero, a lookup that writes nothing gives tone 0, and the branch
        // below then types an ordinary character. A mark of 0x02CB gives tone 4 and is itself
        // stored as the key.
        in.toneState = toneNumberOfMark(mark);
        if (looked == kResultSuccess) {
          c = mark;
        } else {
          toneFailed = true;
        }
      }
      if (in.toneState == 0) {
        c = firstNonDigitOfKey(key->character);
        toneFailed = false;
      }
    }
  }
  // The lookup failed although a tone is set: no key is stored and only the composition state
  // changes.
  if (toneFailed) {
    in.compositionState = kCompositionReset;
  } else {
    bool appended = false;
    const EngineResult inserted = insertKey(c, alternatives, attribute, reference, &appended);
    if (inserted != kResultSuccess) return inserted;
    if (isSentenceMode(compositionMode_) && in.keyCount <= 20) in.keepSegmentation = 0;
    resetCandidateState();
    syncSegments();
  }
  if (isJapaneseMode(compositionMode_) && result != nullptr) applyJapaneseReading(result);
  return kResultSuccess;
}

// Reports to the caller what to show after a key: just the last unit if the reading equals the
// typed keys, otherwise the reading from its first difference on. The caller must pass a non-null
// result.
void EngineSession::applyJapaneseReading(KeyInputResult* result) {
  InputRecord& in = input_;
  if (engineCore_ != nullptr) engineCore_->buildKanaReading(&in);
  in.kanaReading[kInputBufferUnits - 1] = 0;
  // Here the keys are themselves the reading, so the comparison below finds no difference.
  if (compositionMode_ == kModeJapaneseKana) {
    std::memcpy(in.kanaReading, in.keyBuffer, sizeof in.kanaReading);
  } else {
    for (size_t i = 0; i < in.keyCount && in.kanaReading[i] != 0; ++i) {
      const char16_t unit = in.kanaReading[i];
      // Restores capitals the reading has lowered: for a typed K (0x4B) and a k (0x6B) in the
      // reading, the difference is 0x20 and K is put back.
      if (unit >= u'a' && unit <= u'z' && unit == in.keyBuffer[i] + 0x20) {
        in.kanaReading[i] = in.keyBuffer[i];
      }
    }
  }
  size_t readingLength = 0;
  while (readingLength < kInputBufferUnits - 1 && in.kanaReading[readingLength] != 0) {
    ++readingLength;
  }
  // Copied before replaceReading runs, because the old text is compared with the new reading
  // afterwards.
  char16_t saved[kInputBufferUnits] = {};
  const size_t savedLength = in.compositionText.length() < kInputBufferUnits - 1
                                 ? in.compositionText.length()
                                 : kInputBufferUnits - 1;
  if (savedLength != 0) {
    std::memcpy(saved, in.compositionText.data(), savedLength * sizeof(char16_t));
  }
  if (std::memcmp(in.kanaReading, in.keyBuffer, readingLength * sizeof(char16_t)) == 0) {
    result->text.clear();
    if (savedLength != 0) result->text.assign(saved + savedLength - 1, 1);
    return;
  }
  char16_t reading[kInputBufferUnits] = {};
  std::memcpy(reading, in.kanaReading, readingLength * sizeof(char16_t));
  replaceReading(result, 1, reading);
  setCompositionState(kCompositionReplacedByReading);
  result->compositionState = kCompositionReplacedByReading;
  if (result->consumed != 0) --result->consumed;
  // Skips the part that is already right. If the old text is "かka", the reading "かか" and the key
  // cursor 2, first becomes 1, a consumed count of 3 drops to 2 and only the second "か" is
  // reported.
  uint64_t first = 0;
  while (first < in.keyCursor && first < readingLength && saved[first] == reading[first]) ++first;
  // No difference within range means there is nothing to skip to, so the whole reading is
  // reported.
  if (first >= in.keyCursor || first >= readingLength) first = 0;
  result->consumed = result->consumed > first ? result->consumed - first : 0;
  result->text.assign(reading + first, readingLength - first);
}

// A full history refuses the record rather than pushing out the oldest. The text must be shorter
// than the buffer, so the cleared record keeps a terminator after it.
EngineResult EngineSession::pushCommitRecord(int32_t kind, const char16_t* text, uint64_t length,
                                             uint8_t count, uint8_t keyEntries) {
  if (text == nullptr || input_.commitCount >= kCommitHistoryCapacity) return kResultBadBuffer;
  if (length >= kInputBufferUnits) return kResultFalse;
  CommitRecord& record = input_.commitHistory[input_.commitCount];
  std::memset(&record, 0, sizeof record);
  std::memcpy(record.text, text, length * sizeof(char16_t));
  record.length = length;
  record.kind = kind;
  record.count = count;
  record.keyEntries = keyEntries;
  ++input_.commitCount;
  return kResultSuccess;
}

// The freed slot is cleared, so no text of a withdrawn commit stays behind the count.
EngineResult EngineSession::popCommitRecord() {
  if (input_.commitCount == 0) return kResultNotInitialised;
  --input_.commitCount;
  std::memset(&input_.commitHistory[input_.commitCount], 0, sizeof(CommitRecord));
  return kResultSuccess;
}
