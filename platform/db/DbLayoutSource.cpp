// Layouts and viewports into the views of the layout helper.
#include "DbLayoutSource.h"

#include <cmath>

#include "OdDbBlockTableRecord.h"
#include "OdDbDictionary.h"
#include "OdDbEntities.h"
#include "OdDbSymbolTable.h"
#include "OdDbSymbolTableRecord.h"
#include "OdError.h"
#include "DbDrawKit.h"
#include "DbGiContext.h"
#include "OdGiBaseVectorizer.h"
#include "OdRxClass.h"
#include "OdRxObjectImpl.h"

#include <mutex>

namespace
{
using dbdraw::finite;

// Turns a layout into a list of views to draw, and lets viewports and view records be read and set
// through one abstract view interface. odDbCollectLayoutViews returns one view for model space, or
// the sheet followed by its viewports for paper space; views that can't be placed from stored data
// are fitted to extents. Both extension classes build on the same eye axes and size limits as the
// collector, so what setView stores is read back by the same rules.
// odDbRegisterViewportAbstractView must run before the extensions can be found through the class
// descriptors.
bool usableSize(double w, double h)
{
  // NaN and infinity fail first. The open range 1e-12 to 1e100 also keeps the ratio of two
  // accepted sizes finite, at most about 1e112.
  return std::isfinite(w) && std::isfinite(h) && w > 1e-12 && h > 1e-12 && w < 1e100 && h < 1e100;
}

// Eye axes of a view direction with its twist: x right and y up on the
// screen, as the drawing's display coordinates define them.
void eyeAxes(const OdGeVector3d& direction, double twist, OdGeVector3d& xAxis, OdGeVector3d& yAxis)
{
  // The twist is applied with its sign reversed. Looking down Z with a twist of pi/2, the axes
  // turn by -pi/2, so x becomes (0,-1,0) and y, the up vector, becomes (1,0,0). setView of the
  // view records negates its angle to match.
  const OdGeVector3d dir = dbdraw::safeNormal(direction);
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

// A perspective view: the camera sits where the file puts it (target plus
// the direction, whose length is the camera's distance), and the lens sets
// how much of the target's plane it sees. The lens length is that of a
// 36 x 24 mm frame, so the field at distance d is 36 d / lens wide or
// 24 d / lens high, whichever the view's aspect makes the limit. When the
// direction carries no usable distance, the stored field and the lens give
// it instead. A lens or field beyond use leaves the view parallel.
void applyPerspective(OdGsViewportInfo& vp, double lens, double aspect)
{
  // The viewport is written to only after the last test, so an early return leaves the parallel
  // view exactly as the caller set it.
  if (!std::isfinite(lens) || lens <= 1e-6 || lens > 1e6 || !std::isfinite(aspect) || aspect <= 1e-12 || aspect > 1e12)
    return;
  OdGeVector3d dir = vp.direction;
  double d = dir.length();
  if (!std::isfinite(d) || d <= 1e-9)
  {
    if (!usableSize(vp.fieldWidth, vp.fieldHeight))
      return;
    // The field formulas below solved for the distance, taking the larger demand so that the
    // stored field fits. With a 50 mm lens and a field of 72 x 36 this gives 50 * max(2, 1.5) =
    // 100.
    d = lens * std::max(vp.fieldWidth / 36.0, vp.fieldHeight / 24.0);
    dir = vp.direction.isZeroLength() ? OdGeVector3d::kZAxis : vp.direction;
  }
  double w, h;
  // 1.5 is 36 / 24, where both branches agree. At distance 100 with a 50 mm lens, aspect 2 gives
  // 72 x 36 and aspect 1 gives 48 x 48.
  if (aspect >= 1.5)
  {
    w = 36.0 * d / lens;
    h = w / aspect;
  }
  else
  {
    h = 24.0 * d / lens;
    w = h * aspect;
  }
  if (!std::isfinite(d) || !usableSize(w, h))
    return;
  dir.normalize();
  // The length has to be put back after normalizing, because it carries the camera's distance.
  vp.direction = dir * d;
  vp.fieldWidth = w;
  vp.fieldHeight = h;
  vp.perspective = true;
}

// A view that fits the extents, looking down the Z axis.
void fitView(OdGsViewportInfo& vp, const OdGeExtents3d& ext)
{
  const OdGePoint3d mn = ext.minPoint(), mx = ext.maxPoint();
  vp.target = OdGePoint3d((mn.x + mx.x) / 2, (mn.y + mx.y) / 2, (mn.z + mx.z) / 2);
  vp.direction = OdGeVector3d::kZAxis;
  vp.upVector = OdGeVector3d::kYAxis;
  // The floor keeps flat contents, such as a single vertical line with no width, above the lower
  // limit of usableSize.
  vp.fieldWidth = std::max(mx.x - mn.x, 1e-6);
  vp.fieldHeight = std::max(mx.y - mn.y, 1e-6);
}

bool validExtents(const OdGePoint3d& mn, const OdGePoint3d& mx)
{
  // An inverted box, such as a minimum of 1e20 with a maximum of -1e20, is refused, while a box of
  // zero width or height passes. The z values must be finite but their order isn't compared.
  return finite(mn) && finite(mx) && mn.x <= mx.x && mn.y <= mx.y && (mx.x - mn.x) < 1e100 && (mx.y - mn.y) < 1e100;
}

// A view of the block: its drawn extents, else the stored ones, else a unit
// square at the origin.
void fitToBlock(OdGsViewportInfo& vp, const OdGiDrawable* pBlock, const OdGiContext* pContext, const OdGePoint3d& mn,
                const OdGePoint3d& mx)
{
  // The given corners are used when they are valid; the contents are measured by drawing them only
  // when the corners fail, and the unit square remains for a block that yields no extents.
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
  // The extents come from drawing the object into a calculator instead of a device. A false result
  // tells fitToBlock to use its unit square.
  OdGiExtCalc calc;
  calc.setDrawContext(pContext);
  calc.setRegenType(kOdGiForExtents);
  calc.draw(pDrawable);
  return calc.getExtents(extents);
}

// Reads the viewport without changing it. A viewport that can't be shown is still returned, with
// isOn cleared, so the caller decides what to do with it.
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
  // A zero direction gives no eye plane, so the view falls back to looking down Z.
  if (vp.direction.isZeroLength())
    vp.direction = OdGeVector3d::kZAxis;
  eyeAxes(vp.direction, pVp->twistAngle(), x, y);
  const OdGePoint2d vc = pVp->viewCenter();
  // The view centre is measured in the eye plane, so it is carried into world space along the eye
  // axes. From above without twist, target (0,0,0) and centre (5,3) give (5,3,0), the point in the
  // middle of the view.
  vp.target = pVp->viewTarget() + x * vc.x + y * vc.y;
  vp.upVector = y;
  vp.fieldHeight = pVp->viewHeight();
  // The width follows from the shape on paper: a view height of 100 in a 20 x 10 viewport gives a
  // width of 200. An unusable paper size gives 0, which the next test turns into a viewport that
  // is off.
  vp.fieldWidth = usableSize(vp.paperWidth, vp.paperHeight) ? vp.fieldHeight * vp.paperWidth / vp.paperHeight : 0.0;
  if (!usableSize(vp.fieldWidth, vp.fieldHeight) || !finite(vp.target))
    vp.isOn = false;
  else if (pVp->isPerspectiveOn())
    applyPerspective(vp, pVp->lensLength(), vp.fieldWidth / vp.fieldHeight);
  // A polyline clip boundary replaces the rectangle.
  if (pVp->isNonRectClipOn())
  {
    OdDbObjectPtr clip = pVp->nonRectClipEntityId().openObject();
    // A clip entity of another kind, or one that doesn't open, leaves paperClip empty and the
    // rectangle in force.
    if (!clip.isNull() && clip->isKindOf(OdDbPolyline::desc()))
    {
      const auto* pl = static_cast<const OdDbPolyline*>(clip.get());
      // The cap bounds the work for a polyline with an extreme vertex count.
      for (unsigned i = 0; i < pl->numVerts() && i < 100000; ++i)
      {
        OdGePoint3d p;
        pl->getPointAt(i, p);
        vp.paperClip.emplace_back(p.x, p.y);
      }
      // Fewer than three points enclose no area, so the rectangle stays.
      if (vp.paperClip.size() < 3)
        vp.paperClip.clear();
    }
  }
  return vp;
}

// Without a database the result has no views at all, so callers can't count on a first view.
// Otherwise there is at least one, even when no block could be opened.
OdDbLayoutViews odDbCollectLayoutViews(OdDbDatabase* pDb, const OdDbObjectId& layoutId, const OdGiContext* pContext)
{
  OdDbLayoutViews result;
  if (!pDb)
    return result;
  // A null id asks for the current layout. An id that opens to something other than a layout
  // leaves the layout pointer null, which selects model space below.
  OdDbObjectId id = layoutId.isNull() ? pDb->currentLayoutId() : layoutId;
  OdDbObjectPtr layoutObj = id.openObject();
  OdDbLayoutPtr layout;
  if (!layoutObj.isNull() && layoutObj->isKindOf(OdDbLayout::desc()))
    layout = OdDbLayout::cast(layoutObj.get());
  OdDbObjectId blockId = layout.isNull() ? pDb->getModelSpaceId() : layout->getBlockTableRecordId();
  OdDbObjectPtr block = blockId.openObject();
  if (block.isNull() || !block->isKindOf(OdDbBlockTableRecord::desc()))
  {
    // A layout whose block is missing shows the model instead. blockId is replaced along with the
    // block, so the isModel test that follows sees the fallback too.
    blockId = pDb->getModelSpaceId();
    block = blockId.openObject();
  }
  OdDbObjectPtr modelSpace = pDb->getModelSpaceId().openObject();
  result.isModel = blockId == pDb->getModelSpaceId();

  if (result.isModel)
  {
    OdGsViewportInfo vp;
    vp.viewportId = 0;
    // Becomes true only if the active record gives a finite target and a usable field; otherwise
    // the view is fitted to the drawing.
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
        // Perspective waits for the placement test because the aspect divides by the field height.
        if (placed && vr->perspectiveEnabled())
          applyPerspective(vp, vr->lensLength(), vp.fieldWidth / vp.fieldHeight);
      }
    }
    // Fitting overwrites target, direction, up vector and field, but the record's id stays in
    // viewportObjectId. The drawing's stored extents are tried before the contents are measured.
    if (!placed)
      fitToBlock(vp, block.get(), pContext, pDb->getEXTMIN(), pDb->getEXTMAX());
    if (!block.isNull())
      vp.drawables.push_back(OdGiDrawablePtr(block.get()));
    // Model space produces this single view, with id 0.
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
    // Entries that don't open or aren't viewports are passed over and use up no view number.
    if (o.isNull() || !o->isKindOf(OdDbViewport::desc()))
      continue;
    const auto* v = static_cast<const OdDbViewport*>(o.get());
    // The list holds the overall viewport (number 1) first; a layout
    // without one has its paper view from its limits.
    if (i == 0 && v->number() == 1)
    {
      // The overall viewport is centred on the part of the sheet it shows, so its centre and size
      // become the paper view directly, with the target in the plane z = 0.
      paper.viewportObjectId = v->objectId().stub();
      const OdGePoint3d c = v->centerPoint();
      paper.target = OdGePoint3d(c.x, c.y, 0);
      paper.fieldWidth = v->width();
      paper.fieldHeight = v->height();
      // If the overall viewport has no usable size, the sheet is placed from the layout's extents
      // below, yet the viewport still isn't added as a model view.
      paperPlaced = usableSize(paper.fieldWidth, paper.fieldHeight) && finite(paper.target);
      continue;
    }
    // Numbering starts at 1 because the sheet has 0. As the sheet is also pushed first, each id
    // equals the view's position in result.views.
    OdGsViewportInfo m = odDbViewportInfo(v, OdIntPtr(models.size() + 1));
    // The viewports share one model space block; if it can't be opened, they are listed without
    // contents.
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
      // The sheet's extents are preferred and its limits come second. If the limits are inverted
      // too, fitToBlock measures the block.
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
  // The sheet must go in ahead of the viewports: the active index 0 and the numbering of the model
  // views rely on it.
  result.views.push_back(paper);
  for (auto& m : models)
    result.views.push_back(m);
  result.active = 0;
  return result;
}

