// Reading a data package into a working set: the header, every entry written into its folder and
// recorded in the set's install-data record, then the set's rescans and context sets.
#include <cstdio>
#include <cstring>
#include <memory>

#include "ScramblingFileAdapter.h"
#include "engine/context/ContextFileManager.h"
#include "engine/context/LinkFileManager.h"
#include "engine/install/DataPackageInstaller.h"
#include "engine/install/DictionarySetManager.h"
#include "engine/install/InstallReports.h"
#include "engine/install/PackageFormat.h"

using installer::report;
using installer::reportWithText;
using package::PackageCursor;

namespace package {

EngineResult PackageCursor::bytes(void* dst, uint32_t length) {
  // The sum is formed in 64 bits, because offset plus length could wrap in 32 bits and seem to
  // fit. With a size of 10 and an offset of 8, a length of 2 passes and 3 is refused.
  if (uint64_t{offset_} + length > size_) return kResultFileOpenFailed;
  if (length > 0 && ZOMPal_ReadAt(&context_, file_, offset_, length, dst) != kResultSuccess) {
    return kResultFileOpenFailed;
  }
  // The offset moves only after a successful read, so a failed call leaves the cursor where it
  // was. A length of 0 succeeds without touching the file.
  offset_ += length;
  return kResultSuccess;
}

// The low byte comes first in the package, whatever the byte order of the platform: bytes 34 12
// give 0x1234. On failure value is left untouched.
EngineResult PackageCursor::u16(uint16_t* value) {
  uint8_t b[2];
  const EngineResult result = bytes(b, 2);
  if (result == kResultSuccess) *value = static_cast<uint16_t>(b[0] | (b[1] << 8));
  return result;
}

// Low byte first, as in u16. Each byte is widened to 32 bits before its shift, since a byte
// promoted to a signed int could overflow when moved up by 24. On failure value is left untouched.
EngineResult PackageCursor::u32(uint32_t* value) {
  uint8_t b[4];
  const EngineResult result = bytes(b, 4);
  if (result == kResultSuccess) {
    *value =
        uint32_t{b[0]} | (uint32_t{b[1]} << 8) | (uint32_t{b[2]} << 16) | (uint32_t{b[3]} << 24);
  }
  return result;
}

// No capacity is passed, so the caller must provide room for count + 1 units: the terminator goes
// behind the last one. If a read fails part way, dst holds the units read so far without a
// terminator.
EngineResult PackageCursor::units(char16_t* dst, uint32_t count) {
  for (uint32_t i = 0; i < count; ++i) {
    uint16_t unit = 0;
    const EngineResult result = u16(&unit);
    if (result != kResultSuccess) return result;
    dst[i] = unit;
  }
  dst[count] = 0;
  return kResultSuccess;
}

EngineResult PackageCursor::narrowName(char* dst, uint32_t capacity, uint32_t count) {
  // Equality is refused too, since the terminator needs a place: a capacity of 8 takes at most 7
  // characters.
  if (count >= capacity) return kResultBadArgument;
  for (uint32_t i = 0; i < count; ++i) {
    uint16_t unit = 0;
    const EngineResult result = u16(&unit);
    if (result != kResultSuccess) return result;
    // Only the low byte of each unit is kept, so 0x0141 becomes 0x41, the letter A. Checks on a
    // name therefore have to look at the narrowed result and not at the stored units.
    dst[i] = static_cast<char>(unit & 0xFF);
  }
  dst[count] = '\0';
  return kResultSuccess;
}

EngineResult PackageCursor::skip(uint64_t length) {
  // The length is taken as 64 bits so that the test sees its full value before it is narrowed for
  // the offset. Skipping exactly to the end is allowed.
  if (uint64_t{offset_} + length > size_) return kResultFileOpenFailed;
  offset_ += static_cast<uint32_t>(length);
  return kResultSuccess;
}

bool cutAtLastDot(char* name) {
  char* dot = std::strrchr(name, '.');
  // Only the last dot counts: "main.v1.dat" becomes "main.v1". A name without a dot is left
  // unchanged and gives false, which the caller treats as an error.
  if (dot == nullptr) return false;
  *dot = '\0';
  return true;
}

// The header up to and with the entry count (steps shared by the reader and the listing).
EngineResult readHeader(PackageCursor* cursor, uint32_t packageType,
                        const EngineInitRecord* initRecord, const char* path,
                        PackageHeaderFields* header, uint16_t* revision, uint8_t* entryCount) {
  uint32_t word = 0;
  EngineResult result = cursor->u32(&word);
  if (result != kResultSuccess) return reportWithText(result, __LINE__, path);
  uint8_t major = 0;
  uint8_t minor = 0;
  DataPackageInstaller::splitPackageVersion(word, &major, &minor, revision);
  // The version has to be settled before more is read, because the revision decides which fields
  // follow. The call reports a mismatch itself, so its result is returned without a second report.
  result =
      DataPackageInstaller::checkPackageVersion(initRecord, word, major, minor, *revision, path);
  if (result != kResultSuccess) return result;
  // This revision carries two texts and a flag that are read past and not used. The length of each
  // text counts bytes here, whereas the title and language lengths count 16-bit units. Leaving the
  // block out would make the type field start in the wrong place.
  if (*revision == kVendorRevision) {
    uint8_t length = 0;
    uint32_t productFlag = 0;
    for (int text = 0; text < 2 && result == kResultSuccess; ++text) {
      result = cursor->u8(&length);
      if (result == kResultSuccess) result = cursor->skip(length);
    }
    if (result == kResultSuccess) result = cursor->u32(&productFlag);
    if (result != kResultSuccess) return reportWithText(result, __LINE__, path);
  }
  uint32_t type = 0;
  uint8_t length = 0;
  result = cursor->u32(&type);
  if (result == kResultSuccess) result = cursor->u8(&length);
  if (result != kResultSuccess) return reportWithText(result, __LINE__, path);
  if (length == 0) return reportWithText(kResultBadArgument, __LINE__, path);
  result = cursor->units(header->title, length);
  if (result != kResultSuccess) return reportWithText(result, __LINE__, path);
  // The type is compared only after the title was read, so header->title is already filled when a
  // package of the wrong type is refused. The type found goes into the report in hexadecimal.
  if (type != packageType) {
    char text[16];
    std::snprintf(text, sizeof text, "%X", type);
    const char* texts[] = {path, text};
    reportEngineStatusWithDetails(kInstallWrongVersion, kStatusModuleDataInstaller, __LINE__, texts,
                                  2);
    return kInstallWrongVersion;
  }
  result = cursor->u8(&header->dictionaryId);
  if (result != kResultSuccess) return reportWithText(result, __LINE__, path);
  if (header->dictionaryId == 0) return reportWithText(kResultBadArgument, __LINE__, path);
  // The mask is stored only for some dictionary ids. For the others it stays 1 and no bytes are
  // consumed, so reading it without this test would shift all later fields.
  header->inputMethodMask = 1;
  if (hasInputMethodMask(header->dictionaryId)) {
    result = cursor->u16(&header->inputMethodMask);
    if (result != kResultSuccess) return reportWithText(result, __LINE__, path);
  }
  // The language text must not be empty. The steps are chained on result, so the first failure
  // skips the rest and is reported once; the last step already fetches the length of the short
  // text.
  result = cursor->u8(&length);
  if (result == kResultSuccess && length == 0) result = kResultBadArgument;
  if (result == kResultSuccess) result = cursor->units(header->language, length);
  if (result == kResultSuccess) result = cursor->u8(&length);
  if (result != kResultSuccess) return reportWithText(result, __LINE__, path);
  if (length == 0) return reportWithText(kResultBadArgument, __LINE__, path);
  // Tested before units is called, since that writes as many units as it is told. The status
  // report names the length as the reason, while the caller receives kResultBadArgument.
  if (length > kShortTextUnits) {
    reportWithText(kResultPathTooLong, __LINE__, path);
    return kResultBadArgument;
  }
  result = cursor->units(header->shortText, length);
  if (result != kResultSuccess) return reportWithText(result, __LINE__, path);
  // A package that ends before its entry count is reported as a bad package and not with the
  // cursor's own read error.
  if (cursor->u8(entryCount) != kResultSuccess) {
    return reportWithText(kInstallBadPackage, __LINE__, path);
  }
  return kResultSuccess;
}

// Scrambled packages are opened through the adapter, others directly with the adapter's context.
// Either way the caller gets a file handle of the same type.
ZOMPalFile* openPackage(ScramblingFileAdapter* adapter, uint32_t packageType, const char* path) {
  return packageType == kPackageTypeScrambled ? adapter->openForReading(path)
                                              : ZOMPal_OpenFileForRead(adapter->context(), path);
}

EngineResult reportOpenFailure(const char* path) {
  return reportWithText(kResultFileOpenFailed, __LINE__, path);
}

}  // namespace package

