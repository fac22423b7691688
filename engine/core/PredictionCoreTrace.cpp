// PredictionCore: trace decoding through the core's decoder.
#include <algorithm>

#include "EngineStatus.h"
#include "engine/core/CandidateBuilders.h"
#include "engine/core/CandidateRequest.h"
#include "engine/core/PredictionCore.h"
#include "engine/keyboard/TraceDecoder.h"

// Runs the request's trace through the core's decoder. The wanted count, flags and limit are set
// on a copy of the trace input, so the request's trace stays as it was, while the candidate list
// is the request's own.
EngineResult PredictionCore::decodeTrace(const BuildContext& context) {
  CandidateRequest* request = context.request;
  if (traceDecoder_ == nullptr || request == nullptr || request->trace == nullptr) {
    return kResultMissingObject;
  }
  // The candidates take the case the request asks for, as typed suggestions do.
  requestState_.copyFrom(request->flags,
                         kRequestStoredCase | kRequestSentenceCase | kRequestCapitalise);
  TraceInput input = *request->trace;
  input.wanted = request->wantedCount;
  input.flags = request->flags;
  input.candidates = request->candidates;
  // A limit of 0 means the wanted count, capped to 16 bits: 70000 becomes 65535.
  if (input.cjkLimit == 0)
    input.cjkLimit = static_cast<uint16_t>(std::min<uint64_t>(request->wantedCount, UINT16_MAX));
  return traceDecoder_->decode(context.earlier, context.previous, context.previousId,
                               context.earlierId, context.contextLanguage, &input);
}
