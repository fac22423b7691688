// Records every engine trace record while it lives; the default printer comes back afterwards.
#pragma once

#include <string>

#include "TraceOutput.h"

namespace test {

class TraceRecorder {
 public:
  TraceRecorder() { setTracePrinter(&TraceRecorder::onTrace, this); }
  ~TraceRecorder() { selectTraceSink(kTraceSinkOutput); }
  TraceRecorder(const TraceRecorder&) = delete;
  TraceRecorder& operator=(const TraceRecorder&) = delete;

  const std::string& text() const { return text_; }
  void clear() { text_.clear(); }

 private:
  static int onTrace(int, const void* data, void* context) {
    const auto* record = static_cast<const TraceRecord*>(data);
    static_cast<TraceRecorder*>(context)->text_.append(record->text, record->length);
    return 1;
  }
  std::string text_;
};

}  // namespace test
