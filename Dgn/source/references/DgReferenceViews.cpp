/*
 * Puts the reference attachments of a model into graphics views of their own, so that their draw
 * order follows the reference order. The ordered list is built first, from a stored order element
 * where that is long enough and from display priorities otherwise; then views are created from it
 * and placed around the device's last view. A set-up flag on the attachments ties this to the
 * model's own drawing: it is set before the views are made, and a separate call takes it off
 * again.
 */
#include "references/DgReferenceViews.h"

#include <algorithm>

#include "database/DgDatabase.h"
#include "models/DgDisplayArray.h"
#include "OdError.h"

namespace
{
constexpr OdInt16 kTypeReferenceAttachment = 100;
}

std::vector<OdDgReferenceViewEntry> odDgOrderedReferenceViews(const OdDgModel& model)
{
  std::vector<OdDgReferenceViewEntry> out;
  std::vector<OdUInt64> order;
  bool haveOrder = false;
  for (const OdDgElementId& id : std::vector<OdDgElementId>(model.controlElementIds()))
  {
    if (id.isNull() || id.isErased())
      continue;
    OdDgElementPtr e = id.openObject();
    if (e.isNull())
      continue;
    if (e->getElementType() == kTypeReferenceAttachment)
    {
      const OdDgReferenceAttachment ref(*e);
      OdDgReferenceViewEntry entry;
      entry.attachment = id;
      entry.order = ref.getDisplayPriority();
      entry.view = ref.getViewEntry(0);
      out.push_back(entry);
    }
    else if (odDgReadReferenceOrder(*e, order))
      haveOrder = true;
  }
  // An order with fewer entries than there are attachments is not used, and the display priorities
  // stand.
  if (haveOrder && order.size() >= out.size())
  {
    // Positions count from the empty entry that stands for the model.
    const auto master = std::find(order.begin(), order.end(), OdUInt64(0));
    // For the order {7, 0, 9} the base is 1, so handle 7 gets -1 and handle 9 gets 1; an
    // attachment the order does not list keeps its priority.
    const OdInt32 base = master == order.end() ? 0 : static_cast<OdInt32>(master - order.begin());
    for (OdDgReferenceViewEntry& entry : out)
    {
      const auto at = std::find(order.begin(), order.end(), entry.attachment.getHandle());
      if (at != order.end())
        entry.order = static_cast<OdInt32>(at - order.begin()) - base;
    }
  }
  std::stable_sort(out.begin(), out.end(),
                   [](const OdDgReferenceViewEntry& a, const OdDgReferenceViewEntry& b) { return a.order < b.order; });
  return out;
}

void odDgClearReferenceLayoutSetup(const OdDgModel& model)
{
  for (const OdDgElementId& id : std::vector<OdDgElementId>(model.controlElementIds()))
  {
    if (id.isNull())
      continue;
    OdDgElementPtr e = id.openObject();
    if (!e.isNull())
      odDgReferenceSetLayoutSetupFlag(*e, false);
  }
}

OdGsView::RenderMode odDgReferenceViewRenderMode(OdUInt32 displayMode, OdGsView::RenderMode mainMode)
{
  switch (displayMode)
  {
  case 3:
    return OdGsView::kHiddenLine;
  case 4:
    return OdGsView::kFlatShaded;
  case 6:
  case 7:
    return OdGsView::kGouraudShaded;
  default:
    return mainMode;
  }
}

void odDgAddReferenceViews(OdGsDevice& device, const OdDgModel& model, OdGsView& mainView, OdGsModel* gsModel,
                           OdGsClientViewInfo info)
{
  OdDgDatabase* db = model.database();
  if (!db)
    return;
  info.viewportFlags = 1;
  const std::vector<OdDgReferenceViewEntry> entries = odDgOrderedReferenceViews(model);
  // Drawn in their own views from now on, not with the model.
  for (const OdDgReferenceViewEntry& entry : entries)
  {
    OdDgElementPtr e = entry.attachment.openObject();
    if (!e.isNull())
      odDgReferenceSetLayoutSetupFlag(*e, true);
  }
  for (const OdDgReferenceViewEntry& entry : entries)
  {
    OdGsViewPtr view = device.createView(&info);
    if (view.isNull())
      throw OdError(eNullPtr);
    view->setMode(odDgReferenceViewRenderMode((entry.view.flags1 >> 23) & 0x3Fu, mainView.mode()));
    // Without a reference layout the attachment element itself is drawn.
    OdDgElementPtr drawable = db->getReferenceLayout(entry.attachment);
    if (drawable.isNull())
      drawable = entry.attachment.openObject();
    if (drawable.isNull())
      continue;
    view->add(drawable.get(), gsModel);
    // Entries come in ascending order, so repeated inserts keep it: with last view M, orders -2
    // and -1 give first -2, M and then -2, -1, M. Entries of 0 or more then go behind M.
    if (entry.order < 0 && device.numViews() > 0)
    {
      // Just before the last view: the last one comes off and goes back on.
      OdGsViewPtr last = device.viewAt(device.numViews() - 1);
      device.eraseView(last.get());
      device.addView(view.get());
      device.addView(last.get());
    }
    else
      device.addView(view.get());
  }
}
