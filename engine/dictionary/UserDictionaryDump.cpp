// UserDictionary: its rows of the tab-separated dumps (DictionaryDumps.h).
#include "engine/dictionary/DictionaryDumps.h"
#include "engine/dictionary/UserDictionary.h"

// The entry total covers the first set only; words held in secondWordsByText_ are not counted,
// just as dumpEntries writes no rows for them.
EngineResult UserDictionary::dumpSummary(TextFileWriter* writer, uint64_t preference) {
  const SummaryColumns columns = {.dictionaryId = kDictionaryUser,
                                  .language = nullptr,
                                  .dataVersion = 0,
                                  .entries = wordsByText_.size()};
  return writeSummaryRow(this, columns, preference, writer);
}

EngineResult UserDictionary::dumpEntries(TextFileWriter* writer) {
  // Rows come in the order of wordsById_, the same order in which writeWordFile saves the first
  // set; an empty set writes no row and still succeeds.
  for (const UserWordEntry* entry : wordsById_) {
    const uint32_t local = static_cast<uint32_t>(entry->id);
    // makeWordId gets only the low 24 bits, while the local column keeps the whole id: 0x01000005
    // is passed as 0x000005. The text is the stored form, without the capitals that exportText
    // restores.
    const EntryColumns columns = {.word = makeWordId(local & 0xFFFFFFu, kDictionaryUser),
                                  .dictionaryId = kDictionaryUser,
                                  .local = local,
                                  .block = 0,
                                  .subBlock = 0,
                                  .text = entry->text,
                                  .length = static_cast<uint64_t>(entry->length),
                                  .attribute = entry->flags};
    const EngineResult result = writeEntryRow(this, columns, writer);
    // The first row that fails ends the dump.
    if (result != kResultSuccess) return result;
  }
  return kResultSuccess;
}
