/*
 * Holds the one global pointer to the system context and serves the rest of the layer from it.
 * Attaching sets the pointer and detaching clears it; in between, the accessors read fields
 * straight from the attached record, so whatever they return is the record's own pointer or value,
 * not a copy. The two setters share one exchange routine. The formatting functions stand apart:
 * they use no context and work before attachment too.
 */
#include "zomsysmem/zomsystemcontext.h"

#include <stdio.h>

namespace {

ZOMSystemContext* gContext = nullptr;

constexpr ZOMStatus kAlreadyAttached = ZOM_STATUS_WARNING(kZOMModuleSystem, kZOMReasonAlreadyOpen);
constexpr ZOMStatus kNullContext = ZOM_STATUS_ERROR(kZOMModuleSystem, kZOMReasonNullArgument);
constexpr ZOMStatus kNullPrevious = ZOM_STATUS_WARNING(kZOMModuleSystem, kZOMReasonInvalidArgument);
constexpr ZOMStatus kNoContext = ZOM_STATUS_ERROR(kZOMModuleSystem, kZOMReasonWrongState);

// The member pointer picks the field, so one body serves both the error stack and the output
// stream. A null replacement is accepted and leaves the field empty.
template <typename T>
ZOMStatus exchange(T* ZOMSystemContext::*field, T* replacement, T** previous) {
  // Tested before the context, so a call lacking both gets the warning 0x80020005, not 0xC0020007.
  if (previous == nullptr) return kNullPrevious;
  if (gContext == nullptr) return kNoContext;
  *previous = gContext->*field;
  gContext->*field = replacement;
  return ZOM_SUCCESS;
}

// The text itself must not be null; callers pass arrays inside the context, which never are.
const char* nonEmpty(const char* text) { return text[0] != '\0' ? text : nullptr; }

// The characters a bounded formatter kept, given the length the whole text would have had.
uint64_t keptLength(int fullLength, uint64_t size) {
  // With size 8, a full length of 7 is kept whole, while 8 or -1 falls through to 7, leaving room
  // for the terminator.
  if (fullLength >= 0 && static_cast<uint64_t>(fullLength) < size) {
    return static_cast<uint64_t>(fullLength);
  }
  // Size must be at least 1, or this wraps round; both formatters turn 0 away first.
  return size - 1;
}

}  // namespace

extern "C" {

ZOMStatus ZOMSystem_Attach(ZOMSystemContext* context) {
  // An existing context wins over a null argument: attaching null then gives 0x8002001C.
  if (gContext != nullptr) return kAlreadyAttached;
  if (context == nullptr) return kNullContext;
  gContext = context;
  return ZOM_SUCCESS;
}

ZOMSystemContext* ZOMSystem_Detach(void) {
  ZOMSystemContext* context = gContext;
  gContext = nullptr;
  return context;
}

ZOMSystemContext* ZOMSystem_GetContext(void) { return gContext; }

ZOMAllocator* ZOMSystem_GetAllocator(void) {
  return gContext != nullptr ? gContext->allocator : nullptr;
}

ZOMErrorStack* ZOMSystem_GetErrorStack(void) {
  return gContext != nullptr ? gContext->errorStack : nullptr;
}

ZOMStatus ZOMSystem_SetErrorStack(ZOMErrorStack* stack, ZOMErrorStack** previous) {
  return exchange(&ZOMSystemContext::errorStack, stack, previous);
}

ZOMStatus ZOMSystem_SetOutput(ZOMOutput* output, ZOMOutput** previous) {
  return exchange(&ZOMSystemContext::output, output, previous);
}

ZOMOutput* ZOMSystem_GetOutput(void) { return gContext != nullptr ? gContext->output : nullptr; }

uint32_t ZOMSystem_GetSwapFlag(void) { return gContext != nullptr ? gContext->swapFlag : 0; }

uint32_t ZOMSystem_GetReservedFlag(void) {
  return gContext != nullptr ? gContext->reservedFlag : 0;
}

const char* ZOMSystem_GetNewline(void) {
  return gContext != nullptr ? gContext->newline.text : nullptr;
}

ZOMUnicodeData* ZOMSystem_GetUnicodeData(void) {
  return gContext != nullptr ? gContext->unicodeData : nullptr;
}

const char* ZOMSystem_GetWorkingDirectory(void) {
  return gContext != nullptr ? nonEmpty(gContext->workingDirectory) : nullptr;
}

const char* ZOMSystem_GetTempDirectory(void) {
  return gContext != nullptr ? nonEmpty(gContext->tempDirectory) : nullptr;
}

// The call uses up the argument list; a caller that needs it again must va_copy it beforehand.
uint64_t ZOMSystem_FormatV8(char* buffer, uint64_t size, const char* format, va_list arguments) {
  if (size == 0 || buffer == nullptr || format == nullptr) return 0;
  const uint64_t kept = keptLength(vsnprintf(buffer, size, format, arguments), size);
  // Matters after a failed conversion, when vsnprintf may have left no terminator; kept is at most
  // size - 1, so the write stays inside.
  buffer[kept] = '\0';
  return kept;
}

uint64_t ZOMSystem_Format8(char* buffer, uint64_t size, const char* format, ...) {
  va_list arguments;
  va_start(arguments, format);
  const uint64_t kept = ZOMSystem_FormatV8(buffer, size, format, arguments);
  va_end(arguments);
  return kept;
}

uint64_t ZOMSystem_FormatVW(wchar_t* buffer, uint64_t size, const wchar_t* format,
                            va_list arguments) {
  if (size == 0 || buffer == nullptr || format == nullptr) return 0;
  // vswprintf reports a text that does not fit as a failure (-1); both give size - 1.
  const uint64_t kept = keptLength(vswprintf(buffer, size, format, arguments), size);
  buffer[kept] = L'\0';
  return kept;
}

uint64_t ZOMSystem_FormatW(wchar_t* buffer, uint64_t size, const wchar_t* format, ...) {
  va_list arguments;
  va_start(arguments, format);
  const uint64_t kept = ZOMSystem_FormatVW(buffer, size, format, arguments);
  va_end(arguments);
  return kept;
}

}  // extern "C"
