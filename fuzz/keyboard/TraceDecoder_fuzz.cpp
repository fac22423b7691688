// Arbitrary point arrays into the trace decoder over a small dictionary: counts, NaN,
// infinities and huge values must be refused or decoded, never crash, hang or overrun.
//
// Input: byte 0 the mode bits (bit 0 whole trace, bit 1 first-then-rest, bit 2 first-two-then-
// rest), byte 1 the number of candidates wanted (low 4 bits), byte 2 bit 0 the Korean dictionary
// id, byte 3 the point encoding (0 raw floats of 8 bytes a point, else two signed 16-bit values a
// point, so that points land on the keyboard); the points follow.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

#include "engine/keyboard/TraceTestSupport.h"

namespace {

constexpr size_t kMaxPoints = 4096;

struct Fixture {
  KeyboardGeometry geometry;
  tracetest::FakeLexicon english{2,
                                 {u"a", u"go", u"god", u"gold", u"golden", u"hello", u"help", u"hi",
                                  u"i", u"l'", u"lion", u"ami", u"don't", u"12-30"}};
  tracetest::FakeLexicon korean{'B', {u"go", u"gold", u"hello"}};
  tracetest::FakeLexicon user{0xFF, {u"goldie", u"hey"}};
  tracetest::FakePredictor predictor;
  tracetest::FakeLocales locales;

  Fixture() {
    tracetest::fillEnglish(&geometry);
    locales.prefixes = {u"l"};
    english.elisionStarts = u"aeiou";
    predictor.korean = &korean;
    predictor.following = {{0x02000004, 1.0}};
    predictor.general = {{0x02000006, 1.0}};
  }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static Fixture f;
  if (size < 4) return 0;
  const uint32_t flags = ((data[0] & 1) != 0 ? kTraceWholeTrace : 0) |
                         ((data[0] & 2) != 0 ? kTraceFirstThenRest : 0) |
                         ((data[0] & 4) != 0 ? kTraceFirstTwoThenRest : 0);
  const uint64_t wanted = data[1] & 0x0F;
  const bool korean = (data[2] & 1) != 0;
  std::vector<float> x, y;
  const uint8_t* p = data + 4;
  size_t left = size - 4;
  if (data[3] == 0) {
    for (; left >= 8 && x.size() < kMaxPoints; p += 8, left -= 8) {
      float a, b;
      std::memcpy(&a, p, 4);
      std::memcpy(&b, p + 4, 4);
      x.push_back(a);
      y.push_back(b);
    }
  } else {
    for (; left >= 4 && x.size() < kMaxPoints; p += 4, left -= 4) {
      int16_t a, b;
      std::memcpy(&a, p, 2);
      std::memcpy(&b, p + 2, 2);
      x.push_back(static_cast<float>(a) / 16.0f);
      y.push_back(static_cast<float>(b) / 32.0f);
    }
  }
  tracetest::FakeDictionaries dictionaries(korean ? &f.korean : &f.english, &f.user);
  TraceDecoder decoder;
  decoder.attach(&f.geometry, &dictionaries, &f.predictor, &f.locales);
  std::vector<SuggestionEntry*> list;
  TraceInput input;
  input.wanted = wanted;
  input.flags = flags;
  input.candidates = &list;
  input.cjkLimit = static_cast<uint16_t>(wanted);
  input.x = x.empty() ? nullptr : x.data();
  input.y = y.empty() ? nullptr : y.data();
  input.pointCount = x.size();
  decoder.decode(nullptr, nullptr, 0, 0, korean ? 'B' : 2, &input);
  f.predictor.output.clear();
  return 0;
}
