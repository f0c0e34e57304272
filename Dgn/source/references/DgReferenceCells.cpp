#include "references/DgReferenceCells.h"

#include <algorithm>
#include <cmath>
#include <mutex>
#include <vector>

#include "cells/DgCellHeaderElements.h"
#include "database/DgDatabase.h"
#include "models/DgReferenceMerge.h"
#include "references/DgReferenceRecord.h"
#include "references/DgReferencedFiles.h"
#include "OdError.h"

namespace
{
std::mutex g_mutex;
std::vector<const OdDgDatabase*> g_suspended;

// Clears the database's expansion while a nested cell is filled from it;
// a database reached twice (its own attachment) stays cleared until the
// outer fill ends.
struct SuspendExpansion
{
  const OdDgDatabase* db;
  explicit SuspendExpansion(const OdDgDatabase* d) : db(d)
  {
    std::lock_guard<std::mutex> lock(g_mutex);
    g_suspended.push_back(db);
  }
  ~SuspendExpansion()
  {
    std::lock_guard<std::mutex> lock(g_mutex);
    const auto it = std::find(g_suspended.begin(), g_suspended.end(), db);
    if (it != g_suspended.end())
      g_suspended.erase(it);
  }
};
} // namespace

bool odDgModelContentsExpanded(const OdDgDatabase* database)
{
  std::lock_guard<std::mutex> lock(g_mutex);
  return std::find(g_suspended.begin(), g_suspended.end(), database) == g_suspended.end();
}

void odDgAddReferenceCells(OdDgCellHeaderElement& cell, const OdDgModel& model,
                           const std::function<void(OdDgElement& nested, const OdDgElementId& ownersModel)>& place)
{
  odDgAddReferenceCells([&cell](OdDgElement& nested) { cell.add(&nested); }, model, place);
}

void odDgAddReferenceCells(const std::function<void(OdDgElement& nested)>& add, const OdDgModel& model,
                           const std::function<void(OdDgElement& nested, const OdDgElementId& ownersModel)>& place)
{
  if (!odDgModelContentsExpanded(model.database()))
    return;
  odDgForEachReferenceAttachment(model, [&](OdDgElement& e) {
    OdDgModelPtr referenced = odDgReferenceGetReferencedModel(e);
    if (referenced.isNull())
      return;
    // Where the attachment shows the referenced model; without a scale to
    // go by (no host model) its own scale stands.
    double scale = 0.0;
    try
    {
      scale = odDgReferenceGetEffectiveScale(e);
    }
    catch (const OdError&)
    {
      scale = OdDgReferenceAttachment(e).getScale();
    }
    const OdGeMatrix3d placement =
        odDgReferencePlacement(*referenced, OdDgReferenceAttachment(e), std::fabs(scale) > 1e-10 ? scale : 1.0);

    OdSmartPtr<OdDgCellHeader3d> nested = OdDgCellHeader3d::createObject();
    add(*nested);
    // The fill measures the referenced model's units against the model the
    // attachment belongs to; the cell goes back to its owner's model after.
    const OdDgElementId noted = nested->getRootModelId();
    nested->storeModelId(model.elementId(), true);
    nested->transformBy(placement);
    bool filled = false;
    {
      SuspendExpansion off(referenced->database());
      filled = nested->addModelContents(referenced.get(), 1);
    }
    if (!filled)
    {
      nested->storeModelId(noted);
      nested->erase(true);
      return;
    }
    place(*nested, noted);
  });
}
