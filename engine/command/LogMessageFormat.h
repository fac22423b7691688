// The message of a debug log entry: a caller's printf-style format text with four 64-bit argument
// slots. The format is never handed to the C library as it stands: each conversion is checked,
// rebuilt from its parts and formatted alone with an argument of exactly the C type it names,
// taken from the next slot. Accepted conversions (at most kLogMessageArguments, `%%` not
// counted; width and precision as digits, at most kLogMessageMaxField):
//   d i (no length, hh, h)        the slot's low 32 bits as int
//   u o x X (no length, hh, h)    the slot's low 32 bits as unsigned int
//   d i u o x X (l, ll, j, z, t)  the whole slot as long long / unsigned long long
//   c                             the slot's low 32 bits as int
//   s                             the slot as the address of a NUL-terminated text; null prints
//                                 "(null)"
//   p                             the slot as an address
//   f F e E g G a A (none, l)     the slot's 64 bits as an IEEE double
// Everything else is refused: `%n`, `*` width or precision, positional arguments, wide
// characters and texts, long double, unknown conversions, a lone `%` at the end, a fifth
// conversion.
#pragma once

#include <cstddef>
#include <cstdint>

inline constexpr size_t kLogMessageArguments = 4;
inline constexpr uint32_t kLogMessageMaxField = 1023;

// True when every conversion of `format` is accepted.
bool isValidLogMessageFormat(const char* format);

// Formats into buffer (capacity >= 1), keeping at most capacity - 1 bytes and a NUL; false, with
// an empty buffer, when the format is refused. *length gets the length of the NUL-terminated
// text kept.
bool formatLogMessage(char* buffer, size_t capacity, const char* format,
                      const uint64_t (&arguments)[kLogMessageArguments], size_t* length);
