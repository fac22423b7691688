/*
 * Gives the record its starting state and closes its open file.
 */
#include "SessionFileRecord.h"

#include "zomsystem/zomstrings.h"

void SessionFileRecord::init() {
  isOpen = 0;
  flags = 0;
  file = nullptr;
  firstCount = 0;
  secondCount = 0;
  firstIndex = -1;
  secondIndex = -1;
  path[0] = '\0';
}

void SessionFileRecord::initWithPath(const char* text) {
  init();
  if (text != nullptr && ZOM_STATUS_FAILED(ZOMStrings_Copy8(path, sizeof path, text))) {
    path[0] = '\0';
  }
}

EngineResult SessionFileRecord::reset() {
  path[0] = '\0';
  flags = 0;
  firstCount = 0;
  if (!isOpen) return kResultSuccess;
  // Cleared with file before the close, so a failed close is not repeated by the destructor's
  // reset.
  isOpen = 0;
  ZOMPalFile* open = file;
  file = nullptr;
  return adapter.closeFile(open);
}
