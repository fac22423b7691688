// The rebuild of the text context from the typed input, and the joining rules that decide which
// punctuation belongs to a word.
#include <algorithm>

#include "CharClass.h"
#include "EngineAllocation.h"
#include "input/TextContext.h"

namespace {

// The one character that joinsWord refuses outright for a Korean tag, before the locale records
// are asked.
constexpr char16_t kApostrophe = u'\'';

// Korean text uses the apostrophe only as a quotation mark, whatever the records say.
bool isKoreanTag(const char16_t* tag) {
  // A null tag means the registry's current record is in use; it never counts as Korean here, even
  // if that record is for Korean.
  if (tag == nullptr) return false;
  // Case is folded for A to Z, so "korKR" matches. A shorter tag fails at its terminator, which
  // differs from the letter expected there, so the loop never reads past the end, and tag[5] is
  // read only after five matches.
  const char16_t korean[] = u"korkr";
  for (size_t i = 0; i < 5; ++i) {
    char16_t unit = tag[i];
    if (unit >= u'A' && unit <= u'Z') unit = static_cast<char16_t>(unit + (u'a' - u'A'));
    if (unit != korean[i]) return false;
  }
  return tag[5] == 0;
}

// Word-internal punctuation (an apostrophe, a hyphen) joins a word: before another word, when it
// may also start or end one, or when it repeats two units back (e.g.); at the end of the text it
// joins while typing, and while learning only by that repetition.
bool internalJoins(uint32_t bits, const WideString& word, char16_t ch, uint8_t next,
                   uint32_t option) {
  // For "e.g" and a new period, the last period is at index 1 and the length is 3, so the distance
  // is 2 and the mark counts as repeated. A first period after "eg" gives -1 and does not.
  const bool repeated =
      (bits & kLocaleRepeatedMark) != 0 && distanceFromLastOccurrence(word, ch) == 2;
  // kTokenCleared stands for no next token. Callers also pass it when they choose to ignore the
  // text that follows, so this branch covers a mark being typed in the middle of a text too.
  if (next == kTokenCleared) {
    if (option == kContextOptionTyping) return true;
    return option == kContextOptionLearning && repeated;
  }
  // Reached when something does follow. Before a space, a mark without the prefix or suffix
  // property joins only by repetition, so the hyphen in "well- " stays out of the word while the
  // one in "well-known" goes in.
  return next == kTokenWord || (bits & (kLocaleWordPrefix | kLocaleWordSuffix)) != 0 || repeated;
}

}  // namespace

int64_t distanceFromLastOccurrence(const WideString& text, char16_t ch) {
  const int32_t index = text.findLastChar(ch, 0);
  // -1 cannot be mistaken for a distance: a match in the last unit already gives 1, and larger
  // values lie further back.
  if (index < 0) return -1;
  return static_cast<int64_t>(text.length()) - index;
}

const LocaleCharacterEntry* TextContext::characterEntry(const char16_t* languageTag,
                                                        char16_t ch) const {
  // Without a registry there is no entry, properties then gives 0, and both joinsWord and
  // addPunctuation treat the mark as plain punctuation instead of failing.
  if (locales_ == nullptr) return nullptr;
  return languageTag != nullptr ? locales_->findCharacterEntry(languageTag, ch)
                                : locales_->findCurrentCharacterEntry(ch);
}

uint32_t TextContext::properties(const char16_t* languageTag, char16_t ch) const {
  const LocaleCharacterEntry* entry = characterEntry(languageTag, ch);
  return entry != nullptr ? entry->properties : 0;
}

// The word is looked up in the current record, even where the caller works with a language tag.
// Callers ask before they append the new period, so the text looked up lacks that period.
bool TextContext::isAbbreviation(const Token& word) const {
  return locales_ != nullptr && word.hasText() &&
         locales_->findCurrentString(word.textData()) != nullptr;
}

bool TextContext::numberJoins(char16_t ch, const Token* last, const TokenNode* next) const {
  if (ch == 0 || last == nullptr) return false;
  // The word must consist of digits and earlier copies of the same separator: "1,000" takes
  // another comma, but "1.5" does not, because its period is neither a digit nor the comma.
  for (size_t i = 0; i < last->textLength(); ++i) {
    const char16_t unit = last->textData()[i];
    if (unit != ch && !unicodeIsDigit(unit)) return false;
  }
  // With nothing after it, the separator is kept while typing, since a digit may still come;
  // learning takes "5." as a number and a separate mark.
  if (next == nullptr) return option_ != kContextOptionLearning;
  if (next->kind() == kTokenWord) {
    const Token* token = next->token();
    // Only the first unit of the next word decides: "3.5" joins, "3.x" does not.
    return token == nullptr || !token->hasText() || unicodeIsDigit(token->unitAt(0));
  }
  // This compares kinds by their numeric value, so the result depends on the order of the kind
  // constants; renumbering them changes which followers let a separator join.
  return next->kind() >= kTokenLineBreak;
}

