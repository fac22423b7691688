// UserDictionary: its rows of the tab-separated dumps (DictionaryDumps.h).
#include <cstring>

#include "engine/dictionary/DictionaryDumps.h"
#include "engine/dictionary/UserDictionary.h"

EngineResult UserDictionary::dumpSummary(TextFileWriter* writer, uint64_t preference) {
  const char* slash = std::strrchr(filePath_, '/');
  const char16_t* name = getDisplayName();
  const SpecialCharacterRow* rows = nullptr;
  DumpRow row;
  row.number("%lld\t", kDictionaryUser);
  row.text(slash != nullptr ? slash + 1 : filePath_);
  row.text("\t");
  if (name != nullptr) row.text16(name, std::char_traits<char16_t>::length(name));
  row.text("\t\t0");
  row.number("\t%lld", static_cast<int64_t>(wordsByText_.size()));
  row.number("\t%lld", elisionCharacters(nullptr));
  row.number("\t%lld", specialCharacterTable(&rows));
  row.text("\t0");
  row.number("\t%lld", static_cast<int64_t>(preference));
  return row.write(writer);
}

EngineResult UserDictionary::dumpEntries(TextFileWriter* writer) {
  for (const UserWordEntry* entry : wordsById_) {
    uint32_t attributes = 0;
    const EngineResult result =
        computeCharacterAttributes(entry->text, static_cast<uint64_t>(entry->length), &attributes);
    if (result != kResultSuccess) return result;
    DumpRow row;
    // Written as "%d" writes a 32-bit number: a WordId of slot 255 comes out negative.
    const WordId word = makeWordId(static_cast<uint32_t>(entry->id) & 0xFFFFFFu, kDictionaryUser);
    row.number("%lld\t", static_cast<int32_t>(word));
    row.number("%lld\t", kDictionaryUser);
    row.number("%lld\t0\t0\t", entry->id);
    row.number("%lld\t", entry->length);
    row.text16(entry->text, static_cast<uint64_t>(entry->length));
    appendEntryColumns(&row, *this, entry->flags, attributes, entry->text);
    const EngineResult written = row.write(writer);
    if (written != kResultSuccess) return written;
  }
  return kResultSuccess;
}
