// The X-attribute set of a stored record, read at the byte level: which
// handlers it holds and the extended element type it names. What a record
// carries there is what tells apart the classes that share its type.
#pragma once

#include <vector>

#include "OdPlatformTypes.h"

typedef std::vector<OdUInt8> OdDgByteArray;

// The X-attribute handler ids of a stored set, in order.
std::vector<OdUInt32> odDgXAttributeHandlers(const OdDgByteArray& set);
// The extended element type of a set: the first word of the first
// X-attribute of handler 0x56EC0000; false when there is none.
bool odDgExtendedElementType(const OdDgByteArray& set, OdUInt32& typeId);
