// Tables: the cell content kept while a table is built or changed, its DXF
// groups (the layout of 2000 to 2007 files, which every reader takes) and
// the anonymous block the table draws through.
#include <algorithm>
#include <array>
#include <set>
#include <cmath>
#include <string>
#include <vector>

#include "DbDxfText.h"
#include "OdDbDatabase.h"
#include "OdDbEntities.h"
#include "OdDbSymbolTable.h"
#include "OdDbSymbolTableRecord.h"
#include "OdError.h"
#include "OdGeMatrix3d.h"

namespace
{
// Subclass marker that opens the block reference part of the groups recomputeTableBlock() writes.
const char* const kInsertMarker = "AcDbBlockReference";
// Names the section that content(), numRows() and numColumns() search, and that
// recomputeTableBlock() writes. Reader and writer must use the same text, or a rewritten table
// would no longer be found.
const char* const kTableMarker = "AcDbTable";

// Edge slots in the order of the DXF override groups: top, right, bottom,
// left.
enum EdgeSlot
{
  kTop,
  kRight,
  kBottom,
  kLeft
};

// One border line of one cell. Each cell keeps its own four, so a line between two neighbours is
// stored twice, and recomputeTableBlock() decides which copy is drawn.
struct Edge
{
  OdCmEntityColor color = OdCmEntityColor(OdCmEntityColor::kByBlock);
  OdDbObjectId linetype;
  OdDb::LineWeight weight = OdDb::kLnWtByBlock;
  bool visible = true;
  // Record that a setter gave the value, so that only such values go out as override groups. An
  // edge nobody touched still draws with the defaults above but writes nothing.
  bool colorSet = false, weightSet = false, visibilitySet = false;
};

// Everything kept for one grid position. Covered cells stay in the grid with their text, which
// shows again once the merge is undone.
struct Cell
{
  OdString text;
  // Zero means no height was given: no group 140 is written, and the drawing derives a height from
  // the room in the cell.
  double textHeight = 0.0;
  int alignment = OdDbTable::kTopLeft;
  bool alignmentSet = false;
  double rotation = 0.0;
  OdDbObjectId textStyle;
  // Top, left, bottom, right: the order of the margin bits.
  double margins[4] = {0.06, 0.06, 0.06, 0.06};
  bool backgroundNone = true;
  bool backgroundSet = false;
  OdCmEntityColor background = OdCmEntityColor(OdCmEntityColor::kByBlock);
  Edge edges[4];
  // A merge's first cell holds its size; its other cells are covered.
  OdUInt32 spanRows = 1, spanColumns = 1;
  bool covered = false;
  // Valid only while covered is true; unmerge() clears the flag and leaves these as they are. Read
  // them through ownerOf(), which tests the flag first.
  OdUInt32 ownerRow = 0, ownerColumn = 0;
};

// Maps one margin name to its index in Cell::margins. Anything but exactly one of the four values
// throws, so the result is a valid index.
int marginSlot(OdDbTable::CellMargin which)
{
  switch (which)
  {
  case OdDbTable::kCellMarginTop: return 0;
  case OdDbTable::kCellMarginLeft: return 1;
  case OdDbTable::kCellMarginBottom: return 2;
  case OdDbTable::kCellMarginRight: return 3;
  }
  throw OdError(eInvalidInput);
}

// For the getters, which ask about one edge: a mask of several bits or an inside line throws. The
// setters go through edgeSlots(), which takes combinations.
int edgeSlot(OdDbTable::CellEdgeMask edge)
{
  switch (edge)
  {
  case OdDbTable::kTopMask: return kTop;
  case OdDbTable::kRightMask: return kRight;
  case OdDbTable::kBottomMask: return kBottom;
  case OdDbTable::kLeftMask: return kLeft;
  default: break;
  }
  throw OdError(eInvalidInput);
}

// The slots a mask names (the inside lines are the cell's own edges here).
std::vector<int> edgeSlots(OdUInt32 edges)
{
  // Testing two bits together yields a slot once even when both are given: bottom plus horizontal
  // inside gives kBottom a single time. A mask naming none of these edges gives an empty list, and
  // the setter then changes nothing.
  std::vector<int> slots;
  if (edges & OdDbTable::kTopMask)
    slots.push_back(kTop);
  if (edges & (OdDbTable::kBottomMask | OdDbTable::kHorzInsideMask))
    slots.push_back(kBottom);
  if (edges & OdDbTable::kLeftMask)
    slots.push_back(kLeft);
  if (edges & (OdDbTable::kRightMask | OdDbTable::kVertInsideMask))
    slots.push_back(kRight);
  return slots;
}

// A colour in the index form of the table groups: 0 by block, 256 by layer,
// true colours by their nearest index.
int colorGroupValue(const OdCmEntityColor& c)
{
  if (c.isByBlock())
    return 0;
  if (c.isByLayer())
    return 256;
  if (c.isByACI() || c.isByDgnIndex())
    return c.colorIndex();
  if (c.isByColor())
    return OdCmEntityColor::lookUpACI(c.red(), c.green(), c.blue());
  // A colour of any other kind falls back to index 7.
  return 7;
}

// Common test for lengths. It refuses NaN, infinities and negative values but lets zero pass.
bool usable(double v) { return std::isfinite(v) && v >= 0.0; }
} // namespace

// The grid behind a table. After resize(), cells holds rows times columns entries row by row,
// heights has one entry per row and widths one per column. The callers index these vectors relying
// on that, so change the counts through resize() only.
struct OdDbTableContent
{
  OdUInt32 rows = 0, columns = 0;
  std::vector<double> heights, widths;
  std::vector<Cell> cells;
  OdGeVector3d direction = OdGeVector3d::kXAxis;
  OdDbObjectId styles[3];                           // data, title, header rows
  OdUInt32 breakOption = 0;
  std::vector<double> breakHeights;
  double breakSpacing = 0.0;
  OdDbTable::TableBreakFlowDirection flow = OdDbTable::kTableBreakFlowRight;
  // Whether the grid speaks for the table: made or changed here, or read
  // whole from its groups. A grid its groups could not give leaves the
  // counts to the groups.
  bool authoritative = false;

