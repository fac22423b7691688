// The package registry and its file.
//
// "pkgdat.bin", little-endian, no magic, checksum or padding:
//   u32 last package id (0 when there is no record)   u32 record count
//   per record:  u32 package id   u32 name length n   n bytes of name and a zero byte
//                u32 item count
//   per item:    u32 dictionary id   u32 kind   u32 data version
//                u16 input-method mask, only for dictionary ids 67, 68, 69 and 195
//                u32 first text length t1, t1 bytes    u32 second text length t2, t2 bytes
// Texts carry no terminator; length 0 is an absent text. The reader checks every count and length
// against the bytes left before it takes anything, so a damaged file can neither overrun nor ask
// for more memory than the file holds.
#include "engine/install/PackageRegistry.h"

#include <cstdio>
#include <cstring>
#include <memory>
#include <new>
#include <string>
#include <type_traits>
#include <vector>

#include "zomsystem/zomfilereplace.h"

namespace {

// Keeps the package records in one process-wide Registry and turns them into file bytes and back.
// load goes through readFile and readImage, which parses with Cursor and readRecord; save writes
// what fileImage builds, so readRecord and fileImage must change together. Ids come from
// lastPackageId, and load has to run before nextPackageId or it refuses. A separate list of
// available packages is replaced by setAvailable and copied into records by addFromAvailable.
// Changes to the records stay in memory until save. Nothing here locks, so calls must not overlap.
constexpr const char* kRegistryFileName = "pkgdat.bin";
// The bytes an item takes at the least.
constexpr size_t kMinItemBytes = 4 + 4 + 4 + 4 + 4;
// 64 MiB, or 67108864 bytes; readFile turns down a larger file before it allocates the buffer.
constexpr size_t kMaxFileBytes = 64u << 20;

// Decides for both readRecord and fileImage whether an item has the two mask bytes, so adding an
// id here changes how existing files holding that id are read. The full 32-bit id is compared:
// 323, whose low byte is 67, has no mask.
bool hasMask(uint32_t dictionaryId) {
  return dictionaryId == 67 || dictionaryId == 68 || dictionaryId == 69 || dictionaryId == 195;
}

// Owns its texts; an empty string stands for an absent text.
struct StoredItem {
  uint32_t dictionaryId = 0;
  uint32_t kind = 0;
  uint32_t dataVersion = 0;
  uint16_t mask = 0;
  std::string first;
  std::string second;
};

struct StoredRecord {
  uint32_t packageId = 0;
  std::string name;
  std::vector<StoredItem> items;
  // Holds raw pointers into the strings of items, so items must not change after buildView. This
  // is also why Registry keeps records behind unique_ptr: when its vector grows, the records stay
  // where they are and the views remain valid.
  std::vector<PackageItem> view;  // the items as the interface hands them out

