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

std::string fullNameOf(const PhoneBookEntry& entry, int32_t language) {
  const bool spaced = (language == ime::kZhTw || language == ime::kJaJp) &&
                      !entry.firstName.empty() && !entry.lastName.empty();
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