  // With 3 columns, row 2 and column 1 give index 2 * 3 + 1 = 7. The product is taken in
  // std::size_t so it is not cut to 32 bits. The reference dies when resize() swaps the cells.
  Cell& at(OdUInt32 r, OdUInt32 c)
  {
    if (r >= rows || c >= columns)
      throw OdError_InvalidIndex();
    return cells[std::size_t(r) * columns + c];
  }
  // Casting const away is harmless here because the other overload only checks and indexes.
  const Cell& at(OdUInt32 r, OdUInt32 c) const { return const_cast<OdDbTableContent*>(this)->at(r, c); }

  void resize(OdUInt32 newRows, OdUInt32 newColumns)
  {
    // The product is formed in 64 bits. Each count is also tested alone because a zero on the
    // other side makes the product 0, and a huge row count with no columns would still size the
    // heights vector.
    if (OdUInt64(newRows) * newColumns > OdDbTable::kMaxCells || newRows > OdDbTable::kMaxCells ||
        newColumns > OdDbTable::kMaxCells)
      throw OdError(eOutOfMemory);
    // Merges that would be cut are undone first.
    for (OdUInt32 r = 0; r < rows; ++r)
      for (OdUInt32 c = 0; c < columns; ++c)
      {
        // Must run while rows, columns and cells still have the old shape. Otherwise a first cell
        // could keep a span reaching outside the new grid, and the drawing would index past the
        // edge positions. Shrinking from 4 to 2 rows undoes a merge of rows 1 to 2, since 1 + 2 >
        // 2.
        const Cell& cell = at(r, c);
        if (!cell.covered && (cell.spanRows > 1 || cell.spanColumns > 1) &&
            (r + cell.spanRows > newRows || c + cell.spanColumns > newColumns))
          unmerge(r, c);
      }
    // Cells are copied by row and column, since the index of a cell changes with the column count:
    // with 2 columns (1,0) is entry 2, with 3 columns it is entry 3.
    std::vector<Cell> grid(std::size_t(newRows) * newColumns);
    for (OdUInt32 r = 0; r < std::min(rows, newRows); ++r)
      for (OdUInt32 c = 0; c < std::min(columns, newColumns); ++c)
        grid[std::size_t(r) * newColumns + c] = at(r, c);
    cells.swap(grid);
    // New rows and columns repeat the last size, or take 1.0 if there was none.
    heights.resize(newRows, heights.empty() ? 1.0 : heights.back());
    widths.resize(newColumns, widths.empty() ? 1.0 : widths.back());
    rows = newRows;
    columns = newColumns;
  }

  // Expects the first cell of a merge. The flags have to be cleared before the spans go back to 1,
  // as the spans bound the loops.
  void unmerge(OdUInt32 r, OdUInt32 c)
  {
    Cell& owner = at(r, c);
    for (OdUInt32 i = r; i < r + owner.spanRows && i < rows; ++i)
      for (OdUInt32 j = c; j < c + owner.spanColumns && j < columns; ++j)
        at(i, j).covered = false;
    owner.spanRows = owner.spanColumns = 1;
  }

  // Merges a range already checked to lie in the grid, undoing the merges
  // it overlaps; a single cell changes nothing.
  void merge(OdUInt32 minRow, OdUInt32 maxRow, OdUInt32 minColumn, OdUInt32 maxColumn)
  {
    if (minRow == maxRow && minColumn == maxColumn)
      return;
    // Undoing the overlapped merges first keeps each cell in at most one merge and leaves no
    // covered cell pointing at an owner that has lost its span.
    unmergeRange(minRow, maxRow, minColumn, maxColumn);
    Cell& owner = at(minRow, minColumn);
    // Rows 1 to 2 and columns 0 to 2 give spans of 2 and 3, stored in cell (1,0); the other five
    // cells become covered.
    owner.spanRows = maxRow - minRow + 1;
    owner.spanColumns = maxColumn - minColumn + 1;
    for (OdUInt32 r = minRow; r <= maxRow; ++r)
      for (OdUInt32 c = minColumn; c <= maxColumn; ++c)
        if (r != minRow || c != minColumn)
        {
          Cell& cell = at(r, c);
          cell.covered = true;
          cell.ownerRow = minRow;
          cell.ownerColumn = minColumn;
          cell.spanRows = cell.spanColumns = 1;
        }
  }

  // Undoes every merge that touches the range, even one that reaches beyond it. An empty or
  // reversed range, or one starting outside the grid, does nothing; one that starts inside is cut
  // to the grid.
  void unmergeRange(OdUInt32 minRow, OdUInt32 maxRow, OdUInt32 minColumn, OdUInt32 maxColumn)
  {
    if (rows == 0 || columns == 0 || minRow > maxRow || minColumn > maxColumn || minRow >= rows ||
        minColumn >= columns)
      return;
    maxRow = std::min(maxRow, rows - 1);
    maxColumn = std::min(maxColumn, columns - 1);
    for (OdUInt32 r = minRow; r <= maxRow; ++r)
      for (OdUInt32 c = minColumn; c <= maxColumn; ++c)
      {
        OdUInt32 ownerRow = r, ownerColumn = c;
        // Going through the owner lets a range that holds only a covered cell dissolve the whole
        // merge: with (0,0) to (1,1) merged, the range of (1,1) alone undoes it. Later cells of
        // the same merge then find spans of 1 and are passed over.
        const Cell& owner = ownerOf(r, c, ownerRow, ownerColumn);
        if (owner.spanRows > 1 || owner.spanColumns > 1)
          unmerge(ownerRow, ownerColumn);
      }
  }

