// Block definitions and what places them: block references with their
// attributes, multiple inserts, tables and dimensions (drawn through their
// blocks). Every definition is entered through the shared block walk
// (DbBlockWalk.h): references that reach a block they are nested in end
// with a warning instead of recursing, and a drawing that expands to more
// entities than the walk's budget stops with one warning (the database
// says so afterwards).
#include "OdDbSpatialFilter.h"
#include <cmath>

#include "DbBlockWalk.h"
#include "DbDrawKit.h"
#include "OdDbDatabase.h"

namespace dbdraw
{
namespace
{
// More copies than this in one multiple insert are taken for a damaged
// file: the first ones are drawn, with a warning.
constexpr OdUInt64 kMaxInsertCopies = 100000;

// Draws every entity of a definition the walk has entered; false once the
// walk's budget is spent (the warning is given where the budget ran out).
bool drawBlockEntities(const OdDbBlockTableRecord* pBlock, DbBlockWalk& walk, OdGiWorldDraw* pWd)
{
  for (const OdDbObjectId& id : pBlock->entityIds())
  {
    if (pWd->regenAbort())
      return true;
    if (DbBlockWalk::budgetSpent())
      return false;
    if (!walk.visit())
    {
      warn(pWd, OdString("the blocks of the drawing hold more entities than a drawing may expand to; "
                         "drawing stopped"));
      return false;
    }
    OdDbObjectPtr obj = id.openObject();
    if (obj.isNull() || !obj->isKindOf(OdDbEntity::desc()))
      continue;
    drawNested(pWd, obj.get());
  }
  return !DbBlockWalk::budgetSpent();
}

// Whether the walk entered the definition; a cycle or a nesting too deep
// is told (a spent budget was told when it ran out).
bool entered(const DbBlockWalk& walk, const OdDbBlockTableRecord* pBlock, OdGiWorldDraw* pWd)
{
  switch (walk.outcome())
  {
  case DbBlockWalk::kEntered:
    return true;
  case DbBlockWalk::kCycle:
    warn(pWd, OdString("block \"") + pBlock->getName() +
                  OdString("\" contains a reference to itself; the inner reference is not drawn"));
    return false;
  case DbBlockWalk::kTooDeep:
    warn(pWd, OdString("block \"") + pBlock->getName() +
                  OdString("\" is nested too deeply; it is not drawn there"));
    return false;
  default:
    return false;
  }
}

bool drawBlockRecord(const OdDbObject* o, OdGiWorldDraw* pWd)
{
  const auto* pBlock = static_cast<const OdDbBlockTableRecord*>(o);
  DbBlockWalk walk(pBlock->objectId());
  if (entered(walk, pBlock, pWd))
    drawBlockEntities(pBlock, walk, pWd);
  return true;
}

// The definition a reference places, or null.
OdDbBlockTableRecordPtr openPlacedBlock(const OdDbObjectId& blockId)
{
  OdDbObjectPtr obj = blockId.openObject();
  if (obj.isNull() || !obj->isKindOf(OdDbBlockTableRecord::desc()))
    return OdDbBlockTableRecordPtr();
  return OdDbBlockTableRecord::cast(obj.get());
}

bool usableTransform(const OdGeMatrix3d& m)
{
  for (int r = 0; r < 4; ++r)
    for (int c = 0; c < 4; ++c)
      if (!std::isfinite(m(r, c)))
        return false;
  return true;
}

void drawAttributes(const OdDbBlockReference* pRef, OdGiWorldDraw* pWd)
{
  const OdDbObjectIdArray ids = pRef->attributeIds();
  for (unsigned i = 0; i < ids.length(); ++i)
  {
    OdDbObjectPtr a = ids[i].openObject();
    if (!a.isNull() && a->isKindOf(OdDbAttribute::desc()))
      drawNested(pWd, a.get());
  }
}

// The reference's clip in block coordinates: the stored boundary maps the
// drawing as it was when clipped into clip space, and the inverse block
// transform stored with it leads back to block coordinates, so the clip
// follows the reference wherever it has moved since.
bool clipOf(const OdDbBlockReference* pRef, OdGiClipBoundary& clip, OdGiComplexClipBoundary& loops)
{
  if (pRef->extensionDictionary().isNull())
    return false;
  OdDbSpatialFilterPtr pFilter = OdDbSpatialFilter::cast(OdDbSpatialFilter::filterOf(pRef).openObject().get());
  if (pFilter.isNull() || !pFilter->isEnabled() || !pFilter->getDefinition(clip))
    return false;
  loops.m_loopCounts.clear();
  loops.m_loopPoints.clear();
  if (pFilter->isInverted() && clip.m_Points.size() >= 3)
  {
    // An inverted clip hides what lies inside the boundary: the boundary is
    // a hole in a square far around it (side 2e10, as masks are given
    // elsewhere), and the even-odd fill of the two loops keeps the rest.
    double cx = 0.0, cy = 0.0;
    for (const OdGePoint2d& p : clip.m_Points)
    {
      cx += p.x;
      cy += p.y;
    }
    cx /= clip.m_Points.size();
    cy /= clip.m_Points.size();
    const double r = 1e10;
    const OdGePoint2d square[4] = {OdGePoint2d(cx - r, cy - r), OdGePoint2d(cx + r, cy - r),
                                   OdGePoint2d(cx + r, cy + r), OdGePoint2d(cx - r, cy + r)};
    loops.m_loopCounts.append(4);
    for (const OdGePoint2d& p : square)
      loops.m_loopPoints.append(p);
    loops.m_loopCounts.append(OdInt32(clip.m_Points.size()));
    for (const OdGePoint2d& p : clip.m_Points)
      loops.m_loopPoints.append(p);
  }
  OdGeMatrix3d blockAtClip;
  if (!clip.m_xInverseBlockRefXForm.inverse(blockAtClip, 1e-12))
    return false;
  clip.m_xToClipSpace = clip.m_xToClipSpace * blockAtClip;
  return usableTransform(clip.m_xToClipSpace);
}

bool drawBlockReference(const OdDbObject* o, OdGiWorldDraw* pWd)
{
  const auto* pRef = static_cast<const OdDbBlockReference*>(o);
  const BlockScope scope = resolvedScope(pRef, pWd);
  OdDbBlockTableRecordPtr block = openPlacedBlock(pRef->blockTableRecord());
  DbBlockWalk walk(block.isNull() ? OdDbObjectId() : block->objectId());
  if (!block.isNull() && entered(walk, block.get(), pWd))
  {
    const OdGeMatrix3d xform = pRef->blockTransform();
    if (usableTransform(xform))
    {
      ScopeGuard guard(scope);
      const auto* pIns =
          pRef->isKindOf(OdDbMInsertBlock::desc()) ? static_cast<const OdDbMInsertBlock*>(pRef) : nullptr;
      const double rowSpacing = pIns ? pIns->rowSpacing() : 0.0, colSpacing = pIns ? pIns->columnSpacing() : 0.0;
      // Rows (or columns) no distance apart stack their copies exactly on
      // one another, and one copy shows all that the stack shows: a grid of
      // thousands of them in a damaged file would otherwise draw the block
      // thousands of times in one place, in every view.
      const OdUInt64 rows = pIns && rowSpacing != 0.0 ? std::max<OdUInt16>(pIns->rows(), 1) : 1;
      const OdUInt64 cols = pIns && colSpacing != 0.0 ? std::max<OdUInt16>(pIns->columns(), 1) : 1;
      if (rows * cols > kMaxInsertCopies)
        warn(pWd, OdString("a multiple insert with more copies than can be drawn was cut short"));
      // Copies step along the reference's own rotated axes, unscaled.
      const OdGeMatrix3d axes =
          OdGeMatrix3d::planeToWorld(safeNormal(pRef->normal())) * OdGeMatrix3d::rotation(pRef->rotation(),
                                                                                            OdGeVector3d::kZAxis);
      OdGiClipBoundary clip;
      OdGiComplexClipBoundary loops;
      const bool clipped = clipOf(pRef, clip, loops);
      OdUInt64 drawn = 0;
      for (OdUInt64 r = 0; r < rows && drawn < kMaxInsertCopies; ++r)
        for (OdUInt64 c = 0; c < cols && drawn < kMaxInsertCopies; ++c, ++drawn)
        {
          if (pWd->regenAbort())
            break;
          const OdGeVector3d step = axes * OdGeVector3d(double(c) * colSpacing, double(r) * rowSpacing, 0.0);
          if (!finite(step))
            continue;
          pWd->geometry().pushModelTransform(OdGeMatrix3d::translation(step) * xform);
          if (clipped && !loops.m_loopCounts.isEmpty())
            pWd->geometry().pushClipBoundary(&clip, &loops);
          else if (clipped)
            pWd->geometry().pushClipBoundary(&clip);
          const bool more = drawBlockEntities(block.get(), walk, pWd);
          if (clipped)
            pWd->geometry().popClipBoundary();
          pWd->geometry().popModelTransform();
          if (!more)
            return true;
        }
    }
  }
  // Attributes are in the reference's coordinates already; by-block values
  // in them mean the reference's.
  ScopeGuard guard(scope);
  drawAttributes(pRef, pWd);
  return true;
}

bool drawDimension(const OdDbObject* o, OdGiWorldDraw* pWd)
{
  const auto* pDim = static_cast<const OdDbDimension*>(o);
  OdDbBlockTableRecordPtr block = openPlacedBlock(pDim->dimBlockId());
  if (block.isNull())
    return true;
  DbBlockWalk walk(block->objectId());
  if (!entered(walk, block.get(), pWd))
    return true;
  ScopeGuard guard(resolvedScope(pDim, pWd));
  // The block of a dimension holds its geometry where the dimension is.
  drawBlockEntities(block.get(), walk, pWd);
  return true;
}
} // namespace

void registerBlocks()
{
  registerDrawFn(OdDbBlockTableRecord::desc(), drawBlockRecord);
  registerDrawFn(OdDbBlockReference::desc(), drawBlockReference);
  registerDrawFn(OdDbDimension::desc(), drawDimension);
}
} // namespace dbdraw
