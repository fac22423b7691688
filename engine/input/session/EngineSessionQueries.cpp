// What the command interface asks the session about the input: cursor, lengths, the composition
// and its attributes, the sentence start, the current word; the few setters beside them, the
// replacement of the whole text with few edits, and the debug dumps.
#include <cstring>
#include <vector>

#include "CharClass.h"
#include "TraceOutput.h"
#include "engine/core/ContextWordList.h"
#include "engine/dictionary/DictionaryManager.h"
#include "input/session/EngineSession.h"

namespace {

// dumpToken uses this as a number of char16_t units, not of bytes.
constexpr size_t kTraceTextBytes = 300;

// Looks at the first unit only, so "\r\n" counts through its "\r". The hasText test must come
// first, because the unit is read without a further check.
bool startsWithLineBreak(const Token* token) {
  if (token == nullptr || !token->hasText()) return false;
  const char16_t c = token->text().data()[0];
  return c == u'\n' || c == u'\r' || c == kLineSeparator;
}

}  // namespace

EngineResult EngineSession::getCursorPosition(uint64_t* out) const {
  if (out == nullptr) return kResultBadArgument;
  if (inputList_ == nullptr) return kResultNoManager;
  *out = inputList_->cursor();
  return kResultSuccess;
}

EngineResult EngineSession::getTextLength(uint64_t* out) const {
  if (out == nullptr) return kResultBadArgument;
  if (inputList_ == nullptr) return kResultNoManager;
  *out = inputList_->textLength();
  return kResultSuccess;
}

// In the Japanese modes the position is counted in keys, in all others in units of the
// composition. getCompositionLength makes the same choice, so the two answers always fit together.
EngineResult EngineSession::getCompositionCursor(uint64_t* out) const {
  if (out == nullptr) return kResultBadArgument;
  *out = isJapaneseMode(compositionMode_) ? input_.keyCursor : input_.compositionCursor;
  return kResultSuccess;
}

EngineResult EngineSession::getCompositionLength(uint64_t* out) const {
  if (out == nullptr) return kResultBadArgument;
  *out = isJapaneseMode(compositionMode_) ? input_.keyCount : input_.compositionLength;
  return kResultSuccess;
}

// What the composition holds beyond its keys: a length of 7 with 5 keys gives 2.
EngineResult EngineSession::getPrefixLength(uint64_t* out) const {
  if (out == nullptr) return kResultBadArgument;
  *out = input_.compositionLength - input_.keyCount;
  return kResultSuccess;
}

// Adds the stored prefix length to the same difference getPrefixLength reports: length 7, 5 keys
// and a prefix of 3 give 5. The difference is cut to 32 bits before the sum.
EngineResult EngineSession::getConvertedLength(uint64_t* out) const {
  if (out == nullptr) return kResultBadArgument;
  const uint32_t difference = static_cast<uint32_t>(input_.compositionLength - input_.keyCount);
  *out = input_.prefixLength + difference;
  return kResultSuccess;
}

// Reads the key that replaceKeyBeforeCursor would overwrite, within the same bounds. A 0 means
// that there is no such key.
char16_t EngineSession::keyBeforeCursor() const {
  if (input_.keyCursor == 0 || input_.keyCursor >= kInputBufferUnits) return 0;
  return input_.keyBuffer[input_.keyCursor - 1];
}

// Without a core the answer is kResultFalse, not kResultNoManager as in most queries here, and the
// output is left untouched.
EngineResult EngineSession::currentLanguageId(uint8_t* out) {
  if (out == nullptr) return kResultBadArgument;
  if (engineCore_ == nullptr) return kResultFalse;
  *out = engineCore_->currentLanguageId();
  return kResultSuccess;
}

bool EngineSession::usesWideSpacing() {
  const LocaleRecord* record = localeRegistry_ != nullptr
                                   ? localeRegistry_->findByLanguageTag(currentLanguageTag())
                                   : nullptr;
  // A missing registry or an unknown language counts as wide spacing; only a record of version 3
  // or lower says no.
  return record == nullptr || record->version > 3;
}

// Word-like context nodes from the cursor's back to the last sentence end.
uint64_t EngineSession::contextWordCount() const {
  uint64_t count = 0;
  for (const TokenNode* n = contextCursorNode(); n != nullptr; n = n->previous()) {
    const uint8_t kind = n->kind();
    // The stopping node is not counted, and spaces and punctuation are passed over without ending
    // the walk. For "Hi. how are" the answer is 2; with the cursor on the sentence end itself it
    // is 0.
    if (kind == kTokenBoundary || kind == kTokenSentenceEnd) break;
    if (kind == kTokenWord || kind == kTokenAbbreviation || kind == kTokenCjkRun ||
        kind == kTokenEmoji || kind == kTokenJapaneseRun || kind == kTokenComposition) {
      ++count;
    }
  }
  return count;
}