bool TextContext::joinsWord(const TokenNode* previous, const TokenNode* next,
                            const char16_t* languageTag, char16_t ch, uint8_t strictness) const {
  if (ch == kApostrophe && isKoreanTag(languageTag)) return false;
  const uint32_t bits = properties(languageTag, ch);
  if (bits == 0) return false;
  const bool previousOpen = previous != nullptr && previous->state() != kWordStateNone;
  // While typing, the next node counts only if the previous node has a word state and strictness
  // is not 1. With the learning option it always counts. An ignored next node is then treated
  // exactly like the end of the text.
  const bool ignoreNext = option_ == kContextOptionTyping && (!previousOpen || strictness == 1);
  const TokenNode* counted = ignoreNext ? nullptr : next;
  const uint8_t previousKind = previous != nullptr ? previous->kind() : kTokenCleared;
  const uint8_t nextKind = counted != nullptr ? counted->kind() : kTokenCleared;
  const Token* word = previousKind == kTokenWord ? previous->token() : nullptr;
  // The tests run from the most specific property to the most general, and the first match
  // decides. A failed abbreviation or number test does not refuse the mark; it may still join as a
  // prefix, suffix or word-internal mark.
  if ((bits & kLocaleAbbreviationPeriod) != 0 && word != nullptr && isAbbreviation(*word) &&
      (nextKind < kTokenPunctuation || nextKind == kTokenLineBreak)) {
    return true;
  }
  if ((bits & kLocaleNumberSeparator) != 0 && word != nullptr && numberJoins(ch, word, counted)) {
    return true;
  }
  if ((bits & kLocaleWordPrefix) != 0 &&
      (previousKind == kTokenCleared || previousKind == kTokenSpace)) {
    return true;
  }
  if ((bits & kLocaleWordSuffix) != 0 && (nextKind == kTokenCleared || nextKind == kTokenSpace)) {
    return true;
  }
  if ((bits & kLocaleWordInternal) != 0 && word != nullptr) {
    return internalJoins(bits, word->text(), ch, nextKind, option_);
  }
  return false;
}

EngineResult TextContext::breaksWord(char16_t ch, uint32_t* out,
                                     const char16_t* languageTag) const {
  if (out == nullptr) return kResultMissingObject;
  const TokenizerCharKind kind = Tokenizer::classifyCharacter(ch, 0);
  // Word characters and emoji continue the word without consulting the locale; punctuation is left
  // to joinsWord, and whatever remains, such as a space, breaks it.
  if (kind == kTokenWord || kind == kTokenEmoji) {
    *out = 0;
  } else if (kind == kTokenPunctuation) {
    const TokenNode* current = input_ != nullptr ? input_->current() : nullptr;
    // Strictness 1 makes joinsWord ignore this node while typing, so it matters only under the
    // learning option.
    const TokenNode* next = current != nullptr ? current->next() : nullptr;
    *out = joinsWord(current, next, languageTag, ch, 1) ? 0 : 1;
  } else {
    *out = 1;
  }
  return kResultSuccess;
}

