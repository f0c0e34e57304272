/*
 * Draws the hatch patterns of closed elements, whether the pattern linkage sits on the element
 * itself or on the cell that owns it. Cheap tests on regeneration type, linkage and display switch
 * come first; then the boundary is turned into loops in the pattern's plane, a frame is built from
 * the host's origin and the pattern's rotation, and both go to the shared pattern drawer. That
 * drawer calls back for line symbology, for symbols and for the solid fill that replaces a pattern
 * too dense to show. Symbol callbacks share one placer, which must begin before it places and end
 * afterwards, because it changes the traits and plot style state and then puts them back. Errors
 * raised on the way are caught at the entry point, so the element is still drawn.
 */
#include "symbology/DgElementPatternDraw.h"

#include <algorithm>
#include <cmath>

#include "linkages/DgElementOrigin.h"
#include "geometry/DgArcElements.h"
#include "geometry/DgBSplineCurveElements.h"
#include "geometry/DgCurveElement.h"
#include "geometry/DgComplexElements.h"
#include "database/DgDatabase.h"
#include "levels/DgLevelClasses.h"
#include "geometry/DgLinearElements.h"
#include "geometry/DgMultilineElements.h"
#include "cells/DgPolygonLoops.h"
#include "cells/DgSharedCellElements.h"
#include "linestyles/DgTableRecordClasses.h"
#include "models/DgViewClasses.h"
#include "OdError.h"
#include "OdGeExtents3d.h"