// Each missing piece, from the list down to the token at the cursor, counts as a sentence start,
// so an empty or not yet analysed input answers true.
bool EngineSession::isSentenceStart() {
  if (inputList_ == nullptr || inputList_->isEmpty() || context_ == nullptr) return true;
  if (context_->currentPosition().node == nullptr) return true;
  const TokenNode* node = contextCursorNode();
  if (node == nullptr || node->token() == nullptr) return true;
  if (node->kind() == kTokenSentenceEnd && startsWithLineBreak(node->token())) return true;
  // Spaces do not count, so "Hi. " is a sentence start while "Hi. how" is not.
  return contextWordCount() == 0;
}

// Gives the marked range relative to the start of the composition. An empty composition succeeds
// with 0, 0 and flag 1 before list or context are looked at; the failures after that leave the
// outputs unwritten.
EngineResult EngineSession::getMarkedRange(uint64_t* start, uint64_t* end, uint8_t* flag,
                                           uint32_t mode) {
  if (start == nullptr || end == nullptr || flag == nullptr) return kResultBadArgument;
  if (composition_.length() == 0) {
    *start = *end = 0;
    *flag = 1;
    return kResultSuccess;
  }
  if (inputList_ == nullptr || inputList_->isEmpty() || context_ == nullptr) {
    return kResultNotInitialised;
  }
  MarkedRange range;
  const EngineResult result = context_->describeRange(&range, mode);
  if (result != kResultSuccess) return result;
  // Context offsets to composition offsets. The list keeps no pending edit, so the end is the
  // part typed so far. A word reaching back before the composition starts at 0, never wraps.
  const uint64_t base = context_->rangeStart().offset;
  // With a context base of 10 and a composition starting at 12, offset 4 is text position 14 and
  // gives 2. Offset 1 is position 11, before the composition, and gives 0 where the unsigned
  // subtraction would wrap.
  auto relative = [&](uint64_t offset) {
    const uint64_t at = base + offset;
    return at > composition_.start() ? at - composition_.start() : 0;
  };
  *start = relative(range.start);
  *end = relative(range.alternativeEnd);
  *flag = range.flag;
  return kResultSuccess;
}

// Both outputs are set to 0 before the list and the context are checked, so failures from there on
// leave defined values. The flag becomes 1 if the node's text contains an emoji.
EngineResult EngineSession::getMarkedSpan(uint64_t* out, uint32_t mode, uint8_t* flag) {
  if (out == nullptr || flag == nullptr) return kResultBadArgument;
  *out = 0;
  *flag = 0;
  if (inputList_ == nullptr || inputList_->isEmpty() || context_ == nullptr) {
    return kResultNotInitialised;
  }
  MarkedRange range;
  const EngineResult result = context_->describeRange(&range, mode);
  if (result != kResultSuccess) return result;
  *out = range.span;
  const Token* token = range.node != nullptr ? range.node->token() : nullptr;
  if (token != nullptr && token->hasText()) {
    const char16_t* units = token->text().data();
    // Tests one UTF-16 unit at a time, without joining surrogate pairs; a single hit is enough.
    for (size_t i = 0; i < token->textLength(); ++i) {
      if (unicodeIsEmoji(units[i])) *flag = 1;
    }
  }
  return kResultSuccess;
}

bool EngineSession::currentTokenHasWordId() const {
  const TokenNode* node = contextCursorNode();
  return node != nullptr && node->token() != nullptr && node->token()->wordId() != 0;
}

// kResultFalse has one meaning: the word's count was found and is not above kRecentWordCount.
// Whatever cannot be found out, from a missing token to a failed count, answers success, so
// callers must not read success as proof that the word is known.
EngineResult EngineSession::checkCurrentWordRecord() {
  const TokenNode* node = inputList_ != nullptr ? inputList_->current() : nullptr;
  const Token* token = node != nullptr ? node->token() : nullptr;
  if (token == nullptr || !token->hasText() || engineCore_ == nullptr) return kResultSuccess;
  WordId word = token->wordId();
  // An id already on the token is used first. One found from the text serves only this check and
  // is not written back to the token.
  if (word == 0 && lookupWordIdFromText(&word, token->text()) != kResultSuccess) {
    return kResultSuccess;
  }
  DictionaryManager* manager = engineCore_->dictionaryManager();
  uint32_t count = 0;
  if (word == 0 || manager == nullptr || manager->getWordCount(word, &count) != kResultSuccess) {
    return kResultSuccess;
  }
  return count > kRecentWordCount ? kResultSuccess : kResultFalse;
}

