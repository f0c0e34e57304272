// Changes that keep a text table's grid whole: rows and columns inserted
// and removed (merges and edges follow), the cells' shared edges, the
// default edge symbology, cell types and indices, scaling by a factor, by
// the annotation scale, by a transform or by new units, and the defaults
// taken from the table's text style.
#include "texttables/DgTableElementGrid.h"
#include "texttables/DgTablePrivateSchema.h"

#include <algorithm>
#include <cmath>

#include "database/DgDatabase.h"
#include "elements/DgWriteModeScope.h"
#include "OdError.h"
#include "rsc/RscFont.h"
#include "storage/DgIdMapping.h"
#include "text/DgTextEnvironmentCache.h"
#include "text/DgTextLayout.h"
#include "text/DgTextElements.h"
#include "text/DgTextTableClasses.h"
#include "OdGeScale3d.h"

namespace
{
constexpr double kTol = 1e-10;

bool isOne(double v)
{
  return std::fabs(v - 1.0) <= kTol;
}
bool isZero(double v)
{
  return std::fabs(v) <= kTol;
}

// Suspends the database's undo recording while a scope runs.
class UndoSuspension
{
public:
  explicit UndoSuspension(OdDgElement* element)
      : m_element(element && element->elementId().database() ? element : nullptr)
  {
    if (m_element)
      m_element->suspendUndoRecording();
  }
  ~UndoSuspension()
  {
    if (m_element)
      m_element->restoreUndoRecording();
  }
  UndoSuspension(const UndoSuspension&) = delete;
  UndoSuspension& operator=(const UndoSuspension&) = delete;

private:
  OdDgElement* m_element;
};

// Where a new row or column goes: an index past the end (a negative one
// as signed) appends.
OdUInt32 insertPosition(OdUInt32 index, OdUInt32 count)
{
  return static_cast<OdInt32>(index) >= 0 && index < count ? index : count;
}

// A merge's count or first line one larger; the largest there is (read
// from a stream) stays, it reaches past any grid already, rather than wrap
// to none or to the first line.
OdUInt32 grown(OdUInt32 count)
{
  return count == 0xFFFFFFFFu ? count : count + 1;
}

// Each value part that is by default takes the new default; the flags
// stay set.
OdDgTableCellSymbology withDefaults(OdDgTableCellSymbology s, OdUInt32 color, OdInt32 style, OdUInt32 weight)
{
  s.resolveDefaults(color, style, weight);
  return s;
}

OdDgTableCellSymbology hidden(OdDgTableCellSymbology s)
{
  s.setVisible(false);
  return s;
}
} // namespace

// ---------------------------------------------------------------------------
// The cell's shared edges.

namespace
{
enum class Side
{
  kTop,
  kBottom,
  kLeft,
  kRight
};

void setOwnEdge(OdDgTableCellElementImpl& cell, Side side, const OdDgTableCellSymbology& s)
{
  switch (side)
  {
  case Side::kTop: cell.setTopEdgeSymbologyInternal(s); break;
  case Side::kBottom: cell.setBottomEdgeSymbologyInternal(s); break;
  case Side::kLeft: cell.setLeftEdgeSymbologyInternal(s); break;
  case Side::kRight: cell.setRightEdgeSymbologyInternal(s); break;
  }
}

// The edge and the neighbour's edge that is the same line; inside a
// merged range only the range's border takes one.
void setSharedEdge(OdDgTableCellElementImpl& cell, Side side, const OdDgTableCellSymbology& s)
{
  OdDgTableElementImpl* table = cell.getTable();
  if (table)
    table->notifyTableChanged();
  OdDgTablePropagationGuard guard(table);
  const bool acrossRows = side == Side::kTop || side == Side::kBottom;
  const bool before = side == Side::kTop || side == Side::kLeft;
  const OdUInt64 at = acrossRows ? cell.getRowIndex() : cell.getColumnIndex();
  if (cell.getMergeState() != 0 && table)
  {
    const OdDgTableElementMerge m = table->getMerge(cell.getMergeIndex());
    const OdUInt64 first = acrossRows ? m.getRowIndex() : m.getColumnIndex();
    const OdUInt64 last = first + (acrossRows ? m.getRowCount() : m.getColumnCount()) - 1;
    if (before ? at > first : at < last)
      return;
  }
  if (table)
  {
    const OdUInt64 count = acrossRows ? table->getRowCount() : table->getColumnCount();
    if (before ? at != 0 : at + 1 < count)
    {
      const OdUInt32 next = static_cast<OdUInt32>(before ? at - 1 : at + 1);
      const OdDgTableCellElementImplPtr neighbour = acrossRows ? table->getCell(next, cell.getColumnIndex())
                                                               : table->getCell(cell.getRowIndex(), next);
      const Side opposite = acrossRows ? (before ? Side::kBottom : Side::kTop) : (before ? Side::kRight : Side::kLeft);
      if (!neighbour.isNull())
        setOwnEdge(*neighbour, opposite, s);
    }
  }
  setOwnEdge(cell, side, s);
}
} // namespace

void OdDgTableCellElementImpl::setTopEdgeSymbology(const OdDgTableCellSymbology& s)
{
  setSharedEdge(*this, Side::kTop, s);
}
void OdDgTableCellElementImpl::setBottomEdgeSymbology(const OdDgTableCellSymbology& s)
{
  setSharedEdge(*this, Side::kBottom, s);
}
void OdDgTableCellElementImpl::setLeftEdgeSymbology(const OdDgTableCellSymbology& s)
{
  setSharedEdge(*this, Side::kLeft, s);
}
void OdDgTableCellElementImpl::setRightEdgeSymbology(const OdDgTableCellSymbology& s)
{
  setSharedEdge(*this, Side::kRight, s);
}

