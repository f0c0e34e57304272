// The justification codes of texts and text nodes: which point of the text
// box (or of a node's block of lines) the element is placed by. The record
// stores the code in 16 bits; every value not named here places the text
// by its origin.
#pragma once

#include "OdPlatformTypes.h"

enum OdDgTextJustification : OdUInt16
{
  kLeftTop = 0,
  kLeftMiddle = 1,
  kLeftBottom = 2, // the origin itself for horizontal text
  // 3 to 5 and 9 to 11 are older spellings of the same points.
  kLeftTop2 = 3,
  kLeftMiddle2 = 4,
  kLeftBottom2 = 5,
  kCenterTop = 6,
  kCenterMiddle = 7,
  kCenterBottom = 8,
  kRightTop2 = 9,
  kRightMiddle2 = 10,
  kRightBottom2 = 11,
  kRightTop = 12,
  kRightMiddle = 13,
  kRightBottom = 14,
  // Below the bottom of the box by the font's descender.
  kLeftDescender = 16,
  kCenterDescender = 20,
  kRightDescender = 24
};
