// A text table drawn, measured and exploded by one walk: its rows are cut
// into sub-tables by its break settings, the sub-tables placed beside,
// above or below one another, and every cell handed its corner and the
// table's axes. Nothing of the walk is kept between walks.
#include <algorithm>
#include <cmath>
#include <vector>

#include "symbology/DgDrawUtilities.h"
#include "texttables/DgTableElement.h"
#include "texttables/DgTableElementGrid.h"
#include "OdError.h"
#include "OdGeExtents3d.h"
#include "OdGiGeometry.h"

namespace
{
constexpr double kTol = 1e-10;

double rowHeight(const OdDgTableElementImpl& table, OdUInt32 row)
{
  const OdDgTableRowElementImplPtr r = table.getRow(row);
  if (r.isNull())
    throw OdError_InvalidIndex();
  return r->getHeight();
}

double rowsHeight(const OdDgTableElementImpl& table, const OdArray<OdUInt32>& rows)
{
  double h = 0.0;
  for (OdUInt32 r : rows)
    h += rowHeight(table, r);
  return h;
}

double totalWidth(const OdDgTableElementImpl& table)
{
  double w = 0.0;
  for (OdUInt32 c = 0; c < table.getColumnCount(); ++c)
    w += table.getColumn(c)->getWidth();
  return w;
}

// The start of the sub-table after `k`, from the start of `k`.
OdGePoint3d nextStart(const OdDgTableElementImpl& table, const OdArray<OdArray<OdUInt32>>& subTables, unsigned k,
                      const OdGePoint3d& start, double heightOfK, double width, const OdGeVector3d& x,
                      const OdGeVector3d& y)
{
  const double gap = table.breakGap;
  switch (table.breakPosition)
  {
  case 0: return start + x * (gap + width);
  case 1: return start - x * (gap + width);
  case 2: return start + y * (gap + rowsHeight(table, subTables[k + 1]));
  case 3: return start - y * (gap + heightOfK);
  case 4: return start + x * (2.0 * table.defaultRowHeight + width);
  default: return start;
  }
}

// The walk: `row` gets each row of each sub-table with its origin and
// whether it is the sub-table's first; `subTable` each sub-table's start
// and height once its rows are done. Propagation is off for the walk, so
// that what cells change in themselves (their text) does not reopen the
// table.
template <class Row, class SubTable>
void walk(OdDgTableElementImpl& table, bool widthAlways, Row row, SubTable subTable)
{
  OdDgTablePropagationGuard guard(&table);
  OdArray<OdArray<OdUInt32>> subTables;
  table.computeSubTables(subTables);
  const OdGeVector3d x = OdGeVector3d(OdGeVector3d::kXAxis).transformBy(table.rotation);
  const OdGeVector3d y = OdGeVector3d(OdGeVector3d::kYAxis).transformBy(table.rotation);
  const double width = widthAlways || (table.breakType != 0 && subTables.size() >= 2) ? totalWidth(table) : 0.0;
  OdGePoint3d start = table.origin;
  for (unsigned k = 0; k < subTables.size(); ++k)
  {
    double sum = 0.0;
    const OdArray<OdUInt32>& rows = subTables[k];
    for (unsigned i = 0; i < rows.size(); ++i)
    {
      row(rows[i], start - y * sum, x, y, i == 0);
      sum += rowHeight(table, rows[i]);
    }
    subTable(start, sum, width, x, y);
    if (k + 1 < subTables.size())
      start = nextStart(table, subTables, k, start, sum, width, x, y);
  }
}

void noSubTable(const OdGePoint3d&, double, double, const OdGeVector3d&, const OdGeVector3d&) {}
} // namespace

// ---------------------------------------------------------------------------
bool OdDgTableElementImpl::isTableBroken() const
{
  const OdUInt32 n = getRowCount();
  if (breakType == 0 || n <= 1)
    return false;
  // Unsigned, as the counts are kept: counts beyond the rows wrap round.
  const OdUInt32 t = titleRowCount, h = headerRowCount, f = footerRowCount;
  if (repeatHeaders)
    return repeatFooters ? n - t - h - f > 1 : n - t - h > 1;
  return !repeatFooters || n - t - f > 1;
}

void OdDgTableElementImpl::computeSubTables(OdArray<OdArray<OdUInt32>>& subTables) const
{
  subTables.clear();
  const OdUInt32 n = getRowCount();
  if (!isTableBroken())
  {
    OdArray<OdUInt32> all;
    for (OdUInt32 r = 0; r < n; ++r)
      all.push_back(r);
    subTables.push_back(all);
    return;
  }
  OdArray<OdUInt32> headers, footers, body;
  for (OdUInt32 r = 0; r < n; ++r)
  {
    const OdUInt32 type = m_rows[r]->getRowType();
    if ((type == kTitleRowCell || type == kHeaderRowCell) && repeatHeaders)
      headers.push_back(r);
    else if (type == kFooterRowCell && repeatFooters)
      footers.push_back(r);
    else
      body.push_back(r);
  }

  // Groups of body rows a vertical merge holds together.
  OdArray<OdArray<OdUInt32>> groups;
  OdArray<OdUInt32> open;
  for (OdUInt32 r : body)
  {
    open.push_back(r);
    if (r + 1 == n)
    {
      groups.push_back(open);
      open.clear();
      break;
    }
    bool joined = false;
    if (getColumnCount() != 0)
    {
      std::vector<OdUInt32> merges;
      for (const OdDgTableCellElementImplPtr& cell : m_cells[r])
        if (cell->getMergeState() != 0)
          merges.push_back(cell->getMergeIndex());
      for (const OdDgTableCellElementImplPtr& next : m_cells[r + 1])
        if (next->getMergeState() != 0 &&
            std::find(merges.begin(), merges.end(), next->getMergeIndex()) != merges.end())
          joined = true;
    }
    if (!joined)
    {
      groups.push_back(open);
      open.clear();
    }
  }
  if (!open.isEmpty())
    groups.push_back(open);

  const double repeated = rowsHeight(*this, headers) + rowsHeight(*this, footers);
  auto emit = [&](const OdArray<OdUInt32>& rows) {
    OdArray<OdUInt32> sub = headers;
    for (OdUInt32 r : rows)
      sub.push_back(r);
    for (OdUInt32 r : footers)
      sub.push_back(r);
    subTables.push_back(sub);
  };
  OdArray<OdUInt32> current;
  double running = repeated;
  for (unsigned g = 0; g < groups.size(); ++g)
  {
    const double h = rowsHeight(*this, groups[g]);
    if (g > 0 && running + h > breakLength)
    {
      emit(current);
      current.clear();
      running = repeated;
    }
    for (OdUInt32 r : groups[g])
      current.push_back(r);
    running += h;
  }
  if (!current.isEmpty())
    emit(current);
}

