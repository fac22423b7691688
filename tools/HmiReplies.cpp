/*
 * Turns a service reply packet into one line of text. isReply checks the length and the two
 * leading words of the header. describeReply then takes the reply id from the header, finds the
 * row with that id in a table and hands the rest of the packet to that row's decoder, which parses
 * a protobuf message and passes it to a show function. describeReply checks no length itself, so a
 * caller has to run isReply first. The table is built once and not changed afterwards.
 */
#include "HmiReplies.h"

#include <cstdio>
#include <vector>

#include "DSIAsiaInputListener.pb.h"
#include "HmiProtocol.h"

namespace console {
namespace {

std::string number(int32_t value) { return std::to_string(value); }
std::string flag(bool value) { return value ? "true" : "false"; }

// One row of the reply table. `fields` is a plain function pointer, so each message type needs a
// function with this exact signature, which decodeAs supplies.
struct ReplyDecoder {
  uint32_t replyId;
  const char* name;
  // The fields as text, or nothing when the payload does not decode.
  std::optional<std::string> (*fields)(std::string_view payload);
};

// The show function is a template argument rather than a call argument, so every instantiation has
// the same type, taking only the payload, and fits ReplyDecoder::fields. A new reply needs a show
// function and a table row, not another parser.
template <class Message, std::string (*kShow)(const Message&)>
std::optional<std::string> decodeAs(std::string_view payload) {
  Message message;
  // ParseFromArray takes its size as an int, hence the cast. It returns false on malformed data,
  // and the half-filled message is then dropped unshown.
  if (!message.ParseFromArray(payload.data(), static_cast<int>(payload.size()))) {
    return std::nullopt;
  }
  return kShow(message);
}

std::string showInitialized(const proto1::initialized& m) { return "result=" + number(m.result()); }

// Protobuf's C++ accessors are in lower case, so dbversion() belongs to the label dBVersion.
std::string showVersionInfo(const proto1::getVersionInfo& m) {
  return "version=" + quoted(m.version()) + " dBVersion=" + quoted(m.dbversion());
}

std::string showBuiltCandidates(const proto1::builtCandidates& m) {
  return "count=" + number(m.count());
}

std::string showSpelling(const proto1::getSpelling& m) {
  return "spelling=" + quoted(m.spelling());
}

// The count comes before the list, so an empty reply still reads clearly: "candidates=0 []".
// Quoting each entry keeps a candidate that contains a comma or a bracket apart from the list's
// own punctuation.
std::string showCandidates(const proto1::getCandidates& m) {
  std::string text = "candidates=" + std::to_string(m.candidates_size()) + " [";
  for (int i = 0; i < m.candidates_size(); ++i) {
    if (i > 0) text += ", ";
    text += quoted(m.candidates(i));
  }
  return text + "]";
}

std::string showSelected(const proto1::selectedCandidate& m) {
  return "index=" + number(m.index()) + " result=" + number(m.result());
}

std::string showErrorStatus(const proto1::indicateErrorStatus& m) {
  return "errorStatus=" + number(m.errorstatus());
}

std::string showIntParameter(const proto1::getIntParameter& m) {
  return "parameter=" + number(m.parameter()) + " value=" + number(m.value());
}

std::string showBooleanParameter(const proto1::getBooleanParameter& m) {
  return "parameter=" + number(m.parameter()) + " value=" + flag(m.value());
}

std::string showSetIntResult(const proto1::setIntParameterResult& m) {
  return "parameter=" + number(m.parameter()) + " value=" + number(m.value()) +
         " result=" + number(m.result());
}

std::string showSetBooleanResult(const proto1::setBooleanParameterResult& m) {
  return "parameter=" + number(m.parameter()) + " value=" + flag(m.value()) +
         " result=" + number(m.result());
}

std::string showDatabasesResult(const proto1::setAdditionalWordDatabasesResult& m) {
  return "result=" + number(m.result());
}

std::string showUserDatabaseResult(const proto1::setUserDatabaseStateResult& m) {
  return "databaseId=" + number(m.databaseid()) + " databaseState=" + number(m.databasestate()) +
         " result=" + number(m.result());
}

std::string showResetResult(const proto1::resetToFactorySettingsResult& m) {
  return "result=" + number(m.result());
}

// The table is a function-local static: built on the first call and shared by later ones, so the
// returned reference stays valid. Each row must pair a reply id with the message type of that
// reply, since the compiler cannot check that the two belong together.
const std::vector<ReplyDecoder>& replyDecoders() {
  using namespace proto1;
  static const std::vector<ReplyDecoder> decoders = {
      {hmi::kInitialized, "initialized", decodeAs<initialized, showInitialized>},
      {hmi::kVersionInfo, "getVersionInfo", decodeAs<getVersionInfo, showVersionInfo>},
      {hmi::kBuiltCandidates, "builtCandidates", decodeAs<builtCandidates, showBuiltCandidates>},
      {hmi::kSpelling, "getSpelling", decodeAs<getSpelling, showSpelling>},
      {hmi::kCandidates, "getCandidates", decodeAs<getCandidates, showCandidates>},
      {hmi::kIntParameter, "getIntParameter", decodeAs<getIntParameter, showIntParameter>},
      {hmi::kBooleanParameter, "getBooleanParameter",
       decodeAs<getBooleanParameter, showBooleanParameter>},
      {hmi::kSetBooleanParameterResult, "setBooleanParameterResult",
       decodeAs<setBooleanParameterResult, showSetBooleanResult>},
      {hmi::kSetIntParameterResult, "setIntParameterResult",
       decodeAs<setIntParameterResult, showSetIntResult>},
      {hmi::kSelectedCandidate, "selectedCandidate", decodeAs<selectedCandidate, showSelected>},
      {hmi::kSetAdditionalWordDatabasesResult, "setAdditionalWordDatabasesResult",
       decodeAs<setAdditionalWordDatabasesResult, showDatabasesResult>},
      {hmi::kSetUserDatabaseStateResult, "setUserDatabaseStateResult",
       decodeAs<setUserDatabaseStateResult, showUserDatabaseResult>},
      {hmi::kResetToFactorySettingsResult, "resetToFactorySettingsResult",
       decodeAs<resetToFactorySettingsResult, showResetResult>},
      {hmi::kErrorStatus, "indicateErrorStatus", decodeAs<indicateErrorStatus, showErrorStatus>},
  };
  return decoders;
}

// Reads four bytes with no length check of its own, so the caller must know that offset + 4 lies
// within the packet.
uint32_t wordAt(std::string_view packet, size_t offset) {
  return hmi::readLe32(reinterpret_cast<const unsigned char*>(packet.data()) + offset);
}

}  // namespace

// The length is tested first, and && stops there for a short packet, so wordAt is not reached
// unless a whole header is present.
bool isReply(std::string_view packet) {
  return packet.size() >= static_cast<size_t>(hmi::kHeaderSize) &&
         wordAt(packet, 0) == hmi::kReplyMagic && wordAt(packet, 4) == 0;
}

// The packet must hold at least a full header. A packet of exactly kHeaderSize bytes gives an
// empty payload, which goes to the decoder like any other.
std::string describeReply(std::string_view packet) {
  const uint32_t replyId = wordAt(packet, hmi::kRequestIdOffset);
  const std::string_view payload = packet.substr(hmi::kHeaderSize);
  for (const ReplyDecoder& decoder : replyDecoders()) {
    if (decoder.replyId != replyId) continue;
    const std::string head = std::string(decoder.name) + " (" + std::to_string(replyId) + "): ";
    const auto fields = decoder.fields(payload);
    return head + (fields ? *fields : "payload does not decode");
  }
  return "unknown reply " + std::to_string(replyId);
}

// The loop variable is unsigned so that UTF-8 bytes from 0x80 up are not taken for negative
// numbers, which would pass the c < 0x20 test and be escaped. A newline becomes \x0a, while the
// three bytes of a Chinese character go through unchanged.
std::string quoted(std::string_view text) {
  std::string out = "\"";
  for (unsigned char c : text) {
    if (c == '"' || c == '\\') {
      out += '\\';
      out += static_cast<char>(c);
    } else if (c < 0x20 || c == 0x7F) {
      // Five chars hold the backslash, the x, two hex digits and the terminating null.
      char code[5];
      std::snprintf(code, sizeof code, "\\x%02x", c);
      out += code;
    } else {
      out += static_cast<char>(c);
    }
  }
  return out + "\"";
}

}  // namespace console
