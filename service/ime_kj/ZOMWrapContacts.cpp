// The engine adapter's contact word list: the phone book's names in their searchable forms. The
// engine is not involved; the list lives here until the next phone book replaces it.
#include <new>

#include "ime_kj/ContactRecord.h"
#include "ime_kj/ImeConstants.h"
#include "ime_kj/ZOMWrap.h"

namespace {

std::vector<zomwrap::ContactRecord> gContacts;

}  // namespace

namespace zomwrap {

const std::vector<ContactRecord>& contactList() { return gContacts; }

}  // namespace zomwrap

// A list cut short by a lack of memory keeps the records built so far and answers -99.
int ZOMWrap_SetContactList(const std::vector<PhoneBookEntry>& entries, int32_t language) {
  gContacts.clear();
  const int32_t pieceLanguage = ZOMWrap_GetLanguage();
  try {
    gContacts.reserve(entries.size());
    for (const PhoneBookEntry& entry : entries) {
      gContacts.push_back(zomwrap::makeContactRecord(entry, language, pieceLanguage));
    }
  } catch (const std::bad_alloc&) {
    return ime::kUnmappedStatus;
  }
  return gContacts.size() == entries.size() ? ime::kOk : ime::kUnmappedStatus;
}
