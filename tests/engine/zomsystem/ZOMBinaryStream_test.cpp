/*
 * Checks that each stream dispatcher passes its call to the matching slot of the function table,
 * together with the stream's self pointer. ProbeStream fills the table with functions that note
 * their slot number, and callEveryDispatcher calls all twenty in the same order, so that position
 * i in its results belongs to slot i + 1. One test runs this against the probe, the other against
 * a null stream. A new slot has to be added to the probe, the call list and the expected values
 * alike.
 */
#include "zomsystem/zombinarystream.h"

#include <gtest/gtest.h>

#include <vector>

#include "support/ZOMTestContext.h"

namespace {

constexpr ZOMStatus kNullStream = 0xC01B001F;

// A stream whose every slot records that it ran, with the object it was given and the first
// argument, and returns a result that names the slot.
struct ProbeStream {
  ZOMBinaryStream header{};
  std::vector<int> calls;
  std::vector<void*> selves;
  std::vector<uint64_t> firstArguments;

  static ProbeStream* of(void* self) { return static_cast<ProbeStream*>(self); }
  // Logs one call in three parallel vectors, where the same index means the same call. The result
  // is 0x100 plus the slot, so slot 5 returns 0x105 and a dispatcher that drops or replaces its
  // slot's result is noticed.
  static ZOMStatus note(void* self, int slot, uint64_t argument) {
    of(self)->calls.push_back(slot);
    of(self)->selves.push_back(self);
    of(self)->firstArguments.push_back(argument);
    return 0x100u + static_cast<ZOMStatus>(slot);
  }
  // Pointers are kept as numbers, so that one vector can hold them next to plain arguments such as
  // an origin.
  static uint64_t bits(const void* pointer) { return reinterpret_cast<uintptr_t>(pointer); }