  // Has to run again after a change to items. An absent text becomes null here and append turns
  // null into an empty string, so a text appended as "" comes back as null.
  void buildView() {
    view.assign(items.size(), PackageItem{});
    for (size_t i = 0; i < items.size(); ++i) {
      StoredItem& item = items[i];
      view[i] = PackageItem{item.dictionaryId,
                            item.kind,
                            item.dataVersion,
                            item.mask,
                            {0, 0},
                            item.first.empty() ? nullptr : item.first.data(),
                            item.second.empty() ? nullptr : item.second.data(),
                            nullptr};
    }
  }
};

// loaded is set by a load that found a file or by a save. While it is false, a lastPackageId other
// than 0 makes load refuse.
struct Registry {
  std::vector<std::unique_ptr<StoredRecord>> records;
  uint32_t lastPackageId = 0;
  bool loaded = false;
  char filePath[kRegistryPathCapacity] = {};
  std::unique_ptr<uint8_t[]> available;
  size_t availableSize = 0;
  uint64_t availableCount = 0;
};

Registry& registry() {
  static Registry instance;
  return instance;
}

// folder + "/pkgdat.bin" into path; false when it does not fit the registry's path limit.
bool registryPath(const char* folder, char (&path)[kRegistryPathCapacity]) {
  if (folder == nullptr || folder[0] == '\0') return false;
  const int written = std::snprintf(path, sizeof path, "%s/%s", folder, kRegistryFileName);
  return written > 0 && static_cast<size_t>(written) < sizeof path;
}

// Reads forward through bytes it does not own. A read that finds too few bytes returns false and
// moves nothing, so at_ cannot pass size_ and left() cannot wrap below zero.
class Cursor {
 public:
  Cursor(const uint8_t* data, size_t size) : data_(data), size_(size) {}
  size_t left() const { return size_ - at_; }
  bool u32(uint32_t* value) {
    // The bytes are widened to 32 bits before the shift, because a byte of 0x80 or more shifted by
    // 24 would not fit an int. The bytes 04 03 02 01 give 0x01020304.
    if (left() < 4) return false;
    *value = static_cast<uint32_t>(data_[at_]) | static_cast<uint32_t>(data_[at_ + 1]) << 8 |
             static_cast<uint32_t>(data_[at_ + 2]) << 16 |
             static_cast<uint32_t>(data_[at_ + 3]) << 24;
    at_ += 4;
    return true;
  }
  bool u16(uint16_t* value) {
    if (left() < 2) return false;
    *value = static_cast<uint16_t>(data_[at_] | data_[at_ + 1] << 8);
    at_ += 2;
    return true;
  }
  bool text(size_t length, std::string* out) {
    // Compares with the bytes left and does not add length to at_, so a huge length cannot
    // overflow the sum.
    if (left() < length) return false;
    out->assign(reinterpret_cast<const char*>(data_ + at_), length);
    at_ += length;
    return true;
  }
  bool skip(size_t length) {
    if (left() < length) return false;
    at_ += length;
    return true;
  }

