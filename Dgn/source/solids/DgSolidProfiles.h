// The children of a surface or solid grouped by profile: each entry holds
// one profile's boundary elements, in child order, and the rule elements
// recorded for it (none for the first profile). The B-rep input and the
// shell drawing both walk this list, so they agree on what a profile is.
#pragma once

#include <vector>

#include "elements/DgElement.h"

struct OdDgProfileElementPair
{
  std::vector<OdSmartPtr<OdDgGraphicsElement>> boundaryElements;
  std::vector<OdSmartPtr<OdDgGraphicsElement>> ruleElements;
};

typedef std::vector<OdDgProfileElementPair> OdDgProfileElementPairArray;
