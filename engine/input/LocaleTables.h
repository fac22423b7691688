// Storage helpers shared by the locale record's modules: the counted arrays of the record grow
// with realloc and never throw.
#pragma once

#include <cstdint>
#include <cstdlib>

// Makes room for at least needed items, keeping the first items as they are. False, with the
// array unchanged, when the size overflows or memory runs out.
template <typename Item>
bool localeReserve(Item*& items, uint64_t& capacity, uint64_t needed) {
  if (items != nullptr && capacity >= needed) return true;
  if (needed == 0) needed = 1;
  if (needed > SIZE_MAX / sizeof(Item)) return false;
  void* grown = std::realloc(items, static_cast<size_t>(needed) * sizeof(Item));
  if (grown == nullptr) return false;
  items = static_cast<Item*>(grown);
  capacity = needed;
  return true;
}