 private:
  const uint8_t* data_;
  size_t size_;
  size_t at_ = 0;
};

void put32(std::vector<uint8_t>* out, uint32_t value) {
  // Low byte first on any machine: 300, which is 0x12C, is written as 2C 01 00 00.
  for (int shift = 0; shift < 32; shift += 8) out->push_back(static_cast<uint8_t>(value >> shift));
}

void putText(std::vector<uint8_t>* out, const std::string& text) {
  put32(out, static_cast<uint32_t>(text.size()));
  out->insert(out->end(), text.begin(), text.end());
}

// One record at the cursor; a status on failure.
CommandStatus readRecord(Cursor* in, StoredRecord* record) {
  // A missing id gives the header status; a shortage further into the record gives a short read.
  if (!in->u32(&record->packageId)) return kStatusRegistryHeader;
  uint32_t nameLength = 0;
  // The extra 1 is the zero byte behind the name, which is skipped without a look at its value.
  // Adding it as size_t keeps a length of 0xFFFFFFFF from turning into 0 where size_t has 64 bits.
  if (!in->u32(&nameLength) || in->left() < static_cast<size_t>(nameLength) + 1 ||
      !in->text(nameLength, &record->name) || !in->skip(1)) {
    return kStatusPackageShortRead;
  }
  uint32_t itemCount = 0;
  // An item takes at least 20 bytes, so with 100 bytes left a count above 5 is refused before the
  // resize. Dividing avoids a product that could overflow. The mask bytes are not counted here; a
  // shortage of them shows when the item is read.
  if (!in->u32(&itemCount) || in->left() / kMinItemBytes < itemCount) {
    return kStatusPackageShortRead;
  }
  record->items.resize(itemCount);
  for (StoredItem& item : record->items) {
    // The operands run in file order. For an id without a mask no bytes are taken and the mask
    // keeps its 0.
    if (!in->u32(&item.dictionaryId) || !in->u32(&item.kind) || !in->u32(&item.dataVersion) ||
        (hasMask(item.dictionaryId) && !in->u16(&item.mask))) {
      return kStatusPackageShortRead;
    }
    for (std::string* text : {&item.first, &item.second}) {
      uint32_t length = 0;
      if (!in->u32(&length) || !in->text(length, text)) return kStatusPackageShortRead;
    }
  }
  // Comes last, once the strings the view points to have their final content.
  record->buildView();
  return kCommandSuccess;
}

// Builds the whole file in memory, in the order readRecord takes it. One record named "abc" with
// one item, no mask and no texts gives a header of 8 bytes and a record of 4 + 4 + 3 + 1 + 4 + 20,
// 44 bytes in all.
std::vector<uint8_t> fileImage(const Registry& r) {
  std::vector<uint8_t> out;
  put32(&out, r.records.empty() ? 0 : r.lastPackageId);
  put32(&out, static_cast<uint32_t>(r.records.size()));
  for (const auto& record : r.records) {
    put32(&out, record->packageId);
    put32(&out, static_cast<uint32_t>(record->name.size()));
    out.insert(out.end(), record->name.begin(), record->name.end());
    out.push_back(0);
    put32(&out, static_cast<uint32_t>(record->items.size()));
    for (const StoredItem& item : record->items) {
      put32(&out, item.dictionaryId);
      put32(&out, item.kind);
      put32(&out, item.dataVersion);
      if (hasMask(item.dictionaryId)) {
        out.push_back(static_cast<uint8_t>(item.mask));
        out.push_back(static_cast<uint8_t>(item.mask >> 8));
      }
      putText(&out, item.first);
      putText(&out, item.second);
    }
  }
  return out;
}

// Adds records one at a time so that findByName sees the earlier ones; it searches registry(), so
// r must be that object. On failure the records read so far stay in place for readImage to clear.
// Bytes behind the last record are ignored.
CommandStatus readImageInto(Registry& r, const uint8_t* data, size_t size) {
  Cursor in(data, size);
  uint32_t count = 0;
  if (!in.u32(&r.lastPackageId) || !in.u32(&count)) return kStatusRegistryHeader;
  // count is not used to reserve memory; one that is too high ends at the first record that is not
  // there.
  for (uint32_t i = 0; i < count; ++i) {
    auto record = std::make_unique<StoredRecord>();
    const CommandStatus status = readRecord(&in, record.get());
    if (status != kCommandSuccess) return status;
    uint32_t index = 0;
    if (PackageRegistry::findByName(record->name.c_str(), &index) == kCommandSuccess) {
      return kStatusDuplicatePackage;
    }
    r.records.push_back(std::move(record));
  }
  return kCommandSuccess;
}

// The file's bytes: 1 read, 0 no file, -1 unreadable.
int readFile(const char* path, std::vector<uint8_t>* bytes) {
  std::unique_ptr<FILE, int (*)(FILE*)> file(std::fopen(path, "rb"), &std::fclose);
  // Any failure to open counts as no file, which load answers with success.
  if (file == nullptr) return 0;
  if (std::fseek(file.get(), 0, SEEK_END) != 0) return -1;
  const long size = std::ftell(file.get());
  if (size < 0 || static_cast<size_t>(size) > kMaxFileBytes ||
      std::fseek(file.get(), 0, SEEK_SET) != 0) {
    return -1;
  }
  bytes->resize(static_cast<size_t>(size));
  // An empty file skips the read and still returns 1; readImage then gives kStatusRegistryHeader,
  // as there is no last id to read.
  if (size > 0 && std::fread(bytes->data(), 1, bytes->size(), file.get()) != bytes->size()) {
    return -1;
  }
  return 1;
}

}  // namespace

