// Locale files for the tests, made by the project's writer from small descriptions, and a record
// that frees itself.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <fstream>
#include <string>
#include <vector>

#include "input/LocaleRecord.h"
#include "locale/LocaleDescription.h"
#include "locale/LocaleFileWriter.h"

namespace localetest {

// The file of a description (tools/locale/LocaleDescription.h); a bad description fails the test.
inline std::vector<uint8_t> describe(const std::string& description) {
  localefile::LocaleFileModel model;
  std::string error;
  // EXPECT rather than ASSERT, because ASSERT returns from the function without a value and this
  // one returns bytes. After a parse error the model is still written, and the test goes on with
  // the failure recorded.
  EXPECT_TRUE(localefile::parseLocaleDescription(description, nullptr, model, error)) << error;
  return localefile::writeLocaleFile(model);
}

inline void writeBytes(const std::string& path, const std::vector<uint8_t>& bytes) {
  // Binary mode keeps bytes equal to a line feed from being translated on some platforms. An empty
  // vector still creates the file, with size 0.
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(bytes.data()),
            static_cast<std::streamsize>(bytes.size()));
}

// Ties init and free to the object's lifetime. Copying is deleted because two copies would free
// the same tables.
class Record {
 public:
  Record() { localeRecordInit(&record_); }
  ~Record() { localeRecordFree(&record_); }
  Record(const Record&) = delete;
  Record& operator=(const Record&) = delete;

  LocaleRecord* operator->() { return &record_; }
  LocaleRecord* get() { return &record_; }
  // Tests pass temporary vectors here and read the record afterwards, so a loaded record must not
  // point into bytes.
  EngineResult load(const std::vector<uint8_t>& bytes) {
    return localeRecordLoadImage(&record_, bytes.data(), bytes.size());
  }
  // An empty record has the current version, not 0, so a failed load of an older file must also
  // put the version back.
  bool isEmpty() const {
    return record_.characterTable.count == 0 && record_.stringTable.count == 0 &&
           record_.ruleGroups.count == 0 && record_.textPairs.count == 0 &&
           record_.codePairs.count == 0 && record_.language == 0 && record_.region == 0 &&
           record_.version == kLocaleCurrentVersion;
  }

 private:
  LocaleRecord record_;
};

// Needs a terminated, non-null string, because the length is measured before the call.
inline uint32_t packed(const char16_t* letters) {
  uint32_t value = 0;
  localePackLetters(letters, std::char_traits<char16_t>::length(letters), &value);
  return value;
}

}  // namespace localetest
