// Moving, copying and deleting a dictionary's files between data folders: the dictionary file,
// its companion files (".vqn", ".itn", ".trn") and the per-input-method files of the CJK
// converters ("<name>_<code><d>.dic" and "<name>_<code>.iv").
//
// A companion file belongs to a dictionary when its name is the dictionary's name followed by
// "." or "_": "engUS.vqn" and "engUS_qwerty001.vqn" are engUS's, "engUSx.vqn" is not, and no
// file of "engUS" is "eng"'s.
//
// Each walk over several files returns its first failure; the files handled before it stay
// where they went.
#include <strings.h>

#include <cstdio>
#include <cstring>
#include <limits>
#include <memory>

#include "EngineAllocation.h"
#include "engine/install/DictionarySetManager.h"
#include "engine/install/SetReports.h"

using dictionaryset::checkJoinedPath;
using dictionaryset::joinPath;
using dictionaryset::report;
using dictionaryset::reportWithText;

namespace {

// The listing of one name's companion files holds at most this many names.
constexpr uint32_t kMaxCompanionFiles = 255;
// The whole mask is compared with this value, not a single bit: a mask that has this bit and
// others still goes through the method tables.
constexpr uint32_t kAlphabeticOnly = 1;

// An input method's code in file names has at most three letters.
constexpr size_t kMethodCodeCapacity = 4;
// "_<code><number>.dic" and its NUL for any int number (its digits and a sign), so that no file
// name is ever cut short.
constexpr size_t kSuffixCapacity =
    1 + (kMethodCodeCapacity - 1) + std::numeric_limits<int>::digits10 + 2 + 4 + 1;

// Ties one bit of a caller's mask to the letters that stand for that method in file names. The
// code is printed with %s, so it must keep its NUL.
struct InputMethod {
  uint16_t bit;
  char code[kMethodCodeCapacity];
};

// The order in which the numbered user dictionaries are moved.
constexpr InputMethod kDictionaryOrder[] = {
    {kInputMethodPinyin, "PY"},        {kInputMethodZhuyin, "ZY"}, {kInputMethodCangjie, "CJ"},
    {kInputMethodQuickCangjie, "QCJ"}, {kInputMethodStroke, "BH"}, {kInputMethodRomaji, "RJ"},
    {kInputMethodKana, "KN"}};
// The order in which the index files are moved and copied.
constexpr InputMethod kIndexOrder[] = {
    {kInputMethodPinyin, "PY"},        {kInputMethodZhuyin, "ZY"}, {kInputMethodCangjie, "CJ"},
    {kInputMethodQuickCangjie, "QCJ"}, {kInputMethodRomaji, "RJ"}, {kInputMethodKana, "KN"},
    {kInputMethodStroke, "BH"}};

// The file name is the dictionary's name (ASCII case ignored, as the listing matches names)
// followed by "." or "_".
bool belongsToName(const char* fileName, const char* name, size_t nameLength) {
  // A file name that is just the dictionary's name, with nothing after it, is refused here. Past
  // this test the character at nameLength exists and can be read.
  if (std::strlen(fileName) <= nameLength || strncasecmp(fileName, name, nameLength) != 0) {
    return false;
  }
  const char next = fileName[nameLength];
  return next == '.' || next == '_';
}

// The listing's buffers: kMaxCompanionFiles names of the adapter's path capacity each.
class NameBuffers {
 public:
  // Must succeed before names() is handed to the listing. On failure it returns false and the
  // pointers stay null.
  bool allocate() {
    // One block holds all the names, so a single owner frees them on every return path of the
    // walk.
    storage_.reset(new (kEngineAlloc) char[size_t{kMaxCompanionFiles} * kZOMPalPathCapacity]);
    if (storage_ == nullptr) return false;
    // Slot i starts i path capacities into the block, so slot 2 begins after two full paths. The
    // index is widened to size_t before it is multiplied.
    for (uint32_t i = 0; i < kMaxCompanionFiles; ++i) {
      pointers_[i] = storage_.get() + size_t{i} * kZOMPalPathCapacity;
    }
    return true;
  }
  // The pointers lead into storage_, so they are good only while this object lives.
  char** names() { return pointers_; }

