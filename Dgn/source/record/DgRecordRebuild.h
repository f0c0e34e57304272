// Rebuilding a record around new own fields of another length: the head
// (element header, display block, component count) stays, the fields are
// replaced and the linkage area follows them unchanged. Shared by the
// surface, boundary and DgnStore elements, whose fields vary in length.
#pragma once

#include <cstddef>
#include <vector>

#include "OdPlatformTypes.h"

namespace OdDgSurfaceRecordBytes
{
// The longest record the elements write: what the DGN element writers of
// this library keep to (application data alike).
constexpr std::size_t kMaxRecord = 0x1FFFE;

// The layout of every record rebuilt around its own fields: the bytes of
// `head` before `begin` (zeros where it is shorter), the fields, a zero to
// an even length, the linkage `area` and a zero to an even length. Builds
// the record and the header's attribute offset and word count; false
// (nothing built) when it would grow beyond kMaxRecord.
bool layOut(const std::vector<OdUInt8>& head, std::size_t begin, const std::vector<OdUInt8>& fields,
            const std::vector<OdUInt8>& area, std::vector<OdUInt8>& record, OdUInt32& attributeOffset,
            OdUInt32& wordsToFollow);

// `current` is the whole record as it would be written, `begin` where the
// own fields start and `attributeStart` where its linkage area starts.
// Builds the new record and the header's attribute offset and word count;
// false (nothing built) when the record would grow beyond kMaxRecord.
bool rebuild(const std::vector<OdUInt8>& current, std::size_t begin, std::size_t attributeStart,
             const std::vector<OdUInt8>& fields, std::vector<OdUInt8>& record, OdUInt32& attributeOffset,
             OdUInt32& wordsToFollow);
} // namespace OdDgSurfaceRecordBytes