namespace
{
// The text node justification of each alignment, and the alignment a
// justification gives back.
constexpr OdUInt16 kJustificationOfAlignment[9] = {0, 1, 2, 6, 7, 8, 12, 13, 14};

OdUInt32 alignmentOfJustification(OdUInt32 justification)
{
  switch (justification)
  {
  case 1: case 4: return 1;
  case 2: case 5: case 16: return 2;
  case 6: return 3;
  case 7: return 4;
  case 8: case 20: return 5;
  case 9: case 12: return 6;
  case 10: case 13: return 7;
  case 11: case 14: case 24: return 8;
  default: return 0;
  }
}

// The cell, its row and its column made as large as its margins and text
// need; with `mergedKeepSize` a merged cell keeps its size.
void growToRequiredSize(OdDgTableCellElementImpl& cell, bool mergedKeepSize)
{
  OdDgTableElementImpl* table = cell.getTable();
  if (mergedKeepSize && cell.getMergeState() != 0)
    return;
  double w = 0.0, h = 0.0;
  cell.getRequiredSize(w, h);
  if (h > cell.getHeight())
  {
    cell.setHeight(h);
    if (OdDgTableRowElementImplPtr row = table ? table->getRow(cell.getRowIndex()) : OdDgTableRowElementImplPtr())
      row->setHeight(h);
  }
  if (w > cell.getWidth())
  {
    cell.setWidth(w);
    if (OdDgTableColumnElementImplPtr column =
            table ? table->getColumn(cell.getColumnIndex()) : OdDgTableColumnElementImplPtr())
      column->setWidth(w);
  }
}

// The node and every text in it upright or vertical.
void setVertical(OdDgTextNode3d& node, bool on)
{
  node.setVerticalFlag(on);
  for (const OdDgElementPtr& child : node.getChildren())
    if (OdDgText3d* text = dynamic_cast<OdDgText3d*>(child.get()))
    {
      OdDgWriteModeScope writing(*child);
      text->setVerticalFlag(on);
    }
}
} // namespace

void OdDgTableCellElementImpl::setMarginMode(OdUInt32 mode)
{
  notifyTable();
  OdDgTablePropagationGuard guard(m_table);
  if (mode != m_marginMode)
  {
    if (m_table)
    {
      const double t = m_table->defaultMarginTop, b = m_table->defaultMarginBottom;
      const double l = m_table->defaultMarginLeft, r = m_table->defaultMarginRight;
      switch (mode)
      {
      case 0: m_margins[0] = m_margins[1] = m_margins[2] = m_margins[3] = 0.0; break;
      case 1: m_margins[0] = t; m_margins[1] = b; m_margins[2] = t; m_margins[3] = b; break;
      case 2: m_margins[0] = t; m_margins[1] = b; m_margins[2] = l; m_margins[3] = r; break;
      case 3: m_margins[0] = m_margins[1] = m_margins[2] = m_margins[3] = t + l; break;
      default: break;
      }
      growToRequiredSize(*this, false);
    }
    m_modified = true;
  }
  m_marginMode = mode;
}

void OdDgTableCellElementImpl::setAlignment(OdUInt32 alignment)
{
  if (alignment == m_alignment)
    return;
  notifyTable();
  OdDgTablePropagationGuard guard(m_table);
  buildTextNode();
  if (!m_textNode.isNull())
  {
    // Beyond the nine positions the node keeps its justification; the
    // text is placed again all the same.
    if (alignment < 9)
    {
      OdDgWriteModeScope writing(*m_textNode);
      m_textNode->setJustification(kJustificationOfAlignment[alignment]);
      // The node changed, so the document is taken from it again before
      // it is stored: the stream writes a current document as it stands,
      // and a copy made through it would build the old justification.
      m_textBlockOutOfDate = true;
    }
    relayoutText();
  }
  m_alignment = alignment;
  m_modified = true;
}

void OdDgTableCellElementImpl::setOrientation(OdUInt32 orientation)
{
  if (orientation == m_orientation)
    return;
  notifyTable();
  OdDgTablePropagationGuard guard(m_table);
  buildTextNode();
  const OdUInt32 old = m_orientation;
  m_orientation = orientation;
  m_modified = true;
  if (m_textNode.isNull())
    return;
  if (orientation == 3 || old == 3)
  {
    {
      OdDgWriteModeScope writing(*m_textNode);
      setVertical(*m_textNode, orientation == 3);
    }
    // As for the alignment; the schema store needs it too: it writes the
    // direction into the document's own style delta, and only when the
    // document has one already.
    m_textBlockOutOfDate = true;
    relayoutText();
    return;
  }
  // Turned by a quarter or back: the text needs the other extent.
  growToRequiredSize(*this, true);
}

void OdDgTableCellElementImpl::setTextNode(const OdSmartPtr<OdDgTextNode3d>& node)
{
  // A node that lives in a database is another element's: refused before
  // the cell changes at all.
  if (!node.isNull() && node->elementId().database())
    throw OdError(eAlreadyInDb);
  notifyTable();
  OdDgTablePropagationGuard guard(m_table);
  m_textNodeOutOfDate = false;
  m_hasText = true;
  m_textBlockOutOfDate = true;
  m_modified = true;
  // The cell keeps the node it is given, not a copy: a caller that goes on
  // editing it edits the cell's text, which the out-of-date block takes
  // back at the next store.
  m_textNode = node;
  if (m_textNode.isNull())
  {
    // The old document is no text any more. Every store agrees on that:
    // the stream writes an out-of-date block without node as empty, and
    // the schema store, which keeps the block it has, gets it empty too.
    m_textBlock.reset();
    return;
  }
  // The node reads its fonts and styles where the table lives, and is
  // marked as a cell's own, not a free element of the model.
  if (OdDgElement* table = m_table ? m_table->element() : nullptr)
  {
    m_textNode->setDatabase(table->database());
    m_textNode->storeModelId(table->getRootModelId(), true);
  }
  m_textNode->setTableCellFlag(true);
  if (m_textNode->getVerticalFlag())
    m_orientation = 3;
  else if (m_orientation == 3)
    m_orientation = 0;
  m_alignment = alignmentOfJustification(m_textNode->getJustification());
  relayoutText();
}

