// Appending to the standard vectors that the engine uses as lists of plain records, without
// letting an allocation failure escape as an exception.
#pragma once

#include <new>
#include <vector>

// Appends a copy of the record; false, with the list unchanged, when memory runs out.
template <typename T>
bool appendRecord(std::vector<T>* list, const T& record) noexcept {
  try {
    list->push_back(record);
  } catch (const std::bad_alloc&) {
    return false;
  }
  return true;
}

// Makes the list hold count records (new ones value-initialised); false when memory runs out.
template <typename T>
bool resizeRecords(std::vector<T>* list, size_t count) noexcept {
  try {
    list->resize(count);
  } catch (const std::bad_alloc&) {
    return false;
  }
  return true;
}
