// The numbers of the HMI protocol: request ids (header offset 8 of a request packet), reply ids
// (header offset 8 of a reply packet) and the reply packet's bounds.
//
// Reply packet, numbers little-endian:
//   offset 0   u32  kReplyMagic (3001)
//   offset 4   u32  0
//   offset 8   u32  reply id
//   offset 12  the serialised proto1 message, at most kMaxReplyPayload bytes
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace hmi {

enum RequestId : int32_t {
  kInitialize = 1000,
  kAddSymbol = 1001,
  kRemoveSymbol = 1003,
  kRemoveAllSymbols = 1004,
  kClear = 1005,
  kBuildCandidates = 1006,
  kGetSpelling = 1007,
  kGetCandidates = 1008,
  kSelectCandidate = 1009,
  kSetBooleanParameter = 1015,
  kSetIntParameter = 1016,
  kGetBooleanParameter = 1017,
  kGetIntParameter = 1018,
  kGetVersionInfo = 1019,
  kSetStringParameter = 1020,
  kGetStringParameter = 1021,
  kSetPredictionContext = 1022,
  kClearPredictionContext = 1023,
  kSetAdditionalWordDatabases = 1024,
  kAddUserDefinedEntry = 1025,
  kSetUserDatabaseState = 1026,
  kResetToFactorySettings = 1027,
  kGetSegmentation = 1028,
  kClearNotification = 9998,
  kSetNotification = 9999,
};

enum ReplyId : uint32_t {
  kInitialized = 2000,
  kVersionInfo = 2001,
  kBuiltCandidates = 2002,
  kSpelling = 2003,
  kCandidates = 2004,
  kIntParameter = 2007,
  kBooleanParameter = 2008,
  kSetBooleanParameterResult = 2009,
  kSetIntParameterResult = 2010,
  kSelectedCandidate = 2014,
  kSetAdditionalWordDatabasesResult = 2015,
  kSetUserDatabaseStateResult = 2016,
  kResetToFactorySettingsResult = 2017,
  kErrorStatus = 3000,
};

inline constexpr int kHeaderSize = 12;
inline constexpr int kRequestIdOffset = 8;
inline constexpr uint32_t kReplyMagic = 3001;
// The HMI's receive buffer holds 26,624 bytes: the header and this much payload.
inline constexpr int kMaxReplyPayload = 26612;

inline uint32_t readLe32(const unsigned char* bytes) {
  return uint32_t{bytes[0]} | uint32_t{bytes[1]} << 8 | uint32_t{bytes[2]} << 16 |
         uint32_t{bytes[3]} << 24;
}

inline void writeLe32(unsigned char* bytes, uint32_t value) {
  for (int i = 0; i < 4; ++i) bytes[i] = static_cast<unsigned char>(value >> (8 * i));
}

// A request packet as the HMI builds it: eight bytes the service does not read, the request id,
// then the serialised request.
inline std::string requestPacket(int32_t requestId, std::string_view payload) {
  std::string packet(kHeaderSize, '\0');
  writeLe32(reinterpret_cast<unsigned char*>(packet.data()) + kRequestIdOffset,
            static_cast<uint32_t>(requestId));
  return packet.append(payload);
}

// The 12-byte header of a reply packet: {kReplyMagic, 0, reply id}.
inline std::string replyHeader(uint32_t replyId) {
  std::string header(kHeaderSize, '\0');
  auto* bytes = reinterpret_cast<unsigned char*>(header.data());
  writeLe32(bytes, kReplyMagic);
  writeLe32(bytes + kRequestIdOffset, replyId);
  return header;
}

}  // namespace hmi