namespace
{
// The text style entry id of a cell's part of the table: a part without a
// style of its own (-1) takes the table's.
OdInt32 regionTextStyle(const OdDgTableElementImpl& table, OdUInt32 cellType)
{
  OdInt32 region = -1;
  switch (cellType)
  {
  case kTitleRowCell: region = table.titleRowTextStyle; break;
  case kHeaderRowCell: region = table.headerRowTextStyle; break;
  case kFooterRowCell: region = table.footerRowTextStyle; break;
  case kHeaderColumnCell: region = table.headerColumnTextStyle; break;
  case kFooterColumnCell: region = table.footerColumnTextStyle; break;
  default: break;
  }
  return region == -1 ? table.textStyleId : region;
}

template <class T>
OdSmartPtr<T> newCellTextPart(OdDgElement& table)
{
  if (!T::desc())
    throw OdError(eNotInitializedYet);
  OdSmartPtr<T> made = T::createObject();
  made->setOpenMode(kDgForWrite);
  made->setDatabase(table.database());
  made->storeModelId(table.getRootModelId());
  return made;
}

// The style, the direction and the justification a cell gives its text.
template <class T>
void styleCellTextPart(T& part, const OdDgElementId& style, bool vertical, OdUInt32 alignment)
{
  if (!style.isNull())
    part.applyTextStyle(style);
  part.setVerticalFlag(vertical);
  if (alignment < 9)
    part.setJustification(kJustificationOfAlignment[alignment]);
}
} // namespace

void OdDgTableCellElementImpl::setText(const OdString& text)
{
  OdDgElement* table = m_table ? m_table->element() : nullptr;
  OdDgDatabase* db = table ? table->database() : nullptr;
  if (!db)
    return;
  const OdInt32 styleId = regionTextStyle(*m_table, m_cellType);
  OdDgElementId style;
  if (OdSmartPtr<OdDgTextStyleTable> styles = db->getTextStyleTable())
    style = styles->getAtEntryId(static_cast<OdUInt32>(styleId));
  OdSmartPtr<OdDgTextNode3d> node = newCellTextPart<OdDgTextNode3d>(*table);
  node->setTableCellFlag(true);
  OdSmartPtr<OdDgText3d> line = newCellTextPart<OdDgText3d>(*table);
  node->add(line.get());
  // The database the parts were given is where their styles and fonts are
  // looked up; the header's active level, colour, line style and weight
  // are what any new element of it starts with. The node takes them once
  // it holds its text, before the text style has its say.
  node->setDatabaseDefaults(db, false);
  const bool vertical = m_orientation == 3;
  styleCellTextPart(*node, style, vertical, m_alignment);
  styleCellTextPart(*line, style, vertical, m_alignment);
  line->setText(text);
  // The one text is the whole paragraph.
  line->setParagraphEnd(true);
  setTextNode(node);
}

// ---------------------------------------------------------------------------
// Rows and columns in and out.

void OdDgTableElementImpl::insertRow(OdUInt32 index)
{
  OdDgTablePropagationGuard guard(this);
  // Every object is made before anything changes: a class that is not
  // registered leaves the table as it was.
  OdDgTableRowElementImplPtr row = OdDgTableRowElementImpl::createObject();
  std::vector<OdDgTableCellElementImplPtr> cells;
  for (OdUInt32 c = 0; c < getColumnCount(); ++c)
    cells.push_back(OdDgTableCellElementImpl::createObject());
  const OdUInt32 w = insertPosition(index, getRowCount());
  // Sized before it joins: the cells of the row now at its index are
  // another row's.
  row->setHeightInternal(false, defaultRowHeight);
  row->setHeightLock(false);
  m_rows.insert(m_rows.begin() + w, row);
  row->setRowIndex(w);
  row->setTable(this);
  growMergesAt(w, true);
  m_cells.insert(m_cells.begin() + w, cells);
  initializeRowCells(w);
  // The cells that moved carry their old row numbers until renumbered,
  // and their types follow their numbers: numbers first.
  updateIndices();
  updateCellTypes();
}

void OdDgTableElementImpl::insertColumn(OdUInt32 index)
{
  OdDgTablePropagationGuard guard(this);
  OdDgTableColumnElementImplPtr column = OdDgTableColumnElementImpl::createObject();
  std::vector<OdDgTableCellElementImplPtr> cells;
  for (OdUInt32 r = 0; r < m_cells.size(); ++r)
    cells.push_back(OdDgTableCellElementImpl::createObject());
  const OdUInt32 w = insertPosition(index, getColumnCount());
  column->setWidthInternal(false, defaultColumnWidth);
  column->setWidthLock(false);
  m_columns.insert(m_columns.begin() + w, column);
  column->setColumnIndex(w);
  column->setTable(this);
  growMergesAt(w, false);
  for (std::size_t r = 0; r < m_cells.size(); ++r)
    m_cells[r].insert(m_cells[r].begin() + std::min<std::size_t>(w, m_cells[r].size()), cells[r]);
  if (!m_cells.empty())
    initializeColumnCells(w);
  updateIndices();
  updateCellTypes();
}

