/*
 * Hands out listing cursors from the heap and keeps each address in live_ until close or the
 * destructor frees it. Lookup compares addresses and never dereferences the pointer it is given.
 */
#include "engine/command/UserWordCursors.h"

#include <algorithm>
#include <new>

UserWordCursors::~UserWordCursors() {
  for (UserWordListing* cursor : live_) {
    releasePage(cursor);
    delete cursor;
  }
}

UserWordListing* UserWordCursors::open() {
  auto* cursor = new (std::nothrow) UserWordListing{};
  if (cursor == nullptr) return nullptr;
  // Growing the vector can throw; the cursor is then deleted, as nothing would list it.
  try {
    live_.push_back(cursor);
  } catch (const std::bad_alloc&) {
    delete cursor;
    return nullptr;
  }
  return cursor;
}

bool UserWordCursors::isLive(const UserWordListing* cursor) const {
  return cursor != nullptr && std::find(live_.begin(), live_.end(), cursor) != live_.end();
}

void UserWordCursors::close(UserWordListing* cursor) {
  const auto place = std::find(live_.begin(), live_.end(), cursor);
  if (place == live_.end()) return;
  live_.erase(place);
  releasePage(cursor);
  delete cursor;
}

void UserWordCursors::releasePage(UserWordListing* cursor) {
  UserDictionary::releaseWordPage(cursor->pointers, cursor->buffer);
  // Nulled so that a later release does not pass the freed page again.
  cursor->pointers = nullptr;
  cursor->buffer = nullptr;
}
