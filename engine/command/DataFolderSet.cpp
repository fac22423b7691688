/*
 * Builds either one or three heap strings from the data folder and lets the six role pointers
 * share them. Only the char* members own memory; roles_ borrows from them, so clear() frees
 * through the owners and then nulls the roles.
 */
#include "engine/command/DataFolderSet.h"

#include <cstdlib>
#include <cstring>
#include <string_view>

namespace {

// folder, one "/" (unless the folder ends in one) and name, in a zeroed block of exactly that
// size; null when memory runs out.
char* joinFolder(std::string_view folder, std::string_view name) {
  // back() needs a non-empty folder, which the constructor ensures by returning early. "/data"
  // with "Help" takes 5 + 1 + 4 = 10 characters plus the terminator; "/data/" takes 6 + 0 + 4 and
  // gives the same path.
  const bool needsSeparator = folder.back() != '/';
  const size_t length = folder.size() + (needsSeparator ? 1 : 0) + name.size();
  auto* path = static_cast<char*>(std::calloc(length + 1, 1));
  if (path == nullptr) return nullptr;
  std::memcpy(path, folder.data(), folder.size());
  size_t at = folder.size();
  if (needsSeparator) path[at++] = '/';
  std::memcpy(path + at, name.data(), name.size());
  return path;
}

}  // namespace

DataFolderSet::DataFolderSet(const char* dataFolder, bool flat) {
  if (dataFolder == nullptr || dataFolder[0] == '\0') {
    status_ = kStatusNullArgument;
    return;
  }
  std::string_view folder(dataFolder);
  if (flat) {
    // "/" alone stays "/": the root has no shorter spelling.
    if (folder.size() > 1 && folder.back() == '/') folder.remove_suffix(1);
    flatFolder_ = static_cast<char*>(std::calloc(folder.size() + 1, 1));
    if (flatFolder_ == nullptr) {
      status_ = kStatusOutOfMemory;
      return;
    }
    std::memcpy(flatFolder_, folder.data(), folder.size());
    for (const char*& role : roles_) role = flatFolder_;
    return;
  }
  keyMapFolder_ = joinFolder(folder, "Keyboard");
  helpFolder_ = joinFolder(folder, "Help");
  languageFolder_ = joinFolder(folder, "Lang");
  // Some of the three joins may have succeeded; clear() frees those. The roles are set only after
  // this check, so none is left half assigned.
  if (keyMapFolder_ == nullptr || helpFolder_ == nullptr || languageFolder_ == nullptr) {
    clear();
    status_ = kStatusOutOfMemory;
    return;
  }
  roles_[kKeyMapFolder] = keyMapFolder_;
  roles_[kHelpFolder] = roles_[kHelpFolder2] = helpFolder_;
  roles_[kLanguageFolder] = roles_[kLanguageFolder2] = roles_[kLanguageFolder3] = languageFolder_;
}

DataFolderSet::~DataFolderSet() { clear(); }

// Nulling the owners allows repeated calls, which happen when the destructor follows an explicit
// clear. status_ keeps its value.
void DataFolderSet::clear() {
  for (char** owned : {&flatFolder_, &keyMapFolder_, &helpFolder_, &languageFolder_}) {
    std::free(*owned);
    *owned = nullptr;
  }
  for (const char*& role : roles_) role = nullptr;
}
