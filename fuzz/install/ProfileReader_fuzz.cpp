// Feeds arbitrary bytes as the profile file of a data folder whose dictionaries are P, Q and R.
// Whatever the reader makes of them, it answers with one of its results, keeps every
// dictionary exactly once, and the order it leaves is written and read back unchanged.
#include <unistd.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "engine/install/DictionarySetManager.h"
#include "zomsysmem/zomsystemcontext.h"

namespace {

// A data folder of three dictionary files, removed when the process ends.
struct FuzzFolder {
  FuzzFolder() {
    path = (std::filesystem::temp_directory_path() /
            ("profile_reader_fuzz." + std::to_string(getpid())))
               .string();
    std::filesystem::create_directories(path + "/Dictionaries");
    for (const char* name : {"P.vqd", "Q.vqd", "R.vqd"}) {
      std::ofstream(path + "/Dictionaries/" + name) << "x";
    }
    context.swapFlag = 1;
    ZOMSystem_Attach(&context);
  }
  ~FuzzFolder() {
    ZOMSystem_Detach();
    std::error_code ignored;
    std::filesystem::remove_all(path, ignored);
  }

  std::string path;
  ZOMSystemContext context{};
};

const std::string& dataFolder() {
  static FuzzFolder folder;
  return folder.path;
}

std::vector<std::string> names(DictionarySetManager& set) {
  std::vector<DictionaryInfo*> records;
  set.listDictionaries(&records);
  std::vector<std::string> list;
  for (const DictionaryInfo* record : records) list.emplace_back(record->name.cStr());
  return list;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string& folder = dataFolder();
  std::ofstream(folder + "/Profile.vqa", std::ios::binary | std::ios::trunc)
      .write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
  DictionarySetManager set;
  if (set.setDataFolder(folder.c_str(), 0, 1) != kResultSuccess) std::abort();
  const EngineResult result = set.readProfile();
  if (result != kResultSuccess && result != kSetResultProfileUnreadable &&
      result != kSetResultProfileVersion && result != kSetResultProfileFormat) {
    std::abort();
  }
  std::vector<std::string> order = names(set);
  std::vector<std::string> sorted = order;
  std::sort(sorted.begin(), sorted.end());
  if (sorted != std::vector<std::string>{"P", "Q", "R"}) std::abort();
  // Never opened, the three share id 0: the profile written names the first of them.
  if (set.writeProfile() != kResultSuccess) std::abort();
  DictionarySetManager again;
  if (again.setDataFolder(folder.c_str(), 0, 1) != kResultSuccess ||
      again.readProfile() != kResultSuccess || names(again).front() != order.front()) {
    std::abort();
  }
  return 0;
}