using package::cutAtLastDot;

// Takes the word apart from the top: 8 bits major, 8 bits minor, 16 bits revision. 0x05020003
// gives major 5, minor 2 and revision 3. The narrowing casts drop the higher bits.
EngineResult DataPackageInstaller::splitPackageVersion(uint32_t word, uint8_t* major,
                                                       uint8_t* minor, uint16_t* revision) {
  if (major == nullptr || minor == nullptr || revision == nullptr) {
    return report(kResultMissingObject, __LINE__);
  }
  *major = static_cast<uint8_t>(word >> 24);
  *minor = static_cast<uint8_t>(word >> 16);
  *revision = static_cast<uint16_t>(word);
  return kResultSuccess;
}

// A minor of 0 in the package stands for any minor of the same major. For an engine at 5.3,
// packages marked 5.0 and 5.3 match and 5.2 does not. A null record matches nothing.
bool DataPackageInstaller::matchesEngineVersion(const EngineInitRecord* initRecord, uint8_t major,
                                                uint8_t minor) {
  return initRecord != nullptr && major == initRecord->majorVersion &&
         (minor == 0 || minor == initRecord->minorVersion);
}

EngineResult DataPackageInstaller::checkPackageVersion(const EngineInitRecord* initRecord,
                                                       uint32_t word, uint8_t major, uint8_t minor,
                                                       uint16_t revision, const char* packagePath) {
  // Both ends of the revision range are accepted. The engine version has to match as well; failing
  // either test gives the same result, with the whole version word reported in hexadecimal.
  if (revision >= package::kFirstRevision && revision <= package::kVendorRevision &&
      matchesEngineVersion(initRecord, major, minor)) {
    return kResultSuccess;
  }
  char text[16];
  std::snprintf(text, sizeof text, "%X", word);
  // The path may be null for this check, and an empty text then takes its place in the report.
  const char* texts[] = {packagePath != nullptr ? packagePath : "", text};
  reportEngineStatusWithDetails(kInstallWrongVersion, kStatusModuleDataInstaller, __LINE__, texts,
                                2);
  return kInstallWrongVersion;
}

