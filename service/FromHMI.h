// The request dispatcher: decodes one HMI packet, runs it and answers it before returning.
#pragma once

// `packet` points at the whole packet (12-byte header first); `payloadLength` is the byte count
// behind the header.
void DSIAsiaInputHandler(char* packet, int payloadLength);
