// The check word of a dimension record: a 16-bit sum over the record as
// stored that its proxy cell option keeps, so that a reader can tell whether
// the proxy cell (a cell standing in for the dimension's graphics) still
// matches the dimension. The proxy cell block itself and the dependency
// linkage that names the cell are left out of the sum, so that writing the
// word never changes it.
#pragma once

#include <cstddef>

#include "record/DgRecordView.h"
#include "OdPlatformTypes.h"

// Where the dimension's own data begins in its record (after the element
// header and the display block) and the size of its fixed part.
constexpr std::size_t kDgDimensionOwnDataAt = OdDgRecord::kHeadWithBlockSize;
constexpr std::size_t kDgDimensionFixedPartSize = 200;

// The sum itself is EDimension::computeProxyCellChecksum.

// The offset of the check word in the record: the 16-bit word 8 bytes
// before the end of the first proxy cell option block. 0 when there is no
// such block inside the dimension's own data.
std::size_t odDgDimensionCheckWordAt(const OdUInt8* record, std::size_t size, std::size_t linkageSize);

// Writing the word over it is EDimension::patchProxyCellChecksum.
