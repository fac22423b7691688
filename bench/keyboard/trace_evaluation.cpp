// The trace decoder's evaluation: words that the default English dictionary holds, drawn with a
// seed from two pools of SCOWL lists (Debian's scowl package): 1,000 from the most common tier
// (english-words.10) and 1,000 from the whole of the lists the dictionary is made from (English
// and American words of levels 10 to 70); and 1,000 words of running text, drawn by position
// (traceevaluation::drawRunningWords) from the licence texts every Debian system holds
// (base-files' /usr/share/common-licenses), which no count of the data is taken from, each in the
// case the dictionary gives it (a name with its capital). Each word is traced over the English
// layout at spreads of 0, 0.15, 0.25 and 0.35 key widths by two fingers and decoded in
// whole-trace mode without context: the drawn finger (straight lines through the key centres at
// spread 0, splines through scattered aim points above it) and the moving finger, which moves as
// a finger on glass does (minimum-jerk strokes timed by Fitts' law, rounded turns, overshoot at
// sharp turns, a settling landing, an early lift, touches below the aim, a panel sampling at 60
// to 100 Hz; its parameters and their sources are tabled in tools/trace/MotorFinger.cpp). Prints
// for each pool and finger top-1 and top-3 by spread, overall and by word length, the decode time
// per trace (median and 99th percentile), and the common and running-text words that missed the
// top 3 at spread 0.
//
//   trace_evaluation [DATA_FOLDER [SCOWL_FOLDER [COUNT [SEED [TEXT_FOLDER]]]]]
//
// DATA_FOLDER defaults to the default data set the build makes; it is copied to a temporary
// folder first, so the evaluation never changes it. SEED (default 58) draws the words and seeds
// their traces; the reported figures are seed 58's, the ranking is tuned on seed 7: tune on
// another seed than the one reported.
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "trace/TraceEvaluation.h"

namespace {

constexpr double kSpreads[] = {0.0, 0.15, 0.25, 0.35};
constexpr size_t kLongest = 12;  // longer words are counted with these
constexpr std::pair<tracesynthesis::Finger, const char*> kFingers[] = {
    {tracesynthesis::Finger::kDrawn, "drawn"}, {tracesynthesis::Finger::kMoving, "moving"}};
constexpr const char* kLevels[] = {"10", "20", "35", "40", "50", "55", "60", "70"};
// The licence texts of the running-text pool (the others of the folder are older versions of
// these or links to them).
constexpr const char* kRunningTexts[] = {"Apache-2.0", "Artistic", "GFDL-1.3", "GPL-2",
                                         "GPL-3",      "LGPL-2.1", "MPL-2.0"};

std::string narrow(const std::u16string& text) { return std::string(text.begin(), text.end()); }

std::string percent(size_t part, size_t whole) {
  char text[16];
  std::snprintf(text, sizeof text, "%5.1f", whole != 0 ? 100.0 * part / whole : 0.0);
  return text;
}

void printRow(const std::string& label, const std::vector<traceevaluation::Tally>& bySpread) {
  std::printf("  %-10s %6zu", label.c_str(), bySpread.front().words);
  for (const traceevaluation::Tally& t : bySpread) {
    std::printf("   %s %s", percent(t.top1, t.words).c_str(), percent(t.top3, t.words).c_str());
  }
  std::printf("\n");
}

void printMisses(const traceevaluation::Report& report) {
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

void printReports(const char* name, const char* finger, size_t words,
                  const std::vector<traceevaluation::Report>& reports, bool showMisses) {
  std::printf("%s, %s finger: %zu words\n  %-10s %6s", name, finger, words, "spread", "words");
  for (const double spread : kSpreads) std::printf("   %5.2f top-1/3", spread);
  std::printf("\n");
  std::vector<traceevaluation::Tally> overall;
  std::map<size_t, std::vector<traceevaluation::Tally>> byLength;
  for (const traceevaluation::Report& report : reports) {
    overall.push_back(report.overall);
    std::map<size_t, traceevaluation::Tally> merged;
    for (const auto& [length, tally] : report.byLength) {
      traceevaluation::Tally& into = merged[std::min(length, kLongest)];
      into.words += tally.words;
      into.top1 += tally.top1;
      into.top3 += tally.top3;
    }
    for (const auto& [length, tally] : merged) byLength[length].push_back(tally);
  }
  printRow("overall", overall);
  for (const auto& [length, tallies] : byLength) {
    printRow("length " + std::to_string(length) + (length == kLongest ? "+" : ""), tallies);
  }
  for (const char* label : {"p50 ms", "p99 ms"}) {
    std::printf("  %-10s %6s", label, "");
    for (const traceevaluation::Report& report : reports) {
      const double fraction = label[1] == '5' ? 0.5 : 0.99;
      std::printf("   %15.2f",
                  traceevaluation::percentile(report.decodeMicroseconds, fraction) / 1000.0);
    }
    std::printf("\n");
  }
  if (showMisses) printMisses(reports.front());
}

void evaluateDraw(traceevaluation::EvaluationCore& core, const char* name,
                  const std::vector<std::u16string>& words, uint64_t seed, bool showMisses) {
  for (const auto& [finger, fingerName] : kFingers) {
    std::vector<traceevaluation::Report> reports;
    for (const double spread : kSpreads) {
      reports.push_back(traceevaluation::evaluate(core, words, spread, seed, finger));
    }
    printReports(name, fingerName, words.size(), reports, showMisses);
  }
}

}  // namespace

int main(int argc, char** argv) {
  namespace fs = std::filesystem;
  const std::string source = argc > 1 ? argv[1] : IME_DEFAULT_DATA_DIR;
  const std::string scowl = argc > 2 ? argv[2] : "/usr/share/dict/scowl";
  const size_t count = argc > 3 ? std::strtoul(argv[3], nullptr, 10) : 1000;
  const uint64_t seed = argc > 4 ? std::strtoull(argv[4], nullptr, 10) : 58;
  const std::string texts = argc > 5 ? argv[5] : "/usr/share/common-licenses";
  const fs::path copy =
      fs::temp_directory_path() / ("trace_evaluation." + std::to_string(getpid()));
  std::error_code error;
  fs::create_directories(copy, error);
  fs::copy(source, copy / "data", fs::copy_options::recursive, error);
  if (error) {
    std::fprintf(stderr, "trace_evaluation: cannot copy %s: %s\n", source.c_str(),
                 error.message().c_str());
    fs::remove_all(copy, error);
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
      std::vector<std::string> whole;
      for (const char* variety : {"english", "american"}) {
        for (const char* level : kLevels) {
          whole.push_back(scowl + "/" + variety + "-words." + level);
        }
      }
      std::printf("seed %llu; top-1 and top-3 in %% by spread in key widths\n",
                  static_cast<unsigned long long>(seed));
      evaluateDraw(
          core, "common words",
          traceevaluation::drawWords(scowl + "/english-words.10", count, seed, core.english()),
          seed, true);
      evaluateDraw(core, "whole list",
                   traceevaluation::drawWords(whole, count, seed, core.english()), seed, false);
      std::vector<std::string> running;
      for (const char* name : kRunningTexts) running.push_back(texts + "/" + name);
      evaluateDraw(core, "running text",
                   traceevaluation::drawRunningWords(running, count, seed, core.english()), seed,
                   true);
    }
  }
  fs::remove_all(copy, error);
  return status;
}
