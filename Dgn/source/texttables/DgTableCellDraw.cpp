// A table cell as graphics: its fill over its area (a merged range's first
// cell over the whole range), its visible edges on its own rectangle and
// its text node placed by alignment and orientation. Drawing places the
// kept node by a pushed transform; explode appends simple elements and a
// placed copy of the node.
#include <cmath>
#include "elements/DgRegisteredObject.h"

#include "elements/DgGiContextForDgDatabase.h"
#include "elements/DgPoolLock.h"
#include "geometry/DgLinearElements.h"
#include "levels/DgLevelClasses.h"
#include "linestyles/DgTableRecordClasses.h"
#include "models/DgViewClasses.h"
#include "symbology/DgDrawUtilities.h"
#include "symbology/DgGiAuxDataForDgDatabase.h"
#include "text/DgTextElements.h"
#include "text/DgTextTransform.h"
#include "texttables/DgTableCellText.h"
#include "texttables/DgTableElementGrid.h"
#include "OdError.h"
#include "OdGiGeometry.h"

namespace
{
constexpr double kTol = 1e-10;
constexpr double kPi = 3.14159265358979323846;
constexpr OdInt32 kColorByColor = 194;

OdDbStub* stubOf(const OdDgElementId& id) { return reinterpret_cast<OdDbStub*>(id.stub()); }

bool isRowPartType(OdUInt32 type)
{
  return type == kTitleRowCell || type == kHeaderRowCell || type == kFooterRowCell;
}

// The odd or even row fill of a row; false for none. Rows count from the
// first one after the title and header rows.
bool rowFillColor(const OdDgTableElementImpl& table, OdUInt32 row, OdUInt32& color)
{
  if (!table.oddRowFillOn && !table.evenRowFillOn)
    return false;
  const OdInt64 k = static_cast<OdInt64>(row) - table.titleRowCount - table.headerRowCount;
  const bool even = k % 2 == 0;
  if (even && table.oddRowFillOn)
    color = table.oddRowFillColor;
  else if (!even && table.evenRowFillOn)
    color = table.evenRowFillColor;
  else
    return false;
  return true;
}

// The five points of the rectangle from `corner` along x and down y.
void rectangle(const OdGePoint3d& corner, const OdGeVector3d& x, const OdGeVector3d& y, double w, double h,
               OdGePoint3d points[5])
{
  points[0] = corner;
  points[1] = corner + x * w;
  points[2] = corner + x * w - y * h;
  points[3] = corner - y * h;
  points[4] = corner;
}

// The edges' ends on the cell's own rectangle: top, bottom, left, right.
void edgeEnds(const OdGePoint3d& corner, const OdGeVector3d& x, const OdGeVector3d& y, double w, double h,
              OdGePoint3d ends[4][2])
{
  ends[0][0] = corner;
  ends[0][1] = corner + x * w;
  ends[1][0] = corner - y * h;
  ends[1][1] = corner - y * h + x * w;
  ends[2][0] = corner;
  ends[2][1] = corner - y * h;
  ends[3][0] = corner + x * w;
  ends[3][1] = corner + x * w - y * h;
}

// The level record of `id`; null for none. OdError(eNotThatKindOfClass)
// for an id of another kind of element.
OdDgElementPtr openLevel(const OdDgElementId& id)
{
  if (id.isNull() || id.isErased())
    return OdDgElementPtr();
  OdDgElementPtr level = id.openObject();
  if (!level.isNull() && !level->isKindOf(OdDgLevelTableRecord::desc()))
    throw OdError(eNotThatKindOfClass);
  return level;
}

// What drawing a cell needs of the draw context.
struct DrawState
{
  OdGiWorldDraw* wd = nullptr;
  OdGiSubEntityTraits* traits = nullptr;
  OdGiContextForDgDatabase* context = nullptr;
  OdGiAuxDataForDgDatabasePtr aux;
  OdDgElementPtr level;
  OdDgDatabase* db = nullptr;
};

// A rectangle filled with a DGN colour index, the traits' fill type put
// back afterwards.
void fillRectangle(DrawState& s, OdUInt32 colorIndex, const OdGePoint3d& corner, const OdGeVector3d& x,
                   const OdGeVector3d& y, double w, double h)
{
  OdGiSubEntityTraits& traits = *s.traits;
  OdCmEntityColor color(OdCmEntityColor::kByColor);
  if (s.context->resolveColor(colorIndex, color, s.level.get(), s.aux.get(), true, s.db))
    setTraitsTrueColorUnlessLocked(color, &traits);
  const OdGiFillType fill = traits.fillType();
  traits.setDrawFlags(traits.drawFlags() | OdGiSubEntityTraits::kDrawContourFill);
  traits.setSecondaryTrueColor(color);
  traits.setFillType(kOdGiFillAlways);
  traits.setLineWeight(0);
  traits.setLineType(nullptr);
  OdGePoint3d points[5];
  rectangle(corner, x, y, w, h, points);
  s.wd->geometry().polygon(5, points);
  traits.setDrawFlags(traits.drawFlags() & ~OdUInt32(OdGiSubEntityTraits::kDrawContourFill));
  traits.setFillType(fill);
}

// The bands of a merged range without a fill of its own: each merged row
// takes its own row fill, unless the range's first cell lies in a title,
// header or footer row, which have no row fill. Answers whether any band
// was filled; `band` is handed each filled band's colour, corner and
// height.
template <class Band>
bool mergedRowFills(const OdDgTableElementImpl& table, const OdDgTableCellElementImpl& first,
                    const OdDgTableElementMerge& merge, double width, const OdGePoint3d& corner,
                    const OdGeVector3d& y, Band band)
{
  if ((!table.oddRowFillOn && !table.evenRowFillOn) || std::fabs(width) <= kTol)
    return false;
  if (isRowPartType(first.getCellType()))
    return false;
  bool filled = false;
  OdGePoint3d at = corner;
  for (OdUInt32 i = 0; i < merge.getRowCount(); ++i)
  {
    const OdUInt32 r = merge.getRowIndex() + i;
    const OdDgTableRowElementImplPtr row = table.getRow(r);
    const double h = row.isNull() ? 0.0 : row->getHeight();
    const OdDgTableCellElementImplPtr cell = table.getCell(r, merge.getColumnIndex());
    OdUInt32 color = 0;
    if (!cell.isNull() && rowFillColor(table, cell->getRowIndex(), color))
    {
      band(color, at, h);
      filled = true;
    }
    at -= y * h;
  }
  return filled;
}
} // namespace

