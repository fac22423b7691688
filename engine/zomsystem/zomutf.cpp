/*
 * Converts text between UTF-8, UTF-16 and UTF-32 in buffers the caller owns, one character at a
 * time. The directions that start from UTF-8 or UTF-16 pair a decoder with an encoder inside
 * convert; those that start from UTF-32 have their own loops, because they can replace or skip a
 * bad value and go on. Every direction works on local copies of the two cursors and writes them
 * back at the end, so after a stop they mark where to resume. Nothing is allocated and no state is
 * kept between calls.
 */
#include "zomsystem/zomutf.h"

#include <array>
#include <cstddef>

namespace {

constexpr ZOMStatus kTargetFull = ZOM_STATUS_ERROR(kZOMModuleTextFile, kZOMReasonBufferTooSmall);
constexpr ZOMStatus kIllegal = ZOM_STATUS_ERROR(kZOMModuleTextFile, kZOMReasonIllegalSequence);
constexpr ZOMStatus kCutSequence =
    ZOM_STATUS_ERROR(kZOMModuleTextFile, kZOMReasonTruncatedSequence);
constexpr ZOMStatus kCutUtf8For16 = ZOM_STATUS_ERROR(kZOMModuleTextFile, kZOMReasonFailed);
constexpr ZOMStatus kNullCursor = ZOM_STATUS_ERROR(kZOMModuleTextFile, kZOMReasonNullArgument);

constexpr char32_t kReplacement = 0xFFFD;
constexpr char32_t kMaxScalar = 0x10FFFF;

// Gives the number of bytes that follow a lead byte. Continuation bytes 0x80 to 0xBF also get 0,
// and leads from 0xF8 get 4 or 5, so an entry does not prove a lead valid; isLegalSequence decides
// that.
constexpr std::array<uint8_t, 256> kTrailingBytes = [] {
  std::array<uint8_t, 256> table{};
  for (int lead = 0; lead < 256; ++lead) {
    table[lead] = lead < 0xC0   ? 0
                  : lead < 0xE0 ? 1
                  : lead < 0xF0 ? 2
                  : lead < 0xF8 ? 3
                  : lead < 0xFC ? 4
                                : 5;
  }
  return table;
}();
// Indexed by the whole sequence length, not by the trailing count: encodeUtf8 ORs entry 3 (0xE0)
// into the first of three bytes.
constexpr uint8_t kFirstByteMarks[7] = {0x00, 0x00, 0xC0, 0xE0, 0xF0, 0xF8, 0xFC};
// Indexed by trailing count. Each entry is the sum of the tag bits that decodeUtf8 shifts in along
// with the payload; for two bytes that is (0xC0 << 6) + 0x80 = 0x3080.
constexpr uint32_t kUtf8Offsets[6] = {0x00000000, 0x00003080, 0x000E2080,
                                      0x03C82080, 0xFA082080, 0x82082080};

inline bool isHighSurrogate(char32_t u) { return u >= 0xD800 && u <= 0xDBFF; }
inline bool isLowSurrogate(char32_t u) { return u >= 0xDC00 && u <= 0xDFFF; }
inline bool isSurrogate(char32_t u) { return u >= 0xD800 && u <= 0xDFFF; }

// The length must match the lead exactly, and all length bytes must be readable. Leads 0xC0 and
// 0xC1 could only encode values below 0x80, and those above 0xF4 only values past U+10FFFF, so
// both groups are refused outright.
bool isLegalSequence(const uint8_t* s, uint64_t length) {
  const uint8_t lead = s[0];
  if (lead < 0x80) return length == 1;
  if (lead < 0xC2 || lead > 0xF4 || length != kTrailingBytes[lead] + 1u) return false;
  for (uint64_t i = 1; i < length; ++i) {
    if (s[i] < 0x80 || s[i] > 0xBF) return false;
  }
  // These four leads narrow the range of the second byte. E0 9F BF would spell 0x7FF, which fits
  // in two bytes; ED A0 80 would be the surrogate 0xD800; F4 90 80 80 would be 0x110000.
  switch (lead) {
    case 0xE0:
      return s[1] >= 0xA0;  // overlong
    case 0xED:
      return s[1] <= 0x9F;  // encoded surrogate
    case 0xF0:
      return s[1] >= 0x90;  // overlong
    case 0xF4:
      return s[1] <= 0x8F;  // above U+10FFFF
    default:
      return true;
  }
}

// Decodes the UTF-8 sequence at s into *value and its length; cut is the status for a sequence
// that the end of the source cuts off.
ZOMStatus decodeUtf8(const uint8_t* s, const uint8_t* end, ZOMStatus cut, char32_t* value,
                     unsigned* length) {
  if (*s < 0x80) {  // ASCII, the bulk of most text
    *value = *s;
    *length = 1;
    return ZOM_SUCCESS;
  }
  const unsigned trailing = kTrailingBytes[*s];
  // Comes before the legality check, which reads every trailing byte. A short tail is therefore
  // reported as cut even if the bytes present are already wrong.
  if (end - s <= static_cast<std::ptrdiff_t>(trailing)) return cut;
  if (!isLegalSequence(s, trailing + 1)) return kIllegal;
  uint32_t sum = 0;
  // Tag bits are added in unmasked and removed by a single subtraction. C3 A9 sums to 0x30C0 +
  // 0xA9 = 0x3169, and taking off 0x3080 leaves 0xE9.
  for (unsigned i = 0; i <= trailing; ++i) sum = (sum << 6) + s[i];
  *value = sum - kUtf8Offsets[trailing];
  *length = trailing + 1;
  return ZOM_SUCCESS;
}

// Decodes the UTF-16 character at s into *value and its length in units.
ZOMStatus decodeUtf16(const char16_t* s, const char16_t* end, bool strict, char32_t* value,
                      unsigned* length) {
  // The unit on its own is the default answer. When not strict, an unpaired surrogate keeps it and
  // passes through as its own value, with the next unit decoded separately.
  const char32_t first = s[0];
  *value = first;
  *length = 1;
  if (isHighSurrogate(first)) {
    // A high surrogate at the very end is a cut sequence in either mode, so the caller can supply
    // the missing unit and call again.
    if (end - s < 2) return kCutSequence;
    const char32_t second = s[1];
    // D83D DE00 gives (0x3D << 10) + 0x200 + 0x10000 = 0x1F600.
    if (isLowSurrogate(second)) {
      *value = ((first - 0xD800) << 10) + (second - 0xDC00) + 0x10000;
      *length = 2;
    } else if (strict) {
      return kIllegal;
    }
  } else if (isLowSurrogate(first) && strict) {
    return kIllegal;
  }
  return ZOM_SUCCESS;
}

// Writes value as UTF-8 when all of its bytes fit; false when they do not.
bool encodeUtf8(char32_t value, uint8_t*& t, const uint8_t* end) {
  // Surrogates are not refused here: a lone one let through by a non-strict caller becomes three
  // bytes, which decodeUtf8 would reject as illegal.
  const unsigned count = value < 0x80 ? 1 : value < 0x800 ? 2 : value < 0x10000 ? 3 : 4;
  if (end - t < static_cast<std::ptrdiff_t>(count)) return false;
  // Filled from the back, six bits at a time, so the lead's bits are what remains. U+20AC writes
  // AC, then 82, and leaves 2, which makes the lead E2.
  for (unsigned i = count - 1; i > 0; --i) {
    t[i] = static_cast<uint8_t>(0x80 | (value & 0x3F));
    value >>= 6;
  }
  t[0] = static_cast<uint8_t>(value | kFirstByteMarks[count]);
  t += count;
  return true;
}

// Writes a scalar value as one unit or a surrogate pair when it fits; false when it does not.
bool encodeUtf16(char32_t value, char16_t*& t, const char16_t* end) {
  if (value < 0x10000) {
    if (end - t < 1) return false;
    *t++ = static_cast<char16_t>(value);
    return true;
  }
  // Room for both units is checked before either is written, so half a pair is never left in the
  // target. 0x1F600 less 0x10000 is 0xF600, which splits into D83D and DE00.
  if (end - t < 2) return false;
  value -= 0x10000;
  *t++ = static_cast<char16_t>(0xD800 + (value >> 10));
  *t++ = static_cast<char16_t>(0xDC00 + (value & 0x3FF));
  return true;
}

bool encodeUtf32(char32_t value, char32_t*& t, const char32_t* end) {
  if (end - t < 1) return false;
  *t++ = value;
  return true;
}

// The loop shared by every direction whose input rules are those of its decoder alone.
template <typename In, typename Out, typename Decode, typename Encode>
ZOMStatus convert(const In** source, const In* sourceEnd, Out** target, Out* targetEnd,
                  Decode decode, Encode encode) {
  if (source == nullptr || target == nullptr) return kNullCursor;
  const In* s = *source;
  Out* t = *target;
  ZOMStatus status = ZOM_SUCCESS;
  while (s < sourceEnd) {
    char32_t value = 0;
    unsigned length = 0;
    status = decode(s, sourceEnd, &value, &length);
    if (status != ZOM_SUCCESS) break;
    // The source moves only after the whole character has been written, so a full target leaves
    // both cursors in front of it and the call can be repeated with more room.
    if (!encode(value, t, targetEnd)) {
      status = kTargetFull;
      break;
    }
    s += length;
  }
  *source = s;
  *target = t;
  return status;
}

}  // namespace

