// A whole installation of a package that carries the default English dictionary (the size of the
// English data) into a data folder without it, and the removal of that language again with its
// context files. Each iteration starts from a fresh copy of the prepared data folder.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "EngineStatus.h"
#include "engine/context/ContextFileManager.h"
#include "engine/context/LinkFileManager.h"
#include "engine/dictionary/DictionaryManager.h"
#include "engine/install/DataPackageInstaller.h"
#include "engine/install/DictionarySetManager.h"
#include "package/PackageContextFiles.h"
#include "package/PackageWriter.h"
#include "support/ZOMUnicodeTables.h"
#include "zomsysmem/zomsystemcontext.h"
#include "zomsystem/zomstrings.h"

namespace {

namespace fs = std::filesystem;

std::vector<uint8_t> fileBytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// The managers of one data folder, as the engine keeps them.
struct Live {
  explicit Live(const std::string& folder) {
    sets.setDataFolder(folder.c_str(), 1, 1);
    sets.openUserDictionary();
    contexts.open(folder.c_str(), 1, 1);
    links.open(nullptr, &sets, folder.c_str(), 1, 1);
  }
  // Members are destroyed in reverse order of declaration, so links goes before the dictionary set
  // whose address open() gave it.
  DictionarySetManager sets;
  ContextFileManager contexts;
  LinkFileManager links;
  std::unique_ptr<DictionaryManager> dictionaries{DictionaryManager::create(nullptr)};
};

// One temporary root holds the package, the "empty" and "installed" templates and the "work" copy
// that a benchmark changes. Installations and removals run on the copy, so an iteration does not
// start from what the last one left.
class Data {
 public:
  Data() {
    // mkdtemp writes the chosen name over the six X characters, so the pattern has to be a
    // writable array and not a string literal.
    char pattern[] = "/tmp/package_bench.XXXXXX";
    root_ = mkdtemp(pattern);
    context_.swapFlag = 1;
    context_.newline.text[0] = '\n';
    // The context is passed by address and freshCopy() later changes its temporary folder, so
    // context_ has to stay in place until ZOMSystem_Detach().
    ZOMSystem_Attach(&context_);
    unicode_ = std::make_unique<zomtest::LoadedUnicodeData>();
    fs::create_directories(root_ + "/empty/Dictionaries");
    packagefile::Package package;
    package.entries.push_back({.kind = 1,
                               .word = 0x00080001,
                               .name = "engUS.vqd",
                               .description = u"English",
                               .data = fileBytes(IME_ENGLISH_DICTIONARY_FILE)});
    package.entries.push_back({.kind = 4, .data = {'r', 't', 'f'}});
    std::string error;
    // As package_tool makes it: with the dictionary's empty context files.
    fs::create_directories(root_ + "/context");
    // This adds to the package in memory, so it has to come before writePackageFile() puts the
    // entries on disk.
    packagefile::addEmptyContextFiles(&package, root_ + "/context", &error);
    packagefile::writePackageFile(packagePath(), package, &error);
  }
  ~Data() {
    // Members are destroyed after this body has run; the explicit reset releases the Unicode data
    // while the system context is still attached.
    unicode_.reset();
    ZOMSystem_Detach();
    fs::remove_all(root_);
  }
  std::string packagePath() const { return root_ + "/english.vqp"; }
  // A fresh copy of the template; the working sets go beside it.
  std::string freshCopy(const std::string& from) {
    const std::string work = root_ + "/work";
    // The previous copy is deleted here, so the managers opened on it have to be gone before the
    // next call. This also clears the temporary folder, which is the same "work" folder.
    fs::remove_all(work);
    fs::create_directories(work);
    fs::copy(root_ + "/" + from, work + "/data", fs::copy_options::recursive);
    ZOMStrings_Copy8(context_.tempDirectory, sizeof context_.tempDirectory, work.c_str());
    return work + "/data";
  }
  // The folder after one installation, kept as the removal's template.
  void keepInstalled(const std::string& folder) {
    // fs::copy without an overwrite option fails on a file that already exists, so the template of
    // an earlier iteration is removed first.
    fs::remove_all(root_ + "/installed");
    fs::copy(folder, root_ + "/installed", fs::copy_options::recursive);
  }