// ---------------------------------------------------------------------------
namespace
{
// The area a cell's fill and text take: a merged range's first cell spans
// the range's columns and rows (those the table has), every other cell
// its own size.
void cellArea(const OdDgTableCellElementImpl& cell, const OdDgTableElementImpl& table, double& w, double& h)
{
  w = cell.getWidth();
  h = cell.getHeight();
  if (cell.getMergeState() != 1)
    return;
  const OdDgTableElementMerge merge = table.getMerge(cell.getMergeIndex());
  w = h = 0.0;
  for (OdUInt32 c = 0; c < merge.getColumnCount(); ++c)
    if (OdDgTableColumnElementImplPtr column = table.getColumn(merge.getColumnIndex() + c))
      w += column->getWidth();
  for (OdUInt32 r = 0; r < merge.getRowCount(); ++r)
    if (OdDgTableRowElementImplPtr row = table.getRow(merge.getRowIndex() + r))
      h += row->getHeight();
}

// The colour the cell is filled with: its own, else its row's.
bool cellFillColor(const OdDgTableCellElementImpl& cell, const OdDgTableElementImpl& table, OdUInt32& color)
{
  if (cell.hasFill())
  {
    color = cell.getFillColor();
    return true;
  }
  if (isRowPartType(cell.getCellType()))
    return false;
  return rowFillColor(table, cell.getRowIndex(), color);
}

// An edge's symbology with the table's defaults in place of its
// by-default values.
OdDgTableCellSymbology resolvedEdge(const OdDgTableCellSymbology& edge, const OdDgTableElementImpl& table)
{
  OdDgTableCellSymbology s = edge;
  s.resolveDefaults(table.defaultEdgeColor, table.defaultEdgeLineStyle, table.defaultEdgeWeight);
  return s;
}

// Where the text node goes: a translation to its anchor, then a turn about
// the node's normal through the anchor that brings its x axis onto the
// cell's (turned by the orientation).
OdGeMatrix3d textPlacement(const OdDgTableCellElementImpl& cell, const OdDgTextNode3d& node,
                           const OdGePoint3d& corner, const OdGeVector3d& x, const OdGeVector3d& y, double w,
                           double h)
{
  OdGePoint3d p = corner;
  OdGeVector3d xp = x, yp = y;
  double wp = w, hp = h, theta = 0.0;
  if (cell.getOrientation() == 1)
  {
    p = corner + x * w;
    xp = -y;
    yp = x;
    wp = h;
    hp = w;
    theta = -kPi / 2;
  }
  else if (cell.getOrientation() == 2)
  {
    p = corner - y * h;
    xp = y;
    yp = -x;
    wp = h;
    hp = w;
    theta = kPi / 2;
  }
  const double th = cell.getTextHeightValue(), tw = cell.getTextWidthValue(), e = cell.getExtraTextHeight();
  const double mt = cell.getMarginTop(), mb = cell.getMarginBottom();
  const double ml = cell.getMarginLeft(), mr = cell.getMarginRight();
  OdGePoint3d anchor = p;
  const OdUInt32 a = cell.getAlignment();
  if (a <= 8)
  {
    const OdUInt32 row = a % 3, column = a / 3;
    const double v = row == 0 ? th + mt + e : row == 1 ? (hp + th) / 2 : hp - mb - e;
    const double u = column == 0 ? ml : column == 1 ? (wp - tw) / 2 : wp - tw - mr;
    anchor = p - yp * v + xp * u;
  }
  const OdGeVector3d d = anchor - node.getOrigin();
  const OdGeVector3d xn = odDgTableCellTextAxis(node, false);
  OdGeVector3d zn = odDgRotateByQuaternion(node.getOrientation(), OdGeVector3d::kZAxis);
  zn = zn.length() <= kTol ? OdGeVector3d::kZAxis : zn.normalize();
  double phi = x.angleTo(xn);
  if (x.crossProduct(xn).dotProduct(zn) < -kTol)
    phi = 2 * kPi - phi;
  return OdGeMatrix3d::rotation(theta - phi, zn, anchor) * OdGeMatrix3d::translation(d);
}
} // namespace

