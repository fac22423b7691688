// Written dates and times as candidates: the date, year, month or time a relative date word means
// (from the builders' clock), and the times and dates read from typed digits. Each form goes to
// the request's output list through the candidate adding.
#pragma once

#include <cstdint>
#include <vector>

#include "EngineResult.h"
#include "engine/candidates/CjkBridgeServices.h"
#include "engine/core/BuilderState.h"
#include "engine/core/CandidateRequest.h"
#include "zomsysmem/zomtime.h"

class CandidateAdding;
struct InputRecord;
struct LeadingZeroFlags;

class DateExpressions {
 public:
  DateExpressions(BuilderState& state, const CjkBridgeServices& services, CandidateAdding& adding)
      : state_(state), services_(services), adding_(adding) {}

  // The date, year, month or time the typed relative date word means.
  EngineResult addRelativeDateCandidates(const InputRecord* input, SuggestionEntryList* list,
                                         uint8_t samePage);
  EngineResult addDateForms(int32_t day, int32_t month, int32_t year, const InputRecord* input,
                            SuggestionEntryList* list, uint8_t flag);
  EngineResult addYearForm(int32_t year, SuggestionEntryList* list, uint8_t flag);
  EngineResult addMonthForm(int32_t month, SuggestionEntryList* list, uint8_t flag);
  // The times and dates of the records (with their leading-zero flags) read from count typed
  // digits, until the list holds limit entries; fullWidth toggles them to full width.
  EngineResult addDigitTimeDateCandidates(const std::vector<ZOMDateTime>& records,
                                          const std::vector<LeadingZeroFlags>& flags,
                                          const char16_t* digits, uint64_t count,
                                          SuggestionEntryList* list, int order, uint16_t limit,
                                          uint8_t fullWidth);

 private:
  BuilderState& state_;
  CjkBridgeServices services_;
  CandidateAdding& adding_;
};
