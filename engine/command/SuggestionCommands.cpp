/*
 * Routes each suggestion opcode to the component that carries it out and returns that component's
 * status unchanged. The candidate and segment builders also receive the active dictionary ids,
 * while the two filter opcodes go to the dictionary list that supplies those ids. The two
 * arguments arrive as bare integers, and the opcode alone decides what they point to.
 */
#include "engine/command/SuggestionCommands.h"

#include "engine/api/ZOMEngine.h"
#include "engine/command/EngineFramework.h"

namespace {

template <typename T>
T* pointerOf(uintptr_t argument) {
  // Nothing checks the cast, so the type named in each case must be the one the caller passes for
  // that opcode. Zero becomes a null pointer and is handed on for the callee to deal with.
  return reinterpret_cast<T*>(argument);
}

}  // namespace

CommandStatus suggestionCommand(EngineFramework* framework, uint32_t opcode, uintptr_t first,
                                uintptr_t second) {
  SuggestionComponent& suggestions = framework->suggestions();
  // Read anew for each command and not kept between calls. It runs before the switch, so opcodes
  // that make no use of the ids fetch them too.
  const uint32_t* activeIds = framework->dictionaryList().activeDictionaryIds();
  switch (opcode) {
    case ZOM_CMD_GET_CANDIDATES:
      return suggestions.buildCandidates(activeIds, pointerOf<const CandidateListRequest>(first),
                                         pointerOf<CandidateListResult>(second));
    case ZOM_CMD_GET_PHRASE_SEGMENTS:
      return suggestions.buildPhraseSegments(activeIds,
                                             pointerOf<const ZOMPhraseSegmentRequest>(first),
                                             pointerOf<ZOMSegmentList>(second));
    case ZOM_CMD_SET_LANGUAGE_FILTER:
      // Here second is passed on as an integer and not as an address; first points to 32-bit
      // values.
      return framework->dictionaryList().setLanguageFilter(pointerOf<const uint32_t>(first),
                                                           second);
    case ZOM_CMD_SET_RECORD_FILTER:
      return framework->dictionaryList().setRecordFilter(pointerOf<const uint32_t>(first), second);
    case ZOM_CMD_GET_KEY_CANDIDATES:
      return suggestions.buildKeyCandidates(activeIds,
                                            pointerOf<const ZOMKeySequenceRequest>(first),
                                            pointerOf<CandidateListResult>(second));
    case ZOM_CMD_GET_WORD_LIST:
      // Fills the same result type as the candidate builders but is given no dictionary ids.
      return suggestions.fillWordList(pointerOf<const uint64_t>(first),
                                      pointerOf<CandidateListResult>(second));
    case ZOM_CMD_GET_CONTEXT_CHARACTERS:
      return suggestions.getContextCharacters(pointerOf<const char16_t>(first),
                                              pointerOf<ZOMContextCharacters>(second));
    case ZOM_CMD_GET_SUGGESTION_CONFIG:
      // The getter writes through first and ignores second, whereas the setter below reads first
      // and takes a second, writable record.
      return suggestions.getConfig(pointerOf<ZOMSuggestionConfig>(first));
    case ZOM_CMD_SET_SUGGESTION_CONFIG:
      return suggestions.setConfig(pointerOf<const ZOMSuggestionConfig>(first),
                                   pointerOf<ZOMSuggestionConfig>(second));
    case ZOM_CMD_GET_SEARCH_MODE:
      return suggestions.getSearchMode(pointerOf<uint64_t>(first));
    case ZOM_CMD_SET_SEARCH_MODE:
      return suggestions.setSearchMode(pointerOf<const uint64_t>(first));
    case ZOM_CMD_GET_SEARCH_CANDIDATES:
      // Request and result types match those of ZOM_CMD_GET_CANDIDATES, so mixing up the two calls
      // would still compile.
      return suggestions.buildSearchCandidates(activeIds,
                                               pointerOf<const CandidateListRequest>(first),
                                               pointerOf<CandidateListResult>(second));
    default:
      // An opcode without a case is reported as an error, so a new one has to be added to the
      // switch before it works.
      return commandError(kCommandModuleSuggestion, kReasonUnsupported);
  }
}