namespace
{
// The cell's fill over W x H at the corner, with its own colour or its
// row's; answers whether it filled.
bool drawFill(DrawState& s, const OdDgTableCellElementImpl& cell, const OdDgTableElementImpl& table,
              const OdGePoint3d& corner, const OdGeVector3d& x, const OdGeVector3d& y, double w, double h)
{
  OdUInt32 color = 0;
  if (!cellFillColor(cell, table, color))
    return false;
  fillRectangle(s, color, corner, x, y, w, h);
  return true;
}

// A merged range without a fill of its own: one band per merged row.
bool drawMergedRowFills(DrawState& s, const OdDgTableElementImpl& table, const OdDgTableCellElementImpl& first,
                        const OdGePoint3d& corner, const OdGeVector3d& x, const OdGeVector3d& y, double w)
{
  auto band = [&](OdUInt32 color, const OdGePoint3d& at, double bandHeight) {
    fillRectangle(s, color, at, x, y, w, bandHeight);
  };
  return mergedRowFills(table, first, table.getMerge(first.getMergeIndex()), w, corner, y, band);
}

// The traits an edge is drawn with: its colour, weight and line style as
// the drawing context resolves them.
void setEdgeTraits(DrawState& s, const OdDgTableCellSymbology& cellEdge, const OdDgTableElementImpl& table)
{
  if (!s.context)
    return;
  const OdDgTableCellSymbology edge = resolvedEdge(cellEdge, table);
  OdCmEntityColor color(OdCmEntityColor::kByColor);
  color.setColorMethod(static_cast<OdCmEntityColor::ColorMethod>(kColorByColor));
  if (s.context->resolveColor(edge.getColorIndex(), color, s.level.get(), s.aux.get(), true, s.db))
    setTraitsTrueColorUnlessLocked(color, &*s.traits);
  OdInt32 weight = static_cast<OdInt32>(edge.getLineWeight());
  if (s.context->resolveLineWeight(static_cast<OdInt32>(edge.getLineWeight()), weight, s.level.get(), s.aux.get(),
                                   true, true))
    s.traits->setLineWeight(weight);
  OdInt32 style = edge.getLineStyleEntryId();
  if (s.db && s.context->resolveLineStyle(edge.getLineStyleEntryId(), style, s.level.get(), s.aux.get(), true))
  {
    OdSmartPtr<OdDgLineStyleTable> styles = s.db->getLineStyleTable(kDgOpenForRead);
    if (!styles.isNull())
      s.traits->setLineType(stubOf(styles->getAtEntryId(static_cast<OdUInt32>(style), false)));
  }
}

// What exploding a cell gives every element it makes.
struct ExplodeState
{
  OdUInt32 levelEntry = 0;
  OdUInt32 transparency = 0;
  OdDgObjectArray* entities = nullptr;
};

// A solid shape of one colour over W x H at the corner, appended.
void appendFillShape(ExplodeState& s, OdUInt32 color, const OdGePoint3d& corner, const OdGeVector3d& x,
                     const OdGeVector3d& y, double w, double h)
{
  OdSmartPtr<OdDgShape3d> shape = odDgCreateRegistered<OdDgShape3d>();
  shape->setOpenMode(kDgForWrite);
  OdGePoint3d points[5];
  rectangle(corner, x, y, w, h, points);
  for (const OdGePoint3d& p : points)
    shape->addVertex(p);
  shape->setLevelEntryId(s.levelEntry);
  shape->setLineWeight(0);
  shape->setColorIndex(color);
  shape->setLineStyleEntryId(0);
  shape->setFillColor(color);
  shape->setTransparency(s.transparency);
  s.entities->push_back(OdRxObjectPtr(shape.get()));
}

// The cell's fill over W x H as a shape; nothing without a fill colour.
void explodeFill(ExplodeState& s, const OdDgTableCellElementImpl& cell, const OdDgTableElementImpl& table,
                 const OdGePoint3d& corner, const OdGeVector3d& x, const OdGeVector3d& y, double w, double h)
{
  OdUInt32 color = 0;
  if (cellFillColor(cell, table, color))
    appendFillShape(s, color, corner, x, y, w, h);
}

// A merged range without a fill of its own: one shape per filled band.
void explodeMergedRowFills(ExplodeState& s, const OdDgTableElementImpl& table,
                           const OdDgTableCellElementImpl& first, const OdGePoint3d& corner, const OdGeVector3d& x,
                           const OdGeVector3d& y, double w)
{
  auto band = [&](OdUInt32 color, const OdGePoint3d& at, double bandHeight) {
    appendFillShape(s, color, at, x, y, w, bandHeight);
  };
  mergedRowFills(table, first, table.getMerge(first.getMergeIndex()), w, corner, y, band);
}

// One visible edge as a line with the edge's resolved symbology.
void explodeEdge(ExplodeState& s, const OdDgTableCellSymbology& cellEdge, const OdDgTableElementImpl& table,
                 const OdGePoint3d& start, const OdGePoint3d& end)
{
  OdSmartPtr<OdDgLine3d> line = odDgCreateRegistered<OdDgLine3d>();
  const OdDgTableCellSymbology edge = resolvedEdge(cellEdge, table);
  line->setOpenMode(kDgForWrite);
  line->setStartPoint(start);
  line->setEndPoint(end);
  line->setLevelEntryId(s.levelEntry);
  line->setLineWeight(static_cast<OdInt32>(edge.getLineWeight()));
  line->setColorIndex(edge.getColorIndex());
  line->setLineStyleEntryId(edge.getLineStyleEntryId());
  s.entities->push_back(OdRxObjectPtr(line.get()));
}
} // namespace

