#include "ime_kj/ContactRecord.h"

#include <algorithm>

#include "ime_kj/ContactText.h"
#include "ime_kj/ImeConstants.h"

namespace zomwrap {

namespace {

void appendUnique(std::vector<std::string>& list, std::vector<std::string> texts) {
  for (std::string& text : texts) {
    if (std::find(list.begin(), list.end(), text) == list.end()) list.push_back(std::move(text));
  }
}

// Hangul, kana or Han: a name written so is said family name first, whatever the list's language.
bool inEastAsianScript(const std::string& name) {
  std::u16string units;
  if (!toUtf16Units(name, kContactNameUnits, &units)) return false;
  return std::any_of(units.begin(), units.end(), [](char16_t c) {
    return (c >= 0x1100 && c <= 0x11FF) || (c >= 0x3040 && c <= 0x30FF) ||
           (c >= 0x3130 && c <= 0x318F) || (c >= 0x3400 && c <= 0x4DBF) ||
           (c >= 0x4E00 && c <= 0x9FFF) || (c >= 0xAC00 && c <= 0xD7AF) ||
           (c >= 0xF900 && c <= 0xFAFF);
  });
}

bool readsFirstNameFirst(const PhoneBookEntry& entry, int32_t language) {
  return language == ime::kEnUs && !inEastAsianScript(entry.firstName) &&
         !inEastAsianScript(entry.lastName);
}

// An English name reads as it is said, first name, a space and last name; otherwise the family
// name comes first, set apart by a space in Chinese and Japanese and run together in Korean.
std::string fullNameOf(const PhoneBookEntry& entry, int32_t language) {
  const bool both = !entry.firstName.empty() && !entry.lastName.empty();
  if (readsFirstNameFirst(entry, language))
    return entry.firstName + (both ? " " : "") + entry.lastName;
  const bool spaced = (language == ime::kZhTw || language == ime::kJaJp) && both;
  return entry.lastName + (spaced ? " " : "") + entry.firstName;
}

}  // namespace

ContactRecord makeContactRecord(const PhoneBookEntry& entry, int32_t language,
                                int32_t pieceLanguage) {
  ContactRecord record;
  record.firstName = entry.firstName;
  record.firstNameJamo = toLowerAscii(decomposeHangulText(entry.firstName));
  record.firstNameInitials = toLowerAscii(hangulInitials(entry.firstName));
  record.lastName = entry.lastName;
  record.lastNameJamo = toLowerAscii(decomposeHangulText(entry.lastName));
  record.lastNameInitials = toLowerAscii(hangulInitials(entry.lastName));
  record.fullName = fullNameOf(entry, language);
  record.firstNameFirst = readsFirstNameFirst(entry, language);
  for (const std::string* name : {&record.firstName, &record.lastName, &record.fullName}) {
    appendUnique(record.words, splitAlnumWords(*name));
    appendUnique(record.pieces, splitNonAsciiPieces(*name, pieceLanguage));
  }
  for (const std::string& piece : record.pieces) {
    record.pieceJamo.push_back(toLowerAscii(decomposeHangulText(piece)));
    record.pieceInitials.push_back(toLowerAscii(hangulInitials(piece)));
  }
  return record;
}

}  // namespace zomwrap
