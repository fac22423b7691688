// trace_tool: synthetic finger traces over a keyboard layout of data/keyboard/.
//
//   trace_tool points LAYOUT.txt WORD [SPREAD [SEED [FINGER]]]
//
// prints the trace of WORD (UTF-8) as one "x y" line per point, in the keyboard units of the
// layout's geometry (keys 100 wide and 150 high); SPREAD is how far the finger strays from the
// key centres, in key widths (default 0, the ideal trace), SEED the finger's seed (default 1),
// FINGER "drawn" (the default) or "moving" (a finger that moves as on glass).
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <string>

#include "dictionary/DictionaryDescription.h"
#include "trace/TraceSynthesis.h"

namespace {

int usage() {
  std::fprintf(stderr, "usage: trace_tool points LAYOUT.txt WORD [SPREAD [SEED [FINGER]]]\n");
  return 2;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 4 || std::string(argv[1]) != "points") return usage();
  try {
    const KeymapDescription layout = readKeymapDescription(argv[2]);
    KeyboardGeometry geometry;
    if (!tracesynthesis::fillGeometry(layout, &geometry) || geometry.build() != kResultSuccess) {
      std::fprintf(stderr, "trace_tool: %s has no usable keys\n", argv[2]);
      return 1;
    }
    const double spread = argc > 4 ? std::strtod(argv[4], nullptr) : 0.0;
    const uint64_t seed = argc > 5 ? std::strtoull(argv[5], nullptr, 10) : 1;
    const std::string fingerName = argc > 6 ? argv[6] : "drawn";
    if (fingerName != "drawn" && fingerName != "moving") return usage();
    const tracesynthesis::Finger finger =
        fingerName == "moving" ? tracesynthesis::Finger::kMoving : tracesynthesis::Finger::kDrawn;
    std::u16string word;
    if (!dictionaryfile::decodeUtf8(argv[3], &word)) {
      std::fprintf(stderr, "trace_tool: the word is not UTF-8\n");
      return 1;
    }
    const tracesynthesis::Trace trace =
        tracesynthesis::synthesise(geometry, word, spread, seed, finger);
    for (size_t i = 0; i < trace.x.size(); ++i) std::printf("%.3f %.3f\n", trace.x[i], trace.y[i]);
    return 0;
  } catch (const std::exception& error) {
    std::fprintf(stderr, "trace_tool: %s\n", error.what());
    return 1;
  }
}
