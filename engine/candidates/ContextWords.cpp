/*
 * Answers two questions by walking backwards over the token list: which context word stands
 * nearest before a position, and which language the text there is in. A word's language comes from
 * the slot byte of its WordId, so both walks look up words that have no id yet and store the
 * result in the token. When a lookup is ambiguous, findPreviousWord asks findContextLanguage about
 * the text further back. findContextLanguage and checkLanguageSwitch call each other, passing word
 * of a switch through languageSwitchPending in the shared source state.
 */
#include "engine/candidates/ContextWords.h"

#include "BestNList.h"
#include "CharClass.h"
#include "EngineStatus.h"
#include "UnicodeText.h"
#include "engine/candidates/SuggestionSources.h"
#include "engine/core/CoreResults.h"
#include "engine/core/SuggestionSourceState.h"
#include "engine/core/WordLookup.h"
#include "input/TokenNode.h"

namespace {

// Units of a text that can be a word.
constexpr size_t kWordUnits = 254;

bool isOneOf(uint8_t kind, std::initializer_list<uint8_t> kinds) {
  for (uint8_t k : kinds) {
    if (k == kind) return true;
  }
  return false;
}

bool hasWordText(const Token* token) {
  return token->textLength() != 0 && token->textLength() <= kWordUnits;
}

}  // namespace

// Strict drops kinds 3, 5 and 6. The context sets below are these same sets plus kind 7, so a
// token of kind 7 can stop a walk without being a word.
bool ContextWords::isWordTokenKind(uint8_t kind, bool strict) {
  return strict ? isOneOf(kind, {1, 4, 8, 9, 10}) : isOneOf(kind, {1, 3, 4, 5, 6, 8, 9, 10});
}

bool ContextWords::isContextToken(const Token* token, bool strict) {
  if (token == nullptr) return false;
  const uint8_t kind = token->kind();
  return strict ? isOneOf(kind, {1, 4, 7, 8, 9, 10}) : isContextTokenKind(kind);
}

bool ContextWords::isContextTokenKind(uint8_t kind) {
  return isOneOf(kind, {1, 3, 4, 5, 6, 7, 8, 9, 10});
}

bool ContextWords::nodeHasContextToken(const TokenNode* node) {
  return node != nullptr && isContextToken(node->token(), false);
}

// The first strict context token decides, whether it matches or not; older tokens are never
// compared. A null text gives false.
bool ContextWords::previousWordEquals(const TokenNode* node, const char16_t* text) {
  for (; node != nullptr; node = node->previous()) {
    const Token* token = node->token();
    if (!isContextToken(token, true)) continue;
    if (text == nullptr || token->textData() == nullptr) return false;
    return unicodeCompareIgnoreCase(token->textData(), text) == 0;
  }
  return false;
}

EngineResult ContextWords::findPreviousWord(TokenNode* node, WordId* word, uint8_t* dictionaryId,
                                            TokenNode** found) {
  if (node == nullptr || found == nullptr || word == nullptr || dictionaryId == nullptr)
    return kResultMissingObject;
  *word = 0;
  *found = nullptr;
  TokenNode* at = node;
  // The null test must come before the kind is read, since a node can be without a token.
  while (at != nullptr && (at->token() == nullptr || !isContextTokenKind(at->kind())))
    at = at->previous();
  if (at == nullptr) return kResultSuccess;
  *found = at;
  Token* token = at->token();
  // *found is already set here, so a context token that is no word, or one of more than 254 units,
  // is reported with *word 0 and success.
  if (!hasWordText(token) || !isWordTokenKind(token->kind(), false)) return kResultSuccess;

  WordId id = token->wordId();
  if (id == 0) {
    EngineResult result = words_.lookupWordId(token->textData(), token->textLength(), &id);
    if (result == kResultNotFound) return kResultSuccess;
    // Several dictionaries can hold the word, so the text before it picks one. With nothing before
    // it, the lookup starts from language 0. Here a not-found answer is returned as a failure,
    // unlike the one from the first lookup.
    if (result == kResultAmbiguousWord) {
      uint8_t language = 0;
      if (at->previous() != nullptr) {
        result = findContextLanguage(at->previous(), &language);
        if (result != kResultSuccess) return result;
      }
      result = words_.lookupWordIdInDictionary(token->textData(), &id, &language);
    }
    if (result != kResultSuccess) return result;
    token->setWordId(id);
  }
  *word = id;
  // A language given by the caller stands. Otherwise it is taken from word and CJK run tokens
  // only, and the user store and the association dictionary are passed over because their slots
  // name no language; *dictionaryId then stays 0.
  if (*dictionaryId != 0) return kResultSuccess;
  const uint8_t slot = wordIdSlotByte(id);
  if ((token->kind() == kTokenWord || token->kind() == kTokenCjkRun) && slot != 0 &&
      slot != kUserStoreId && slot != kAssociationDictionaryId) {
    *dictionaryId = slot;
  }
  return kResultSuccess;
}

