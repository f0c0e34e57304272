// What the element base asks of plot-style data itself; resolving its line
// styles and colours through the tables is the kinds' (linkages/DgPlotStyleData.cpp).
#include "elements/DgPlotStyleData.h"

bool OdDgPlotStyleData::isTrivial() const
{
  for (int i = kNoPlot; i < kNamePair; ++i)
    if (i != kPriority && m_switches[i])
      return false;
  return !m_hasText;
}