bool EngineSession::setCurrentNodeFlag(uint32_t flag) {
  TokenNode* node = inputList_ != nullptr ? inputList_->current() : nullptr;
  // A node outside these word languages is left unflagged, and the answer is still true. The null
  // test must stay below, since this one does not promise a node that can be flagged.
  if (!isWordLanguageAOrI(node)) return true;
  if (node == nullptr) return false;
  node->setFlag(flag);
  return true;
}

// Any current node that is not an emoji, or none at all, gives 0 with success, so 0 is the answer
// for "no emoji here".
EngineResult EngineSession::emojiTokenLength(uint64_t* out) const {
  if (out == nullptr) return kResultBadArgument;
  if (inputList_ == nullptr) return kResultNoManager;
  const TokenNode* node = inputList_->current();
  *out = node != nullptr && node->kind() == kTokenEmoji ? node->length() : 0;
  return kResultSuccess;
}

EngineResult EngineSession::getTextUpToCursor(WideString* out) const {
  if (out == nullptr) return kResultBadArgument;
  if (inputList_ == nullptr) return kResultNoManager;
  out->clear();
  TokenNode* node = inputList_->current();
  if (node == nullptr) return kResultSuccess;
  const EngineResult result = inputList_->collectText(out, true, kTokenLineBreak, node);
  if (result != kResultSuccess) return result;
  // The current token contributes only its part before the cursor: "hello" with offset 3 adds
  // "hel". At offset 0 nothing is added.
  if (node->token() != nullptr && inputList_->offsetInToken() != 0 &&
      !out->append(node->token()->text().data(), inputList_->offsetInToken())) {
    return kResultOutOfMemory;
  }
  return kResultSuccess;
}

EngineResult EngineSession::getInputText(WideString* out) const {
  if (out == nullptr) return kResultBadArgument;
  if (inputList_ == nullptr) return kResultNoManager;
  out->clear();
  // Makes the same call as getTextUpToCursor but with no node to stop at, which gives the whole
  // text. replaceText compares against this result.
  return inputList_->collectText(out, true, kTokenLineBreak, nullptr);
}

// A missing list is no error here: the result is success with a null node, so the caller has to
// test the node.
EngineResult EngineSession::getCurrentNode(TokenNode** out) const {
  if (out == nullptr) return kResultBadArgument;
  *out = inputList_ != nullptr ? inputList_->current() : nullptr;
  return kResultSuccess;
}

bool EngineSession::isCurrentNodeWordLanguage() {
  return inputList_ != nullptr && isWordLanguageAOrI(inputList_->current());
}

// Only a token of exactly one unit can match; a longer one that begins with the character does
// not.
bool EngineSession::nextTokenIs(char16_t character) const {
  const TokenNode* node = context_ != nullptr ? context_->currentPosition().node : nullptr;
  const TokenNode* next = node != nullptr ? node->next() : nullptr;
  return next != nullptr && next->length() == 1 && next->token()->text().data()[0] == character;
}

