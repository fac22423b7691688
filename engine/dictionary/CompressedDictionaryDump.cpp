// CompressedDictionary: its rows of the tab-separated dumps (DictionaryDumps.h).
#include "engine/dictionary/CompressedDictionary.h"
#include "engine/dictionary/DictionaryDumps.h"

// Fills one row from the loaded header and leaves the writing, and the use of preference, to
// writeSummaryRow. Only the upper 16 bits of dataVersion go into the row, the same part that
// getDataVersion returns.
EngineResult CompressedDictionary::dumpSummary(TextFileWriter* writer, uint64_t preference) {
  if (loaded_ == 0) return kResultNotInitialised;
  const SummaryColumns columns = {.dictionaryId = dictionaryId_,
                                  .language = header_.languageCode,
                                  .dataVersion = header_.dataVersion >> 16,
                                  .entries = header_.entryCount};
  return writeSummaryRow(this, columns, preference, writer);
}

// Walks the WordIds upward from the start of getEntryRange and writes one row for each. The first
// failure ends the dump and becomes its result.
EngineResult CompressedDictionary::dumpEntries(TextFileWriter* writer) {
  uint32_t first = 0;
  uint32_t count = 0;
  EngineResult result = getEntryRange(&first, &count);
  if (result != kResultSuccess) return result;
  char16_t text[kWordBufferUnits];
  for (uint32_t i = 0; i < count; ++i) {
    WordCursor cursor = {.text = text};
    const WordId word = first + i;
    result = seekWord(word, &cursor);
    // seekWord completes a one-unit word itself and otherwise leaves text[0] at 0, which is the
    // sign that readCursorWord must still fetch the text.
    if (result == kResultSuccess && text[0] == 0) result = readCursorWord(&cursor);
    if (result != kResultSuccess) return result;
    const EntryColumns columns = {.word = word,
                                  .dictionaryId = dictionaryId_,
                                  .local = cursor.entryIndex,
                                  .block = cursor.block,
                                  .subBlock = cursor.subBlock,
                                  .text = text,
                                  .length = cursor.length,
                                  .attribute = cursor.attribute};
    result = writeEntryRow(this, columns, writer);
    if (result != kResultSuccess) return result;
  }
  return kResultSuccess;
}