 private:
  std::unique_ptr<char[]> storage_;
  char* pointers_[kMaxCompanionFiles] = {};
};

// source = fromFolder/name + fromSuffix, target = toFolder/name + toSuffix: 1 when both fit and
// the source is a file; 16, 33 or 8 (reported).
EngineResult sourceAndTarget(ZOMPalContext* context, const char* name, const char* fromFolder,
                             const char* fromSuffix, const char* toFolder, const char* toSuffix,
                             NarrowString* source, NarrowString* target) {
  // Each step runs only if the one before it succeeded, so the first failure is what the caller
  // gets. No file is changed here.
  EngineResult result =
      checkJoinedPath(joinPath(source, fromFolder, name, fromSuffix), *source, __LINE__);
  if (result == kResultSuccess) {
    result = checkJoinedPath(joinPath(target, toFolder, name, toSuffix), *target, __LINE__);
  }
  // Checking for the source before any copy or rename turns a missing file into
  // kResultNothingFound, reported with the path that was looked for.
  if (result == kResultSuccess && !ZOMPal_FileExists(context, source->cStr())) {
    result = reportWithText(kResultNothingFound, __LINE__, source->cStr());
  }
  return result;
}

}  // namespace

// Handles exactly one file, whose name is built rather than searched for. The two extensions are
// separate, so a file can change its extension on the way. A target that already exists gets no
// special treatment: whatever the copy or rename answers is reported and returned.
EngineResult DictionarySetManager::transferDictionaryFile(const char* name, const char* fromFolder,
                                                          const char* fromExtension,
                                                          const char* toFolder,
                                                          const char* toExtension, uint8_t copy) {
  if (name == nullptr || fromFolder == nullptr || toFolder == nullptr || fromExtension == nullptr ||
      toExtension == nullptr) {
    return report(kResultMissingObject, __LINE__);
  }
  // An empty folder is a bad argument, while a null one counts as a missing object; callers can
  // tell the two apart by the result.
  if (fromFolder[0] == '\0' || toFolder[0] == '\0') return report(kResultBadArgument, __LINE__);
  NarrowString source;
  NarrowString target;
  EngineResult result = sourceAndTarget(&context_, name, fromFolder, fromExtension, toFolder,
                                        toExtension, &source, &target);
  if (result != kResultSuccess) return result;
  // A nonzero copy leaves the source in place; zero renames it into the target folder.
  result = copy ? ZOMPal_CopyFile(&context_, source.cStr(), target.cStr(), 0)
                : ZOMPal_RenameFile(&context_, source.cStr(), target.cStr(), 0);
  return result == kResultSuccess ? result : reportWithText(result, __LINE__, source.cStr());
}

// Takes the ".vqd" file alone; the companion files need calls of their own.
EngineResult DictionarySetManager::copyDictionaryFile(const char* name, const char* fromFolder,
                                                      const char* toFolder) {
  return transferDictionaryFile(name, fromFolder, ".vqd", toFolder, ".vqd", 1);
}

EngineResult DictionarySetManager::moveDictionaryFile(const char* name, const char* fromFolder,
                                                      const char* toFolder) {
  return transferDictionaryFile(name, fromFolder, ".vqd", toFolder, ".vqd", 0);
}

// With ".vqd" and ".bak", for example, "engUS.vqd" arrives as "engUS.bak".
EngineResult DictionarySetManager::copyFileWithExtensions(const char* name, const char* fromFolder,
                                                          const char* fromExtension,
                                                          const char* toFolder,
                                                          const char* toExtension) {
  return transferDictionaryFile(name, fromFolder, fromExtension, toFolder, toExtension, 1);
}

// Moves the one file "<name>.itn" and fails with kResultNothingFound when it is missing.
// copyItnFiles instead takes every matching file and accepts that there are none.
EngineResult DictionarySetManager::moveItnFile(const char* name, const char* fromFolder,
                                               const char* toFolder) {
  return transferDictionaryFile(name, fromFolder, ".itn", toFolder, ".itn", 0);
}

