// A tolerance layout whose settings of unknown stored place are given by the
// test: `withExtra(settings, extra)`, found beside the test's `Extra`, lays
// them over what the layout reads from the dimension.
#pragma once
#include "dimensions/DgDimTextLayoutsTolerance.h"

template <class Layout, class Extra>
class ToleranceLayoutWithExtra : public Layout
{
public:
  Extra extra;
  OdDgDimToleranceSettings readTolerance(const OdDgDimension& d) const override
  {
    return withExtra(Layout::readTolerance(d), extra);
  }
};
