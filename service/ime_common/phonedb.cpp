#include "ime_common/phonedb.h"

#include <organiser.h>

#include "LogText.h"
#include "ServiceLog.h"

static constexpr char kImeLogFile[] = "ime_common/phonedb";

namespace {

constexpr int kProfileCount = 4;
constexpr int32_t kContactIdsPerProfile = 10000;

// The library's text stays valid only until the profile is released: copy it at once.
std::string copyName(const char* name) {
  return name != nullptr ? std::string(name) : std::string();
}

}  // namespace

int getPhoneBookData(std::vector<PhoneBookEntry>& list) {
  const int index = get_profile_actived_index();
  IME_LOG_DEBUG("[IME-ASIA][IME-CALL]profileIndex = %d", index);
  if (index < 0 || index >= kProfileCount) return 0;

  load_profile_from_file();
  const int count = get_phonebook_count(index);
  IME_LOG_DEBUG("[IME-ASIA][IME-CALL]phonebook_count = %d", count);
  // Contact ids leave room for this many entries per profile; more would reuse the next
  // profile's ids.
  const int readable = count < kContactIdsPerProfile ? count : kContactIdsPerProfile;
  for (int i = 0; i < readable; ++i) {
    std::string first = copyName(get_first_name(index, i));
    std::string last = copyName(get_last_name(index, i));
    IME_LOG_DEBUG("[IME-ASIA][IME-CALL] FirstName : %s", logText(first).c_str());
    if (!first.empty() || !last.empty()) {
      list.push_back({(index + 1) * kContactIdsPerProfile + i, std::move(first), std::move(last)});
    }
  }
  release_data_profile();
  return count > 0 ? count : 0;
}