void OdDgTableElementImpl::initializeCell(OdUInt32 row, OdUInt32 column, const OdDgTableCellElementImpl* before,
                                          const OdDgTableCellElementImpl* after, bool acrossRows)
{
  const OdDgTableCellSymbology byDefault = defaultEdgeValue();
  OdDgTableCellElementImpl& cell = *m_cells[row][column];
  cell.setTable(this);
  cell.setWidth(column < m_columns.size() ? m_columns[column]->getWidth() : defaultColumnWidth);
  cell.setHeight(row < m_rows.size() ? m_rows[row]->getHeight() : defaultRowHeight);
  cell.setColumnIndex(column);
  cell.setRowIndex(row);
  cell.setFillColor(0);
  cell.setHasFill(false);
  // The edges towards the neighbours are theirs; the others the default.
  if (acrossRows)
  {
    cell.setTopEdgeSymbologyInternal(before ? before->getBottomEdgeSymbology() : byDefault);
    cell.setBottomEdgeSymbologyInternal(after ? after->getTopEdgeSymbology() : byDefault);
    cell.setLeftEdgeSymbologyInternal(byDefault);
    cell.setRightEdgeSymbologyInternal(byDefault);
  }
  else
  {
    cell.setTopEdgeSymbologyInternal(byDefault);
    cell.setBottomEdgeSymbologyInternal(byDefault);
    cell.setLeftEdgeSymbologyInternal(before ? before->getRightEdgeSymbology() : byDefault);
    cell.setRightEdgeSymbologyInternal(after ? after->getLeftEdgeSymbology() : byDefault);
  }
  cell.setMarginMode(2);
  cell.setOrientation(0);
  cell.setAlignment(0);
  cell.setMarginLeft(defaultMarginLeft);
  cell.setMarginRight(defaultMarginRight);
  cell.setMarginTop(defaultMarginTop);
  cell.setMarginBottom(defaultMarginBottom);
  // Between two cells of one merge the new cell is covered by it.
  if (before && after && before->getMergeState() != 0 && after->getMergeState() != 0 &&
      before->getMergeIndex() == after->getMergeIndex())
  {
    cell.setMergeState(2);
    cell.setMergeIndex(before->getMergeIndex());
    hideCoveredCellInnerEdges(row, column);
  }
  else
  {
    cell.setMergeState(0);
    cell.setMergeIndex(0);
  }
}

void OdDgTableElementImpl::initializeRowCells(OdUInt32 row)
{
  if (row >= m_rows.size() || row >= m_cells.size())
    throw OdError(eInvalidIndex);
  OdDgTablePropagationGuard guard(this);
  const bool first = row == 0, last = row + 1 == m_cells.size();
  for (OdUInt32 c = 0; c < m_cells[row].size(); ++c)
    initializeCell(row, c, first ? nullptr : m_cells[row - 1][c].get(), last ? nullptr : m_cells[row + 1][c].get(),
                   true);
}

void OdDgTableElementImpl::initializeColumnCells(OdUInt32 column)
{
  if (column >= m_columns.size())
    throw OdError(eInvalidIndex);
  for (const auto& row : m_cells)
    if (column >= row.size())
      throw OdError(eInvalidIndex);
  OdDgTablePropagationGuard guard(this);
  for (OdUInt32 r = 0; r < m_cells.size(); ++r)
  {
    const std::vector<OdDgTableCellElementImplPtr>& row = m_cells[r];
    initializeCell(r, column, column == 0 ? nullptr : row[column - 1].get(),
                   column + 1 == row.size() ? nullptr : row[column + 1].get(), false);
  }
}

void OdDgTableElementImpl::hideCoveredCellInnerEdges(OdUInt32 row, OdUInt32 column)
{
  OdDgTableCellElementImplPtr cell = getCell(row, column);
  if (cell.isNull() || cell->getMergeState() != 2 || cell->getMergeIndex() >= m_merges.size())
    return;
  const OdDgTableElementMerge& m = m_merges[cell->getMergeIndex()];
  const OdUInt64 lastRow = OdUInt64(m.getRowIndex()) + m.getRowCount() - 1;
  const OdUInt64 lastColumn = OdUInt64(m.getColumnIndex()) + m.getColumnCount() - 1;
  if (m.getRowIndex() < row)
    cell->setTopEdgeSymbologyInternal(hidden(cell->getTopEdgeSymbology()));
  if (row < lastRow)
    cell->setBottomEdgeSymbologyInternal(hidden(cell->getBottomEdgeSymbology()));
  if (m.getColumnIndex() < column)
    cell->setLeftEdgeSymbologyInternal(hidden(cell->getLeftEdgeSymbology()));
  if (column < lastColumn)
    cell->setRightEdgeSymbologyInternal(hidden(cell->getRightEdgeSymbology()));
}

void OdDgTableElementImpl::joinEdgesAcrossRow(OdUInt32 r)
{
  const OdDgTableCellSymbology byDefault = defaultEdgeValue();
  const OdUInt32 rows = static_cast<OdUInt32>(m_cells.size());
  if (rows == 0)
    return;
  if (r == 0 || r == rows)
  {
    // The table's new first (last) row: covered cells lose the inner edge
    // they had towards the row that went, their border is the default.
    for (const OdDgTableCellElementImplPtr& cell : m_cells[r == 0 ? 0 : rows - 1])
      if (cell->getMergeState() == 2)
      {
        if (r == 0)
          cell->setTopEdgeSymbologyInternal(byDefault);
        else
          cell->setBottomEdgeSymbologyInternal(byDefault);
      }
    return;
  }
  for (std::size_t i = 0; i < m_cells[r].size() && i < m_cells[r - 1].size(); ++i)
  {
    OdDgTableCellElementImpl& a = *m_cells[r - 1][i];
    OdDgTableCellElementImpl& b = *m_cells[r][i];
    if (a.getMergeState() == 1 || a.getMergeState() == 2)
      a.setBottomEdgeSymbologyInternal(b.getTopEdgeSymbology());
    else
      b.setTopEdgeSymbologyInternal(a.getBottomEdgeSymbology());
  }
}

