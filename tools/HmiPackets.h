// Building and showing HMI packets for the console: hex text, request headers, and a table of
// decoders that turn a known packet into one readable line.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace console {

inline constexpr unsigned short kServiceAppId = 1010;
inline constexpr unsigned short kConsoleAppId = 15;  // the console speaks as the HMI
inline constexpr size_t kHeaderSize = 12;

// Bytes from hex words: "28 23", "2823" and "0x28" all work. Nothing when a word is not whole
// pairs of hex digits.
std::optional<std::string> parseHexBytes(const std::vector<std::string>& words);

// "28 23 00 ...", sixteen bytes a line, each line after the first starting with `indent`; at
// most `limit` bytes, then a note of how many were left out.
std::string hexDump(std::string_view bytes, const std::string& indent, size_t limit = 256);

// A request: eight bytes the service does not read, the request id (little-endian), the payload.
std::string requestPacket(int32_t requestId, std::string_view payload);

// The 32-bit little-endian number at `offset`; nothing when the packet is too short.
std::optional<int32_t> readInt32(std::string_view bytes, size_t offset);

// A packet the console knows, described on one line.
struct PacketDecoder {
  const char* name;
  bool (*matches)(std::string_view packet);
  std::string (*describe)(std::string_view packet);
};

// The decoders, tried in order; the first that matches describes the packet.
const std::vector<PacketDecoder>& packetDecoders();
std::optional<std::string> describePacket(std::string_view packet);

}  // namespace console