namespace
{
// Boundaries beyond this many points are not hatched: the clip and the
// fill would cost more than the pattern shows.
constexpr std::size_t kMaxBoundaryPoints = 200000;

// Element type numbers. The 2D and 3D classes of a kind share one number, so code that switches on
// it still has to cast to find out which class it holds.
enum : OdUInt32
{
  kTypeCell = 2,
  kTypeShape = 6,
  kTypeComplexShape = 14,
  kTypeEllipse = 15,
  kTypeBSplineCurve = 27,
  kTypeMultiline = 36
};

// Trait lock bits.
constexpr OdUInt32 kLockColor = 0x1;
// These bits agree with OdDgTraitsLocks, with the line type scale bit added for the symbol
// placement below.
constexpr OdUInt32 kLockWeight = 0x2;
constexpr OdUInt32 kLockLineType = 0x4;
constexpr OdUInt32 kLockLineTypeScale = 0x8;
constexpr OdUInt32 kLockLayer = 0x10;

const OdDgGraphicsElement* graphic(const OdDgElement& e)
{
  return dynamic_cast<const OdDgGraphicsElement*>(&e);
}

bool holeFlag(const OdDgElement& e)
{
  const OdDgGraphicsElement* g = graphic(e);
  // The display block is tested before the property is read, so an element without one counts as
  // no hole.
  return g && g->displayHeader().hasDisplayBlock() && g->getPropertyBit15();
}

bool is3d(const OdDgElement& e)
{
  const OdDgGraphicsElement* g = graphic(e);
  return g && g->displayHeader().hasDisplayBlock() && g->get3dFlag();
}

// The loops of a polygon loop set as the pattern drawer takes them: a loop
// does not repeat its first point at its end, and loops of two points or
// fewer bound nothing. Boundaries beyond the point limit are refused.
void appendPatternLoops(const OdDgPolygonLoops& from, std::vector<OdDgPatternLoop>& out)
{
  // Points already in `out` count too, so the limit holds for a boundary collected over several
  // calls and not just for one element.
  std::size_t total = 0;
  for (const OdDgPatternLoop& loop : out)
    total += loop.points.size();
  for (const OdDgPolygonLoop& loop : from.getLoops())
  {
    OdDgPatternLoop p;
    p.points.assign(loop.points.begin(), loop.points.end());
    // A square stored as five points, with the last equal to the first, is kept as four.
    if (p.points.size() > 1 && p.points.front().isEqualTo(p.points.back()))
      p.points.pop_back();
    // Tested after the closing point is dropped, so a three-point loop that returns to its start
    // has two points left and is skipped.
    if (p.points.size() <= 2)
      continue;
    p.hole = loop.hole;
    total += p.points.size();
    // Thrown before this loop is added; the loops appended earlier stay in `out`.
    if (total > kMaxBoundaryPoints)
      throw OdError(eArithmeticOverflow);
    out.push_back(std::move(p));
  }
}

// A deviation the strokes can work with: none, or one far below the
// element's size, becomes a fraction of that size.
double usableDeviation(const OdDgElement& e, double deviation)
{
  // Sized while the element is drawn: without another drawing.
  OdGeExtents3d ext;
  double size = 0.0;
  if (e.getExtentsWithoutDrawing(ext) == eOk && ext.isValidExtents())
    size = ext.minPoint().distanceTo(ext.maxPoint());
  if (!std::isfinite(size))
    size = 0.0;
  // Written as a negated comparison so that NaN is caught along with zero and negative values. An
  // element with a diagonal of 100 then gets 0.5, and one of unknown size gets 1.
  if (!(deviation > 0.0) || !std::isfinite(deviation))
    return size > 0 ? size / 200.0 : 1.0;
  // A floor against needless stroke points: at size 100, a deviation of 0.0001 is raised to 0.001.
  if (size > 0 && deviation < size * 1e-5)
    return size * 1e-5;
  return deviation;
}

// The ids of the element's level and the level record to draw on.
OdDgElementPtr patternLevel(const OdDgElement& element, const OdGiAuxDataForDgDatabase* aux)
{
  // An element with level entry 0 takes the first level that findFirstLevelId gives for it. The
  // layer overrides are applied afterwards, so they count for that level too.
  OdDgElementId id = element.getLevelEntryId() != 0 ? element.getLevelId() : findFirstLevelId(element);
  id = translateIdForDrawing(id, aux);
  if (id.isNull())
    return OdDgElementPtr();
  OdDgElementPtr level = id.openObject();
  if (!level.isNull() && !level->isKindOf(OdDgLevelTableRecord::desc()))
    throw OdError(eNotThatKindOfClass);
  return level;
}

OdDbStub* stubOf(const OdDgElementId& id)
{
  return reinterpret_cast<OdDbStub*>(id.stub());
}

OdDgElementId lineStyleRecord(OdDgDatabase* db, OdInt32 entryId)
{
  if (!db)
    return OdDgElementId();
  OdSmartPtr<OdDgLineStyleTable> table = db->getLineStyleTable();
  return table.isNull() ? OdDgElementId() : table->getAt(static_cast<OdUInt32>(entryId));
}

// The symbology of linear and cross patterns put on the traits.
void applyLineSymbology(const OdDgElement& element, OdGiSubEntityTraits& traits, const OdGiContextForDgDatabase* ctx,
                        const OdGiAuxDataForDgDatabase* aux, const OdDgHatchPatternValues& p,
                        const OdDgElementPtr& level)
{
  if (p.hasColor())
  {
    OdCmEntityColor c(OdCmEntityColor::kByColor);
    // The colour is resolved first, and the lock then decides only whether it is stored in the
    // traits.
    if (resolvePatternColor(element, ctx, aux, static_cast<OdUInt32>(p.getColor()), c, level) &&
        !(traits.lockFlags() & kLockColor))
      traits.setTrueColor(c);
  }
  if (p.hasLineStyle())
  {
    OdInt32 entry = 0;
    if (resolvePatternLineStyle(element, ctx, aux, p.getLineStyle(), entry, level))
      traits.setLineType(stubOf(lineStyleRecord(element.database(), entry)));
  }
  if (p.hasLineWeight())
  {
    OdInt32 weight = 0;
    if (resolvePatternLineWeight(element, ctx, aux, p.getLineWeight(), weight, level))
      traits.setLineWeight(weight);
  }
}

// The colour of the fill that replaces a too dense pattern.
bool denseFillColor(const OdDgElement& element, const OdGiContextForDgDatabase* ctx,
                    const OdGiAuxDataForDgDatabase* aux, const OdDgHatchPatternValues& p, bool symbolColor,
                    OdCmEntityColor& out)
{
  OdDgElementPtr level = translateIdForDrawing(element.getLevelId(), aux).openObject();
  if (!level.isNull() && !level->isKindOf(OdDgLevelTableRecord::desc()))
    throw OdError(eNotThatKindOfClass);
  OdCmEntityColor c(OdCmEntityColor::kByColor);
  // The element's own colour is the starting point, and the pattern's colour replaces it only when
  // it resolves. A symbol pattern's colour counts only if the cell takes its colour from the
  // pattern. When neither resolves, `out` is left alone and the result is false.
  bool resolved = resolvePatternColor(element, ctx, aux, element.getColorIndex(), c, level);
  const bool patternColor = p.hasColor() && (p.getType() != OdDgHatchPattern::kSymbolPattern || symbolColor);
  if (patternColor)
  {
    OdCmEntityColor pc(OdCmEntityColor::kByColor);
    if (resolvePatternColor(element, ctx, aux, static_cast<OdUInt32>(p.getColor()), pc, level))
    {
      c = pc;
      resolved = true;
    }
  }
  if (resolved)
    out = c;
  return resolved;
}

// Symbol placement: the traits and context state of step to step, and
// one temporary shared cell reference per lattice point.
class SymbolPlacer
{
public:
  // Keeps references to the element, the pattern values and the cell definition, so these must
  // outlive the placer.
  SymbolPlacer(const OdDgElement& element, OdGiWorldDraw* wd, OdGiContextForDgDatabase* ctx,
               const OdGiAuxDataForDgDatabase* aux, const OdDgHatchPatternValues& p,
               const OdDgSharedCellDefinition& cell, const OdGeExtents3d& cellExtents, const OdDgElementPtr& level)
    : m_element(element), m_wd(wd), m_ctx(ctx), m_aux(aux), m_pattern(p), m_cell(cell), m_level(level)
  {
    // Bit 12 of the cell decides whether its symbols take the pattern's colour, style and weight
    // or keep those of the cell's members.
    m_symbolColor = cell.displayHeader().hasDisplayBlock() && cell.displayHeader().getPropertyBit(12);
    // T = R3 * scale * rotation * move of the cell's low corner to the origin.
    const OdUInt32 flags = p.getOptionFlags();
    const double scale = (flags & OdDgHatchPatternValues::kSymbolScale) ? p.getSymbolScale() : 1.0;
    const double angle = (flags & OdDgHatchPatternValues::kAngle) ? p.getAngle() : 0.0;
    OdGeMatrix3d r3 = p.hasRotation() ? getRotationMatrix3d(is3d(element), p) : OdGeMatrix3d();
    OdGeMatrix3d s, r, t;
    s.setToScaling(scale);
    r.setToRotation(angle, OdGeVector3d::kZAxis);
    // The rightmost factor acts first: the cell's low corner moves to the origin, then the cell is
    // turned, scaled and brought into the pattern's plane. Scaling or turning before that move
    // would shift the symbol off its lattice point.
    t.setToTranslation(OdGePoint3d::kOrigin - cellExtents.minPoint());
    m_transform = r3 * s * r * t;
    // Kept apart because the reference's origin is set for each lattice point. With a low corner
    // at (10, 20, 0), scale 2 and no rotation this is (-20, -40, 0); a symbol at (100, 100, 0)
    // gets the origin (80, 60, 0), and its low corner lands at 2 * (10, 20) + (80, 60) = (100,
    // 100).
    m_translation = OdGeVector3d(m_transform(0, 3), m_transform(1, 3), m_transform(2, 3));
    m_levelId = !level.isNull() ? level->elementId() : translateIdForDrawing(element.getLevelId(), aux);
    m_modelId = element.getRootModelId();
    // Only an element that has neither a model nor an id falls back to the database's active
    // model.
    if (m_modelId.isNull() && element.database() && element.elementId().isNull())
      m_modelId = element.database()->getActiveModelId();
    // Without the cell's flag, colour, style and weight stay 0 and their override bits stay clear
    // on the placed references.
    if (m_symbolColor)
    {
      m_color = p.hasColor() ? static_cast<OdUInt32>(p.getColor()) : 0;
      m_hasStyle = p.hasLineStyle();
      m_style = m_hasStyle ? p.getLineStyle() : 0;
      m_hasWeight = p.hasLineWeight();
      m_weight = m_hasWeight ? p.getLineWeight() : 0;
    }
  }

