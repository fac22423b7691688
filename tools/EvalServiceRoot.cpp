/*
 * Reads the evaluation tools' command line and runs the input service on a throwaway copy of a
 * data folder. startService makes the folder, copies the data in and points the service's root
 * variable at it, and only then loads and initialises the engine; the destructor deletes the
 * folder. pickWhole works on the started service through process-wide calls, so startService must
 * have succeeded first.
 */
#include "EvalServiceRoot.h"

#include <qo_log.h>
#include <stdlib.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <system_error>

#include "e2e/ServiceProcess.h"
#include "ime_common/ImePaths.h"
#include "ime_kj/IMECallKrj.h"

namespace fs = std::filesystem;

namespace evaltool {

namespace {

constexpr int kParamInputMode = 1;

// strtoull clears no errno and wraps a negative number, hence the reset before and the '-' test
// after; "12x" fails because `end` stops at the x, an empty text because nothing was consumed.
std::optional<size_t> count(const char* text) {
  char* end = nullptr;
  errno = 0;
  const unsigned long long value = std::strtoull(text, &end, 10);
  if (errno != 0 || end == text || *end != '\0' || text[0] == '-') return std::nullopt;
  return static_cast<size_t>(value);
}

void dropLogLine(void*, const QoLogRecord&) {}

}  // namespace

std::optional<Options> parseOptions(int argc, char** argv) {
  Options options;
  std::vector<std::string> positional;
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    if (arg == "--show" || arg == "--limit") {
      if (i + 1 == argc) return std::nullopt;
      const std::optional<size_t> n = count(argv[++i]);
      if (!n) return std::nullopt;
      (arg == "--show" ? options.show : options.limit) = *n;
    } else if (arg == "--learn") {
      if (i + 1 == argc) return std::nullopt;
      options.learn = argv[++i];
    } else {
      positional.push_back(arg);
    }
  }
  // An unknown flag is taken as positional, so beside the two names it makes three and is refused
  // here.
  if (positional.size() != 2) return std::nullopt;
  options.data = positional[0];
  options.set = positional[1];
  return options;
}

ServiceRoot::~ServiceRoot() {
  if (root_.empty()) return;
  std::error_code ignored;
  fs::remove_all(root_, ignored);
}

bool ServiceRoot::startService(const std::string& tool, const std::string& data, int language,
                               int mode, std::string& error) {
  std::error_code ec;
  std::string pattern = (fs::temp_directory_path(ec) / (tool + ".XXXXXX")).string();
  if (ec || mkdtemp(pattern.data()) == nullptr) {
    error = "cannot make a temporary folder";
    return false;
  }
  // Set before the copy, so that the destructor also removes a folder that was only partly filled.
  root_ = pattern;
  try {
    test::installDataSet(data, root_);
  } catch (const fs::filesystem_error& failure) {
    error = "cannot copy " + data + ": " + failure.code().message();
    return false;
  }
  if (setenv(ime::kRootEnv, root_.c_str(), 1) != 0) {
    error = std::string("cannot set ") + ime::kRootEnv;
    return false;
  }
  qo_log_set_sink(dropLogLine, nullptr);
  IME_Load_ZOMengine();
  if (IME_Init(language) != 0 || IME_SetIntParameter(kParamInputMode, mode) != 0) {
    IME_Shutdown();
    error = "the service does not start language " + std::to_string(language) + " in input mode " +
            std::to_string(mode) + " on " + data;
    return false;
  }
  return true;
}

bool pickWhole(const std::u16string& kana, const std::string& surface, size_t pageSize) {
  for (const char16_t c : kana) IME_AddSymbol(c);
  int built = 0;
  IME_BuildCandidates(&built);
  std::vector<std::string> page = IME_GetCandidates();
  // Cutting from the end keeps the indices, so a position found in the page is also the position
  // to select.
  if (page.size() > pageSize) page.resize(pageSize);
  const auto at = std::find(page.begin(), page.end(), surface);
  const bool picked =
      at != page.end() && IME_SelectCandidate(static_cast<int>(at - page.begin())) == 0;
  // Runs whether or not the surface was picked, so that the next item starts from empty input.
  IME_Clear();
  IME_RemoveAllSymbols();
  return picked;
}

}  // namespace evaltool