// The composition starts at the first marked character; when the character before it joins
// words, or the composition starts with punctuation, the start moves back over the rest of the
// word in the sequence.
EngineResult TextContext::compositionBounds(bool* flag, uint64_t* start, uint64_t* end,
                                            const char16_t* languageTag) const {
  // The outputs are set to false and 0 before the sequence is looked at, so a missing sequence is
  // a success with no composition, and buildFromInput then splits the whole stretch by token kind.
  if (flag == nullptr || start == nullptr || end == nullptr) return kResultMissingObject;
  *flag = false;
  *start = 0;
  *end = 0;
  if (sequence_ == nullptr) return kResultSuccess;
  const InputSequence& sequence = *sequence_;
  *flag = sequence_->markedRange(start, end);
  const uint64_t editStart = sequence.start();
  // A composition at the very start of the sequence has nothing before it to take in. This return
  // and the range check below also guarantee that c is from 1 to the sequence length, so c - 1 is
  // a valid index.
  if (!*flag || *start == editStart) return kResultSuccess;
  if (*start < editStart || *start - editStart > sequence.length()) return kResultSuccess;
  size_t c = static_cast<size_t>(*start - editStart);
  const uint32_t before = properties(languageTag, sequence.character(c - 1));
  const auto punctuationAt = [&sequence](size_t i) {
    return i < sequence.length() && (sequence.attribute(i) & kInputAttrPunctuation) != 0;
  };
  constexpr uint32_t kJoining = kLocaleWordInternal | kLocaleAbbreviationPeriod |
                                kLocaleRepeatedMark | kLocaleNumberSeparator | kLocaleWordPrefix |
                                kLocaleWordSuffix;
  // Flag, start and end already hold the marked range here, so returning early reports the
  // composition unwidened.
  if ((before & kJoining) == 0 && !punctuationAt(c)) return kResultSuccess;
  constexpr uint32_t kEnds = kLocaleWordPrefix | kLocaleWordSuffix;
  // With a tag, the prefix and suffix properties count in the walk only if the character just
  // before the composition has them too; without a tag all properties count.
  const uint32_t mask = languageTag != nullptr ? ~kEnds | (before & kEnds) : ~0u;
  // Say the sequence starts at 10 with "don't" and the mark starts at 14, on "t". c is 4, the
  // apostrophe at 3 is word-internal and leaves c alone, then "n", "o" and "d" move c to 2, 1 and
  // 0, so start becomes 10. Joining marks are thus taken in only once a character before them is
  // reached.
  for (size_t u = c; u > 0; --u) {
    const size_t i = u - 1;
    if (!punctuationAt(i)) {
      c = i;
      continue;
    }
    // Two punctuation characters in a row end the word, whatever their properties. In the first
    // round i + 1 is the composition's own first character, so a composition starting with
    // punctuation does not widen over a mark before it.
    if (punctuationAt(i + 1)) break;
    const uint32_t bits = properties(languageTag, sequence.character(i)) & mask;
    // A prefix mark moves the start onto itself, unlike the other joining marks, because it may be
    // the first character of the word.
    if ((bits & kLocaleWordPrefix) != 0) {
      c = i;
    } else if ((bits & (kLocaleNumberSeparator | kLocaleRepeatedMark | kLocaleAbbreviationPeriod |
                        kLocaleWordInternal)) == 0) {
      break;
    }
  }
  *start = editStart + c;
  return kResultSuccess;
}

EngineResult TextContext::buildFromInput(TokenNode* first, TokenNode* last, uint64_t startOffset,
                                         const char16_t* languageTag) {
  // startOffset must be the input offset of first, because the token spans counted from it are
  // compared with composition bounds given in input offsets.
  if (first == nullptr) return kResultMissingObject;
  bool composing = false;
  uint64_t compositionStart = 0;
  uint64_t compositionEnd = 0;
  EngineResult result =
      compositionBounds(&composing, &compositionStart, &compositionEnd, languageTag);
  if (result != kResultSuccess) return result;
  uint64_t start = startOffset;
  for (TokenNode* node = first; node != nullptr; node = node->next()) {
    const Token* token = node->token();
    if (token == nullptr) return kResultMissingObject;
    const uint64_t end = start + token->textLength();
    const uint32_t flag = node->flag();
    // For a composition from 5 to 8, a token spanning 0 to 5 stays out (4 < 5), one starting at 8
    // is taken in, and one starting at 9 is not. Overlapping tokens go in whole, whatever their
    // kind, and adjacent ones merge in addComposition.
    if (composing && token->hasText() && end - 1 >= compositionStart && compositionEnd >= start) {
      result = addComposition(*token, start, flag, node->state());
    } else {
      switch (token->kind()) {
        case kTokenCleared:
          result = appendContextToken(kTokenCleared, *token, 0, flag, kWordStateNone);
          break;
        case kTokenWord:
          result = addWord(*node);
          break;
        case kTokenSpace:
          result = appendContextToken(kTokenSpace, *token, 0, flag, kWordStateNone);
          break;
        case kTokenPunctuation:
          result = addPunctuation(*node, languageTag);
          break;
        case kTokenLineBreak:
          result = appendContextToken(kTokenSentenceEnd, *token, 0, flag, kWordStateNone);
          break;
        case kTokenCjk:
          result = appendContextToken(kTokenCjkRun, *token, token->wordId(), flag, kWordStateNone);
          break;
        case kTokenJapanese:
          result =
              appendContextToken(kTokenJapaneseRun, *token, token->wordId(), flag, kWordStateNone);
          break;
        case kTokenEmoji:
          result = appendContextToken(kTokenEmoji, *token, token->wordId(), flag, kWordStateNone);
          break;
        default:
          return kResultFalse;
      }
    }
    // The check comes after the token is added, so last is included in the stretch; a null last
    // runs to the end of the list.
    if (result != kResultSuccess || node == last) return result;
    start = end;
  }
  return kResultSuccess;
}

