// What the fuzz targets of the auto-text, mixed-case pattern and autocorrect files share: the
// process context whose byte-order flag the files' numbers follow, a private folder emptied
// before every input, and the scrambling of an input into a file image as the engine reads it.
#pragma once

#include <filesystem>
#include <string>
#include <system_error>
#include <vector>

#include "../keyboard/FuzzTempFile.h"
#include "../zomsystem/FuzzCheck.h"
#include "FileScrambler.h"
#include "zomsysmem/zomsystemcontext.h"

struct ExtrasFuzzSetup {
  ZOMSystemContext context{};
  FuzzTempFolder folder;

  ExtrasFuzzSetup() {
    context.swapFlag = 1;
    CHECK(ZOMSystem_Attach(&context) == ZOM_SUCCESS);
  }
  ~ExtrasFuzzSetup() { ZOMSystem_Detach(); }

  void clear() const {
    std::error_code ignored;
    for (const auto& entry : std::filesystem::directory_iterator(folder.file(""), ignored)) {
      std::filesystem::remove_all(entry.path(), ignored);
    }
  }
  // Writes the input scrambled under the name (parents made); false when it cannot.
  bool writeScrambled(const char* name, const uint8_t* data, size_t size) const {
    std::error_code ignored;
    std::filesystem::create_directories(std::filesystem::path(folder.file(name)).parent_path(),
                                        ignored);
    std::vector<uint8_t> image(data, data + size);
    FileScrambler scrambler;
    scrambler.rollingXor(image.data(), image.size());
    return FuzzTempFolder::write(folder.file(name), image.data(), image.size());
  }
};
