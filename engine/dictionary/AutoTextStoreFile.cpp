// AutoTextStore: the ".vqr" files, "User.vqr" (the store's own) and the language files merged
// into it.
//
// Plain content (the file passes through the scrambling adapter with scheme 0); 16- and 32-bit
// numbers big-endian through the byte-order converter, text units little-endian:
//
//   0   4  magic: "#VQR" (22 otherwise)
//   4   4  version: 4 written; 1 to 4 read (above 4: 23)
//   8   4  header value A   \  kept from the own file
//   12  2  header value B   /  and written back
//   14  4  id counter
//   18  4  R records
//   22  R records: [4 id, own file of version 3 and later] | 1 user flag | 4 use count |
//                  shortcut | expansion
//          a text: its length (2 bytes from version 4, 1 before), then that many units
//
// Records of other files carry no id at any version. Every count is checked against the bytes
// left before anything is allocated for it, and a text above 1024 units is refused with 106.
// Writing goes through the adapter's committing close: the new file is written aside and renamed
// over the old one, so a failure leaves the old file whole.
#include <algorithm>
#include <cstring>
#include <initializer_list>
#include <new>

#include "ByteArray.h"
#include "ZOMPal.h"
#include "engine/base/FileOrderBytes.h"
#include "engine/dictionary/AutoTextStore.h"
#include "engine/dictionary/FolderFiles.h"

namespace {

// The u32 whose bytes, most significant first, are "#VQR".
constexpr uint32_t kAutoTextMagic = 0x23565152;
constexpr uint32_t kAutoTextVersion = 4;
constexpr const char* kOwnFileName = kAutoTextStoreFileName;
constexpr char kDictionariesFolder[] = "Dictionaries";
constexpr char kLanguageFilePattern[] = "*.vqr";
// Bytes of a language tag at the start of a language file's name.
constexpr size_t kLanguagePrefixBytes = 5;

// The smallest record: flag, use count and two texts of one unit.
uint32_t minimumRecordBytes(uint32_t version, bool withId) {
  const uint32_t lengthBytes = version >= 4 ? 2 : 1;
  return (withId ? 4 : 0) + 1 + 4 + 2 * (lengthBytes + 2);
}

// folder + "/" + parts..., refused (false) at kZOMPalPathCapacity bytes or more.
bool joinPath(char (&out)[kZOMPalPathCapacity], const char* folder,
              std::initializer_list<const char*> parts) {
  size_t used = ::strnlen(folder, kZOMPalPathCapacity);
  if (used >= kZOMPalPathCapacity) return false;
  std::memcpy(out, folder, used);
  for (const char* part : parts) {
    const size_t length = ::strnlen(part, kZOMPalPathCapacity);
    if (used + 1 + length >= kZOMPalPathCapacity) return false;
    out[used++] = '/';
    std::memcpy(out + used, part, length);
    used += length;
  }
  out[used] = 0;
  return true;
}

bool readText(FileOrderReader* cursor, uint32_t version, std::u16string* text,
              EngineResult* failure) {
  uint32_t length = 0;
  if (version >= 4) {
    uint16_t n = 0;
    if (!cursor->read16(&n)) return false;
    length = n;
  } else {
    uint8_t n = 0;
    if (!cursor->read8(&n)) return false;
    length = n;
  }
  if (length > kAutoTextMaxFileText) {
    *failure = kAutoTextTextTooLong;
    return false;
  }
  if (cursor->left() / 2 < length) return false;
  text->resize(length);
  return cursor->readUnits(text->data(), length);
}

// A name the installer may hand over: a plain ".vqr" file name in the folder, never the store's
// own file, never a path that leads elsewhere.
bool isLanguageFileName(const char* name) {
  const size_t length = ::strnlen(name, kZOMPalPathCapacity);
  if (length == 0 || length >= kZOMPalPathCapacity) return false;
  if (std::strpbrk(name, "/\\") != nullptr || std::strstr(name, "..") != nullptr) return false;
  if (!ZOMPal_HasSuffix(name, ".vqr", 4)) return false;
  return std::strcmp(name, kOwnFileName) != 0;
}

}  // namespace

struct AutoTextStore::FileHeader {
  uint32_t version = 0;
  uint32_t valueA = 0;
  uint16_t valueB = 0;
  uint32_t idCounter = 0;
  uint32_t records = 0;
};