  // Pushes the plot style values and saves the traits before it changes anything, so that end()
  // can restore both. Call it once before the first place().
  void begin()
  {
    m_pushedColor = pushPlotStyleColor(m_element, m_ctx);
    m_pushedStyle = pushPlotStyleLineStyle(m_element, m_ctx);
    m_pushedWeight = pushPlotStyleLineWeight(m_element, m_ctx);
    OdGiSubEntityTraits& tr = m_wd->subEntityTraits();
    m_saved.drawFlags = tr.drawFlags();
    m_saved.locks = tr.lockFlags();
    m_saved.color = tr.trueColor();
    m_saved.secondary = tr.secondaryTrueColor();
    m_saved.weight = tr.lineWeight();
    m_saved.lineType = tr.lineType();
    m_saved.lineTypeScale = tr.lineTypeScale();
    m_saved.layer = tr.layer();
    // From here on end() has something to restore; before this it returns at once.
    m_began = true;

    OdDgElementPtr symbolLevel;
    // With the layer locked, the level is not opened and the resolutions below run without a level
    // record.
    if (!m_levelId.isNull() && !(m_saved.locks & kLockLayer))
    {
      symbolLevel = m_levelId.openObject();
      if (!symbolLevel.isNull() && !symbolLevel->isKindOf(OdDgLevelTableRecord::desc()))
        throw OdError(eNotThatKindOfClass);
      tr.setLayer(stubOf(m_levelId));
    }
    // Line type and its scale are unlocked so that the symbols' own can be set, while the layer is
    // locked to hold the symbols on the pattern's level. The tests below read the saved locks, so
    // a value the caller had locked is not replaced.
    tr.setLockFlags(tr.lockFlags() & ~(kLockLineType | kLockLineTypeScale));
    tr.setLockFlags(tr.lockFlags() | kLockLayer);
    if (!m_ctx)
      return;
    if (!(m_saved.locks & kLockColor))
    {
      OdCmEntityColor c(OdCmEntityColor::kByColor);
      if (m_ctx->resolveColor(m_color, c, symbolLevel.get(), m_aux, true, m_element.database()) &&
          !(tr.lockFlags() & kLockColor))
        tr.setTrueColor(c);
      // Locked only when the pattern supplies the colour, so that the cell's members cannot
      // replace it while they draw. Weight, line type and line type scale follow the same idea,
      // but only when the pattern sets them.
      if (m_symbolColor)
        tr.setLockFlags(tr.lockFlags() | kLockColor);
    }
    if (!(m_saved.locks & kLockWeight))
    {
      OdInt32 w = 0;
      // The first `true` asks for the weight switch to be respected, so the weight becomes 0 while
      // weights are not displayed.
      if (m_ctx->resolveLineWeight(m_weight, w, symbolLevel.get(), m_aux, true, true))
        tr.setLineWeight(w);
      if (m_hasWeight)
        tr.setLockFlags(tr.lockFlags() | kLockWeight);
    }
    if (!(m_saved.locks & kLockLineType))
    {
      OdInt32 entry = 0;
      // Entry 0 is stored as a null line type, without a search in the line style table.
      if (m_ctx->resolveLineStyle(m_style, entry, symbolLevel.get(), m_aux, true))
        tr.setLineType(entry != 0 ? stubOf(lineStyleRecord(m_element.database(), entry)) : nullptr);
      if (m_hasStyle)
        tr.setLockFlags(tr.lockFlags() | kLockLineType);
    }
    if (!(m_saved.locks & kLockLineTypeScale))
    {
      double factor = 1.0;
      // Line type scales are given in UORs here. In a model with 1000 UORs to the working unit and
      // an element style scale of 2, the traits get 2000; without a model the factor stays 1.
      OdDgElementPtr m = m_modelId.openObject();
      if (const OdDgModel* model = dynamic_cast<const OdDgModel*>(m.get()))
        factor = model->convertWorkingUnitsToUORs(1.0);
      if (m_hasStyle)
      {
        tr.setLineTypeScale(factor * m_element.getLineStyleScale());
        tr.setLockFlags(tr.lockFlags() | kLockLineTypeScale);
      }
      else
        tr.setLineTypeScale(factor);
    }
  }

