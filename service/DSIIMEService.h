// The reply senders: each turns the outcome of one request into its proto1 reply message, frames
// it behind the 12-byte reply header {3001, 0, reply id} and sends it to the HMI through the
// endpoint that the Mediator holds. Without an endpoint the reply is dropped.
//
// Called from the thread that handles the request; the senders keep no state.
#pragma once

#include <string>
#include <vector>

// Frames `length` bytes of `payload` as reply `replyId` and sends the packet to the HMI. A payload
// longer than hmi::kMaxReplyPayload (or a negative length) does not fit the HMI's buffer and is
// dropped with a log line.
void send_to_dsiService(const char* payload, int length, unsigned int replyId);

void send_initialized(int result);
void send_getVersionInfo(const std::string& version, const std::string& dbVersion);
void send_builtCandidates(int count);
void send_getSpelling(const std::string& text);
// Carries the first candidates of `list`, at most `count` of them and no more than fit the
// reply payload limit.
void send_getCandidates(const std::vector<std::string>& list, int count);
void send_getIntParameter(int parameter, int value);
void send_getBooleanParameter(int parameter, bool value);
void send_setBooleanParameterResult(int parameter, bool value, int result);
void send_setIntParameterResult(int parameter, int value, int result);
void send_selectedCandidate(int index, int result);
void send_setAdditionalWordDatabasesResult(int result);
void send_setUserDatabaseStateResult(int databaseId, int databaseState, int result);
void send_resetToFactorySettingsResult(int result);
void send_updateIndicateErrorStatus(int errorStatus);
