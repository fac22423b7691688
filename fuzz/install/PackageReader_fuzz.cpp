// Feeds arbitrary bytes as a plain data package: its header is read for the listing, then the
// whole package is unpacked into a fresh staging set in a temporary data folder. Whatever the
// bytes, the reader answers with a result and writes nothing outside the staging folder.
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "engine/context/ContextFileManager.h"
#include "engine/context/LinkFileManager.h"
#include "engine/dictionary/DictionaryManager.h"
#include "engine/install/DataPackageInstaller.h"
#include "engine/install/DictionarySetManager.h"
#include "zomsysmem/zomsystemcontext.h"
#include "zomsystem/zomstrings.h"

namespace {

// The data folder (also the temporary folder, so the staging set lies in it), removed when the
// process ends.
struct FuzzFolder {
  FuzzFolder() {
    path = (std::filesystem::temp_directory_path() /
            ("package_reader_fuzz." + std::to_string(getpid())))
               .string();
    std::filesystem::create_directories(path + "/in");
    ZOMStrings_Copy8(context.tempDirectory, sizeof context.tempDirectory, path.c_str());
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

FuzzFolder& folder() {
  static FuzzFolder instance;
  return instance;
}

size_t entriesOutsideStaging(const std::string& root) {
  size_t count = 0;
  for (const auto& entry : std::filesystem::directory_iterator(root)) {
    const std::string name = entry.path().filename().string();
    if (name != "in" && name != "QVRTemp") ++count;
  }
  return count;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  FuzzFolder& f = folder();
  const std::string package = f.path + "/in/p.vqp";
  std::ofstream(package, std::ios::binary | std::ios::trunc)
      .write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
  DataPackageInstaller installer;
  EngineInitRecord init;
  EngineResourceFolders resources;
  auto header = std::make_unique<PackageHeaderFields>();
  auto heads = std::make_unique<PackageDictionaryHeads>();
  installer.readPackageHeader(kPackageTypePlain, package.c_str(), header.get(), heads.get(), &init);

  DictionarySetManager* sets = nullptr;
  ContextFileManager* contexts = nullptr;
  LinkFileManager* links = nullptr;
  DictionaryManager* dictionaries = nullptr;
  InstallDataRecord* record = nullptr;
  char staging[4096] = {};
  if (DataPackageInstaller::createStagingSet(&sets, &contexts, &links, &dictionaries, &record,
                                             staging) != kResultSuccess) {
    std::abort();
  }
  *header = PackageHeaderFields{};
  installer.unpackIntoStagingSet(kPackageTypePlain, {sets, contexts, links, dictionaries, record},
                                 package.c_str(), header.get(), &init, &resources);
  delete links;
  delete contexts;
  delete sets;
  delete dictionaries;
  delete record;
  if (entriesOutsideStaging(f.path) != 0) std::abort();
  return 0;
}
