// Reading and rewriting key map containers (the format is described in KeyMapContainer.h).
#include "KeyMapContainer.h"

#include <cstdlib>
#include <cstring>
#include <memory>

#include "KeyMapFileWrite.h"
#include "zomsysmem/zomsystemcontext.h"

namespace KeyMapContainer {
namespace {

// Finds, lists, adds, replaces and removes packed keyboard layouts in container files, and builds
// the path of a layout's file. Reading goes through a Reader: openContainer passes the marker and
// count, then nextBlob hands out the blobs in file order as pointers into the reader's image. What
// has to outlive the reader is copied first, by layoutFromBlob, copyLayoutDescriptor or
// readAllBlobs. A change loads the blobs into a BlobArray, alters that array and gives it to
// writeAllBlobs, so nothing is edited in place. Holder objects free partial results on the early
// returns.
constexpr char kContainerPrefix[] = "api_kmp_";
constexpr char kContainerExtension[] = ".vqz";
constexpr uint32_t kBlockHeader = sizeof(KeyboardLayout);
// The least a blob takes in a container: its length and its header.
constexpr uint32_t kSmallestEntry = 4 + LayoutBlob::kHeaderSize;

struct LayoutDeleter {
  void operator()(KeyboardLayout* layout) const { KeyboardLayout::destroy(layout); }
};
using LayoutHolder = std::unique_ptr<KeyboardLayout, LayoutDeleter>;

// A blob array under construction: frees what it holds unless released.
class BlobArray {
 public:
  ~BlobArray() { freeBlobs(blobs_, count_); }
  LayoutBlob* data() const { return blobs_; }
  uint32_t size() const { return count_; }
  LayoutBlob& operator[](uint32_t i) { return blobs_[i]; }
  // Hands the array and its bytes to the caller, who then frees them with freeBlobs. readAllBlobs
  // calls this only after the last blob is copied, so an incomplete list is freed here and not
  // returned.
  LayoutBlob* release() {
    LayoutBlob* blobs = blobs_;
    blobs_ = nullptr;
    count_ = 0;
    return blobs;
  }
  // Room for n blobs in all.
  bool reserve(uint32_t n) {
    // A failed realloc leaves the old block valid, so blobs_ is replaced only after the check and
    // the destructor can still free what was there.
    auto* grown = static_cast<LayoutBlob*>(std::realloc(blobs_, n * sizeof(LayoutBlob)));
    if (grown == nullptr && n != 0) return false;
    blobs_ = grown;
    return true;
  }
  // Takes ownership of bytes, which must come from the malloc family. There is no capacity check:
  // reserve must already have made room.
  void push(uint8_t* bytes, uint32_t length) { blobs_[count_++] = {bytes, length}; }
  void erase(uint32_t i) {
    std::free(const_cast<uint8_t*>(blobs_[i].bytes));
    // Closes the gap, keeping the order. With 5 blobs and i = 1, the 3 behind it move down one
    // place. i must be below count_, or the unsigned subtraction wraps.
    std::memmove(blobs_ + i, blobs_ + i + 1, (count_ - i - 1) * sizeof(LayoutBlob));
    --count_;
  }
  void adopt(LayoutBlob* blobs, uint32_t count) {
    freeBlobs(blobs_, count_);
    blobs_ = blobs;
    count_ = count;
  }