namespace {

using FolderOf = const char* (*)(const InstallSet& set);
using RecordSetter = EngineResult (InstallDataRecord::*)(const char*);

// Selects how the bytes of an entry are laid out and therefore which extract method reads it.
// Choosing the wrong one would leave the cursor in the middle of the data, and the next kind would
// be read from there.
enum class Body { kFile, kDictionary, kDocument, kSkipped };

// Describes how one kind of entry is handled. The folder is a function because it depends on the
// set being filled, and it is null only for the skipped kind.
struct EntryKind {
  Body body;
  FolderOf folder;
  RecordSetter record;  // null: not recorded
};

const char* dictionariesOf(const InstallSet& s) { return s.dictionarySets->dictionariesFolder(); }
const char* translationsOf(const InstallSet& s) {
  return s.dictionarySets->translationDictionariesFolder();
}
const char* contextOf(const InstallSet& s) { return s.contextFiles->folderPath(); }
const char* linksOf(const InstallSet& s) { return s.linkFiles->folderPath(); }
// Wraps a folder getter of the record as a plain function taking the set, so that the table can
// hold it beside the hand-written functions above. The getter is a template argument, which gives
// each one its own function.
template <const char* (InstallDataRecord::*Folder)() const>
const char* recordFolder(const InstallSet& s) {
  return (s.installData->*Folder)();
}

using R = InstallDataRecord;

// Indexed by kind - 1.
const EntryKind kKinds[package::kLastKind] = {
    {Body::kDictionary, dictionariesOf, nullptr},                                      // 1
    {Body::kFile, contextOf, nullptr},                                                 // 2
    {Body::kFile, linksOf, nullptr},                                                   // 3
    {Body::kDocument, recordFolder<&R::documentFolder>, &R::setDocumentFile},          // 4
    {Body::kFile, recordFolder<&R::langDllFolder>, &R::setLangDllFile},                // 5
    {Body::kDictionary, translationsOf, nullptr},                                      // 6
    {Body::kFile, recordFolder<&R::helpFolder>, &R::addHelpFile},                      // 7
    {Body::kFile, recordFolder<&R::keyboardFolder>, &R::setKeyboardFile},              // 8
    {Body::kFile, recordFolder<&R::bmpFolder>, &R::addBmpFile},                        // 9
    {Body::kFile, recordFolder<&R::stringMapFolder>, &R::setStringMapFile},            // 10
    {Body::kFile, dictionariesOf, nullptr},                                            // 11
    {Body::kFile, recordFolder<&R::keymapFolder>, &R::addKeymapFile},                  // 12
    {Body::kFile, dictionariesOf, nullptr},                                            // 13
    {Body::kFile, recordFolder<&R::localesFolder>, &R::setLocalesFile},                // 14
    {Body::kFile, dictionariesOf, nullptr},                                            // 15
    {Body::kFile, recordFolder<&R::keyboardSymbolFolder>, &R::addKeyboardSymbolFile},  // 16
    {Body::kSkipped, nullptr, nullptr},                                                // 17
    {Body::kFile, recordFolder<&R::autoTextFolder>, &R::setAutoTextFile},              // 18
    {Body::kFile, dictionariesOf, nullptr},                                            // 19
    {Body::kFile, dictionariesOf, nullptr},                                            // 20
    {Body::kFile, recordFolder<&R::mcpFolder>, &R::setMcpFile},                        // 21
    {Body::kFile, recordFolder<&R::engChSubDictFolder>, &R::setEngChSubDictFile},      // 22
    {Body::kFile, recordFolder<&R::engChContextFolder>, &R::setEngChContextFile},      // 23
    {Body::kFile, recordFolder<&R::imvFolder>, &R::setImvFile},                        // 24
    {Body::kFile, dictionariesOf, nullptr},                                            // 25
};

// Reads an entry's name (low bytes) and refuses anything but a plain file name with 13.
EngineResult readEntryName(PackageCursor* cursor, char* name, const char* path) {
  uint8_t length = 0;
  EngineResult result = cursor->u8(&length);
  // The name buffer must hold kZOMPalPathCapacity characters, as that is the limit passed here and
  // not a size given by the caller.
  if (result == kResultSuccess) result = cursor->narrowName(name, kZOMPalPathCapacity, length);
  if (result != kResultSuccess) return reportWithText(result, __LINE__, path);
  // The test comes before the name is joined to a folder, so that a package can place files only
  // in the folder chosen for their kind.
  if (!isPlainFileName(name)) return reportWithText(kResultBadArgument, __LINE__, path);
  return kResultSuccess;
}

// The data of a body at the cursor into folder/name; the cursor moves past it.
EngineResult extractData(ScramblingFileAdapter* adapter, PackageCursor* cursor, const char* folder,
                         const char* name, const char* path) {
  // The size stands directly before the data, so the cursor points at the first data byte once it
  // has been read.
  uint32_t size = 0;
  EngineResult result = cursor->u32(&size);
  if (result != kResultSuccess) return reportWithText(result, __LINE__, path);
  char* target = nullptr;
  result = DataPackageInstaller::buildFilePath(folder, name, &target);
  if (result != kResultSuccess) return result;
  // The adapter is given the file and a position and does not use the cursor, which is why the
  // cursor is moved past the data separately afterwards.
  result = adapter->extractToFile(cursor->file(), target, cursor->offset(), size, 65536);
  if (result == kResultBadArgument) result = kResultFileOpenFailed;  // data past the end
  if (result == kResultSuccess) result = cursor->skip(size);
  // The report uses target, so it must come before the path is freed. Failure and success both run
  // through the delete below.
  if (result != kResultSuccess) reportWithText(result, __LINE__, target);
  delete[] target;
  return result;
}

}  // namespace