  // The merge's first cell for a cell of a merge.
  const Cell& ownerOf(OdUInt32 r, OdUInt32 c, OdUInt32& ownerRow, OdUInt32& ownerColumn) const
  {
    // A cell outside any merge is its own owner, so callers need no separate case for it.
    const Cell& cell = at(r, c);
    ownerRow = cell.covered ? cell.ownerRow : r;
    ownerColumn = cell.covered ? cell.ownerColumn : c;
    return at(ownerRow, ownerColumn);
  }
};

// Builds the grid on first use and returns the same object from then on. The const getters come
// here as well, through a cast, so a read can create the content. Later changes go to the grid,
// and the groups catch up when recomputeTableBlock() rewrites them.
OdDbTableContent& OdDbTable::content()
{
  if (m_content)
    return *m_content;
  auto made = std::make_shared<OdDbTableContent>();
  // A table made here, not read: its grid is all there is.
  made->authoritative = m_groups.empty() || !m_groups.section(kTableMarker).found();
  // A table read from a file: what its groups tell of the grid, bounded by
  // the groups actually present, not by the counts they announce.
  const OdDbDxfGroups::Section s = m_groups.section(kTableMarker);
  if (s.found())
  {
    std::vector<double> heights, widths;
    std::vector<Cell> cells;
    // Group 171 starts a cell. Before the first one the groups describe the table: heights, widths
    // and direction; after it each group belongs to the cell opened last.
    for (std::size_t pos = s.begin; pos < s.end; pos = m_groups.next(pos))
    {
      const OdDbDxfGroups::Group g = m_groups.at(pos);
      double x = 0;
      OdInt64 n = 0;
      if (g.code == 171)
        cells.emplace_back();
      else if (cells.empty())
      {
        // A number that parses but is negative or not finite is kept as 0.0, so the entry still
        // counts towards the row or column total checked below.
        if ((g.code == 141 || g.code == 142) && OdDbDxfGroups::parseDouble(g.value, x))
          (g.code == 141 ? heights : widths).push_back(usable(x) ? x : 0.0);
        else if (g.code == 11)
        {
          // Group 11 is the x coordinate only, so the whole point is fetched at once. A zero
          // vector has no direction, and the default X axis stays.
          const OdGePoint3d d = m_groups.getPoint(11, OdGePoint3d(1, 0, 0), kTableMarker);
          if (!OdGeVector3d(d.x, d.y, d.z).isZeroLength())
            made->direction = OdGeVector3d(d.x, d.y, d.z).normal();
        }
      }
      else if (g.code == 1 || g.code == 2 || g.code == 3)
        cells.back().text += odDbDxfDecodeText(g.value);
      else if ((g.code == 175 || g.code == 176) && OdDbDxfGroups::parseInt(g.value, n) && n > 1 && n < 1 << 20)
        (g.code == 175 ? cells.back().spanColumns : cells.back().spanRows) = OdUInt32(n);
      else if (g.code == 140 && OdDbDxfGroups::parseDouble(g.value, x) && usable(x))
        cells.back().textHeight = x;
      else if (g.code == 170 && OdDbDxfGroups::parseInt(g.value, n) && n >= 1 && n <= 9)
        cells.back().alignment = int(n);
    }
    // The announced counts must agree with the heights, widths and cells found. With 3 rows and 2
    // columns that means 3, 2 and 6 entries. Any mismatch leaves the grid at 0 by 0, with only the
    // direction kept, and numRows() goes on answering from group 91.
    const OdInt64 rows = m_groups.getInt(91, 0, kTableMarker), columns = m_groups.getInt(92, 0, kTableMarker);
    if (rows > 0 && columns > 0 && std::size_t(rows) == heights.size() && std::size_t(columns) == widths.size() &&
        cells.size() == std::size_t(rows) * std::size_t(columns))
    {
      made->resize(OdUInt32(rows), OdUInt32(columns));
      made->authoritative = true;
      made->heights = heights;
      made->widths = widths;
      for (OdUInt32 r = 0; r < made->rows; ++r)
        for (OdUInt32 c = 0; c < made->columns; ++c)
        {
          Cell& cell = made->at(r, c);
          const Cell& read = cells[std::size_t(r) * made->columns + c];
          // The spans are not copied here. The second pass gives them to merge(), which also marks
          // the covered cells.
          cell.text = read.text;
          cell.textHeight = read.textHeight;
          cell.alignment = read.alignment;
        }
      for (OdUInt32 r = 0; r < made->rows; ++r)
        for (OdUInt32 c = 0; c < made->columns; ++c)
        {
          const Cell& read = cells[std::size_t(r) * made->columns + c];
          // A span that starts inside an earlier merge, or that would run over the grid's border,
          // is ignored and its cell stays single.
          if ((read.spanRows > 1 || read.spanColumns > 1) && !made->at(r, c).covered &&
              r + read.spanRows <= made->rows && c + read.spanColumns <= made->columns)
            made->merge(r, r + read.spanRows - 1, c, c + read.spanColumns - 1);
        }
    }
  }
  // Stored last, so an exception on the way leaves no half-built grid behind.
  m_content = made;
  return *m_content;
}

// For callers that must not trigger the building; null until content() has run.
const OdDbTableContent* OdDbTable::contentIfAny() const { return m_content.get(); }

// Answers from the grid if it is authoritative, else from group 91 without building anything. The
// group value is clamped, so -1 gives 0 and a number above 32 bits gives 0xFFFFFFFF.
OdUInt32 OdDbTable::numRows() const
{
  if (const OdDbTableContent* t = contentIfAny(); t && t->authoritative)
    return t->rows;
  return OdUInt32(std::max<OdInt64>(0, std::min<OdInt64>(m_groups.getInt(91, 0, kTableMarker), 0xFFFFFFFF)));
}

OdUInt32 OdDbTable::numColumns() const
{
  if (const OdDbTableContent* t = contentIfAny(); t && t->authoritative)
    return t->columns;
  return OdUInt32(std::max<OdInt64>(0, std::min<OdInt64>(m_groups.getInt(92, 0, kTableMarker), 0xFFFFFFFF)));
}

