// The install-data record's fields, setters and lists, and the folder copy by pattern.
#include "engine/install/InstallDataRecord.h"

#include <cstring>
#include <new>
#include <string>
#include <vector>

#include "EngineAllocation.h"
#include "NarrowString.h"
#include "ZOMPal.h"
#include "engine/dictionary/FolderFiles.h"
#include "engine/install/InstallReports.h"

using installdata::report;
using installdata::reportWithText;

namespace {

// The longest folder text a 4096-byte path buffer holds with its NUL.
constexpr size_t kMaxFolderLength = kZOMPalPathCapacity - 1;

// Takes the field's address so that it can null the pointer after the delete: a repeated call then
// deletes null, which does nothing, and the getters show the text as absent.
void freeText(char** field) {
  delete[] * field;
  *field = nullptr;
}

}  // namespace

// The text must not be null, since strlen reads it at once. The copy includes the NUL: "abc" takes
// 4 bytes.
char* duplicateInstallText(const char* text) {
  const size_t length = std::strlen(text);
  char* copy = new (kEngineAlloc) char[length + 1];
  if (copy != nullptr) std::memcpy(copy, text, length + 1);
  return copy;
}

// Works on an explicit length, so a NUL inside the range counts as a control character and fails
// the name instead of ending it early.
bool isPlainFileName(const char* name, size_t length) {
  if (name == nullptr || length == 0) return false;
  // Only the exact names "." and ".." are refused here; ".a" and "..." pass.
  if ((length == 1 && name[0] == '.') || (length == 2 && name[0] == '.' && name[1] == '.')) {
    return false;
  }
  for (size_t i = 0; i < length; ++i) {
    // The unsigned value makes the range test independent of the platform's char sign: byte 0xC3
    // compares as 195 and fails as above 0x7E.
    const auto c = static_cast<unsigned char>(name[i]);
    if (c < 0x20 || c > 0x7E || c == '/' || c == '\\') return false;
  }
  return true;
}

bool isPlainFileName(const char* name) {
  return name != nullptr && isPlainFileName(name, std::strlen(name));
}

InstallDataRecord* InstallDataRecord::create() { return createEngineObject<InstallDataRecord>(); }

InstallDataRecord::~InstallDataRecord() {
  // Holds the address of every char* member, so a new text field must be added here or its copy
  // leaks.
  for (char** field : {&langDllFile_,      &name_,
                       &langDllFolder_,    &localesFolder_,
                       &localesFile_,      &autoTextFolder_,
                       &autoTextFile_,     &mcpFolder_,
                       &mcpFile_,          &imvFolder_,
                       &imvFile_,          &engChSubDictFolder_,
                       &engChSubDictFile_, &engChContextFolder_,
                       &engChContextFile_, &keymapFolder_,
                       &stringMapFile_,    &helpFolder_,
                       &stringMapFolder_,  &keyboardFolder_,
                       &keyboardFile_,     &keyboardSymbolFolder_,
                       &bmpFolder_,        &documentFolder_,
                       &documentFile_,     &rootFolder_}) {
    freeText(field);
  }
  // A vector releases only its array of pointers, so the names need their own delete[].
  for (FileList* list : {&keymapFiles_, &helpFiles_, &keyboardSymbolFiles_, &bmpFiles_}) {
    freeFileList(list);
  }
}

EngineResult InstallDataRecord::setFileText(char** field, const char* text) {
  if (field == nullptr) return report(kResultMissingObject, __LINE__);
  // The old value goes before the new text is checked, so a refused name leaves the field null.
  // The text must therefore not be the field's own current value.
  freeText(field);
  if (text == nullptr) return kResultSuccess;
  if (!isPlainFileName(text)) return reportWithText(kResultBadArgument, __LINE__, text);
  *field = duplicateInstallText(text);
  return *field != nullptr ? kResultSuccess : report(kResultOutOfMemory, __LINE__);
}