EngineResult AutoTextStore::readRecords(const uint8_t* data, uint32_t size, EntryList* entries,
                                        bool ownFile) {
  FileOrderReader cursor(data, size);
  uint32_t magic = 0;
  FileHeader header;
  if (!cursor.read32(&magic)) return kResultBadData;
  if (magic != kAutoTextMagic) return kResultBadMagic;
  if (!cursor.read32(&header.version)) return kResultBadData;
  if (header.version > kAutoTextVersion) return kResultBadFileHeader;
  if (!cursor.read32(&header.valueA) || !cursor.read16(&header.valueB) ||
      !cursor.read32(&header.idCounter) || !cursor.read32(&header.records)) {
    return kResultBadData;
  }
  const EngineResult result = readRecordList(&cursor, header, entries, ownFile);
  // The header is taken over only from a file read whole: a failed read leaves the store as it
  // was (an id counter taken from a damaged file could leave no id for a new entry).
  if (result != kResultSuccess) return result;
  if (ownFile) {
    headerValueA_ = header.valueA;
    headerValueB_ = header.valueB;
    idCounter_ = std::min(header.idCounter, kAutoTextMaxId);
  } else if (idCounter_ == 0 && !byId_.empty()) {
    idCounter_ = static_cast<uint32_t>(byId_.size());
  }
  return kResultSuccess;
}

EngineResult AutoTextStore::readRecordList(FileOrderReader* cursor, const FileHeader& header,
                                           EntryList* entries, bool ownFile) {
  const bool withId = ownFile && header.version >= 3;
  const uint64_t fitting = cursor->left() / minimumRecordBytes(header.version, withId);
  try {
    const size_t room = static_cast<size_t>(std::min<uint64_t>(header.records, fitting));
    entries->reserve(room);
    byId_.reserve(byId_.size() + room);
    byShortcut_.reserve(byShortcut_.size() + room);
  } catch (const std::bad_alloc&) {
    return kResultOutOfMemory;
  }
  std::u16string shortcut;
  std::u16string expansion;
  for (uint32_t r = 0; r < header.records; ++r) {
    uint32_t id = 0;
    uint8_t userFlag = 0;
    uint32_t useCount = 0;
    EngineResult failure = kResultBadData;
    try {
      if ((withId && !cursor->read32(&id)) || !cursor->read8(&userFlag) ||
          !cursor->read32(&useCount) || !readText(cursor, header.version, &shortcut, &failure) ||
          !readText(cursor, header.version, &expansion, &failure)) {
        entries->clear();
        return failure;
      }
      std::unique_ptr<AutoTextEntry> entry;
      if (createEntry(shortcut.data(), shortcut.size(), expansion.data(), expansion.size(),
                      static_cast<int32_t>(useCount), userFlag, id, &entry) != kResultSuccess) {
        // An empty text, or a shortcut longer than a word.
        entries->clear();
        return kResultBadData;
      }
      entry->position = r;
      entries->push_back(std::move(entry));
    } catch (const std::bad_alloc&) {
      entries->clear();
      return kResultOutOfMemory;
    }
  }
  return kResultSuccess;
}

EngineResult AutoTextStore::readFile(const char* path, EntryList* entries, bool ownFile) {
  if (path == nullptr) return kAutoTextBadArgument;
  if (!ZOMPal_FileExists(fileAdapter_.context(), path)) return kResultSuccess;
  bool opened = false;
  const EngineResult result =
      readFileImage(fileAdapter_, path, &opened, [&](const uint8_t* data, uint32_t size) {
        return readRecords(data, size, entries, ownFile);
      });
  return opened ? result : kResultSuccess;
}

