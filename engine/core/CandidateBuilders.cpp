/*
 * Answers for a prediction core without a builder set of its own and reads request fields into the
 * form the core keeps. Input type and trace decoding go back to the core passed in, while the
 * context searches find nothing. The base set has no fields, so one instance serves every caller.
 */
#include "engine/core/CandidateBuilders.h"

#include "engine/core/PredictionCore.h"
#include "input/Token.h"

std::vector<uint32_t> requestDictionaryIds(uint64_t count, const uint32_t* ids) {
  std::vector<uint32_t> list;
  if (ids == nullptr) return list;
  // The count is tested before the read: ids 0x10005, 0x20000, 0x7 with count 3 give only 0x10005.
  for (uint64_t i = 0; i < count && (ids[i] & 0xFFFFu) != 0; ++i) list.push_back(ids[i]);
  return list;
}

void CandidateRequestState::copyFrom(uint32_t flags, uint32_t mask) {
  const auto bit = [&](uint32_t which, uint8_t* to) {
    // Bits outside mask keep their earlier value: flags 0x1 with mask 0x3 sets upperCaseRequest,
    // clears sentenceCaseRequest and leaves the rest.
    if ((mask & which) != 0) *to = (flags & which) != 0 ? 1 : 0;
  };
  bit(kRequestStoredCase, &upperCaseRequest);
  bit(kRequestSentenceCase, &sentenceCaseRequest);
  bit(kRequestCapitalise, &capitaliseRequest);
  bit(kRequestFlag400, &flag400);
  bit(kRequestFlag800, &flag800);
  bit(kRequestFlag20000, &flag20000);
  // Stored inverted, so a clear bit gives 1.
  if ((mask & kRequestFlag1000) != 0) notFlag1000 = (flags & kRequestFlag1000) != 0 ? 0 : 1;
}

bool CandidateBuilders::isContextToken(const Token* token, bool strict) {
  if (token == nullptr) return false;
  const uint8_t kind = token->kind();
  if (kind == kTokenComposition) return true;
  // An override of isWordTokenKind changes this answer too, except for compositions and spaces.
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

uint32_t CandidateBuilders::inputType(PredictionCore& core) { return core.currentInputType(); }

EngineResult CandidateBuilders::findPreviousWord(PredictionCore&, TokenNode*, WordId* word,
                                                 uint8_t* id, TokenNode** found) {
  if (word != nullptr) *word = 0;
  if (id != nullptr) *id = 0;
  if (found != nullptr) *found = nullptr;
  return kResultNotFound;
}

EngineResult CandidateBuilders::findContextLanguage(PredictionCore&, TokenNode*, uint8_t* id) {
  if (id != nullptr) *id = 0;
  return kResultNotFound;
}

EngineResult CandidateBuilders::decodeTrace(PredictionCore& core, const BuildContext& context) {
  return core.decodeTrace(context);
}

CandidateBuilders& builtInCandidateBuilders() {
  // Built on the first call and shared, so callers must not delete it.
  static CandidateBuilders builders;
  return builders;
}

namespace {
CandidateBuildersMaker gMaker = nullptr;
}  // namespace

void installCandidateBuildersMaker(CandidateBuildersMaker maker) { gMaker = maker; }

CandidateBuildersMaker candidateBuildersMaker() { return gMaker; }
