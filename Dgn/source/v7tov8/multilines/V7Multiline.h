// The conversion of V7 multilines (element type 36) into V8 multilines:
// caps, profile lines, points with breaks, fill, hatch patterns and the
// line styles of lines and caps.
#pragma once

#include "v7tov8/V7ToV8Converter.h"

#include <vector>

#include "OdGePoint3d.h"
#include "OdString.h"
#include "elements/DgElement.h"
#include "linestyles/DgMultilineStyle.h"
#include "v7io/IsffRecord.h"

class OdDgDgnV7ToV8Converter;
class I_dgMultiLine;

// The converter's multiline operations:
// - convertMultilineSymbology: a V7 multiline symbology word: style bits
//   0-2, weight 3-7, colour 8-15, flags 16-23 and 31, level 24-30.
// - multilinePoint: the 3D position of point `index`;
//   OdError(eInvalidIndex) out of range.
// - convertMultiline: the new multiline, or null for a null record. The
//   names of symbol pattern cells are appended to `cellNames` and
//   `recordNames` is set when there is one, for the caller to record.
