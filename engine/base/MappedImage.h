#pragma once

#include <cstddef>
#include <cstdint>

#include "EngineResult.h"

// A file mapped read-only for as long as its reader needs it: its pages stay clean, shared with
// every other reader of the file, and the system may drop them and read them again. An empty
// file maps nothing (null data, size 0).
class MappedImage {
 public:
  MappedImage() = default;
  ~MappedImage() { release(); }
  MappedImage(const MappedImage&) = delete;
  MappedImage& operator=(const MappedImage&) = delete;

  // 12 when the file cannot be opened or mapped.
  EngineResult map(const char* path);
  void release();
  // Gives back the pages read so far: a page read again comes back from the file.
  void dropResidentPages() const;
  const uint8_t* data() const { return data_; }
  size_t size() const { return size_; }

 private:
  const uint8_t* data_ = nullptr;
  size_t size_ = 0;
};
