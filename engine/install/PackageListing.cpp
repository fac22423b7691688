// Listing the packages of a folder and reading one package's header with the heads of its first
// two dictionary entries. Nothing is written anywhere.
#include <cstdio>
#include <cstring>
#include <memory>
#include <new>
#include <string>
#include <vector>

#include "EngineAllocation.h"
#include "ScramblingFileAdapter.h"
#include "UnicodeText.h"
#include "engine/dictionary/FolderFiles.h"
#include "engine/install/DataPackageInstaller.h"
#include "engine/install/DictionarySetManager.h"
#include "engine/install/InstallReports.h"
#include "engine/install/PackageFormat.h"

using installer::report;
using installer::reportWithText;
using package::PackageCursor;

// Reads what a package's header and entry heads say, for one package (describePackage) or for a
// folder of them (listPackageHeaders). Both go through readPackageHeader, which opens the file and
// walks its entries with one PackageCursor, and both end in describe, which copies the result into
// the record and looks up the installed versions. The cursor only moves forward, so an entry's
// body must be consumed to its last byte before the next kind byte is read. This function does
// that for a dictionary: it keeps version, name and description and skips the data.
EngineResult DataPackageInstaller::readDictionaryEntryHeader(
    PackageCursor* cursor, char* name, uint32_t nameCapacity, uint32_t* version,
    bool withDescription, char16_t* description, const char* path) {
  uint8_t length = 0;
  EngineResult result = cursor->u32(version);
  if (result == kResultSuccess) result = cursor->u8(&length);
  if (result == kResultSuccess && length == 0) result = kResultBadArgument;
  if (result == kResultSuccess) result = cursor->narrowName(name, nameCapacity, length);
  // The name is checked as stored, before the cut, so its extension is judged too; "main.dct" then
  // becomes "main".
  if (result == kResultSuccess && !isPlainFileName(name)) result = kResultBadArgument;
  if (result != kResultSuccess) return reportWithText(result, __LINE__, path);
  package::cutAtLastDot(name);
  // Stays empty when the entry carries no description, so the text is terminated either way.
  description[0] = 0;
  if (withDescription) {
    result = cursor->u8(&length);
    if (result == kResultSuccess && length == 0) result = kResultBadArgument;
    if (result != kResultSuccess) return reportWithText(result, __LINE__, path);
    // units() adds a NUL, so 16 units are the most a buffer of 17 can take. A longer one is
    // reported as too long but returned as a bad argument, the same result as for length 0.
    if (length > package::kDescriptionUnits) {
      reportWithText(kResultPathTooLong, __LINE__, path);
      return kResultBadArgument;
    }
    result = cursor->units(description, length);
    if (result != kResultSuccess) return reportWithText(result, __LINE__, path);
  }
  uint32_t size = 0;
  result = cursor->u32(&size);
  // The size comes from the file. skip() checks it against the bytes left, so a size that runs
  // past the end fails here and not at a later entry.
  if (result == kResultSuccess) result = cursor->skip(size);
  return result == kResultSuccess ? result : reportWithText(result, __LINE__, path);
}

// A document is a bare size and its data. It needs its own reader because a file entry starts with
// a reserved word and a name, and the size would be taken for that word.
EngineResult DataPackageInstaller::skipDocumentEntry(PackageCursor* cursor, const char* path) {
  uint32_t size = 0;
  EngineResult result = cursor->u32(&size);
  if (result == kResultSuccess) result = cursor->skip(size);
  return result == kResultSuccess ? result : reportWithText(result, __LINE__, path);
}

// Walks the entries until the second kind 1 entry is read or the entries run out. With kinds 3, 1,
// 6, 1, 9 the second entry fills the first head, the fourth fills the second, and the fifth is not
// looked at, so damage there goes unnoticed. A head that is not found keeps what it held, so heads
// must come in blank.
EngineResult DataPackageInstaller::readPackageHeaderFields(PackageCursor* cursor,
                                                           uint32_t packageType, const char* path,
                                                           PackageHeaderFields* header,
                                                           PackageDictionaryHeads* heads,
                                                           const EngineInitRecord* initRecord) {
  uint16_t revision = 0;
  uint8_t count = 0;
  EngineResult result =
      package::readHeader(cursor, packageType, initRecord, path, header, &revision, &count);
  // readHeader has already reported the failure with the path, as readDictionaryEntryHeader and
  // skipDocumentEntry do, so their results are passed on without a second report.
  if (result != kResultSuccess) return result;
  const bool described = revision >= package::kDescriptionRevision;
  int dictionaries = 0;
  for (uint32_t entry = 0; entry < count; ++entry) {
    uint8_t kind = 0;
    result = cursor->u8(&kind);
    if (result != kResultSuccess) return reportWithText(result, __LINE__, path);
    // The kind decides the layout of the body. With an unknown kind there is no telling where the
    // next entry starts, so the walk has to end.
    if (kind == 0 || kind > package::kLastKind) {
      return reportWithText(kInstallBadPackage, __LINE__, path);
    }
    if (kind == package::kKindDictionary) {
      const bool first = dictionaries++ == 0;
      result = readDictionaryEntryHeader(
          cursor, first ? heads->firstName : heads->secondName, kZOMPalPathCapacity,
          first ? &heads->firstVersion : &heads->secondVersion, described,
          first ? heads->firstDescription : heads->secondDescription, path);
      if (result != kResultSuccess || !first) return result;
    } else if (kind == package::kKindTranslationDictionary) {
      // A kind 6 entry takes no place in heads. Its fields go into locals that are dropped,
      // because the body still has to be parsed to find its end.
      char name[kZOMPalPathCapacity];
      char16_t description[kPackageDescriptionUnits];
      uint32_t version = 0;
      result = readDictionaryEntryHeader(cursor, name, sizeof name, &version, described,
                                         description, path);
    } else if (kind == package::kKindDocument) {
      result = skipDocumentEntry(cursor, path);
    } else {
      result = skipFileEntry(cursor, path);
    }
    if (result != kResultSuccess) return result;
  }
  return kResultSuccess;
}

