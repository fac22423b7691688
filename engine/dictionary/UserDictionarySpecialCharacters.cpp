// UserDictionary: the special-character table. The user dictionary has no language of its own,
// so it gathers its table from its word file, for a new dictionary from the text file
// "qvrspchr.txt", and from the tables of the open language dictionaries.
//
// Every change is made on a draft copy of the table, sorted stably by base character (each row
// with its active count) and only then swapped in: the base class's bisections and this class's
// scans always see the same sorted rows, and a change that runs out of memory leaves the table
// as it was.
//
// Text file: 8-bit text, an optional byte-order mark, one hexadecimal number per line of at most
// nine characters: the row count R, then per row its base character, its count K and K lines of
// one alternative each.
#include <algorithm>
#include <cstring>
#include <memory>
#include <new>
#include <vector>

#include "EngineAllocation.h"
#include "engine/base/FileOrderBytes.h"
#include "engine/dictionary/UserDictionary.h"

class UserDictionary::SpecialTableDraft {
 public:
  struct Row {
    char16_t base;
    std::vector<char16_t> alternatives;
    uint32_t active;
  };

  // A copy of the dictionary's current table; false when memory runs out.
  bool copyFrom(const UserDictionary& dictionary) {
    const SpecialCharacterRow* rows = nullptr;
    const uint32_t count = dictionary.specialCharacterTable(&rows);
    try {
      rows_.reserve(count);
      for (uint32_t r = 0; r < count; ++r) {
        rows_.push_back({rows[r].base,
                         {rows[r].alternatives, rows[r].alternatives + rows[r].alternativeCount},
                         dictionary.activeCount(r)});
      }
    } catch (const std::bad_alloc&) {
      return false;
    }
    return true;
  }

  std::vector<Row>& rows() { return rows_; }
  Row* find(char16_t base) {
    for (Row& row : rows_) {
      if (row.base == base) return &row;
    }
    return nullptr;
  }

 private:
  std::vector<Row> rows_;
};

uint32_t UserDictionary::activeCount(uint32_t row) const {
  const SpecialCharacterRow* rows = nullptr;
  if (row >= specialCharacterTable(&rows)) return 0;
  return std::min(activeAlternativeCount(static_cast<uint16_t>(row)), rows[row].alternativeCount);
}

EngineResult UserDictionary::publishSpecialTable(SpecialTableDraft* draft) {
  std::vector<SpecialTableDraft::Row>& rows = draft->rows();
  try {
    std::stable_sort(rows.begin(), rows.end(),
                     [](const SpecialTableDraft::Row& a, const SpecialTableDraft::Row& b) {
                       return a.base < b.base;
                     });
  } catch (const std::bad_alloc&) {
    return kResultOutOfMemory;
  }
  const uint32_t count = static_cast<uint32_t>(rows.size());
  std::unique_ptr<SpecialCharacterRow[]> table;
  std::unique_ptr<uint32_t[]> activeCounts;
  if (count > 0) {
    table.reset(new (kEngineAlloc) SpecialCharacterRow[count]());
    activeCounts.reset(new (kEngineAlloc) uint32_t[count]());
    if (!table || !activeCounts) return kResultOutOfMemory;
  }
  for (uint32_t r = 0; r < count; ++r) {
    const std::vector<char16_t>& alternatives = rows[r].alternatives;
    table[r].base = rows[r].base;
    if (!alternatives.empty()) {
      table[r].alternatives = new (kEngineAlloc) char16_t[alternatives.size()];
      if (table[r].alternatives == nullptr) {
        for (uint32_t done = 0; done < r; ++done) delete[] table[done].alternatives;
        return kResultOutOfMemory;
      }
      std::memcpy(table[r].alternatives, alternatives.data(),
                  alternatives.size() * sizeof(char16_t));
    }
    table[r].alternativeCount = static_cast<uint32_t>(alternatives.size());
    activeCounts[r] = std::min<uint32_t>(rows[r].active, table[r].alternativeCount);
  }
  adoptSpecialCharacters(std::move(table), std::move(activeCounts), count, nullptr, 0, nullptr, 0);
  return kResultSuccess;
}