// Expects the cursor just behind the kind byte: four unused bytes, the name, the size, then the
// data. The name is left in the caller's buffer, which needs it to record the file.
EngineResult DataPackageInstaller::extractFileEntry(ScramblingFileAdapter* adapter,
                                                    PackageCursor* cursor, const char* folder,
                                                    char* name, const char* packagePath) {
  uint32_t reserved = 0;
  EngineResult result = cursor->u32(&reserved);
  if (result != kResultSuccess) return reportWithText(result, __LINE__, packagePath);
  result = readEntryName(cursor, name, packagePath);
  if (result != kResultSuccess) return result;
  return extractData(adapter, cursor, folder, name, packagePath);
}

EngineResult DataPackageInstaller::extractDictionaryEntry(ScramblingFileAdapter* adapter,
                                                          PackageCursor* cursor, const char* folder,
                                                          char* name, bool withDescription,
                                                          const char* packagePath) {
  uint32_t version = 0;  // not needed to extract the data
  EngineResult result = cursor->u32(&version);
  if (result != kResultSuccess) return reportWithText(result, __LINE__, packagePath);
  result = readEntryName(cursor, name, packagePath);
  if (result != kResultSuccess) return result;
  // Whether a description is present depends on the package revision. If the flag were wrong,
  // description bytes would be taken for the data size, or the other way round.
  if (withDescription) {
    uint8_t length = 0;
    result = cursor->u8(&length);
    // The length counts 16-bit units, so a description of 20 units skips 40 bytes.
    if (result == kResultSuccess) result = cursor->skip(2u * length);
    if (result != kResultSuccess) return reportWithText(result, __LINE__, packagePath);
  }
  return extractData(adapter, cursor, folder, name, packagePath);
}