void OdDgTableElementImpl::joinEdgesAcrossColumn(OdUInt32 c)
{
  const OdDgTableCellSymbology byDefault = defaultEdgeValue();
  const OdUInt32 columns = getColumnCount();
  for (std::vector<OdDgTableCellElementImplPtr>& row : m_cells)
  {
    if (row.size() != columns || columns == 0)
      continue;
    if (c == 0 || c == columns)
    {
      OdDgTableCellElementImpl& cell = *row[c == 0 ? 0 : columns - 1];
      if (cell.getMergeState() == 2)
      {
        if (c == 0)
          cell.setLeftEdgeSymbologyInternal(byDefault);
        else
          cell.setRightEdgeSymbologyInternal(byDefault);
      }
      continue;
    }
    OdDgTableCellElementImpl& a = *row[c - 1];
    OdDgTableCellElementImpl& b = *row[c];
    if (a.getMergeState() == 1 || a.getMergeState() == 2)
      a.setRightEdgeSymbologyInternal(b.getLeftEdgeSymbology());
    else
      b.setLeftEdgeSymbologyInternal(a.getRightEdgeSymbology());
  }
}

void OdDgTableElementImpl::growMergesAt(OdUInt32 index, bool rows)
{
  // Across the new line a merge grows by one; from it on it moves on by
  // one. A merge that ends just before it stays.
  for (OdDgTableElementMerge& m : m_merges)
  {
    const OdUInt64 f = rows ? m.getRowIndex() : m.getColumnIndex();
    const OdUInt32 n = rows ? m.getRowCount() : m.getColumnCount();
    const bool across = f < index && index < f + n;
    if (!across && f < index)
      continue;
    const OdUInt32 moved = grown(static_cast<OdUInt32>(across ? n : f));
    if (rows && across)
      m.setRowCount(moved);
    else if (rows)
      m.setRowIndex(moved);
    else if (across)
      m.setColumnCount(moved);
    else
      m.setColumnIndex(moved);
  }
}

void OdDgTableElementImpl::shrinkMergesAt(OdUInt32 index, bool rows)
{
  std::vector<OdDgTableElementMerge> kept;
  kept.reserve(m_merges.size());
  for (OdDgTableElementMerge m : m_merges)
  {
    const OdUInt64 f = rows ? m.getRowIndex() : m.getColumnIndex();
    const OdUInt32 n = rows ? m.getRowCount() : m.getColumnCount();
    bool drop = false;
    OdUInt64 newFirst = f;
    OdUInt32 newCount = n;
    if (f > index)
      newFirst = f - 1;
    else if (f == index)
    {
      if (n <= 1)
        drop = true;
      else
        newCount = n - 1;
    }
    else if (index < f + n)
      newCount = n - 1;
    if (rows)
    {
      m.setRowIndex(static_cast<OdUInt32>(newFirst));
      m.setRowCount(newCount);
    }
    else
    {
      m.setColumnIndex(static_cast<OdUInt32>(newFirst));
      m.setColumnCount(newCount);
    }
    if (m.getRowCount() == 1 && m.getColumnCount() == 1)
      drop = true;
    if (!drop)
      kept.push_back(m);
  }
  m_merges.swap(kept);
}

void OdDgTableElementImpl::removeRow(OdUInt32 index)
{
  if (std::max<OdUInt32>(index, 1) >= getRowCount() || index >= m_cells.size())
    return;
  OdDgTablePropagationGuard guard(this);
  m_rows[index]->setTable(nullptr);
  m_rows.erase(m_rows.begin() + index);
  for (OdDgTableCellElementImplPtr& cell : m_cells[index])
    cell->setTable(nullptr);
  m_cells.erase(m_cells.begin() + index);
  joinEdgesAcrossRow(index);
  shrinkMergesAt(index, true);
  rebuildMergeMarks();
  updateIndices();
  // The counts of title, header and footer rows now fall on other rows.
  updateCellTypes();
}

void OdDgTableElementImpl::removeColumn(OdUInt32 index)
{
  if (std::max<OdUInt32>(index, 1) >= getColumnCount())
    return;
  OdDgTablePropagationGuard guard(this);
  m_columns[index]->setTable(nullptr);
  m_columns.erase(m_columns.begin() + index);
  for (std::vector<OdDgTableCellElementImplPtr>& row : m_cells)
    if (index < row.size())
    {
      row[index]->setTable(nullptr);
      row.erase(row.begin() + index);
    }
  joinEdgesAcrossColumn(index);
  shrinkMergesAt(index, false);
  rebuildMergeMarks();
  updateIndices();
  updateCellTypes();
}

// ---------------------------------------------------------------------------
// Types, counts and the table-wide edge and text settings.

