// Test helpers for the heaps: an output stream that keeps every message a heap writes, options
// records for the common heap shapes, an owning heap pointer, the text-copy checks every heap
// passes, and a shadow of the blocks a test holds so that contents can be checked after every
// step.
#ifndef TESTS_SUPPORT_ZOMHEAPTESTSUPPORT_H
#define TESTS_SUPPORT_ZOMHEAPTESTSUPPORT_H

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <functional>
#include <map>
#include <memory>
#include <ostream>
#include <random>
#include <string>
#include <vector>

#include "zomsysmem/zommemory.h"
#include "zomsysmem/zomout.h"

namespace zomtest {

struct HeapMessage {
  uint32_t level;
  uint32_t code;
  std::string text;
};

// A stream with one callback sink that records level, code and text of every message.
class ReportCapture {
 public:
  ReportCapture() {
    EXPECT_EQ(ZOMOut_Create(&stream_, nullptr, 0, kZOMOutMaxBufferLength), ZOM_SUCCESS);
    uint32_t id = 0;
    EXPECT_EQ(ZOMOut_AddSink(stream_, kZOMOutSinkCallback, record, this, &id), ZOM_SUCCESS);
  }
  ~ReportCapture() { ZOMOut_Destroy(&stream_); }
  ReportCapture(const ReportCapture&) = delete;
  ReportCapture& operator=(const ReportCapture&) = delete;

  ZOMOutput* stream() const { return stream_; }
  const std::vector<HeapMessage>& messages() const { return messages_; }
  void clear() { messages_.clear(); }

  // Messages whose text contains part.
  std::vector<HeapMessage> matching(const std::string& part) const {
    std::vector<HeapMessage> found;
    for (const HeapMessage& m : messages_) {
      if (m.text.find(part) != std::string::npos) found.push_back(m);
    }
    return found;
  }
  size_t count(const std::string& part) const { return matching(part).size(); }
  bool hasMessage(const std::string& text) const {
    return std::any_of(messages_.begin(), messages_.end(),
                       [&](const HeapMessage& m) { return m.text == text; });
  }
  // The messages written after the first one equal to heading, up to the next one equal to end
  // (or the last message).
  std::vector<std::string> section(const std::string& heading, const std::string& end = "") const {
    std::vector<std::string> lines;
    bool inside = false;
    for (const HeapMessage& m : messages_) {
      if (inside && !end.empty() && m.text == end) break;
      if (inside) lines.push_back(m.text);
      if (m.text == heading) inside = true;
    }
    return lines;
  }

 private:
  static ZOMStatus record(const ZOMOutMessage* message, void* context) {
    static_cast<ReportCapture*>(context)->messages_.push_back(
        {message->level, message->code, message->text != nullptr ? message->text : ""});
    return ZOM_SUCCESS;
  }

  ZOMOutput* stream_ = nullptr;
  std::vector<HeapMessage> messages_;
};

struct HeapDeleter {
  void operator()(ZOMAllocator* heap) const { ZOMMemory_DestroyHeap(&heap); }
};
using HeapPtr = std::unique_ptr<ZOMAllocator, HeapDeleter>;

inline ZOMHeapOptions heapOptions(uint32_t kind, uint64_t initialSize, uint64_t growthSize = 0) {
  ZOMHeapOptions options{};
  options.heapKind = kind;
  options.initialSize = initialSize;
  options.growthSize = growthSize;
  options.noGrowthFlag = growthSize == 0 ? 1 : 0;
  return options;
}

inline ZOMHeapOptions debugOptions(ZOMHeapOptions options, ZOMOutput* report, uint32_t guard = 1) {
  options.debugFlag = 1;
  options.guardFlag = guard;
  options.reportStream = report;
  return options;
}

// One heap configuration of a parameterized test, named after what it shows.
struct HeapShape {
  const char* name;
  uint32_t kind;
  uint32_t debug;  // debug mode with guard bytes
  uint32_t lock;
  uint64_t growth;  // ordered heap: 0 never grows
};

inline void PrintTo(const HeapShape& shape, std::ostream* out) { *out << shape.name; }

inline ZOMHeapOptions shapeOptions(const HeapShape& shape, uint64_t initialSize,
                                   ZOMOutput* report) {
  ZOMHeapOptions options = heapOptions(shape.kind, initialSize, shape.growth);
  options.debugFlag = shape.debug;
  options.guardFlag = shape.debug;
  options.lockFlag = shape.lock;
  options.reportStream = report;
  return options;
}

// The text copies of the allocation hooks, from heap: an 8-bit text cut to its length and a 32-bit
// one, each terminated. Both copies are freed again.
inline void expectTextCopies(ZOMAllocator* heap) {
  char* text = ZOMMemory_CopyText(heap, "abcdef", 3);
  ASSERT_NE(text, nullptr);
  EXPECT_STREQ(text, "abc");
  const uint32_t wide[] = {0x41, 0x1F600};
  uint32_t* copy = ZOMMemory_CopyText32(heap, wide, 2);
  ASSERT_NE(copy, nullptr);
  EXPECT_EQ(copy[1], 0x1F600u);
  EXPECT_EQ(copy[2], 0u);
  ZOMMemory_Free(heap, text);
  ZOMMemory_Free(heap, copy);
}

// One block a heap handed out, as its diagnostics walk reports it.
struct HeapBlock {
  uintptr_t pointer;
  uint64_t size;
  bool handedOut;
  bool operator==(const HeapBlock&) const = default;
};

inline void collectBlock(void* context, const void* pointer, uint64_t size, uint32_t handedOut) {
  static_cast<std::vector<HeapBlock>*>(context)->push_back(
      {reinterpret_cast<uintptr_t>(pointer), size, handedOut != 0});
}

// What a test holds of a heap: each live pointer with its length and the byte it was filled with.
class ShadowBlocks {
 public:
  void fill(void* pointer, uint64_t length, uint8_t value) {
    if (length != 0) std::memset(pointer, value, length);
    blocks_[pointer] = {length, value};
  }
  void forget(void* pointer) { blocks_.erase(pointer); }
  bool empty() const { return blocks_.empty(); }
  size_t size() const { return blocks_.size(); }
  uint64_t length(void* pointer) const { return blocks_.at(pointer).length; }
  uint8_t value(void* pointer) const { return blocks_.at(pointer).value; }
  void* at(size_t index) const { return std::next(blocks_.begin(), index)->first; }

