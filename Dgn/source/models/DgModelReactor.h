// Reactors that hear, besides the element events, when the scales a model
// draws its line styles with change: its line style scale, the two flags
// that tie it to the annotation scale, and the annotation scale itself.
#pragma once

#include "DgElement.h"

class OdDgModelReactor : public OdDgElementReactor
{
  // Registered with the reactor classes (elements/DgSummaryInfo.h).
  RX_DECLARE_MEMBERS(OdDgModelReactor);

public:
  virtual void scaleChanged(const OdDgModel* /*model*/) {}
};

// Tells every reactor of the model that is an OdDgModelReactor, in the
// order they were attached; reactors attached during the walk wait for the
// next change.
void odDgNotifyModelScaleChanged(const OdDgModel& model);
