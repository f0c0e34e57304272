// Radix-50 names of V7 records: three characters in each 16-bit half of a
// 32-bit value (the high half holds characters 1-3), a half holding
// c1 * 1600 + c2 * 40 + c3. Codes: 0 blank, 1-26 "A"-"Z", 27 "$", 28 ".",
// 29 "_", 30-39 "0"-"9".
#pragma once

#include "OdPlatformTypes.h"
#include "OdString.h"

// Always six positions; a code of 40 or more (only possible as the first
// code of a half) adds no character. Nothing is trimmed.
OdString decodeRadix50(OdUInt32 value);

// A text of up to six characters into `value`: letters upper-cased, "_"
// kept as code 29, any other character without a code blank. A text of one
// to three characters is left-aligned in the high half (so it reads back as
// written, blanks after it). A longer text is refused: `value` stays and the
// text's length is returned; 0 otherwise.
OdUInt32 encodeRadix50(const OdString& text, OdUInt32& value);

// One half (three characters); decodeRadix50 of both halves joined.
OdString decodeRadix50Half(OdUInt16 half);
