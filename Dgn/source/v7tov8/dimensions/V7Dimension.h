// The conversion of V7 dimensions (element type 33) into V8 dimensions of
// their kind: template, flags, text format and units, text attributes,
// geometry, options, rotation and points. The associations of the points
// are left as stored; the pass after the element walk builds them
// (v7tov8/associations/V7Associations.h).
#pragma once

#include <array>

#include "dimensions/DgDimension.h"
#include "elements/DgElement.h"
#include "OdString.h"
#include "v7io/IsffRecord.h"
#include "v7io/dimensions/IsffDimension.h"

class OdDgDgnV7ToV8Converter;

// The V8 dimension of the record's kind (byte 47), unattached; null for a
// kind without a V8 class (10, 20-49, 54 and above). OdError(eInvalidInput)
// for a missing converter or record, a record that is no dimension, and a
// point of association kind 3 (the dimension made so far is dropped).
OdDgElementPtr odDgV7ConvertDimension(OdDgDgnV7ToV8Converter* converter, CRecHeader* record);

// The V8 class of a V7 dimension kind, null for a kind without one.
OdRxClass* odDgV7DimensionClass(OdUInt32 kind);

// Writes the kind's template fields from the record's flags; true when the
// kind has the text placement field (kinds 1-4, 15) and it reads 1 after
// the writes.
bool odDgV7SetDimensionTemplate(OdDgDimension* dimension, const I_dgDimension* record);

// Converts and appends the record's points; `textPlacement` sets every
// point's justification to 4.
void odDgV7ConvertDimensionPoints(OdDgDgnV7ToV8Converter* converter, OdDgDimension* dimension,
                                  const I_dgDimension* record, bool textPlacement);

// The name of a terminator cell from its seven characters: up to the first
// zero, trailing blanks removed (a blank inside the name is kept).
OdString odDgV7TerminatorCellName(const std::array<char, 7>& characters);

// The unit fraction (numerator n, denominator d) of a master unit kind, as
// the units of a dimension use it: metres are n/d of the unit.
void odDgV7DimensionUnitFraction(OdUInt32 unitKind, double& n, double& d);

// The numerator of the secondary units from r = d / n of the primary ones,
// the two flags D17 and D13 and the code c = D6-8.
double odDgV7SecondaryUnitNumerator(double r, bool d17, bool d13, OdUInt32 c);

// A 2D rotation whose axes are singular made regular: see the repair rules
// in the conversion.
OdGeMatrix3d odDgV7RepairRotation2d(const OdGeMatrix3d& rotation);
