// The codec through which element records read and write the pattern
// linkages they hold: the pattern objects are the typed pattern kinds.
#pragma once

#include "linkages/DgHatchPatternKinds.h"
#include "elements/DgElement.h" // the element side of patterns: entries and the codec interface
#include "elements/DgHatchPatterns.h"

class OdDgPatternKindsCodec : public OdDgPatternLinkageCodec
{
public:
  // False as well while the pattern classes are not registered: the element
  // then keeps its linkages as they are.
  bool read(const OdUInt8* linkage, std::size_t size, OdDgHatchPatternEntry& out) const override;
  // OdError(eInvalidInput) for an entry without a pattern made here.
  std::vector<OdUInt8> write(const OdDgHatchPatternEntry& entry) const override;
  void scale(OdDgHatchPatternEntry& entry, double factor) const override;
};

// The one codec of the typed kinds (entered at module start).
const OdDgPatternKindsCodec& odDgPatternKindsCodec();
