// LocaleRegistry: the locale records of a folder's locale files, one per language and region,
// and the merged record over all of them.
//
// The current record answers the lookups that name no language: the only record when exactly
// one was loaded, else the merged record (language "mis" when it has two or more sources; empty
// when nothing was loaded, so that every lookup then finds nothing). Tag lookups walk the loaded
// records: an exact language and region match wins at once; otherwise the last record of the same
// language, or else the first "mul" record, is the answer.
//
// The engine session owns one registry and lends it to the engine core, which reloads it when
// the language data are opened and clears it when they are closed. No locking: it is used under
// the engine's command lock.
#pragma once

#include <cstddef>
#include <cstdint>

#include "EngineResult.h"
#include "input/EngineObject.h"
#include "input/LocaleRecord.h"

class LocaleRegistry : public EngineObject {
 public:
  LocaleRegistry();
  virtual ~LocaleRegistry();
  LocaleRegistry(const LocaleRegistry&) = delete;
  LocaleRegistry& operator=(const LocaleRegistry&) = delete;

  // Frees every record and the merged record; the (empty) merged record becomes current.
  void clear();

  // Clears, then loads every regular file of the folder that matches the pattern (not
  // recursive), in listing order. The first file of a language and region is kept and later
  // ones are dropped; a file that fails does not stop the others. Returns 1, the listing's
  // result when the folder cannot be listed (0 missing folder, 12 scan failed), or the first
  // failure of a file or of building the merged record; a folder without matching files is 1.
  EngineResult loadFolder(const char* folder, const char* pattern);
  // As loadFolder with one file.
  EngineResult loadFile(const char* path);

  // The record of the tag (UTF-16, "" / "eng" / "engus"), with the fallbacks above; null when
  // none or when the tag's length is not 0, 3 or 5.
  const LocaleRecord* findByLanguageTag(const char16_t* tag) const;
  const LocaleCharacterEntry* findCharacterEntry(const char16_t* tag, char16_t character) const;
  const LocaleCharacterEntry* findCurrentCharacterEntry(char16_t character) const;
  const LocaleStringItem* findCurrentString(const char16_t* text) const;
  // The current record's string items and their count.
  const LocaleStringItem* stringTable(uint64_t* count) const;
  // The largest length among the current record's strings; 0 without strings.
  uint64_t longestStringLength() const;
  // localeRecordMatchPrefixes on the current record.
  EngineResult matchCurrentPrefixes(const char16_t* text, size_t count, int32_t* lengths,
                                    size_t capacity) const;
  const LocaleRecord* currentRecord() const { return current_; }

  uint64_t recordCount() const { return recordCount_; }
  const LocaleRecord* record(uint64_t index) const {
    return index < recordCount_ ? &records_[index] : nullptr;
  }

 private:
  // Loads one file into the next free slot of records_ (which has room for it).
  EngineResult loadInto(const char* path);
  EngineResult buildMerged();
  const LocaleRecord* findByCodes(uint32_t language, uint32_t region) const;

  const LocaleRecord* current_;
  LocaleRecord* records_ = nullptr;
  uint64_t recordCount_ = 0;
  LocaleRecord merged_;
};

// A table of n file-name buffers of 4096 zeroed bytes each, carved from one allocation; null
// for n = 0, when n x 4096 overflows or when memory runs out. freeBlockList ignores null.
char** allocBlockList(size_t n);
void freeBlockList(char** list);
