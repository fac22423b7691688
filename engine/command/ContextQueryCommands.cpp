/*
 * Routes ten opcodes, 0x191 to 0x19A, to the session, the engine core or the framework's context
 * query component. contextQueryCommand fetches all three first, then casts the untyped arguments
 * to the record that the opcode takes and hands it on. Results from the session and the core
 * become statuses on the way out, while what the component returns is passed on as it is. Nothing
 * is kept between calls.
 */
#include "engine/command/ContextQueryCommands.h"

#include "engine/command/CommandTable.h"
#include "engine/command/EngineFramework.h"

namespace {

CommandStatus reasonOf(EngineResult result) {
  return statusFromResult(kCommandModuleContextQuery, result);
}

// Setting and getting take the same three fields of the request. An opcode other than
// kOpSetOptionValue reads, so only the two option value opcodes may be passed in.
CommandStatus option(SessionOperations* session, uint32_t opcode, ZOMOptionRequest* request) {
  if (request == nullptr) return kStatusContextQueryBadArgument;
  return reasonOf(opcode == kOpSetOptionValue
                      ? session->setOption(request->id, request->size, request->value)
                      : session->getOption(request->id, request->size, request->value));
}

CommandStatus optionFlags(EngineInterface* core, uint32_t opcode, CoreOptionRecord* record) {
  if (record == nullptr) return kStatusContextQueryBadArgument;
  return reasonOf(opcode == kOpSetOptionFlags ? core->setOptions(record)
                                              : core->getOptions(record));
}

CommandStatus autoCorrection(EngineInterface* core, const ZOMAutoCorrectionRequest* request) {
  if (request == nullptr) return kStatusContextQueryBadArgument;
  return reasonOf(core->applyAutoCorrection(request->typed, request->typedLength,
                                            request->candidate, request->candidateLength,
                                            request->editKind, request->score));
}

}  // namespace

CommandStatus contextQueryCommand(EngineFramework* framework, uint32_t opcode, uintptr_t first,
                                  uintptr_t second) {
  SessionOperations* session = framework->session();
  EngineInterface* core = framework->engineCore();
  // Both objects are required before the opcode is looked at, even for commands that use only one
  // of them. An unknown opcode without a session therefore gives the missing-object status, not
  // the no-handler one.
  if (session == nullptr || core == nullptr) return reasonOf(kResultMissingObject);
  ContextQueryComponent& queries = framework->contextQuery();
  switch (opcode) {
    case kOpSetOptionValue:
    case kOpGetOptionValue:
      return option(session, opcode, commandArgument<ZOMOptionRequest>(first));
    case kOpLookupWordId: {
      auto* lookup = commandArgument<ZOMWordLookup>(first);
      if (lookup == nullptr) return kStatusContextQueryBadArgument;
      return queries.lookupWordId(lookup->text, &lookup->wordId);
    }
    case kOpSetOptionFlags:
    case kOpGetOptionFlags:
      return optionFlags(core, opcode, commandArgument<CoreOptionRecord>(first));
    case kOpApplyAutoCorrection:
      return autoCorrection(core, commandArgument<const ZOMAutoCorrectionRequest>(first));
    case kOpGetCurrentToken:
      return queries.currentTokenText(commandArgument<ZOMCurrentToken>(first));
    case kOpGetContextTokens:
      return queries.listTokens(commandArgument<ZOMContextTokenList*>(first));
    case kOpReloadDictionaries:
      return statusFromResult(kCommandModuleFramework, session->reloadDictionaries());
    case kOpGetAutoCorrectionText:
      // The one command that uses second; the other opcodes ignore it.
      return queries.autoCorrectionText(commandArgument<const ZOMAutoCorrectionTextRequest>(first),
                                        commandArgument<ZOMAutoCorrectionTexts>(second));
    default:
      return reasonOf(kResultNoHandler);
  }
}
