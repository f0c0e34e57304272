// The views of a layout as the layout helper needs them: a model layout's
// active view, or a paper layout's paper view followed by its model
// viewports, each with the drawables it shows.
#pragma once

#include <vector>

#include "OdDbDatabase.h"
#include "OdGsLayoutHelper.h"

class OdGiContext;

struct OdDbLayoutViews
{
  bool isModel = true;
  OdUInt32 active = 0;
  std::vector<OdGsViewportInfo> views;
};

// The views of the layout (null: the current one). pContext hears of what
// could not be set up (it may be null). Never throws for a damaged layout:
// what cannot be placed is left out, and a layout without anything usable
// still gets one view of its block.
OdDbLayoutViews odDbCollectLayoutViews(OdDbDatabase* pDb, const OdDbObjectId& layoutId, const OdGiContext* pContext);

// The view of a viewport entity as the layout helper places it.
OdGsViewportInfo odDbViewportInfo(const class OdDbViewport* pViewport, OdIntPtr index);

// Extents of what a block draws (model space for the model view), computed
// by drawing it into the extents calculator. False when it draws nothing.
bool odDbDrawnExtents(const OdGiDrawable* pDrawable, OdGiContext* pContext, OdGeExtents3d& extents);

// The abstract view interface of viewport entities (paper-space viewports,
// the overall one included): their view read and changed through their
// groups, their extents from what they show. Null for other objects.
// setView needs the viewport open for write.
OdAbstractViewPE* odDbViewportAbstractViewPE(const OdRxObject* pViewport);
// The abstract view interface of view and viewport records: the view
// kept in the record's groups (setView and the other setters need the
// record open for write). Null for other objects.
OdAbstractViewPE* odDbViewRecordAbstractViewPE(const OdRxObject* pRecord);
// Enters both interfaces as the protocol extensions of the viewport entity
// and of the view and viewport record classes, so that
// OdAbstractViewPE::cast answers them (repeating is harmless).
void odDbRegisterViewportAbstractView();
