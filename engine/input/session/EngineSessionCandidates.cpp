// Candidate requests: the text context brought up to the typed input, the core's list, and the
// list edits that depend on the typed input and the language.
#include <algorithm>

#include "CharClass.h"
#include "engine/core/CandidateRequest.h"
#include "engine/core/ContextWordList.h"
#include "input/TextContext.h"
#include "input/session/EngineSession.h"
#include "input/session/SessionEntries.h"

namespace {

constexpr uint32_t kFlagFirstSpacePart = 0x10;
constexpr uint32_t kFlagLetterCase = 0x20;
constexpr uint32_t kFlagDefaultRequest = 0x800;
constexpr uint32_t kFlagContextCandidate = 0x8000;
constexpr uint32_t kFlagContextCandidateAdded = 0x20000;
constexpr uint32_t kFlagNoContextCandidate = 0x80000;
constexpr uint32_t kEntryFlagsTypedMatch = 0x10 | 0x40;
// Punctuation that is part of a word (an apostrophe, the period of an abbreviation) is not
// given back with the text around a corrected word.
constexpr uint32_t kLocaleInsideWord = kLocaleWordInternal | kLocaleAbbreviationPeriod;

bool isAsciiLetter(char16_t code) {
  return (code >= u'A' && code <= u'Z') || (code >= u'a' && code <= u'z');
}

// Tokens that hold text of their own: words, punctuation, CJK and Japanese runs, emoji.
bool isContentNode(const TokenNode* node) {
  const uint8_t kind = node->kind();
  return kind == kTokenWord || (kind >= kTokenPunctuation && kind <= kTokenJapaneseRun);
}

// Returns the given node itself when it already holds text, otherwise the nearest such node to its
// left. Null in, or nothing found, gives null.
TokenNode* contentAtOrBefore(TokenNode* node) {
  while (node != nullptr && !isContentNode(node)) node = node->previous();
  return node;
}

char16_t lastUnit(const Token& token) {
  return token.textLength() != 0 ? token.textData()[token.textLength() - 1] : 0;
}

bool sameTokenText(const Token& token, const char16_t* text, size_t length) {
  return token.textLength() == length && std::equal(text, text + length, token.textData());
}

}  // namespace

// Decides whether the context still fits by comparing cursor offsets alone. A change to the words
// that leaves the cursor at the same offset goes unnoticed here, so code making one has to reset
// the context itself.
EngineResult EngineSession::refreshContext() {
  if (context_ == nullptr || inputList_ == nullptr) return kResultNoManager;
  if (inputList_->isEmpty()) {
    if (context_->hasCursorWord()) context_->reset();
    return kResultSuccess;
  }
  if (context_->hasCursorWord() && context_->cursorOffset() == inputList_->cursor()) {
    return kResultSuccess;
  }
  return rebuildCursorContext();
}

EngineResult EngineSession::rebuildContextAround(TextContext* context, const RangeLimits& limits) {
  context->reset();
  const EngineResult result = context->selectRange(limits, limits);
  if (result != kResultSuccess) return result;
  return context->rebuild(localeLanguageTag(), true);
}

// Gives the position in the cursor word that is handed to the core. Normally this is the cursor's
// offset in the token. With kFlagFirstSpacePart it is the end of the token's first part, space
// included: "New York" gives 3 + 1 = 4, and "hello", without a space, gives its length 5.
uint32_t EngineSession::cursorWordPosition(const TextContext& context, uint32_t flags) {
  const TextPosition& word = context.cursorWord();
  if (word.node == nullptr) return 0;
  if ((flags & kFlagFirstSpacePart) == 0) return static_cast<uint32_t>(word.offsetInToken);
  const Token* token = word.node->token();
  if (token == nullptr) return 0;
  const char16_t* units = token->textData();
  const size_t length = token->textLength();
  const char16_t* space = std::find(units, units + length, u' ');
  return static_cast<uint32_t>(space != units + length ? space - units + 1 : length);
}