void OdDgTableElementImpl::updateCellTypes()
{
  const OdUInt32 rows = getRowCount(), columns = getColumnCount();
  // Unsigned differences: a footer count beyond the count wraps, and then
  // nothing is footer.
  for (OdUInt32 r = 0; r < rows; ++r)
  {
    OdUInt32 type = kFooterRowCell;
    if (r < titleRowCount)
      type = kTitleRowCell;
    else if (r < titleRowCount + headerRowCount)
      type = kHeaderRowCell;
    else if (r < rows - footerRowCount)
      type = kBodyCell;
    m_rows[r]->setRowType(type);
  }
  for (OdUInt32 c = 0; c < columns; ++c)
  {
    OdUInt32 type = kFooterColumnCell;
    if (c < headerColumnCount)
      type = kHeaderColumnCell;
    else if (c < columns - footerColumnCount)
      type = kBodyCell;
    m_columns[c]->setColumnType(type);
  }
  for (auto& row : m_cells)
    for (auto& cell : row)
    {
      const OdUInt32 r = cell->getRowIndex(), c = cell->getColumnIndex();
      if (r >= rows || c >= columns)
        throw OdError(eInvalidIndex);
      const OdUInt32 rowType = m_rows[r]->getRowType();
      cell->setCellType(rowType != kBodyCell ? rowType : m_columns[c]->getColumnType());
    }
}

void OdDgTableElementImpl::setCount(OdUInt32& field, OdUInt32 count)
{
  field = count;
  updateCellTypes();
}
void OdDgTableElementImpl::setTitleRowCount(OdUInt32 count) { setCount(titleRowCount, count); }
void OdDgTableElementImpl::setHeaderRowCount(OdUInt32 count) { setCount(headerRowCount, count); }
void OdDgTableElementImpl::setFooterRowCount(OdUInt32 count) { setCount(footerRowCount, count); }
void OdDgTableElementImpl::setHeaderColumnCount(OdUInt32 count) { setCount(headerColumnCount, count); }
void OdDgTableElementImpl::setFooterColumnCount(OdUInt32 count) { setCount(footerColumnCount, count); }

OdDgTableCellSymbology OdDgTableElementImpl::defaultEdgeValue() const
{
  OdDgTableCellSymbology s = defaultEdges(true);
  s.setColorByDefault(true);
  s.setLineStyleByDefault(true);
  s.setWeightByDefault(true);
  return s;
}

void OdDgTableElementImpl::setDefaultEdgeSymbology(OdUInt32 color, OdInt32 lineStyle, OdUInt32 weight)
{
  OdDgTablePropagationGuard guard(this);
  defaultEdgeColor = color;
  defaultEdgeLineStyle = lineStyle;
  defaultEdgeWeight = weight;
  if (textColorByDefault)
    textColor = color;
  if (textWeightByDefault)
    textWeight = weight;
  for (auto& row : m_cells)
    for (auto& cell : row)
    {
      cell->setTopEdgeSymbology(withDefaults(cell->getTopEdgeSymbology(), color, lineStyle, weight));
      cell->setBottomEdgeSymbology(withDefaults(cell->getBottomEdgeSymbology(), color, lineStyle, weight));
      cell->setLeftEdgeSymbology(withDefaults(cell->getLeftEdgeSymbology(), color, lineStyle, weight));
      cell->setRightEdgeSymbology(withDefaults(cell->getRightEdgeSymbology(), color, lineStyle, weight));
    }
}

void OdDgTableElementImpl::setTextColor(OdUInt32 color, bool byDefault)
{
  textColor = color;
  textColorByDefault = byDefault;
}

void OdDgTableElementImpl::setTextWeight(OdUInt32 weight, bool byDefault)
{
  textWeight = weight;
  textWeightByDefault = byDefault;
}

void OdDgTableElementImpl::invalidateCellGraphics()
{
  for (auto& row : m_cells)
    for (auto& cell : row)
    {
      // A node edited since its text block was made holds what the block
      // lacks: it stays until the block is made from it again.
      if (cell->isTextBlockOutOfDate() && cell->hasText())
        continue;
      // Made again from the block when next needed.
      cell->setTextBlock(OdDgProcessedXmlItemList::constructCopy(cell->getTextBlock()));
    }
}

void OdDgTableElementImpl::getMinimumCellSize(double& width, double& height) const
{
  width = defaultMarginLeft + (defaultColumnWidth - defaultMarginLeft - defaultMarginRight) / 10.0 +
          defaultMarginRight;
  height = defaultRowHeight;
}

bool OdDgTableElementImpl::isDataChanged() const
{
  if (m_dataChanged)
    return true;
  for (const auto& c : m_columns)
    if (c->isModified())
      return true;
  for (const auto& r : m_rows)
    if (r->isModified())
      return true;
  for (const auto& row : m_cells)
    for (const auto& cell : row)
      if (cell->isModified())
        return true;
  return false;
}

void OdDgTableElementImpl::setAllDataChanged(bool on)
{
  m_dataChanged = on;
  for (auto& c : m_columns)
    c->setModified(on);
  for (auto& r : m_rows)
    r->setModified(on);
  for (auto& row : m_cells)
    for (auto& cell : row)
      cell->setModified(on);
}

// ---------------------------------------------------------------------------
// Scaling.

