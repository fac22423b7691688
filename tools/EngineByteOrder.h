// Data tools whose files hold numbers that pass the engine's byte-order conversion run their body
// through this: the system context attached with its swap flag set, as the running engine always
// has it, so that the numbers are written as the engine reads them.
#pragma once

#include <cstdio>

#include "zomsysmem/zomsystemcontext.h"

// The body's exit status; 2 when the system layer cannot be set up.
inline int runWithEngineByteOrder(const char* tool, int (*body)(int, char**), int argc,
                                  char** argv) {
  ZOMSystemContext context{};
  context.swapFlag = 1;
  if (ZOMSystem_Attach(&context) != ZOM_SUCCESS) {
    std::fprintf(stderr, "%s: cannot set up the system layer\n", tool);
    return 2;
  }
  const int status = body(argc, argv);
  ZOMSystem_Detach();
  return status;
}
