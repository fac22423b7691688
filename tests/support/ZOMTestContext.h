// Test helpers for the system layer: a process context installed for the length of a test and an
// error stack that records what the modules report, so tests can check the code, the source file
// and the line of every recorded failure.
#ifndef TESTS_SUPPORT_ZOMTESTCONTEXT_H
#define TESTS_SUPPORT_ZOMTESTCONTEXT_H

#include <cstdint>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "zomsysmem/zomerror.h"
#include "zomsysmem/zomsystemcontext.h"

namespace zomtest {

// Installs a zeroed context with the swap flag and newline that initialisation gives, and removes
// it again. Only one may exist at a time.
class ScopedSystemContext {
 public:
  ScopedSystemContext() : context_(std::make_unique<ZOMSystemContext>()) {
    std::memset(context_.get(), 0, sizeof(ZOMSystemContext));
    context_->swapFlag = 1;
    context_->newline.text[0] = '\n';
    attachStatus_ = ZOMSystem_Attach(context_.get());
  }
  ~ScopedSystemContext() {
    if (attachStatus_ == ZOM_SUCCESS) ZOMSystem_Detach();
  }
  ScopedSystemContext(const ScopedSystemContext&) = delete;
  ScopedSystemContext& operator=(const ScopedSystemContext&) = delete;

  ZOMSystemContext* get() const { return context_.get(); }
  ZOMStatus attachStatus() const { return attachStatus_; }

 private:
  std::unique_ptr<ZOMSystemContext> context_;
  ZOMStatus attachStatus_;
};

struct RecordedError {
  ZOMStatus code;
  uint32_t extra;
  std::string text;
  std::string text2;
  std::string sourceFile;
  uint32_t line;
};

// An error stack that keeps every pushed entry, installed in the current context while it lives.
class RecordingErrorStack {
 public:
  explicit RecordingErrorStack(ZOMSystemContext* context) : context_(context) {
    handle_.header.ops = &kOps;
    handle_.owner = this;
    previous_ = context_->errorStack;
    context_->errorStack = stack();
  }
  ~RecordingErrorStack() { context_->errorStack = previous_; }
  RecordingErrorStack(const RecordingErrorStack&) = delete;
  RecordingErrorStack& operator=(const RecordingErrorStack&) = delete;

  ZOMErrorStack* stack() { return reinterpret_cast<ZOMErrorStack*>(&handle_); }
  const std::vector<RecordedError>& entries() const { return entries_; }
  void clear() { entries_.clear(); }
  // The code of the only recorded entry, or 0 when there is not exactly one.
  ZOMStatus onlyCode() const { return entries_.size() == 1 ? entries_[0].code : 0; }

 private:
  // What the context holds: the header the error API reads, then the way back to the recorder.
  struct Handle {
    ZOMErrorStackHeader header;
    RecordingErrorStack* owner;
  };
  static RecordingErrorStack* self(ZOMErrorStack* stack) {
    return reinterpret_cast<Handle*>(stack)->owner;
  }
  static std::string copy(const char* text) { return text != nullptr ? text : ""; }
  static ZOMStatus push(ZOMErrorStack* stack, const ZOMErrorEntry* entry) {
    RecordingErrorStack* recorder = self(stack);
    if (recorder->enabled_) {
      recorder->entries_.push_back({entry->code, entry->extra, copy(entry->text),
                                    copy(entry->text2), copy(entry->sourceFile), entry->line});
    }
    return entry->code;
  }
  static ZOMStatus clearOp(ZOMErrorStack* stack) {
    self(stack)->entries_.clear();
    return ZOM_SUCCESS;
  }
  static ZOMStatus getCount(ZOMErrorStack* stack, uint64_t* count) {
    *count = self(stack)->entries_.size();
    return ZOM_SUCCESS;
  }
  static ZOMStatus setEnabled(ZOMErrorStack* stack, uint32_t enabled, uint32_t* previous) {
    if (previous != nullptr) *previous = self(stack)->enabled_;
    self(stack)->enabled_ = enabled;
    return ZOM_SUCCESS;
  }
  static ZOMStatus getEnabled(ZOMErrorStack* stack, uint32_t* enabled) {
    *enabled = self(stack)->enabled_;
    return ZOM_SUCCESS;
  }
  static ZOMStatus pop(ZOMErrorStack* stack, ZOMErrorRecord* record) {
    RecordingErrorStack* recorder = self(stack);
    if (recorder->entries_.empty()) return 0xC0050002u;
    const RecordedError& newest = recorder->entries_.back();
    *record = ZOMErrorRecord{};
    record->stack = stack;
    record->code = newest.code;
    record->extra = newest.extra;
    record->line = newest.line;
    recorder->entries_.pop_back();
    return ZOM_SUCCESS;
  }
  static ZOMStatus freeRecord(ZOMErrorRecord* record) {
    *record = ZOMErrorRecord{};
    return ZOM_SUCCESS;
  }
  static constexpr ZOMErrorStackOps kOps = {push,       clearOp, getCount,  setEnabled,
                                            getEnabled, pop,     freeRecord};

  Handle handle_{};
  ZOMSystemContext* context_;
  ZOMErrorStack* previous_;
  std::vector<RecordedError> entries_;
  uint32_t enabled_ = 1;
};

// A context with a recording stack, for tests that check what a module records.
class RecordingContext {
 public:
  RecordingContext() : errors_(context_.get()) {}
  RecordingErrorStack& errors() { return errors_; }

 private:
  ScopedSystemContext context_;
  RecordingErrorStack errors_;
};

}  // namespace zomtest

#endif  // TESTS_SUPPORT_ZOMTESTCONTEXT_H