// A word of state 0 after a node of state 0 joins the context word before it, which is how
// joined punctuation and the word after it become one token; in a no-space language a word at
// the cursor joins across the punctuation that was joined before it.
EngineResult TextContext::addWord(const TokenNode& node) {
  const Token& token = *node.token();
  const TokenNode* previous = node.previous();
  const uint32_t previousState = previous != nullptr ? previous->state() : kWordStateNone;
  if (node.state() == kWordStateNone && previousState == kWordStateNone) {
    // For "don", "'" and "t" without word states, addPunctuation has made the context word "don'"
    // and this call extends it to "don't". If the mark did not join, the last context token is not
    // a word and addToken starts a new one.
    return addToken(kTokenWord, token, token.wordId(), kWordStateNone, 1);
  }
  const Token* last = lastToken();
  // The last unit of the context equalling the mark shows that the mark was the latest thing
  // added. addToken still checks the kind, so a mark that stands alone as punctuation does not
  // absorb the word.
  if (previous != nullptr && previous->kind() == kTokenPunctuation && last != nullptr &&
      last->hasText() && previous->token()->unitAt(0) == last->unitAt(last->textLength() - 1) &&
      lastNode()->state() == kWordStateAtCursor && node.state() == kWordStateAtCursor) {
    return addToken(kTokenWord, token, token.wordId(), node.state(), node.flag());
  }
  return appendContextToken(kTokenWord, token, token.wordId(), node.flag(), node.state());
}

EngineResult TextContext::addPunctuation(const TokenNode& node, const char16_t* languageTag) {
  const Token& token = *node.token();
  const char16_t ch = token.unitAt(0);
  const uint32_t bits = properties(languageTag, ch);
  const uint32_t flag = node.flag();
  // Marks without a locale entry and runs of several units skip the joining rules, which look at
  // one character.
  if (bits == 0 || token.textLength() != 1) {
    return appendContextToken(kTokenPunctuation, token, 0, flag, kWordStateNone);
  }
  Token* last = lastToken();
  const uint8_t lastKind = last != nullptr ? last->kind() : kTokenCleared;
  const TokenNode* nextNode = node.next();
  const TokenNode* previous = node.previous();
  const bool typingAtEnd = option_ == kContextOptionTyping && input_ != nullptr &&
                           input_->current() == &node &&
                           input_->offsetInToken() == token.textLength();
  uint8_t next = kTokenCleared;
  if (nextNode == nullptr) {
    // A final mark whose state is kWordStateLeft is judged as if a space followed, so it can close
    // a sentence; otherwise the end of the text stays open.
    next = node.state() == kWordStateLeft ? kTokenSpace : kTokenCleared;
  } else if (!typingAtEnd) {
    next = nextNode->kind();
  }
  const uint32_t refresh = token.refreshFlag();
  const bool afterOpenWord = previous != nullptr && previous->state() == kWordStateAtCursor;
  if ((bits & kLocaleAbbreviationPeriod) != 0 && lastKind == kTokenWord && isAbbreviation(*last)) {
    if (next == kTokenCleared || next == kTokenWord) {
      // The token becomes an abbreviation with its period inside. As its kind is no longer word, a
      // following word starts a token of its own. Before a space or line break the period joins
      // too, but the token remains a word.
      last->setKind(kTokenAbbreviation);
      return last->appendCharacter(ch) ? kResultSuccess : kResultOutOfMemory;
    }
    if (next == kTokenSpace || next == kTokenLineBreak) {
      return addCharacter(kTokenWord, ch, flag, refresh);
    }
  }
  // In "3.5" the period extends "3" to "3.", and addWord then appends "5" when neither node has a
  // word state. The cursor condition lets a mark at the cursor join only a word that is at the
  // cursor as well.
  if ((bits & kLocaleNumberSeparator) != 0 && lastKind == kTokenWord &&
      (node.state() == kWordStateNone || (node.state() == kWordStateAtCursor && afterOpenWord)) &&
      numberJoins(ch, last, typingAtEnd ? nullptr : nextNode)) {
    return addCharacter(kTokenWord, ch, flag, refresh);
  }
  // The last context token is a space or missing here, so addCharacter normally opens a new word
  // with the mark, which the word after it can then extend.
  if ((bits & kLocaleWordPrefix) != 0 && (lastKind == kTokenSpace || lastKind == kTokenCleared)) {
    return addCharacter(kTokenWord, ch, flag, refresh);
  }
  if ((bits & kLocaleWordSuffix) != 0 && (next == kTokenSpace || next == kTokenCleared)) {
    return addCharacter(kTokenWord, ch, flag, refresh);
  }
  // The previous input node must itself be a word. The context's last token may still be a word
  // after a joined mark, so without this test the second hyphen of "a--b" could join as well.
  if ((bits & kLocaleWordInternal) != 0 && lastKind == kTokenWord &&
      (node.state() == kWordStateNone || afterOpenWord) && previous != nullptr &&
      previous->kind() == kTokenWord && internalJoins(bits, last->text(), ch, next, option_)) {
    return addCharacter(kTokenWord, ch, flag, refresh);
  }
  // Sentence end is tested before boundary, so a period with both properties ends the sentence
  // before a space or line break and is a mere boundary elsewhere, as at the open end of the text.
  if ((bits & kLocaleSentenceEnd) != 0 && (next == kTokenSpace || next == kTokenLineBreak)) {
    return appendContextToken(kTokenSentenceEnd, token, 0, flag, kWordStateNone);
  }
  if ((bits & kLocaleSentenceBoundary) != 0) {
    return appendContextToken(kTokenBoundary, token, 0, flag, kWordStateNone);
  }
  return appendContextToken(kTokenPunctuation, token, 0, flag, kWordStateNone);
}

