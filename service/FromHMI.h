// The request dispatcher: decodes one HMI packet, runs it and answers it before returning.
#pragma once

// `packet` points at the whole packet (12-byte header first); `payloadLength` is the byte count
// behind the header.
void DSIAsiaInputHandler(char* packet, int payloadLength);

// The error status that the HMI receives for a failed IME call's service result.
int DSIAsiaInputMapErrorStatus(int result);

// Sends the HMI the error notification (reply 3000) for a failed IME call or a refused request.
void DSIAsiaInputIndicateErrorStatus(int result);
