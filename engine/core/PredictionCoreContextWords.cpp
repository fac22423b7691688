// The narrower requests beside the main build: suggestions for a word already in the text and
// for a word given by its token chain, the texts before a token, the association dictionary's
// most used words, and the replacement tables.
#include <algorithm>
#include <new>

#include "EngineStatus.h"
#include "engine/core/PredictionCore.h"
#include "engine/dictionary/DictionaryManager.h"
#include "input/KeyedToken.h"

namespace {

constexpr auto reported = reportedBy<kStatusModulePredictionCore>;

constexpr EngineResult kResultNotKeyed = 81;
constexpr uint8_t kAssociationDictionary = 161;
constexpr uint16_t kWordListLimit = 60;
constexpr uint32_t kCaseBits = kRequestStoredCase | kRequestSentenceCase | kRequestCapitalise;
// These masks pick which request flags are copied into requestState_. The word request also takes
// kRequestFlag400 and kRequestFlag800, which buildSuggestions leaves out.
constexpr uint32_t kWordSuggestionBits =
    kCaseBits | kRequestFlag1000 | kRequestFlag400 | kRequestFlag800;
constexpr uint32_t kSuggestionBits = kCaseBits | kRequestFlag1000;

// The kinds that buildWordSuggestions treats as standing between words. A space is not among them
// and is tested separately there.
bool isSeparatorKind(uint8_t kind) { return kind == 3 || kind == 5 || kind == 6; }

// The copy without a NUL; false when the copy does not fit.
bool appendText(char16_t* buffer, uint64_t capacity, uint64_t* length, const Token& token) {
  // One unit stays reserved for the terminator. With a capacity of 10 and 6 units used, a token of
  // 3 fits and one of 4 is refused. Since *length therefore stays below capacity, the unsigned
  // subtraction cannot wrap on a later call.
  if (token.textLength() >= capacity - *length) return false;
  std::copy_n(token.textData(), token.textLength(), buffer + *length);
  *length += token.textLength();
  buffer[*length] = 0;
  return true;
}

}  // namespace

// Fills the context with the word found from node and the one before it. Finding no word is a
// normal outcome: it returns success with a null node and id 0, so callers test the pointers, not
// the result.
EngineResult PredictionCore::findWordAndEarlier(TokenNode* node, BuildContext* context) {
  CandidateBuilders& builders = candidateBuilders();
  uint8_t id = 0;
  EngineResult result =
      builders.findPreviousWord(*this, node, &context->previousId, &id, &context->previous);
  if (result == kResultNotFound || context->previous == nullptr) {
    context->previous = nullptr;
    context->previousId = 0;
    return result == kResultNotFound ? kResultSuccess : result;
  }
  if (result != kResultSuccess) return result;
  // Set only once a previous word exists; otherwise contextLanguage keeps the value the context
  // was created with.
  context->contextLanguage = id;
  uint8_t earlierId = 0;
  // The second search starts one node before the word just found, so the same word is not taken
  // twice.
  result = builders.findPreviousWord(*this, context->previous->previous(), &context->earlierId,
                                     &earlierId, &context->earlier);
  if (result == kResultNotFound || context->earlier == nullptr) {
    context->earlier = nullptr;
    context->earlierId = 0;
    return kResultSuccess;
  }
  return result;
}

// Chooses the builder by the kind of the word found from node: a plain word goes on as text, an
// abbreviation as the context itself. With any other kind, or no word, the call succeeds and
// starts no builder.
EngineResult PredictionCore::buildSuggestions(TokenNode* node, CandidateRequest* request) {
  if (request == nullptr || dictionaryManager() == nullptr || userDictionary() == nullptr)
    return reported(kResultMissingObject, __LINE__);
  requestState_.copyFrom(request->flags, kSuggestionBits);
  BuildContext context;
  context.request = request;
  context.option = suggestionOption_;
  const EngineResult result = findWordAndEarlier(node, &context);
  if (result != kResultSuccess) return result;
  const Token* word = context.previous != nullptr ? context.previous->token() : nullptr;
  if (word == nullptr) return kResultSuccess;
  if (word->kind() == kTokenWord) {
    // The earlier word of an abbreviation joins the text only when both words fit the buffer.
    char16_t text[kWordTextUnits] = {};
    uint64_t length = 0;
    const Token* earlier = context.earlier != nullptr ? context.earlier->token() : nullptr;
    // The two texts are joined without a space: "Dr." and "Smith" become "Dr.Smith", 8 units. The
    // sum is checked first, so the append below cannot fail and its result is not needed.
    if (earlier != nullptr && earlier->kind() == kTokenAbbreviation &&
        earlier->textLength() + word->textLength() < kWordTextUnits) {
      appendText(text, kWordTextUnits, &length, *earlier);
    }
    // A word too long for the buffer leaves text empty, because the sum check above has then kept
    // the earlier word out as well.
    if (!appendText(text, kWordTextUnits, &length, *word)) length = 0;
    return candidateBuilders().buildWordContextSuggestions(*this, context, text);
  }
  if (word->kind() == kTokenAbbreviation)
    return candidateBuilders().generateSuggestions(*this, context);
  return kResultSuccess;
}