namespace
{
// Each cell of the row with its corner, the corner moving on by each
// cell's width.
template <class Visit>
void forEachCellOfRow(const OdDgTableElementImpl& table, OdUInt32 row, const OdGePoint3d& origin,
                      const OdGeVector3d& xAxis, Visit visit)
{
  OdGePoint3d corner = origin;
  for (OdUInt32 c = 0; c < table.getColumnCount(); ++c)
  {
    OdDgTableCellElementImplPtr cell = table.getCell(row, c);
    if (cell.isNull())
      throw OdError_InvalidIndex();
    visit(*cell, corner);
    corner += xAxis * cell->getWidth();
  }
}
} // namespace

void OdDgTableElementImpl::drawRow(OdUInt32 row, const OdGePoint3d& origin, const OdGeVector3d& xAxis,
                                   const OdGeVector3d& yAxis, OdGiWorldDraw* wd, bool firstRowOfSubTable) const
{
  forEachCellOfRow(*this, row, origin, xAxis, [&](OdDgTableCellElementImpl& cell, const OdGePoint3d& corner) {
    cell.draw(corner, xAxis, yAxis, wd, firstRowOfSubTable);
  });
}

void OdDgTableElementImpl::explodeRow(OdUInt32 row, const OdGePoint3d& origin, const OdGeVector3d& xAxis,
                                      const OdGeVector3d& yAxis, bool firstRowOfSubTable,
                                      OdDgObjectArray& entities) const
{
  forEachCellOfRow(*this, row, origin, xAxis, [&](OdDgTableCellElementImpl& cell, const OdGePoint3d& corner) {
    cell.explode(corner, xAxis, yAxis, firstRowOfSubTable, entities);
  });
}

// ---------------------------------------------------------------------------
OdUInt32 OdDgTableElement::subSetAttributes(OdGiSubEntityTraits* traits) const
{
  return OdDgGraphicsElement::subSetAttributes(traits);
}

bool OdDgTableElement::subWorldDraw(OdGiWorldDraw* wd) const
{
  if (!wd)
    return true;
  OdDgTableElementImpl& table = *m_table;
  bool pushed = false;
  if (OdDgGraphicsElement::usesAnnotationScale(this, wd))
  {
    const double s = OdDgGraphicsElement::getDrawAnnotationScale(this, wd);
    const double t = std::fabs(table.annotationScale) <= kTol ? 1.0 : table.annotationScale;
    wd->geometry().pushModelTransform(OdGeMatrix3d::scaling(s / t, table.origin));
    pushed = true;
  }
  try
  {
    walk(table, false,
         [&](OdUInt32 row, const OdGePoint3d& at, const OdGeVector3d& x, const OdGeVector3d& y, bool first) {
           table.drawRow(row, at, x, y, wd, first);
         },
         noSubTable);
  }
  catch (...)
  {
    if (pushed)
      wd->geometry().popModelTransform();
    throw;
  }
  if (pushed)
    wd->geometry().popModelTransform();
  return true;
}

OdResult OdDgTableElement::subGetGeomExtents(OdGeExtents3d& extents) const
{
  // A table with no grid at all has nothing of its own to measure (a file's
  // table whose data is not read yet among them): its stored range holds.
  if (m_table->getRowCount() == 0 && m_table->getColumnCount() == 0)
    return OdDgElement::subGetGeomExtents(extents);
  walk(*m_table, true, [](OdUInt32, const OdGePoint3d&, const OdGeVector3d&, const OdGeVector3d&, bool) {},
       [&](const OdGePoint3d& start, double height, double width, const OdGeVector3d& x, const OdGeVector3d& y) {
         extents.addPoint(start);
         extents.addPoint(start + x * width);
         extents.addPoint(start + x * width - y * height);
         extents.addPoint(start - y * height);
       });
  return eOk;
}

OdResult OdDgTableElement::subExplode(OdDgObjectArray& pieces) const
{
  OdDgTableElementImpl& table = *m_table;
  walk(table, false,
       [&](OdUInt32 row, const OdGePoint3d& at, const OdGeVector3d& x, const OdGeVector3d& y, bool first) {
         table.explodeRow(row, at, x, y, first, pieces);
       },
       noSubTable);
  return eOk;
}
