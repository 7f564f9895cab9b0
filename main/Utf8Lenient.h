#pragma once
// The lenient decoder now lives in common/, where the search window's memo reaches it too.
#include "common/Utf8Lenient.h"