namespace {

// Copies through the terminator: "abc" takes 4 units, 8 bytes. An empty text gives a copy of one
// unit and not null, so describe can take null to mean out of memory. The text must be terminated,
// as nothing else bounds the scan.
char16_t* copyText16(const char16_t* text) {
  size_t length = 0;
  while (text[length] != 0) ++length;
  char16_t* copy = new (kEngineAlloc) char16_t[length + 1];
  if (copy != nullptr) std::memcpy(copy, text, (length + 1) * sizeof(char16_t));
  return copy;
}

// An empty name, a failed lookup and a missing record all give 0. The empty name is the ordinary
// case of a package with a single dictionary, whose second name stays blank.
uint32_t installedVersion(DictionarySetManager* installed, const char* name) {
  DictionaryInfo* record = nullptr;
  if (name[0] == '\0' || installed->findDictionaryByName(name, &record) != kResultSuccess ||
      record == nullptr) {
    return 0;
  }
  return static_cast<uint32_t>(record->dataVersion);
}

// Fills a listed record from a header that was read; 16 when a copy fails.
EngineResult describe(PackageHeaderInfo* info, const PackageHeaderFields& header,
                      const PackageDictionaryHeads& heads, DictionarySetManager* installed) {
  // Stops once the NUL is copied, or at five units without one: "en" ends up terminated, "en-US"
  // fills the array with no terminator.
  for (uint32_t i = 0; i < kPackageLanguageUnits; ++i) {
    info->languageCode[i] = header.language[i];
    if (header.language[i] == 0) break;
  }
  info->dictionaryId = header.dictionaryId;
  info->inputMethodMask = header.inputMethodMask;
  size_t units = 0;
  // Stops at 4095 units. The terminator is the zero the record was initialised with, so info must
  // be a fresh record.
  while (units < kPackageTitleUnits - 1 && header.title[units] != 0) {
    info->title[units] = header.title[units];
    ++units;
  }
  info->firstDictionaryName = duplicateInstallText(heads.firstName);
  info->firstDictionaryDescription = copyText16(heads.firstDescription);
  info->secondDictionaryName = duplicateInstallText(heads.secondName);
  info->secondDictionaryDescription = copyText16(heads.secondDescription);
  // The copies that succeeded already belong to the record, so its destructor frees them and
  // nothing is undone here.
  if (info->firstDictionaryName == nullptr || info->firstDictionaryDescription == nullptr ||
      info->secondDictionaryName == nullptr || info->secondDictionaryDescription == nullptr) {
    return report(kResultOutOfMemory, __LINE__);
  }
  info->firstDictionaryVersion = heads.firstVersion;
  info->secondDictionaryVersion = heads.secondVersion;
  info->firstInstalledVersion = installedVersion(installed, heads.firstName);
  info->secondInstalledVersion = installedVersion(installed, heads.secondName);
  // Set last, so a record whose texts could not all be copied stays invalid.
  info->valid = 1;
  return kResultSuccess;
}

}  // namespace

// packageType serves twice: it chooses how the file is opened, and readHeader holds it against the
// type stored in the header.
EngineResult DataPackageInstaller::readPackageHeader(uint32_t packageType, const char* packagePath,
                                                     PackageHeaderFields* header,
                                                     PackageDictionaryHeads* heads,
                                                     const EngineInitRecord* initRecord) {
  if (packagePath == nullptr || header == nullptr || heads == nullptr || initRecord == nullptr) {
    return report(kResultMissingObject, __LINE__);
  }
  // Has to outlive the open file, since readOpenPackage closes it through the adapter's context.
  ScramblingFileAdapter adapter;
  return package::readOpenPackage(&adapter, packageType, packagePath, [&](PackageCursor* cursor) {
    return readPackageHeaderFields(cursor, packageType, packagePath, header, heads, initRecord);
  });
}

