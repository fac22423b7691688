// Appending to the standard vectors that the engine uses as lists of plain records, without
// letting an allocation failure escape as an exception.
#pragma once

#include <cstddef>
#include <new>
#include <stdexcept>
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

// Inserts a copy of the record before index (at most the size); false, with the list unchanged,
// when memory runs out or index is past the end.
template <typename T>
bool insertRecord(std::vector<T>* list, size_t index, const T& record) noexcept {
  if (index > list->size()) return false;
  try {
    list->insert(list->begin() + static_cast<std::ptrdiff_t>(index), record);
  } catch (const std::bad_alloc&) {
    return false;
  }
  return true;
}

// Room for count records without reallocation; false when memory runs out.
template <typename T>
bool reserveRecords(std::vector<T>* list, size_t count) noexcept {
  try {
    list->reserve(count);
  } catch (const std::bad_alloc&) {
    return false;
  } catch (const std::length_error&) {
    return false;
  }
  return true;
}
