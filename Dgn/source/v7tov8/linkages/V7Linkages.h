// The step every converted element passes: the attribute linkages of its
// V7 record carried over to the new element. Database links become V8
// database linkages, fills a fill colour, custom line styles the element's
// line style with its modifiers, patterns hatch patterns, and every other
// user linkage is copied as raw bytes.
#pragma once

#include <vector>

#include "OdGeMatrix3d.h"
#include "OdString.h"
#include "elements/DgElement.h"
#include "v7io/IsffRecord.h"

class OdDgDgnV7ToV8Converter;
class CPatternAttrib;
class I_dgPatternAttrib;
class OdDgHatchPatternValues;
class OdDgHatchPattern;

// Carries the linkages of `record` over to `element`. The names of pattern
// cells are reported to the converter's shared cell references at once
// (`collect` false) or, on worker threads (`collect` true), returned in
// linkage order for the caller to report in file order. A record without
// an element or display header, or without linkages, changes nothing.
// OdError(eInvalidInput) for a null record or element, and for a linkage
// whose object is not of the class its id promises (those before it stay
// converted).
std::vector<OdString> convertLinkages(OdDgDgnV7ToV8Converter& converter, I_dgRecHeader* record,
                                      OdDgElement* element, bool collect);

// The V8 hatch pattern a V7 pattern linkage of an element describes
// (symbol, cross, linear or proxy by its modifier bits), with every value
// its bits announce.
OdSmartPtr<OdDgHatchPattern> odDgV7HatchPattern(const CPatternAttrib& pattern);

// The values of a pattern a V8 pattern takes as they are, shared with the
// patterns of multilines: the symbology its modifiers announce; its
// rotation (a 3D one as the quaternion of the full matrix, a 2D one as its
// four raw values); a symbol pattern's spacings, angles and scale.
void odDgV7SetPatternSymbology(OdDgHatchPatternValues& values, const I_dgPatternAttrib& pattern);
void odDgV7SetPatternRotation(OdDgHatchPatternValues& values, const OdGeMatrix3d& r);
void odDgV7SetSymbolSpacings(OdDgHatchPatternValues& values, const I_dgPatternAttrib& pattern);
