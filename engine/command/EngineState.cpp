/*
 * Holds the state word in one atomic, where setting and clearing bits are single read-modify-write
 * steps, so concurrent switches of different bits both survive.
 */
#include "engine/command/EngineState.h"

#include <atomic>

namespace {

std::atomic<uint32_t> gEngineState{0};

}  // namespace

uint32_t engineState() { return gEngineState.load(std::memory_order_acquire); }

void setEngineStateBits(uint32_t bits) { gEngineState.fetch_or(bits, std::memory_order_acq_rel); }

void clearEngineStateBits(uint32_t bits) {
  gEngineState.fetch_and(~bits, std::memory_order_acq_rel);
}

void resetEngineState() { gEngineState.store(0, std::memory_order_release); }