// Answers the questions set in requestMask by setting bits in answeredMask. Since context and
// composition may be rebuilt on the way, this is not a plain read. A failed rebuild returns at
// once, with only the bits answered so far. The list must exist, and for the word and sentence
// questions the context too.
EngineResult EngineSession::getInputState(InputStateRecord* record) {
  if (record == nullptr) return kResultBadArgument;
  record->answeredMask = 0;
  record->markedOffset = 0;
  const uint32_t asked = record->requestMask;
  // A bit is set only if it was asked and holds, so a bit missing from the answer means either
  // "no" or "not asked"; the caller has to compare with its own request.
  auto answer = [&](uint32_t bit, bool holds) {
    if ((asked & bit) != 0 && holds) record->answeredMask |= bit;
  };
  // The context is rebuilt first if it has no position, then the composition, and only then does
  // describeWord read both. A composition with the ambiguous flag is not rebuilt.
  if ((asked & kStateWord) != 0) {
    if (context_->currentPosition().node == nullptr) {
      const EngineResult rebuilt = rebuildCursorContext();
      if (rebuilt != kResultSuccess) return rebuilt;
    }
    if (composition_.hasAmbiguousFlag() == 0) {
      const EngineResult rebuilt = rebuildComposition();
      if (rebuilt != kResultSuccess) return rebuilt;
    }
    answer(kStateWord, describeWord(record) == kResultSuccess);
  }
  if ((asked & kStateAtTextEnd) != 0) {
    uint8_t atEnd = 0;
    answer(kStateAtTextEnd, inputList_->isCursorAtTextEnd(&atEnd) == kResultSuccess && atEnd != 0);
  }
  if ((asked & kStateSentenceStart) != 0) {
    // Repeated from the word question because that one may not have been asked. If it was and the
    // context has a position by now, nothing is rebuilt twice.
    if (context_->currentPosition().node == nullptr) {
      const EngineResult rebuilt = rebuildCursorContext();
      if (rebuilt != kResultSuccess) return rebuilt;
    }
    answer(kStateSentenceStart, isSentenceStart());
  }
  answer(kStateHasText, !inputList_->isEmpty());
  answer(kStateAmbiguous, composition_.hasAmbiguousFlag() != 0);
  answer(kStatePunctuation, composition_.hasPunctuationFlag() != 0);
  answer(kStateUppercase, composition_.hasUppercaseFlag() != 0);
  answer(kStateSuggested, composition_.hasSuggestedFlag() != 0);
  // Cursor and composition are values, not yes-or-no questions, so their bits are set whenever
  // they are asked.
  if ((asked & kStateCursor) != 0) {
    record->cursor = inputList_->cursor();
    record->textLength = inputList_->textLength();
    record->answeredMask |= kStateCursor;
  }
  if ((asked & kStateComposition) != 0) {
    // The results can be ignored: these three getters fail only for a null output.
    getCompositionCursor(&record->compositionCursor);
    getCompositionLength(&record->compositionLength);
    getConvertedLength(&record->convertedLength);
    record->answeredMask |= kStateComposition;
  }
  return kResultSuccess;
}

// Fills the record with the composition's text, its attributes and one key code per unit, so that
// index i means the same unit in all three. An empty composition succeeds with everything empty.
EngineResult EngineSession::describeWord(InputStateRecord* record) {
  const size_t length = composition_.length();
  record->markedOffset = 0;
  record->markedStart = 0;
  record->attributes.clear();
  // The key codes start as a copy of the text only to get the right length; the loop below
  // overwrites every unit.
  if (!record->wordText.assign(composition_.text()) ||
      !record->keyCodes.assign(composition_.text())) {
    return kResultOutOfMemory;
  }
  if (length == 0) return kResultSuccess;
  const TokenNode* node = inputList_->current();
  // In these word languages a node that is no emoji and whose state is not beyond kWordStateLeft
  // is described as empty. That is still a success, so getInputState sets the word bit with an
  // empty text.
  if (isWordLanguageAOrI(node) && node != nullptr && node->kind() != kTokenEmoji &&
      node->state() <= kWordStateLeft) {
    record->wordText.clear();
    record->keyCodes.clear();
    return kResultSuccess;
  }
  if (!record->attributes.assign(composition_.attributes())) return kResultOutOfMemory;
  // Has to come before the loop, which reads the key records.
  syncKeyReferences();
  for (size_t i = 0; i < length; ++i) {
    const uint8_t attribute = composition_.attribute(i);
    // There may be fewer key records than text units; a unit without a record gets no key.
    const KeyMapIndexEntry* key =
        i < composition_.keyRecords().size() ? composition_.keyRecordAt(i) : nullptr;
    // Stays in place for a unit that has no key or neither of the two attributes. If both
    // attributes are set, the key code wins over the group.
    char16_t code = 0xFFFF;
    if (key != nullptr && (attribute & kInputAttrKeyCode) != 0) {
      code = static_cast<char16_t>(key->keyCode);
    } else if (key != nullptr && (attribute & kInputAttrKeyGroup) != 0) {
      code = static_cast<char16_t>(key->group);
    }
    *record->keyCodes.pointerAt(i) = code;
  }
  // Cursor position inside the composition: cursor 15 with a start of 12 gives 3.
  record->markedOffset = inputList_->cursor() - composition_.start();
  if (context_->currentPosition().node != nullptr) {
    uint64_t end = 0;
    uint8_t flag = 0;
    // Only the start is kept; end and flag are there because getMarkedRange insists on all three
    // outputs.
    getMarkedRange(&record->markedStart, &end, &flag, 0);
  }
  return kResultSuccess;
}

