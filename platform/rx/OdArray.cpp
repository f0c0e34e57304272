#include "OdArray.h"

// Starts with one reference that nobody releases, so the count never reaches
// zero; releaseBuffer also refuses to free it by address.
OdArrayBuffer OdArrayBuffer::g_empty_array_buffer = {{1}, OdArray<int>::kDefaultGrowLength, 0, 0};
