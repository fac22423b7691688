// The conversions are the system layer's (zomutf) with their statuses turned into the engine's
// small results; the cursor rules are the same.
#include "UtfConversion.h"

#include "zomsystem/zomutf.h"

namespace {

EngineResult resultOf(ZOMStatus status) {
  switch (ZOM_STATUS_REASON(status)) {
    case 0:
      return kResultSuccess;
    case kZOMReasonBufferTooSmall:
      return kUtfTargetFull;
    case kZOMReasonTruncatedSequence:
    case kZOMReasonFailed:  // a UTF-8 sequence cut by the end of the source
      return kUtfCut;
    case kZOMReasonNullArgument:
      return kResultBadArgument;
    default:
      return kUtfIllegal;
  }
}

}  // namespace

EngineResult utf16ToUtf8(const char16_t** src, const char16_t* srcEnd, uint8_t** dst,
                         uint8_t* dstEnd, bool strict) {
  return resultOf(ZOMUtf_Utf16ToUtf8(src, srcEnd, dst, dstEnd, strict ? 1 : 0));
}

EngineResult utf8ToUtf16(const uint8_t** src, const uint8_t* srcEnd, char16_t** dst,
                         char16_t* dstEnd, bool strict) {
  return resultOf(ZOMUtf_Utf8ToUtf16(src, srcEnd, dst, dstEnd, strict ? 1 : 0));
}

bool isLegalUtf8Sequence(const uint8_t* bytes, size_t length) {
  return bytes != nullptr && length >= 1 && length <= 4 && ZOMUtf_IsLegalUtf8(bytes, length) != 0;
}

EngineResult scanUtf8Text(const uint8_t* begin, const uint8_t* end) {
  const uint8_t* trailing = ZOMUtf_TrailingBytes();
  bool multiByte = false;
  for (const uint8_t* p = begin; p < end;) {
    const size_t length = trailing[*p] + 1u;
    if (static_cast<size_t>(end - p) < length) return kUtfCut;
    if (!isLegalUtf8Sequence(p, length)) return kUtfIllegal;
    multiByte = multiByte || length > 1;
    p += length;
  }
  return multiByte ? kResultSuccess : kUtfSingleBytes;
}
