/*
 * Looks a key up by a linear scan that returns the first match, once the end keys have ruled out
 * anything outside the table's range.
 */
#include "LocaleCodePairs.h"

uint8_t findLocaleEntryValue(const LocaleCodePairs* table, uint16_t key, uint16_t* value) {
  if (value != nullptr) *value = 0;
  if (table == nullptr || table->count == 0 || table->pairs == nullptr) return 0;
  if (key < table->pairs[0].first || key > table->pairs[table->count - 1].first) return 0;
  for (uint64_t i = 0; i < table->count; ++i) {
    if (table->pairs[i].first == key) {
      if (value != nullptr) *value = table->pairs[i].second;
      return 1;
    }
  }
  return 0;
}
