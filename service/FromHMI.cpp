// The request dispatcher and one handler per HMI request. A handler decodes its proto message
// from the bytes behind the header, calls the IME call layer, logs the outcome and, where the
// HMI expects one, answers through a reply sender. A failed set or get also sends the HMI an
// error notification ahead of the reply; a request whose message cannot be read gets that
// notification alone. Nothing is kept between requests.
#include "FromHMI.h"

#include <cstdint>
#include <exception>
#include <string>
#include <vector>

#include "DSIAsiaInput.pb.h"
#include "DSIIMEService.h"
#include "HmiProtocol.h"
#include "LogText.h"
#include "ServiceLog.h"
#include "ime_kj/IMECallKrj.h"
#include "ime_kj/ImeConstants.h"

static constexpr char kImeLogFile[] = "FromHMI";

namespace {

// Reads the request message behind the header into `message`. A message whose bytes do not
// decode is refused with the error notification and goes no further: fields guessed from a cut or
// garbled message would change the language, the input or the settings on the HMI's behalf.
template <class Message>
bool decode(const char* packet, int payloadLength, Message* message) {
  // payloadLength counts the bytes behind the header, so the pointer is moved past the header but
  // the length must not be reduced again.
  if (message->ParseFromArray(packet + hmi::kHeaderSize, payloadLength)) return true;
  IME_LOG_WARNING("[IME-ASIA]%s refused: its %d bytes do not decode",
                  message->GetTypeName().c_str(), payloadLength);
  DSIAsiaInputIndicateErrorStatus(ime::kFailed);
  return false;
}

// Reduces an IME code to the 0 or 1 used in result replies: -22 becomes 1. The cause itself
// travels in the error notification, where the handler sends one.
int resultFlag(int result) { return result == 0 ? 0 : 1; }

// Call it before the reply sender, so that the HMI learns the cause ahead of the result. Zero is
// success and sends nothing; any other value, positive ones included, sends a notification.
void notifyOnFailure(int result) {
  if (result != 0) DSIAsiaInputIndicateErrorStatus(result);
}

// Replies with the raw IME_Init code, not the 0 or 1 of resultFlag, and sends no separate
// notification when the call fails. A request that does not decode gets no initialized reply, just
// the notification from decode.
void DSIAsiaInputInitialize(const char* packet, int payloadLength) {
  proto::initialize request;
  if (!decode(packet, payloadLength, &request)) return;
  const int r = IME_Init(request.language());
  IME_LOG_AT(imeResultLevel(r, kImeLogInfo), "[IME-ASIA]DSIAsiaInputInitialize language %d ret %d",
             request.language(), r);
  send_initialized(r);
}

// Success gets no answer at all; a failed call shows up at the HMI as an error notification.
void DSIAsiaInputAddSymbol(const char* packet, int payloadLength) {
  proto::addSymbol request;
  if (!decode(packet, payloadLength, &request)) return;
  const int r = IME_AddSymbol(request.symbol());
  notifyOnFailure(r);
  IME_LOG_RESULT(r, "[IME-ASIA]DSIAsiaInputAddSymbol symbol ret %d unicode:%s", r,
                 logSymbol(request.symbol()).c_str());
}

// No field of the request is read, but it is still decoded so that a garbled packet cannot delete
// input. A failure of the IME call is logged and not reported to the HMI.
void DSIAsiaInputRemoveSymbol(const char* packet, int payloadLength) {
  proto::removeSymbol request;
  if (!decode(packet, payloadLength, &request)) return;
  const int r = IME_RemoveSymbol();
  IME_LOG_RESULT(r, "[IME-ASIA]DSIAsiaInputRemoveSymbol ret %d", r);
}

// Follows the pattern of removing one symbol: decoding is the gate, then come the call and the log
// line, and the HMI is told nothing about the outcome.
void DSIAsiaInputRemoveAllSymbols(const char* packet, int payloadLength) {
  proto::removeAllSymbols request;
  if (!decode(packet, payloadLength, &request)) return;
  const int r = IME_RemoveAllSymbols();
  IME_LOG_RESULT(r, "[IME-ASIA]DSIAsiaInputRemoveAllSymbol ret %d", r);
}

void DSIAsiaInputClear(const char* packet, int payloadLength) {
  proto::clear request;
  if (!decode(packet, payloadLength, &request)) return;
  const int r = IME_Clear();
  IME_LOG_RESULT(r, "[IME-ASIA]DSIAsiaInputClear ret %d", r);
}

void DSIAsiaInputBuildCandidates(const char* packet, int payloadLength) {
  proto::buildCandidates request;
  if (!decode(packet, payloadLength, &request)) return;
  // Starts at 0 so that the reply has a defined count even if the IME call fails without writing
  // one. The reply is sent in both cases, and a failed build causes no error notification.
  int count = 0;
  const int r = IME_BuildCandidates(&count);
  IME_LOG_RESULT(r, "[IME-ASIA]DSIAsiaInputBuildCandidates  ret=%d, count %d", r, count);
  send_builtCandidates(count);
}

void DSIAsiaInputGetspelling(const char* packet, int payloadLength) {
  proto::getSpelling request;
  if (!decode(packet, payloadLength, &request)) return;
  // The call gives no result code, so an empty spelling is sent like any other.
  const std::string spelling = IME_GetSpelling();
  IME_LOG_DEBUG("[IME-ASIA]DSIAsiaInputGetspelling  ret:string %s", logText(spelling).c_str());
  send_getSpelling(spelling);
}

void DSIAsiaInputGetCandidates(const char* packet, int payloadLength) {
  proto::getCandidates request;
  if (!decode(packet, payloadLength, &request)) return;
  // The whole list is fetched and send_getCandidates does the cutting, both to request.count() and
  // to the payload limit. The HMI may therefore receive fewer candidates than it asked for.
  const std::vector<std::string> candidates = IME_GetCandidates();
  IME_LOG_DEBUG("[IME-ASIA]DSIAsiaInputGetCandidates");
  send_getCandidates(candidates, request.count());
}

void DSIAsiaInputSelectCandidate(const char* packet, int payloadLength) {
  proto::selectCandidate request;
  if (!decode(packet, payloadLength, &request)) return;
  // If this returns -22, two messages follow: the notification with status 5, then the
  // selectedCandidate reply with the same index and result 1.
  const int r = IME_SelectCandidate(request.index());
  IME_LOG_RESULT(r, "[IME-ASIA]DSIAsiaInputSelectCandidate index %d ret %d", request.index(), r);
  notifyOnFailure(r);
  send_selectedCandidate(request.index(), resultFlag(r));
}

void DSIAsiaInputSetBooleanParameter(const char* packet, int payloadLength) {
  proto::setBooleanParameter request;
  if (!decode(packet, payloadLength, &request)) return;
  const int r = IME_SetBooleanParameter(request.parameter(), request.value());
  IME_LOG_RESULT(r, "[IME-ASIA]DSIAsiaInputSetBooleanParameter parameter %d value %d ret %d",
                 request.parameter(), request.value() ? 1 : 0, r);
  notifyOnFailure(r);
  send_setBooleanParameterResult(request.parameter(), request.value(), resultFlag(r));
}

// Keeps the same order as the boolean setter: call, log, notification on failure, reply.
void DSIAsiaInputSetIntParameter(const char* packet, int payloadLength) {
  proto::setIntParameter request;
  if (!decode(packet, payloadLength, &request)) return;
  const int r = IME_SetIntParameter(request.parameter(), request.value());
  IME_LOG_RESULT(r, "[IME-ASIA]DSIAsiaInputSetIntParameter parameter %d value %d ret %d",
                 request.parameter(), request.value(), r);
  notifyOnFailure(r);
  send_setIntParameterResult(request.parameter(), request.value(), resultFlag(r));
}

// The reply carries the value as the IME call left it, also when the call failed.
void DSIAsiaInputGetBooleanParameter(const char* packet, int payloadLength) {
  proto::getBooleanParameter request;
  if (!decode(packet, payloadLength, &request)) return;
  // A defined start value: if the call fails without writing, the reply says false. The reply has
  // no result flag, so the notification sent before it is the sign that this false is not a real
  // setting.
  bool value = false;
  const int r = IME_GetBooleanParameter(request.parameter(), &value);
  IME_LOG_RESULT(r, "[IME-ASIA]DSIAsiaInputGetBooleanParameter parameter %d ret %d",
                 request.parameter(), r);
  notifyOnFailure(r);
  send_getBooleanParameter(request.parameter(), value);
}

// The reply carries the value as the IME call left it, also when the call failed.
void DSIAsiaInputGetIntParameter(const char* packet, int payloadLength) {
  proto::getIntParameter request;
  if (!decode(packet, payloadLength, &request)) return;
  // Zero plays the part that false has in the boolean getter: it is what the HMI receives if a
  // failing call writes nothing.
  int value = 0;
  const int r = IME_GetIntParameter(request.parameter(), &value);
  IME_LOG_RESULT(r, "[IME-ASIA]DSIAsiaInputGetIntParameter parameter %d ret %d",
                 request.parameter(), r);
  notifyOnFailure(r);
  send_getIntParameter(request.parameter(), value);
}

void DSIAsiaInputGetVersionInfo(const char* packet, int payloadLength) {
  proto::getVersionInfo request;
  if (!decode(packet, payloadLength, &request)) return;
  // Both strings stay empty unless the IME call fills them, and they are sent whatever r is. No
  // notification goes with them, so the result code is found in the log alone.
  std::string version;
  std::string dbVersion;
  const int r = IME_GetVersionInfo(&version, &dbVersion);
  IME_LOG_RESULT(r, "[IME-ASIA]DSIAsiaInputGetVersionInfo  ret %d", r);
  send_getVersionInfo(version, dbVersion);
}

void DSIAsiaInputSetStringParameter(const char*, int) {
  IME_LOG_INFO("[IME-ASIA]DSIAsiaInputSetStringParameter CALLED @@@@@@@@@@@@");
}

void DSIAsiaInputGetStringParameter(const char*, int) {
  IME_LOG_INFO("[IME-ASIA]DSIAsiaInputGetStringParameter CALLED @@@@@@@@@@@@");
}

void DSIAsiaInputSetPredictionContext(const char* packet, int payloadLength) {
  proto::setPredictionContext request;
  if (!decode(packet, payloadLength, &request)) return;
  const std::string& text = request.predictioncontext();
  // The length is in bytes, not characters: a text of two 3-byte UTF-8 characters gives 6. The
  // text belongs to request, so the pointer passed on below is valid until this handler returns at
  // the latest.
  const int length = static_cast<int>(text.size());
  IME_LOG_DEBUG("[IME-ASIA][IME-CALL]strLen=%s, %d", logText(text).c_str(), length);
  const int r = IME_SetPredictionContext(text.c_str(), length);
  IME_LOG_RESULT(r, "[IME-ASIA]DSIAsiaInputSetPredictionContext predictionContext %s ret %d",
                 logText(text).c_str(), r);
}

void DSIAsiaInputClearPredictionContext(const char* packet, int payloadLength) {
  proto::clearPredictionContext request;
  if (!decode(packet, payloadLength, &request)) return;
  const int r = IME_ClearPredictionContext();
  IME_LOG_RESULT(r, "[IME-ASIA]DSIAsiaInputClearPredictionContext  ret %d", r);
}

// Only the first database of the list is used. An empty list names no database: it is answered
// as a failure without calling the IME layer.
void DSIAsiaInputSetAdditionalWordDatabases(const char* packet, int payloadLength) {
  IME_LOG_DEBUG("[IME-ASIA]DSIAsiaInputSetAdditionalWordDatabases CALLED @@@@@@@@@@@@");
  proto::setAdditionalWordDatabases request;
  if (!decode(packet, payloadLength, &request)) return;
  IME_LOG_DEBUG("[IME-ASIA][IME-CALL]databases_size = %d,", request.databases_size());
  // This test must stay ahead of databases(0), since reading element 0 of an empty repeated field
  // is out of bounds.
  if (request.databases_size() == 0) {
    send_setAdditionalWordDatabasesResult(1);
    return;
  }
  const auto& first = request.databases(0);
  IME_LOG_DEBUG("[IME-ASIA][IME-CALL]databasesName = %s,  priority = %d",
                logText(first.name()).c_str(), first.priority());
  const int r = IME_SetAdditionalWordDatabases(
      first.name().c_str(), static_cast<int>(first.name().size()), first.priority());
  IME_LOG_RESULT(r, "[IME-ASIA]DSIAsiaInputSetAdditionalWordDatabases ret %d", r);
  // A failed call reaches the HMI as result 1 without an error notification, so the IME code
  // itself is found in the log alone.
  send_setAdditionalWordDatabasesResult(resultFlag(r));
}

void DSIAsiaInputAddUserDefinedEntry(const char*, int) {
  IME_LOG_INFO("[IME-ASIA]DSIAsiaInputAddUserDefinedEntry CALLED @@@@@@@@@@@@");
}

void DSIAsiaInputSetUserDatabaseState(const char* packet, int payloadLength) {
  proto::setUserDatabaseState request;
  if (!decode(packet, payloadLength, &request)) return;
  const int r = IME_SetUserDatabaseState(request.databaseid(), request.databasestate());
  IME_LOG_RESULT(r,
                 "[IME-ASIA]DSIAsiaInputSetUserDatabaseState databaseId %d databaseState %d ret %d",
                 request.databaseid(), request.databasestate(), r);
  notifyOnFailure(r);
  // Id and state are repeated from the request so that the HMI can match the reply; the result is
  // 1 if the call returned anything but 0.
  send_setUserDatabaseStateResult(request.databaseid(), request.databasestate(), resultFlag(r));
}

void DSIAsiaInputResetToFactorySettings(const char* packet, int payloadLength) {
  proto::resetToFactorySettings request;
  if (!decode(packet, payloadLength, &request)) return;
  const int r = IME_ResetToFactorySettings();
  IME_LOG_AT(imeResultLevel(r, kImeLogInfo), "[IME-ASIA]DSIAsiaInputResetToFactorySettings ret %d",
             r);
  // Sent after the reset call has returned. A failure is result 1, with no error notification
  // before it.
  send_resetToFactorySettingsResult(resultFlag(r));
}

void DSIAsiaInputGetSegmentation(const char*, int) {
  IME_LOG_INFO("[IME-ASIA]DSIAsiaInputGetSegmentation CALLED @@@@@@@@@@@@");
}

void DSIAsiaInputClearNotification(const char*, int) {
  IME_LOG_INFO("[IME-ASIA]DSIKeyPanelClearNotification CALLED @@@@@@@@@@@@");
}

void DSIAsiaInputSetNotification(const char*, int) {
  IME_LOG_INFO("[IME-ASIA]DSIAsiaInputSetNotification CALLED @@@@@@@@@@@@");
}

using Handler = void (*)(const char* packet, int payloadLength);

// Ties a request id to its handler. A new request needs a row in kRoutes, otherwise its id is
// treated as unknown and dropped.
struct Route {
  int32_t requestId;
  Handler handler;
};

// Ids 1002 and 1010 to 1014 have no handler: like every unknown id they are dropped with a warning.
constexpr Route kRoutes[] = {
    {hmi::kInitialize, DSIAsiaInputInitialize},
    {hmi::kAddSymbol, DSIAsiaInputAddSymbol},
    {hmi::kRemoveSymbol, DSIAsiaInputRemoveSymbol},
    {hmi::kRemoveAllSymbols, DSIAsiaInputRemoveAllSymbols},
    {hmi::kClear, DSIAsiaInputClear},
    {hmi::kBuildCandidates, DSIAsiaInputBuildCandidates},
    {hmi::kGetSpelling, DSIAsiaInputGetspelling},
    {hmi::kGetCandidates, DSIAsiaInputGetCandidates},
    {hmi::kSelectCandidate, DSIAsiaInputSelectCandidate},
    {hmi::kSetBooleanParameter, DSIAsiaInputSetBooleanParameter},
    {hmi::kSetIntParameter, DSIAsiaInputSetIntParameter},
    {hmi::kGetBooleanParameter, DSIAsiaInputGetBooleanParameter},
    {hmi::kGetIntParameter, DSIAsiaInputGetIntParameter},
    {hmi::kGetVersionInfo, DSIAsiaInputGetVersionInfo},
    {hmi::kSetStringParameter, DSIAsiaInputSetStringParameter},
    {hmi::kGetStringParameter, DSIAsiaInputGetStringParameter},
    {hmi::kSetPredictionContext, DSIAsiaInputSetPredictionContext},
    {hmi::kClearPredictionContext, DSIAsiaInputClearPredictionContext},
    {hmi::kSetAdditionalWordDatabases, DSIAsiaInputSetAdditionalWordDatabases},
    {hmi::kAddUserDefinedEntry, DSIAsiaInputAddUserDefinedEntry},
    {hmi::kSetUserDatabaseState, DSIAsiaInputSetUserDatabaseState},
    {hmi::kResetToFactorySettings, DSIAsiaInputResetToFactorySettings},
    {hmi::kGetSegmentation, DSIAsiaInputGetSegmentation},
    {hmi::kClearNotification, DSIAsiaInputClearNotification},
    {hmi::kSetNotification, DSIAsiaInputSetNotification},
};

Handler findHandler(int32_t requestId) {
  for (const Route& route : kRoutes) {
    if (route.requestId == requestId) return route.handler;
  }
  return nullptr;
}

}  // namespace

