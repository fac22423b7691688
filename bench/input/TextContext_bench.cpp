// The work of one key in the text model: the character is typed into the input list (with the
// word being composed in the input sequence), then the text context is chosen around the cursor
// (20 spaces back, 3 after a sentence boundary; 3 forward) and rebuilt. About 2,000 characters
// of English stand before the cursor.
//
// Reported per key: the median and the 99th percentile of the time, and the heap allocations of
// the context's rebuild (all of the process, and the engine's own through its allocation hook;
// the pools should leave none) beside those of the typing.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <string>
#include <vector>

#include "input/TextContext.h"
#include "support/AllocationCounter.h"
#include "support/DefaultLocaleData.h"

namespace {

constexpr char16_t kProse[] =
    u"The engine keeps the text around the cursor as lists of tokens. Every key changes the "
    u"typed input, and the context is built again from the words near the cursor: don't, "
    u"well-known and 3.14 stay words, while a full stop before a space ends a sentence. Dr. "
    u"Smith's car, a 1,000-mile trip, e.g. the next one, is what the user types next. ";

constexpr size_t kTextBefore = 2000;
constexpr RangeLimits kBackward{20, 3};
constexpr RangeLimits kForward{3, 3};

class Typist {
 public:
  Typist() { restart(); }
  ~Typist() { context_.reset(); }

  // kTextBefore characters typed, the cursor after them.
  void restart() {
    context_.reset();
    input_.clear();
    sequence_.reset();
    sequence_.setStart(0);
    size_t typed = 0;
    while (typed < kTextBefore) {
      const std::u16string chunk(kProse, std::min(kTextBefore - typed, std::size(kProse) - 1));
      input_.addText(chunk.data(), chunk.size(), 0, 0);
      typed += chunk.size();
    }
    next_ = typed % (std::size(kProse) - 1);
    startWord();
  }

  void type() {
    const char16_t character = kProse[next_];
    next_ = (next_ + 1) % (std::size(kProse) - 1);
    input_.addCharacter(character, 0, nullptr, 0, -1);
    if (character == u' ') {
      startWord();
    } else {
      sequence_.append(character, kInputAttrAmbiguous, nullptr);
      sequence_.setEnd(input_.cursor());
    }
  }

  EngineResult rebuild() {
    context_.reset();
    const EngineResult result = context_.selectRange(kBackward, kForward);
    return result == kResultSuccess ? context_.rebuild(nullptr, true) : result;
  }

  uint64_t textLength() const { return input_.textLength(); }
  uint64_t contextTokens() const { return context_.count(); }

 private:
  void startWord() {
    sequence_.reset();
    sequence_.setStart(input_.cursor());
    sequence_.setEnd(input_.cursor());
  }

  Tokenizer tokenizer_;
  InputSequence sequence_;
  InputTokenList input_{&tokenizer_, nullptr};
  TextContext context_{&textmodel::defaultLocales(), &input_, &sequence_};
  size_t next_ = 0;
};

double percentile(std::vector<double>* sorted, double fraction) {
  if (sorted->empty()) return 0;
  const auto index = static_cast<size_t>(fraction * static_cast<double>(sorted->size() - 1));
  return (*sorted)[index];
}

void BM_KeyThenRebuild(benchmark::State& state) {
  Typist typist;
  std::vector<double> micros;
  micros.reserve(1 << 20);
  alloccount::AllocationCounter counter;
  uint64_t rebuildAllocations = 0;
  uint64_t rebuildEngineAllocations = 0;
  uint64_t typingAllocations = 0;
  uint64_t keys = 0;
  uint64_t tokens = 0;
  for (auto _ : state) {
    if (typist.textLength() > kTextBefore + 400) {
      state.PauseTiming();
      typist.restart();
      state.ResumeTiming();
    }
    const uint64_t before = counter.count();
    const auto start = std::chrono::steady_clock::now();
    typist.type();
    const uint64_t typed = counter.count();
    const uint64_t engineTyped = counter.engineCount();
    const EngineResult result = typist.rebuild();
    const auto end = std::chrono::steady_clock::now();
    typingAllocations += typed - before;
    rebuildAllocations += counter.count() - typed;
    rebuildEngineAllocations += counter.engineCount() - engineTyped;
    if (result != kResultSuccess) state.SkipWithError("rebuild failed");
    micros.push_back(std::chrono::duration<double, std::micro>(end - start).count());
    tokens += typist.contextTokens();
    ++keys;
  }
  std::sort(micros.begin(), micros.end());
  const double perKey = keys != 0 ? static_cast<double>(keys) : 1;
  state.counters["p50_us"] = percentile(&micros, 0.50);
  state.counters["p99_us"] = percentile(&micros, 0.99);
  state.counters["allocs_per_rebuild"] = static_cast<double>(rebuildAllocations) / perKey;
  state.counters["engine_allocs_per_rebuild"] =
      static_cast<double>(rebuildEngineAllocations) / perKey;
  state.counters["allocs_per_key_typed"] = static_cast<double>(typingAllocations) / perKey;
  state.counters["context_tokens"] = static_cast<double>(tokens) / perKey;
}
BENCHMARK(BM_KeyThenRebuild)->Unit(benchmark::kMicrosecond);

}  // namespace