EngineResult DataPackageInstaller::extractDocumentEntry(ScramblingFileAdapter* adapter,
                                                        PackageCursor* cursor, const char* folder,
                                                        char* name, const char* packagePath) {
  // A document entry stores neither the four leading bytes nor a name, so the fixed name is copied
  // in, terminator included, and the body starts at once with its size.
  std::memcpy(name, package::kDocumentName, std::strlen(package::kDocumentName) + 1);
  return extractData(adapter, cursor, folder, name, packagePath);
}

// Walks the same layout as extractFileEntry without writing a file. Even though nothing is kept,
// each length must be followed exactly, so that the cursor ends on the kind byte of the next
// entry.
EngineResult DataPackageInstaller::skipFileEntry(PackageCursor* cursor, const char* packagePath) {
  uint32_t reserved = 0;
  uint8_t length = 0;
  uint32_t size = 0;
  EngineResult result = cursor->u32(&reserved);
  if (result == kResultSuccess) result = cursor->u8(&length);
  if (result == kResultSuccess && length == 0) result = kResultBadArgument;
  // Names are stored as 16-bit units: a length of 8 skips 16 bytes. An empty name has already been
  // refused.
  if (result == kResultSuccess) result = cursor->skip(2u * length);
  if (result == kResultSuccess) result = cursor->u32(&size);
  if (result == kResultSuccess) result = cursor->skip(size);
  return result == kResultSuccess ? result : reportWithText(result, __LINE__, packagePath);
}