int DSIAsiaInputMapErrorStatus(int result) {
  // Two pairs share a status: -17 and -16 give 27, -13 and -12 give 32. A code not listed, 0 and
  // positive values included, gives 0, so an unlisted failure still leads to a notification, but
  // one that carries status 0.
  switch (result) {
    case -24:
      return 7;
    case -22:
      return 5;
    case -21:
      return 6;
    case -19:
      return 49;
    case -17:
    case -16:
      return 27;
    case -13:
    case -12:
      return 32;
    default:
      return 0;
  }
}

// The handler's own line is the warning of a failed request; this one is a step of it.
void DSIAsiaInputIndicateErrorStatus(int result) {
  IME_LOG_DEBUG("[IME-ASIA]DSIAsiaInputIndicateErrorStatus errStatus %d", result);
  // The mapping happens here, so callers pass the raw IME code: -24 is logged as -24 and sent as
  // 7. A code mapped beforehand would be mapped again, turning 7 into 0.
  send_updateIndicateErrorStatus(DSIAsiaInputMapErrorStatus(result));
}

void DSIAsiaInputHandler(char* packet, int payloadLength) {
  // payloadLength is what remains after the header, so a negative value means the packet is
  // shorter than a header and the request id must not be read. Zero is let through, as a request
  // may have no fields to carry.
  if (packet == nullptr || payloadLength < 0) {
    IME_LOG_WARNING(
        "[IME-ASIA]DSIAsiaInputHandler dropped a packet without a whole header, length %d",
        payloadLength);
    return;
  }
  const auto requestId = static_cast<int32_t>(
      hmi::readLe32(reinterpret_cast<const unsigned char*>(packet) + hmi::kRequestIdOffset));
  // Looked up before anything is decoded, because the id decides which message type the payload is
  // parsed as.
  const Handler handler = findHandler(requestId);
  if (handler == nullptr) {
    IME_LOG_WARNING("[IME-ASIA]DSIAsiaInputHandler  request id %d has no handler: dropped",
                    requestId);
    return;
  }
  IME_LOG_DEBUG("[IME-ASIA]DSIAsiaInputHandler  request id %d", requestId);
  // The receive thread must survive a request it cannot finish (out of memory while decoding or
  // replying): the request is dropped and the next one is served.
  try {
    // The handler runs on the calling thread, so its replies are handed over before this function
    // returns. If it throws, messages it has already sent stand, and the HMI gets no further sign
    // that the request was dropped.
    handler(packet, payloadLength);
  } catch (const std::exception& error) {
    IME_LOG_ERROR("[IME-ASIA]DSIAsiaInputHandler  request id %d dropped: %s", requestId,
                  error.what());
  }
}
