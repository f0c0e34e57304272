// One named colour of a colour book. The colour book element, its record
// and its X-attribute all hand entries of this one type around.
#pragma once

#include "OdPlatformTypes.h"
#include "OdString.h"

struct OdDgColorBookEntry
{
  OdString name;
  // First component in bits 0-7, second in 8-15, third in 16-23.
  OdUInt32 color = 0;

  bool operator==(const OdDgColorBookEntry& o) const { return color == o.color && name.compare(o.name) == 0; }
};
