/*
 * Converts between the console's text and the bytes of packets: hex words and request ids into
 * bytes, received bytes into a dump and, where a decoder knows them, a description. describePacket
 * asks the decoders in table order and the first match decides. Integers are built and read byte
 * by byte, lowest first, so the host's byte order does not matter.
 */
#include "HmiPackets.h"

#include <algorithm>
#include <cstdio>

#include "HmiReplies.h"

namespace console {
namespace {

constexpr int32_t kWelcomeId = 9000;
constexpr size_t kWelcomeSize = 20;

int hexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// Printable ASCII as is, everything else as \xNN.
std::string escaped(std::string_view text) {
  std::string out;
  for (unsigned char c : text) {
    // The quote and the backslash are escaped too, as the text is shown between quotes.
    if (c >= 0x20 && c < 0x7F && c != '"' && c != '\\') {
      out.push_back(static_cast<char>(c));
    } else {
      char code[5];
      std::snprintf(code, sizeof code, "\\x%02x", c);
      out += code;
    }
  }
  return out;
}

bool isWelcome(std::string_view packet) {
  return packet.size() == kWelcomeSize && readInt32(packet, 0) == kWelcomeId;
}

std::string describeWelcome(std::string_view packet) {
  std::string_view text = packet.substr(kHeaderSize);
  // Without a NUL, find gives npos and the text is kept whole.
  text = text.substr(0, text.find('\0'));
  return "startup " + std::to_string(kWelcomeId) + " \"" + escaped(text) + "\"";
}

}  // namespace

// "0x1F" and "ea03" give the bytes 1f ea 03. One bad word refuses the whole list, while an empty
// list gives an empty string, not a failure.
std::optional<std::string> parseHexBytes(const std::vector<std::string>& words) {
  std::string bytes;
  for (std::string_view word : words) {
    if (word.size() > 2 && word[0] == '0' && (word[1] == 'x' || word[1] == 'X')) {
      word.remove_prefix(2);
    }
    if (word.empty() || word.size() % 2 != 0) return std::nullopt;
    for (size_t i = 0; i < word.size(); i += 2) {
      const int high = hexDigit(word[i]);
      const int low = hexDigit(word[i + 1]);
      if (high < 0 || low < 0) return std::nullopt;
      bytes.push_back(static_cast<char>(high * 16 + low));
    }
  }
  return bytes;
}

std::string hexDump(std::string_view bytes, const std::string& indent, size_t limit) {
  std::string out;
  const size_t shown = std::min(bytes.size(), limit);
  for (size_t i = 0; i < shown; ++i) {
    // The break comes before bytes 16, 32 and so on, so the first line has no indent and the
    // caller supplies it.
    if (i > 0) out += (i % 16 == 0) ? "\n" + indent : " ";
    char byte[3];
    std::snprintf(byte, sizeof byte, "%02x", static_cast<unsigned char>(bytes[i]));
    out += byte;
  }
  if (shown < bytes.size()) {
    out += "\n" + indent + "... " + std::to_string(bytes.size() - shown) + " more bytes";
  }
  return out;
}

std::string requestPacket(int32_t requestId, std::string_view payload) {
  std::string packet(kHeaderSize, '\0');
  const auto id = static_cast<uint32_t>(requestId);
  // Bytes 8 to 11 hold the id: 1002, or 0x3EA, becomes ea 03 00 00. The rest of the header stays
  // zero.
  for (int i = 0; i < 4; ++i) packet[8 + i] = static_cast<char>((id >> (8 * i)) & 0xFF);
  packet.append(payload);
  return packet;
}

std::optional<int32_t> readInt32(std::string_view bytes, size_t offset) {
  if (bytes.size() < offset + 4) return std::nullopt;
  uint32_t value = 0;
  // The cast to unsigned char keeps a byte above 0x7F from being sign-extended over the higher
  // bits.
  for (int i = 3; i >= 0; --i) value = (value << 8) | static_cast<unsigned char>(bytes[offset + i]);
  return static_cast<int32_t>(value);
}

const std::vector<PacketDecoder>& packetDecoders() {
  static const std::vector<PacketDecoder> decoders = {
      {"startup", isWelcome, describeWelcome},
      {"reply", isReply, describeReply},
  };
  return decoders;
}

std::optional<std::string> describePacket(std::string_view packet) {
  for (const PacketDecoder& decoder : packetDecoders()) {
    if (decoder.matches(packet)) return decoder.describe(packet);
  }
  return std::nullopt;
}

}  // namespace console
