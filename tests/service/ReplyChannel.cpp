/*
 * Turns the service's asynchronous sends into a plain return value. A request handler or a
 * caller's function runs on the calling thread, then drain() sends a unique marker from the same
 * service endpoint and collects what the HMI endpoint recorded up to that marker. The HMI record
 * only grows, so consumed_ remembers where the next exchange starts, and replies() adds header
 * checks on top.
 */
#include "ReplyChannel.h"

#include <gtest/gtest.h>

#include <cstdio>

#include "FromHMI.h"
#include "HmiProtocol.h"
#include "IMEKIPC.h"
#include "support/RecordingEndpoint.h"
#include "support/TempDir.h"

namespace test {

namespace {

// A packet no reply can be: reply packets start with 3001.
std::string markerPacket(uint32_t sequence) {
  // Eight bytes: four of 0xFF, then the sequence in little-endian, so marker 1 is FF FF FF FF 01
  // 00 00 00. The sequence keeps each marker distinct from earlier ones.
  std::string packet(8, '\xFF');
  hmi::writeLe32(reinterpret_cast<unsigned char*>(packet.data()) + 4, sequence);
  return packet;
}

}  // namespace

// Members are built top to bottom: the directory, then the variable that names it, then the
// endpoints that depend on it.
struct ReplyChannel::Endpoints {
  TempDir dir;
  ScopedEnv ipcDir{"IME_IPC_DIR", (dir.path() / "ipc").string()};
  RecordingEndpoint service{kImeAppId};
  RecordingEndpoint hmi{kHmiAppId};
};

ReplyChannel::ReplyChannel() : endpoints_(std::make_unique<Endpoints>()) {
  endpoints_->hmi.run();
  // The mediator is handed a plain pointer into endpoints_, so the endpoint must live as long as
  // anything may send through it; the static in instance() provides that.
  Mediator::getInstance()->setFrame(&endpoints_->service);
}

// Defined here because unique_ptr needs the complete Endpoints type to delete it, and the header
// only declares it.
ReplyChannel::~ReplyChannel() = default;

ReplyChannel& ReplyChannel::instance() {
  static ReplyChannel channel;
  return channel;
}

// Datagrams from one socket arrive in the order they were sent, so everything received before
// the marker is what the request sent.
std::vector<std::string> ReplyChannel::drain() {
  const std::string marker = markerPacket(++markers_);
  std::string bytes = marker;
  EXPECT_GT(endpoints_->service.send(kHmiAppId, bytes.size(), bytes.data()), 0);
  std::vector<std::string> sent;
  // With consumed_ at 0 and two replies sent, the marker sits at index 2, the replies at 0 and 1
  // are returned, and consumed_ becomes 3, past the marker.
  for (size_t next = consumed_;; ++next) {
    if (!endpoints_->hmi.waitForPackets(next + 1)) {
      ADD_FAILURE() << "the marker packet never arrived";
      return sent;
    }
    const std::string packet = endpoints_->hmi.packets()[next].bytes;
    if (packet == marker) {
      consumed_ = next + 1;
      return sent;
    }
    sent.push_back(packet);
  }
}

std::vector<std::string> ReplyChannel::exchange(std::string packet) {
  // The handler takes the pointer to the whole packet but the length of the payload alone.
  DSIAsiaInputHandler(packet.data(), static_cast<int>(packet.size()) - hmi::kHeaderSize);
  return drain();
}

std::vector<std::string> ReplyChannel::collect(const std::function<void()>& send) {
  send();
  return drain();
}

std::vector<Reply> ReplyChannel::replies(std::string packet) {
  std::vector<Reply> replies;
  for (const std::string& sent : exchange(std::move(packet))) {
    if (sent.size() < static_cast<size_t>(hmi::kHeaderSize)) {
      ADD_FAILURE() << "a reply of " << sent.size() << " bytes";
      continue;
    }
    const auto* header = reinterpret_cast<const unsigned char*>(sent.data());
    EXPECT_EQ(hmi::readLe32(header), hmi::kReplyMagic);
    EXPECT_EQ(hmi::readLe32(header + 4), 0u);
    replies.push_back(
        {hmi::readLe32(header + hmi::kRequestIdOffset), sent.substr(hmi::kHeaderSize)});
  }
  return replies;
}

std::string printable(const std::vector<Reply>& replies) {
  std::string text;
  for (const Reply& reply : replies) {
    text += "{" + std::to_string(reply.id) + ":";
    // Reading bytes as unsigned keeps 0xFF from being sign-extended into a longer number; the
    // buffer holds exactly a space, two digits and the terminator. Id 5 with bytes 01 FF gives
    // "{5: 01 ff} ".
    for (unsigned char byte : reply.payload) {
      char hex[4];
      std::snprintf(hex, sizeof hex, " %02x", byte);
      text += hex;
    }
    text += "} ";
  }
  return text;
}

}  // namespace test
