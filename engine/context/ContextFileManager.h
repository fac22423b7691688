// ContextFileManager: where the context caches of one data folder live. It knows the context
// folder and, per dictionary name, the set of the three ".vqc" paths of that dictionary:
//   <folder>/<name>_0.vqc  word counts (kind 1)
//   <folder>/<name>_1.vqc  word pairs (kind 2)
//   <folder>/<name>_2.vqc  three-word contexts (kind 3)
// The user's set ("User_0.vqc" ...) stands apart from the named sets: it is built when the
// manager opens and is reached only through userSet, never by name. The manager builds paths and
// copies files between folders; it never reads or writes a context file itself.
//
// Results: 1 success; 8 a source file is missing while it must exist; 13 an empty text; 16 out
// of memory; 18 a null argument or output, a closed manager, a missing user set or a set without
// name; 31 the context folder cannot be created; 33 a path is too long; 37 no set of that name; a
// failed copy gives the copy's own result. Every failure is reported with the context files'
// module id, 8, 31 and 33 with the path concerned.
//
// Used on the engine's command thread only.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "EngineResult.h"
#include "NarrowString.h"
#include "ZOMPal.h"
#include "input/EngineObject.h"

inline constexpr uint32_t kContextFileCount = 3;

// One dictionary's three context file paths, index 0, 1, 2.
struct ContextFileSet {
  NarrowString name;
  NarrowString paths[kContextFileCount];
};

struct ContextFileSetList {
  std::vector<std::unique_ptr<ContextFileSet>> sets;  // in the order they were added
  std::unique_ptr<ContextFileSet> userSet;            // never found by name
};

class ContextFileManager : public EngineObject, private ZOMPalContext {
 public:
  ContextFileManager() = default;
  ~ContextFileManager();
  ContextFileManager(const ContextFileManager&) = delete;
  ContextFileManager& operator=(const ContextFileManager&) = delete;

  // Frees every set and empties the folder; 1.
  EngineResult close();
  // The context folder is the root, or root + "/Context" with the subfolder flag; with the
  // create flag it is made with its missing parents. A folder text of 4096 bytes or more gives
  // 33. Then the list is made and the user set built; when only that last step fails, its result
  // is returned and the manager stays open without a user set. Any earlier failure closes it.
  EngineResult open(const char* root, uint8_t createFolder, uint8_t contextSubfolder);
  const char* folderPath() const { return folder_.cStr(); }

  EngineResult userSet(ContextFileSet** set);
  // Names compare ignoring the case of ASCII letters; the first set of the name is taken.
  EngineResult findSet(const char* name, ContextFileSet** set);
  EngineResult findOrAddSet(const char* name, ContextFileSet** set);
  EngineResult removeSet(const char* name);
  EngineResult setList(ContextFileSetList** list);

  // folder + "/" + name + "_" + index + ".vqc" into path; a path of 4095 bytes or more gives 33
  // and leaves path empty.
  EngineResult buildContextFilePath(const char* name, const char* folder, uint32_t index,
                                    NarrowString* path);
  // Copies the set's three files from one folder to the other, replacing the targets. A missing
  // source is skipped, or ends the copy with 8 when it must exist; files copied before a failure
  // stay copied. Paths may be up to 4095 bytes long.
  EngineResult copyContextFiles(const char* name, const char* sourceFolder,
                                const char* targetFolder, uint8_t mustExist);

 private:
  ZOMPalContext* context() { return this; }
  EngineResult buildSet(const char* name, std::unique_ptr<ContextFileSet>* set);
  // The index in the list of the first set of the name, or the failure (37, 18).
  EngineResult findIndex(const char* name, size_t* index);

  std::unique_ptr<ContextFileSetList> list_;
  NarrowString folder_;
};
