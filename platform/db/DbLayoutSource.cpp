// Layouts and viewports into the views of the layout helper.
#include "DbLayoutSource.h"

#include <cmath>

#include "OdDbBlockTableRecord.h"
#include "OdDbDictionary.h"
#include "OdDbEntities.h"
#include "OdDbSymbolTable.h"
#include "OdDbSymbolTableRecord.h"
#include "OdError.h"
#include "OdGiBaseVectorizer.h"

namespace
{
bool finite(const OdGePoint3d& p)
{
  return std::isfinite(p.x) && std::isfinite(p.y) && std::isfinite(p.z);
}

bool usableSize(double w, double h)
{
  return std::isfinite(w) && std::isfinite(h) && w > 1e-12 && h > 1e-12 && w < 1e100 && h < 1e100;
}

// Eye axes of a view direction with its twist: x right and y up on the
// screen, as the drawing's display coordinates define them.
void eyeAxes(const OdGeVector3d& direction, double twist, OdGeVector3d& xAxis, OdGeVector3d& yAxis)
{
  OdGeVector3d dir = direction.isZeroLength() ? OdGeVector3d::kZAxis : direction;
  dir.normalize();
  const OdGeMatrix3d toWorld = OdGeMatrix3d::planeToWorld(dir);
  xAxis = toWorld * OdGeVector3d::kXAxis;
  yAxis = toWorld * OdGeVector3d::kYAxis;
  if (std::isfinite(twist) && twist != 0.0)
  {
    const OdGeMatrix3d r = OdGeMatrix3d::rotation(-twist, dir);
    xAxis = r * xAxis;
    yAxis = r * yAxis;
  }
}

// A view that fits the extents, looking down the Z axis.
void fitView(OdGsViewportInfo& vp, const OdGeExtents3d& ext)
{
  const OdGePoint3d mn = ext.minPoint(), mx = ext.maxPoint();
  vp.target = OdGePoint3d((mn.x + mx.x) / 2, (mn.y + mx.y) / 2, (mn.z + mx.z) / 2);
  vp.direction = OdGeVector3d::kZAxis;
  vp.upVector = OdGeVector3d::kYAxis;
  vp.fieldWidth = std::max(mx.x - mn.x, 1e-6);
  vp.fieldHeight = std::max(mx.y - mn.y, 1e-6);
}

bool validExtents(const OdGePoint3d& mn, const OdGePoint3d& mx)
{
  return finite(mn) && finite(mx) && mn.x <= mx.x && mn.y <= mx.y && (mx.x - mn.x) < 1e100 && (mx.y - mn.y) < 1e100;
}

// A view of the block: its drawn extents, else the stored ones, else a unit
// square at the origin.
void fitToBlock(OdGsViewportInfo& vp, const OdGiDrawable* pBlock, const OdGiContext* pContext, const OdGePoint3d& mn,
                const OdGePoint3d& mx)
{
  OdGeExtents3d ext;
  if (validExtents(mn, mx))
    ext = OdGeExtents3d(mn, mx);
  else if (!odDbDrawnExtents(pBlock, const_cast<OdGiContext*>(pContext), ext))
    ext = OdGeExtents3d(OdGePoint3d(0, 0, 0), OdGePoint3d(1, 1, 0));
  fitView(vp, ext);
}
} // namespace

bool odDbDrawnExtents(const OdGiDrawable* pDrawable, OdGiContext* pContext, OdGeExtents3d& extents)
{
  if (!pDrawable)
    return false;
  OdGiExtCalc calc;
  calc.setDrawContext(pContext);
  calc.setRegenType(kOdGiForExtents);
  calc.draw(pDrawable);
  return calc.getExtents(extents);
}

OdGsViewportInfo odDbViewportInfo(const OdDbViewport* pVp, OdIntPtr index)
{
  OdGsViewportInfo vp;
  vp.viewportId = index;
  vp.viewportObjectId = pVp->objectId().stub();
  const OdGePoint3d c = pVp->centerPoint();
  vp.paperCenter = OdGePoint2d(c.x, c.y);
  vp.paperWidth = pVp->width();
  vp.paperHeight = pVp->height();
  vp.isOn = pVp->isOn() && usableSize(vp.paperWidth, vp.paperHeight);
  OdGeVector3d x, y;
  vp.direction = pVp->viewDirection();
  if (vp.direction.isZeroLength())
    vp.direction = OdGeVector3d::kZAxis;
  eyeAxes(vp.direction, pVp->twistAngle(), x, y);
  const OdGePoint2d vc = pVp->viewCenter();
  vp.target = pVp->viewTarget() + x * vc.x + y * vc.y;
  vp.upVector = y;
  vp.fieldHeight = pVp->viewHeight();
  vp.fieldWidth = usableSize(vp.paperWidth, vp.paperHeight) ? vp.fieldHeight * vp.paperWidth / vp.paperHeight : 0.0;
  if (!usableSize(vp.fieldWidth, vp.fieldHeight) || !finite(vp.target))
    vp.isOn = false;
  // A polyline clip boundary replaces the rectangle.
  if (pVp->isNonRectClipOn())
  {
    OdDbObjectPtr clip = pVp->nonRectClipEntityId().openObject();
    if (!clip.isNull() && clip->isKindOf(OdDbPolyline::desc()))
    {
      const auto* pl = static_cast<const OdDbPolyline*>(clip.get());
      for (unsigned i = 0; i < pl->numVerts() && i < 100000; ++i)
      {
        OdGePoint3d p;
        pl->getPointAt(i, p);
        vp.paperClip.emplace_back(p.x, p.y);
      }
      if (vp.paperClip.size() < 3)
        vp.paperClip.clear();
    }
  }
  return vp;
}

