// profile_tool: writes the profile files of a data set, "Profile.vqa" and "Default_Profile.vqa",
// in the priority order a text file gives.
//
//   profile_tool DATA_FOLDER ORDER.txt
//       ORDER: one base name of a dictionary of DATA_FOLDER/Dictionaries per line, highest
//       priority first; lines starting with '#' and empty lines are ignored. Dictionaries not
//       named follow in the order the engine lists them.
//
// The files are written by the engine's own dictionary set (its profile writer), so they are
// exactly what the engine writes: aside and renamed into place. Exit status: 0 success, 1 an
// order naming no dictionary of the folder or a dictionary that does not open, 2 bad usage or a
// file that cannot be read or written.
#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

#include "engine/install/DictionarySetManager.h"
#include "zomsysmem/zomsystemcontext.h"

namespace {

bool readOrder(const char* path, std::vector<std::string>* names) {
  std::ifstream in(path);
  if (!in) return false;
  std::string line;
  while (std::getline(in, line)) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (!line.empty() && line[0] != '#') names->push_back(line);
  }
  return true;
}

// 0, 1 or 2 as the exit status.
int writeProfile(const char* folder, const std::vector<std::string>& names,
                 uint8_t useDefaultProfile) {
  DictionarySetManager set(useDefaultProfile);
  if (set.setDataFolder(folder, 0, 1) != kResultSuccess) {
    std::fprintf(stderr, "profile_tool: cannot list the dictionaries of %s\n", folder);
    return 2;
  }
  if (set.openAllDictionaries() != kResultSuccess) {
    std::fprintf(stderr, "profile_tool: a dictionary of %s does not open\n", folder);
    return 1;
  }
  for (size_t i = 0; i < names.size(); ++i) {
    if (set.moveDictionary(names[i].c_str(), i) != kResultSuccess) {
      std::fprintf(stderr, "profile_tool: no dictionary %s in %s\n", names[i].c_str(), folder);
      return 1;
    }
  }
  if (set.sortByProfileOrder() != kResultSuccess || set.writeProfile() != kResultSuccess) {
    std::fprintf(stderr, "profile_tool: cannot write %s\n", set.profilePath());
    return 2;
  }
  std::printf("%s\n", set.profilePath());
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: profile_tool DATA_FOLDER ORDER.txt\n");
    return 2;
  }
  std::vector<std::string> names;
  if (!readOrder(argv[2], &names)) {
    std::fprintf(stderr, "profile_tool: cannot read %s\n", argv[2]);
    return 2;
  }
  // The engine's data files hold their numbers big-endian: the context's byte-order flag.
  ZOMSystemContext context{};
  context.swapFlag = 1;
  if (ZOMSystem_Attach(&context) != ZOM_SUCCESS) {
    std::fprintf(stderr, "profile_tool: cannot set up the system layer\n");
    return 2;
  }
  int status = writeProfile(argv[1], names, 0);
  if (status == 0) status = writeProfile(argv[1], names, 1);
  ZOMSystem_Detach();
  return status;
}