// Ends the refresh that onLanguageChanged started once two more content tokens have followed the
// flagged one. With the flag on A and the text A B C, the two steps go from C to B to A, and both
// the token's flag and refreshPending_ are cleared. While B is current, the steps run past A and
// nothing changes.
void EngineSession::expireLanguageRefresh() {
  if (inputList_ == nullptr) return;
  TokenNode* node = contentAtOrBefore(inputList_->current());
  for (int step = 0; step < 2 && node != nullptr; ++step) {
    node = contentAtOrBefore(node->previous());
  }
  if (node == nullptr || node->token() == nullptr || node->token()->refreshFlag() == 0) return;
  node->token()->setRefreshFlag(0);
  refreshPending_ = 0;
}

// Wraps buildRestrictedCandidates in the state it needs: key references in step, an old language
// refresh ended, and the dictionaries narrowed for the length of the call. kResultNotFound still
// goes through the list edit below; other failures return at once.
EngineResult EngineSession::buildCandidates(CandidateRequest* request) {
  if (engineCore_ == nullptr) return kResultMissingObject;
  if (request == nullptr || request->candidates == nullptr) return kResultBadArgument;
  // The conversion reads the keys' alternatives: a key map reloaded since the last key is seen.
  syncKeyReferences();
  if (refreshPending_ != 0) expireLanguageRefresh();
  // A result other than kResultSuccess is taken as "no restriction", not as an error. After a
  // restriction the context is reset, so that refreshContext rebuilds it while the narrowed
  // dictionaries are in force.
  const bool restricted = engineCore_->restrictDictionaries(request) == kResultSuccess;
  if (restricted && context_ != nullptr) context_->reset();
  EngineResult result = buildRestrictedCandidates(request);
  // Has to stay ahead of the result check, or a failed build would leave the dictionaries
  // restricted for later calls.
  if (restricted) engineCore_->enableAllDictionaries();
  if (result != kResultSuccess && result != kResultNotFound) return result;

  if (isWordLanguageAOrI(nullptr)) {
    SuggestionEntryList* list = request->candidates;
    // Only the first entry with both bits of the mask is looked at. It loses them when its text
    // equals the current token, and the loop ends either way.
    for (SuggestionEntry* entry : *list) {
      if (entry == nullptr || (entry->flags & kEntryFlagsTypedMatch) != kEntryFlagsTypedMatch) {
        continue;
      }
      const TokenNode* current = inputList_ != nullptr ? inputList_->current() : nullptr;
      if (current != nullptr && current->token() != nullptr &&
          sameTokenText(*current->token(), entry->text.data(), entry->text.length())) {
        entry->flags &= ~kEntryFlagsTypedMatch;
      }
      break;
    }
  }
  return result;
}

