// Single values of an element's own record fields, for the readers of the
// records with fields of their own (texts, text nodes, cell headers,
// B-spline poles), over the record floor's writers (DgRecordBytes.h).
#pragma once

#include <cstddef>

#include "record/DgRecordBytes.h"

class OdDgElement;

namespace OdDgRecordFields
{
// The end of a record's own fields: where its attribute area starts, or
// the end of the record when the header points past it.
std::size_t fieldsEnd(const OdDgElement& element);

// Single values of the record's own fields, `offset` bytes into the
// record: false (nothing read, nothing changed) where the value does not
// lie wholly before the attribute area. Writing does not mark the element
// modified; the caller checked write access and marks it.
bool readU32(const OdDgElement& element, std::size_t offset, OdUInt32& value);
bool readDouble(const OdDgElement& element, std::size_t offset, double& value);
bool patchU32(OdDgElement& element, std::size_t offset, OdUInt32 value);
bool patchDouble(OdDgElement& element, std::size_t offset, double value);
} // namespace OdDgRecordFields