// Authority is taken only after resize() has succeeded; a size that is refused throws before that
// and leaves the grid and the flag as they were.
void OdDbTable::setSize(OdUInt32 rows, OdUInt32 columns)
{
  assertWriteEnabled();
  OdDbTableContent& t = content();
  t.resize(rows, columns);
  t.authoritative = true;
}

OdGeVector3d OdDbTable::direction() const
{
  return contentIfAny() ? m_content->direction : const_cast<OdDbTable*>(this)->content().direction;
}

// The finite test comes first since a NaN could slip through a length comparison. The vector is
// stored with unit length because the drawing multiplies it by distances.
void OdDbTable::setDirection(const OdGeVector3d& direction)
{
  assertWriteEnabled();
  if (!std::isfinite(direction.x) || !std::isfinite(direction.y) || !std::isfinite(direction.z) ||
      direction.isZeroLength())
    throw OdError(eInvalidInput);
  content().direction = direction.normal();
}

// Content not built yet has no row styles, as the groups read do not supply any, so a null id is
// the same answer building it would give.
OdDbObjectId OdDbTable::textStyle(RowType type) const
{
  const OdDbTableContent* t = contentIfAny();
  if (!t)
    return OdDbObjectId();
  return t->styles[type == kTitleRow ? 1 : type == kHeaderRow ? 2 : 0];
}

void OdDbTable::setTextStyle(const OdDbObjectId& styleId, OdUInt32 rowTypes)
{
  assertWriteEnabled();
  OdDbTableContent& t = content();
  // Bit 0 sets the data style, bit 1 the title style and bit 2 the header style, matching the
  // slots of styles. A mask of 5 sets data and header.
  for (int k = 0; k < 3; ++k)
    if (rowTypes & (1u << k))
      t.styles[k] = styleId;
}

// Throws for any row if the grid could not be taken from the groups, because it then has no rows,
// whatever numRows() reports.
double OdDbTable::rowHeight(OdUInt32 row) const
{
  const OdDbTableContent& t = const_cast<OdDbTable*>(this)->content();
  if (row >= t.rows)
    throw OdError_InvalidIndex();
  return t.heights[row];
}

void OdDbTable::setRowHeight(OdUInt32 row, double height)
{
  assertWriteEnabled();
  OdDbTableContent& t = content();
  if (row >= t.rows)
    throw OdError_InvalidIndex();
  if (!usable(height))
    throw OdError(eInvalidInput);
  t.heights[row] = height;
}

double OdDbTable::columnWidth(OdUInt32 column) const
{
  const OdDbTableContent& t = const_cast<OdDbTable*>(this)->content();
  if (column >= t.columns)
    throw OdError_InvalidIndex();
  return t.widths[column];
}

void OdDbTable::setColumnWidth(OdUInt32 column, double width)
{
  assertWriteEnabled();
  OdDbTableContent& t = content();
  if (column >= t.columns)
    throw OdError_InvalidIndex();
  if (!usable(width))
    throw OdError(eInvalidInput);
  t.widths[column] = width;
}

// Plain sum of the column widths; an empty grid gives 0.
double OdDbTable::width() const
{
  const OdDbTableContent& t = const_cast<OdDbTable*>(this)->content();
  double sum = 0;
  for (double w : t.widths)
    sum += w;
  return sum;
}

double OdDbTable::height() const
{
  const OdDbTableContent& t = const_cast<OdDbTable*>(this)->content();
  double sum = 0;
  for (double h : t.heights)
    sum += h;
  return sum;
}

// Cell accessors: the getters read through the content (made from the
// groups when needed), the setters need write access.
#define TABLE_CELL_READ(r, c) const_cast<OdDbTable*>(this)->content().at(r, c)
// The comma puts the write check before content(), so a refused change does not build the grid. In
// the setters the index is checked next and the value last.
#define TABLE_CELL_WRITE(r, c) (assertWriteEnabled(), content().at(r, c))

OdString OdDbTable::textString(OdUInt32 r, OdUInt32 c) const { return TABLE_CELL_READ(r, c).text; }
void OdDbTable::setTextString(OdUInt32 r, OdUInt32 c, const OdString& text) { TABLE_CELL_WRITE(r, c).text = text; }
double OdDbTable::textHeight(OdUInt32 r, OdUInt32 c) const { return TABLE_CELL_READ(r, c).textHeight; }
// Zero is accepted and returns the cell to the height worked out at drawing time.
void OdDbTable::setTextHeight(OdUInt32 r, OdUInt32 c, double height)
{
  Cell& cell = TABLE_CELL_WRITE(r, c);
  if (!usable(height))
    throw OdError(eInvalidInput);
  cell.textHeight = height;
}
OdDbTable::CellAlignment OdDbTable::alignment(OdUInt32 r, OdUInt32 c) const
{
  return CellAlignment(TABLE_CELL_READ(r, c).alignment);
}
void OdDbTable::setAlignment(OdUInt32 r, OdUInt32 c, CellAlignment alignment)
{
  Cell& cell = TABLE_CELL_WRITE(r, c);
  if (alignment < kTopLeft || alignment > kBottomRight)
    throw OdError(eInvalidInput);
  cell.alignment = alignment;
  // Without this flag recomputeTableBlock() writes no group 170 for the cell.
  cell.alignmentSet = true;
}
double OdDbTable::textRotation(OdUInt32 r, OdUInt32 c) const { return TABLE_CELL_READ(r, c).rotation; }
void OdDbTable::setTextRotation(OdUInt32 r, OdUInt32 c, double angle)
{
  Cell& cell = TABLE_CELL_WRITE(r, c);
  if (!std::isfinite(angle))
    throw OdError(eInvalidInput);
  cell.rotation = angle;
}
OdDbObjectId OdDbTable::textStyle(OdUInt32 r, OdUInt32 c) const { return TABLE_CELL_READ(r, c).textStyle; }
void OdDbTable::setTextStyle(OdUInt32 r, OdUInt32 c, const OdDbObjectId& styleId)
{
  TABLE_CELL_WRITE(r, c).textStyle = styleId;
}

