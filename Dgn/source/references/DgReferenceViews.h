// Graphics views of their own for the reference attachments of a model, so
// that references draw in the order the model's reference order gives them.
#pragma once

#include <vector>

#include "elements/DgElement.h"
#include "references/DgReferenceRecord.h"
#include "OdGsDevice.h"

struct OdDgReferenceViewEntry
{
  OdDgElementId attachment;
  // The attachment's display priority, or its place in the reference order
  // counted from the model's own place (negative: drawn before the model).
  OdInt32 order = 0;
  // The entry of the attachment's first view: its first word's bits 23 to
  // 28 are the attachment's display mode.
  OdDgReferenceFields::ViewEntry view;
};

// The model's attachments (control elements of type 100) by ascending
// order value; ties keep the model's order.
std::vector<OdDgReferenceViewEntry> odDgOrderedReferenceViews(const OdDgModel& model);
// Takes the layout set-up flag off every attachment of the model: its
// drawing shows them again.
void odDgClearReferenceLayoutSetup(const OdDgModel& model);

// The render mode of an attachment's view for its display mode: 3 hidden
// line, 4 flat shaded, 6 and 7 Gouraud shaded, else `mainMode`.
OdGsView::RenderMode odDgReferenceViewRenderMode(OdUInt32 displayMode, OdGsView::RenderMode mainMode);

// One view per attachment on the device, made like `info` says (its flag
// value set to 1) and drawing the attachment's reference layout with
// `gsModel`: a negative order value puts the view just before the device's
// last view, any other after all of them. Each attachment gets its layout
// set-up flag, so that the model's own drawing leaves it out.
void odDgAddReferenceViews(OdGsDevice& device, const OdDgModel& model, OdGsView& mainView, OdGsModel* gsModel,
                           OdGsClientViewInfo info);
