/*
 * Returns a candidate record to its empty state, field by field.
 */
#include "engine/context/CandidateWithText.h"

void CandidateWithText::init() {
  candidate.init();
  text.clear();
  englishWordId = 0;
  kind = 0;
  inputLength = 0;
}