namespace PackageRegistry {

// Makes the next load read the file again. Pointers obtained from recordAt and availableEntry are
// dead afterwards.
void reset() {
  Registry& r = registry();
  r.records.clear();
  r.lastPackageId = 0;
  r.loaded = false;
  r.available.reset();
  r.availableSize = 0;
  r.availableCount = 0;
}

// Replaces the records with those parsed from data; a failed allocation on the way becomes a
// status and is not thrown further. Success does not set loaded, which is left to load, so after a
// direct call that read a last id other than 0, load refuses.
CommandStatus readImage(const uint8_t* data, size_t size) {
  Registry& r = registry();
  CommandStatus status = kStatusPackageMemory;
  r.records.clear();
  try {
    status = data == nullptr ? kStatusRegistryHeader : readImageInto(r, data, size);
  } catch (const std::bad_alloc&) {
    status = kStatusPackageMemory;
  }
  // A registry half read would hold an id handed out without being loaded: start afresh.
  if (status != kCommandSuccess) {
    r.records.clear();
    r.lastPackageId = 0;
    r.loaded = false;
  }
  return status;
}

CommandStatus load(const char* folder) {
  Registry& r = registry();
  // Once loaded is set, a further call succeeds without touching the file, whichever folder it
  // names.
  if (r.loaded) return kCommandSuccess;
  // A counter above 0 with nothing loaded can come from nextPackageId. Reading the file would
  // overwrite the counter, and ids already handed out could be given again.
  if (r.lastPackageId != 0) return kStatusRegistryNotLoaded;
  char path[kRegistryPathCapacity];
  if (!registryPath(folder, path)) return kStatusRegistryFolder;
  std::memcpy(r.filePath, path, sizeof path);
  std::vector<uint8_t> bytes;
  int read = -1;
  try {
    read = readFile(path, &bytes);
  } catch (const std::bad_alloc&) {
    return kStatusPackageMemory;
  }
  // With no file there is nothing to read: the call succeeds, records in memory stay, and loaded
  // remains false until a save sets it.
  if (read == 0) return kCommandSuccess;
  if (read < 0) return kStatusRegistryHeader;
  r.records.clear();
  const CommandStatus status = readImage(bytes.data(), bytes.size());
  if (status == kCommandSuccess) r.loaded = true;
  return status;
}

CommandStatus save(const char* folder) {
  Registry& r = registry();
  char path[kRegistryPathCapacity];
  if (!registryPath(folder, path)) return kStatusPackageFolder;
  // With no records left no id is in use, so numbering starts again at 1.
  if (r.records.empty()) r.lastPackageId = 0;
  std::vector<uint8_t> image;
  try {
    image = fileImage(r);
  } catch (const std::bad_alloc&) {
    return kStatusPackageMemory;
  }
  // filePath and loaded change only after the write has succeeded. From then on the file matches
  // memory, and a later load has nothing to do.
  if (!ZOMReplaceFileBytes(path, image.data(), image.size()).ok()) return kStatusPackageNotWritten;
  std::memcpy(r.filePath, path, sizeof path);
  r.loaded = true;
  return kCommandSuccess;
}

// Looks at the first item of each record alone, and the first record that matches wins. A record
// with items 67 and 9 is found for 67 but not for 9. When nothing matches, *mask is left as it
// was.
uint32_t getCjkValue(uint8_t dictionaryId, uint16_t* mask) {
  if (mask == nullptr) return 5;
  for (const auto& record : registry().records) {
    if (!record->items.empty() && record->items[0].dictionaryId == dictionaryId) {
      *mask = record->items[0].mask;
      return kCommandSuccess;
    }
  }
  return kStatusPackageNotFound;
}

// The index is a position and holds until the records change, for example through removeAt.
// Passing null for it just asks whether the id is there.
CommandStatus findById(uint32_t packageId, uint32_t* index) {
  const auto& records = registry().records;
  for (size_t i = 0; i < records.size(); ++i) {
    if (records[i]->packageId == packageId) {
      if (index != nullptr) *index = static_cast<uint32_t>(i);
      return kCommandSuccess;
    }
  }
  return kStatusPackageNotFound;
}

// Compares the whole name, case included. A record made by addFromAvailable carries the entry's
// path as its name and is found by that text. A null name stops the loop at once and gives not
// found.
CommandStatus findByName(const char* name, uint32_t* index) {
  const auto& records = registry().records;
  for (size_t i = 0; name != nullptr && i < records.size(); ++i) {
    if (records[i]->name == name) {
      if (index != nullptr) *index = static_cast<uint32_t>(i);
      return kCommandSuccess;
    }
  }
  return kStatusPackageNotFound;
}

// The records behind it move down by one: after removing 1 from 0, 1 and 2, the old 2 sits at 1,
// so several are best removed from the highest index down. An index past the end does nothing.
void removeAt(uint32_t index) {
  auto& records = registry().records;
  if (index < records.size()) records.erase(records.begin() + index);
}

// Copies the name and texts, so the caller's memory may go afterwards. It does not look for an
// equal name, and readImageInto refuses a file that holds a name twice, so check with findByName
// first. The id is taken as given and lastPackageId does not move.
CommandStatus append(uint32_t packageId, const char* name, const PackageItem* items,
                     uint64_t itemCount) {
  if (name == nullptr || (items == nullptr && itemCount != 0)) return kStatusPackageNotFound;
  try {
    // Built aside and added as the last step, so a failed allocation leaves the registry as it
    // was.
    auto record = std::make_unique<StoredRecord>();
    record->packageId = packageId;
    record->name = name;
    record->items.resize(itemCount);
    for (uint64_t i = 0; i < itemCount; ++i) {
      StoredItem& item = record->items[i];
      item.dictionaryId = items[i].dictionaryId;
      item.kind = items[i].kind;
      item.dataVersion = items[i].dataVersion;
      item.mask = items[i].inputMethodMask;
      if (items[i].firstText != nullptr) item.first = items[i].firstText;
      if (items[i].secondText != nullptr) item.second = items[i].secondText;
    }
    record->buildView();
    registry().records.push_back(std::move(record));
  } catch (const std::bad_alloc&) {
    return kStatusPackageMemory;
  }
  return kCommandSuccess;
}

// The new record holds its own copies and so outlives the next setAvailable. An entry without a
// path ends in append's kStatusPackageNotFound.
CommandStatus addFromAvailable(uint64_t availableIndex, uint32_t packageId) {
  const AvailablePackageEntry* entry = availableEntry(availableIndex);
  if (entry == nullptr) return kStatusPackageNotFound;
  return append(packageId, entry->path, entry->items, entry->itemCount);
}

uint32_t recordCount() { return static_cast<uint32_t>(registry().records.size()); }
bool loaded() { return registry().loaded; }
uint32_t lastPackageId() { return registry().lastPackageId; }
// The first id after a reset is 1. The raised counter also blocks a load that has not happened
// yet, and it reaches the file with the next save.
uint32_t nextPackageId() { return ++registry().lastPackageId; }

// Any of the outputs may be null. The name and items point into the record and stay valid until it
// is removed or the records are cleared; appending others does not disturb them.
bool recordAt(uint32_t index, uint32_t* packageId, const char** name, const PackageItem** items,
              uint64_t* itemCount) {
  const auto& records = registry().records;
  if (index >= records.size()) return false;
  const StoredRecord& record = *records[index];
  if (packageId != nullptr) *packageId = record.packageId;
  if (name != nullptr) *name = record.name.c_str();
  if (items != nullptr) *items = record.view.data();
  if (itemCount != nullptr) *itemCount = record.view.size();
  return true;
}

// Takes a block that starts with count entries, whose path and items pointers lead into the same
// block; size must cover it all. The old list is dropped first, so it is gone even when the copy
// cannot be allocated. A null payload or a count of 0 simply clears the list.
CommandStatus setAvailable(const void* payload, size_t size, uint64_t count) {
  Registry& r = registry();
  r.available.reset();
  r.availableSize = 0;
  r.availableCount = 0;
  if (payload == nullptr || count == 0) return kCommandSuccess;
  std::unique_ptr<uint8_t[]> copy(new (std::nothrow) uint8_t[size]);
  if (copy == nullptr) return kStatusPackageMemory;
  std::memcpy(copy.get(), payload, size);
  // The copy's pointers point into the copy, at the same offsets as in the payload.
  const auto* base = static_cast<const uint8_t*>(payload);
  auto relocate = [&](auto* pointer) {
    using T = std::remove_pointer_t<decltype(pointer)>;
    // Null has no offset in the payload, so it stays null.
    if (pointer == nullptr) return pointer;
    // With the payload at 0x1000 and the copy at 0x5000, a pointer to 0x1040 has offset 0x40 and
    // becomes 0x5040.
    const auto offset = reinterpret_cast<const uint8_t*>(pointer) - base;
    return reinterpret_cast<T*>(copy.get() + offset);
  };
  auto* entries = reinterpret_cast<AvailablePackageEntry*>(copy.get());
  for (uint64_t i = 0; i < count; ++i) {
    entries[i].path = relocate(entries[i].path);
    entries[i].items = relocate(entries[i].items);
  }
  // Handed over once the entries are relocated, so availableEntry cannot see pointers into the
  // caller's payload in path or items.
  r.available = std::move(copy);
  r.availableSize = size;
  r.availableCount = count;
  return kCommandSuccess;
}

uint64_t availableCount() { return registry().availableCount; }

// The entry lives in the registry's copy and is valid until the next setAvailable or reset. With
// no list, or an index at or past the count, the result is null.
const AvailablePackageEntry* availableEntry(uint64_t index) {
  const Registry& r = registry();
  if (r.available == nullptr || index >= r.availableCount) return nullptr;
  return reinterpret_cast<const AvailablePackageEntry*>(r.available.get()) + index;
}

}  // namespace PackageRegistry