double OdDbTable::margin(OdUInt32 r, OdUInt32 c, CellMargin which) const
{
  return TABLE_CELL_READ(r, c).margins[marginSlot(which)];
}
void OdDbTable::setMargin(OdUInt32 r, OdUInt32 c, CellMargin which, double value)
{
  Cell& cell = TABLE_CELL_WRITE(r, c);
  if (!usable(value))
    throw OdError(eInvalidInput);
  cell.margins[marginSlot(which)] = value;
}

bool OdDbTable::isBackgroundColorNone(OdUInt32 r, OdUInt32 c) const { return TABLE_CELL_READ(r, c).backgroundNone; }
// Leaves the stored colour alone, so turning the fill on again brings back the last one set, or by
// block if there was none.
void OdDbTable::setBackgroundColorNone(OdUInt32 r, OdUInt32 c, bool none)
{
  Cell& cell = TABLE_CELL_WRITE(r, c);
  cell.backgroundNone = none;
  cell.backgroundSet = true;
}
OdCmEntityColor OdDbTable::backgroundColor(OdUInt32 r, OdUInt32 c) const { return TABLE_CELL_READ(r, c).background; }
void OdDbTable::setBackgroundColor(OdUInt32 r, OdUInt32 c, const OdCmEntityColor& color)
{
  Cell& cell = TABLE_CELL_WRITE(r, c);
  cell.background = color;
  // Giving a colour also turns the fill on; otherwise the new colour would not be drawn.
  cell.backgroundNone = false;
  cell.backgroundSet = true;
}

OdCmEntityColor OdDbTable::gridColor(OdUInt32 r, OdUInt32 c, CellEdgeMask edge) const
{
  return TABLE_CELL_READ(r, c).edges[edgeSlot(edge)].color;
}
// Changes this cell's copies of the edges only; the neighbour on the other side of a line keeps
// its own.
void OdDbTable::setGridColor(OdUInt32 r, OdUInt32 c, OdUInt32 edges, const OdCmEntityColor& color)
{
  Cell& cell = TABLE_CELL_WRITE(r, c);
  for (int slot : edgeSlots(edges))
  {
    cell.edges[slot].color = color;
    cell.edges[slot].colorSet = true;
  }
}
OdDbObjectId OdDbTable::gridLinetype(OdUInt32 r, OdUInt32 c, CellEdgeMask edge) const
{
  return TABLE_CELL_READ(r, c).edges[edgeSlot(edge)].linetype;
}
void OdDbTable::setGridLinetype(OdUInt32 r, OdUInt32 c, OdUInt32 edges, const OdDbObjectId& linetype)
{
  Cell& cell = TABLE_CELL_WRITE(r, c);
  // There is no set flag for linetypes: they are applied to the lines in the block and have no
  // override group among those written.
  for (int slot : edgeSlots(edges))
    cell.edges[slot].linetype = linetype;
}
OdDb::LineWeight OdDbTable::gridLineWeight(OdUInt32 r, OdUInt32 c, CellEdgeMask edge) const
{
  return TABLE_CELL_READ(r, c).edges[edgeSlot(edge)].weight;
}
void OdDbTable::setGridLineWeight(OdUInt32 r, OdUInt32 c, OdUInt32 edges, OdDb::LineWeight weight)
{
  Cell& cell = TABLE_CELL_WRITE(r, c);
  for (int slot : edgeSlots(edges))
  {
    cell.edges[slot].weight = weight;
    cell.edges[slot].weightSet = true;
  }
}
bool OdDbTable::gridVisibility(OdUInt32 r, OdUInt32 c, CellEdgeMask edge) const
{
  return TABLE_CELL_READ(r, c).edges[edgeSlot(edge)].visible;
}
void OdDbTable::setGridVisibility(OdUInt32 r, OdUInt32 c, OdUInt32 edges, bool visible)
{
  Cell& cell = TABLE_CELL_WRITE(r, c);
  for (int slot : edgeSlots(edges))
  {
    cell.edges[slot].visible = visible;
    cell.edges[slot].visibilitySet = true;
  }
}

#undef TABLE_CELL_READ
#undef TABLE_CELL_WRITE

// Stricter than unmergeCells(): the range has to lie wholly in the grid, since merge() does not
// check it.
void OdDbTable::mergeCells(OdUInt32 minRow, OdUInt32 maxRow, OdUInt32 minColumn, OdUInt32 maxColumn)
{
  assertWriteEnabled();
  OdDbTableContent& t = content();
  if (minRow > maxRow || minColumn > maxColumn || maxRow >= t.rows || maxColumn >= t.columns)
    throw OdError(eInvalidInput);
  t.merge(minRow, maxRow, minColumn, maxColumn);
}

void OdDbTable::unmergeCells(OdUInt32 minRow, OdUInt32 maxRow, OdUInt32 minColumn, OdUInt32 maxColumn)
{
  assertWriteEnabled();
  content().unmergeRange(minRow, maxRow, minColumn, maxColumn);
}

// Works for any cell of the merge. With rows 1 to 2 and columns 0 to 1 merged, asking for (2,1)
// reports 1, 2, 0 and 1. Each output pointer may be null, and none is written when the result is
// false.
bool OdDbTable::isMergedCell(OdUInt32 row, OdUInt32 column, OdUInt32* minRow, OdUInt32* maxRow, OdUInt32* minColumn,
                             OdUInt32* maxColumn) const
{
  const OdDbTableContent& t = const_cast<OdDbTable*>(this)->content();
  OdUInt32 r = row, c = column;
  const Cell& owner = t.ownerOf(row, column, r, c);
  if (owner.spanRows == 1 && owner.spanColumns == 1)
    return false;
  if (minRow)
    *minRow = r;
  if (maxRow)
    *maxRow = r + owner.spanRows - 1;
  if (minColumn)
    *minColumn = c;
  if (maxColumn)
    *maxColumn = c + owner.spanColumns - 1;
  return true;
}

