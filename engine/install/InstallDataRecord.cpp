// The install-data record's fields, setters and lists, and the folder copy by pattern.
#include "engine/install/InstallDataRecord.h"

#include <cstring>
#include <new>

#include "EngineAllocation.h"
#include "NarrowString.h"
#include "ZOMPal.h"
#include "engine/install/InstallReports.h"

using installdata::report;
using installdata::reportWithText;

namespace {

// The longest folder text a 4096-byte path buffer holds with its NUL.
constexpr size_t kMaxFolderLength = kZOMPalPathCapacity - 1;

char* copyText(const char* text) {
  const size_t length = std::strlen(text);
  char* copy = new (kEngineAlloc) char[length + 1];
  if (copy != nullptr) std::memcpy(copy, text, length + 1);
  return copy;
}

void freeText(char** field) {
  delete[] * field;
  *field = nullptr;
}

}  // namespace

bool isPlainFileName(const char* name, size_t length) {
  if (name == nullptr || length == 0) return false;
  if ((length == 1 && name[0] == '.') || (length == 2 && name[0] == '.' && name[1] == '.')) {
    return false;
  }
  for (size_t i = 0; i < length; ++i) {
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
  for (FileList* list : {&keymapFiles_, &helpFiles_, &keyboardSymbolFiles_, &bmpFiles_}) {
    freeFileList(list);
  }
}

EngineResult InstallDataRecord::setFileText(char** field, const char* text) {
  if (field == nullptr) return report(kResultMissingObject, __LINE__);
  freeText(field);
  if (text == nullptr) return kResultSuccess;
  if (!isPlainFileName(text)) return reportWithText(kResultBadArgument, __LINE__, text);
  *field = copyText(text);
  return *field != nullptr ? kResultSuccess : report(kResultOutOfMemory, __LINE__);
}

EngineResult InstallDataRecord::setName(const char* name) {
  freeText(&name_);
  if (name == nullptr) return kResultSuccess;
  if (*name == '\0') return report(kResultBadArgument, __LINE__);
  name_ = copyText(name);
  return name_ != nullptr ? kResultSuccess : report(kResultOutOfMemory, __LINE__);
}

EngineResult InstallDataRecord::setFolderText(char** field, const char* text) {
  if (field == nullptr || text == nullptr) return report(kResultMissingObject, __LINE__);
  if (*text == '\0') return report(kResultBadArgument, __LINE__);
  if (std::strlen(text) > kMaxFolderLength) {
    return reportWithText(kResultPathTooLong, __LINE__, text);
  }
  char* copy = copyText(text);
  if (copy == nullptr) return report(kResultOutOfMemory, __LINE__);
  freeText(field);
  *field = copy;
  ZOMPalContext context;
  if (ZOMPal_CreateFolder(&context, copy) != kResultSuccess) {
    return reportWithText(kResultFolderNotCreated, __LINE__, copy);
  }
  return kResultSuccess;
}

EngineResult InstallDataRecord::addFile(FileList* list, const char* name) {
  if (name == nullptr) return report(kResultMissingObject, __LINE__);
  if (!isPlainFileName(name)) return reportWithText(kResultBadArgument, __LINE__, name);
  char* copy = copyText(name);
  if (copy == nullptr) return report(kResultOutOfMemory, __LINE__);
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
    out->insert(out->end(), list.begin(), list.end());
  } catch (const std::bad_alloc&) {
    return report(kResultOutOfMemory, __LINE__);
  }
  return kResultSuccess;
}

EngineResult InstallDataRecord::freeFileList(FileList* list) {
  for (char* name : *list) delete[] name;
  list->clear();
  return kResultSuccess;
}

EngineResult copyFilesByPattern(const char* sourceFolder, const char* targetFolder,
                                const char* pattern) {
  if (sourceFolder == nullptr || targetFolder == nullptr || pattern == nullptr) {
    return report(kResultMissingObject, __LINE__);
  }
  ZOMPalContext context;
  ZOMList* list = nullptr;
  uint32_t count = 0;
  const EngineResult listed = ZOMPal_ListFiles(&context, sourceFolder, pattern, &list, &count);
  if (listed == kResultNothingFound) return kResultSuccess;
  if (listed != kResultSuccess) return listed;
  EngineResult result = kResultSuccess;
  ZOMListIterator it;
  ZOMListIterator end;
  ZOMList_Begin(list, &it);
  ZOMList_End(list, &end);
  for (; result == kResultSuccess && !it.ops->equals(&it, &end); it.ops->next(&it)) {
    const char* name = *static_cast<char**>(it.ops->value(&it));
    NarrowString source;
    NarrowString target;
    if (!source.assign(sourceFolder) || !source.append('/') || !source.append(name) ||
        !target.assign(targetFolder) || !target.append('/') || !target.append(name)) {
      result = report(kResultOutOfMemory, __LINE__);
      break;
    }
    const EngineResult copied = ZOMPal_CopyFile(&context, source.cStr(), target.cStr(), 0);
    if (copied != kResultSuccess) result = reportWithText(copied, __LINE__, source.cStr());
  }
  ZOMList_Destroy(&list);
  return result;
}