// Gathers the words around node and, when offset reaches into a token with text, a keyed copy of
// that text as the current word. The list is built even without a current word, from the preceding
// words alone.
EngineResult PredictionCore::buildWordSuggestions(TokenNode* node, int32_t offset,
                                                  KeySuggestionRequest* request) {
  if (request == nullptr || dictionaryManager() == nullptr || userDictionary() == nullptr)
    return reported(kResultMissingObject, __LINE__);
  // Leaves before the request flags are copied, so requestState_ is unchanged for such an offset.
  if (offset > 254) return kResultSuccess;
  if (offset < 0) offset = 0;
  requestState_.copyFrom(request->flags, kWordSuggestionBits);
  CandidateBuilders& builders = candidateBuilders();
  const bool givesWay = (request->flags & kRequestSeparatorGivesWay) != 0;
  TokenNode* current = node;
  if (givesWay && current != nullptr) {
    const uint8_t kind = current->kind();
    // Steps back over one space or separator only, so the token before it becomes the word in
    // question.
    if (kind == kTokenSpace || isSeparatorKind(kind)) current = current->previous();
  }
  BuildContext context;
  context.option = suggestionOption_;
  EngineResult result = kResultSuccess;
  uint8_t id = 0;
  // A separator is no word to complete: the search starts from it, and clearing current stops a
  // keyed copy from being made of it.
  if (current != nullptr && offset > 0 && isSeparatorKind(current->kind())) {
    result = builders.findPreviousWord(*this, current, &context.previousId, &id, &context.previous);
    current = nullptr;
  } else if (current != nullptr &&
             (!givesWay || (current->previous() != nullptr && current->previous()->kind() == 4))) {
    result = builders.findPreviousWord(*this, current->previous(), &context.previousId, &id,
                                       &context.previous);
  }
  // Not found is accepted here and below, since a text may start with this word; other failures
  // end the request.
  if (result != kResultSuccess && result != kResultNotFound) return result;
  if (!givesWay && context.previous != nullptr) {
    result = builders.findPreviousWord(*this, context.previous->previous(), &context.earlierId, &id,
                                       &context.earlier);
    if (result != kResultSuccess && result != kResultNotFound) return result;
  }
  // context.current will point at this local node, so it has to live until the list builder
  // returns.
  PooledKeyedTokenNode local;
  const Token* token = current != nullptr ? current->token() : nullptr;
  if (token != nullptr && builders.isContextToken(token, false) && token->hasText() &&
      offset >= 1) {
    // With "hello" and offset 3 the copy is made with length 3, for "hel"; when the separator
    // gives way it takes all 5 units.
    const size_t length = givesWay ? token->textLength() : static_cast<size_t>(offset);
    result = fillKeyedCopy(*token, length, true, &local);
    if (result != kResultSuccess) return result;
    // The copy stands between the previous word and the node after the original, in place of the
    // original token.
    local.linkAside(context.previous, current->next());
    context.current = &local;
  }
  return builders.buildWordSuggestionList(*this, context, request);
}

// Copies length units of the token into the local node. With apostrophe set, "Mr." copied at
// length 3 becomes "Mr'", while length 2 gives a plain "Mr" because the abbreviation is not whole.
EngineResult PredictionCore::fillKeyedCopy(const Token& token, size_t length, bool apostrophe,
                                           PooledKeyedTokenNode* local) {
  KeyedToken& copy = local->embedded();
  bool copied = false;
  if (token.kind() == kTokenComposition) {
    // The type tag is checked before the downcast, as the kind alone does not prove that the
    // object is a KeyedToken.
    if (token.typeTag() != KeyedToken::classTag()) return kResultNotKeyed;
    copied = copy.assignFromKeyed(static_cast<const KeyedToken&>(token), length);
  } else {
    copied = copy.assignFromToken(token, length);
  }
  if (!copied) return reported(kResultOutOfMemory, __LINE__);
  // A whole abbreviation is looked up as its word with an apostrophe for its period.
  if (apostrophe && token.kind() == kTokenAbbreviation && length >= token.textLength() &&
      copy.hasText())
    copy.replaceCharacter(copy.textLength() - 1, u'\'');
  return kResultSuccess;
}