  void place(const OdGePoint3d& q)
  {
    OdSmartPtr<OdDgSharedCellReference> ref = OdDgSharedCellReference::createObject();
    if (ref.isNull())
      throw OdError(eNotInitializedYet);
    ref->setDefinitionName(m_cell.getName());
    ref->setTransformation(m_transform);
    // Set after the transformation, so that the origin for this lattice point is the one that
    // holds.
    ref->setOrigin(q + m_translation);
    ref->setLevelId(m_levelId);
    // The override bits tell the reference which of its own values to use. The level's is set
    // unconditionally, the others only when the pattern supplies the value.
    ref->setOverrideBit0(true);
    ref->setColorIndex(m_color);
    ref->setOverrideBit3(m_symbolColor);
    ref->setLineWeight(m_weight);
    ref->setOverrideBit4(m_hasWeight);
    ref->setLineStyleEntryId(m_style);
    ref->setOverrideBit5(m_hasStyle);
    ref->setLineStyleScale(m_element.getLineStyleScale());
    // Guards the step below, which replaces the id: a reference that already belongs to a database
    // must not lose its own.
    if (!ref->elementId().isNull() && ref->elementId().database() && ref->elementId().getHandle() != 0)
      throw OdError(eAlreadyInDb);
    // The reference finds its definition through the element's database
    // without being one of its elements: an id of no handle, held for this
    // placement only.
    OdDgElementStub stub;
    stub.database = m_element.database();
    // Declared after the stub, so it is destroyed first and clears the id while the stub still
    // exists. This also holds when the drawing throws; otherwise the reference could keep a
    // pointer to a dead local.
    struct Detach
    {
      OdDgSharedCellReference& r;
      ~Detach() { r.setElementId(OdDgElementId()); }
    } detach{*ref};
    ref->setElementId(OdDgElementId(&stub));
    ref->storeModelId(m_modelId);
    // A reference made here has no range yet, and an element of no range
    // is not displayed: it is measured first, as it is about to be drawn.
    ref->updateRangeFromExtents();
    m_wd->geometry().draw(ref.get());
  }