EngineResult ContextWords::findContextLanguage(TokenNode* node, uint8_t* dictionaryId) {
  if (dictionaryId == nullptr) return kResultMissingObject;
  *dictionaryId = 0;
  // The walk runs only from a word token; any other start, or a walk that meets no usable word,
  // ends with the current language.
  if (node != nullptr && node->token() != nullptr && node->kind() == kTokenWord) {
    for (TokenNode* at = node; at != nullptr; at = at->previous()) {
      Token* token = at->token();
      if (token == nullptr || !hasWordText(token) || !isWordTokenKind(token->kind(), true))
        continue;
      if (token->wordId() == 0) {
        WordId id = 0;
        const EngineResult result =
            words_.lookupWordId(token->textData(), token->textLength(), &id);
        // Not found and ambiguous do not stop the walk: the token keeps WordId 0 and goes on to
        // the slot test.
        if (result == kResultSuccess) {
          token->setWordId(id);
        } else if (result != kResultNotFound && result != kResultAmbiguousWord) {
          return result;
        }
      }
      const uint8_t slot = wordIdSlotByte(token->wordId());
      // A user store word tells nothing about its language, so an older word has to.
      if (slot == kUserStoreId) continue;
      *dictionaryId = slot;
      uint8_t switched = 0;
      const EngineResult result = checkLanguageSwitch(at->previous(), at, nullptr, slot, &switched);
      if (result != kResultSuccess) return result;
      // The mark is set after the nested check has returned, because that check clears it on its
      // way out. It tells a checkLanguageSwitch that called this walk that a switch lies further
      // back.
      if (switched != 0) {
        sources_.languageSwitchPending = 1;
        *dictionaryId = words_.currentLanguageId();
      }
      return kResultSuccess;
    }
  }
  if (*dictionaryId == 0) *dictionaryId = words_.currentLanguageId();
  return kResultSuccess;
}

namespace {

bool isPunctuationOrOther(char16_t unit) {
  return (unicodeCharClass(unit) & (kCharClassPunctuation | kCharClassOther)) != 0;
}

bool isSeparator(char16_t unit) {
  return (unicodeCharClass(unit) & (kCharClassSpace | kCharClassLineBreak)) != 0;
}

bool isOneUnit(const TokenNode* node) {
  return node != nullptr && node->token() != nullptr && node->token()->textLength() == 1;
}

}  // namespace

// *switched is only ever raised to 1, so the caller must zero it first. Without a previous node,
// or with a next one, nothing is checked and the answer is success.
EngineResult ContextWords::checkLanguageSwitch(TokenNode* previous, TokenNode* node,
                                               TokenNode* next, uint8_t dictionaryId,
                                               uint8_t* switched) {
  if (previous == nullptr || node == nullptr || next != nullptr) return kResultSuccess;
  if (switched == nullptr) return kResultMissingObject;
  bool walk = false;
  // For two one-unit tokens, "." before "a" is a switch at once. A space or line break as the
  // later token needs the walk. For "!" after a space, the token before the space decides: "."
  // there is a switch, while "a" there leads to the walk.
  if (isOneUnit(node) && isOneUnit(previous)) {
    const char16_t before = previous->token()->unitAt(0);
    const char16_t unit = node->token()->unitAt(0);
    if (isPunctuationOrOther(before)) {
      *switched = 1;
      return kResultSuccess;
    }
    if (isSeparator(unit)) {
      walk = true;
    } else if (isPunctuationOrOther(unit) && isOneUnit(previous->previous())) {
      if (isPunctuationOrOther(previous->previous()->token()->unitAt(0))) {
        *switched = 1;
        return kResultSuccess;
      }
      walk = isSeparator(before);
    }
  } else {
    // With a longer token on either side, only a node that begins with a line break leads to the
    // walk.
    const Token* token = node->token();
    walk = token != nullptr && (unicodeCharClass(token->unitAt(0)) & kCharClassLineBreak) != 0;
  }
  if (!walk) return kResultSuccess;
  // Each walk starts one token further back, so the recursion through findContextLanguage ends.
  sources_.languageSwitchPending = 0;
  uint8_t language = dictionaryId;
  const EngineResult result = findContextLanguage(previous, &language);
  if (result != kResultSuccess) return result;
  // A different language alone is not enough: the walk must also have raised the mark. The mark is
  // cleared before and after, so neither an older walk nor this one leaks into the next check.
  if (language != dictionaryId && sources_.languageSwitchPending != 0) *switched = 1;
  sources_.languageSwitchPending = 0;
  return kResultSuccess;
}

// Longer readings come first whatever their value: length 3 with value 9 precedes length 2 with
// value 5. At equal length the smaller value wins, and equal readings give false, as a sort needs.
bool compareSentenceCandidates(const SentenceReading& a, const SentenceReading& b) {
  if (a.length != b.length) return a.length > b.length;
  return a.value < b.value;
}