void OdDgTableElementImpl::scaleTable(double xScale, double yScale)
{
  const UndoSuspension noUndo(m_element);
  if (isOne(xScale) && isOne(yScale))
    return;
  OdDgTablePropagationGuard guard(this);
  for (double* down : {&defaultRowHeight, &defaultMarginTop, &defaultMarginBottom, &backupTextHeight, &breakLength,
                       &breakGap})
    *down *= yScale;
  for (double* across : {&defaultColumnWidth, &defaultMarginLeft, &defaultMarginRight})
    *across *= xScale;
  std::vector<double> heights, widths;
  for (const auto& r : m_rows)
    heights.push_back(r->getHeight());
  for (const auto& c : m_columns)
    widths.push_back(c->getWidth());
  const OdGeMatrix3d scaling = OdGeMatrix3d::scaling(OdGeScale3d(xScale, yScale, xScale));
  for (auto& row : m_cells)
    for (auto& cell : row)
    {
      cell->setMarginTop(cell->getMarginTop() * yScale);
      cell->setMarginBottom(cell->getMarginBottom() * yScale);
      cell->setMarginLeft(cell->getMarginLeft() * xScale);
      cell->setMarginRight(cell->getMarginRight() * xScale);
      OdSmartPtr<OdDgTextNode3d> node = cell->getTextNode();
      if (node.isNull())
        continue;
      node->transformBy(scaling);
      cell->setTextNode(node);
    }
  for (std::size_t i = 0; i < m_rows.size(); ++i)
    m_rows[i]->setHeight(heights[i] * yScale);
  for (std::size_t i = 0; i < m_columns.size(); ++i)
    m_columns[i]->setWidth(widths[i] * xScale);
}

void OdDgTableElementImpl::setAnnotationScale(double scale)
{
  // A scale of 0 (or below, or not a number) is refused: with the scale on,
  // the ratio would shrink every size to nothing (or flip it), and the next
  // change would divide by the stored 0, so no later scale could bring the
  // sizes back.
  if (!std::isfinite(scale) || scale <= kTol)
    throw OdError(eInvalidInput);
  const double old = annotationScale;
  annotationScale = scale;
  // A stored scale of 0 (or worse) has no ratio to the new one: the
  // table keeps its sizes.
  if (!annotationScaleOn || !std::isfinite(old) || old <= kTol)
    return;
  const double ratio = scale / old;
  if (std::fabs(ratio - 1.0) <= kTol)
    return;
  OdDgTablePropagationGuard guard(this);
  scaleTable(ratio, ratio);
}

void OdDgTableElementImpl::setAnnotationScaleFlag(bool on)
{
  const double kept = annotationScale;
  const bool usable = std::isfinite(kept) && kept > kTol;
  if (!annotationScaleOn && on)
  {
    annotationScaleOn = true;
    if (!usable)
      return;
    annotationScale = 1.0;
    setAnnotationScale(kept);
  }
  else if (annotationScaleOn && !on)
  {
    if (usable)
      setAnnotationScale(1.0);
    annotationScaleOn = false;
    annotationScale = kept;
  }
}

void OdDgTableElementImpl::transformBy(const OdGeMatrix3d& xform)
{
  OdDgTablePropagationGuard guard(this);
  origin.transformBy(xform);
  OdGeVector3d axes[3] = {xform.getCsXAxis(), xform.getCsYAxis(), xform.getCsZAxis()};
  double lengths[3];
  for (int i = 0; i < 3; ++i)
  {
    lengths[i] = axes[i].length();
    if (lengths[i] > kTol)
      axes[i].normalize();
  }
  OdGeMatrix3d turn;
  turn.setCoordSystem(OdGePoint3d::kOrigin, axes[0], axes[1], axes[2]);
  rotation = rotation * turn;
  scaleTable(lengths[0], lengths[1]);
  m_dataChanged = true;
}

void OdDgTableElementImpl::scaleForUnits(double factor)
{
  for (auto& row : m_cells)
    for (auto& cell : row)
      cell->scaleBy(factor);
  for (auto& c : m_columns)
    c->scaleBy(factor);
  for (auto& r : m_rows)
    r->scaleBy(factor);
  origin.set(origin.x * factor, origin.y * factor, origin.z * factor);
  for (double* v : {&defaultRowHeight, &defaultColumnWidth, &defaultMarginTop, &defaultMarginBottom,
                    &defaultMarginLeft, &defaultMarginRight, &backupTextHeight, &breakLength, &breakGap})
    *v *= factor;
}

// ---------------------------------------------------------------------------
// Defaults from the text style.

void OdDgTableElementImpl::applyTextMetrics(double height, double width, double descentRatio, double unitScale,
                                            bool missingOnly)
{
  OdDgTablePropagationGuard guard(this);
  const double h = unitScale * std::fabs(height), w = unitScale * std::fabs(width);
  const double k = annotationScaleOn ? annotationScale : 1.0;
  const double verticalMargin = h / 5.0 * k, horizontalMargin = 2.0 * w / 5.0 * k;
  const auto take = [missingOnly](double& field, double value) {
    if (!missingOnly || isZero(field))
      field = value;
  };
  const bool rowHeightMissing = isZero(defaultRowHeight), columnWidthMissing = isZero(defaultColumnWidth);
  // The rows and columns that follow the default: those of its old size,
  // or, when only what is missing is filled, those of no size.
  const double oldRowHeight = missingOnly ? 0.0 : defaultRowHeight;
  const double oldColumnWidth = missingOnly ? 0.0 : defaultColumnWidth;
  std::vector<OdDgTableRowElementImplPtr> rows;
  std::vector<OdDgTableColumnElementImplPtr> columns;
  if (!missingOnly || rowHeightMissing)
    for (const auto& r : m_rows)
      if (std::fabs(r->getHeight() - oldRowHeight) <= kTol)
        rows.push_back(r);
  if (!missingOnly || columnWidthMissing)
    for (const auto& c : m_columns)
      if (std::fabs(c->getWidth() - oldColumnWidth) <= kTol)
        columns.push_back(c);
  take(defaultMarginTop, verticalMargin);
  take(defaultMarginBottom, verticalMargin);
  take(defaultMarginLeft, horizontalMargin);
  take(defaultMarginRight, horizontalMargin);
  take(defaultRowHeight, h * (2.0 * descentRatio + 1.0) * k + defaultMarginTop + defaultMarginBottom);
  take(defaultColumnWidth, w * 10.0 * k + defaultMarginLeft + defaultMarginRight);
  take(backupTextHeight, h * k);
  for (const auto& r : rows)
    r->setHeight(defaultRowHeight);
  for (const auto& c : columns)
    c->setWidth(defaultColumnWidth);
}