  // Undoes begin(); without one, or when called a second time, it does nothing.
  void end()
  {
    if (!m_began)
      return;
    OdGiSubEntityTraits& tr = m_wd->subEntityTraits();
    tr.setDrawFlags(m_saved.drawFlags);
    tr.setLockFlags(m_saved.locks);
    tr.setTrueColor(m_saved.color);
    tr.setSecondaryTrueColor(m_saved.secondary);
    tr.setLineWeight(m_saved.weight);
    tr.setLineType(m_saved.lineType);
    tr.setLineTypeScale(m_saved.lineTypeScale);
    tr.setLayer(m_saved.layer);
    // Without a context the cast gives null and nothing is popped. Only pushes that reported
    // success are popped, which keeps the plot style stacks balanced.
    if (OdGiContextForDgDatabaseToPlotStyleSupport* plot =
            dynamic_cast<OdGiContextForDgDatabaseToPlotStyleSupport*>(m_ctx))
    {
      if (m_pushedColor)
        plot->popColor();
      if (m_pushedStyle)
        plot->popLineStyle();
      if (m_pushedWeight)
        plot->popWeight();
    }
    m_began = false;
  }

  bool symbolColor() const { return m_symbolColor; }

private:
  const OdDgElement& m_element;
  OdGiWorldDraw* m_wd;
  OdGiContextForDgDatabase* m_ctx;
  const OdGiAuxDataForDgDatabase* m_aux;
  const OdDgHatchPatternValues& m_pattern;
  const OdDgSharedCellDefinition& m_cell;
  OdDgElementPtr m_level;
  bool m_symbolColor = false;
  OdGeMatrix3d m_transform;
  OdGeVector3d m_translation;
  OdDgElementId m_levelId;
  OdDgElementId m_modelId;
  OdUInt32 m_color = 0;
  bool m_hasStyle = false;
  OdInt32 m_style = 0;
  bool m_hasWeight = false;
  OdInt32 m_weight = 0;
  bool m_pushedColor = false, m_pushedStyle = false, m_pushedWeight = false;
  bool m_began = false;
  struct
  {
    OdUInt32 drawFlags = 0, locks = 0;
    OdCmEntityColor color, secondary;
    int weight = 0;
    OdDbStub* lineType = nullptr;
    double lineTypeScale = 1.0;
    OdDbStub* layer = nullptr;
  } m_saved;
};

// The shared cell definition of a symbol pattern; null when the handle is
// 0 or names nothing of that class. An erased definition still gives the
// pattern its cell size, symbol colour flag and so its density fill; the
// symbols placed by its name then find no definition and show nothing.
OdSmartPtr<OdDgSharedCellDefinition> symbolCell(const OdDgElement& host, const OdDgHatchPatternValues& p)
{
  const OdUInt64 handle = p.getSymbolCellHandle();
  OdDgDatabase* db = host.database();
  if (handle == 0 || !db)
    return OdSmartPtr<OdDgSharedCellDefinition>();
  OdDgElementPtr e = db->getElementId(handle).openObject(true);
  return OdSmartPtr<OdDgSharedCellDefinition>(dynamic_cast<OdDgSharedCellDefinition*>(e.get()));
}
} // namespace

bool odDgIsClosedAreaElement(const OdDgElement& element, bool multilines, bool cells)
{
  // Cells are walked only when asked for, and then leniently: a cell whose
  // first member bounds an area (its holes after it) is an area.
  const OdDgGraphicsElement* g = graphic(element);
  if (!g || (!cells && element.getElementType() == kTypeCell))
    return false;
  return OdDgElementHelpers::isClosedAreaElement(*g, false, multilines, cells);
}

void odDgAddPatternLoops(const OdDgElement& element, OdInt32 lowIndex, OdInt32 highIndex, bool closedCheck,
                         bool skipHoles, double deviation, OdDgPatternLoops& loops)
{
  // Multilines pass the check only when the element itself is one; a multiline found inside a cell
  // does not make the cell an area.
  if (closedCheck && !odDgIsClosedAreaElement(element, element.getElementType() == kTypeMultiline, true))
    return;
  const OdDgGraphicsElement* g = graphic(element);
  if (!g)
    return;
  OdDgPolygonLoops built;
  // Adds to the loops already in the set instead of replacing them, so boundaries can be gathered
  // over several calls; the box is updated afterwards to cover the new points.
  built.addElement(*g, static_cast<OdUInt32>(lowIndex), static_cast<OdUInt32>(highIndex), false, skipHoles,
                   usableDeviation(element, deviation));
  appendPatternLoops(built, loops.loops);
  loops.updateBox();
}

OdDgPatternLoops odDgComputePatternLoops(const OdDgElement& element, const OdGePoint3d& origin,
                                         const OdGeVector3d& normal, const OdGeVector3d& axis, double deviation,
                                         bool skipHoles, OdInt32 lowIndex, OdInt32 highIndex)
{
  // Throws for an element that is not graphical, where odDgAddPatternLoops just adds nothing.
  const OdDgGraphicsElement* g = graphic(element);
  if (!g)
    throw OdError(eNotThatKindOfClass);
  OdDgPolygonLoops plane;
  plane.setFromElementInPlane(*g, origin, normal, axis, static_cast<OdUInt32>(lowIndex),
                              usableDeviation(element, deviation), static_cast<OdUInt32>(highIndex), true, skipHoles);
  OdDgPatternLoops result;
  appendPatternLoops(plane, result.loops);
  result.updateBox();
  return result;
}