EngineResult UserDictionary::refreshAlternativeCounts() {
  const SpecialCharacterRow* rows = nullptr;
  const uint32_t count = specialCharacterTable(&rows);
  for (uint32_t r = 0; r < count; ++r) setActiveAlternativeCount(r, rows[r].alternativeCount);
  return kResultSuccess;
}

EngineResult UserDictionary::readSpecialCharacters(FileOrderReader* cursor) {
  uint32_t count = 0;
  if (!cursor->read32(&count)) return kResultBadData;
  if (count == 0) return kResultSuccess;
  SpecialTableDraft draft;
  EngineResult result = kResultSuccess;
  try {
    // A row takes at least six bytes.
    draft.rows().reserve(std::min<size_t>(count, cursor->left() / 6));
    for (uint32_t r = 0; r < count; ++r) {
      uint16_t base = 0;
      uint32_t alternatives = 0;
      if (!cursor->read16(&base) || !cursor->read32(&alternatives) ||
          cursor->left() / 2 < alternatives) {
        result = kResultBadData;
        break;
      }
      SpecialTableDraft::Row row{base, {}, alternatives};
      row.alternatives.resize(alternatives);
      for (char16_t& alternative : row.alternatives) {
        uint16_t unit = 0;
        cursor->read16(&unit);
        alternative = unit;
      }
      draft.rows().push_back(std::move(row));
    }
  } catch (const std::bad_alloc&) {
    result = kResultOutOfMemory;
  }
  const EngineResult published = publishSpecialTable(&draft);
  refreshAlternativeCounts();
  return result != kResultSuccess ? result : published;
}

void UserDictionary::writeSpecialCharacters(FileOrderWriter* image) const {
  const SpecialCharacterRow* rows = nullptr;
  const uint32_t count = specialCharacterTable(&rows);
  image->put32(count);
  for (uint32_t r = 0; r < count; ++r) {
    image->put16(rows[r].base);
    image->put32(rows[r].alternativeCount);
    for (uint32_t a = 0; a < rows[r].alternativeCount; ++a) image->put16(rows[r].alternatives[a]);
  }
}

namespace {

constexpr uint16_t kTextLineCapacity = 10;  // nine characters and a NUL

// The hexadecimal number at the start of a line (blanks and "0x" skipped), saturated at 32 bits;
// false for a line without one.
bool parseHex(const char* line, uint32_t* value) {
  while (*line == ' ' || *line == '\t') ++line;
  if (line[0] == '0' && (line[1] == 'x' || line[1] == 'X')) line += 2;
  uint64_t number = 0;
  bool digits = false;
  for (;; ++line) {
    const char c = *line;
    uint32_t digit = 0;
    if (c >= '0' && c <= '9') {
      digit = static_cast<uint32_t>(c - '0');
    } else if (c >= 'a' && c <= 'f') {
      digit = static_cast<uint32_t>(c - 'a' + 10);
    } else if (c >= 'A' && c <= 'F') {
      digit = static_cast<uint32_t>(c - 'A' + 10);
    } else {
      break;
    }
    number = std::min<uint64_t>(number * 16 + digit, UINT32_MAX);
    digits = true;
  }
  *value = static_cast<uint32_t>(number);
  return digits;
}

EngineResult readHexLine(ZOMPalContext* context, ZOMPalFile* file, uint32_t* value) {
  char line[kTextLineCapacity];
  const EngineResult result = ZOMPal_ReadLine8(context, file, kTextLineCapacity, line);
  if (result != kResultSuccess) return result;
  return parseHex(line, value) ? kResultSuccess : kResultBadData;
}

}  // namespace

