// Application data records (type 66): where their signature word sits.
#pragma once

#include <cstddef>

#include "record/DgElementRecord.h"

// After the head, the child count of a complex record and the extra word
// that header flag 0x4000 announces.
inline std::size_t odDgApplicationSignatureAt(const OdDgElementHeader& h)
{
  return h.headSize() + (h.isComplex() ? 4 : 0) + ((h.flags & OdDgRecord::kApplicationExtraFlag) ? 4 : 0);
}