EngineResult PredictionCore::collectContextWords(TokenNode* node, ContextWordList* words,
                                                 uint8_t force) {
  if (words == nullptr) return reported(kResultMissingObject, __LINE__);
  const Token* token = node != nullptr ? node->token() : nullptr;
  if (token == nullptr) return kResultSuccess;
  // Only language 67 together with force 1 skips the state and kind filters below; otherwise a
  // filtered token ends the call with success and nothing added.
  if (!(words_.currentLanguageId() == 67 && force == 1)) {
    const uint32_t state = node->state();
    if (state == 1 || state == 3 || state == 4) return kResultSuccess;
    switch (token->kind()) {
      case 2:
      case 3:
      case 5:
      case 6:
      case 7:
      case 9:
        return kResultSuccess;
      default:
        break;
    }
  }
  const auto append = [&](const Token& text) {
    // The element is added before its text is assigned, so after a failed assign the list ends
    // with an element that did not get its text.
    words->words.emplace_back();
    return words->words.back().assign(text.textData(), text.textLength());
  };
  if (!append(*token)) return reported(kResultOutOfMemory, __LINE__);
  BuildContext context;
  const EngineResult result = findWordAndEarlier(node->previous(), &context);
  if (result != kResultSuccess) return result;
  // The earlier word was searched from the previous one, so a missing previous word ends the loop.
  for (TokenNode* word : {context.previous, context.earlier}) {
    if (word == nullptr || word->token() == nullptr) break;
    if (!append(*word->token())) return reported(kResultOutOfMemory, __LINE__);
  }
  return kResultSuccess;
}

EngineResult PredictionCore::fillWordList(WordListRequest* request) {
  if (request == nullptr || request->candidates == nullptr || dictionaryManager() == nullptr)
    return reported(kResultMissingObject, __LINE__);
  // This list is shared state of the core, not a local one. It is emptied here, and
  // appendBestWords must read it before anything else refills it.
  BestNList& best = state_.tables.bestWords;
  best.reset(0);
  best.limit = std::min<uint16_t>(kWordListLimit, best.capacity);
  const EngineResult result =
      dictionaryManager()->exportBestWordsOfDictionary(&best, kAssociationDictionary);
  // When nothing was collected, the export's own result is the answer, be it success or failure.
  if (best.count == 0) return result;
  return appendBestWords(request, result);
}

EngineResult PredictionCore::appendBestWords(WordListRequest* request, EngineResult result) {
  BestNList& best = state_.tables.bestWords;
  best.sortBy(0);
  // The bound applies to the size of the candidate list, not to the number added: with 10
  // candidates already present and 15 best words, at most 5 are appended.
  const uint64_t wanted = std::min<uint64_t>(kWordListLimit, best.count);
  for (uint16_t i = 0; i < best.count && request->candidates->size() < wanted; ++i) {
    const BestNEntry& entry = best.entries[i];
    // Entries scored 1 or less are passed over and do not use up a place.
    if (entry.score <= 1) continue;
    char16_t text[kWordTextUnits] = {};
    uint8_t attribute = 0;
    result = words_.getWordText(entry.id, text, &attribute);
    // A failed text lookup stops the whole list; the candidates appended before it remain.
    if (result != kResultSuccess) return result;
    size_t length = 0;
    while (length < kWordTextUnits - 1 && text[length] != 0) ++length;
    // The list receives a raw pointer and nothing here deletes it, so release is up to the holder
    // of the candidates.
    auto* added = new (std::nothrow)
        SuggestionEntry(kSuggestionDictionaryWord, text, length, static_cast<int32_t>(entry.id));
    if (added == nullptr) return reported(kResultOutOfMemory, __LINE__);
    // Widening through the signed type first keeps a negative orderKey sign-extended: -1 is stored
    // with all 64 bits set.
    added->recordedValue = static_cast<uint64_t>(static_cast<int64_t>(entry.orderKey));
    added->sourceValueA = 0;
    added->sourceDetail = 0;
    request->candidates->push_back(added);
  }
  return result;
}

EngineResult PredictionCore::findActiveReplacementText(const char16_t* text,
                                                       char16_t replacement[kWordTextUnits],
                                                       uint32_t* count) {
  // With the switch off this succeeds without writing replacement or count, so the caller must set
  // both beforehand.
  if (requestState_.associationSwitch != 1) return kResultSuccess;
  return words_.findReplacementText(text, replacement, count);
}

// Turns an emoji token into a word token in place. Both lookups must succeed before the token is
// touched; if either fails, the emoji stays and the call still returns success.
EngineResult PredictionCore::replaceEmojiToken(TokenNode* node, uint8_t id) {
  Token* token = node != nullptr ? node->token() : nullptr;
  if (token == nullptr || token->kind() != kTokenEmoji || dictionaryManager() == nullptr)
    return kResultSuccess;
  WideString replacement;
  if (dictionaryManager()->findReplacementText(token->text(), &replacement) != kResultSuccess ||
      replacement.length() == 0) {
    return kResultSuccess;
  }
  WordId word = 0;
  // An id of 0 means no language was given, and the current one is used.
  uint8_t language = id != 0 ? id : words_.currentLanguageId();
  if (words_.lookupWordIdInDictionary(replacement.data(), &word, &language) != kResultSuccess)
    return kResultSuccess;
  // Read before clear() and set again after it, so the flag carries over to the new word.
  const uint32_t refresh = token->refreshFlag();
  token->clear();
  token->setRefreshFlag(refresh);
  token->assign(kTokenWord, replacement.data(), replacement.length());
  token->setWordId(word);
  return kResultSuccess;
}
