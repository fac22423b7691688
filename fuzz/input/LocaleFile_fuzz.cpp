// Loads arbitrary bytes as a locale file; whatever loads is then searched, merged and run through
// the rule interpreter, whose inputs sit in buffers of exactly their size.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

#include "WideString.h"
#include "input/LocaleRecord.h"
#include "input/LocaleRules.h"

namespace {

// The space lies behind the length that is passed on: for "a" the buffer holds 'a', a space and
// the terminator, while the size given is 1. A rule that looks one unit past the word thus finds a
// real unit, and a read behind the terminator leaves the allocation.
void applyRules(const LocaleRecord& record, const std::u16string& word) {
  const std::u16string input = word + u" ";
  auto buffer = std::make_unique<char16_t[]>(input.size() + 1);
  std::char_traits<char16_t>::copy(buffer.get(), input.c_str(), input.size() + 1);
  WideString first;
  WideString second;
  applyLocaleRules(&record.ruleGroups, buffer.get(), word.size(), &first, &second, nullptr);
}

void exercise(const LocaleRecord& record) {
  localeRecordFindCharacter(&record, u'.');
  int32_t lengths[16];
  localeRecordMatchPrefixes(&record, u"unhappiness", 11, lengths, 16);
  // A word built from the record's own group keys, so that its units can select rules that a fixed
  // word might never reach. It stops at 64 units.
  std::u16string keys;
  for (uint16_t g = 0; g < record.ruleGroups.count && keys.size() < 64; ++g) {
    keys += static_cast<char16_t>(record.ruleGroups.groups[g].key);
  }
  applyRules(record, keys);
  applyRules(record, u"a");
  for (uint64_t i = 0; i < record.stringTable.count && i < 8; ++i) {
    const LocaleStringItem& item = record.stringTable.items[i];
    localeRecordFindString(&record, item.text);
    localeRecordMatchPrefixes(&record, item.text, item.length, lengths, 16);
    applyRules(record, item.text);
  }
  LocaleRecord merged;
  localeRecordInit(&merged);
  // The second merge brings in entries that are already there. Both records are freed afterwards,
  // merged here and record by the caller, so they must not own the same memory.
  localeRecordMerge(&merged, &record);
  localeRecordMerge(&merged, &record);
  localeRecordFree(&merged);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  LocaleRecord record;
  localeRecordInit(&record);
  if (localeRecordLoadImage(&record, data, size) == kResultSuccess) exercise(record);
  localeRecordFree(&record);
  return 0;
}