// Fills one record. When the header cannot be read, the record is left untouched and the result
// returned, whereas listPackageHeaders keeps such a package as an invalid record.
EngineResult DataPackageInstaller::describePackage(uint32_t packageType, const char* packagePath,
                                                   PackageHeaderInfo* info,
                                                   DictionarySetManager* installed,
                                                   const EngineInitRecord* initRecord) {
  if (packagePath == nullptr || info == nullptr || installed == nullptr || initRecord == nullptr) {
    return report(kResultMissingObject, __LINE__);
  }
  auto header = std::unique_ptr<PackageHeaderFields>(new (kEngineAlloc) PackageHeaderFields);
  auto heads = std::unique_ptr<PackageDictionaryHeads>(new (kEngineAlloc) PackageDictionaryHeads);
  if (header == nullptr || heads == nullptr) return report(kResultOutOfMemory, __LINE__);
  const EngineResult result =
      readPackageHeader(packageType, packagePath, header.get(), heads.get(), initRecord);
  if (result != kResultSuccess) return result;
  info->fileName = duplicateInstallText(packagePath);
  if (info->fileName == nullptr) return report(kResultOutOfMemory, __LINE__);
  return describe(info, *header, *heads, installed);
}

// Gives one record per matching file, in the order of listFolderFiles. A damaged package does not
// stop the listing, but a failed allocation or a path that is too long ends it with *list null and
// *count 0.
EngineResult DataPackageInstaller::listPackageHeaders(uint32_t packageType, const char* folder,
                                                      PackageHeaderInfo** list, uint32_t* count,
                                                      DictionarySetManager* installed,
                                                      LinkFileManager* links,
                                                      const EngineInitRecord* initRecord) {
  if (folder == nullptr || list == nullptr || count == nullptr || installed == nullptr ||
      links == nullptr || initRecord == nullptr) {
    return report(kResultMissingObject, __LINE__);
  }
  *list = nullptr;
  *count = 0;
  char pattern[8];
  std::snprintf(pattern, sizeof pattern, "*%s",
                packageType == kPackageTypeScrambled ? ".vqi" : ".vqp");
  ZOMPalContext context;
  std::vector<std::string> names;
  const EngineResult listed = listFolderFiles(&context, folder, pattern, &names);
  // Running out of memory is passed on as it is; any other failure becomes kInstallNoPackages,
  // reported with the folder.
  if (listed == kResultOutOfMemory) return report(listed, __LINE__);
  if (listed != kResultSuccess) return reportWithText(kInstallNoPackages, __LINE__, folder);
  const auto found = static_cast<uint32_t>(names.size());
  // Owned here until release() at the end, so an early return deletes the array together with the
  // texts its records hold.
  std::unique_ptr<PackageHeaderInfo[]> records(new (kEngineAlloc) PackageHeaderInfo[found]);
  // One pair serves all the files and is blanked before each read. Without that, a package with
  // one dictionary would show the second dictionary of the package before it.
  auto header = std::unique_ptr<PackageHeaderFields>(new (kEngineAlloc) PackageHeaderFields);
  auto heads = std::unique_ptr<PackageDictionaryHeads>(new (kEngineAlloc) PackageDictionaryHeads);
  if (records == nullptr || header == nullptr || heads == nullptr) {
    return report(kResultOutOfMemory, __LINE__);
  }
  const size_t folderLength = std::strlen(folder);
  for (uint32_t i = 0; i < found; ++i) {
    const std::string& name = names[i];
    // Counts the "/" and keeps a byte for the NUL: a folder of 20 characters and a name of 10 make
    // 31, which needs a capacity of 32. The snprintf below therefore cannot cut the path.
    if (folderLength + 1 + name.size() > kZOMPalPathCapacity - 1) {
      return reportWithText(kResultPathTooLong, __LINE__, name.c_str());
    }
    // Set before the package is read, so one that turns out damaged still shows its file name.
    records[i].fileName = duplicateInstallText(name.c_str());
    if (records[i].fileName == nullptr) return report(kResultOutOfMemory, __LINE__);
    char path[kZOMPalPathCapacity];
    std::snprintf(path, sizeof path, "%s/%s", folder, name.c_str());
    *header = PackageHeaderFields{};
    *heads = PackageDictionaryHeads{};
    if (readPackageHeader(packageType, path, header.get(), heads.get(), initRecord) !=
        kResultSuccess) {
      continue;  // a damaged package stays listed, invalid
    }
    // describe fails on memory alone, which says nothing about the package, so the listing ends
    // here.
    const EngineResult described = describe(&records[i], *header, *heads, installed);
    if (described != kResultSuccess) return described;
  }
  *list = records.release();
  *count = found;
  return kResultSuccess;
}
