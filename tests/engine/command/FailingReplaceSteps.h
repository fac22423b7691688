// The real steps of a file replacement, with one of them failing.
#pragma once

#include "engine/command/SafeFileReplace.h"

namespace test {

enum class Step { kCreate, kWrite, kFlush, kClose, kRename };

class FailingSteps : public FileReplaceSteps {
 public:
  explicit FailingSteps(Step failing) : failing_(failing) {}

  FILE* create(const char* path) override {
    return failing_ == Step::kCreate ? nullptr : FileReplaceSteps::create(path);
  }
  bool write(FILE* file, const void* data, size_t size) override {
    // A short write: half the data reaches the temporary file.
    if (failing_ == Step::kWrite) {
      FileReplaceSteps::write(file, data, size / 2);
      return false;
    }
    return FileReplaceSteps::write(file, data, size);
  }
  bool flushToDisk(FILE* file) override {
    return FileReplaceSteps::flushToDisk(file) && failing_ != Step::kFlush;
  }
  bool close(FILE* file) override {
    return FileReplaceSteps::close(file) && failing_ != Step::kClose;
  }
  bool rename(const char* from, const char* to) override {
    return failing_ != Step::kRename && FileReplaceSteps::rename(from, to);
  }

 private:
  Step failing_;
};

}  // namespace test
