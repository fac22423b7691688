/*
 * Frees a record's correction file, at the latest when the record is destroyed, and cuts display
 * names to fit their fixed buffer.
 */
#include "engine/install/DictionaryInfo.h"

#include <algorithm>

DictionaryInfo::~DictionaryInfo() { dropCorrectionFile(); }

void DictionaryInfo::dropCorrectionFile() {
  if (correctionFile == nullptr) return;
  ZOMPalContext context;
  ZOMPal_FreeFile(&context, &correctionFile);
}

void DictionaryInfo::setDisplayName(const char16_t* text, size_t maxUnits) {
  // A maxUnits of 100 becomes 63, leaving room for the NUL.
  const size_t limit = std::min(maxUnits, kDisplayNameUnits - 1);
  size_t units = 0;
  while (units < limit && text[units] != 0) {
    displayName[units] = text[units];
    ++units;
  }
  displayName[units] = 0;
}