EngineResult DataPackageInstaller::readPackageEntries(ScramblingFileAdapter* adapter,
                                                      PackageCursor* cursor, uint32_t packageType,
                                                      const InstallSet& set,
                                                      const char* packagePath,
                                                      PackageHeaderFields* header,
                                                      const EngineInitRecord* initRecord) {
  uint16_t revision = 0;
  uint8_t count = 0;
  EngineResult result =
      package::readHeader(cursor, packageType, initRecord, packagePath, header, &revision, &count);
  if (result != kResultSuccess) return result;
  char name[kZOMPalPathCapacity];
  for (uint32_t entry = 0; entry < count; ++entry) {
    uint8_t kind = 0;
    result = cursor->u8(&kind);
    if (result != kResultSuccess) return reportWithText(result, __LINE__, packagePath);
    // Kinds start at 1 and index the table as kind - 1, so 0 and values above the last kind must
    // be refused before the lookup. The layout of an unknown kind is not known, so it could not be
    // skipped either.
    if (kind == 0 || kind > package::kLastKind) {
      return reportWithText(kResultFileOpenFailed, __LINE__, packagePath);
    }
    const EntryKind& spec = kKinds[kind - 1];
    const char* folder = spec.folder != nullptr ? spec.folder(set) : nullptr;
    // A kind that writes a file needs a folder from the set. The skipped kind has none and is let
    // through.
    if (spec.body != Body::kSkipped && (folder == nullptr || *folder == '\0')) {
      return report(kResultMissingObject, __LINE__);
    }
    switch (spec.body) {
      case Body::kSkipped:
        result = skipFileEntry(cursor, packagePath);
        break;
      case Body::kDocument:
        result = extractDocumentEntry(adapter, cursor, folder, name, packagePath);
        break;
      case Body::kDictionary:
        // Description texts exist from kDescriptionRevision on; in older packages the data size
        // follows the name directly.
        result = extractDictionaryEntry(adapter, cursor, folder, name,
                                        revision >= package::kDescriptionRevision, packagePath);
        break;
      case Body::kFile:
        result = extractFileEntry(adapter, cursor, folder, name, packagePath);
        break;
    }
    if (result != kResultSuccess) return result;
    // The file is recorded only after it was extracted, so the record does not name a file whose
    // extraction failed.
    if (spec.record != nullptr) {
      result = (set.installData->*spec.record)(name);
      if (result != kResultSuccess) return result;
    }
    // The first dictionary of this kind gives the package its main name, and later ones find the
    // field filled. This relies on the caller passing a header whose mainDictionaryName starts out
    // empty. "base.dat" gives "base"; a name without a dot makes the package invalid.
    if (kind == package::kKindDictionary && header->mainDictionaryName[0] == '\0') {
      std::memcpy(header->mainDictionaryName, name, std::strlen(name) + 1);
      if (!cutAtLastDot(header->mainDictionaryName)) {
        return reportWithText(kInstallBadPackage, __LINE__, packagePath);
      }
      // The main name also names the text file beside the package.
      if (!isPlainFileName(header->mainDictionaryName)) {
        return reportWithText(kResultBadArgument, __LINE__, packagePath);
      }
    }
  }
  // Checked after the loop because entries can come in any order. Packages that are not scrambled
  // must bring a document; scrambled ones may lack it.
  if (packageType != kPackageTypeScrambled && set.installData->documentFile() == nullptr) {
    return reportWithText(kInstallBadPackage, __LINE__, packagePath);
  }
  return kResultSuccess;
}

