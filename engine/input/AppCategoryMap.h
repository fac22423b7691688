// AppCategoryMap: which of five categories the application the user types in belongs to, read
// from "appmapping.txt" in the data folder and written back whenever the mapping changes.
//
// "appmapping.txt" is a text file of lines (UTF-8 or UTF-16, read through TextFileReader):
//   default:<category name>     the category of applications without a line of their own
//   <category name>:<application name>
// Category names ("generic", "gmail", "email", "social", "sms") and the "default:" prefix are
// matched ignoring case; other lines are ignored. The map writes the file as UTF-16 with a
// byte-order mark, the "default:" line first and then one line per application in the order
// the applications were first seen, each line ended by a line feed. The file is replaced safely
// (written aside, then renamed over the old one), so a failed save leaves the old file whole.
//
// Application names are UTF-8 texts from outside the engine. A name that is empty, longer than
// kAppNameMaxBytes, not well-formed UTF-8 or holding a control character (which could break the
// file into extra lines) is refused with 13. At most kAppCategoryMaxEntries applications are
// kept: an unseen application beyond that still gets the default category but is not learned.
//
// In the fixed mode (2) every change is refused with 15 and nothing is written.
#pragma once

#include <cstddef>
#include <cstdint>

#include "EngineResult.h"
#include "NarrowString.h"
#include "ZOMPal.h"
#include "input/EngineObject.h"

enum AppCategory : uint32_t {
  kAppCategoryGeneric = 1,
  kAppCategoryGmail = 2,
  kAppCategoryEmail = 3,
  kAppCategorySocial = 4,
  kAppCategorySms = 5,
};

inline constexpr uint32_t kAppCategoryModeNormal = 1;
inline constexpr uint32_t kAppCategoryModeFixed = 2;
inline constexpr char kAppMappingFileName[] = "appmapping.txt";
// Room of the current application's name, its NUL included.
inline constexpr size_t kAppNameCapacity = 4096;
// The longest name whose line ("generic:" and the name) still fits the file's 4096-unit lines.
inline constexpr size_t kAppNameMaxBytes = kAppNameCapacity - 1 - 8;
inline constexpr uint64_t kAppCategoryMaxEntries = 512;

struct AppCategoryEntry {
  char* name;  // UTF-8, owned
  uint32_t category;
};

class AppCategoryMap : public EngineObject {
 public:
  AppCategoryMap();
  ~AppCategoryMap();
  AppCategoryMap(const AppCategoryMap&) = delete;
  AppCategoryMap& operator=(const AppCategoryMap&) = delete;

  // Reads "appmapping.txt" of the folder (a separator is put between the two when the folder
  // has none). 13 for a null folder, a second load or an application line without a name; 0
  // when the path does not fit or a name cannot be converted; 9 when the file cannot be read;
  // 16 out of memory. On a failure the path is forgotten. Never writes the file.
  EngineResult load(const char* folder);
  // Forgets the file and every mapping: the map is as a new one again. Never writes the file.
  void reset();
  // 15 without a path; 10 when the file cannot be created; 23 for a category outside 1 to 5;
  // 0 when a line does not fit; else the result of the writes and of the committing close.
  EngineResult save();

  // Makes name the current application and writes its category; an unseen name is entered
  // under the default category and the file saved (a failure of either is returned).
  EngineResult selectApplication(const char* name, uint32_t* category);
  // Maps name to category (1 to 5, else 13), entering it when unseen (109 when the map is
  // full); saves when saveFlag is 1 and the mapping changed.
  EngineResult setMapping(const char* name, uint32_t category, uint32_t saveFlag);
  // The category of name; the default category when it has no entry. 13 for a null out value.
  EngineResult categoryOf(const char* name, uint32_t* category) const;
  // 13 for a category outside 1 to 5; 1 when unchanged; else stores it and saves.
  EngineResult setDefaultCategory(uint32_t category);
  EngineResult setMode(uint32_t mode);

  uint32_t defaultCategory() const { return defaultCategory_; }
  uint32_t currentCategory() const { return currentCategory_; }
  uint32_t mode() const { return mode_; }
  const char* currentApplication() const { return currentApplication_; }
  const char* path() const { return path_.isEmpty() ? "" : path_.cStr(); }
  uint64_t entryCount() const { return entryCount_; }
  const AppCategoryEntry* entry(uint64_t index) const {
    return index < entryCount_ ? &entries_[index] : nullptr;
  }

 private:
  EngineResult parse(const char16_t* text);
  EngineResult parseLine(const char16_t* line);
  // Enters or changes an entry without the checks of setMapping; true when anything changed.
  EngineResult mapApplication(const char* name, uint32_t category, bool* changed);
  EngineResult appendEntry(const char* name, uint32_t category);
  AppCategoryEntry* find(const char* name) const;
  EngineResult writeLines(ZOMPalFile* file);
  void freeEntries();

  uint32_t defaultCategory_ = kAppCategoryGeneric;
  uint32_t currentCategory_ = kAppCategoryGeneric;
  uint32_t mode_ = kAppCategoryModeNormal;
  char currentApplication_[kAppNameCapacity] = {};
  NarrowString path_;
  ZOMPalContext fileContext_;
  AppCategoryEntry* entries_ = nullptr;
  uint64_t entryCount_ = 0;
  uint64_t entryCapacity_ = 0;
};