EngineResult AutoTextStore::writeFile(const char* path) {
  ByteArray bytes;
  FileOrderWriter image(&bytes);
  image.put32(kAutoTextMagic);
  image.put32(kAutoTextVersion);
  image.put32(headerValueA_);
  image.put16(headerValueB_);
  image.put32(idCounter_);
  image.put32(static_cast<uint32_t>(byId_.size()));
  for (const std::unique_ptr<AutoTextEntry>& entry : byId_) {
    image.put32(entry->id);
    image.put8(entry->userFlag);
    image.put32(static_cast<uint32_t>(entry->useCount));
    for (const std::u16string* text : {&entry->shortcut, &entry->expansion}) {
      image.put16(static_cast<uint16_t>(text->size()));
      image.putUnits(text->data(), text->size());
    }
  }
  if (!image.ok()) return kResultOutOfMemory;
  ZOMPalContext* context = fileAdapter_.context();
  ZOMPalFile* file = ZOMPal_CreateFile(context, path);
  if (file == nullptr) return kResultFileOpenFailed;
  if (ZOMPal_Write(context, file, static_cast<uint32_t>(bytes.length()), bytes.data()) !=
      kResultSuccess) {
    ZOMPal_CloseFileNoCommit(context, file);
    return kResultWriteFailed;
  }
  const EngineResult result = fileAdapter_.closeFile(file);
  if (result == kResultSuccess) changed_ = 0;
  return result;
}

EngineResult AutoTextStore::load(const char* dataFolder) {
  if (dataFolder == nullptr) return kAutoTextBadArgument;
  if (enabled_ == 0) return kResultSuccess;
  char path[kZOMPalPathCapacity];
  if (!joinPath(path, dataFolder, {kDictionariesFolder, kOwnFileName})) return kResultFalse;
  EntryList entries;
  EngineResult result = readFile(path, &entries, true);
  if (result == kResultSuccess) result = addEntries(&entries);
  return result;
}

EngineResult AutoTextStore::save(const char* folder) {
  if (folder == nullptr) return kAutoTextBadArgument;
  if (enabled_ == 0 || changed_ == 0) return kResultSuccess;
  char path[kZOMPalPathCapacity];
  if (!joinPath(path, folder, {kOwnFileName})) return kResultFalse;
  return writeFile(path);
}

EngineResult AutoTextStore::mergeLanguageFiles(const char* folder, const char* prefix) {
  if (folder == nullptr) return kAutoTextBadArgument;
  if (prefix == nullptr || enabled_ == 0) return kResultSuccess;
  std::vector<std::string> names;
  EngineResult result =
      listFolderFiles(fileAdapter_.context(), folder, kLanguageFilePattern, &names);
  if (result == kResultNothingFound) return kResultSuccess;
  if (result != kResultSuccess) return result;
  for (const std::string& name : names) {
    // Compared as texts: a prefix shorter than a tag ends the comparison at its NUL.
    if (name == kOwnFileName || std::strncmp(name.c_str(), prefix, kLanguagePrefixBytes) != 0) {
      continue;
    }
    char path[kZOMPalPathCapacity];
    if (!joinPath(path, folder, {name.c_str()})) continue;
    EntryList entries;
    result = readFile(path, &entries, false);
    if (result == kResultSuccess) result = addEntries(&entries);
  }
  save(folder);
  changed_ = 1;
  return result;
}

EngineResult AutoTextStore::removeEntriesOfFile(const char* folder, const char* name,
                                                std::vector<WordId>* removed, uint32_t* count) {
  if (folder == nullptr || name == nullptr || removed == nullptr || count == nullptr) {
    return kAutoTextBadArgument;
  }
  *count = 0;
  if (enabled_ == 0) return kResultSuccess;
  if (!isLanguageFileName(name)) return kAutoTextBadArgument;
  char path[kZOMPalPathCapacity];
  if (!joinPath(path, folder, {name})) return kAutoTextBadArgument;
  EntryList entries;
  EngineResult result = readFile(path, &entries, false);
  if (result != kResultSuccess) return result;
  if (entries.empty()) return kResultSuccess;
  try {
    removed->clear();
    removed->reserve(entries.size());
  } catch (const std::bad_alloc&) {
    return kResultOutOfMemory;
  }
  for (const std::unique_ptr<AutoTextEntry>& entry : entries) {
    WordId id = 0;
    result = removeEntry(entry->shortcut.c_str(), &id, 0);
    if (result == kResultSuccess) {
      removed->push_back(id);
    } else if (result == kResultNotFound || result == kAutoTextBadArgument) {
      // Absent from the store, or a shortcut no store entry can have.
      result = kResultSuccess;
    } else {
      break;
    }
  }
  *count = static_cast<uint32_t>(removed->size());
  const EngineResult saved = save(folder);
  changed_ = 1;
  return result != kResultSuccess ? result : saved;
}
