// The file side of the status trace: one line appended per report.
//
// The line is appended through a text file opened for appending with CR LF line ends. Until the
// system layer's text files are part of the build, this appends 8-bit text with stdio; the
// interface is what StatusTraceFile.cpp needs of a text file (open for appending, write, write
// with the line end, close keeping the contents), so that only that file changes when they come.
#pragma once

#include <cstddef>

#include "zomsysmem/zomstatus.h"

class StatusTraceFile {
 public:
  StatusTraceFile() = default;
  ~StatusTraceFile();
  StatusTraceFile(const StatusTraceFile&) = delete;
  StatusTraceFile& operator=(const StatusTraceFile&) = delete;

  // Opens (creating) the file for appending. A negative status when it cannot be opened.
  ZOMStatus openForAppend(const char* path);
  ZOMStatus write8(const char* text, size_t count);
  // The text followed by CR LF.
  ZOMStatus writeLine8(const char* text, size_t count);
  // Closes the file keeping what was written; the status of the close.
  ZOMStatus close();

 private:
  void* file_ = nullptr;  // FILE*
};
