// Writes the seed corpus of the enable_list_file fuzz target: a file as the enable list writes it,
// the same in the other byte order, and the damaged forms the reader must refuse.
#include <cstdio>
#include <fstream>
#include <string>

#include "engine/command/components/DictionaryEnableListComponent.h"

namespace {

std::string readAll(const std::string& path) {
  std::ifstream file(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
}

void writeSeed(const std::string& folder, const std::string& name, const std::string& bytes) {
  std::ofstream(folder + "/" + name, std::ios::binary) << bytes;
}

// Reverses each group of four bytes, so 01 00 00 00 becomes 00 00 00 01. One to three bytes left
// at the end stay as they are. The argument is a copy, so the caller's image remains usable for
// the other seeds.
std::string swapWords(std::string bytes) {
  for (size_t i = 0; i + 4 <= bytes.size(); i += 4) {
    std::swap(bytes[i], bytes[i + 3]);
    std::swap(bytes[i + 1], bytes[i + 2]);
  }
  return bytes;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: %s <enable_list_file corpus>\n", argv[0]);
    return 2;
  }
  const std::string folder = argv[1];
  DictionaryEnableListComponent component;
  DataRecordTable& table = component.recordTable();
  table.findOrAdd(kDataRecordEngine, 0, 0x02001A4E);
  table.findOrAdd(kDataRecordDictionary, 2, 7);
  // The call returns the record it found or added, so a flag can be cleared in place. This gives
  // the saved file both values of each flag.
  table.findOrAdd(kDataRecordDictionary, 66, 3)->enabled = 0;
  table.findOrAdd(kDataRecordDictionary, 69, 5)->available = 0;
  const std::string path = folder + "/own_order";
  // The saved file is itself the "own_order" seed, and the bytes read back from it are the base of
  // all the others.
  if (component.save(path.c_str()) != kCommandSuccess) return 1;
  const std::string own = readAll(path);
  writeSeed(folder, "other_order", swapWords(own));
  std::string version2 = own;
  version2[4] = 2;
  writeSeed(folder, "version_2", version2);
  writeSeed(folder, "cut", own.substr(0, own.size() - 10));
  std::string huge = own;
  // Sets three bytes of the third 4-byte word. On a little-endian machine it then reads as at
  // least 0xFFFFFF, or 16777215.
  huge[8] = huge[9] = huge[10] = static_cast<char>(0xFF);
  writeSeed(folder, "count_beyond_file", huge);
  return 0;
}
