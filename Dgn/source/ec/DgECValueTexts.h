// The texts of doubles and points that EC values, their conversions and
// item-type default expressions share: one formatter, one point reader.
#pragma once

#include <string>

#include "OdGePoint3d.h"
#include "OdString.h"

// The shortest text that reads back as the same double, in the notation
// of "%g" (fixed below an exponent of 15, digits without trailing zeros),
// written without regard to the locale.
std::string odDgECDoubleText(double value);
OdString odDgECFormatDouble(double value);
// "x, y, z", each coordinate as odDgECDoubleText writes it.
OdString odDgECPointText(const OdGePoint3d& point);

// Reads a point from the start of `text`: three numbers, each after the
// run of blanks and commas that follows the one before (white space before
// a number is skipped too); a number that is missing reads as 0. Answers
// how many numbers were read and sets `used` to the characters up to the
// end of the last one.
int odDgECScanPoint(const OdString& text, OdGePoint3d& point, int& used);
// The point of the text, missing numbers 0, whatever follows them.
OdGePoint3d odDgECParsePoint(const OdString& text);
// The point of a text that is three numbers and their separators, nothing
// more; false (and `point` unchanged) otherwise.
bool odDgECReadWholePoint(const OdString& text, OdGePoint3d& point);
