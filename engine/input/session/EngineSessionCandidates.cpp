// Candidate requests: the text context brought up to the typed input, the core's list, and the
// list edits that depend on the typed input and the language.
#include <algorithm>

#include "engine/core/CandidateRequest.h"
#include "input/TextContext.h"
#include "input/session/EngineSession.h"

namespace {

constexpr uint32_t kFlagFirstSpacePart = 0x10;
constexpr uint32_t kFlagLetterCase = 0x20;
constexpr uint32_t kFlagDefaultRequest = 0x800;
constexpr uint32_t kEntryFlagsTypedMatch = 0x10 | 0x40;

bool isAsciiLetter(char16_t code) {
  return (code >= u'A' && code <= u'Z') || (code >= u'a' && code <= u'z');
}

}  // namespace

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

uint32_t EngineSession::cursorWordPosition(uint32_t flags) const {
  const TextPosition& word = context_->cursorWord();
  if (word.node == nullptr) return 0;
  if ((flags & kFlagFirstSpacePart) == 0) return static_cast<uint32_t>(word.offsetInToken);
  const Token* token = word.node->token();
  if (token == nullptr) return 0;
  const char16_t* units = token->textData();
  const size_t length = token->textLength();
  const char16_t* space = std::find(units, units + length, u' ');
  return static_cast<uint32_t>(space != units + length ? space - units + 1 : length);
}

EngineResult EngineSession::buildCandidates(CandidateRequest* request) {
  if (engineCore_ == nullptr) return kResultMissingObject;
  if (request == nullptr || request->candidates == nullptr) return kResultBadArgument;
  const bool restricted = engineCore_->restrictDictionaries(request) == kResultSuccess;
  if (restricted && context_ != nullptr) context_->reset();
  EngineResult result = buildRestrictedCandidates(request);
  if (restricted) engineCore_->enableAllDictionaries();
  if (result != kResultSuccess && result != kResultNotFound) return result;

  if (isWordLanguageAOrI(nullptr)) {
    SuggestionEntryList* list = request->candidates;
    for (SuggestionEntry* entry : *list) {
      if (entry == nullptr || (entry->flags & kEntryFlagsTypedMatch) != kEntryFlagsTypedMatch) {
        continue;
      }
      const TokenNode* current = inputList_ != nullptr ? inputList_->current() : nullptr;
      if (current != nullptr && current->token() != nullptr &&
          current->token()->text().length() == entry->text.length() &&
          std::equal(entry->text.data(), entry->text.data() + entry->text.length(),
                     current->token()->textData())) {
        entry->flags &= ~kEntryFlagsTypedMatch;
      }
      break;
    }
  }
  return result;
}

EngineResult EngineSession::buildRestrictedCandidates(CandidateRequest* request) {
  EngineResult result = refreshContext();
  if (result != kResultSuccess) return result;
  TokenNode* node = context_->cursorWord().node;
  result =
      engineCore_->buildCandidates(&input_, &node, cursorWordPosition(request->flags), request);
  SuggestionEntryList* list = request->candidates;
  const uint8_t language = engineCore_->currentLanguageId();
  if (language == kLanguageJapanese && compositionMode_ != kModeAlphabetic) {
    const uint64_t keys = std::min<uint64_t>(input_.keyCursor, kInputBufferUnits - 1);
    bool anyLetter = false;
    bool allLetters = keys > 0;
    for (uint64_t i = 0; i < keys; ++i) {
      if (isAsciiLetter(input_.keyBuffer[i])) {
        anyLetter = true;
      } else {
        allLetters = false;
      }
    }
    const auto* codes = reinterpret_cast<const uint16_t*>(input_.keyBuffer);
    if (allLetters && list->size() < request->wantedCount) {
      engineCore_->completeInSecondaryLanguage(codes, static_cast<uint16_t>(keys),
                                               context_->cursorWord().node, request);
    }
    if (anyLetter && (request->flags & kFlagLetterCase) != 0 && !list->empty()) {
      const EngineResult cased =
          addLetterCaseCandidates(codes, static_cast<uint16_t>(keys), request);
      if (cased != kResultSuccess) return cased;
    }
  }
  if (result == kResultSuccess && language != kLanguageJapanese &&
      compositionMode_ == kModeAlphabetic) {
    char16_t typed[kTypedWordBufferUnits];
    uint64_t length = 0;
    addTypedWordCandidate(request, typed, &length);
    typed[std::min<uint64_t>(length, kTypedWordBufferUnits - 1)] = 0;
    if (length > 0 && engineCore_->isAllDigits(typed) == 0) {
      const EngineResult added = addTypedTextCandidate(request, typed, length);
      if (added != kResultSuccess) return added;
    }
    return context_->carryWordIds();
  }
  if (result == kResultNotFound && compositionMode_ != kModeAlphabetic) {
    return addKeySequenceCandidate(request);
  }
  return result;
}

EngineResult EngineSession::buildDefaultCandidates(CandidateRequest* request) {
  if (request != nullptr) {
    request->headWord = 0;
    request->flags = kFlagDefaultRequest;
  }
  return buildCandidates(request);
}
