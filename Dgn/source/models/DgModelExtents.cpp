// What a model covers: the box around its content and the outlines of its
// sheet.
#include <cmath>
#include <unordered_set>

#include "database/DgDatabase.h"
#include "storage/Dgn8FileController.h"
#include "symbology/DgDrawUtilities.h"
#include "references/DgReferenceRecord.h"
#include "references/DgReferencedFiles.h"
#include "models/DgModelOperations.h"
#include "models/DgModelRecord.h"
#include "models/DgViewClasses.h"
#include "OdGeVector3d.h"
#include "elements/DgOwnRecordElements.h"
#include "text/DgTextElements.h"
#include "levels/DgColorBookElement.h"
#include "dimensions/DgDimension.h"
#include "linestyles/DgTableRecordClasses.h"

namespace
{
// The box is added only when it is one (an element without a range gives
// none).
void addBox(OdGeExtents3d& total, bool& any, const OdGeExtents3d& box)
{
  if (!box.isValidExtents())
    return;
  if (!any)
    total = box;
  else
    total.addExt(box);
  any = true;
}

constexpr OdInt32 kRasterFrameType = 94;

// While its database is still loading, an element waiting in the file is
// measured from its stored range rather than taken from the loader. Once
// the load is over a waiting element is opened: its stored range is often
// wider or narrower than what it covers. A raster frame is opened all the
// same: the model needs its link to its attachment. False when the element
// is to be measured in its loaded form.
// With `neverLoad` (a save, which must not load what a partial read left
// in the file) every waiting element is measured from its stored range,
// and one whose range gives none is passed over.
bool addWaitingBox(const OdDgElementId& id, OdGeExtents3d& total, bool& any, bool neverLoad = false)
{
  const OdDgDatabase* db = id.database();
  if (id.isLoaded() || !db)
    return false;
  if (!neverLoad && (!db->isLoading() || odDgWaitingRecordType(id) == kRasterFrameType))
    return false;
  OdGeExtents3d box;
  if (!odDgResolveElementByController(id, box))
    return neverLoad;
  addBox(total, any, box);
  return true;
}

struct SheetFrame
{
  OdGePoint3d origin;
  OdGeVector3d x, y;
  double width, height, top, left, bottom, right;
};

SheetFrame frameOf(const SheetDefinition& d)
{
  const double s = d.getAnnotationScale();
  const double c = std::cos(d.getRotation()), n = std::sin(d.getRotation());
  return SheetFrame{OdGePoint3d(d.getOriginX(), d.getOriginY(), 0.0),
                    OdGeVector3d(c, n, 0.0),
                    OdGeVector3d(-n, c, 0.0),
                    d.getWidth() * s,
                    d.getHeight() * s,
                    d.getTopMargin() * s,
                    d.getLeftMargin() * s,
                    d.getBottomMargin() * s,
                    d.getRightMargin() * s};
}
} // namespace

namespace
{
// The box around the model's content. With `knownFilesOnly` (a save), an
// attachment whose file would have to be searched for and read first is
// left out, and nothing still waiting in the file is loaded.
void measureContent(const OdDgModel& model, OdGeExtents3d& extents, bool knownFilesOnly)
{
  OdGeExtents3d total;
  total.set(OdGePoint3d(1e20, 1e20, 1e20), OdGePoint3d(-1e20, -1e20, -1e20));
  bool any = false;
  // A raster attachment with a frame is placed by its frame, a graphic
  // element that brings the extents itself.
  std::unordered_set<const OdDgElementStub*> framed;
  const OdRxClass* graphics = OdDgGraphicsElement::desc();
  for (const OdDgElementId& id : model.graphicElementIds())
  {
    if (id.isNull() || id.isErased() || addWaitingBox(id, total, any, knownFilesOnly))
      continue;
    OdDgElementPtr e = id.openObject();
    if (e.isNull() || !graphics || !e->isKindOf(graphics))
      continue;
    if (OdDgRasterFrame* frame = dynamic_cast<OdDgRasterFrame*>(e.get()))
      if (!frame->getRasterReferenceId().isNull())
        framed.insert(frame->getRasterReferenceId().stub());
    OdGeExtents3d box;
    if (e->getGeomExtents(box) == eOk)
      addBox(total, any, box);
  }
  OdGiAuxDataForDgDatabasePtr aux = OdGiAuxDataForDgDatabase::fromMasterDatabase(model.database());
  const bool excludeLayout = aux.isNull() ? model.getExcludeLayoutReferences() : aux->excludeLayoutReferences();
  for (const OdDgElementId& id : model.controlElementIds())
  {
    // Attachments are measured loaded: their stored range is no extents.
    if (id.isNull() || id.isErased() || addWaitingBox(id, total, any, knownFilesOnly))
      continue;
    OdDgElementPtr e = id.openObject();
    if (e.isNull())
      continue;
    const int type = e->getElementType();
    // An attachment with a layout view of its own is measured there, as it
    // is drawn there.
    if (type == 100 && excludeLayout && odDgReferenceGetLayoutSetupFlag(*e))
      continue;
    if (type == 100 && knownFilesOnly && odDgReferenceKnownDatabase(*e).isNull())
      continue;
    const bool counts = type == 100 || (type == 90 && !framed.count(id.stub())) || (graphics && e->isKindOf(graphics));
    OdGeExtents3d box;
    if (counts && e->getGeomExtents(box) == eOk)
      addBox(total, any, box);
  }
  extents = total;
}
} // namespace

OdResult OdDgModel::kindGeomExtents(OdGeExtents3d& extents) const
{
  measureContent(*this, extents, false);
  return eOk;
}

void odDgModelExtentsWithoutReading(const OdDgModel& model, OdGeExtents3d& extents)
{
  measureContent(model, extents, true);
}

OdResult OdDgModel::kindGeomExtentsForView(const OdDgElementId& viewId, OdGeExtents3d& extents) const
{
  subGetGeomExtents(extents);
  if (viewId.isNull())
    return eOk;
  OdDgViewPtr view = OdDgView::cast(viewId.openObject().get());
  if (view.isNull() || !view->getViewFlagB20Clear())
    return eOk;
  // A clipped view shows its clip volume, whatever the elements cover.
  const OdDgElementId clipId = view->getDependentElementAId();
  if (clipId.isNull() || clipId.isErased())
    return eOk;
  OdDgElementPtr clip = clipId.openObject();
  OdGeExtents3d box;
  if (!clip.isNull() && clip->getGeomExtents(box) == eOk && box.isValidExtents())
    extents = box;
  return eOk;
}

void CDGModel::computeSheetBoundary(std::vector<OdGePoint3d>& points) const
{
  const SheetFrame f = frameOf(m_sheet);
  points.resize(4);
  const double across = f.left + f.width + f.right;
  const double up = f.bottom + f.height + f.top;
  points[0] = f.origin - f.x * f.left - f.y * f.bottom;
  points[1] = points[0] + f.x * across;
  points[2] = points[1] + f.y * up;
  points[3] = points[2] - f.x * across;
}

void CDGModel::computePrintArea(std::vector<OdGePoint3d>& points) const
{
  const SheetFrame f = frameOf(m_sheet);
  computeSheetBoundary(points);
  points[0] += f.x * f.left + f.y * f.bottom;
  points[1] += -f.x * f.right + f.y * f.bottom;
  points[2] += -f.x * f.right - f.y * f.top;
  points[3] += f.x * f.left - f.y * f.top;
}
