// The base library's file-order byte images under the name the dictionary sources include.
#pragma once

#include "engine/base/FileOrderBytes.h"