namespace {

// Context files came with the package when the set's files lie in the staging context folder.
bool anyContextFileExists(const ContextFileSet& set) {
  ZOMPalContext context;
  for (const NarrowString& path : set.paths) {
    // Empty paths in the set are passed over, and a single existing file is enough.
    if (!path.isEmpty() && ZOMPal_FileExists(&context, path.cStr())) return true;
  }
  return false;
}

}  // namespace

EngineResult DataPackageInstaller::extractPackageFile(uint32_t packageType, const InstallSet& set,
                                                      const char* packagePath,
                                                      PackageHeaderFields* header,
                                                      const EngineInitRecord* initRecord,
                                                      const EngineResourceFolders* folders) {
  if (packagePath == nullptr || header == nullptr || initRecord == nullptr || folders == nullptr ||
      set.dictionarySets == nullptr || set.contextFiles == nullptr || set.linkFiles == nullptr ||
      set.installData == nullptr || set.contextFiles->folderPath() == nullptr ||
      *set.dictionarySets->dictionariesFolder() == '\0' ||
      *set.dictionarySets->translationDictionariesFolder() == '\0' ||
      *set.linkFiles->folderPath() == '\0') {
    return report(kResultMissingObject, __LINE__);
  }
  ScramblingFileAdapter adapter;
  // The adapter is used both to open the package and to extract its entries, so it must stay alive
  // for the whole call. The lambda captures it and the arguments by reference.
  return package::readOpenPackage(&adapter, packageType, packagePath, [&](PackageCursor* cursor) {
    return readPackageEntries(&adapter, cursor, packageType, set, packagePath, header, initRecord);
  });
}

EngineResult DataPackageInstaller::unpackIntoStagingSet(uint32_t packageType, const InstallSet& set,
                                                        const char* packagePath,
                                                        PackageHeaderFields* header,
                                                        const EngineInitRecord* initRecord,
                                                        const EngineResourceFolders* folders) {
  if (set.dictionarySets == nullptr || set.contextFiles == nullptr || set.linkFiles == nullptr ||
      packagePath == nullptr || header == nullptr || initRecord == nullptr || folders == nullptr) {
    return report(kResultMissingObject, __LINE__);
  }
  EngineResult result =
      extractPackageFile(packageType, set, packagePath, header, initRecord, folders);
  // The scans read folders that the extraction has just filled, so they must come after it, and
  // the dictionary list used below is in turn fetched only after the scans. The chain stops at the
  // first failure.
  if (result == kResultSuccess) result = set.dictionarySets->scanDictionaries();
  if (result == kResultSuccess) result = set.dictionarySets->scanTranslationDictionaries(".vqd");
  if (result == kResultSuccess) result = set.linkFiles->scanFolder();
  if (result != kResultSuccess) return result;
  std::vector<DictionaryInfo*> records;
  result = set.dictionarySets->listDictionaries(&records);
  for (size_t i = 0; result == kResultSuccess && i < records.size(); ++i) {
    // The pointers lead to the records of the dictionary manager, so setting upgradeMark changes
    // those records and not a copy.
    DictionaryInfo* info = records[i];
    if (info == nullptr || info->name.isEmpty()) return report(kResultMissingObject, __LINE__);
    ContextFileSet* contexts = nullptr;
    const EngineResult found = set.contextFiles->findSet(info->name.cStr(), &contexts);
    // A set that is already known marks the dictionary with 2. For an unknown name a set is added
    // first, since its paths are needed to look for files: the mark is 2 if one of them exists and
    // 1 if none does.
    if (found == kResultSuccess) {
      info->upgradeMark = 2;
    } else if (found == kResultNameNotFound) {
      result = set.contextFiles->findOrAddSet(info->name.cStr(), &contexts);
      if (result == kResultSuccess) info->upgradeMark = anyContextFileExists(*contexts) ? 2 : 1;
    } else {
      // Any other result is a real failure; it ends the loop through the loop condition and is
      // returned.
      result = found;
    }
  }
  return result;
}
