#include "EvalServiceRoot.h"

#include <stdlib.h>

#include <cerrno>
#include <cstdlib>
#include <system_error>

#include "e2e/ServiceProcess.h"

namespace fs = std::filesystem;

namespace evaltool {

ServiceRoot::~ServiceRoot() {
  if (root_.empty()) return;
  std::error_code ignored;
  fs::remove_all(root_, ignored);
}

bool ServiceRoot::make(const std::string& tool, const std::string& data, std::string& error) {
  std::error_code ec;
  std::string pattern = (fs::temp_directory_path(ec) / (tool + ".XXXXXX")).string();
  if (ec || mkdtemp(pattern.data()) == nullptr) {
    error = "cannot make a temporary folder";
    return false;
  }
  root_ = pattern;
  try {
    test::installDataSet(data, root_);
  } catch (const fs::filesystem_error& failure) {
    error = "cannot copy " + data + ": " + failure.code().message();
    return false;
  }
  return true;
}

void dropLogLine(void*, const QoLogRecord&) {}

std::optional<size_t> count(const char* text) {
  char* end = nullptr;
  errno = 0;
  const unsigned long long value = std::strtoull(text, &end, 10);
  if (errno != 0 || end == text || *end != '\0' || text[0] == '-') return std::nullopt;
  return static_cast<size_t>(value);
}

}  // namespace evaltool