  // Every block still holds its fill, and no two blocks overlap.
  ::testing::AssertionResult intact() {
    uintptr_t previousEnd = 0;
    for (const auto& [pointer, block] : blocks_) {
      const auto* bytes = static_cast<const uint8_t*>(pointer);
      const uintptr_t start = reinterpret_cast<uintptr_t>(pointer);
      if (start < previousEnd)
        return ::testing::AssertionFailure() << "blocks overlap at " << pointer;
      if (expected_.size() < block.length) expected_.resize(block.length);
      std::memset(expected_.data(), block.value, block.length);
      if (block.length != 0 && std::memcmp(bytes, expected_.data(), block.length) != 0) {
        return ::testing::AssertionFailure() << "contents of " << pointer << " changed";
      }
      previousEnd = start + block.length;
    }
    return ::testing::AssertionSuccess();
  }

 private:
  struct Block {
    uint64_t length;
    uint8_t value;
  };
  std::map<void*, Block> blocks_;
  std::vector<uint8_t> expected_;
};

// Allocates, reallocates and frees at random through the allocation hooks, checking after every
// step that every live block kept its contents and that the heap's own check passes. Requests the
// heap cannot serve are allowed to fail; what they leave must still be whole.
inline void randomWorkout(ZOMAllocator* heap, const std::function<ZOMStatus(ZOMAllocator*)>& check,
                          uint32_t seed, int steps, uint64_t largest) {
  std::mt19937 random(seed);
  ShadowBlocks shadow;
  auto pickSize = [&]() -> uint64_t {
    return random() % 8 == 0 ? random() % (largest + 1) : random() % 257;
  };
  auto pickBlock = [&]() { return shadow.at(random() % shadow.size()); };
  for (int step = 0; step < steps; ++step) {
    const uint32_t operation = random() % 10;
    const auto fill = static_cast<uint8_t>(random() % 255 + 1);
    if (operation < 4 || shadow.empty()) {
      const uint64_t size = pickSize();
      void* pointer = ZOMMemory_Malloc(heap, size);
      if (pointer != nullptr) {
        ASSERT_EQ(reinterpret_cast<uintptr_t>(pointer) % 8, 0u) << "step " << step;
        shadow.fill(pointer, size, fill);
      }
    } else if (operation == 4) {
      const uint64_t count = random() % 16 + 1;
      const uint64_t size = random() % 24 + 1;
      auto* pointer = static_cast<uint8_t*>(ZOMMemory_Calloc(heap, count, size));
      if (pointer != nullptr) {
        for (uint64_t i = 0; i < count * size; ++i) ASSERT_EQ(pointer[i], 0) << "step " << step;
        shadow.fill(pointer, count * size, fill);
      }
    } else if (operation < 7) {
      void* old = pickBlock();
      const uint64_t oldLength = shadow.length(old);
      const uint8_t oldValue = shadow.value(old);
      const uint64_t size = random() % 16 == 0 ? 0 : pickSize() + 1;
      auto* moved = static_cast<uint8_t*>(ZOMMemory_Realloc(heap, old, size));
      if (size == 0) {
        ASSERT_EQ(moved, nullptr) << "step " << step;
        shadow.forget(old);
      } else if (moved != nullptr) {
        for (uint64_t i = 0; i < std::min(oldLength, size); ++i) {
          ASSERT_EQ(moved[i], oldValue) << "step " << step << " byte " << i;
        }
        shadow.forget(old);
        shadow.fill(moved, size, fill);
      }
    } else {
      void* pointer = pickBlock();
      ZOMMemory_Free(heap, pointer);
      shadow.forget(pointer);
    }
    ASSERT_TRUE(shadow.intact()) << "step " << step;
    ASSERT_EQ(check(heap), ZOM_SUCCESS) << "step " << step;
  }
  while (!shadow.empty()) {
    void* pointer = shadow.at(0);
    ZOMMemory_Free(heap, pointer);
    shadow.forget(pointer);
    ASSERT_EQ(check(heap), ZOM_SUCCESS);
  }
}

}  // namespace zomtest

#endif  // TESTS_SUPPORT_ZOMHEAPTESTSUPPORT_H