// Builds one candidate from the text in the mark of the nearest word, space, line break or emoji
// on the left, followed by the punctuation collected on both sides of the cursor. Without such a
// token, mark or text it adds nothing and still returns success.
EngineResult EngineSession::addContextCandidate(CandidateRequest* request) {
  const char16_t* tag = localeLanguageTag();
  // A token is judged by its last unit, and both property bits have to be present. One alone, or
  // no locale entry, leaves the token outside the word.
  const auto insideWord = [&](const Token& token) {
    const LocaleCharacterEntry* entry = localeRegistry_->findCharacterEntry(tag, lastUnit(token));
    return entry != nullptr && (entry->properties & kLocaleInsideWord) == kLocaleInsideWord;
  };
  WideString prefix;
  TokenNode* start = inputList_->current();
  for (; start != nullptr; start = start->previous()) {
    const Token* token = start->token();
    if (token == nullptr) continue;
    const uint8_t kind = token->kind();
    if (kind == kTokenWord || kind == kTokenSpace || kind == kTokenLineBreak ||
        kind == kTokenEmoji) {
      break;
    }
    if (kind == kTokenPunctuation && !insideWord(*token)) {
      // The walk goes right to left, so each piece is inserted at the front to keep the reading
      // order.
      if (!prefix.insert(0, token->textData(), token->textLength(), 0)) return kResultOutOfMemory;
    }
  }
  WideString suffix;
  for (TokenNode* node = inputList_->current() != nullptr ? inputList_->current()->next() : nullptr;
       node != nullptr; node = node->next()) {
    const Token* token = node->token();
    const uint8_t kind = node->kind();
    if (token != nullptr &&
        (kind == kTokenPunctuation || kind == kTokenCjk || kind == kTokenJapanese)) {
      if (!insideWord(*token) && !suffix.append(token->textData(), token->textLength())) {
        return kResultOutOfMemory;
      }
      continue;
    }
    Mark* mark = nullptr;
    // Other tokens are stepped over only while their mark is grouped and owns no text; the first
    // one that fails this ends the suffix.
    if (!inputList_->findMark(node, &mark) || (mark->flags & kMarkGrouped) == 0 ||
        (mark->flags & kMarkOwnsText) != 0) {
      break;
    }
  }
  Mark* mark = nullptr;
  if (start == nullptr || !inputList_->findMark(start, &mark) || mark->text == nullptr ||
      mark->text->isEmpty()) {
    return kResultSuccess;
  }
  WideString text;
  if (!text.assign(mark->text->data(), mark->text->length())) return kResultOutOfMemory;
  // The check above has ruled out an empty text, so reading its last unit stays in range.
  const LocaleCharacterEntry* last =
      localeRegistry_->findCharacterEntry(tag, text.data()[text.length() - 1]);
  if (last != nullptr && (last->properties & kLocaleRepeatedMark) != 0) {
    text.truncate(text.length() - 1);
  }
  if (!text.append(prefix) || !text.append(suffix) ||
      !contextCandidateText_.assign(text.data(), text.length())) {
    return kResultOutOfMemory;
  }
  SuggestionEntry* entry =
      newSessionEntry(kSuggestionContextEntry, text.data(), text.length(), 0, request->flags);
  if (entry == nullptr) return kResultOutOfMemory;
  entry->flags |= kSuggestionFlagSessionEntry;
  request->candidates->push_back(entry);
  // Set only for the core's build; buildRestrictedCandidates clears it right after that call.
  request->flags |= kFlagContextCandidateAdded;
  return kResultSuccess;
}

// Offers the closing half of an open bracket. The first one-character context word found in
// bracketPairs_ decides: if the token after the cursor word is already the closing character,
// nothing is added. Where the map pairs 「 with 」, a 「 followed by other text offers 」.
EngineResult EngineSession::addClosingBracket(CandidateRequest* request) {
  TokenNode* word = context_->cursorWord().node;
  ContextWordList words;
  engineCore_->collectContextWords(word, &words, 1);
  for (const WideString& before : words.words) {
    if (before.length() != 1) continue;
    const auto pair = bracketPairs_.find(before.data()[0]);
    if (pair == bracketPairs_.end()) continue;
    const char16_t closing = pair->second;
    const TokenNode* after = word != nullptr ? word->next() : nullptr;
    if (after != nullptr && after->token() != nullptr &&
        sameTokenText(*after->token(), &closing, 1)) {
      return kResultSuccess;
    }
    return addFrontCandidate(&closing, 1, kLanguageJapanese, request);
  }
  return kResultSuccess;
}