// The value is stored before the core is checked, so it holds even when kResultNoManager is
// returned. Only 1 loads the intents; any other value clears them.
EngineResult EngineSession::setIntentsEnabled(uint32_t value) {
  intentsEnabled_ = value;
  if (engineCore_ == nullptr) return kResultNoManager;
  if (value == 1) return engineCore_->loadIntents();
  engineCore_->clearIntents();
  return kResultSuccess;
}

EngineResult EngineSession::setLanguageOption(uint32_t value) {
  languageOption_ = value;
  if (engineCore_ == nullptr) return kResultNoManager;
  return engineCore_->setLanguageOption(value);
}

// Unlike setLanguageOption, this keeps nothing in the session, so without a core the value is
// lost.
EngineResult EngineSession::setCjkInputOption(uint32_t value) {
  if (engineCore_ == nullptr) return kResultNoManager;
  return engineCore_->setCjkInputOption(value);
}

EngineResult EngineSession::collectContextWords(ContextWordList* words) {
  if (words == nullptr) return kResultBadArgument;
  // Emptied before the core is checked, so a caller that ignores the failure does not see the
  // words of an earlier call.
  words->words.clear();
  if (engineCore_ == nullptr) return kResultNoManager;
  return engineCore_->collectContextWords(contextCursorNode(), words, 0);
}

EngineResult EngineSession::learnForIntentsA(TokenNode* node) {
  if (engineCore_ == nullptr) return kResultNoManager;
  return engineCore_->learnForIntentsA(node);
}

EngineResult EngineSession::learnForIntentsB(TokenNode* node, uint8_t option) {
  if (engineCore_ == nullptr) return kResultNoManager;
  return engineCore_->learnForIntentsB(node, option);
}

// Refreshes only when there is no cursor node, so an existing position is reused as it is. Callers
// that need a new one must reset the context cursor first.
EngineResult EngineSession::locateContextCursorWord() {
  if (contextCursorNode() != nullptr) return kResultSuccess;
  return refreshContext();
}

EngineResult EngineSession::analyzeCurrentWord() {
  if (intentsEnabled_ == 0) return kResultBadBuffer;
  if (context_ == nullptr) return kResultSuccess;
  const EngineResult located = locateContextCursorWord();
  if (located != kResultSuccess) return located;
  const TextPosition& cursor = context_->cursorWord();
  // At offset 0 the cursor stands before the node and has nothing of it behind it, so there is
  // nothing to analyse.
  if (cursor.node == nullptr || cursor.offsetInToken == 0) return kResultSuccess;
  if (engineCore_ == nullptr) return kResultNoManager;
  // Passes option 1, where learnWordAtCursor passes 0 for the same call.
  return engineCore_->learnForIntentsB(cursor.node, 1);
}

// The output is set to 0 at the start, so each early return with success means a neutral 0 and not
// an unset value.
EngineResult EngineSession::learnForIntentsC(double* sentiment) {
  if (sentiment == nullptr) return kResultBadArgument;
  *sentiment = 0;
  if (context_ == nullptr) return kResultSuccess;
  const EngineResult located = locateContextCursorWord();
  if (located != kResultSuccess) return located;
  TokenNode* node = contextCursorNode();
  // The second test also protects the step back below: from here on previous() gives a node. A
  // text of one node therefore keeps the 0.
  if (node == nullptr || node->previous() == nullptr) return kResultSuccess;
  // A word still being typed has not been analysed yet: the separator before it closes the
  // words that have.
  if (!closesWord(node->kind())) node = node->previous();
  if (engineCore_ == nullptr) return kResultNoManager;
  return engineCore_->learnForIntentsC(node, sentiment);
}

EngineResult EngineSession::loadIntentsWithOptions(const char* folder,
                                                   const char* dictionaryVersion,
                                                   const char* fileVersion, uint8_t compiledOnly) {
  // Demands exactly 1, the value for which setIntentsEnabled loads the intents, while
  // analyzeCurrentWord refuses only 0.
  if (intentsEnabled_ != 1) return kResultNotInitialised;
  if (engineCore_ == nullptr) return kResultNoManager;
  return engineCore_->loadIntentsWithOptions(folder, dictionaryVersion, fileVersion, compiledOnly);
}

EngineResult EngineSession::matchCase(char16_t* text) {
  if (engineCore_ == nullptr) return kResultNoManager;
  return engineCore_->matchCase(text);
}