OdUInt32 OdDbTable::breakOption() const { return m_content ? m_content->breakOption : 0; }
void OdDbTable::setBreakOption(OdUInt32 option)
{
  assertWriteEnabled();
  // Only the low three bits are kept, so 9 is stored as 1.
  content().breakOption = option & 7;
}
double OdDbTable::breakHeight(OdUInt32 index) const
{
  if (!m_content || m_content->breakHeights.empty())
    return 0.0;
  // A portion without a height of its own takes the first one.
  return index < m_content->breakHeights.size() ? m_content->breakHeights[index] : m_content->breakHeights[0];
}
void OdDbTable::setBreakHeight(OdUInt32 index, double height)
{
  assertWriteEnabled();
  if (!usable(height))
    throw OdError(eInvalidInput);
  OdDbTableContent& t = content();
  // One height per portion of the broken table, and no more portions than
  // rows.
  if (index > t.rows)
    throw OdError_InvalidIndex();
  // Gaps are filled with the first height, or with the new one if the list is empty. Setting index
  // 2 to 5.0 on an empty list gives 5, 5, 5; setting index 3 to 8.0 then gives 5, 5, 5, 8.
  if (t.breakHeights.size() <= index)
    t.breakHeights.resize(index + 1, t.breakHeights.empty() ? height : t.breakHeights[0]);
  t.breakHeights[index] = height;
}
double OdDbTable::breakSpacing() const { return m_content ? m_content->breakSpacing : 0.0; }
void OdDbTable::setBreakSpacing(double spacing)
{
  assertWriteEnabled();
  if (!usable(spacing))
    throw OdError(eInvalidInput);
  content().breakSpacing = spacing;
}
OdDbTable::TableBreakFlowDirection OdDbTable::breakFlowDirection() const
{
  return m_content ? m_content->flow : kTableBreakFlowRight;
}
void OdDbTable::setBreakFlowDirection(TableBreakFlowDirection direction)
{
  assertWriteEnabled();
  if (direction != kTableBreakFlowRight && direction != kTableBreakFlowDownOrUp && direction != kTableBreakFlowLeft)
    throw OdError(eInvalidInput);
  content().flow = direction;
}

namespace
{
// Gives an empty string for a null id or an object that is not a text style; the caller then
// leaves out group 7. The smart pointer o keeps the object alive while rec is in use.
std::string styleName(const OdDbObjectId& id)
{
  if (id.isNull())
    return std::string();
  OdDbObjectPtr o = id.openObject();
  const auto* rec = OdDbTextStyleTableRecord::cast(o.get()).get();
  return rec ? odDbDxfUtf8(rec->getName()) : std::string();
}

// The text attachment of a cell alignment.
OdDbMText::AttachmentPoint attachmentOf(int alignment)
{
  // The cast relies on both enumerations numbering the nine positions alike, from 1 to 9. Other
  // values become 1.
  return OdDbMText::AttachmentPoint(alignment >= 1 && alignment <= 9 ? alignment : 1);
}

// Texts in groups 2 of 250 bytes, the last in group 1, chunks ending on
// whole characters.
void appendCellText(OdDbDxfGroups& g, const OdString& text)
{
  const std::string utf8 = odDbDxfUtf8(text);
  std::size_t pos = 0;
  // 600 bytes of plain ASCII give groups of 250, 250 and 100 bytes. Exactly 250 bytes fit in one
  // group 1, and empty text still writes an empty group 1.
  while (utf8.size() - pos > 250)
  {
    std::size_t n = 250;
    // UTF-8 continuation bytes have the form 10xxxxxx. If the byte after the cut is one, the cut
    // moves back to the start of its character: a two-byte character at bytes 249 and 250 moves
    // whole into the next group. The index is valid because more than 250 bytes remain.
    while (n > 0 && (static_cast<unsigned char>(utf8[pos + n]) & 0xC0) == 0x80)
      --n;
    g.append(2, std::string_view(utf8).substr(pos, n));
    pos += n;
  }
  g.append(1, std::string_view(utf8).substr(pos));
}
} // namespace