EngineResult UserDictionary::readSpecialCharactersText(ZOMPalFile* file) {
  ZOMPalContext* context = fileAdapter_.context();
  uint32_t count = 0;
  EngineResult result = readHexLine(context, file, &count);
  if (result != kResultSuccess || count == 0) return result;
  SpecialTableDraft draft;
  try {
    // The rows grow line by line, so a count beyond the file's lines allocates nothing.
    for (uint32_t r = 0; r < count && result == kResultSuccess; ++r) {
      uint32_t base = 0;
      result = readHexLine(context, file, &base);
      if (result != kResultSuccess) break;
      draft.rows().push_back({static_cast<char16_t>(base), {}, 0});
      uint32_t alternatives = 0;
      result = readHexLine(context, file, &alternatives);
      for (uint32_t a = 0; a < alternatives && result == kResultSuccess; ++a) {
        uint32_t alternative = 0;
        result = readHexLine(context, file, &alternative);
        if (result == kResultSuccess) {
          draft.rows().back().alternatives.push_back(static_cast<char16_t>(alternative));
        }
      }
    }
  } catch (const std::bad_alloc&) {
    result = kResultOutOfMemory;
  }
  const EngineResult published = publishSpecialTable(&draft);
  refreshAlternativeCounts();
  return result != kResultSuccess ? result : published;
}

EngineResult UserDictionary::openWithSpecialCharacters(const char* wordFile,
                                                       const char* specialCharacterFile,
                                                       const char* readingFile,
                                                       const char* imvFile) {
  const EngineResult result = openUserFiles(wordFile, readingFile, imvFile);
  if (result != kResultSuccess || importSpecialCharsPending_ == 0) return result;
  ZOMPalContext* context = fileAdapter_.context();
  if (specialCharacterFile != nullptr && ZOMPal_FileExists(context, specialCharacterFile)) {
    ZOMPalFile* file = ZOMPal_OpenTextFileForRead(context, specialCharacterFile);
    if (file == nullptr) return kResultBadData;
    ZOMPal_SkipByteOrderMark(context, file);
    const EngineResult read = readSpecialCharactersText(file);
    ZOMPal_CloseFileNoCommit(context, file);
    if (read != kResultSuccess) return read;
    markDirty();
    keyIndexStale_ = 1;
  }
  importSpecialCharsPending_ = 0;
  return result;
}

EngineResult UserDictionary::mergeSpecialCharacters(const SpecialCharacterRow* rows,
                                                    uint32_t count) {
  if (rows == nullptr || count == 0) return refreshAlternativeCounts();
  SpecialTableDraft draft;
  if (!draft.copyFrom(*this)) return kResultOutOfMemory;
  bool changed = false;
  try {
    for (uint32_t r = 0; r < count; ++r) {
      const SpecialCharacterRow& given = rows[r];
      const char16_t* first = given.alternatives;
      const char16_t* last = first != nullptr ? first + given.alternativeCount : first;
      SpecialTableDraft::Row* row = draft.find(given.base);
      if (row == nullptr) {
        draft.rows().push_back({given.base, {first, last}, given.alternativeCount});
        changed = true;
        continue;
      }
      for (const char16_t* a = first; a != last; ++a) {
        if (std::find(row->alternatives.begin(), row->alternatives.end(), *a) !=
            row->alternatives.end()) {
          continue;
        }
        row->alternatives.push_back(*a);
        changed = true;
      }
    }
  } catch (const std::bad_alloc&) {
    return kResultOutOfMemory;
  }
  const EngineResult result = publishSpecialTable(&draft);
  if (result != kResultSuccess) return result;
  if (changed) {
    markDirty();
    keyIndexStale_ = 1;
  }
  return refreshAlternativeCounts();
}

// The user dictionary keeps no character map (its scans read the rows), so rebuilding the map
// only orders the rows and sets their active counts.
EngineResult UserDictionary::orderAlternativesByKeyMap() { return rebuildCharacterMap(); }
