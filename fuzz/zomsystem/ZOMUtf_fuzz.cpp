// Feeds arbitrary bytes to the UTF converters as UTF-8, as UTF-16 units and as UTF-32 values and
// checks that the six directions, the two modes, the legality test and piecewise conversion
// through a small target all agree with each other. The first byte chooses the piece size.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "FuzzCheck.h"
#include "zomsystem/zomutf.h"

namespace {

constexpr ZOMStatus kFull = 0xC0180011;
constexpr ZOMStatus kIllegal = 0xC0180013;
constexpr ZOMStatus kCut = 0xC0180014;
constexpr ZOMStatus kCutUtf8 = 0xC0180001;

template <typename Out>
struct Converted {
  ZOMStatus status;
  size_t consumed;
  std::vector<Out> out;
};

// Converts all of in with a target that cannot run out (room units per input unit).
template <typename In, typename Out>
Converted<Out> convertAll(ZOMStatus (*convert)(const In**, const In*, Out**, Out*, int32_t),
                          const std::vector<In>& in, size_t room, int strict) {
  std::vector<Out> target(in.size() * room + 1);
  const In* s = in.data();
  Out* t = target.data();
  const ZOMStatus status =
      convert(&s, in.data() + in.size(), &t, target.data() + target.size(), strict);
  CHECK(status != kFull);
  return {status, static_cast<size_t>(s - in.data()), std::vector<Out>(target.data(), t)};
}

// Converts through a target of `piece` units, piece after piece, as a reader with a fixed buffer.
template <typename In, typename Out>
Converted<Out> convertInPieces(ZOMStatus (*convert)(const In**, const In*, Out**, Out*, int32_t),
                               const std::vector<In>& in, size_t piece, int strict) {
  std::vector<Out> chunk(piece);
  Converted<Out> result{kFull, 0, {}};
  const In* s = in.data();
  while (result.status == kFull) {
    Out* t = chunk.data();
    result.status = convert(&s, in.data() + in.size(), &t, chunk.data() + piece, strict);
    CHECK(result.status != kFull || t != chunk.data());  // a piece of 4 fits any character
    result.out.insert(result.out.end(), chunk.data(), t);
  }
  result.consumed = static_cast<size_t>(s - in.data());
  return result;
}

// Where a reference walk with the legality test stops, and why.
Converted<uint8_t> legalPrefix(const std::vector<uint8_t>& bytes) {
  size_t i = 0;
  while (i < bytes.size()) {
    const size_t length = ZOMUtf_TrailingBytes()[bytes[i]] + 1u;
    if (bytes.size() - i < length) return {kCut, i, {}};
    if (!ZOMUtf_IsLegalUtf8(&bytes[i], length)) return {kIllegal, i, {}};
    i += length;
  }
  return {ZOM_SUCCESS, i, {}};
}

bool isSurrogate(uint32_t u) { return u >= 0xD800 && u <= 0xDFFF; }

void checkUtf8(const std::vector<uint8_t>& bytes, size_t piece) {
  const auto to16 = convertAll(ZOMUtf_Utf8ToUtf16, bytes, 1, 1);
  const auto to32 = convertAll(ZOMUtf_Utf8ToUtf32, bytes, 1, 1);
  const auto reference = legalPrefix(bytes);
  CHECK(to16.consumed == reference.consumed && to32.consumed == reference.consumed);
  CHECK(to32.status == reference.status);
  CHECK(to16.status == (reference.status == kCut ? kCutUtf8 : reference.status));
  CHECK(convertAll(ZOMUtf_Utf8ToUtf16, bytes, 1, 0).out == to16.out);  // the mode changes nothing

  const std::vector<uint8_t> prefix(bytes.begin(), bytes.begin() + to16.consumed);
  CHECK(convertAll(ZOMUtf_Utf16ToUtf8, to16.out, 3, 1).out == prefix);
  CHECK(convertAll(ZOMUtf_Utf32ToUtf8, to32.out, 4, 1).out == prefix);
  CHECK(convertAll(ZOMUtf_Utf16ToUtf32, to16.out, 1, 1).out == to32.out);
  CHECK(convertAll(ZOMUtf_Utf32ToUtf16, to32.out, 2, 1).out == to16.out);

  const auto pieces = convertInPieces(ZOMUtf_Utf8ToUtf16, bytes, piece, 1);
  CHECK(pieces.status == to16.status && pieces.consumed == to16.consumed && pieces.out == to16.out);
}

void checkUtf16(const std::vector<char16_t>& units, size_t piece) {
  for (int strict : {1, 0}) {
    const auto to8 = convertAll(ZOMUtf_Utf16ToUtf8, units, 3, strict);
    const auto to32 = convertAll(ZOMUtf_Utf16ToUtf32, units, 1, strict);
    CHECK(to8.status == to32.status && to8.consumed == to32.consumed);
    CHECK(strict || to8.status == ZOM_SUCCESS || to8.status == kCut);
    CHECK(convertAll(ZOMUtf_Utf32ToUtf8, to32.out, 4, 0).out == to8.out);

    // Back to UTF-16 in lenient mode: pairs come back, unpaired surrogates become U+FFFD.
    std::vector<char16_t> expected(units.begin(), units.begin() + to32.consumed);
    for (size_t i = 0; i < expected.size(); ++i) {
      const bool pairs = expected[i] >= 0xD800 && expected[i] <= 0xDBFF &&
                         i + 1 < expected.size() && expected[i + 1] >= 0xDC00 &&
                         expected[i + 1] <= 0xDFFF;
      if (pairs) {
        ++i;
      } else if (isSurrogate(expected[i])) {
        expected[i] = 0xFFFD;
      }
    }
    CHECK(convertAll(ZOMUtf_Utf32ToUtf16, to32.out, 2, 0).out == expected);
    if (strict) CHECK(convertAll(ZOMUtf_Utf8ToUtf16, to8.out, 1, 1).out == expected);

    const auto pieces = convertInPieces(ZOMUtf_Utf16ToUtf8, units, piece, strict);
    CHECK(pieces.status == to8.status && pieces.consumed == to8.consumed && pieces.out == to8.out);
  }
}

void checkUtf32(const std::vector<char32_t>& values) {
  // Strict: stops at the first surrogate; values past U+10FFFF become U+FFFD (to UTF-8) or are
  // skipped (to UTF-16). What comes out is well-formed in both encodings.
  const auto to8 = convertAll(ZOMUtf_Utf32ToUtf8, values, 4, 1);
  const auto to16 = convertAll(ZOMUtf_Utf32ToUtf16, values, 2, 1);
  CHECK(to8.consumed == to16.consumed);
  std::vector<char32_t> replaced;
  std::vector<char32_t> skipped;
  bool outOfRange = false;
  for (size_t i = 0; i < to8.consumed; ++i) {
    const bool over = values[i] > 0x10FFFF;
    outOfRange = outOfRange || over;
    replaced.push_back(over ? 0xFFFD : values[i]);
    if (!over) skipped.push_back(values[i]);
  }
  const bool stopped = to8.consumed < values.size();
  CHECK(to8.status == (stopped || outOfRange ? kIllegal : ZOM_SUCCESS));
  CHECK(to16.status == to8.status);
  const auto back8 = convertAll(ZOMUtf_Utf8ToUtf32, to8.out, 1, 1);
  CHECK(back8.status == ZOM_SUCCESS && back8.out == replaced);
  const auto back16 = convertAll(ZOMUtf_Utf16ToUtf32, to16.out, 1, 1);
  CHECK(back16.status == ZOM_SUCCESS && back16.out == skipped);

  // Lenient UTF-16 output is always well-formed: every invalid value became U+FFFD.
  const auto lenient16 = convertAll(ZOMUtf_Utf32ToUtf16, values, 2, 0);
  CHECK(lenient16.status == ZOM_SUCCESS && lenient16.consumed == values.size());
  const auto lenientBack = convertAll(ZOMUtf_Utf16ToUtf32, lenient16.out, 1, 1);
  CHECK(lenientBack.status == ZOM_SUCCESS && lenientBack.out.size() == values.size());
  for (size_t i = 0; i < values.size(); ++i) {
    const bool valid = values[i] <= 0x10FFFF && !isSurrogate(values[i]);
    CHECK(lenientBack.out[i] == (valid ? values[i] : 0xFFFD));
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  const size_t piece = 4 + data[0] % 13;
  const std::vector<uint8_t> bytes(data + 1, data + size);
  checkUtf8(bytes, piece);

  std::vector<char16_t> units(bytes.size() / 2);
  if (!units.empty()) std::memcpy(units.data(), bytes.data(), units.size() * 2);
  checkUtf16(units, piece);

  std::vector<char32_t> values(bytes.size() / 4);
  if (!values.empty()) std::memcpy(values.data(), bytes.data(), values.size() * 4);
  checkUtf32(values);
  return 0;
}