// Redraws the block from the grid and then rebuilds the groups from the same grid. The cell
// setters only change the grid, so their effect reaches the block and the groups through this
// call. Without a database it throws before touching anything.
void OdDbTable::recomputeTableBlock()
{
  assertWriteEnabled();
  OdDbDatabase* pDb = database();
  if (!pDb)
    throw OdError(eNoDatabase);
  // Has to come before the groups are replaced at the end, since a table not yet touched still
  // gets its grid from them.
  OdDbTableContent& t = content();

  // The block: the one the table has, emptied, else a new anonymous one.
  OdDbBlockTableRecordPtr pBlock;
  if (!blockTableRecord().isNull())
    pBlock = OdDbBlockTableRecord::cast(blockTableRecord().openObject(OdDb::kForWrite).get());
  if (!pBlock.isNull())
  {
    // The ids are collected first so that the iterator does not walk a block whose entities are
    // being erased.
    std::vector<OdDbObjectId> old;
    for (OdDbObjectIteratorPtr it = pBlock->newIterator(); !it->done(); it->step())
      old.push_back(it->objectId());
    for (const OdDbObjectId& id : old)
      if (OdDbObjectPtr o = id.openObject(OdDb::kForWrite); !o.isNull())
        o->erase();
  }
  else
  {
    OdDbSymbolTablePtr blocks = OdDbSymbolTable::cast(pDb->getBlockTableId().openObject(OdDb::kForWrite).get());
    if (blocks.isNull())
      throw OdError(eNotInitializedYet);
    OdString name;
    // Takes the first free number: with *T1 and *T2 present the name becomes *T3.
    for (int n = 1;; ++n)
    {
      name.format(L"*T%d", n);
      if (!blocks->has(name))
        break;
    }
    pBlock = OdDbBlockTableRecord::createObject();
    pBlock->setName(name);
    // The record is added to the block table before its id is passed on, as an object outside the
    // database has no id to refer to.
    blocks->add(pBlock.get());
    setBlockTableRecord(pBlock->objectId());
  }

  // The grid in block coordinates: the block sits at the table's position
  // unrotated; rows run down the table's Y axis from its top left corner.
  const OdGeVector3d normal = this->normal();
  const OdGeVector3d xAxis = t.direction;
  // With the normal on Z and the direction on X this gives Y. If the direction is parallel to the
  // normal the product vanishes, and the world Y axis stands in so that normalize() has something
  // to work on.
  OdGeVector3d yAxis = normal.crossProduct(xAxis);
  if (yAxis.isZeroLength())
    yAxis = OdGeVector3d::kYAxis;
  yAxis.normalize();
  // Running sums with one entry more than there are columns or rows: widths 2 and 3 give 0, 2, 5.
  // The extra entry is the far border, which corner() needs for the last cell.
  std::vector<double> left(t.columns + 1, 0.0), top(t.rows + 1, 0.0);
  for (OdUInt32 c = 0; c < t.columns; ++c)
    left[c + 1] = left[c] + t.widths[c];
  for (OdUInt32 r = 0; r < t.rows; ++r)
    top[r + 1] = top[r] + t.heights[r];
  auto corner = [&](OdUInt32 column, OdUInt32 row) {
    return OdGePoint3d::kOrigin + xAxis * left[column] - yAxis * top[row];
  };
  // For data kept in the entity's own plane, namely the solid's corners and the insertion point in
  // group 10. The lines and the text location are given in world coordinates.
  const OdGeMatrix3d toPlane = OdGeMatrix3d::worldToPlane(normal);
  auto append = [&](OdDbEntity* e) {
    e->setDatabaseDefaults(pDb);
    e->setLayer(pDb->getLayerZeroId());
    return e;
  };

  std::set<std::array<OdUInt32, 4>> drawnEdges;
  for (OdUInt32 r = 0; r < t.rows; ++r)
    for (OdUInt32 c = 0; c < t.columns; ++c)
    {
      const Cell& cell = t.at(r, c);
      if (cell.covered)
        continue;
      // One past the last row and column of the cell or of the merge it starts, so a merged cell
      // is filled, framed and given text as a single rectangle.
      const OdUInt32 r1 = r + cell.spanRows, c1 = c + cell.spanColumns;
      const OdGePoint3d tl = corner(c, r), tr = corner(c1, r), bl = corner(c, r1), br = corner(c1, r1);
      if (!cell.backgroundNone)
      {
        OdDbSolidPtr fill = OdDbSolid::createObject();
        append(fill.get());
        fill->setNormal(normal);
        // A solid takes its corners crosswise, the lower left before the lower right; going round
        // the rectangle would fill a bow tie. The points are copied because transformBy() changes
        // its object and the lines need them unchanged.
        const OdGePoint3d pts[4] = {tl, tr, bl, br};
        for (int k = 0; k < 4; ++k)
          fill->setPointAt(k, OdGePoint3d(pts[k]).transformBy(toPlane));
        fill->setColor(cell.background);
        pBlock->appendOdDbEntity(fill.get());
      }
      const std::pair<OdGePoint3d, OdGePoint3d> ends[4] = {{tl, tr}, {tr, br}, {bl, br}, {tl, bl}};
      // Grid lines by their place in the grid: the edge two neighbours
      // share is drawn once, by the first cell that shows it.
      const std::array<OdUInt32, 4> keys[4] = {
          {0, r, c, c1}, {1, c1, r, r1}, {0, r1, c, c1}, {1, c, r, r1}};
      for (int slot = 0; slot < 4; ++slot)
      {
        const Edge& e = cell.edges[slot];
        // Visibility is tested before the insert, so a hidden edge does not claim the place and
        // the neighbour can still draw it. Cells are visited row by row: between (0,0) and (0,1)
        // the right edge of (0,0) counts if visible, else the left edge of (0,1). Hiding the line
        // takes both.
        if (!e.visible || !drawnEdges.insert(keys[slot]).second)
          continue;
        OdDbLinePtr line = OdDbLine::createObject();
        append(line.get());
        line->setStartPoint(ends[slot].first);
        line->setEndPoint(ends[slot].second);
        line->setColor(e.color);
        line->setLineWeight(e.weight);
        if (!e.linetype.isNull())
          line->setLinetype(e.linetype);
        pBlock->appendOdDbEntity(line.get());
      }
      if (cell.text.isEmpty())
        continue;
      // The text inside the margins, placed at the point its alignment names.
      const double x0 = left[c] + cell.margins[1], x1 = left[c1] - cell.margins[3];
      const double y0 = top[r] + cell.margins[0], y1 = top[r1] - cell.margins[2];
      const int a = cell.alignment >= 1 && cell.alignment <= 9 ? cell.alignment : 1;
      const int col = (a - 1) % 3, line = (a - 1) / 3;
      const double x = col == 0 ? x0 : col == 1 ? (x0 + x1) / 2 : x1;
      const double y = line == 0 ? y0 : line == 1 ? (y0 + y1) / 2 : y1;
      OdDbMTextPtr text = OdDbMText::createObject();
      append(text.get());
      const OdDbObjectId style = !cell.textStyle.isNull() ? cell.textStyle : t.styles[0];
      if (!style.isNull())
        text->setTextStyle(style);
      // Texts take the table's colour unless their contents say otherwise.
      text->setColor(OdCmEntityColor(OdCmEntityColor::kByBlock));
      text->setNormal(normal);
      text->setLocation(OdGePoint3d::kOrigin + xAxis * x - yAxis * y);
      text->setDirection(OdGeVector3d(xAxis).rotateBy(cell.rotation, normal));
      // A row 1.0 high with margins of 0.06 leaves 0.88, so text without a height gets 0.44. If
      // the margins leave nothing, 0.18 keeps the height above zero.
      double h = cell.textHeight;
      if (!(h > 0.0))
        h = std::max(0.0, (y1 - y0) * 0.5);
      text->setTextHeight(h > 0.0 ? h : 0.18);
      // A quarter turn lays the text across the rows.
      const bool across = std::fabs(std::sin(cell.rotation)) > 0.7;
      // The sine passes 0.7 from about 45 to 135 degrees, and there the line length is limited by
      // the cell's height, not its width. Without positive room no width is set.
      const double room = across ? y1 - y0 : x1 - x0;
      if (room > 0.0)
        text->setWidth(room);
      text->setAttachment(attachmentOf(a));
      text->setContents(cell.text);
      pBlock->appendOdDbEntity(text.get());
    }

  // The groups: the block reference, then the table in the layout of 2000
  // to 2007 files; extended data stays.
  const OdGePoint3d position = this->position();
  const OdGeScale3d scale = scaleFactors();
  const double rotation = this->rotation();
  // Collected apart from m_groups, whose extended data is still needed further down.
  OdDbDxfGroups g;
  g.append(100, std::string_view(kInsertMarker));
  g.append(2, std::string_view(odDbDxfUtf8(pBlock->getName())));
  g.appendPoint(10, OdGePoint3d(position).transformBy(toPlane));
  // The three factors are written together as soon as one differs from 1.
  if (scale.sx != 1.0 || scale.sy != 1.0 || scale.sz != 1.0)
  {
    g.append(41, scale.sx);
    g.append(42, scale.sy);
    g.append(43, scale.sz);
  }
  // The angle is held in radians and written in degrees.
  if (rotation != 0.0)
    g.append(50, rotation * 180.0 / 3.14159265358979323846);
  if (normal != OdGeVector3d::kZAxis)
    g.appendPoint(210, OdGePoint3d(normal.x, normal.y, normal.z));
  g.append(100, std::string_view(kTableMarker));
  g.append(280, 0);
  g.appendHandle(343, pBlock->objectId().handle());
  g.appendPoint(11, OdGePoint3d(xAxis.x, xAxis.y, xAxis.z));
  g.append(90, 22);
  g.append(91, OdInt64(t.rows));
  g.append(92, OdInt64(t.columns));
  g.append(93, 0);
  g.append(94, 0);
  g.append(95, 0);
  g.append(96, 0);
  // Heights and widths must precede the first group 171, because content() takes 141 and 142 as
  // table data only until a cell has begun. Their numbers match groups 91 and 92, which content()
  // checks when reading them back.
  for (double h : t.heights)
    g.append(141, h);
  for (double w : t.widths)
    g.append(142, w);
  // Indexed by EdgeSlot, in the order top, right, bottom, left: the right edge uses 65 for colour,
  // 275 for weight and 285 for visibility. Reordering the enumeration would send the overrides to
  // the wrong edges.
  static const int kColorCodes[4] = {69, 65, 66, 68}, kWeightCodes[4] = {279, 275, 276, 278},
                   kVisibleCodes[4] = {289, 285, 286, 288};
  for (OdUInt32 r = 0; r < t.rows; ++r)
    for (OdUInt32 c = 0; c < t.columns; ++c)
    {
      const Cell& cell = t.at(r, c);
      const bool first = !cell.covered && (cell.spanRows > 1 || cell.spanColumns > 1);
      // Covered cells are written too, as the reader expects rows times columns cells in row
      // order.
      g.append(171, 1);
      g.append(172, 0);
      g.append(173, first || cell.covered ? 1 : 0);
      g.append(174, 0);
      // A covered cell writes 0 for both spans, which content() ignores; the merge is rebuilt from
      // its first cell alone.
      g.append(175, OdInt64(cell.covered ? 0 : cell.spanColumns));
      g.append(176, OdInt64(cell.covered ? 0 : cell.spanRows));
      g.append(178, 0);
      g.append(145, cell.rotation * 180.0 / 3.14159265358979323846);
      // The text hidden under a merge stays in the grid but is not written, so it does not come
      // back when the table is read again.
      appendCellText(g, cell.covered ? OdString() : cell.text);
      if (const std::string style = styleName(cell.textStyle); !style.empty())
        g.append(7, std::string_view(style));
      if (cell.textHeight > 0.0)
        g.append(140, cell.textHeight);
      if (cell.alignmentSet)
        g.append(170, cell.alignment);
      if (cell.backgroundSet)
      {
        // The colour goes out only for a filled cell, while group 283 states in either case
        // whether there is a fill.
        if (!cell.backgroundNone)
          g.append(63, colorGroupValue(cell.background));
        g.append(283, cell.backgroundNone ? 0 : 1);
      }
      for (int slot = 0; slot < 4; ++slot)
      {
        const Edge& e = cell.edges[slot];
        if (e.colorSet)
          g.append(kColorCodes[slot], colorGroupValue(e.color));
        if (e.weightSet)
          g.append(kWeightCodes[slot], int(e.weight));
        if (e.visibilitySet)
          g.append(kVisibleCodes[slot], e.visible ? 1 : 0);
      }
    }
  // The old groups from this offset to their end are copied over unchanged; with no extended data
  // the offset is the end and nothing is added.
  const std::size_t xdata = m_groups.xdataOffset();
  if (xdata < m_groups.byteSize())
    for (std::size_t pos = xdata; pos < m_groups.byteSize(); pos = m_groups.next(pos))
      g.appendCopy(m_groups, pos);
  // Done last because the copying above still reads the old groups.
  dxfGroupsForWrite() = std::move(g);
}
