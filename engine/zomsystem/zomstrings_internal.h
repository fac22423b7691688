// Shared between the strings module's source files; not part of the public interface.
#ifndef ZOMSYSTEM_ZOMSTRINGS_INTERNAL_H
#define ZOMSYSTEM_ZOMSTRINGS_INTERNAL_H

#include <cstdint>

#include "zomsysmem/zomstatus.h"

namespace zomstrings {

inline constexpr ZOMStatus kNullArgument =
    ZOM_STATUS_ERROR(kZOMModuleStrings, kZOMReasonNullArgument);
inline constexpr ZOMStatus kTooSmall =
    ZOM_STATUS_ERROR(kZOMModuleStrings, kZOMReasonBufferTooSmall);
inline constexpr ZOMStatus kBadStart = ZOM_STATUS_ERROR(kZOMModuleStrings, kZOMReasonOutOfRange);
inline constexpr ZOMStatus kNoDigits =
    ZOM_STATUS_ERROR(kZOMModuleStrings, kZOMReasonInvalidArgument);
inline constexpr ZOMStatus kNoMemory = ZOM_STATUS_ERROR(kZOMModuleStrings, kZOMReasonOutOfMemory);

// strtol of a terminated 8-bit text, low 32 bits kept; kNoDigits when nothing was consumed.
// Records nothing: each caller records under its own source file.
ZOMStatus parseNumber(const char* text, int32_t* value, int32_t base);

}  // namespace zomstrings

#endif  // ZOMSYSTEM_ZOMSTRINGS_INTERNAL_H
