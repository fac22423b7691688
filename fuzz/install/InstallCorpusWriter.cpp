// Writes the seed corpora of package_reader, install_data_file and package_registry (run by hand
// when the formats change):
//   install_corpus_writer fuzz/corpus
#include <cstdio>
#include <filesystem>
#include <string>

#include "FileOutput.h"
#include "engine/install/PackageRegistry.h"
#include "package/PackageWriter.h"

namespace {

// Builds small packages, a sectioned text and a two-package registry in memory and saves each as a
// seed below the folder given as the only argument. The package seeds are variations of one base
// package, turned into bytes by packageImage and written by writeFileAside. The registry seed
// takes another route: PackageRegistry collects the records, saves its own file, and that file is
// then renamed. One flag links all steps, so the first failure skips the remaining writes and the
// program returns 1.
std::vector<uint8_t> bytes(const std::string& text) { return {text.begin(), text.end()}; }

// Writes each character as two bytes, low byte first and high byte zero, which is right for ASCII
// text only: "h1" becomes 68 00 31 00 0A 00. The last line gets its line feed too, and no
// byte-order mark is put in front.
std::vector<uint8_t> utf16Lines(std::initializer_list<const char*> lines) {
  std::vector<uint8_t> out;
  for (const char* line : lines) {
    for (const char* c = line; *c != '\0'; ++c) out.insert(out.end(), {uint8_t(*c), 0});
    out.insert(out.end(), {'\n', 0});
  }
  return out;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: install_corpus_writer <corpus folder>\n");
    return 2;
  }
  const std::string root = argv[1];
  using packagefile::Entry;
  using packagefile::Package;
  Package plain;
  plain.entries = {Entry{.kind = 1,
                         .word = 1,
                         .name = "engNew.vqd",
                         .description = u"New",
                         .data = bytes("dictionary")},
                   Entry{.kind = 4, .data = bytes("licence")}};
  Package old = plain;
  old.revision = 4;
  Package all = plain;
  all.revision = 6;
  all.dictionaryId = 67;
  all.inputMethodMask = 4;
  // Kinds 1 and 4 came with the copy of the base package, so the loop adds the other 23 and the
  // package ends with one entry of each kind from 1 to 25.
  for (uint8_t kind = 2; kind <= 25; ++kind) {
    if (kind == 4) continue;
    all.entries.push_back(Entry{
        .kind = kind, .name = "f" + std::to_string(kind), .description = u"d", .data = bytes("x")});
  }
  bool ok = writeFileAside(root + "/package_reader/plain", packagefile::packageImage(plain)) &&
            writeFileAside(root + "/package_reader/revision4", packagefile::packageImage(old)) &&
            writeFileAside(root + "/package_reader/all_kinds", packagefile::packageImage(all));
  // One section name appears twice and another is in lower case, so the seed holds both forms.
  ok = ok &&
       writeFileAside(
           root + "/install_data_file/sections",
           utf16Lines({"[QVRLANGLOCALESFILE]", "engUS.abn", "[QVRLANGLOCALESFILEDIR]",
                       "/data/Dictionaries", "[QVRHELPFILE]", "h1", "[QVRHELPFILE]", "h2",
                       "[QVRHELPFILEDIR]", "/data/Help", "[qvrkeymapfile]", "keymap_01.vqm"})) &&
       writeFileAside(root + "/install_data_file/empty", {});
  // The registry writes its own file: two packages, one of a dictionary that carries the mask.
  const std::string registry = root + "/package_registry";
  std::error_code error;
  std::filesystem::create_directories(registry, error);
  PackageItem chinese{68, 2, 0x00070009, 4, {0, 0}, nullptr, nullptr, nullptr};
  PackageItem english{2, 2, 0x00080001, 1, {0, 0}, const_cast<char*>("t"), nullptr, nullptr};
  ok = ok &&
       PackageRegistry::append(PackageRegistry::nextPackageId(), "/p/chi.vqp", &chinese, 1) == 0 &&
       PackageRegistry::append(PackageRegistry::nextPackageId(), "/p/eng.vqp", &english, 1) == 0 &&
       PackageRegistry::save(registry.c_str()) == 0;
  // The registry names its file itself; the seed is named after what it holds.
  if (ok) {
    // Replaces a seed left by an earlier run. The call sets or clears the error code anew, so the
    // test after it judges the rename alone.
    std::filesystem::rename(registry + "/pkgdat.bin", registry + "/two_packages", error);
    ok = !error;
  }
  if (!ok) {
    std::fprintf(stderr, "install_corpus_writer: cannot write the corpus\n");
    return 1;
  }
  return 0;
}
