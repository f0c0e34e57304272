// Raw bytes, shared copy-on-write like every OdArray.
#pragma once

#include "OdArray.h"
#include "OdPlatformTypes.h"

typedef OdArray<OdUInt8, OdArrayBytewiseAllocator<OdUInt8>> OdBinaryData;