// Lists the folder by pattern, keeps the names that belong to the dictionary, then deletes, copies
// or moves each one. deleteFiles wins over copy, and only then may toFolder be null.
EngineResult DictionarySetManager::transferCompanionFiles(const char* fromFolder,
                                                          const char* toFolder, const char* name,
                                                          uint8_t deleteFiles, uint8_t copy,
                                                          const char* extension) {
  if (fromFolder == nullptr || name == nullptr || extension == nullptr ||
      (!deleteFiles && toFolder == nullptr)) {
    return report(kResultMissingObject, __LINE__);
  }
  NarrowString pattern;
  // "eng" with ".vqn" gives "eng*.vqn", which also matches "engUS.vqn". The pattern is therefore
  // only a first sieve, and belongsToName must still check each name found.
  if (!pattern.assign(name) || !pattern.append('*') || !pattern.append(extension)) {
    return report(kResultOutOfMemory, __LINE__);
  }
  NameBuffers buffers;
  if (!buffers.allocate()) return report(kResultOutOfMemory, __LINE__);
  uint32_t count = 0;
  const EngineResult listed = ZOMPal_ListFilesToArray(&context_, fromFolder, pattern.cStr(),
                                                      buffers.names(), kMaxCompanionFiles, &count);
  // Companion files are optional, so a folder without a match is a success and callers need not
  // check beforehand.
  if (listed == kResultNothingFound || listed == kResultFalse) return kResultSuccess;
  if (listed != kResultSuccess) return reportWithText(listed, __LINE__, fromFolder);
  const size_t nameLength = std::strlen(name);
  for (uint32_t i = 0; i < count; ++i) {
    const char* fileName = buffers.names()[i];
    if (!belongsToName(fileName, name, nameLength)) continue;
    NarrowString source;
    EngineResult result =
        checkJoinedPath(joinPath(&source, fromFolder, fileName, ""), source, __LINE__);
    if (result != kResultSuccess) return result;
    // Deleting needs no target path, so toFolder is not touched on this branch.
    if (deleteFiles) {
      result = ZOMPal_DeleteFile(&context_, source.cStr(), 0);
    } else {
      // The target keeps the file name exactly as listed, including any part after "_".
      NarrowString target;
      result = checkJoinedPath(joinPath(&target, toFolder, fileName, ""), target, __LINE__);
      if (result != kResultSuccess) return result;
      if (copy) {
        result = ZOMPal_CopyFile(&context_, source.cStr(), target.cStr(), 0);
      } else {
        result = ZOMPal_RenameFile(&context_, source.cStr(), target.cStr(), 0);
        // A move replaces an existing target: the old file is deleted and the rename is tried once
        // more. If the delete fails, the source stays where it was. Copying has no such second
        // try.
        if (result == kPalTargetExists) {
          result = ZOMPal_DeleteFile(&context_, target.cStr(), 1);
          if (result == kResultSuccess) {
            result = ZOMPal_RenameFile(&context_, source.cStr(), target.cStr(), 0);
          }
        }
      }
    }
    // The report names the source file, even when it was deleting the old target that failed.
    if (result != kResultSuccess) return reportWithText(result, __LINE__, source.cStr());
  }
  return kResultSuccess;
}

// Two walks over the same folder, one for each extension. The second starts only after the first
// has succeeded.
EngineResult DictionarySetManager::transferCorrectionFiles(const char* fromFolder,
                                                           const char* toFolder, const char* name,
                                                           uint8_t deleteFiles, uint8_t copy) {
  const EngineResult result =
      transferCompanionFiles(fromFolder, toFolder, name, deleteFiles, copy, ".vqn");
  if (result != kResultSuccess) return result;
  return transferCompanionFiles(fromFolder, toFolder, name, deleteFiles, copy,
                                kCorrectionSourcesExtension);
}

EngineResult DictionarySetManager::copyCorrectionFiles(const char* name, const char* fromFolder,
                                                       const char* toFolder) {
  return transferCorrectionFiles(fromFolder, toFolder, name, 0, 1);
}

// Existing files of the same name in the target folder are replaced, as the companion walk does
// for every move.
EngineResult DictionarySetManager::moveCorrectionFiles(const char* name, const char* fromFolder,
                                                       const char* toFolder) {
  return transferCorrectionFiles(fromFolder, toFolder, name, 0, 0);
}

EngineResult DictionarySetManager::moveTrnFiles(const char* name, const char* fromFolder,
                                                const char* toFolder) {
  return transferCompanionFiles(fromFolder, toFolder, name, 0, 0, ".trn");
}

// Finds the converter files by pattern, so whichever numbers and methods are present go along:
// "chs_PY1.dic" in the first pass, "chs_PY.iv" in the second. A kind with no files is skipped
// without an error, while transferNumberedFiles insists on every file it names.
EngineResult DictionarySetManager::transferConverterTables(const char* name, const char* fromFolder,
                                                           const char* toFolder, uint8_t copy) {
  for (const char* extension : {".dic", ".iv", ".trn"}) {
    const EngineResult result =
        transferCompanionFiles(fromFolder, toFolder, name, 0, copy, extension);
    if (result != kResultSuccess) return result;
  }
  return kResultSuccess;
}

