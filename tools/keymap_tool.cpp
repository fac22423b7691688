// keymap_tool: writes keyboard layouts described in small text files (KeymapDescription.h) as
// the engine's key map files; the project's own way to make its keyboard data.
//
//   keymap_tool vqm DESCRIPTION OUTPUT.vqm [NUMBER]
//       writes the layout as a text key map, as the key map manager writes its slots; NUMBER
//       (decimal) is the key map's layout number in place of the description's id
//   keymap_tool vqz FOLDER DESCRIPTION...
//       stores each layout in its container in FOLDER ("api_kmp_" tag "_" name "_" subname
//       ".vqz"); a container this run has not written yet starts empty, so that a layout whose
//       description changed (its id or qualifier) leaves no earlier copy in front of it
//
// Exit status: 0 success, 1 a file could not be written, 2 bad usage or a bad description.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <set>
#include <string>

#include "KeyMapContainer.h"
#include "KeymapDescription.h"
#include "TextKeyMapWriter.h"

namespace {

int usage() {
  std::fprintf(stderr,
               "usage: keymap_tool vqm DESCRIPTION OUTPUT.vqm [NUMBER]\n"
               "       keymap_tool vqz FOLDER DESCRIPTION...\n");
  return 2;
}

int failed(const char* what, const std::string& path, KeyMapStatus status) {
  std::fprintf(stderr, "keymap_tool: %s %s: status 0x%08X\n", what, path.c_str(), status);
  return 1;
}

int writeVqm(const std::string& descriptionPath, const std::string& output, const char* number) {
  KeymapDescription description = readKeymapDescription(descriptionPath);
  const KeyboardLayout& layout = description.layout();
  uint32_t id = layout.descriptor.id;
  if (number != nullptr) {
    char* end = nullptr;
    const unsigned long value = std::strtoul(number, &end, 10);
    if (end == number || *end != '\0' || value > UINT32_MAX) return usage();
    id = static_cast<uint32_t>(value);
  }
  const TextKeyMapRecord record{id, layout.descriptor.keyboardType, layout.keyCount, layout.keys};
  const KeyMapStatus status = writeTextKeyMap(&record, output.c_str());
  return status == kKeyMapOk ? 0 : failed("cannot write", output, status);
}

int writeVqz(std::string folder, int count, char** descriptions) {
  if (!folder.empty() && folder.back() != '/') folder += '/';
  std::set<std::string> written;
  for (int i = 0; i < count; ++i) {
    KeymapDescription description = readKeymapDescription(descriptions[i]);
    const KeyboardLayout& layout = description.layout();
    char path[KeyMapContainer::kPathCapacity];
    KeyMapStatus status =
        KeyMapContainer::containerPath(folder.c_str(), layout.descriptor, path, sizeof path);
    if (status != kKeyMapOk) return failed("no container name for", descriptions[i], status);
    if (written.insert(path).second) std::remove(path);
    status = KeyMapContainer::storeLayout(layout.descriptor, layout, path);
    if (status != kKeyMapOk) return failed("cannot store in", path, status);
    std::printf("%s\n", path);
  }
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 4) return usage();
  const std::string command = argv[1];
  try {
    if (command == "vqm" && (argc == 4 || argc == 5))
      return writeVqm(argv[2], argv[3], argc == 5 ? argv[4] : nullptr);
    if (command == "vqz") return writeVqz(argv[2], argc - 3, argv + 3);
  } catch (const std::exception& error) {
    std::fprintf(stderr, "keymap_tool: %s\n", error.what());
    return 2;
  }
  return usage();
}