// ---- node builders ---------------------------------------------------------------------------

EngineResult TextContext::linkNode(TokenNode* node, uint32_t flag, uint32_t state) {
  // The builders pass their new node straight in, so a failed allocation is turned into out of
  // memory at this one place and nothing is linked.
  if (node == nullptr) return kResultOutOfMemory;
  node->setFlag(flag);
  node->setState(state);
  appendNode(node);
  return kResultSuccess;
}

EngineResult TextContext::appendContextToken(uint8_t kind, const Token& source, uint32_t wordId,
                                             uint32_t flag, uint32_t state) {
  return linkNode(newContextNode(kind, source, wordId), flag, state);
}

EngineResult TextContext::appendCharacterToken(uint8_t kind, char16_t ch, uint32_t flag,
                                               uint32_t refresh) {
  TokenNode* node = newCharacterNode(kind, ch);
  if (node != nullptr) node->token()->setRefreshFlag(refresh);
  return linkNode(node, flag, kWordStateNone);
}

EngineResult TextContext::appendCompositionToken(const Token& source, uint64_t offset,
                                                 uint32_t flag, uint32_t state) {
  return linkNode(newCompositionNode(source, offset), flag, state);
}

EngineResult TextContext::addToken(uint8_t kind, const Token& source, uint32_t wordId,
                                   uint32_t state, uint32_t flag) {
  Token* last = lastToken();
  if (last == nullptr || last->kind() != kind) {
    return appendContextToken(kind, source, wordId, flag, state);
  }
  // When the last token already has this kind, its text grows and it takes the new state; wordId
  // and flag are used only when a new node is made.
  if (!last->appendString(source.text())) return kResultOutOfMemory;
  lastNode()->setState(state);
  return kResultSuccess;
}

EngineResult TextContext::addCharacter(uint8_t kind, char16_t ch, uint32_t flag, uint32_t refresh) {
  Token* last = lastToken();
  if (last == nullptr || last->kind() != kind) return appendCharacterToken(kind, ch, flag, refresh);
  if (!last->appendCharacter(ch)) return kResultOutOfMemory;
  last->setRefreshFlag(refresh);
  return kResultSuccess;
}

EngineResult TextContext::addComposition(const Token& source, uint64_t offset, uint32_t flag,
                                         uint32_t state) {
  Token* last = lastToken();
  if (last == nullptr || last->kind() != kTokenComposition) {
    return appendCompositionToken(source, offset, flag, state);
  }
  // Only the text is appended, because the first composition token took the attributes and keys of
  // the sequence from its own place onward, which already covers the tokens after it.
  if (!last->appendString(source.text())) return kResultOutOfMemory;
  lastNode()->setFlag(flag);
  lastNode()->setState(state);
  return kResultSuccess;
}

