// The signed multipliers of texts and text nodes as they are stored: a
// negative length multiplier draws the text backwards, a negative height
// multiplier upside down. A text record answers them as they are; a text
// node's own multiplier getters answer the (positive) character sizes a user
// sets, so the code that carries mirroring over works on these.
#pragma once

#include "elements/DgTextNodeRecord.h"
#include "elements/DgTextRecord.h"

struct OdDgStoredMultipliers
{
  static double length(const OdDgTextRecord& r) { return r.getLengthMultiplier(); }
  static double height(const OdDgTextRecord& r) { return r.getHeightMultiplier(); }
  static void setLength(OdDgTextRecord& r, double value) { r.setLengthMultiplier(value); }
  static void setHeight(OdDgTextRecord& r, double value) { r.setHeightMultiplier(value); }
  static double length(const OdDgTextNodeRecord& r) { return r.getStoredLengthMultiplier(); }
  static double height(const OdDgTextNodeRecord& r) { return r.getStoredHeightMultiplier(); }
  static void setLength(OdDgTextNodeRecord& r, double value) { r.setStoredLengthMultiplier(value); }
  static void setHeight(OdDgTextNodeRecord& r, double value) { r.setStoredHeightMultiplier(value); }
};
