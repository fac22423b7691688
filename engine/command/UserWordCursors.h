// The user word listing cursors that the engine has handed out and not yet taken back. A caller
// names a cursor by its address; only an address found here is read or released, so a cursor
// closed twice, or any other address, is refused instead of freed. Cursors still open when the
// framework goes are released with it.
#pragma once

#include <vector>

#include "engine/core/UserWordRecords.h"

class UserWordCursors {
 public:
  UserWordCursors() = default;
  ~UserWordCursors();
  UserWordCursors(const UserWordCursors&) = delete;
  UserWordCursors& operator=(const UserWordCursors&) = delete;

  // A zeroed cursor, now live; null when memory runs out.
  UserWordListing* open();
  bool isLive(const UserWordListing* cursor) const;
  // Frees the cursor's page and the cursor; an address that is not live is left alone.
  void close(UserWordListing* cursor);
  // Frees the page the cursor holds, before the next is read.
  static void releasePage(UserWordListing* cursor);

 private:
  std::vector<UserWordListing*> live_;
};
