// Helpers shared by the readers of header, class and object data.
#pragma once

#include "dwg/DwgBitReader.h"

// From 2007 on, texts of an object (and of the header and class sections)
// are kept apart at the end of its data: the last bit before `endBit` says
// whether there are any, the 16 (or 31) bits before it their size in bits.
// Returns a reader positioned at the first text; with no texts, a reader
// with nothing left. Throws eEndOfFile when the sizes point outside.
DwgBitReader dwgStringStream(const DwgBitReader& data, OdUInt64 endBit);
