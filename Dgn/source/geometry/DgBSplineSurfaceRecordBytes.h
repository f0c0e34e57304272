// Where an element's own fields lie, for the surface, boundary and DgnStore
// elements that rebuild their records around fields of another length
// (DgRecordRebuild.h).
#pragma once

#include <cstddef>
#include <vector>

#include "record/DgRecordRebuild.h"

class OdDgElement;

namespace OdDgSurfaceRecordBytes
{
// Where an element's own fields start: after the element header, the
// display block when there is one and the component count of a complex
// record.
std::size_t fieldsBegin(const OdDgElement& element);
// Where they end: the linkage area, or the end of the record.
std::size_t fieldsEnd(const OdDgElement& element);
} // namespace OdDgSurfaceRecordBytes