// Picks the point that pattern offsets are measured from, by the kind of the host. A host with no
// usable geometry, or of another kind, gives the world origin.
OdGePoint3d odDgPatternOriginPoint(const OdDgElement& host)
{
  switch (host.getElementType())
  {
  case kTypeCell:
  case kTypeComplexShape:
  {
    // A host whose extents are not valid (an invisible cell has none) is
    // measured once more with its tree made visible for the measurement;
    // the flags are put back at once and the host is not marked changed.
    OdGeExtents3d ext;
    if (host.getExtentsWithoutDrawing(ext) == eOk && ext.isValidExtents())
      return ext.minPoint();
    if (!host.isKindOf(OdDgGraphicsElement::desc()))
      return OdGePoint3d();
    return odDgExtentsOriginMeasuredVisible(const_cast<OdDgElement&>(host), OdGePoint3d());
  }
  case kTypeShape:
    // A shape uses its first vertex, so the pattern moves along with the shape; 2D vertices are
    // taken at z = 0.
    if (const OdDgMultiVertex2d* s2 = dynamic_cast<const OdDgMultiVertex2d*>(&host))
      return s2->getVerticesCount() ? OdGePoint3d(s2->getVertexAt(0).x, s2->getVertexAt(0).y, 0.0) : OdGePoint3d();
    if (const OdDgMultiVertex3d* s3 = dynamic_cast<const OdDgMultiVertex3d*>(&host))
      return s3->getVerticesCount() ? s3->getVertexAt(0) : OdGePoint3d();
    return OdGePoint3d();
  case kTypeEllipse:
    if (const OdDgEllipse2d* e2 = dynamic_cast<const OdDgEllipse2d*>(&host))
      return OdGePoint3d(e2->getOrigin().x, e2->getOrigin().y, 0.0);
    if (const OdDgEllipse3d* e3 = dynamic_cast<const OdDgEllipse3d*>(&host))
      return e3->getOrigin();
    return OdGePoint3d();
  case kTypeBSplineCurve:
  {
    OdGeExtents3d box;
    auto add = [&box](double x, double y, double z) {
      // Points with NaN or infinite coordinates are left out, so that one bad point cannot spoil
      // the whole box.
      if (std::isfinite(x) && std::isfinite(y) && std::isfinite(z))
        box.addPoint(OdGePoint3d(x, y, z));
    };
    if (const OdDgBSplineCurve2d* c2 = dynamic_cast<const OdDgBSplineCurve2d*>(&host))
    {
      // Fit points are preferred, and control points are used only when there are none. The result
      // is the low corner of their box, which need not be on the curve: (0, 5) and (3, 1) give (0,
      // 1).
      const bool fit = c2->numFitPoints() > 0;
      const int n = fit ? c2->numFitPoints() : c2->numControlPoints();
      for (int i = 0; i < n; ++i)
      {
        OdGePoint2d p;
        if ((fit ? c2->getFitPointAt(i, p) : c2->getControlPointAt(i, p)) == eOk)
          add(p.x, p.y, 0.0);
      }
    }
    else if (const OdDgBSplineCurve3d* c3 = dynamic_cast<const OdDgBSplineCurve3d*>(&host))
    {
      const bool fit = c3->numFitPoints() > 0;
      const int n = fit ? c3->numFitPoints() : c3->numControlPoints();
      for (int i = 0; i < n; ++i)
      {
        OdGePoint3d p;
        if ((fit ? c3->getFitPointAt(i, p) : c3->getControlPointAt(i, p)) == eOk)
          add(p.x, p.y, p.z);
      }
    }
    return box.isValidExtents() ? box.minPoint() : OdGePoint3d();
  }
  case kTypeMultiline:
    if (const OdDgMultiline* m = dynamic_cast<const OdDgMultiline*>(&host))
    {
      OdDgMultilinePoint first;
      if (m->getPointsCount() && m->getPoint(0, first) == eOk)
        return first.point;
    }
    return OdGePoint3d();
  default:
    return OdGePoint3d();
  }
}

void drawHatchPattern(const OdDgElement& element, OdGiWorldDraw* wd, OdGiContextForDgDatabase* ctx,
                      const OdDgHatchPattern& pattern, const OdDgElement& host)
{
  drawHatchPattern(element, wd, ctx, pattern, host, nullptr);
}