 private:
  LayoutBlob* blobs_ = nullptr;
  uint32_t count_ = 0;
};

// The next blob's length and bytes, still inside the reader's image.
KeyMapStatus nextBlob(Reader& reader, const uint8_t** bytes, uint32_t* length) {
  KeyMapStatus status = reader.readU32(length);
  if (status != kKeyMapOk) return status;
  // The position is already behind the length here and is not put back, so a reader that has
  // reported an error cannot retry the same blob.
  if (*length == 0) return kKeyMapBadContainer;
  return reader.read(*length, bytes);
}

// The next blob, checked.
KeyMapStatus nextCheckedBlob(Reader& reader, LayoutBlob* blob) {
  const KeyMapStatus status = nextBlob(reader, &blob->bytes, &blob->length);
  return status != kKeyMapOk ? status : blob->check();
}

// Index of the first blob whose descriptor denotes the same layout as descriptor, or count.
uint32_t findBlob(const LayoutBlob* blobs, uint32_t count, const LayoutDescriptor& descriptor) {
  for (uint32_t i = 0; i < count; ++i) {
    if (denotesSameLayout(blobs[i].descriptor(), descriptor)) return i;
  }
  return count;
}

// A new block: a 64-byte header, the blob behind it; checked, then unpacked (or, header only,
// its descriptor filled in).
KeyMapStatus layoutFromBlob(const uint8_t* bytes, uint32_t length, KeyboardLayout** layout,
                            bool headerOnly) {
  // The size_t cast keeps the sum from wrapping in 32 bits: a 64-byte header plus a length of
  // 0xFFFFFFFF would come out as 63. calloc leaves the header zeroed, which is what destroy gets
  // when the check below fails.
  auto* block = static_cast<uint8_t*>(std::calloc(1, size_t{kBlockHeader} + length));
  if (block == nullptr) return kKeyMapNoMemory;
  LayoutHolder holder(reinterpret_cast<KeyboardLayout*>(block));
  std::memcpy(block + kBlockHeader, bytes, length);
  const LayoutBlob blob{block + kBlockHeader, length};
  // Checked here because readLayout passes bytes of which only the length has been tested. The
  // check runs on the copy, the same bytes that are unpacked afterwards.
  KeyMapStatus status = blob.check();
  if (status != kKeyMapOk) return status;
  if (headerOnly) {
    holder->descriptor = blob.descriptor();
  } else {
    status = blob.unpack(holder.get());
    if (status != kKeyMapOk) return status;
  }
  *layout = holder.release();
  return kKeyMapOk;
}

bool isSafeNameCharacter(char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' ||
         c == '_' || c == '.';
}

}  // namespace

Reader::~Reader() {
  // The file is closed first because closing it still needs the context.
  if (file_ != nullptr) ZOMPal_CloseFileNoCommit(&context_, file_);
  ZOMPal_ReleaseContext(&context_);
}

KeyMapStatus Reader::open(const char* path) {
  if (path == nullptr) return kKeyMapBadArgument;
  file_ = ZOMPal_OpenFileForRead(&context_, path);
  if (file_ == nullptr) return kKeyMapNotFound;
  // An unknown size or unavailable data does not fail open. The reader becomes an empty one, and
  // the first read answers kKeyMapShortRead.
  if (ZOMPal_GetFileSize(&context_, file_, &size_) != kResultSuccess) size_ = 0;
  // An empty file has no image: every read of it comes short.
  if (size_ == 0 || ZOMPal_GetDataAt(&context_, file_, 0, size_, &data_) != kResultSuccess) {
    data_ = nullptr;
    size_ = 0;
  }
  position_ = 0;
  return kKeyMapOk;
}

KeyMapStatus Reader::read(uint32_t length, const uint8_t** bytes) {
  // Compares with what is left instead of adding to the position, which could wrap: at position 8,
  // a length of 0xFFFFFFFC would add up to 4 and look as if it fitted.
  if (length > remaining()) return kKeyMapShortRead;
  *bytes = data_ + position_;
  position_ += length;
  return kKeyMapOk;
}

KeyMapStatus Reader::readU32(uint32_t* value) {
  const uint8_t* bytes = nullptr;
  const KeyMapStatus status = read(sizeof *value, &bytes);
  // Copied rather than read through a cast pointer, since blobs of odd length leave the following
  // numbers unaligned.
  if (status == kKeyMapOk) std::memcpy(value, bytes, sizeof *value);
  return status;
}

KeyMapStatus Reader::openContainer(const char* path, uint32_t* count, bool wholeContainer) {
  const KeyMapStatus status = open(path);
  return status != kKeyMapOk ? status : readHeader(count, wholeContainer);
}

KeyMapStatus Reader::readHeader(uint32_t* count, bool wholeContainer) {
  uint32_t marker = 0;
  KeyMapStatus status = readU32(&marker);
  if (status != kKeyMapOk) return status;
  // A marker of 0x80000001 is thus accepted by findLayout and readDescriptors but refused by
  // readAllBlobs, and so by storeLayout and removeLayout.
  if (marker == 0 || (wholeContainer && marker >= kMarkerLimit)) return kKeyMapBadContainer;
  status = readU32(count);
  if (status != kKeyMapOk) return status;
  if (*count == 0) return kKeyMapBadContainer;
  // Dividing avoids the overflow that count * kSmallestEntry could have. It also bounds the
  // allocation readAllBlobs makes from count by the size of the file.
  return *count > remaining() / kSmallestEntry ? kKeyMapShortRead : kKeyMapOk;
}

KeyMapStatus readLayout(Reader& reader, KeyboardLayout** layout, bool headerOnly) {
  if (layout == nullptr) return kKeyMapBadArgument;
  *layout = nullptr;
  const uint8_t* bytes = nullptr;
  uint32_t length = 0;
  const KeyMapStatus status = nextBlob(reader, &bytes, &length);
  return status != kKeyMapOk ? status : layoutFromBlob(bytes, length, layout, headerOnly);
}

KeyMapStatus findLayout(const LayoutDescriptor& descriptor, KeyboardLayout** layout,
                        const char* path) {
  if (layout == nullptr) return kKeyMapBadArgument;
  *layout = nullptr;
  Reader reader;
  uint32_t count = 0;
  KeyMapStatus status = reader.openContainer(path, &count, false);
  // Stops at the first match, so blobs behind it are not checked. A bad blob ahead of it ends the
  // search with that blob's status, not with kKeyMapNotFound.
  for (uint32_t i = 0; status == kKeyMapOk && i < count; ++i) {
    LayoutBlob blob{};
    status = nextCheckedBlob(reader, &blob);
    if (status == kKeyMapOk && denotesSameLayout(blob.descriptor(), descriptor)) {
      return layoutFromBlob(blob.bytes, blob.length, layout, false);
    }
  }
  return status != kKeyMapOk ? status : kKeyMapNotFound;
}

KeyMapStatus readDescriptors(LayoutDescriptor** descriptors, uint32_t* count, const char* path) {
  if (count == nullptr) return kKeyMapBadArgument;
  Reader reader;
  uint32_t stored = 0;
  KeyMapStatus status = reader.openContainer(path, &stored, false);
  if (status != kKeyMapOk) return status;
  // Comes before the test of descriptors, so a caller can ask for the size with a null array and
  // *count = 0. With room for 2 and 5 stored, *count becomes 5 and nothing is copied.
  if (*count < stored) {
    *count = stored;
    return kKeyMapArrayTooSmall;
  }
  if (descriptors == nullptr) return kKeyMapBadArgument;
  // Clearing every slot first lets the cleanup below free all of them, including those the loop
  // did not reach.
  for (uint32_t i = 0; i < stored; ++i) descriptors[i] = nullptr;
  for (uint32_t i = 0; status == kKeyMapOk && i < stored; ++i) {
    LayoutBlob blob{};
    status = nextCheckedBlob(reader, &blob);
    if (status == kKeyMapOk) {
      status = copyLayoutDescriptor(blob.descriptor(), &descriptors[i], false);
    }
  }
  if (status != kKeyMapOk) {
    for (uint32_t i = 0; i < stored; ++i) {
      std::free(descriptors[i]);
      descriptors[i] = nullptr;
    }
    return status;
  }
  *count = stored;
  return kKeyMapOk;
}

KeyMapStatus readAllBlobs(LayoutBlob** blobs, uint32_t* count, const char* path) {
  if (count == nullptr) return kKeyMapBadArgument;
  Reader reader;
  uint32_t stored = 0;
  KeyMapStatus status = reader.openContainer(path, &stored, true);
  if (status != kKeyMapOk) return status;
  *count = stored;
  if (blobs == nullptr) return kKeyMapMissingObject;
  *blobs = nullptr;
  BlobArray array;
  if (!array.reserve(stored)) return kKeyMapNoMemory;
  for (uint32_t i = 0; i < stored; ++i) {
    LayoutBlob blob{};
    // blob.bytes points into the reader's image, which goes away on return, so each blob gets a
    // copy of its own.
    status = nextCheckedBlob(reader, &blob);
    if (status != kKeyMapOk) return status;
    auto* copy = static_cast<uint8_t*>(std::malloc(blob.length));
    if (copy == nullptr) return kKeyMapNoMemory;
    std::memcpy(copy, blob.bytes, blob.length);
    array.push(copy, blob.length);
  }
  *blobs = array.release();
  return kKeyMapOk;
}

void freeBlobs(LayoutBlob* blobs, uint32_t count) {
  if (blobs == nullptr) return;
  // The bytes must be separate malloc allocations owned by the array. Blobs that still point into
  // a reader's image must not be passed here.
  for (uint32_t i = 0; i < count; ++i) std::free(const_cast<uint8_t*>(blobs[i].bytes));
  std::free(blobs);
}

KeyMapStatus writeAllBlobs(const LayoutBlob* blobs, uint32_t count, const char* path) {
  if (path == nullptr || (count != 0 && blobs == nullptr)) return kKeyMapBadArgument;
  return writeFileAside(path, [&](ZOMPalContext* context, ZOMPalFile* file) {
    bool written = ZOMPal_Write(context, file, 4, &kMarker) == kResultSuccess &&
                   ZOMPal_Write(context, file, 4, &count) == kResultSuccess;
    // The first failed write ends the loop, and the false answer makes writeFileAside close the
    // new file without committing it.
    for (uint32_t i = 0; written && i < count; ++i) {
      written = ZOMPal_Write(context, file, 4, &blobs[i].length) == kResultSuccess &&
                ZOMPal_Write(context, file, blobs[i].length, blobs[i].bytes) == kResultSuccess;
    }
    return written;
  });
}

KeyMapStatus storeLayout(const LayoutDescriptor& descriptor, const KeyboardLayout& layout,
                         const char* path) {
  if (path == nullptr) return kKeyMapBadArgument;
  uint8_t* packed = nullptr;
  uint32_t length = 0;
  // Packing comes before any file access, so a layout that cannot be packed leaves the container
  // unread and unchanged.
  KeyMapStatus status = KeyboardLayout::pack(layout, &packed, &length);
  if (status != kKeyMapOk) return status;
  std::unique_ptr<uint8_t, decltype(&std::free)> packedHolder(packed, &std::free);
  BlobArray array;
  ZOMPalContext context;
  ZOMPal_InitContext(&context);
  // Asked separately because readAllBlobs answers kKeyMapNotFound for any file that does not open.
  // Only a file that is really absent may start an empty array; otherwise the rewrite would drop
  // the stored layouts.
  const bool exists = ZOMPal_FileExists(&context, path);
  ZOMPal_ReleaseContext(&context);
  if (exists) {
    LayoutBlob* blobs = nullptr;
    uint32_t count = 0;
    status = readAllBlobs(&blobs, &count, path);
    if (status != kKeyMapOk) return status;
    array.adopt(blobs, count);
  }
  const uint32_t index = findBlob(array.data(), array.size(), descriptor);
  if (index == array.size()) {
    // At UINT32_MAX blobs, size + 1 would wrap to 0. The packed bytes stay with packedHolder until
    // room is certain, so this return frees them.
    if (array.size() == UINT32_MAX || !array.reserve(array.size() + 1)) return kKeyMapNoMemory;
    array.push(packedHolder.release(), length);
  } else {
    // The array owns the old bytes, and overwriting the slot would lose the only pointer to them.
    std::free(const_cast<uint8_t*>(array[index].bytes));
    array[index] = {packedHolder.release(), length};
  }
  return writeAllBlobs(array.data(), array.size(), path);
}

KeyMapStatus removeLayout(const LayoutDescriptor& descriptor, const char* path) {
  LayoutBlob* blobs = nullptr;
  uint32_t count = 0;
  KeyMapStatus status = readAllBlobs(&blobs, &count, path);
  if (status != kKeyMapOk) return status;
  BlobArray array;
  array.adopt(blobs, count);
  const uint32_t index = findBlob(array.data(), array.size(), descriptor);
  if (index == array.size()) return kKeyMapNotListed;
  array.erase(index);
  // A container with a count of 0 would be refused by readHeader, so an emptied one is deleted
  // instead of written.
  if (array.size() != 0) return writeAllBlobs(array.data(), array.size(), path);
  ZOMPalContext context;
  ZOMPal_InitContext(&context);
  const EngineResult deleted = ZOMPal_DeleteFile(&context, path, 1);
  ZOMPal_ReleaseContext(&context);
  return deleted == kResultSuccess ? kKeyMapOk : kKeyMapWriteFailed;
}

bool isSafeNameText(const char* text) {
  if (text == nullptr) return false;
  for (const char* p = text; *p != '\0'; ++p) {
    // Path separators fail the character test, and ".." fails at its first dot: "a.b" passes,
    // "a..b" does not. p[1] can be read because *p is not the terminator. An empty text passes.
    if (!isSafeNameCharacter(*p) || (p[0] == '.' && p[1] == '.')) return false;
  }
  return true;
}

KeyMapStatus containerPath(const char* folder, const LayoutDescriptor& descriptor, char* path,
                           size_t capacity) {
  if (folder == nullptr || path == nullptr || capacity == 0) return kKeyMapBadArgument;
  if (!isSafeNameText(descriptor.languageTag) || !isSafeNameText(descriptor.layoutName) ||
      !isSafeNameText(descriptor.layoutSubname)) {
    return kKeyMapBadArgument;
  }
  const size_t length = std::strlen(folder) + std::strlen(kContainerPrefix) +
                        std::strlen(descriptor.languageTag) + 1 +
                        std::strlen(descriptor.layoutName) + 1 +
                        std::strlen(descriptor.layoutSubname) + std::strlen(kContainerExtension);
  // Equality is refused too, to leave room for the terminator. "maps/", "en-US", "qwerty" and
  // "intl" give "maps/api_kmp_en-US_qwerty_intl.vqz", 34 characters, which needs a capacity of 35.
  // The folder must bring its own separator, as none is added.
  if (length >= capacity || length >= kPathCapacity) return kKeyMapBadArgument;
  ZOMSystem_Format8(path, capacity, "%s%s%s_%s_%s%s", folder, kContainerPrefix,
                    descriptor.languageTag, descriptor.layoutName, descriptor.layoutSubname,
                    kContainerExtension);
  return kKeyMapOk;
}

}  // namespace KeyMapContainer