namespace
{
// The table's text style, or the database's default one; null when there
// is neither.
OdDgTextStyleTableRecordPtr tableTextStyle(OdDgDatabase* db, OdInt32 id)
{
  if (id > 0)
    if (OdSmartPtr<OdDgTextStyleTable> table = db->getTextStyleTable())
    {
      const OdDgElementId styleId = table->getAtEntryId(static_cast<OdUInt32>(id));
      OdDgTextStyleTableRecordPtr style =
          styleId.isNull() ? OdDgTextStyleTableRecordPtr() : OdDgTextStyleTableRecord::cast(styleId.openObject().get());
      if (!style.isNull())
        return style;
    }
  return OdDgTextStyleTable::defaultStyleOf(db);
}

// How far the font reaches below its baseline for every unit above it; 0
// when no font could be loaded.
double descentRatio(OdDgDatabase* db, OdUInt32 fontNumber)
{
  const std::shared_ptr<const OdDgTextTables> tables = odDgTextTablesOf(db);
  if (!tables)
    return 0.0;
  OdDgTextFont font;
  if (!odDgResolveTextFont(tables->environment(nullptr), fontNumber, font) || font.font.isNull())
    return 0.0;
  const double above = font.font->getAbove();
  if (isZero(above))
    return 0.0;
  // A resource font's glyphs stand in a cell taller than their ascent.
  const OdRscFont* rsc = dynamic_cast<const OdRscFont*>(font.font.get());
  const double ratio = rsc ? rsc->getHeightRatio() : 1.0;
  return std::fabs(font.font->getBelow() / above * ratio);
}
} // namespace

void OdDgTableElementImpl::applyTextStyleDefaults()
{
  OdDgDatabase* db = m_element ? m_element->database() : nullptr;
  if (!db)
    return;
  const OdDgTextStyleTableRecordPtr style = tableTextStyle(db, textStyleId);
  // Without any style there is nothing to measure by: the sizes stay.
  if (style.isNull())
    return;
  applyTextMetrics(style->getHeight(), style->getWidth(), descentRatio(db, style->getFontEntryId()),
                   m_element->getUnitsFactor(), false);
}

void OdDgTableElementImpl::fillMissingDefaults()
{
  OdDgDatabase* db = m_element ? m_element->database() : nullptr;
  if (!db)
    return;
  bool missing = false;
  for (double v : {backupTextHeight, defaultRowHeight, defaultColumnWidth, defaultMarginTop, defaultMarginBottom,
                   defaultMarginLeft, defaultMarginRight})
    missing = missing || isZero(v);
  if (!missing)
    return;
  const OdDgTextStyleTableRecordPtr style = tableTextStyle(db, textStyleId);
  if (style.isNull())
    return;
  applyTextMetrics(style->getHeight(), style->getWidth(), descentRatio(db, style->getFontEntryId()),
                   m_element->getUnitsFactor(), true);
}

void OdDgTableElementImpl::setTextStyleId(OdInt32 id, bool applyDefaults)
{
  OdDgTablePropagationGuard guard(this);
  textStyleId = id;
  if (applyDefaults)
    applyTextStyleDefaults();
}

// ---------------------------------------------------------------------------
// Ids after a copy.

void OdDgTableElementImpl::translateReferences(OdDgIdMapping& mapping)
{
  const auto style = [&mapping](OdInt32 id) {
    return static_cast<OdInt32>(OdDgDatabase::remapTextStyleEntryId(static_cast<OdUInt32>(id), &mapping));
  };
  textStyleId = style(textStyleId);
  for (OdInt32* region : {&titleRowTextStyle, &headerRowTextStyle, &footerRowTextStyle, &headerColumnTextStyle,
                          &footerColumnTextStyle})
    if (*region != -1)
      *region = style(*region);
  defaultEdgeLineStyle = static_cast<OdInt32>(
      OdDgDatabase::remapLineStyleEntryId(static_cast<OdUInt32>(defaultEdgeLineStyle), &mapping));
  defaultEdgeColor = OdDgDatabase::remapColorIndex(defaultEdgeColor, &mapping);
  // Every cell maps its edges, fill, text style and text, whatever state
  // its text is in: a cell never given text has an out-of-date document
  // too, and its edges and fill still name the source's colours.
  for (auto& row : m_cells)
    for (auto& cell : row)
      cell->translateReferences(mapping);
  // Across databases the data follows the destination's private schema
  // prototype, which the clone brought along or found there by name.
  OdDgDatabase* destination = mapping.destinationDatabase();
  if (mapping.originDatabase() && destination && mapping.originDatabase() != destination)
    if (const OdUInt16 index = getTablePrivateSchemaIndex(destination))
      prototypeId = index;
}

// ---------------------------------------------------------------------------
void OdDgTableElementImpl::notifyTableChanged(bool recordUndo, bool markModified)
{
  if (!m_element || !getPropagateChanges() || !m_element->elementId().database() ||
      m_element->elementId().getHandle() == 0)
    return;
  // A table held open for read is put in write mode first: the setters of
  // its rows, columns and cells change it through any reference.
  m_element->upgradeOpen();
  m_element->assertWriteEnabled(recordUndo, markModified);
}