namespace
{
// The same group code can occur under several subclass markers, so setView names this one with
// each group it reads or writes.
const char* const kViewportMarker = "AcDbViewport";

// Returns null for a null pointer, for an object outside the database classes and for other entity
// kinds, so callers need a single test.
const OdDbViewport* viewportOf(const OdRxObject* p)
{
  const auto* obj = dynamic_cast<const OdDbObject*>(p);
  return obj && obj->isKindOf(OdDbViewport::desc()) ? static_cast<const OdDbViewport*>(obj) : nullptr;
}

// Reads a viewport through odDbViewportInfo and writes it through its DXF groups. It holds no
// state of its own, which lets one instance serve all viewports.
class DbViewportAbstractViewPE : public OdAbstractViewPE
{
  // Unlike the collector, the getters have to answer with a usable field even for a viewport that
  // is off, so the sizes are repaired here. Other objects are refused with an exception.
  static OdGsViewportInfo info(const OdRxObject* p)
  {
    const OdDbViewport* v = viewportOf(p);
    if (!v)
      throw OdError(eNotThatKindOfClass);
    OdGsViewportInfo vp = odDbViewportInfo(v, 0);
    if (!usableSize(vp.fieldWidth, vp.fieldHeight))
    {
      // A viewport without a usable size of its own keeps its view height.
      vp.fieldHeight = usableSize(v->viewHeight(), 1.0) ? v->viewHeight() : 1.0;
      vp.fieldWidth = vp.fieldHeight;
    }
    return vp;
  }

public:
  // Each getter works out the whole view again, so it reflects the viewport's present state, at
  // the cost of repeated work when several are called in a row.
  OdGePoint3d target(const OdRxObject* p) const override { return info(p).target; }
  OdGeVector3d direction(const OdRxObject* p) const override { return info(p).direction; }
  OdGeVector3d upVector(const OdRxObject* p) const override { return info(p).upVector; }
  double fieldWidth(const OdRxObject* p) const override { return info(p).fieldWidth; }
  double fieldHeight(const OdRxObject* p) const override { return info(p).fieldHeight; }
  bool isPerspective(const OdRxObject* p) const override { return info(p).perspective; }
  void setView(OdRxObject* p, const OdGePoint3d& target, const OdGeVector3d& direction, const OdGeVector3d& up,
               double w, double h, bool perspective) const override
  {
    auto* v = dynamic_cast<OdDbViewport*>(p);
    if (!v)
      throw OdError(eNotThatKindOfClass);
    // Bad input is refused before the groups are opened for writing, so the viewport stays
    // unchanged.
    if (!finite(target) || !std::isfinite(w) || !std::isfinite(h) || w <= 0 || h <= 0)
      throw OdError(eInvalidInput);
    // The viewport keeps its size on paper: the view height is what makes
    // the whole field fit.
    const double pw = v->width(), ph = v->height();
    double viewHeight = h;
    // With 20 x 10 on paper, a requested field of 40 x 10 needs max(10, 40 * 10 / 20) = 20 as
    // height; the viewport then shows 40 x 20.
    if (usableSize(pw, ph))
      viewHeight = std::max(h, w * ph / pw);
    OdGeVector3d dir = direction.isZeroLength() ? OdGeVector3d::kZAxis : direction;
    OdDbDxfGroups& g = v->dxfGroupsForWrite();
    // The given target is the middle of the view. The centre is zeroed with it, since
    // odDbViewportInfo would otherwise add the old centre on top.
    g.setPoint(17, target, kViewportMarker);
    g.setPoint(12, OdGePoint3d(0, 0, 0), kViewportMarker);
    // Stored without normalizing: in perspective its length is the camera's distance.
    g.setPoint(16, OdGePoint3d(dir.x, dir.y, dir.z), kViewportMarker);
    g.setDouble(45, viewHeight, kViewportMarker);
    // Read first so that just bit 1 changes and the other flags survive.
    const OdInt64 flags = g.getInt(90, 0, kViewportMarker);
    g.setInt(90, perspective ? (flags | 1) : (flags & ~OdInt64(1)), kViewportMarker);
    if (perspective)
    {
      // The lens that shows the asked field from the camera's distance.
      const double d = dir.length();
      const double aspect = usableSize(pw, ph) ? pw / ph : w / h;
      // This is applyPerspective solved for the lens. Height 20, aspect 2 and distance 100 give 36
      // * 100 / 40 = 90, and reading back gives a width of 36 * 100 / 90 = 40.
      const double lens = aspect >= 1.5 ? 36.0 * d / (viewHeight * aspect) : 24.0 * d / viewHeight;
      // These are the bounds applyPerspective accepts. A lens outside them isn't written, so the
      // earlier one remains.
      if (std::isfinite(lens) && lens > 1e-6 && lens <= 1e6)
        g.setDouble(42, lens, kViewportMarker);
    }
    (void)up;
  }
  // Returns false for an object that isn't a viewport, where the getters throw, and also when
  // there is no database, no block or nothing to measure.
  bool viewExtents(const OdRxObject* p, OdGeExtents3d& eyeExtents) const override
  {
    const OdDbViewport* v = viewportOf(p);
    if (!v || !v->database())
      return false;
    OdDbDatabase* pDb = v->database();
    // The overall viewport shows its own sheet, the others the model.
    const OdDbObjectId shown = v->number() == 1 ? v->ownerId() : pDb->getModelSpaceId();
    OdDbObjectPtr block = shown.openObject();
    if (block.isNull())
      return false;
    OdGiContextForDbDatabasePtr ctx = OdGiContextForDbDatabase::createObject();
    ctx->setDatabase(pDb);
    OdGiExtCalc calc;
    calc.setDrawContext(ctx.get());
    calc.setRegenType(kOdGiForExtents);
    // Geometry is moved into eye coordinates before it is measured, so the box lines up with the
    // view and not with the world axes.
    calc.setWorldToDeviceTransform(eyeToWorld(p).inverse());
    if (v->number() == 1)
    {
      // The sheet's own viewports are frames, not contents.
      for (const OdDbObjectId& id : static_cast<const OdDbBlockTableRecord*>(block.get())->entityIds())
      {
        // An id that no longer opens gives null and is skipped.
        OdDbObjectPtr e = id.openObject();
        if (!e.isNull() && e->isKindOf(OdDbEntity::desc()) && !(e->isKindOf(OdDbViewport::desc()) &&
                                                                 static_cast<const OdDbViewport*>(e.get())->number() == 1))
          calc.draw(e.get());
      }
    }
    else
      calc.draw(block.get());
    return calc.getExtents(eyeExtents);
  }
};

// Registration and direct lookup share this one instance, built on first use.
OdStaticRxObject<DbViewportAbstractViewPE>& viewportPE()
{
  static OdStaticRxObject<DbViewportAbstractViewPE> pe;
  return pe;
}

// The view of a view or viewport record ("*Active" is the model view the
// drawing opens with), kept in the record's groups: the target with the
// centre at the origin of the eye plane, the direction as given (its length
// is the camera's distance in perspective), the twist that turns the eye
// axes of the direction onto the up vector.
class DbViewRecordAbstractViewPE : public OdAbstractViewPE
{
  // Null pointers and objects of other kinds end in the same exception, so the methods below use
  // the result without a test.
  static const OdDbAbstractViewTableRecord* record(const OdRxObject* p)
  {
    const auto* obj = dynamic_cast<const OdDbObject*>(p);
    if (!obj || !obj->isKindOf(OdDbAbstractViewTableRecord::desc()))
      throw OdError(eNotThatKindOfClass);
    return static_cast<const OdDbAbstractViewTableRecord*>(obj);
  }
  // The cast only takes back the const that record() added, as the object arrives here non-const.
  static OdDbAbstractViewTableRecord* recordForWrite(OdRxObject* p)
  {
    return const_cast<OdDbAbstractViewTableRecord*>(record(p));
  }
  static void axes(const OdDbAbstractViewTableRecord* r, OdGeVector3d& x, OdGeVector3d& y)
  {
    eyeAxes(r->viewDirection(), r->viewTwist(), x, y);
  }

public:
  OdGePoint3d target(const OdRxObject* p) const override
  {
    const OdDbAbstractViewTableRecord* r = record(p);
    OdGeVector3d x, y;
    axes(r, x, y);
    const OdGePoint2d c = r->centerPoint();
    // The centre is folded into the target, so callers see one point in the middle of the view.
    // After setView the centre is zero and the target reads back as it was given.
    return r->target() + x * c.x + y * c.y;
  }
  OdGeVector3d direction(const OdRxObject* p) const override { return record(p)->viewDirection(); }
  OdGeVector3d upVector(const OdRxObject* p) const override
  {
    OdGeVector3d x, y;
    axes(record(p), x, y);
    return y;
  }
  double fieldWidth(const OdRxObject* p) const override { return record(p)->width(); }
  double fieldHeight(const OdRxObject* p) const override { return record(p)->height(); }
  bool isPerspective(const OdRxObject* p) const override { return record(p)->perspectiveEnabled(); }
  void setView(OdRxObject* p, const OdGePoint3d& target, const OdGeVector3d& direction, const OdGeVector3d& up,
               double w, double h, bool perspective) const override
  {
    OdDbAbstractViewTableRecord* r = recordForWrite(p);
    // The checks come before the first setter, so a refused call leaves the record as it was. The
    // direction is tested too, because it is stored as given.
    if (!finite(target) || !std::isfinite(w) || !std::isfinite(h) || w <= 0 || h <= 0 ||
        !std::isfinite(direction.x) || !std::isfinite(direction.y) || !std::isfinite(direction.z))
      throw OdError(eInvalidInput);
    const OdGeVector3d dir = direction.isZeroLength() ? OdGeVector3d::kZAxis : direction;
    // The twist that brings the untwisted eye y axis onto the up vector
    // (an up vector along the direction keeps no twist).
    OdGeVector3d x0, y0;
    // The untwisted axes are the baseline from which the twist is measured.
    eyeAxes(dir, 0.0, x0, y0);
    const OdGeVector3d n = dbdraw::safeNormal(dir);
    // Only the part of the up vector square to the direction can show as a turn on the screen, so
    // the rest is taken out.
    OdGeVector3d u = up - n * up.dotProduct(n);
    double twist = 0.0;
    if (std::isfinite(u.x) && std::isfinite(u.y) && std::isfinite(u.z) && u.length() > 1e-12)
    {
      u.normalize();
      // The signed angle from y0 to u about n, negated because eyeAxes turns by -twist. Looking
      // down Z with up (1,0,0), the atan2 is -pi/2 and the twist pi/2, which eyeAxes turns back
      // into that up vector.
      twist = -std::atan2(n.dotProduct(y0.crossProduct(u)), y0.dotProduct(u));
      // 0 to 2 pi, and a turn that comes back within rounding is none.
      const double turn = 2.0 * 3.14159265358979323846;
      // An up vector of (-1,0,0) looking down Z gives -pi/2 here, stored as 3 pi/2.
      if (twist < 0.0)
        twist += turn;
      if (twist > turn - 1e-12 || twist < 1e-12)
        twist = 0.0;
    }
    r->setTarget(target);
    // Zeroed because the target already is the middle of the view; a leftover centre would shift
    // it on reading.
    r->setCenterPoint(OdGePoint2d(0.0, 0.0));
    r->setViewDirection(dir);
    r->setViewTwist(twist);
    r->setHeight(h);
    r->setWidth(w);
    r->setPerspectiveEnabled(perspective);
  }
  // An object of another kind throws through record(), while a missing database or block returns
  // false.
  bool viewExtents(const OdRxObject* p, OdGeExtents3d& eyeExtents) const override
  {
    const OdDbAbstractViewTableRecord* r = record(p);
    OdDbDatabase* pDb = r->database();
    if (!pDb)
      return false;
    // A paper-space view shows its layout's sheet, the others the model.
    OdDbObjectId shown = pDb->getModelSpaceId();
    // Viewport records fail this cast and so measure the model. A paper-space view whose layout
    // can't be opened does the same.
    if (const auto* view = OdDbViewTableRecord::cast(r).get())
      if (view->isPaperspaceView())
        if (OdDbLayoutPtr layout = OdDbLayout::cast(view->getLayout().openObject().get()))
          shown = layout->getBlockTableRecordId();
    OdDbObjectPtr block = shown.openObject();
    if (block.isNull())
      return false;
    OdGiContextForDbDatabasePtr ctx = OdGiContextForDbDatabase::createObject();
    ctx->setDatabase(pDb);
    OdGiExtCalc calc;
    calc.setDrawContext(ctx.get());
    calc.setRegenType(kOdGiForExtents);
    calc.setWorldToDeviceTransform(eyeToWorld(p).inverse());
    calc.draw(block.get());
    return calc.getExtents(eyeExtents);
  }