// Learns from first through stop, both included; passing the same node twice learns just that one,
// as finishCurrentWord does. If stop is null or does not come after first, the walk runs to the
// end of the list. A null first learns nothing and succeeds.
EngineResult EngineSession::learnTokensUpTo(TokenNode* first, TokenNode* stop) {
  if (engineCore_ == nullptr) return kResultNoManager;
  for (TokenNode* n = first; n != nullptr; n = n->next()) {
    const EngineResult result = engineCore_->learnCommittedWord(n);
    if (result != kResultSuccess) return result;
    if (n == stop) break;
  }
  return kResultSuccess;
}

// Asks only right after a single mark has been typed: the current node must be punctuation of one
// unit with the cursor directly behind it. Either neighbour handed to joinsWord may be null at the
// edge of the text.
bool EngineSession::typedPunctuationJoinsWord() {
  const TokenNode* node = inputList_ != nullptr ? inputList_->current() : nullptr;
  if (context_ == nullptr || node == nullptr || node->kind() != kTokenPunctuation ||
      node->token() == nullptr || node->length() != 1 || inputList_->offsetInToken() != 1) {
    return false;
  }
  return context_->joinsWord(node->previous(), node->next(), localeLanguageTag(),
                             node->token()->unitAt(0), 1);
}

// Closes the word at the cursor: marks it in the context, has it learned, marks it in the typed
// list and resets the composition. With how at 1 every kind becomes processed; otherwise the node
// becomes closed, except punctuation, which keeps its state.
EngineResult EngineSession::finishCurrentWord(uint32_t how) {
  auto mark = [how](TokenNode* node) {
    if (how == 1) {
      node->setState(kWordStateProcessed);
    } else if (node->kind() != kTokenPunctuation) {
      node->setState(kWordStateClosed);
    }
  };
  if (inputList_ == nullptr || inputList_->current() == nullptr) {
    composition_.reset();
    return kResultSuccess;
  }
  // A cursor inside a token cuts it first. Without the cut, the single node marked below would
  // cover text on both sides of the cursor.
  const bool split = inputList_->offsetInToken() != inputList_->current()->length();
  if (split) inputList_->splitAtCursor();
  // The core learns the context's word at the cursor: its kinds are the context's, not the
  // typed list's (a line break there is a sentence end, a CJK run one word).
  TokenNode* contextNode = contextCursorNode();
  if (contextNode != nullptr) {
    mark(contextNode);
    // Passing the node as both ends learns exactly this one. If that fails, the typed node stays
    // unmarked and the composition is kept, though the context node already has its new state.
    const EngineResult learned = learnTokensUpTo(contextNode, contextNode);
    if (learned != kResultSuccess) return learned;
  }
  if (inputList_->current() != nullptr) mark(inputList_->current());
  composition_.reset();
  return kResultSuccess;
}

// Asks the core for a token's WordId and stores it on the token. Nodes that are not asked about
// count as success; a failed lookup is returned as it is, so callers must decide themselves
// whether kResultNotFound matters.
EngineResult EngineSession::lookupNodeWordId(TokenNode* node, uint32_t mode) {
  if (node == nullptr || node->token() == nullptr || engineCore_ == nullptr) {
    return kResultSuccess;
  }
  Token* token = node->token();
  const uint8_t kind = token->kind();
  // Punctuation, boundaries and sentence ends are looked up in every mode, even if they already
  // have an id. A word is looked up only in mode 2 and only while its id is 0.
  const bool asked = kind == kTokenPunctuation || kind == kTokenBoundary ||
                     kind == kTokenSentenceEnd ||
                     (kind == kTokenWord && mode == 2 && token->wordId() == 0);
  const size_t length = token->textLength();
  if (!asked || length == 0 || length > kInputBufferUnits - 1) return kResultSuccess;
  WordId id = 0;
  const EngineResult result = engineCore_->lookupWordIdFromText(&id, &token->text(), 0);
  // An id of 0 means none, so it never replaces the one the token has.
  if (result == kResultSuccess && id != 0) token->setWordId(id);
  return result;
}

// --- Replacing the whole text.