// A pooled node while the pool lasts, else a heap one, with the text; it counts as taken only
// once its text is in place.
TokenNode* TextContext::newTextNode(uint8_t kind, const char16_t* text, size_t length) {
  const bool pooled = poolUsed_ < kContextPoolNodes;
  TokenNode* node = nullptr;
  if (pooled) {
    node = &tokenPool_[poolUsed_];
    // The node may have served an earlier rebuild, so its old content is cleared before the new
    // text is assigned.
    node->token()->clear();
  } else {
    Token* token = new (kEngineAlloc) Token;
    node = token != nullptr ? newTokenNode(token) : nullptr;
    if (node == nullptr) {
      // If newTokenNode fails, the token still belongs to this method and must be deleted; if the
      // token itself was not allocated, deleting null does nothing.
      delete token;
      return nullptr;
    }
  }
  if (!node->token()->assign(kind, text, length)) {
    giveBack(node, pooled);
    return nullptr;
  }
  // Counting last means a failed assign leaves poolUsed_ unchanged, and the same pooled node is
  // offered to the next call.
  if (pooled) ++poolUsed_;
  return node;
}

TokenNode* TextContext::newContextNode(uint8_t kind, const Token& source, uint32_t wordId) {
  TokenNode* node = newTextNode(kind, source.textData(), source.textLength());
  if (node != nullptr) {
    node->token()->setWordId(wordId);
    node->token()->setRefreshFlag(source.refreshFlag());
  }
  return node;
}

TokenNode* TextContext::newCharacterNode(uint8_t kind, char16_t ch) {
  return newTextNode(kind, &ch, 1);
}

// The keyed token takes the source's whole text and the sequence's attributes and key entries
// from the source's place in it on. A source that starts before the sequence gets blank data for
// the characters before it, so that each character keeps its own attribute and key.
TokenNode* TextContext::newCompositionNode(const Token& source, uint64_t offset) {
  const bool pooled = keyedPoolUsed_ == 0;
  KeyedToken* token = nullptr;
  TokenNode* node = nullptr;
  if (pooled) {
    node = &keyedPool_;
    token = &keyedPool_.embedded();
    token->clear();
    // The keyed node is counted before its text is in place, unlike the text nodes, which is why
    // giveBack must undo the count on failure.
    ++keyedPoolUsed_;
  } else {
    token = newKeyedToken();
    node = token != nullptr ? newTokenNode(token) : nullptr;
    if (node == nullptr) {
      delete token;
      return nullptr;
    }
  }
  static const ByteArray kNoAttributes;
  static const KeyRecordPtrVector kNoKeys;
  uint64_t relative = 0;
  uint64_t blank = 0;
  // With a sequence starting at 12, a source of 5 units at 10 gets 2 blanks and reads the sequence
  // data from 0, while one at 14 gets no blanks and reads from 2. The minimum keeps the blanks
  // within the source's own length. When the flag is 0, both values stay 0.
  if (sequence_ != nullptr && sequence_->hasAmbiguousFlag() != 0) {
    if (offset < sequence_->start()) {
      blank = std::min<uint64_t>(sequence_->start() - offset, source.textLength());
    } else {
      relative = offset - sequence_->start();
    }
  }
  const ByteArray& attributes = sequence_ != nullptr ? sequence_->attributes() : kNoAttributes;
  const KeyRecordPtrVector& keys = sequence_ != nullptr ? sequence_->keyRecords() : kNoKeys;
  // The blanks must go in before assignTail, so that the data of the sequence lines up with the
  // characters behind them.
  if (!token->appendBlankKeyData(blank) ||
      !token->assignTail(kTokenComposition, source.text(), 0, attributes, relative, keys,
                         relative)) {
    giveBack(node, pooled);
    return nullptr;
  }
  token->setRefreshFlag(source.refreshFlag());
  return node;
}

// A pooled node is not counted as used until it is linked, except the keyed one.
void TextContext::giveBack(TokenNode* node, bool pooled) {
  if (!pooled) {
    node->release();
    return;
  }
  // Pooled nodes are members of the context and must not be released; clearing the token makes the
  // node ready for reuse.
  node->token()->clear();
  if (node == &keyedPool_) --keyedPoolUsed_;
}