OdDbLayoutViews odDbCollectLayoutViews(OdDbDatabase* pDb, const OdDbObjectId& layoutId, const OdGiContext* pContext)
{
  OdDbLayoutViews result;
  if (!pDb)
    return result;
  OdDbObjectId id = layoutId.isNull() ? pDb->currentLayoutId() : layoutId;
  OdDbObjectPtr layoutObj = id.openObject();
  OdDbLayoutPtr layout;
  if (!layoutObj.isNull() && layoutObj->isKindOf(OdDbLayout::desc()))
    layout = OdDbLayout::cast(layoutObj.get());
  OdDbObjectId blockId = layout.isNull() ? pDb->getModelSpaceId() : layout->getBlockTableRecordId();
  OdDbObjectPtr block = blockId.openObject();
  if (block.isNull() || !block->isKindOf(OdDbBlockTableRecord::desc()))
  {
    blockId = pDb->getModelSpaceId();
    block = blockId.openObject();
  }
  OdDbObjectPtr modelSpace = pDb->getModelSpaceId().openObject();
  result.isModel = blockId == pDb->getModelSpaceId();

  if (result.isModel)
  {
    OdGsViewportInfo vp;
    vp.viewportId = 0;
    bool placed = false;
    OdDbObjectPtr table = pDb->getViewportTableId().openObject();
    if (!table.isNull() && table->isKindOf(OdDbSymbolTable::desc()))
    {
      OdDbObjectPtr rec = static_cast<OdDbSymbolTable*>(table.get())->getAt(OdString("*Active")).openObject();
      if (!rec.isNull() && rec->isKindOf(OdDbViewportTableRecord::desc()))
      {
        const auto* vr = static_cast<const OdDbViewportTableRecord*>(rec.get());
        vp.viewportObjectId = rec->objectId().stub();
        OdGeVector3d x, y;
        vp.direction = vr->viewDirection();
        eyeAxes(vp.direction, vr->viewTwist(), x, y);
        const OdGePoint2d c = vr->centerPoint();
        vp.target = vr->target() + x * c.x + y * c.y;
        vp.upVector = y;
        vp.fieldHeight = vr->height();
        vp.fieldWidth = vr->width();
        placed = usableSize(vp.fieldWidth, vp.fieldHeight) && finite(vp.target);
      }
    }
    if (!placed)
      fitToBlock(vp, block.get(), pContext, pDb->getEXTMIN(), pDb->getEXTMAX());
    if (!block.isNull())
      vp.drawables.push_back(OdGiDrawablePtr(block.get()));
    result.views.push_back(vp);
    return result;
  }

  // Paper: the overall viewport gives the paper view, the others show the
  // model.
  OdGsViewportInfo paper;
  paper.viewportId = 0;
  std::vector<OdGsViewportInfo> models;
  OdDbObjectIdArray vports = layout.isNull() ? OdDbObjectIdArray() : layout->getViewportArray();
  bool paperPlaced = false;
  for (unsigned i = 0; i < vports.length(); ++i)
  {
    OdDbObjectPtr o = vports[i].openObject();
    if (o.isNull() || !o->isKindOf(OdDbViewport::desc()))
      continue;
    const auto* v = static_cast<const OdDbViewport*>(o.get());
    // The list holds the overall viewport (number 1) first; a layout
    // without one has its paper view from its limits.
    if (i == 0 && v->number() == 1)
    {
      paper.viewportObjectId = v->objectId().stub();
      const OdGePoint3d c = v->centerPoint();
      paper.target = OdGePoint3d(c.x, c.y, 0);
      paper.fieldWidth = v->width();
      paper.fieldHeight = v->height();
      paperPlaced = usableSize(paper.fieldWidth, paper.fieldHeight) && finite(paper.target);
      continue;
    }
    OdGsViewportInfo m = odDbViewportInfo(v, OdIntPtr(models.size() + 1));
    if (!modelSpace.isNull())
      m.drawables.push_back(OdGiDrawablePtr(modelSpace.get()));
    models.push_back(m);
  }
  if (!paperPlaced)
  {
    OdGePoint3d mn, mx;
    if (!layout.isNull())
    {
      mn = layout->getExtMin();
      mx = layout->getExtMax();
      if (!validExtents(mn, mx))
      {
        const OdGePoint2d a = layout->getLimitsMin(), b = layout->getLimitsMax();
        mn = OdGePoint3d(a.x, a.y, 0);
        mx = OdGePoint3d(b.x, b.y, 0);
      }
    }
    fitToBlock(paper, block.get(), pContext, mn, mx);
  }
  if (!layout.isNull())
    paper.drawables.push_back(OdGiDrawablePtr(layout.get()));
  if (!block.isNull())
    paper.drawables.push_back(OdGiDrawablePtr(block.get()));
  result.views.push_back(paper);
  for (auto& m : models)
    result.views.push_back(m);
  result.active = 0;
  return result;
}
