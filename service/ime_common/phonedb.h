// Reading the active phone profile's phone book from the organiser library, for contact-name
// input.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

// One contact as the organiser library gives it.
struct PhoneBookEntry {
  // (profile index + 1) x 10000 + entry index: 10000-19999 for profile 0, ... up to profile 3.
  int32_t contactId = 0;
  std::string firstName;  // UTF-8
  std::string lastName;   // UTF-8
};

// Appends the active profile's entries that have a first or a last name to `list`, in entry
// order, and returns how many entries the profile has (0 when no profile 0 to 3 is active or it
// has none). The library is asked to load and release the profile only for a usable index.
int getPhoneBookData(std::vector<PhoneBookEntry>& list);