// The order is fixed: context, optional context candidate, the core's list, then additions that
// depend on language and composition mode. The context comes first because the cursor word handed
// to the core is read from it.
EngineResult EngineSession::buildRestrictedCandidates(CandidateRequest* request) {
  EngineResult result = refreshContext();
  if (result != kResultSuccess) return result;
  const uint32_t flags = request->flags;
  if ((flags & kFlagContextCandidate) != 0 && (flags & kFlagNoContextCandidate) == 0 &&
      inputList_->cursor() != 0) {
    result = addContextCandidate(request);
    if (result != kResultSuccess) return result;
  }
  TokenNode* node = context_->cursorWord().node;
  result =
      engineCore_->buildCandidates(&input_, &node, cursorWordPosition(*context_, flags), request);
  request->flags &= ~kFlagContextCandidateAdded;
  SuggestionEntryList* list = request->candidates;
  const uint8_t language = engineCore_->currentLanguageId();
  if (language == kLanguageJapanese && compositionMode_ != kModeAlphabetic) {
    const uint64_t keys = std::min<uint64_t>(input_.keyCursor, kInputBufferUnits - 1);
    bool anyLetter = false;
    bool allLetters = keys > 0;
    // Romaji keys become their kana reading: Latin letters left beside kana (a final n that
    // waits for its next key) are no word whose letter case would be worth offering (かN).
    bool anyKana = false;
    for (uint64_t i = 0; i < keys; ++i) {
      if (isAsciiLetter(input_.keyBuffer[i])) {
        anyLetter = true;
      } else {
        allLetters = false;
        anyKana = anyKana || (unicodeCharClass(input_.keyBuffer[i]) &
                              (kCharClassHiragana | kCharClassKatakana)) != 0;
      }
    }
    const auto* codes = reinterpret_cast<const uint16_t*>(input_.keyBuffer);
    // Tops up a list the core left short. The result is ignored, so a failed completion does not
    // cost the candidates already found.
    if (allLetters && list->size() < request->wantedCount) {
      completeInSecondaryLanguage(codes, static_cast<uint16_t>(keys), request);
    }
    // Kana beside a letter blocks the case variants except in kModeJapaneseKana: the keys かn set
    // both anyKana and anyLetter and get none, while a1 holds no kana and can get them.
    const bool romajiKana = anyKana && compositionMode_ != kModeJapaneseKana;
    if (anyLetter && !romajiKana && (flags & kFlagLetterCase) != 0 && !list->empty()) {
      const EngineResult cased =
          addLetterCaseCandidates(codes, static_cast<uint16_t>(keys), request);
      if (cased != kResultSuccess) return cased;
    }
    // The bracket is offered on the first page alone, so paging does not repeat it.
    if (keys == 0 && request->page == 0) {
      const EngineResult bracket = addClosingBracket(request);
      if (bracket != kResultSuccess) return bracket;
    }
  }
  if (result == kResultSuccess && language != kLanguageJapanese &&
      compositionMode_ == kModeAlphabetic) {
    char16_t typed[kTypedWordBufferUnits];
    uint64_t length = 0;
    addTypedWordCandidate(request, typed, &length);
    // isAllDigits is given no length, so the terminator must be in place first. The min keeps that
    // write inside the buffer, and a length of 0 yields an empty string.
    typed[std::min<uint64_t>(length, kTypedWordBufferUnits - 1)] = 0;
    if (length > 0 && engineCore_->isAllDigits(typed) == 0) {
      const EngineResult added = addTypedTextCandidate(request, typed, length);
      if (added != kResultSuccess) return added;
    }
    return context_->carryWordIds();
  }
  // Outside alphabetic mode addKeySequenceCandidate steps in when the core finds nothing, and its
  // result replaces kResultNotFound.
  if (result == kResultNotFound && compositionMode_ != kModeAlphabetic) {
    return addKeySequenceCandidate(request);
  }
  return result;
}

// Overwrites the flags as a whole, which turns off the context candidate, the letter case variants
// and the first-space-part position. A null request is passed on for buildCandidates to refuse.
EngineResult EngineSession::buildDefaultCandidates(CandidateRequest* request) {
  if (request != nullptr) {
    request->headWord = 0;
    request->flags = kFlagDefaultRequest;
  }
  return buildCandidates(request);
}

EngineResult EngineSession::completeInSecondaryLanguage(const uint16_t* keys, uint16_t count,
                                                        CandidateRequest* request) {
  if (request == nullptr || request->candidates == nullptr) return kResultBadArgument;
  if (engineCore_ == nullptr) return kResultMissingObject;
  TokenNode* word = context_ != nullptr ? context_->cursorWord().node : nullptr;
  return engineCore_->completeInSecondaryLanguage(keys, count, word, request);
}
