// How a module of the system layer records its failures: under its module number and the name of
// its source file, with errno as the extra value where a system call failed.
#ifndef ZOMSYSTEM_ZOMREPORT_H
#define ZOMSYSTEM_ZOMREPORT_H

#include <stdint.h>

#include "zomsysmem/zomerror.h"
#include "zomsysmem/zomstatus.h"

struct ZOMReporter {
  uint32_t module;
  const char* sourceFile;  // ZOM_SOURCE_FILE(...)

  constexpr ZOMStatus error(uint32_t reason) const { return ZOM_STATUS_ERROR(module, reason); }
  constexpr ZOMStatus warning(uint32_t reason) const { return ZOM_STATUS_WARNING(module, reason); }

  ZOMStatus fail(ZOMStatus code, int line) const { return ZOMError_SetAt(code, line, sourceFile); }
  ZOMStatus failErrno(ZOMStatus code, int errorNumber, int line) const {
    return ZOMError_SetExtraAt(code, static_cast<uint32_t>(errorNumber), line, sourceFile);
  }
  // A failure of an operation below, recorded under this module with its reason kept; hands back
  // the operation's own status.
  ZOMStatus passOn(ZOMStatus status, int line) const {
    fail(ZOM_STATUS_RETAG(status, module), line);
    return status;
  }
};

#endif  // ZOMSYSTEM_ZOMREPORT_H
