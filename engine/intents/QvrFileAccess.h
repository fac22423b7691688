// Whole-file access for the intents files written and read through QvrWriter and QvrReader.
#pragma once

#include <functional>

#include "intents/QvrFile.h"

// Writes a whole file field by field; only a complete image is committed, so a failed write leaves
// the old file as it was. 16 when the file cannot be created, else the first failure or the
// close's result.
EngineResult writeQvrFile(const char* path, const std::function<EngineResult(QvrWriter&)>& write);
// Reads a whole file: 8 when the path is null or names no file, 16 when it cannot be opened, else
// what read answers.
EngineResult readQvrFile(const char* path, const std::function<EngineResult(QvrReader&)>& read);