void drawHatchPattern(const OdDgElement& element, OdGiWorldDraw* wd, OdGiContextForDgDatabase* ctx,
                      const OdDgHatchPattern& pattern, const OdDgElement& host, OdDgPatternLoops* explodeBoundary)
{
  const OdDgHatchPatternValues* p = odDgPatternValues(&pattern);
  if (!wd || !p)
    return;
  const OdUInt32 type = element.getElementType();
  if (!odDgIsClosedAreaElement(element, type == kTypeMultiline, true))
    return;
  // An element marked as a hole gets no pattern of its own; it only cuts into the area around it.
  if ((type == kTypeEllipse || type == kTypeShape || type == kTypeComplexShape || type == kTypeBSplineCurve) &&
      holeFlag(element))
    return;
  OdGiAuxDataForDgDatabasePtr aux = OdGiAuxDataForDgDatabase::fromSubEntityTraits(&wd->subEntityTraits());
  // Explode regenerations hand on the element itself: its boundary goes to
  // the triangulating collector, the pattern is not part of what it
  // explodes to.
  if (wd->regenType() == kOdGiForExplode)
  {
    // Needs no second closed check, as the element passed one above. The loops go out through
    // `explodeBoundary` when the caller gave one, and nothing is drawn.
    OdDgPatternLoops boundary;
    const double explodeDeviation = computeScaledDeviation(wd, kOdGiMaxDevForCurve, OdGePoint3d::kOrigin);
    odDgAddPatternLoops(element, 0, 0, false, false, explodeDeviation, boundary);
    if (explodeBoundary)
      *explodeBoundary = std::move(boundary);
    return;
  }

  const OdGeMatrix3d M = getRotationMatrix3d(is3d(host), *p);
  const OdGeVector3d A = M * (-OdGeVector3d::kZAxis);
  const OdGeVector3d B = M * OdGeVector3d::kYAxis;
  OdGeVector3d C = M * OdGeVector3d::kXAxis;
  const OdGeVector3d AxB = A.crossProduct(B);
  // With no rotation A is (0, 0, -1) and B is (0, 1, 0), so A x B is (1, 0, 0) and C already
  // agrees. A mirroring rotation turns C the other way, and replacing it keeps the frame
  // right-handed.
  if (!C.isCodirectionalTo(AxB))
    C = AxB;

  const bool dwg = p->getType() == OdDgHatchPattern::kDWGPattern;
  const OdGePoint3d O = odDgPatternOriginPoint(host);
  OdGePoint3d P;
  // DWG patterns stay anchored at the world origin, so neither the host's origin nor an offset
  // moves them.
  if (!dwg)
  {
    const OdGePoint3d offset = p->hasOffset() ? p->getOffset() : OdGePoint3d();
    // An offset more than 1e12 from the host's origin is ignored, and the pattern starts at that
    // origin itself.
    P = O.distanceTo(offset) > 1e12 ? O : O + offset.asVector();
  }
  const double deviation = computeScaledDeviation(wd, kOdGiMaxDevForCurve, P);
  // Only a DWG pattern that stores the style value 1 leaves out the holes.
  const bool skipHoles = dwg && p->hasDwgStyleValue() && p->getDwgStyleValue() == 1;
  const bool indices = p->hasMultilineIndices();
  const OdDgPatternLoops loops =
      odDgComputePatternLoops(element, P, A, B, deviation, skipHoles, indices ? p->getMultilineLowIndex() : 0,
                              indices ? p->getMultilineHighIndex() : 0);
  if (loops.loops.empty())
    return;
  OdDgPatternFrame frame;
  frame.origin = P;
  frame.xAxis = C;
  frame.yAxis = B;
  frame.zAxis = -A;

  double pixels = 0.0;
  // The pixel density stays 0 when the drawing is no viewport or reports a value that is not
  // finite. Otherwise the denser of the two directions is used.
  if (const OdGiViewport* vp = dynamic_cast<const OdGiViewport*>(wd))
  {
    OdGePoint2d px;
    vp->getNumPixelsInUnitSquare(OdGePoint3d::kOrigin, px);
    pixels = std::max(std::fabs(px.x), std::fabs(px.y));
    if (!std::isfinite(pixels))
      pixels = 0.0;
  }

  OdDgPatternDrawHooks hooks;
  OdDgElementPtr level;
  OdSmartPtr<OdDgSharedCellDefinition> cell;
  std::unique_ptr<SymbolPlacer> placer;
  bool symbolColor = false;
  if (p->getType() == OdDgHatchPattern::kSymbolPattern)
  {
    // The cell is looked up through the host's database, since the pattern belongs to the host.
    // Without a cell or valid extents there is no symbol size to lay out, so nothing is drawn.
    cell = symbolCell(host, *p);
    if (cell.isNull())
      return;
    OdGeExtents3d ext;
    if (cell->getGeomExtents(ext) != eOk || !ext.isValidExtents())
      return;
    hooks.symbolWidth = ext.maxPoint().x - ext.minPoint().x;
    hooks.symbolHeight = ext.maxPoint().y - ext.minPoint().y;
    level = patternLevel(element, aux.get());
    placer.reset(new SymbolPlacer(element, wd, ctx, aux.get(), *p, *cell, ext, level));
    symbolColor = placer->symbolColor();
    // The callbacks capture locals of this function by reference, so they may be used only until
    // it returns; they must not be stored for later.
    hooks.beginSymbols = [&placer] { placer->begin(); };
    hooks.placeSymbol = [&placer](const OdGePoint3d& q) { placer->place(q); };
    hooks.endSymbols = [&placer] { placer->end(); };
  }
  else if (!dwg)
  {
    // The level is opened and the symbology resolved only when the drawer calls back. DWG patterns
    // get no such callback and are drawn with the traits as they are.
    hooks.symbology = [&] {
      level = patternLevel(element, aux.get());
      applyLineSymbology(element, wd->subEntityTraits(), ctx, aux.get(), *p, level);
    };
  }
  hooks.denseFill = [&](const OdDgPatternLoops& fillLoops, const OdGeMatrix3d& toWorld) {
    drawDenseHatchPatternAsFill(wd, element, ctx, fillLoops, toWorld, pattern, symbolColor);
  };
  // Must come after the callbacks are filled in, as it runs them against the loops and frame built
  // above.
  odDgDrawHatchPattern(wd->geometry(), &wd->subEntityTraits(), *p, frame, loops, pixels, &hooks);
}

