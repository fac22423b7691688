// The trace decoder's evaluation: 1,000 words drawn with a fixed seed from SCOWL's most common
// tier that the default English dictionary holds, traced over the English layout with noise of
// 0, 0.1 and 0.25 key widths and decoded in whole-trace mode without context. Prints top-1 and
// top-3 overall and by word length, and the words that missed the top 3 at zero noise.
//
//   trace_evaluation [DATA_FOLDER [WORD_LIST [COUNT]]]
//
// DATA_FOLDER defaults to the default data set the build makes; it is copied to a temporary
// folder first, so the evaluation never changes it.
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "trace/TraceEvaluation.h"

namespace {

std::string narrow(const std::u16string& text) { return std::string(text.begin(), text.end()); }

void printTally(const char* label, const traceevaluation::Tally& tally) {
  const double n = tally.words != 0 ? static_cast<double>(tally.words) : 1.0;
  std::printf("  %-10s %5zu words  top-1 %5.1f%%  top-3 %5.1f%%\n", label, tally.words,
              100.0 * tally.top1 / n, 100.0 * tally.top3 / n);
}

}  // namespace

int main(int argc, char** argv) {
  namespace fs = std::filesystem;
  const std::string source = argc > 1 ? argv[1] : IME_DEFAULT_DATA_DIR;
  const std::string list = argc > 2 ? argv[2] : "/usr/share/dict/scowl/english-words.10";
  const size_t count = argc > 3 ? std::strtoul(argv[3], nullptr, 10) : 1000;
  const fs::path copy =
      fs::temp_directory_path() / ("trace_evaluation." + std::to_string(getpid()));
  std::error_code error;
  fs::create_directories(copy, error);
  fs::copy(source, copy / "data", fs::copy_options::recursive, error);
  if (error) {
    std::fprintf(stderr, "trace_evaluation: cannot copy %s: %s\n", source.c_str(),
                 error.message().c_str());
    return 1;
  }
  int status = 0;
  {
    traceevaluation::EvaluationCore core((copy / "data").string(),
                                         IME_SOURCE_DIR "/data/keyboard/en-US_QWERTY.txt");
    if (!core.failure().empty()) {
      std::fprintf(stderr, "trace_evaluation: %s\n", core.failure().c_str());
      status = 1;
    } else {
      const auto words = traceevaluation::drawWords(list, count, 58, core.english());
      std::printf("%zu words from %s\n", words.size(), list.c_str());
      for (const double noise : {0.0, 0.1, 0.25}) {
        const traceevaluation::Report report = traceevaluation::evaluate(core, words, noise, 1);
        std::printf("noise %.2f key widths\n", noise);
        printTally("overall", report.overall);
        for (const auto& [length, tally] : report.byLength) {
          const std::string label = "length " + std::to_string(length);
          printTally(label.c_str(), tally);
        }
        if (noise == 0.0) {
          for (const traceevaluation::Miss& miss : report.misses) {
            std::printf("  missed %s%s:", narrow(miss.word).c_str(),
                        miss.sharedKeyPath ? " (same key path)" : "");
            for (const std::u16string& c : miss.candidates) std::printf(" %s", narrow(c).c_str());
            std::printf("\n");
          }
          for (const traceevaluation::Miss& miss : report.sharedPaths) {
            std::printf("  behind a word of the same key path: %s:", narrow(miss.word).c_str());
            for (const std::u16string& c : miss.candidates) std::printf(" %s", narrow(c).c_str());
            std::printf("\n");
          }
        }
      }
    }
  }
  fs::remove_all(copy, error);
  return status;
}