  ProbeStream() {
    ZOMBinaryStream& s = header;
    // note casts self back to ProbeStream, so it must point to the whole probe.
    s.self = this;
    s.GetSize = [](void* self, uint64_t* a) { return note(self, 1, bits(a)); };
    s.GetPosition = [](void* self, uint64_t* a, uint64_t*) { return note(self, 2, bits(a)); };
    s.Seek = [](void* self, uint32_t origin, int64_t) { return note(self, 3, origin); };
    s.Flush = [](void* self) { return note(self, 4, 0); };
    s.Read = [](void* self, void* a, uint64_t, uint64_t*) { return note(self, 5, bits(a)); };
    s.ReadBytes = [](void* self, void* a, uint64_t, uint64_t*) { return note(self, 6, bits(a)); };
    s.ReadU16Array = [](void* self, uint16_t* a, uint64_t, uint64_t*) {
      return note(self, 7, bits(a));
    };
    s.ReadU32Array = [](void* self, uint32_t* a, uint64_t, uint64_t*) {
      return note(self, 8, bits(a));
    };
    s.Write = [](void* self, const void* a, uint64_t, uint64_t*) { return note(self, 9, bits(a)); };
    s.WriteBytes = [](void* self, const void* a, uint64_t, uint64_t*) {
      return note(self, 10, bits(a));
    };
    s.WriteU16Array = [](void* self, const uint16_t* a, uint64_t, uint64_t*) {
      return note(self, 11, bits(a));
    };
    s.WriteU32Array = [](void* self, const uint32_t* a, uint64_t, uint64_t*) {
      return note(self, 12, bits(a));
    };
    s.GetSwap = [](void* self, uint32_t* a) { return note(self, 13, bits(a)); };
    s.SetSwap = [](void* self, uint32_t a) { return note(self, 14, a); };
    s.SetByteOrder = [](void* self, uint32_t a) { return note(self, 15, a); };
    // This slot returns a state and not a status, which is why the lambda spells out its return
    // type.
    s.GetState = [](void* self) -> uint32_t { return note(self, 16, 0); };
    s.ReadBlock = [](void* self, ZOMStreamBlock* a) { return note(self, 17, bits(a)); };
    s.WriteBlock = [](void* self, ZOMStreamBlock* a, uint32_t) { return note(self, 18, bits(a)); };
    s.CopyTo = [](void* self, ZOMBinaryStream* a, uint64_t, uint64_t*) {
      return note(self, 19, bits(a));
    };
    s.ProcessRange = [](void* self, uint64_t a, uint64_t, uint64_t, ZOMStreamBlockFn, void*) {
      return note(self, 20, a);
    };
  }
};

// Calls every dispatcher once, slot order, with a recognisable first argument.
std::vector<ZOMStatus> callEveryDispatcher(ZOMBinaryStream* stream, void* marker) {
  // One address serves as each pointer type. The probe only records it and never reads through it,
  // and a null stream must fail before using it.
  auto* u16 = static_cast<uint16_t*>(marker);
  auto* u32 = static_cast<uint32_t*>(marker);
  auto* u64 = static_cast<uint64_t*>(marker);
  auto* block = static_cast<ZOMStreamBlock*>(marker);
  uint64_t count = 0;
  // The elements of a braced list are evaluated from left to right, unlike function arguments, so
  // the calls are certain to run in slot order.
  return {
      ZOMBinaryStream_GetSize(stream, u64),
      ZOMBinaryStream_GetPosition(stream, u64, nullptr),
      ZOMBinaryStream_Seek(stream, 2, -1),
      ZOMBinaryStream_Flush(stream),
      ZOMBinaryStream_Read(stream, marker, 1, &count),
      ZOMBinaryStream_ReadBytes(stream, marker, 1, &count),
      ZOMBinaryStream_ReadU16Array(stream, u16, 1, &count),
      ZOMBinaryStream_ReadU32Array(stream, u32, 1, &count),
      ZOMBinaryStream_Write(stream, marker, 1, &count),
      ZOMBinaryStream_WriteBytes(stream, marker, 1, &count),
      ZOMBinaryStream_WriteU16Array(stream, u16, 1, &count),
      ZOMBinaryStream_WriteU32Array(stream, u32, 1, &count),
      ZOMBinaryStream_GetSwap(stream, u32),
      ZOMBinaryStream_SetSwap(stream, 14),
      ZOMBinaryStream_SetByteOrder(stream, 15),
      ZOMBinaryStream_GetState(stream),
      ZOMBinaryStream_ReadBlock(stream, block),
      ZOMBinaryStream_WriteBlock(stream, block, 1),
      ZOMBinaryStream_CopyTo(stream, static_cast<ZOMBinaryStream*>(marker), 1, &count),
      ZOMBinaryStream_ProcessRange(stream, 20, 1, 1, nullptr, nullptr),
  };
}

TEST(ZOMBinaryStream, EachDispatcherCallsItsSlotWithTheSelfPointer) {
  ProbeStream probe;
  // Aligned and large enough for the types that the marker is cast to.
  alignas(8) unsigned char marker[sizeof(ZOMStreamBlock) + sizeof(ZOMBinaryStream)] = {};
  const std::vector<ZOMStatus> results = callEveryDispatcher(&probe.header, marker);
  ASSERT_EQ(probe.calls.size(), 20u);
  const uint64_t m = ProbeStream::bits(marker);
  // m stands where the first argument is a pointer. 2 is the seek origin, 14, 15 and 20 are the
  // plain values passed to those slots, and the two zeros belong to Flush and GetState, which take
  // no argument.
  const std::vector<uint64_t> firstArguments = {m, m, 2, 0,  m,  m, m, m, m, m,
                                                m, m, m, 14, 15, 0, m, m, m, 20};
  for (int slot = 1; slot <= 20; ++slot) {
    const size_t i = static_cast<size_t>(slot - 1);
    EXPECT_EQ(probe.calls[i], slot);
    EXPECT_EQ(probe.selves[i], &probe) << "slot " << slot;
    EXPECT_EQ(results[i], 0x100u + static_cast<ZOMStatus>(slot)) << "slot " << slot;
    EXPECT_EQ(probe.firstArguments[i], firstArguments[i]) << "slot " << slot;
  }
}

TEST(ZOMBinaryStream, NullStreamIsRecordedByEveryDispatcherButGetState) {
  // The context has to exist before the calls, or their errors would not be collected here.
  zomtest::RecordingContext context;
  alignas(8) unsigned char marker[sizeof(ZOMStreamBlock) + sizeof(ZOMBinaryStream)] = {};
  const std::vector<ZOMStatus> results = callEveryDispatcher(nullptr, marker);
  for (size_t i = 0; i < results.size(); ++i) {
    // Index 15 is slot 16, GetState. It has no status to return, so it answers 0 and records
    // nothing, which leaves 19 errors from 20 calls.
    EXPECT_EQ(results[i], i == 15 ? 0u : kNullStream) << "slot " << i + 1;
  }
  ASSERT_EQ(context.errors().entries().size(), 19u);
  for (const zomtest::RecordedError& entry : context.errors().entries()) {
    EXPECT_EQ(entry.code, kNullStream);
    // Compared as exact text, relative prefix included, so moving the source file means changing
    // this line.
    EXPECT_EQ(entry.sourceFile, "../../../source/zomsystem/zombinarystream.c");
  }
}

}  // namespace
