// The file side of the status trace: one line appended per report, through the system layer's
// text files (opened for appending with CR LF line ends, the encoding taken from the file).
#pragma once

#include <cstddef>

#include "zomsysmem/zomstatus.h"

struct ZOMTextFile;

class StatusTraceFile {
 public:
  StatusTraceFile() = default;
  // Closes the file keeping what was written, when it is still open.
  ~StatusTraceFile();
  StatusTraceFile(const StatusTraceFile&) = delete;
  StatusTraceFile& operator=(const StatusTraceFile&) = delete;

  // Opens (creating) the file for appending. A negative status when it cannot be opened.
  ZOMStatus openForAppend(const char* path);
  ZOMStatus write8(const char* text, size_t count);
  // The text followed by the file's line end.
  ZOMStatus writeLine8(const char* text, size_t count);
  // Closes the file keeping the changes and destroys the file object; the status of the destroy,
  // or of the close when that failed.
  ZOMStatus close();

 private:
  ZOMTextFile* file_ = nullptr;
};
