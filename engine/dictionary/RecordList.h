// The base library's record-list helpers under the name the dictionary sources include.
#pragma once

#include "engine/base/RecordList.h"
