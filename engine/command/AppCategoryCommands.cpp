/*
 * Answers the application category opcodes by passing each on to one operation of the engine core
 * and turning the core's result into a command status. appCategoryCommand receives two untyped
 * arguments and, by opcode, reads them as a string, an out pointer or a plain number. It fetches
 * the core first, then checks the pointers the opcode needs, and only then makes the call. No
 * state is kept between calls.
 */
#include "engine/command/AppCategoryCommands.h"

#include "engine/command/EngineFramework.h"

namespace {

CommandStatus reasonOf(EngineResult result) {
  return statusFromResult(kCommandModuleAppCategory, result);
}

// The core's value reaches the caller only when the core answered success.
template <typename Query>
CommandStatus writeOnSuccess(Query query, uint32_t* out) {
  // The local takes whatever a failing query may have written, so the caller's variable keeps its
  // old content on an error.
  uint32_t value = 0;
  if (const EngineResult result = query(&value); result != kResultSuccess) return reasonOf(result);
  *out = value;
  return kCommandSuccess;
}

}  // namespace

CommandStatus appCategoryCommand(EngineFramework* framework, uint32_t opcode, uintptr_t first,
                                 uintptr_t second) {
  // Both views of first are formed before the opcode is known; a case must use only the one its
  // opcode defines, since for the set opcodes without a string first is a number.
  const auto* application = reinterpret_cast<const char*>(first);
  auto* firstOut = reinterpret_cast<uint32_t*>(first);
  auto* secondOut = reinterpret_cast<uint32_t*>(second);
  EngineInterface* core = framework->engineCore();
  if (core == nullptr) return reasonOf(kResultMissingObject);
  switch (opcode) {
    case kOpAddAppMapping:
      if (application == nullptr || secondOut == nullptr) return kStatusNullArgument;
      return writeOnSuccess(
          [&](uint32_t* value) { return core->addAppMapping(application, value); }, secondOut);
    case kOpSetAppMapping:
      if (application == nullptr) return kStatusNullArgument;
      return reasonOf(core->setAppMapping(application, static_cast<uint32_t>(second)));
    case kOpGetAppCategory:
      if (application == nullptr || secondOut == nullptr) return kStatusNullArgument;
      return writeOnSuccess(
          [&](uint32_t* value) { return core->getAppCategoryFor(application, value); }, secondOut);
    // These getters return their value directly and have no result to check, so they write without
    // writeOnSuccess.
    case kOpGetDefaultAppCategory:
    case kOpGetCurrentAppCategory:
    case kOpGetAppMapState:
      if (firstOut == nullptr) return kStatusNullArgument;
      *firstOut = opcode == kOpGetDefaultAppCategory   ? core->defaultAppCategory()
                  : opcode == kOpGetCurrentAppCategory ? core->currentAppCategory()
                                                       : core->appMapState();
      return kCommandSuccess;
    // A plain value has no null check: 0 goes to the core like any other number, and the core's
    // result decides.
    case kOpSetCurrentAppCategory:
      return reasonOf(core->setCurrentAppCategory(static_cast<uint32_t>(first)));
    case kOpSetAppMapState:
      return reasonOf(core->setAppMapState(static_cast<uint32_t>(first)));
    default:
      return reasonOf(kResultNoHandler);
  }
}