EngineResult DictionarySetManager::copyItnFiles(const char* name, const char* fromFolder,
                                                const char* toFolder) {
  return transferCompanionFiles(fromFolder, toFolder, name, 0, 1, ".itn");
}

// Builds each expected file name from the mask instead of listing the folder. With numbered set it
// handles the ".dic" files, otherwise one ".iv" file per method.
EngineResult DictionarySetManager::transferNumberedFiles(const char* name, const char* fromFolder,
                                                         const char* toFolder, uint16_t mask,
                                                         uint16_t dataVersion, bool numbered,
                                                         bool copy) {
  if (name == nullptr || fromFolder == nullptr || toFolder == nullptr) {
    return report(kResultMissingObject, __LINE__);
  }
  if (fromFolder[0] == '\0' || toFolder[0] == '\0') return report(kResultBadArgument, __LINE__);
  // Such a mask names no converter method, so there is nothing to transfer. A mask of 0 also ends
  // in success, because no table entry matches it.
  if (mask == kAlphabeticOnly) return kResultSuccess;
  // Data version 1 has four numbered dictionaries per method, later versions five.
  const int lastNumber = !numbered ? 0 : dataVersion == 1 ? 4 : 5;
  EngineResult firstFailure = kResultSuccess;
  // Both tables must have the same number of entries: arrays of different lengths would decay to
  // pointers here, and the loop would not compile.
  for (const InputMethod& method : numbered ? kDictionaryOrder : kIndexOrder) {
    if ((mask & method.bit) == 0) continue;
    // Numbered files run from 1 to lastNumber, so Pinyin in data version 1 gives "_PY1.dic" to
    // "_PY4.dic". For index files both bounds are 0 and the body runs once.
    for (int number = numbered ? 1 : 0; number <= lastNumber; ++number) {
      // With a 32-bit int the capacity is 20, just enough for "_QCJ-2147483648.dic" and its NUL.
      char suffix[kSuffixCapacity];
      if (numbered) {
        std::snprintf(suffix, sizeof suffix, "_%s%d.dic", method.code, number);
      } else {
        std::snprintf(suffix, sizeof suffix, "_%s.iv", method.code);
      }
      NarrowString source;
      NarrowString target;
      // A missing source or a path that does not fit ends the walk at once, unlike a failed copy
      // or rename below. The mask must therefore name only methods whose files are all present.
      EngineResult result =
          sourceAndTarget(&context_, name, fromFolder, suffix, toFolder, suffix, &source, &target);
      if (result != kResultSuccess) return result;
      result = copy ? ZOMPal_CopyFile(&context_, source.cStr(), target.cStr(), 1)
                    : ZOMPal_RenameFile(&context_, source.cStr(), target.cStr(), 1);
      // When moving, a target that is already there counts as done and is not replaced, in
      // contrast to the companion walk. When copying, it remains a failure.
      if (result == kPalTargetExists && !copy) result = kResultSuccess;
      // A failed file does not stop the walk, but its failure is the answer.
      if (result != kResultSuccess && firstFailure == kResultSuccess) {
        firstFailure = reportWithText(result, __LINE__, source.cStr());
      }
    }
  }
  return firstFailure;
}

// The data version decides whether four or five files per method are expected, so it must be that
// of the files being moved.
EngineResult DictionarySetManager::moveInputMethodDictionaries(const char* name,
                                                               const char* fromFolder,
                                                               const char* toFolder, uint16_t mask,
                                                               uint16_t dataVersion) {
  return transferNumberedFiles(name, fromFolder, toFolder, mask, dataVersion, true, false);
}

// The data version passed as 0 has no effect, since it is read only for numbered files.
EngineResult DictionarySetManager::moveInputMethodIndexes(const char* name, const char* fromFolder,
                                                          const char* toFolder, uint16_t mask) {
  return transferNumberedFiles(name, fromFolder, toFolder, mask, 0, false, false);
}

// An index file already in the target folder makes this fail, while moveInputMethodIndexes accepts
// it.
EngineResult DictionarySetManager::copyInputMethodIndexes(const char* name, const char* fromFolder,
                                                          const char* toFolder, uint16_t mask) {
  return transferNumberedFiles(name, fromFolder, toFolder, mask, 0, false, true);
}