extern "C" {

ZOMStatus ZOMUtf_Utf16ToUtf8(const char16_t** source, const char16_t* sourceEnd, uint8_t** target,
                             uint8_t* targetEnd, int32_t strict) {
  auto decode = [strict](const char16_t* s, const char16_t* end, char32_t* v, unsigned* n) {
    return decodeUtf16(s, end, strict != 0, v, n);
  };
  return convert(source, sourceEnd, target, targetEnd, decode, encodeUtf8);
}

ZOMStatus ZOMUtf_Utf16ToUtf32(const char16_t** source, const char16_t* sourceEnd, char32_t** target,
                              char32_t* targetEnd, int32_t strict) {
  auto decode = [strict](const char16_t* s, const char16_t* end, char32_t* v, unsigned* n) {
    return decodeUtf16(s, end, strict != 0, v, n);
  };
  return convert(source, sourceEnd, target, targetEnd, decode, encodeUtf32);
}

ZOMStatus ZOMUtf_Utf8ToUtf16(const uint8_t** source, const uint8_t* sourceEnd, char16_t** target,
                             char16_t* targetEnd, int32_t) {
  // The strict flag is left unnamed because UTF-8 input is always checked in full. A cut sequence
  // gets a different status here than in ZOMUtf_Utf8ToUtf32.
  auto decode = [](const uint8_t* s, const uint8_t* end, char32_t* v, unsigned* n) {
    return decodeUtf8(s, end, kCutUtf8For16, v, n);
  };
  return convert(source, sourceEnd, target, targetEnd, decode, encodeUtf16);
}

ZOMStatus ZOMUtf_Utf8ToUtf32(const uint8_t** source, const uint8_t* sourceEnd, char32_t** target,
                             char32_t* targetEnd, int32_t) {
  auto decode = [](const uint8_t* s, const uint8_t* end, char32_t* v, unsigned* n) {
    return decodeUtf8(s, end, kCutSequence, v, n);
  };
  return convert(source, sourceEnd, target, targetEnd, decode, encodeUtf32);
}

ZOMStatus ZOMUtf_Utf32ToUtf8(const char32_t** source, const char32_t* sourceEnd, uint8_t** target,
                             uint8_t* targetEnd, int32_t strict) {
  if (source == nullptr || target == nullptr) return kNullCursor;
  const char32_t* s = *source;
  uint8_t* t = *target;
  ZOMStatus status = ZOM_SUCCESS;
  while (s < sourceEnd) {
    char32_t value = *s;
    // Only strict mode stops at a surrogate, with the source cursor still on it; otherwise it is
    // encoded as three bytes.
    if (strict && isSurrogate(value)) {
      status = kIllegal;
      break;
    }
    // Replaced in both modes, and the loop goes on: kIllegal is kept for the return even though
    // the rest is converted, unless a full target later overwrites it with kTargetFull.
    if (value > kMaxScalar) {
      value = kReplacement;
      status = kIllegal;
    }
    if (!encodeUtf8(value, t, targetEnd)) {
      status = kTargetFull;
      break;
    }
    ++s;
  }
  *source = s;
  *target = t;
  return status;
}

ZOMStatus ZOMUtf_Utf32ToUtf16(const char32_t** source, const char32_t* sourceEnd, char16_t** target,
                              char16_t* targetEnd, int32_t strict) {
  if (source == nullptr || target == nullptr) return kNullCursor;
  const char32_t* s = *source;
  char16_t* t = *target;
  ZOMStatus status = ZOM_SUCCESS;
  while (s < sourceEnd) {
    // Tested before the value is looked at, so a full target is reported ahead of an illegal
    // value.
    if (t >= targetEnd) {
      status = kTargetFull;
      break;
    }
    char32_t value = *s;
    if (value > kMaxScalar) {
      // Strict mode drops the value without output, goes on and returns kIllegal unless the target
      // fills up later. Otherwise U+FFFD takes its place and the status is unaffected.
      if (strict) {
        status = kIllegal;
        ++s;
        continue;
      }
      value = kReplacement;
    } else if (isSurrogate(value)) {
      // Unlike a value above the maximum, a surrogate ends a strict conversion, and the source
      // cursor stays on it.
      if (strict) {
        status = kIllegal;
        break;
      }
      value = kReplacement;
    }
    // Still needed after the test at the top of the loop: one free unit passes that test but
    // cannot hold a surrogate pair.
    if (!encodeUtf16(value, t, targetEnd)) {
      status = kTargetFull;
      break;
    }
    ++s;
  }
  *source = s;
  *target = t;
  return status;
}

int32_t ZOMUtf_IsLegalUtf8(const uint8_t* bytes, uint64_t length) {
  // The length is checked first because the lead byte is read unconditionally. The bytes must form
  // exactly one sequence: two ASCII characters with length 2 give 0.
  if (bytes == nullptr || length < 1 || length > 4) return 0;
  return isLegalSequence(bytes, length) ? 1 : 0;
}

// This and the two functions below return pointers to constant tables of 256, 7 and 6 entries;
// they stay valid for the whole program and must not be freed.
const uint8_t* ZOMUtf_TrailingBytes(void) { return kTrailingBytes.data(); }

const uint8_t* ZOMUtf_FirstByteMarks(void) { return kFirstByteMarks; }

const uint32_t* ZOMUtf_Utf8Offsets(void) { return kUtf8Offsets; }

}  // extern "C"
