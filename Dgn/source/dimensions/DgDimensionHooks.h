// What dimensions ask of the loader: the check word of a dimension record
// (DgDimensionCheckWord.h) is noted when the record is read and
// written again over the record the save makes, so that a proxy cell that
// matched its dimension still does.
#pragma once

#include <cstddef>
#include <vector>

#include "OdPlatformTypes.h"

class OdDgElement;
class OdDgElementTypeTable;
typedef std::vector<OdUInt8> OdDgByteArray;

// A dimension read from `record` (`size` bytes, its header's attribute
// offset `attributeOffset`) with a proxy cell block and the dependency on
// its cell keeps whether the stored check word matched; other elements and
// records are left alone.
void odDgNoteDimensionCheckWord(OdDgElement* element, const OdUInt8* record, std::size_t size,
                                OdUInt64 attributeOffset);
// A dimension whose check word matched when it was read gets the word
// computed again over `record`, the record just written for it, and
// written into its proxy cell block; other records stay as they are.
void odDgRefreshDimensionCheckWord(const OdDgElement& element, OdDgByteArray& record);

// A dimension changed since it was read (or new) leaves bit 31 of its flag
// word, a working bit, out of `record`, the record just written for it; one
// read and left alone is written as it was read. The element keeps the bit.
void odDgClearDimensionWorkingBit(const OdDgElement& element, OdDgByteArray& record);

// Registers these for dimension records (type 33).
void odDgRegisterDimensionHooks(OdDgElementTypeTable& table);
