/*
 * Turns a reported failure into an entry on the system context's error stack, and forwards queries
 * and pops to that stack. The eight setters differ only in which of extra, texts and source file
 * they fill in; all go through push, which hands back the caller's code. The other calls fetch the
 * stack anew each time and dispatch through its operations table, except the release of a record,
 * which uses the stack named in the record. No state is kept here.
 */
#include "zomsysmem/zomerror.h"

#include "zomsysmem/zomerror_internal.h"

namespace {

constexpr ZOMStatus kNoStack = ZOM_STATUS_ERROR(kZOMModuleErrorStack, kZOMReasonNullHandle);
constexpr ZOMStatus kNullArgument = ZOM_STATUS_ERROR(kZOMModuleErrorStack, kZOMReasonNullArgument);
const char* const kSourceFile = ZOM_SOURCE_FILE("zomsystem/zomerrorstack");

// Reads the table through the header at the start of the stack object, so ops must stay its first
// member. A null stack gives a null table, which lets callers test one pointer before they look at
// a slot.
const ZOMErrorStackOps* opsOf(ZOMErrorStack* stack) {
  return stack != nullptr ? reinterpret_cast<ZOMErrorStackHeader*>(stack)->ops : nullptr;
}

// The one place where a reported failure meets the context's stack.
ZOMStatus push(ZOMStatus code, uint32_t extra, const char* text, const char* text2, int32_t line,
               const char* sourceFile) {
  ZOMErrorStack* stack = ZOMSystem_GetErrorStack();
  const ZOMErrorStackOps* ops = opsOf(stack);
  if (ops == nullptr || ops->push == nullptr) return code;
  // The entry lives in this frame and borrows the caller's texts, so a stack must copy what it
  // keeps before its push returns. Its sequence is still 0 here.
  const ZOMErrorEntry entry = zomerror::makeEntry(code, extra, text, text2, line, sourceFile);
  ops->push(stack, &entry);
  return code;
}

}  // namespace

extern "C" {

ZOMStatus ZOMError_Set(ZOMStatus code, int32_t line) {
  return push(code, 0, nullptr, nullptr, line, nullptr);
}

ZOMStatus ZOMError_SetExtra(ZOMStatus code, uint32_t extra, int32_t line) {
  return push(code, extra, nullptr, nullptr, line, nullptr);
}

ZOMStatus ZOMError_SetText(ZOMStatus code, const char* text, int32_t line) {
  return push(code, 0, text, nullptr, line, nullptr);
}

ZOMStatus ZOMError_SetTexts(ZOMStatus code, const char* text, const char* text2, int32_t line) {
  return push(code, 0, text, text2, line, nullptr);
}

ZOMStatus ZOMError_SetAt(ZOMStatus code, int32_t line, const char* sourceFile) {
  return push(code, 0, nullptr, nullptr, line, sourceFile);
}

ZOMStatus ZOMError_SetExtraAt(ZOMStatus code, uint32_t extra, int32_t line,
                              const char* sourceFile) {
  return push(code, extra, nullptr, nullptr, line, sourceFile);
}

ZOMStatus ZOMError_SetTextAt(ZOMStatus code, const char* text, int32_t line,
                             const char* sourceFile) {
  return push(code, 0, text, nullptr, line, sourceFile);
}

ZOMStatus ZOMError_SetTextsAt(ZOMStatus code, const char* text, const char* text2, int32_t line,
                              const char* sourceFile) {
  return push(code, 0, text, text2, line, sourceFile);
}

ZOMStatus ZOMError_Clear(void) {
  ZOMErrorStack* stack = ZOMSystem_GetErrorStack();
  const ZOMErrorStackOps* ops = opsOf(stack);
  if (ops == nullptr || ops->clear == nullptr) return kNoStack;
  return ops->clear(stack);
}

ZOMStatus ZOMError_GetCount(uint64_t* count) {
  // Tested before the stack is looked up, so a null out gives kNullArgument even when there is no
  // stack.
  if (count == nullptr) return kNullArgument;
  ZOMErrorStack* stack = ZOMSystem_GetErrorStack();
  const ZOMErrorStackOps* ops = opsOf(stack);
  if (ops == nullptr || ops->getCount == nullptr) {
    *count = 0;
    return kNoStack;
  }
  return ops->getCount(stack, count);
}

ZOMStatus ZOMError_SetEnabled(uint32_t enabled, uint32_t* previous) {
  ZOMErrorStack* stack = ZOMSystem_GetErrorStack();
  const ZOMErrorStackOps* ops = opsOf(stack);
  if (ops == nullptr || ops->setEnabled == nullptr) return kNoStack;
  return ops->setEnabled(stack, enabled, previous);
}

uint32_t ZOMError_IsEnabled(void) {
  ZOMErrorStack* stack = ZOMSystem_GetErrorStack();
  const ZOMErrorStackOps* ops = opsOf(stack);
  if (ops == nullptr || ops->getEnabled == nullptr) return 0;
  uint32_t enabled = 0;
  // A failed query counts as disabled, whatever the stack may have written to enabled.
  if (ZOM_STATUS_FAILED(ops->getEnabled(stack, &enabled))) return 0;
  return enabled;
}

ZOMStatus ZOMError_Pop(ZOMErrorRecord* record) {
  if (record == nullptr) return kNullArgument;
  ZOMErrorStack* stack = ZOMSystem_GetErrorStack();
  const ZOMErrorStackOps* ops = opsOf(stack);
  if (ops == nullptr || ops->pop == nullptr) return kNoStack;
  return ops->pop(stack, record);
}

ZOMStatus ZOMError_FreeRecord(ZOMErrorRecord* record) {
  // Going by record->stack lets a record be released after another stack has been installed in the
  // context.
  const ZOMErrorStackOps* ops = record != nullptr ? opsOf(record->stack) : nullptr;
  if (ops == nullptr || ops->freeRecord == nullptr) {
    // Unlike the null checks in ZOMError_GetCount and ZOMError_Pop, this failure is also pushed,
    // onto the context's stack.
    return ZOMError_SetAt(kNullArgument, __LINE__, kSourceFile);
  }
  return ops->freeRecord(record);
}

}  // extern "C"
