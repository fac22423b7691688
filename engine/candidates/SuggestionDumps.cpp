// The suggestion pass's diagnostic dumps on the engine's debug output: the next-word predictions
// of a table ("SAMData") and the ranked candidates of an array ("Suggestions"). Rows are formatted
// into a fixed line buffer, so a longer row is cut; word texts are printed as UTF-8.
#include <cstdio>

#include "EngineUtilities.h"
#include "TraceOutput.h"
#include "engine/candidates/SuggestionPass.h"
#include "engine/core/CandidateBuilders.h"
#include "engine/core/RankedSuggestion.h"
#include "engine/core/WordLookup.h"
#include "zomsysmem/zomsystemcontext.h"

namespace {

constexpr uint64_t kLineBytes = 200;
constexpr size_t kSuggestionTextBytes = 100;
// Room for the UTF-8 of a whole word text (the converter wants twice the units and a NUL).
constexpr size_t kWordTextBytes = 2 * kWordTextUnits + 2;

}  // namespace

int32_t SuggestionPass::dumpSamData(const NextWordPrediction* entries, int32_t count,
                                    const char* label) {
  debugPrintFormat("SAMData:%s %d\n", label != nullptr ? label : "", count);
  for (int32_t i = 0; entries != nullptr && i < count; ++i) {
    const NextWordPrediction& entry = entries[i];
    char16_t text[kWordTextUnits] = {};
    uint8_t attribute = 0;
    if (services_.words.getWordText(entry.wordId, text, &attribute) != kResultSuccess) text[0] = 0;
    char utf8[kWordTextBytes] = {};
    if (convertText16ToUtf8(utf8, sizeof utf8, text, 0) != kResultSuccess) utf8[0] = 0;
    char line[kLineBytes];
    ZOMSystem_Format8(line, sizeof line, "%02u\t%02d\t%20s\t%.30lf\t%.30lf\n",
                      static_cast<unsigned>(entry.wordId), static_cast<int>(entry.value), utf8,
                      entry.score, entry.secondScore);
    debugPrint(line);
  }
  return count;
}

int32_t SuggestionPass::dumpSuggestions(RankedSuggestion* const* candidates, int32_t count,
                                        const char* label) {
  debugPrintFormat("Suggestions:%s\n", label != nullptr ? label : "");
  for (int32_t i = 0; candidates != nullptr && i < count; ++i) {
    RankedSuggestion* candidate = candidates[i];
    if (candidate == nullptr) continue;
    if (candidate->word.text.isEmpty()) steps_.fillCandidateText(nullptr, candidate);
    const SuggestionWord& first = candidate->word;
    const char* source = (first.flags & kCandidateFromContext) != 0 ? "Context" : "UniFreq";
    const char* correction =
        (first.flags & kCandidateCorrection) != 0 ? "ErrorCorrection" : "Normal";
    char utf8[kSuggestionTextBytes] = {};
    if (first.text.data() != nullptr && convertText16ToUtf8(utf8, sizeof utf8, first.text.data(),
                                                            first.text.length()) != kResultSuccess)
      utf8[0] = 0;
    char line[kLineBytes];
    ZOMSystem_Format8(line, sizeof line, "%02d\t%02d\t%02d\t%08X\t%20s\t%.20lf\t0x%02X\t%s\t%s\n",
                      static_cast<int>(i), static_cast<int>(candidate->position),
                      static_cast<int>(first.textLength), static_cast<unsigned>(first.wordId), utf8,
                      first.score, static_cast<unsigned>(first.flags), source, correction);
    debugPrint(line);
  }
  return count;
}