// Makes the input text equal to `to` by edits between offset and offset + n (the old middle
// `from`). The edits follow a longest common subsequence while its table stays within
// kMaxEditTableCells; a larger middle is replaced whole.
EngineResult EngineSession::replaceTextByEdits(const char16_t* from, size_t n, const char16_t* to,
                                               size_t m, uint64_t offset) {
  // Adds one unit at an absolute text position. kResultNotInitialised from placing the cursor does
  // not stop the edit; any other failure does.
  auto insertAt = [&](uint64_t at, char16_t unit) {
    const EngineResult moved = inputList_->placeCursorAt(at);
    if (moved != kResultSuccess && moved != kResultNotInitialised) return moved;
    return inputList_->addCharacter(unit, 0, nullptr, 0, -1);
  };
  auto deleteAt = [&](uint64_t at) {
    const EngineResult moved = inputList_->placeCursorAt(at);
    if (moved != kResultSuccess && moved != kResultNotInitialised) return moved;
    return inputList_->deleteAfter(1);
  };
  EngineResult result = kResultSuccess;
  if ((n + 1) * (m + 1) > kMaxEditTableCells) {
    // Each deletion pulls the rest of the text forward, so the same offset serves for all of them.
    for (size_t k = n; k > 0 && result == kResultSuccess; --k) result = deleteAt(offset);
    // Goes backwards because each insertion pushes the earlier ones on: for "ab", first "b" and
    // then "a" is put at the same offset.
    for (size_t k = m; k > 0 && result == kResultSuccess; --k) {
      result = insertAt(offset, to[k - 1]);
    }
    return result;
  }
  std::vector<uint32_t> table;
  table.resize((n + 1) * (m + 1), 0);
  // The table is stored row by row with m + 1 cells in each: with m = 2, cell(2, 1) is entry 2 * 3
  // + 1 = 7.
  auto cell = [&](size_t i, size_t j) -> uint32_t& { return table[i * (m + 1) + j]; };
  for (size_t i = 1; i <= n; ++i) {
    for (size_t j = 1; j <= m; ++j) {
      // cell(i, j) is the length of the longest common subsequence of the first i old and the
      // first j new units. Row 0 and column 0 stay 0 from the resize, which is why both loops
      // start at 1.
      cell(i, j) = from[i - 1] == to[j - 1]
                       ? cell(i - 1, j - 1) + 1
                       : (cell(i - 1, j) > cell(i, j - 1) ? cell(i - 1, j) : cell(i, j - 1));
    }
  }
  size_t i = n;
  size_t j = m;
  // Works from the back, so no edit shifts the first i old units, which are still untouched. From
  // "abc" to "xbd": "c" is deleted at 2, "d" inserted at 2, "b" kept and "a" deleted at 0; the
  // loop after this one then inserts "x" at 0. If both directions are equally good, the deletion
  // goes first.
  while (i > 0 && j > 0 && result == kResultSuccess) {
    if (from[i - 1] == to[j - 1]) {
      --i;
      --j;
    } else if (cell(i - 1, j) < cell(i, j - 1)) {
      result = insertAt(offset + i, to[j - 1]);
      --j;
    } else {
      result = deleteAt(offset + i - 1);
      --i;
    }
  }
  // At most one of these two loops has work, because the walk above ends when one side is used up.
  // Both edit at the fixed offset: deletions pull the next old unit there, and the new units
  // arrive last to first.
  for (; i > 0 && result == kResultSuccess; --i) result = deleteAt(offset);
  for (; j > 0 && result == kResultSuccess; --j) result = insertAt(offset, to[j - 1]);
  return result;
}

// Position is the cursor's place in the new text; one beyond its end is refused before anything is
// changed. Only the part between the common beginning and the common end is edited, so tokens
// outside it need no retyping.
EngineResult EngineSession::replaceText(const WideString& text, uint64_t position, uint32_t mark) {
  if (text.length() < position) return kResultNotInitialised;
  if (inputList_ == nullptr) return kResultNoManager;
  WideString current;
  EngineResult result = getInputText(&current);
  if (result != kResultSuccess) return result;
  // An empty string may have no data pointer, and the pointers are advanced by prefix below, so an
  // empty literal takes its place.
  const char16_t* s = current.data() != nullptr ? current.data() : u"";
  const char16_t* t = text.data() != nullptr ? text.data() : u"";
  size_t n = current.length();
  size_t m = text.length();
  size_t prefix = 0;
  while (prefix < n && prefix < m && s[prefix] == t[prefix]) ++prefix;
  // Stopping at prefix keeps the two common parts from overlapping. From "aa" to "aaa" the prefix
  // takes 2 units, the old side has none left, and one "a" is inserted at 2.
  while (n > prefix && m > prefix && s[n - 1] == t[m - 1]) {
    --n;
    --m;
  }
  result = replaceTextByEdits(s + prefix, n - prefix, t + prefix, m - prefix, prefix);
  // Done even if an edit failed: the text may be partly changed by then, and the old composition
  // and context position no longer fit it.
  composition_.reset();
  resetContextCursor();
  // The length is checked again because it is the list's own length that limits the cursor.
  if (result == kResultSuccess && position <= inputList_->textLength()) {
    result = setCursorPosition(position);
  }
  TokenNode* node = inputList_->nodeAtCursor();
  if (mark != 0 && node != nullptr) {
    // The two tokens before the cursor's node carry the mark beside their WordId.
    TokenNode* before = node->previous();
    for (int k = 0; k < 2 && before != nullptr; ++k, before = before->previous()) {
      if (before->token() != nullptr) before->token()->setRefreshFlag(1);
    }
  }
  // The intents start over with the node at the cursor, whether or not the edits succeeded; their
  // answer does not affect the result.
  if (engineCore_ != nullptr) {
    engineCore_->resetIntents();
    engineCore_->learnForIntentsA(node);
  }
  return result;
}

