// The contact word list: one record per phone-book entry with the name in every form the contact
// search matches against, and the reader of contact text files.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "ime_common/phonedb.h"

namespace zomwrap {

// The Hangul forms are lower-case; `words` and `pieces` keep the name's own case. Every list
// holds each text once, in first-seen order over the first name, the last name and the full name.
struct ContactRecord {
  std::string firstName;
  std::string firstNameJamo;      // toLowerAscii(decomposeHangulText(firstName))
  std::string firstNameInitials;  // toLowerAscii(hangulInitials(firstName))
  std::string lastName;
  std::string lastNameJamo;
  std::string lastNameInitials;
  // Last name, then first name; a space between them for zh-TW and ja-JP when both are given.
  // For en-US the first name, a space and the last name, unless either is written in Hangul, kana
  // or Han.
  std::string fullName;
  bool firstNameFirst = false;             // the order of the names in fullName
  std::vector<std::string> words;          // the ASCII words
  std::vector<std::string> pieces;         // the non-ASCII pieces
  std::vector<std::string> pieceJamo;      // parallel to `pieces`
  std::vector<std::string> pieceInitials;  // parallel to `pieces`
};

// The record of `entry`. `language` is the service language given with the list (it decides the
// full name's separator); `pieceLanguage` the cached service language (it decides whether spaces
// split the non-ASCII pieces).
ContactRecord makeContactRecord(const PhoneBookEntry& entry, int32_t language,
                                int32_t pieceLanguage);

// The contact list as ZOMWrap_SetContactList last built it, in phone-book order.
const std::vector<ContactRecord>& contactList();

// One "first : last" line of a contact text file. Its white-space separated words are split at
// the word ":" found nearest the middle (the middle word, else the one before it, else the one
// after it); the words on each side, joined by single spaces, are the two names. Without such a
// separator the entry is empty. The contact id is 0.
PhoneBookEntry parseContactLine(const std::string& line);

}  // namespace zomwrap