EngineResult InstallDataRecord::setName(const char* name) {
  // Cleared first, as in setFileText: an empty name returns the error and leaves the record
  // without a name.
  freeText(&name_);
  if (name == nullptr) return kResultSuccess;
  if (*name == '\0') return report(kResultBadArgument, __LINE__);
  name_ = duplicateInstallText(name);
  return name_ != nullptr ? kResultSuccess : report(kResultOutOfMemory, __LINE__);
}

EngineResult InstallDataRecord::setFolderText(char** field, const char* text) {
  if (field == nullptr || text == nullptr) return report(kResultMissingObject, __LINE__);
  if (*text == '\0') return report(kResultBadArgument, __LINE__);
  if (std::strlen(text) > kMaxFolderLength) {
    return reportWithText(kResultPathTooLong, __LINE__, text);
  }
  // Copies before freeing, so the old folder survives when memory runs out.
  char* copy = duplicateInstallText(text);
  if (copy == nullptr) return report(kResultOutOfMemory, __LINE__);
  freeText(field);
  *field = copy;
  ZOMPalContext context;
  // The field already owns the copy here, so the failure path must not delete it.
  if (ZOMPal_CreateFolder(&context, copy) != kResultSuccess) {
    return reportWithText(kResultFolderNotCreated, __LINE__, copy);
  }
  return kResultSuccess;
}

EngineResult InstallDataRecord::addFile(FileList* list, const char* name) {
  if (name == nullptr) return report(kResultMissingObject, __LINE__);
  if (!isPlainFileName(name)) return reportWithText(kResultBadArgument, __LINE__, name);
  char* copy = duplicateInstallText(name);
  if (copy == nullptr) return report(kResultOutOfMemory, __LINE__);
  // push_back can throw while growing the vector. The list then stays as it was and nothing owns
  // the copy, so it is deleted here.
  try {
    list->push_back(copy);
  } catch (const std::bad_alloc&) {
    delete[] copy;
    return report(kResultOutOfMemory, __LINE__);
  }
  return kResultSuccess;
}

EngineResult InstallDataRecord::getFiles(const FileList& list, FileList* out) {
  if (out == nullptr) return report(kResultMissingObject, __LINE__);
  try {
    // Appends after whatever the caller's vector holds. The pointers stay the record's: the caller
    // must not delete them, and they dangle once the list is cleared or the record destroyed.
    out->insert(out->end(), list.begin(), list.end());
  } catch (const std::bad_alloc&) {
    return report(kResultOutOfMemory, __LINE__);
  }
  return kResultSuccess;
}

EngineResult InstallDataRecord::freeFileList(FileList* list) {
  for (char* name : *list) delete[] name;
  // Drops the freed pointers, so that a later clear or the destructor does not delete them again.
  list->clear();
  return kResultSuccess;
}

EngineResult copyFilesByPattern(const char* sourceFolder, const char* targetFolder,
                                const char* pattern) {
  if (sourceFolder == nullptr || targetFolder == nullptr || pattern == nullptr) {
    return report(kResultMissingObject, __LINE__);
  }
  ZOMPalContext context;
  std::vector<std::string> names;
  const EngineResult listed = listFolderFiles(&context, sourceFolder, pattern, &names);
  // An empty match counts as success; of the other failures, only running out of memory is
  // reported here.
  if (listed == kResultNothingFound) return kResultSuccess;
  if (listed == kResultOutOfMemory) return report(listed, __LINE__);
  if (listed != kResultSuccess) return listed;
  for (const std::string& name : names) {
    NarrowString source;
    NarrowString target;
    // Builds both paths piece by piece and stops at the first failure: "/a", "/b" and "x.bmp" give
    // "/a/x.bmp" and "/b/x.bmp".
    if (!source.assign(sourceFolder) || !source.append('/') || !source.append(name.c_str()) ||
        !target.assign(targetFolder) || !target.append('/') || !target.append(name.c_str())) {
      return report(kResultOutOfMemory, __LINE__);
    }
    const EngineResult copied = ZOMPal_CopyFile(&context, source.cStr(), target.cStr(), 0);
    // The first failure ends the loop; files copied before it stay in the target folder.
    if (copied != kResultSuccess) return reportWithText(copied, __LINE__, source.cStr());
  }
  return kResultSuccess;
}