// --- Debug output.

EngineResult EngineSession::dumpToken(const Token* token, int32_t index) {
  if (token == nullptr) return kResultMissingObject;
  // Writes the line in three pieces, with the text between the bars. A token of 5 units, kind 1
  // and no WordId at index 0 begins "0: L05 T01 D0x00000000 |".
  EngineResult result =
      traceFormat("%d: L%02d T%02d D0x%08X |", index, static_cast<int>(token->textLength()),
                  static_cast<int>(token->kind()), token->wordId());
  if (result != kResultSuccess) return result;
  // Zero-filled because the whole buffer length is handed to traceWide, however short the text is.
  char16_t visible[kTraceTextBytes] = {};
  token->escapeForDump(visible, kTraceTextBytes);
  result = traceWide(visible, kTraceTextBytes);
  if (result != kResultSuccess) return result;
  return traceLine("|", 1);
}

// Traces the cursor and length, then up to three context tokens and the offset in the last one.
// List and context must exist; with an empty context only the first line is written.
EngineResult EngineSession::cursorLine() {
  EngineResult result = traceLineFormat("EC%d EL%d", static_cast<int>(inputList_->cursor()),
                                        static_cast<int>(inputList_->textLength()));
  if (result != kResultSuccess || context_->isEmpty()) return result;
  const TokenNode* nodes[3] = {contextCursorNode(), nullptr, nullptr};
  for (int i = 1; i < 3 && nodes[i - 1] != nullptr; ++i) nodes[i] = nodes[i - 1]->previous();
  // Runs from 2 down to 0 so that the tokens appear in reading order, with the one at the cursor
  // last as number 0. Places left empty by a short text are skipped.
  for (int i = 2; i >= 0 && result == kResultSuccess; --i) {
    if (nodes[i] != nullptr) result = dumpToken(nodes[i]->token(), i);
  }
  if (result != kResultSuccess) return result;
  return traceLineFormat("0: Of%d LC%d", static_cast<int>(context_->cursorOffset()),
                         static_cast<int>(contextWordCount()));
}

// Without a composition all four values stay -1. If only the marked range cannot be had, the
// offset is real and the other three are -1.
EngineResult EngineSession::compositionRangeLine() {
  long long offset = -1;
  long long start = -1;
  long long end = -1;
  long long flag = -1;
  if (composition_.length() != 0) {
    offset = static_cast<long long>(inputList_->cursor() - composition_.start());
    uint64_t s = 0;
    uint64_t e = 0;
    uint8_t f = 0;
    if (getMarkedRange(&s, &e, &f, 0) == kResultSuccess) {
      start = static_cast<long long>(s);
      end = static_cast<long long>(e);
      flag = f != 0 ? 1 : 0;
    }
  }
  return traceLineFormat("Cr: O%lld, S%lld, E%lld, F%lld", offset, start, end, flag);
}

EngineResult EngineSession::dump(uint32_t type) { return dumpDebugState(type); }

EngineResult EngineSession::dumpAll() {
  EngineResult result = kResultSuccess;
  // The types are dumped in this order, and the first failure ends the series and is returned.
  for (uint32_t type : {64u, 8u, 16u, 32u}) {
    result = dump(type);
    if (result != kResultSuccess) break;
  }
  return result;
}

EngineResult EngineSession::traceText(const char* text, uint32_t level) {
  // The printer is checked before the text, so without a printer even a null text answers
  // kResultNoHandler. The trace level changes only once both checks have passed, and it is not set
  // back here.
  if (checkTracePrinter() != kResultSuccess) return kResultNoHandler;
  if (text == nullptr) return kResultBadArgument;
  setTraceLevel(level);
  return traceWrite(text, std::strlen(text));
}