 private:
  std::string root_;
  ZOMSystemContext context_{};
  std::unique_ptr<zomtest::LoadedUnicodeData> unicode_;
};

Data& data() {
  static Data instance;
  return instance;
}

// The argument records hold bare pointers into these local strings, which live until
// installer.install() returns. The folder must be the one that live was opened on, since the
// installer gets both.
EngineResult install(const std::string& folder, Live* live) {
  const std::string keymaps = folder + "/Keyboard";
  const std::string lang = folder + "/Lang";
  const EngineInitRecord init{.keyMapFolder = keymaps.c_str()};
  const EngineResourceFolders resources{lang.c_str(), lang.c_str(), keymaps.c_str(), lang.c_str(),
                                        lang.c_str()};
  const std::string package = data().packagePath();
  InstallationArguments a;
  a.packageKind = kPackageTypePlain;
  a.packagePath = package.c_str();
  a.engineFolder = folder.c_str();
  a.dictionarySets = &live->sets;
  a.contextFiles = &live->contexts;
  a.linkFiles = &live->links;
  a.dictionaries = live->dictionaries.get();
  a.initRecord = &init;
  a.resourceFolders = &resources;
  DataPackageInstaller installer;
  return installer.install(a);
}

void BM_InstallEnglishSizedPackage(benchmark::State& state) {
  for (auto _ : state) {
    state.PauseTiming();
    const std::string folder = data().freshCopy("empty");
    auto live = std::make_unique<Live>(folder);
    state.ResumeTiming();
    if (install(folder, live.get()) != kResultSuccess) {
      EngineStatusRecord r{};
      lastStatusReport(&r);
      // The text is static so that the pointer given to SkipWithError stays valid after this block
      // ends.
      static std::string message;
      message = "the installation failed: " + std::to_string(r.statusCode) + " at " +
                std::to_string(r.moduleId) + ":" + std::to_string(r.line) + " " + r.text1;
      state.SkipWithError(message.c_str());
      break;
    }
    state.PauseTiming();
    // The managers are closed before the folder is copied as a template, and both steps stay
    // outside the measured time.
    live.reset();
    data().keepInstalled(folder);
    state.ResumeTiming();
  }
}
BENCHMARK(BM_InstallEnglishSizedPackage)->Unit(benchmark::kMillisecond);

// One unmeasured installation makes the "installed" template first, so this benchmark also works
// when it is run alone. The inner block ends the life of its managers before the loop's first
// freshCopy() deletes their folder.
void BM_RemoveLanguage(benchmark::State& state) {
  {
    const std::string folder = data().freshCopy("empty");
    Live live(folder);
    if (install(folder, &live) != kResultSuccess) {
      state.SkipWithError("the installation failed");
      return;
    }
    data().keepInstalled(folder);
  }
  for (auto _ : state) {
    state.PauseTiming();
    const std::string folder = data().freshCopy("installed");
    const std::string lang = folder + "/Lang";
    const std::string keymaps = folder + "/Keyboard";
    const EngineInitRecord init{.keyMapFolder = keymaps.c_str()};
    const EngineResourceFolders resources{lang.c_str(), lang.c_str(), keymaps.c_str(), lang.c_str(),
                                          lang.c_str()};
    Live live(folder);
    DataPackageInstaller installer;
    uint8_t mark = 0;
    state.ResumeTiming();
    if (installer.removeLanguageData(2, 1, folder.c_str(), &live.sets, &live.contexts,
                                     live.dictionaries.get(), &init, &resources,
                                     &mark) != kResultSuccess) {
      state.SkipWithError("the removal failed");
      break;
    }
  }
}
BENCHMARK(BM_RemoveLanguage)->Unit(benchmark::kMillisecond);

}  // namespace
