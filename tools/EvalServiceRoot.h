// What the evaluation tools that type through the service's request layer share: a temporary
// service root holding a copy of a data folder, and the quiet log sink they run with.
#pragma once

#include <qo_log.h>

#include <cstddef>
#include <filesystem>
#include <optional>
#include <string>

namespace evaltool {

// A temporary service root (under the temporary folder, named after `tool`) holding a copy of
// the data folder; removed with the object. The data folder is never written.
class ServiceRoot {
 public:
  ~ServiceRoot();
  // False with a message when the folder cannot be made or the data cannot be copied.
  bool make(const std::string& tool, const std::string& data, std::string& error);
  const std::filesystem::path& path() const { return root_; }

 private:
  std::filesystem::path root_;
};

// Drops the service's log lines, so that the figures stand alone.
void dropLogLine(void*, const QoLogRecord&);

// A whole decimal count; nullopt for anything else.
std::optional<size_t> count(const char* text);

}  // namespace evaltool