  double lensLength(const OdRxObject* p) const override { return record(p)->lensLength(); }
  void setLensLength(OdRxObject* p, double lens) const override { recordForWrite(p)->setLensLength(lens); }
  // A plain view record has no screen corners, so asking for them throws instead of returning
  // made-up values.
  void viewport(const OdRxObject* p, OdGePoint2d& lowerLeft, OdGePoint2d& upperRight) const override
  {
    const auto* vp = OdDbViewportTableRecord::cast(record(p)).get();
    if (!vp)
      throw OdError(eNotApplicable);
    lowerLeft = vp->lowerLeftCorner();
    upperRight = vp->upperRightCorner();
  }
  void setViewport(OdRxObject* p, const OdGePoint2d& lowerLeft, const OdGePoint2d& upperRight) const override
  {
    // Only a viewport record has a place on the screen.
    auto* vp = OdDbViewportTableRecord::cast(recordForWrite(p)).get();
    if (!vp)
      throw OdError(eNotApplicable);
    vp->setLowerLeftCorner(lowerLeft);
    vp->setUpperRightCorner(upperRight);
  }
  // The clipping methods pass straight through to the record. The setters check the object's kind
  // and hand on the distance as given.
  bool isFrontClipped(const OdRxObject* p) const override { return record(p)->frontClipEnabled(); }
  void setFrontClipOn(OdRxObject* p, bool on) const override { recordForWrite(p)->setFrontClipEnabled(on); }
  double frontClipDistance(const OdRxObject* p) const override { return record(p)->frontClipDistance(); }
  void setFrontClipDistance(OdRxObject* p, double d) const override { recordForWrite(p)->setFrontClipDistance(d); }
  bool isFrontClipAtEye(const OdRxObject* p) const override { return record(p)->frontClipAtEye(); }
  void setFrontClipAtEye(OdRxObject* p, bool atEye) const override { recordForWrite(p)->setFrontClipAtEye(atEye); }
  bool isBackClipped(const OdRxObject* p) const override { return record(p)->backClipEnabled(); }
  void setBackClipOn(OdRxObject* p, bool on) const override { recordForWrite(p)->setBackClipEnabled(on); }
  double backClipDistance(const OdRxObject* p) const override { return record(p)->backClipDistance(); }
  void setBackClipDistance(OdRxObject* p, double d) const override { recordForWrite(p)->setBackClipDistance(d); }
  OdUInt32 renderMode(const OdRxObject* p) const override { return OdUInt32(record(p)->renderMode()); }
  void setRenderMode(OdRxObject* p, OdUInt32 mode) const override
  {
    // The mode is unsigned, so one upper bound is enough: a negative value converted by a caller
    // arrives as a large number and is refused.
    if (mode > OdGsView::kGouraudShadedWithWireframe)
      throw OdError(eInvalidInput);
    recordForWrite(p)->setRenderMode(int(mode));
  }
  OdDbStub* visualStyleId(const OdRxObject* p) const override { return record(p)->visualStyle().stub(); }
  void setVisualStyleId(OdRxObject* p, OdDbStub* id) const override
  {
    recordForWrite(p)->setVisualStyle(OdDbObjectId(id));
  }
};

// View and viewport records share this instance, since it works through their common base class.
OdStaticRxObject<DbViewRecordAbstractViewPE>& viewRecordPE()
{
  static OdStaticRxObject<DbViewRecordAbstractViewPE> pe;
  return pe;
}
} // namespace

// Works without prior registration and answers null for an unsuitable object, where the
// extension's own methods would throw.
OdAbstractViewPE* odDbViewRecordAbstractViewPE(const OdRxObject* pRecord)
{
  const auto* obj = dynamic_cast<const OdDbObject*>(pRecord);
  return obj && obj->isKindOf(OdDbAbstractViewTableRecord::desc()) ? &viewRecordPE() : nullptr;
}

OdAbstractViewPE* odDbViewportAbstractViewPE(const OdRxObject* pViewport)
{
  return viewportOf(pViewport) ? &viewportPE() : nullptr;
}

void odDbRegisterViewportAbstractView()
{
  static std::once_flag once;
  // Repeated or concurrent calls register once. The two record classes get the same extension,
  // while paper viewports get their own.
  std::call_once(once, [] {
    OdDbViewport::desc()->addX(OdAbstractViewPE::desc(), &viewportPE());
    OdDbViewTableRecord::desc()->addX(OdAbstractViewPE::desc(), &viewRecordPE());
    OdDbViewportTableRecord::desc()->addX(OdAbstractViewPE::desc(), &viewRecordPE());
  });
}
