/*
 * Completes a package so that each dictionary in it has its three context files. A dictionary
 * lacking any of them is written to the work folder, the contextfile functions build all three
 * from it there, and the missing ones are read back as entries. These join the package only after
 * the last dictionary has succeeded, so a failure leaves its entries as they were.
 */
#include "package/PackageContextFiles.h"

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <vector>

#include "context/DefaultContextFile.h"
#include "context/DefaultNgramFiles.h"

namespace packagefile {

namespace {

constexpr uint8_t kDictionaryKind = 1;
constexpr uint8_t kContextFileKind = 2;

std::string lowered(std::string text) {
  std::transform(text.begin(), text.end(), text.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return text;
}

// The kind is compared too, so an entry of another kind with the same name does not count.
bool carries(const Package& package, const std::string& name) {
  return std::any_of(package.entries.begin(), package.entries.end(), [&](const Entry& entry) {
    return entry.kind == kContextFileKind && lowered(entry.name) == lowered(name);
  });
}

bool readFile(const std::string& path, std::vector<uint8_t>* bytes) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return false;
  bytes->assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  return true;
}

bool writeFile(const std::string& path, const std::vector<uint8_t>& bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(bytes.data()),
            static_cast<std::streamsize>(bytes.size()));
  return static_cast<bool>(out);
}

}  // namespace

bool addEmptyContextFiles(Package* package, const std::string& workFolder, std::string* error) {
  // Kept apart because growing package->entries inside the loop would invalidate the entry being
  // read.
  std::vector<Entry> added;
  for (const Entry& entry : package->entries) {
    if (entry.kind != kDictionaryKind) continue;
    // "ko.dic" gives "ko_0.vqc"; a name without a dot is used whole, as rfind then returns npos.
    const std::string stem = entry.name.substr(0, entry.name.rfind('.'));
    const std::string names[] = {stem + "_0.vqc", stem + "_1.vqc", stem + "_2.vqc"};
    if (std::all_of(std::begin(names), std::end(names),
                    [&](const std::string& name) { return carries(*package, name); })) {
      continue;
    }
    // The package holds the dictionary as it is stored (scrambled), which is how it opens.
    const std::string dictionary = workFolder + "/" + entry.name;
    std::string paths[3];
    for (int i = 0; i < 3; ++i) paths[i] = workFolder + "/" + names[i];
    std::string message;
    // The order matters: the dictionary must be on disk before either maker is given its path. If
    // writing it fails, message stays empty and the error ends at the name.
    if (!writeFile(dictionary, entry.data) ||
        !contextfile::makeDefaultContextFile(dictionary, {}, paths[0], message) ||
        !contextfile::makeEmptyNgramFiles(dictionary, paths[1], paths[2], message)) {
      *error = "cannot make the context files of " + entry.name +
               (message.empty() ? std::string() : ": " + message);
      return false;
    }
    for (int i = 0; i < 3; ++i) {
      // A file the package brings itself keeps its own counts; the one just made is not added.
      if (carries(*package, names[i])) continue;
      Entry file;
      file.kind = kContextFileKind;
      file.name = names[i];
      if (!readFile(paths[i], &file.data)) {
        *error = "cannot read " + paths[i];
        return false;
      }
      added.push_back(std::move(file));
    }
    // The new entries hold their bytes in memory by now, so the work files can go.
    std::filesystem::remove(dictionary);
    for (const std::string& path : paths) std::filesystem::remove(path);
  }
  package->entries.insert(package->entries.end(), added.begin(), added.end());
  return true;
}

}  // namespace packagefile
