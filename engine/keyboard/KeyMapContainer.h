// Key map containers (".vqz"): files that hold one or more keyboard layouts as blobs
// (KeyboardLayout.h). Every number is a little-endian u32:
//
//   0   marker: written as 1; 0 is refused, and the reader of whole containers also refuses
//       0x80000000 and above
//   4   count: the number of layouts, at least 1
//   8   count times: the blob's length n (not 0), then the n bytes of the blob
//
// Containers are read whole on every operation and rewritten whole on every change; nothing is
// cached. Every length, count and blob is checked against what the file really holds before it is
// used: a blob that does not fit, or whose offsets lead outside it, refuses the container. A
// rewrite goes to a file beside the container that is renamed over it once complete, so a failed
// write leaves the old container, with all its other layouts, as it was.
//
// Each operation answers a status of KeyMapStatus.h.
#pragma once

#include <cstddef>
#include <cstdint>

#include "KeyMapStatus.h"
#include "KeyboardLayout.h"
#include "ZOMPal.h"

namespace KeyMapContainer {

inline constexpr uint32_t kMarker = 1;
inline constexpr uint32_t kMarkerLimit = 0x80000000;
// Container paths hold at most 259 characters.
inline constexpr size_t kPathCapacity = 260;

// A container file opened for reading, with its whole image and a read position.
class Reader {
 public:
  Reader() { ZOMPal_InitContext(&context_); }
  ~Reader();
  Reader(const Reader&) = delete;
  Reader& operator=(const Reader&) = delete;

  // kKeyMapNotFound when the file does not open.
  KeyMapStatus open(const char* path);
  // open, then readHeader.
  KeyMapStatus openContainer(const char* path, uint32_t* count, bool wholeContainer);
  // Marker and count: kKeyMapShortRead when the file ends first, kKeyMapBadContainer for a marker
  // or count of 0 (with wholeContainer also a marker of kMarkerLimit or more), kKeyMapShortRead
  // when the file cannot hold count blobs.
  KeyMapStatus readHeader(uint32_t* count, bool wholeContainer);
  KeyMapStatus readU32(uint32_t* value);
  // A pointer to the next length bytes of the image; kKeyMapShortRead when fewer are left.
  KeyMapStatus read(uint32_t length, const uint8_t** bytes);
  uint32_t remaining() const { return size_ - position_; }

 private:
  ZOMPalContext context_{};
  ZOMPalFile* file_ = nullptr;
  const uint8_t* data_ = nullptr;
  uint32_t size_ = 0;
  uint32_t position_ = 0;
};

// Reads the next blob: its length (kKeyMapShortRead when missing or beyond the file,
// kKeyMapBadContainer when 0), then the blob into a new block behind a 64-byte KeyboardLayout
// header, checks it (kKeyMapBadContainer) and unpacks it. With headerOnly only the descriptor is
// filled (no keys). The layout is freed with KeyboardLayout::destroy.
KeyMapStatus readLayout(Reader& reader, KeyboardLayout** layout, bool headerOnly);

// The first layout of the container whose descriptor denotes the same layout as descriptor;
// kKeyMapNotFound when there is none.
KeyMapStatus findLayout(const LayoutDescriptor& descriptor, KeyboardLayout** layout,
                        const char* path);

// The count protocol: when *count is below the container's count, *count becomes that count and
// the answer is kKeyMapArrayTooSmall; without an array kKeyMapBadArgument. Otherwise descriptors
// receives one copy per layout (copyLayoutDescriptor; each freed with std::free by the caller)
// and *count the number of layouts.
KeyMapStatus readDescriptors(LayoutDescriptor** descriptors, uint32_t* count, const char* path);

// Every blob unchanged, each in its own allocation with its stored length; the array and the
// bytes are released with freeBlobs. Without blobs, *count receives the count with
// kKeyMapMissingObject.
KeyMapStatus readAllBlobs(LayoutBlob** blobs, uint32_t* count, const char* path);
void freeBlobs(LayoutBlob* blobs, uint32_t count);

// Writes marker 1, count and each blob with its length as a new container at path, replacing
// the old one only once everything is written. kKeyMapNotFound when the file cannot be created,
// kKeyMapWriteFailed when a write or the commit fails (the old container is then untouched).
KeyMapStatus writeAllBlobs(const LayoutBlob* blobs, uint32_t count, const char* path);

// Packs layout and puts it in place of the first stored layout that descriptor denotes, or at the
// end; a missing container is created. A container that exists but cannot be read is left alone
// and its status returned.
KeyMapStatus storeLayout(const LayoutDescriptor& descriptor, const KeyboardLayout& layout,
                         const char* path);

// Removes the first stored layout that descriptor denotes (kKeyMapNotListed when none) and
// writes the rest back; removing the last one deletes the container.
KeyMapStatus removeLayout(const LayoutDescriptor& descriptor, const char* path);

// True when text may become part of a file name: not null, only ASCII letters, digits, '-', '_'
// and '.', and no "..".
bool isSafeNameText(const char* text);

// The container path of a layout: folder + "api_kmp_" + tag + "_" + name + "_" + subname +
// ".vqz". kKeyMapBadArgument when the folder or a text is missing, a text is not safe (so no
// descriptor can name a file outside the folder), or the path does not fit in capacity or in
// kPathCapacity.
KeyMapStatus containerPath(const char* folder, const LayoutDescriptor& descriptor, char* path,
                           size_t capacity);

}  // namespace KeyMapContainer
