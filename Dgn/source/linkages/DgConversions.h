// Small conversions the DGN records share: stored name strings, the escape
// form of white-space codes, text for XML, the nearest colour of a table,
// whether a line-style modifier word needs a linkage, and the check of a
// two-bit dimension setting.
#pragma once

#include <vector>

#include "elements/DgUtf8Text.h"
#include "OdAnsiString.h"
#include "OdPlatformTypes.h"
#include "OdString.h"
#include "OdTimeStamp.h"

// A stored string: 8-bit text up to its first zero byte, or after the
// prefix FF FD / FF FE 16-bit characters (zero ones skipped), or after
// FF FD 01 00 / FF FE 01 00 8-bit text again.
OdString decodeDgnTextString(const OdUInt8* bytes, std::size_t size);
// "\t", "\p" and "\n" for the codes 0, 1 and 2; other codes add nothing.
OdString whiteSpaceCodesToEscapes(const std::vector<OdUInt32>& codes);
// Characters below 256 as one byte, others as "&#xHHHH;".
OdAnsiString toXmlCharRefString(const OdString& text);
// The entry 1-255 of the table nearest to the colour (red, green and blue
// in bytes 0-2, weighted 30/59/11); ties keep the lower index; 0 when none
// is nearer than the start bound.
OdUInt32 findNearestColorIndex(const OdUInt32 table[256], OdUInt32 color);
// 1 when none of the bits 0x357 is set (no modification linkage needed).
int decodeLineStyleModifierMode(OdUInt32 modifiers);
// 0, 1 and 3.
bool isAcceptedDimensionMode(OdUInt32 value);
// Item-type date-times count 100-nanosecond ticks from 0001-01-01 in the
// proleptic Gregorian calendar, the count binary XML values carry
// (odDgTimeStampToBinXmlTicks), held signed: a stamp past the largest signed
// count gives that count's last millisecond. ticksToTimeStamp throws
// OdError(eOutOfRange) for a count before year 1 (a negative one) and drops
// the ticks below a millisecond.
OdInt64 timeStampToTicks(const OdTimeStamp& stamp);
OdTimeStamp ticksToTimeStamp(OdInt64 ticks);
