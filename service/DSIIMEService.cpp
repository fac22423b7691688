/*
 * Builds the replies to the HMI. A sender logs its values, fills a proto1 message and passes it to
 * sendMessage with the matching reply id; sendMessage serialises it and calls send_to_dsiService,
 * which checks the size, puts the header in front and sends the packet through the Mediator's
 * endpoint. Nothing reports back whether a reply went out, so callers cannot tell a dropped reply
 * from a sent one. The candidate list is trimmed to the size limit, while an oversized reply of
 * another kind is dropped whole.
 */
#include "DSIIMEService.h"

#include <google/protobuf/io/coded_stream.h>

#include <cassert>
#include <cstddef>
#include <string>

#include "DSIAsiaInputListener.pb.h"
#include "HmiProtocol.h"
#include "IMEKIPC.h"
#include "LogText.h"
#include "ServiceLog.h"

static constexpr char kImeLogFile[] = "DSIIMEService";

namespace {

// Serialises `message` into a buffer of exactly its size and sends it as reply `replyId`.
template <class Message>
void sendMessage(const Message& message, hmi::ReplyId replyId) {
  const size_t size = message.ByteSizeLong();
  std::vector<char> payload(size);
  // A message that encodes to no bytes has size 0, and data() may then be null; send_to_dsiService
  // accepts a null payload for length 0.
  message.SerializeToArray(payload.data(), static_cast<int>(size));
  send_to_dsiService(payload.data(), static_cast<int>(size), replyId);
}

// Bytes that one more element of a repeated string field adds to the message: the one-byte tag
// of field 1, the length varint and the text.
size_t repeatedStringFieldSize(const std::string& text) {
  // A 3-byte character costs 1 + 1 + 3 = 5 bytes; a 200-byte text needs a two-byte varint and
  // costs 1 + 2 + 200 = 203.
  return 1 + google::protobuf::io::CodedOutputStream::VarintSize64(text.size()) + text.size();
}

}  // namespace

void send_to_dsiService(const char* payload, int length, unsigned int replyId) {
  IME_LOG_DEBUG("[IME-ASIA]send_to_dsiService :%d, a_size :%d ", replyId, length);
  // This has to come before the append below: a negative length cast to size_t would become huge.
  if (length < 0 || length > hmi::kMaxReplyPayload || (length > 0 && payload == nullptr)) {
    IME_LOG_ERROR("[IME-ASIA]send_to_dsiService dropped reply %u: payload size %d does not fit",
                  replyId, length);
    return;
  }
  // Header and payload share one buffer, so a single send carries both, and the size given to the
  // endpoint includes the header.
  std::string packet = hmi::replyHeader(replyId);
  if (length > 0) packet.append(payload, static_cast<size_t>(length));
  const int packetSize = static_cast<int>(packet.size());

  frame::Frame* endpoint = Mediator::getInstance()->getFrame();
  if (endpoint == nullptr) return;
  IME_LOG_DEBUG("[IME-ASIA]send_to_dsiService :%d", replyId);
  endpoint->send(kHmiAppId, static_cast<unsigned int>(packetSize), packet.data());
}

// DSIAsiaInputInitialize passes the IME code as it is, whereas the other result replies are given
// 0 or 1.
void send_initialized(int result) {
  IME_LOG_DEBUG("[IME-ASIA]send_initialized :%d", result);
  proto1::initialized message;
  message.set_result(result);
  sendMessage(message, hmi::kInitialized);
  IME_LOG_DEBUG("[IME-ASIA]send_initialized :%d", result);
}

void send_getVersionInfo(const std::string& version, const std::string& dbVersion) {
  IME_LOG_DEBUG("[IME-ASIA]send_getVersionInfo :%s", version.c_str());
  IME_LOG_DEBUG("[IME-ASIA]send_getVersionInfo :%s", version.c_str());
  proto1::getVersionInfo message;
  message.set_version(version);
  message.set_dbversion(dbVersion);
  sendMessage(message, hmi::kVersionInfo);
}

// The message is given no result code, so the HMI sees just the count, also after a failed build.
void send_builtCandidates(int count) {
  IME_LOG_DEBUG("[IME-ASIA]send_builtCandidates :%d", count);
  proto1::builtCandidates message;
  message.set_count(count);
  sendMessage(message, hmi::kBuiltCandidates);
}

void send_getSpelling(const std::string& text) {
  IME_LOG_DEBUG("[IME-ASIA]send_getSpelling :%s", logText(text).c_str());
  IME_LOG_DEBUG("[IME-ASIA]send_getSpelling :%s", logText(text).c_str());
  proto1::getSpelling message;
  message.set_spelling(text);
  sendMessage(message, hmi::kSpelling);
}

