// Reactors that hear, besides the element events, when the scales a model
// draws its line styles with change: its line style scale, the two flags
// that tie it to the annotation scale, and the annotation scale itself.
#pragma once

#include "elements/DgElement.h"
#include <functional>
#include <vector>

#include "elements/DgElementReactor.h"

class OdDgModelReactor : public OdDgElementReactor
{
  // Registered after the element reactor (odDgRegisterModelReactorClass).
  RX_DECLARE_MEMBERS(OdDgModelReactor);

public:
  virtual void scaleChanged(const OdDgModel* /*model*/) {}
};

// Tells every reactor of the model that is an OdDgModelReactor, in the
// order they were attached; reactors attached during the walk wait for the
// next change.
void odDgNotifyModelScaleChanged(const OdDgModel& model);

// Tells the graphics system of each drawn reference attachment of the
// model that what it keeps of it is stale: the view of an attachment the
// layout set-up shows on its own is drawn afresh, any other attachment's
// node is invalidated. Attachments without a node, or whose node belongs
// to no graphics model, are left alone.
void odDgRefreshDrawnAttachments(const OdDgModel& model);

// Registers OdDgModelReactor (after OdDgElementReactor, its parent) and
// records the unregistration in `undo`.
void odDgRegisterModelReactorClass(std::vector<std::function<void()>>& undo);
