/*
 * Routes the word list opcodes: setting goes to the session as an option, clearing to the engine
 * core, filtering and candidate building to the framework's suggestions object. The framework's
 * flag decides what is allowed: setting needs it off, filtering and building need it on. Flag and
 * count change only after the engine accepts the call, so a refused call leaves them as they were.
 */
#include "engine/command/WordListCommands.h"

#include "engine/command/EngineFramework.h"

namespace {

constexpr CommandStatus kStatusWordListsSet = commandError(kCommandModuleWordLists, 0x2A);
constexpr CommandStatus kStatusNoWordLists = commandError(kCommandModuleWordLists, 0x23);
constexpr CommandStatus kStatusBadWordLists =
    commandError(kCommandModuleWordLists, kReasonInvalidArgument);

CommandStatus reasonOf(EngineResult result) {
  return statusFromResult(kCommandModuleWordLists, result);
}

CommandStatus setWordLists(EngineFramework* framework, const ZOMWordListsRecord* record) {
  if (record == nullptr) return kStatusNullArgument;
  // A second set without a clear in between is refused; it does not replace the lists.
  if (framework->wordListsSet()) return kStatusWordListsSet;
  if (record->lists == nullptr || record->count == 0) return kStatusBadWordLists;
  SessionOperations* session = framework->session();
  if (session == nullptr) return reasonOf(kResultMissingObject);
  const EngineResult result = session->setOption(kSessionOptionWordLists, sizeof *record, record);
  if (result != kResultSuccess) return reasonOf(result);
  // The count is kept because candidate building passes it along with the selector.
  framework->setWordLists(true, record->count);
  return kCommandSuccess;
}

// A failed clear keeps the lists set, so the caller sees them still there.
CommandStatus clearWordLists(EngineFramework* framework) {
  // With nothing set the core is not called, so a repeated clear succeeds.
  if (!framework->wordListsSet()) return kCommandSuccess;
  EngineInterface* core = framework->engineCore();
  if (core == nullptr) return reasonOf(kResultMissingObject);
  const EngineResult result = core->clearWordLists();
  if (result != kResultSuccess) return reasonOf(result);
  framework->setWordLists(false, 0);
  return kCommandSuccess;
}

}  // namespace

CommandStatus wordListCommand(EngineFramework* framework, uint32_t opcode, uintptr_t first,
                              uintptr_t second) {
  switch (opcode) {
    case kOpSetWordLists:
      return setWordLists(framework, reinterpret_cast<const ZOMWordListsRecord*>(first));
    case kOpClearWordLists:
      return clearWordLists(framework);
    case kOpSetWordListFilter:
      if (!framework->wordListsSet()) return kStatusNoWordLists;
      return framework->suggestions().setWordListFilter(
          reinterpret_cast<const ZOMWordListFilter*>(first));
    // Takes every opcode not named above, kOpGetWordListCandidates among them, so callers must
    // route only this module's opcodes here.
    default:
      if (!framework->wordListsSet()) return kStatusNoWordLists;
      // A null selector reaches the session as -1; only the result record is required.
      if (second == 0) return kStatusBadWordLists;
      return framework->suggestions().buildWordListCandidates(
          reinterpret_cast<const uint32_t*>(first), framework->wordListCount(),
          reinterpret_cast<CandidateListResult*>(second));
  }
}