// Candidates are added while the payload stays within hmi::kMaxReplyPayload: the size is kept
// up to date as each one is added, so the candidate that would pass the limit is left out
// instead of overrunning the HMI's buffer.
void send_getCandidates(const std::vector<std::string>& list, int count) {
  proto1::getCandidates message;
  std::string shown;
  int added = 0;
  size_t size = 0;
  for (const std::string& candidate : list) {
    // A count of zero or less stops here at once, and the reply goes out with an empty list.
    if (added >= count) break;
    const size_t grown = size + repeatedStringFieldSize(candidate);
    if (grown > static_cast<size_t>(hmi::kMaxReplyPayload)) {
      IME_LOG_WARNING("[IME-ASIA][IME-CALL] ########### data->ByteSize() :%lu, count=%d",
                      static_cast<unsigned long>(size), added);
      // Stopping instead of skipping keeps the sent candidates an unbroken prefix of the list, so
      // their positions match those in the list.
      break;
    }
    message.add_candidates(candidate);
    size = grown;
    ++added;
    shown += logText(candidate);
    shown += ',';
  }
  // Catches a message definition that no longer matches repeatedStringFieldSize, such as a field
  // number above 15, whose tag takes two bytes. The check is gone in builds with NDEBUG.
  assert(message.ByteSizeLong() == size);
  IME_LOG_DEBUG("[IME-ASIA][IME-CALL]print_cands_32 i:%d, count:%d, list:%s", added, count,
                shown.c_str());
  sendMessage(message, hmi::kCandidates);
}

// No result is set here: a failed get reaches the HMI through the error notification sent before
// this reply.
void send_getIntParameter(int parameter, int value) {
  IME_LOG_DEBUG("[IME-ASIA]send_getIntParameter :%d,%d", parameter, value);
  proto1::getIntParameter message;
  message.set_parameter(parameter);
  message.set_value(value);
  sendMessage(message, hmi::kIntParameter);
}

void send_getBooleanParameter(int parameter, bool value) {
  IME_LOG_DEBUG("[IME-ASIA]send_getBooleanParameter :%d,%d", parameter, value ? 1 : 0);
  proto1::getBooleanParameter message;
  message.set_parameter(parameter);
  message.set_value(value);
  sendMessage(message, hmi::kBooleanParameter);
}

// Parameter and value are echoed so the HMI can tell which request the result belongs to; the
// value is the requested one, also when the set failed.
void send_setBooleanParameterResult(int parameter, bool value, int result) {
  IME_LOG_DEBUG("[IME-ASIA]send_setBooleanParameterResult :%d,%d,%d", parameter, value ? 1 : 0,
                result);
  IME_LOG_DEBUG("[IME-ASIA]send_setBooleanParameterResult :%d", result);
  proto1::setBooleanParameterResult message;
  message.set_parameter(parameter);
  message.set_value(value);
  message.set_result(result);
  sendMessage(message, hmi::kSetBooleanParameterResult);
}

void send_setIntParameterResult(int parameter, int value, int result) {
  IME_LOG_DEBUG("[IME-ASIA]send_setIntParameterResult :%d", result);
  proto1::setIntParameterResult message;
  message.set_parameter(parameter);
  message.set_value(value);
  message.set_result(result);
  sendMessage(message, hmi::kSetIntParameterResult);
}

void send_selectedCandidate(int index, int result) {
  IME_LOG_DEBUG("[IME-ASIA]send_selectedCandidate :%d", result);
  proto1::selectedCandidate message;
  message.set_index(index);
  message.set_result(result);
  sendMessage(message, hmi::kSelectedCandidate);
}

// An empty database list is answered with result 1 as well, without an IME call behind it.
void send_setAdditionalWordDatabasesResult(int result) {
  IME_LOG_DEBUG("[IME-ASIA]setAdditionalWordDatabasesResult :%d", result);
  IME_LOG_DEBUG("[IME-ASIA]send_setAdditionalWordDatabasesResult :%d", result);
  proto1::setAdditionalWordDatabasesResult message;
  message.set_result(result);
  sendMessage(message, hmi::kSetAdditionalWordDatabasesResult);
}

void send_setUserDatabaseStateResult(int databaseId, int databaseState, int result) {
  IME_LOG_DEBUG("[IME-ASIA]setUserDatabaseStateResult :%d", result);
  proto1::setUserDatabaseStateResult message;
  message.set_databaseid(databaseId);
  message.set_databasestate(databaseState);
  message.set_result(result);
  sendMessage(message, hmi::kSetUserDatabaseStateResult);
}

void send_resetToFactorySettingsResult(int result) {
  IME_LOG_DEBUG("[IME-ASIA]send_resetToFactorySettingsResult :%d", result);
  IME_LOG_DEBUG("[IME-ASIA]send_resetToFactorySettingsResult :%d", result);
  proto1::resetToFactorySettingsResult message;
  message.set_result(result);
  sendMessage(message, hmi::kResetToFactorySettingsResult);
}

// Expects a status already translated by DSIAsiaInputMapErrorStatus, not a raw IME code.
void send_updateIndicateErrorStatus(int errorStatus) {
  IME_LOG_DEBUG("[IME-ASIA]send_updateIndicateErrorStatus :%d", errorStatus);
  IME_LOG_DEBUG("[IME-ASIA]send_updateIndicateErrorStatus :%d", errorStatus);
  proto1::indicateErrorStatus message;
  message.set_errorstatus(errorStatus);
  sendMessage(message, hmi::kErrorStatus);
}
