#include "engine/core/CandidateBuilders.h"

#include "engine/cjk/CjkBridge.h"
#include "engine/core/PredictionCore.h"
#include "input/Token.h"

std::vector<uint32_t> requestDictionaryIds(uint64_t count, const uint32_t* ids) {
  std::vector<uint32_t> list;
  if (ids == nullptr) return list;
  for (uint64_t i = 0; i < count && (ids[i] & 0xFFFFu) != 0; ++i) list.push_back(ids[i]);
  return list;
}

void CandidateRequestState::copyFrom(uint32_t flags, uint32_t mask) {
  const auto bit = [&](uint32_t which, uint8_t* to) {
    if ((mask & which) != 0) *to = (flags & which) != 0 ? 1 : 0;
  };
  bit(kRequestFlag1, &flag1);
  bit(kRequestFlag2, &flag2);
  bit(kRequestFlag400, &flag400);
  bit(kRequestFlag800, &flag800);
  bit(kRequestFlag2000, &flag2000);
  bit(kRequestFlag20000, &flag20000);
  if ((mask & kRequestFlag1000) != 0) notFlag1000 = (flags & kRequestFlag1000) != 0 ? 0 : 1;
}

bool CandidateBuilders::isContextToken(const Token* token, bool strict) {
  if (token == nullptr) return false;
  const uint8_t kind = token->kind();
  if (kind == kTokenComposition) return true;
  return kind != kTokenSpace && isWordTokenKind(kind, strict);
}

bool CandidateBuilders::isWordTokenKind(uint8_t kind, bool strict) {
  switch (kind) {
    case 1:
    case 4:
    case 8:
    case 9:
    case 10:
      return true;
    case 3:
    case 5:
    case 6:
      return !strict;
    default:
      return false;
  }
}

namespace {

// Builds nothing and finds no context word until the builders stand.
class PendingCandidateBuilders final : public CandidateBuilders {
 public:
  uint32_t inputType(PredictionCore& core) override {
    return core.cjkBridge() != nullptr ? core.cjkBridge()->inputType() : kInputTypeAlphabetic;
  }
  EngineResult findPreviousWord(PredictionCore&, TokenNode*, WordId* word, uint8_t* id,
                                TokenNode** found) override {
    if (word != nullptr) *word = 0;
    if (id != nullptr) *id = 0;
    if (found != nullptr) *found = nullptr;
    return kResultNotFound;
  }
  EngineResult findContextLanguage(PredictionCore&, TokenNode*, uint8_t* id) override {
    if (id != nullptr) *id = 0;
    return kResultNotFound;
  }
  EngineResult generateSuggestions(PredictionCore&, const BuildContext&) override {
    return kResultSuccess;
  }
  EngineResult buildNaviWordCandidates(PredictionCore&, const BuildContext&) override {
    return kResultSuccess;
  }
  EngineResult buildJapaneseConversion(PredictionCore&, const BuildContext&) override {
    return kResultSuccess;
  }
  EngineResult buildCjkConversion(PredictionCore&, const BuildContext&) override {
    return kResultSuccess;
  }
  EngineResult decodeTrace(PredictionCore& core, const BuildContext& context) override {
    return core.decodeTrace(context);
  }
  EngineResult transliterateCandidates(PredictionCore&, CandidateRequest*) override {
    return kResultSuccess;
  }
  EngineResult convertSentenceLattice(PredictionCore&, InputRecord*,
                                      SentenceCandidateList*) override {
    return kResultSuccess;
  }
  EngineResult reconvertSentence(PredictionCore&, InputRecord*) override { return kResultSuccess; }
  EngineResult resetSegmentation(PredictionCore&, InputRecord*, uint32_t) override {
    return kResultSuccess;
  }
  void resetPaging(PredictionCore&) override {}
  int64_t pageCounter(PredictionCore&) override { return -1; }
  EngineResult buildWordContextSuggestions(PredictionCore&, const BuildContext&,
                                           const char16_t*) override {
    return kResultSuccess;
  }
  EngineResult buildWordSuggestionList(PredictionCore&, const BuildContext&,
                                       KeySuggestionRequest*) override {
    return kResultSuccess;
  }
  EngineResult prepareInputKeys(PredictionCore&, InputRecord*, uint32_t) override {
    return kResultSuccess;
  }
};

}  // namespace

CandidateBuilders& pendingCandidateBuilders() {
  static PendingCandidateBuilders builders;
  return builders;
}
