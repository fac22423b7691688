// Stand-ins for the adapter's navigation word lists, contact word list and contact search until
// they are built: no navigation list is ever loaded, the contact list is not taken and a search
// finds nothing.
#include <filesystem>
#include <system_error>

#include "ime_kj/ImeConstants.h"
#include "ime_kj/ZOMWrap.h"
#include "ime_kj/ZOMWrapEngine.h"

namespace zomwrap {

// The stand-in search keeps no results.
void clearContactResults() {}

}  // namespace zomwrap

int ZOMWrap_LoadNaviDBFile(const char* folder, char*, size_t) {
  if (folder == nullptr) return ime::kFailed;
  std::error_code error;
  return std::filesystem::is_directory(folder, error) ? ime::kNoNaviList : ime::kNaviFolderMissing;
}

int ZOMWrap_SetNaviState(int32_t) { return ime::kEngineMissing; }

int ZOMWrap_SetContactList(const std::vector<PhoneBookEntry>&, int32_t) {
  return ime::kEngineMissing;
}

std::vector<PhoneBookEntry> readContactTextFile(const char*) { return {}; }

std::vector<std::string> ZOMWrap_SearchContacts(const std::string&, int32_t,
                                                const std::vector<std::string>&) {
  return {};
}

int ZOMWrap_SelectContactCandidate(int32_t, const std::string&) {
  return ime::kEndOfWordOrBadIndex;
}
