// Key maps written by keymap_tool from a layout description, as the build writes the default
// ones, and loaded into a key-map index.
#pragma once

#include <cstdlib>
#include <string>

#include "input/KeyMapIndex.h"
#include "support/ZOMTempDir.h"

namespace sessiontest {

// Runs "keymap_tool vqm" on the description into dir/name and loads the result: false when the
// tool or the load fails.
inline bool loadToolKeyMap(const zomtest::TempDir& dir, const std::string& description,
                           const std::string& name, KeyMapIndex* index) {
  const std::string output = dir / name;
  const std::string command =
      std::string("'") + IME_KEYMAP_TOOL + "' vqm '" + description + "' '" + output + "'";
  if (std::system(command.c_str()) != 0) return false;
  return index->load(output.c_str(), KeyMap::kLoadFull) &&
         index->buildIndexes(nullptr) == kResultSuccess;
}

}  // namespace sessiontest
