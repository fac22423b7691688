// Shared by the error API and the error stack module; not part of the public interface.
#ifndef ZOMSYSMEM_ZOMERROR_INTERNAL_H
#define ZOMSYSMEM_ZOMERROR_INTERNAL_H

#include <cstdint>

#include "zomsysmem/zomerror.h"

namespace zomerror {

// The entry a setter hands to a stack's push. The push copies the texts and never writes through
// these pointers, so a caller's constant texts may stand in them.
inline ZOMErrorEntry makeEntry(ZOMStatus code, uint32_t extra, const char* text, const char* text2,
                               int32_t line, const char* sourceFile) {
  ZOMErrorEntry entry{};
  entry.extra = extra;
  entry.code = code;
  entry.text = const_cast<char*>(text);
  entry.text2 = const_cast<char*>(text2);
  entry.sourceFile = sourceFile;
  entry.line = static_cast<uint32_t>(line);
  return entry;
}

}  // namespace zomerror

#endif  // ZOMSYSMEM_ZOMERROR_INTERNAL_H