void drawDenseHatchPatternAsFill(OdGiWorldDraw* wd, const OdDgElement& element, OdGiContextForDgDatabase* ctx,
                                 const OdDgPatternLoops& loops, const OdGeMatrix3d& toWorld,
                                 const OdDgHatchPattern& pattern, bool symbolColor)
{
  const OdDgHatchPatternValues* p = odDgPatternValues(&pattern);
  if (!wd || !p)
    return;
  OdGiAuxDataForDgDatabasePtr aux = OdGiAuxDataForDgDatabase::fromSubEntityTraits(&wd->subEntityTraits());
  OdCmEntityColor color;
  // An unresolved colour is passed on as a null pointer and not as the default colour, so the fill
  // can tell the two apart.
  const bool resolved = denseFillColor(element, ctx, aux.get(), *p, symbolColor, color);
  odDgDrawPatternFill(wd->geometry(), &wd->subEntityTraits(), loops, toWorld, resolved ? &color : nullptr);
}

void drawElementHatchPatterns(const OdDgElement& element, OdGiWorldDraw* wd, OdGiContextForDgDatabase* ctx)
{
  if (!wd)
    return;
  OdGiAuxDataForDgDatabasePtr aux = OdGiAuxDataForDgDatabase::fromSubEntityTraits(&wd->subEntityTraits());
  OdDgViewPtr view = ctx ? ctx->openView() : OdDgViewPtr();
  // Checked before the patterns are collected, so elements cost little while pattern display is
  // off.
  if (!OdGiAuxDataForDgDatabase::getDisplayFlag4(aux.get(), view.get()))
    return;
  const OdDgElementPatterns collected = odDgCollectHatchPatterns(element);
  if (collected.patterns.empty() || collected.host.isNull())
    return;
  for (const OdSmartPtr<OdDgHatchPattern>& pattern : collected.patterns)
    drawHatchPattern(element, wd, ctx, *pattern, *collected.host);
}

void odDgDrawElementPatternsSafely(const OdDgElement& element, OdGiWorldDraw* wd)
{
  if (!wd || !graphic(element))
    return;
  // Explode regenerations hatch nothing but cells, whose members are
  // hatched with the cell's patterns.
  if (wd->regenType() == kOdGiForExplode && element.getElementType() != kTypeCell)
    return;
  // Patterns take no part in measuring, so they do not add to an element's extents.
  if (wd->regenType() == kOdGiForExtents)
    return;
  // Most elements have no pattern: ask the linkage store before anything.
  if (!element.hasLinkage(0x7D28))
  {
    if (element.storedOwnerId().isNull())
      return;
    OdDgElementPtr owner = element.storedOwnerId().openObject();
    if (owner.isNull() || owner->getElementType() != kTypeCell || !owner->hasLinkage(0x7D28))
      return;
  }
  // Only OdError is caught; other exceptions still reach the caller.
  try
  {
    drawElementHatchPatterns(element, wd, OdGiContextForDgDatabase::fromContext(wd->context()));
  }
  catch (const OdError&)
  {
    // A pattern that cannot be drawn (limits, broken references) leaves
    // the element drawn without it.
  }
}