void OdDgTableCellElementImpl::draw(const OdGePoint3d& corner, const OdGeVector3d& xAxis, const OdGeVector3d& yAxis,
                                    OdGiWorldDraw* wd, bool firstRowOfSubTable)
{
  if (!m_table || !wd)
    return;
  double w = 0.0, h = 0.0;
  cellArea(*this, *m_table, w, h);

  DrawState s;
  s.wd = wd;
  s.traits = &wd->subEntityTraits();
  s.context = OdGiContextForDgDatabase::fromContext(wd->context());
  if (!s.context)
    s.context = OdGiContextForDgDatabase::fromDrawContext(s.traits);
  s.aux = OdGiAuxDataForDgDatabase::fromSubEntityTraits(s.traits);
  OdDgElement* tableElement = m_table->element();
  s.db = tableElement ? tableElement->database() : nullptr;
  if (tableElement)
    s.level = openLevel(translateIdForDrawing(tableElement->getLevelId(), s.aux.get()));

  // Fill, then which edges show: neighbours draw the top and left edges
  // of an unfilled cell, except along the table's (and a sub-table's)
  // first row and first column.
  bool filled = false;
  const bool covered = m_mergeState == 2;
  if (s.context && !covered)
  {
    if (m_mergeState == 0 || m_hasFill)
      filled = drawFill(s, *this, *m_table, corner, xAxis, yAxis, w, h);
    else
      filled = drawMergedRowFills(s, *m_table, *this, corner, xAxis, yAxis, w);
  }
  bool drawn[4] = {true, true, true, true};
  if (s.context && !covered)
  {
    drawn[0] = m_row == 0 || filled || firstRowOfSubTable;
    drawn[2] = m_column == 0 || filled;
  }
  OdGePoint3d ends[4][2];
  edgeEnds(corner, xAxis, yAxis, m_width, m_height, ends);
  for (int e = 0; e < 4; ++e)
  {
    if (!drawn[e] || !m_edges[e].isVisible())
      continue;
    setEdgeTraits(s, m_edges[e], *m_table);
    wd->geometry().polyline(2, ends[e], nullptr, nullptr, -1);
  }

  if (covered || !m_hasText)
    return;
  if (m_textNodeOutOfDate)
  {
    // Drawing threads of one database may meet here: the first builds,
    // the others find the node made.
    OdDgElementPoolLock lock(tableElement ? tableElement->elementId() : OdDgElementId(), s.db);
    buildTextNode();
  }
  if (m_textNode.isNull())
    return;
  const OdGeMatrix3d placement = textPlacement(*this, *m_textNode, corner, xAxis, yAxis, w, h);
  OdDgViewPtr view;
  if (s.context && !s.context->getView().isNull())
    view = s.context->openView();
  wd->geometry().pushModelTransform(placement);
  try
  {
    m_textNode->worldDraw(wd);
  }
  catch (...)
  {
    wd->geometry().popModelTransform();
    throw;
  }
  wd->geometry().popModelTransform();
}

