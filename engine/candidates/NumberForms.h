// Written forms of numbers on the Japanese road: from typed digits (grouped digits in both widths,
// two kanji numbers, kanji digits, and the time and date forms) and from a spoken kana reading of
// a number (its value in digits, grouped, as kanji numbers and as kanji digits).
//
// Each form is offered at most once per input: a bit of the suggestion sources' request flags
// records it, and the two producers share the bits of the kanji forms. The forms go to the
// request's output list through the candidate adding.
#pragma once

#include <cstdint>

#include "EngineResult.h"
#include "engine/candidates/CjkBridgeServices.h"
#include "engine/candidates/DateExpressions.h"
#include "engine/candidates/InputKeyPreparation.h"
#include "engine/core/BuilderState.h"
#include "engine/core/CandidateRequest.h"

class CandidateAdding;
struct InputRecord;

class NumberForms {
 public:
  NumberForms(BuilderState& state, const CjkBridgeServices& services, CandidateAdding& adding)
      : state_(state),
        services_(services),
        adding_(adding),
        dates_(state, services, adding),
        keys_(state, services) {}

  // From the typed keys (input->keyText), at most limit forms: 110 null list or record, 0 no
  // text, else 1 or the time and date step's answer. *samePage becomes 1 once a form opened a
  // page.
  EngineResult addNumberFormCandidates(SuggestionEntryList* output, InputRecord* input,
                                       uint64_t limit, uint8_t* samePage, int32_t kind);
  // From a spoken kana reading of a number: 1 when a form was added, 89 not a number (or limit
  // 0, or nothing added), 110 null arguments; 1 at once when the kanji digits were offered.
  EngineResult addNumberReadingCandidates(const char16_t* reading, SuggestionEntryList* output,
                                          int32_t kind, uint64_t limit, uint8_t samePage);

 private:
  // Reads a typed run of non-digits as kana (a work record); the two steps' status.
  EngineResult convertTypedRunToKana(const char16_t* run, uint64_t length);

  BuilderState& state_;
  CjkBridgeServices services_;
  CandidateAdding& adding_;
  DateExpressions dates_;
  InputKeyPreparation keys_;
};
