// The folders the engine core and its managers read, derived once from the data folder.
//
// Separate layout (the engine's): the key map folder is "<data>/Keyboard", the help folder
// "<data>/Help" and the language folder "<data>/Lang". Flat layout: the data folder itself, without
// a final "/", for every role. The paths are exact whatever the folder's length.
#pragma once

#include <cstdint>

#include "engine/base/CommandStatus.h"

class DataFolderSet {
 public:
  // The six path roles, in the order the engine's creation settings take them.
  static constexpr int kRoleCount = 6;
  enum Role {
    kKeyMapFolder,
    kHelpFolder,
    kHelpFolder2,
    kLanguageFolder,
    kLanguageFolder2,
    kLanguageFolder3
  };

  // Builds the paths; the outcome is read through status(): 0, 0xC1010005 for a null or empty
  // folder, 0xC101000A when memory runs out. On failure every role is null.
  DataFolderSet(const char* dataFolder, bool flat);
  ~DataFolderSet();
  DataFolderSet(const DataFolderSet&) = delete;
  DataFolderSet& operator=(const DataFolderSet&) = delete;

  // Frees the paths and nulls every role.
  void clear();

  const char* const* paths() const { return roles_; }
  const char* path(Role role) const { return roles_[role]; }
  CommandStatus status() const { return status_; }

 private:
  const char* roles_[kRoleCount] = {};
  char* flatFolder_ = nullptr;
  char* keyMapFolder_ = nullptr;
  char* helpFolder_ = nullptr;
  char* languageFolder_ = nullptr;
  CommandStatus status_ = kCommandSuccess;
};