void OdDgTableCellElementImpl::explode(const OdGePoint3d& corner, const OdGeVector3d& xAxis,
                                       const OdGeVector3d& yAxis, bool, OdDgObjectArray& entities)
{
  if (!m_table)
    return;
  double w = 0.0, h = 0.0;
  cellArea(*this, *m_table, w, h);
  OdDgElement* tableElement = m_table->element();
  if (tableElement)
    openLevel(tableElement->getLevelId());
  ExplodeState ex;
  ex.levelEntry = tableElement ? tableElement->getLevelEntryId() : 0;
  ex.transparency = tableElement ? tableElement->getTransparency() : 0;
  ex.entities = &entities;
  if (m_mergeState == 0 || (m_mergeState == 1 && m_hasFill))
    explodeFill(ex, *this, *m_table, corner, xAxis, yAxis, w, h);
  else if (m_mergeState == 1)
    explodeMergedRowFills(ex, *m_table, *this, corner, xAxis, yAxis, w);

  OdGePoint3d ends[4][2];
  edgeEnds(corner, xAxis, yAxis, m_width, m_height, ends);
  for (int e = 0; e < 4; ++e)
    if (m_edges[e].isVisible())
      explodeEdge(ex, m_edges[e], *m_table, ends[e][0], ends[e][1]);

  if (m_mergeState == 2 || !m_hasText)
    return;
  buildTextNode();
  if (m_textNode.isNull())
    return;
  // The copy is placed and coloured; the cell's own node stays as it is.
  OdSmartPtr<OdDgTextNode3d> copy = OdDgTextNode3d::cast(m_textNode->clone().get());
  if (copy.isNull())
    return;
  copy->setOpenMode(kDgForWrite);
  copy->setTableCellFlag(false);
  const OdGeMatrix3d placement = textPlacement(*this, *m_textNode, corner, xAxis, yAxis, w, h);
  if (!placement.isEqualTo(OdGeMatrix3d()))
    copy->transformBy(placement);
  if (!m_table->textColorByDefault)
    for (const OdSmartPtr<OdDgTextElement>& text : copy->getTexts())
      if (!text->getColorFlag())
      {
        text->setOpenMode(kDgForWrite);
        text->setColorIndex(m_table->textColor);
      }
  entities.push_back(OdRxObjectPtr(copy.get()));
}
