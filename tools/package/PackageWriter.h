// The data package writer: ".vqp" (plain, type 1) and ".vqi" (type 2, scrambled with the
// engine's scheme 0) files, laid out as the engine's package reader expects
// (engine/install/PackageFormat.h). The engine only reads packages; package_tool, tests and fuzz
// seeds make them here. Fields are written as given, unchecked, so that tests can also craft
// damaged packages.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace packagefile {

// Every member has an initializer, so that a test names only the fields it sets.
struct Entry {
  uint8_t kind = 1;
  // The reserved word of file bodies, the data version of dictionary bodies.
  uint32_t word = 0;
  // Written one unit per byte unless units is given.
  std::string name{};
  std::optional<std::u16string> units{};
  std::u16string description{};  // dictionary bodies of revision 4 and up
  std::vector<uint8_t> data{};
};

struct Package {
  uint8_t major = 8;
  uint8_t minor = 0;
  uint16_t revision = 7;
  std::string vendor = "ZOM";
  std::string device = "smartphone";
  uint32_t productFlag = 1;
  uint32_t type = 1;
  std::u16string title = u"Package";
  uint8_t dictionaryId = 2;
  uint16_t inputMethodMask = 1;  // written for ids 67, 68, 69 and 195 only
  std::u16string language = u"en-US";
  std::u16string shortText = u"Short";
  std::vector<Entry> entries;
  // The count written; the number of entries when not given.
  std::optional<uint8_t> entryCount;

  uint32_t versionWord() const {
    return (uint32_t{major} << 24) | (uint32_t{minor} << 16) | revision;
  }
};

// The plain bytes of the package.
std::vector<uint8_t> packageImage(const Package& package);
// The bytes as stored: scrambled for type 2.
std::vector<uint8_t> packageFileBytes(const Package& package);
// Written aside and renamed into place.
bool writePackageFile(const std::string& path, const Package& package, std::string* error);

// A package from its text description (see package_tool --help); data files are read relative
// to baseFolder.
bool parsePackageDescription(const std::string& text, const std::string& baseFolder,
                             Package* package, std::string* error);

}  // namespace packagefile
