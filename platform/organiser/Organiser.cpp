// Organiser stand-in: phone-book profiles 0 to 3 kept as vCard files.
//
// Layout under the root directory (IME_ORGANISER_DIR, default /var/lib/organiser):
//   active_profile      the active profile's index as decimal text
//   profile<N>/*.vcf    the contacts of profile N, read in file-name order
#include <organiser.h>
#include <qo_log.h>

#include <algorithm>
#include <charconv>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <string>
#include <vector>

#include "organiser/VCard.h"

namespace {

constexpr char kRootEnv[] = "IME_ORGANISER_DIR";
constexpr char kDefaultRoot[] = "/var/lib/organiser";
constexpr char kActiveFile[] = "active_profile";
// Indexes 0 to 3 are valid; load_profile_from_file refuses others before a folder name is built
// from them.
constexpr int kProfileCount = 4;
// A phone book larger than this is not a phone book; the rest of the file is not read.
constexpr std::uintmax_t kMaxFileBytes = 16u << 20;

struct LoadedProfile {
  int index = -1;  // -1: nothing loaded
  std::vector<organiser::ContactName> entries;
};

std::mutex gMutex;  // guards gLoaded
// One profile is held at a time; index tells which one the entries belong to, and the getters
// answer for that profile alone.
LoadedProfile gLoaded;

std::filesystem::path rootDir() {
  const char* root = std::getenv(kRootEnv);
  return (root != nullptr && root[0] != '\0') ? root : kDefaultRoot;
}

std::string readFile(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::string text;
  char chunk[4096];
  // A file that cannot be opened leaves the stream failed, so the result is an empty string. The
  // cap is a multiple of the chunk size, so the text stops at exactly 16 MiB.
  while (in && text.size() < kMaxFileBytes) {
    in.read(chunk, sizeof chunk);
    // The last, short read fails the stream but still delivers bytes: a 5000-byte file gives 4096,
    // then 904. gcount() keeps that tail.
    text.append(chunk, static_cast<size_t>(in.gcount()));
  }
  return text;
}

std::vector<organiser::ContactName> readProfile(int index) {
  const std::filesystem::path folder = rootDir() / ("profile" + std::to_string(index));
  std::vector<std::filesystem::path> files;
  std::error_code error;
  for (std::filesystem::directory_iterator it(folder, error), end; !error && it != end;
       it.increment(error)) {
    if (it->is_regular_file(error) && it->path().extension() == ".vcf") files.push_back(it->path());
  }
  // Directory order is unspecified and entry indexes follow file order, so sorting keeps them
  // repeatable. The order is textual: 10.vcf comes before 2.vcf.
  std::sort(files.begin(), files.end());
  std::vector<organiser::ContactName> entries;
  for (const auto& file : files) {
    auto cards = organiser::parseVCards(readFile(file));
    entries.insert(entries.end(), cards.begin(), cards.end());
  }
  return entries;
}

// The pointer refers to a string inside gLoaded and is valid until the next successful load or the
// next release. Null means another profile, an index out of range or a card without a name; an
// empty part of a present name gives an empty string.
const char* nameField(int profileIndex, int entryIndex,
                      std::string organiser::ContactName::*field) {
  std::lock_guard<std::mutex> lock(gMutex);
  if (profileIndex != gLoaded.index || entryIndex < 0 ||
      static_cast<size_t>(entryIndex) >= gLoaded.entries.size()) {
    return nullptr;
  }
  const organiser::ContactName& entry = gLoaded.entries[static_cast<size_t>(entryIndex)];
  return entry.hasName ? (entry.*field).c_str() : nullptr;
}

}  // namespace

extern "C" {

int get_profile_actived_index() {
  std::string text = readFile(rootDir() / kActiveFile);
  const size_t first = text.find_first_not_of(" \t\r\n");
  const size_t last = text.find_last_not_of(" \t\r\n");
  if (first == std::string::npos) return -1;
  int index = -1;
  const char* end = text.data() + last + 1;
  const auto [stop, error] = std::from_chars(text.data() + first, end, index);
  // The whole trimmed text must be a number: "2" gives 2, "2x" gives -1. The range is left to the
  // caller, so "7" comes back as 7.
  return (error == std::errc() && stop == end) ? index : -1;
}

int load_profile_from_file() {
  const int index = get_profile_actived_index();
  if (index < 0 || index >= kProfileCount) return -1;
  std::vector<organiser::ContactName> entries = readProfile(index);
  // The files are read before the lock is taken, so getters do not wait for the disk. A failed
  // index check above leaves the previous profile loaded.
  std::lock_guard<std::mutex> lock(gMutex);
  gLoaded.index = index;
  gLoaded.entries = std::move(entries);
  return 0;
}

int get_phonebook_count(int profileIndex) {
  std::lock_guard<std::mutex> lock(gMutex);
  // Cards without a name count too, so an index within the count can still yield null names.
  return profileIndex == gLoaded.index ? static_cast<int>(gLoaded.entries.size()) : 0;
}

const char* get_first_name(int profileIndex, int entryIndex) {
  return nameField(profileIndex, entryIndex, &organiser::ContactName::firstName);
}

const char* get_last_name(int profileIndex, int entryIndex) {
  return nameField(profileIndex, entryIndex, &organiser::ContactName::lastName);
}

void release_data_profile() {
  std::lock_guard<std::mutex> lock(gMutex);
  gLoaded = LoadedProfile{};
}

}  // extern "C"
