#include "texttables/DgnTableElementImport.h"

#include <cmath>
#include <cstdint>

#include "OdDbBlockTableRecord.h"
#include "OdDbDatabase.h"
#include "OdDbSymbolTable.h"
#include "OdDbSymbolTableRecord.h"
#include "OdError.h"
#include "context/DgnImportContext.h"
#include "conversions/DgnTextConversions.h"
#include "curves/DgnImportedEntities.h"
#include "database/DgDatabase.h"
#include "lineweights/OdDgnImportLineWeightsMap.h"
#include "symbology/DgnElementSymbology.h"
#include "tables/DgnTableRecords.h"
#include "text/DgTextElements.h"
#include "text/DgTextTableClasses.h"
#include "text/DgnTextFormat.h"
#include "support/DgnImportSupport.h"
#include "texttables/DgTableElement.h"
#include "texttables/DgTableElementGrid.h"

namespace TD_DGN_IMPORT
{
namespace
{
const double kPi = 3.14159265358979323846;
// The orientation code of text set one character under the other.
const OdUInt32 kVerticalOrientation = 3;

// The drawing colour of a DGN colour index of the table's file.
OdCmEntityColor tableColor(const OdDgElement* element, OdUInt32 index)
{
  OdCmEntityColor color;
  colorFromDgnIndex(element, color, index);
  return color;
}

OdDb::LineWeight tableLineWeight(OdUInt32 weight)
{
  return static_cast<OdDb::LineWeight>(convertLineWeight(static_cast<OdInt32>(weight)));
}

OdDbObjectId tableLinetype(OdDbDatabase* db, const OdDgDatabase* dgn, OdInt32 lineStyle)
{
  OdDbObjectId id;
  getLinetypeForLineStyle(db, dgn, static_cast<OdUInt32>(lineStyle), id);
  return id;
}

// The drawing text style the run made for the table's DGN text style.
OdDbObjectId tableTextStyle(const OdDgTableElement& table)
{
  OdDgDatabase* dgn = table.database();
  DgnImporter* importer = currentImporter();
  if (!dgn || !importer)
    return OdDbObjectId();
  OdSmartPtr<OdDgTextStyleTable> styles = dgn->getTextStyleTable();
  if (styles.isNull())
    return OdDbObjectId();
  const OdDgElementId record = styles->getAtEntryId(table.getTextStyleId());
  return record.isNull() ? OdDbObjectId() : usedRecordObject(*importer, record);
}

// The height of a cell's text: the node's, else its first text's.
double cellTextHeight(const OdDgTextNode3d& node)
{
  double h = std::fabs(node.getTextHeight());
  if (h > 0.0 && std::isfinite(h))
    return h;
  for (const auto& text : node.getTexts())
    if (!text.isNull() && std::isfinite(text->getTextHeight()) && text->getTextHeight() != 0.0)
      return std::fabs(text->getTextHeight());
  return 0.0;
}
} // namespace

OdDbTable::CellAlignment getTableCellAlignment(OdUInt32 code)
{
  if (code > 8)
    return OdDbTable::kTopLeft;
  const OdUInt32 line = code % 3, column = code / 3;
  return static_cast<OdDbTable::CellAlignment>(1 + line * 3 + column);
}

double getTableCellRotation(OdUInt32 code)
{
  switch (code)
  {
  case 1: return 1.5 * kPi;
  case 2: return 0.5 * kPi;
  default: return 0.0;
  }
}

OdDbTable::TableBreakFlowDirection getTableBreakFlowDirection(OdInt32 code)
{
  switch (code)
  {
  case 0: return OdDbTable::kTableBreakFlowRight;
  case 1: return OdDbTable::kTableBreakFlowLeft;
  default: return OdDbTable::kTableBreakFlowDownOrUp;
  }
}

OdUInt32 getTableBreakOption(bool repeatTop, bool repeatBottom)
{
  OdUInt32 option = OdDbTable::kTableBreakEnable;
  if (repeatTop)
    option |= OdDbTable::kTableBreakRepeatTopLabels;
  if (repeatBottom)
    option |= OdDbTable::kTableBreakRepeatBottomLabels;
  return option;
}

TableCellMargins getTableCellMargins(OdUInt32 mode, const TableCellMargins& d)
{
  TableCellMargins m = d;
  switch (mode)
  {
  case 2: break;
  case 3: m.top = m.bottom = m.left = m.right = d.top + d.left; break;
  case 1:
    m.right = d.bottom;
    m.left = d.top;
    break;
  default: m = TableCellMargins(); break;
  }
  return m;
}

bool getTableCellFill(bool ownFill, OdUInt32 ownColor, OdUInt32 kind, OdUInt32 row, const TableRowFills& rows,
                      OdUInt32& color)
{
  if (ownFill)
  {
    color = ownColor;
    return true;
  }
  if (kind != 0)
    return false;
  // Signed: rows above the body count back from it.
  const std::int64_t body = std::int64_t(row) - std::int64_t(rows.titleRows) - std::int64_t(rows.headerRows);
  const bool odd = body % 2 != 0;
  if (odd ? !rows.oddOn : !rows.evenOn)
    return false;
  color = odd ? rows.oddColor : rows.evenColor;
  return true;
}

bool hasTableCellFontCode(const OdString& contents)
{
  return contents.find(L"\\f") >= 0 || contents.find(L"\\F") >= 0;
}

OdDbObjectId createVerticalTableTextStyle(OdDbDatabase* db, const OdDbObjectId& styleId)
{
  if (!db || styleId.isNull())
    return OdDbObjectId();
  OdDbObjectPtr object = styleId.openObject();
  const OdDbTextStyleTableRecord* style = OdDbTextStyleTableRecord::cast(object.get()).get();
  if (!style)
    return OdDbObjectId();
  OdDbSymbolTablePtr table = OdDbSymbolTable::cast(db->getTextStyleTableId().openObject(OdDb::kForWrite).get());
  if (table.isNull())
    throw OdError(eNotInitializedYet);
  OdString name = style->getName() + L"_V";
  for (int n = 1; table->has(name); ++n)
  {
    name.format(L"%ls_V_%d", style->getName().c_str(), n);
  }
  OdDbTextStyleTableRecordPtr copy = OdDbTextStyleTableRecord::createObject();
  copy->setName(name);
  copy->setTextSize(style->textSize());
  copy->setXScale(style->xScale());
  copy->setObliquingAngle(style->obliquingAngle());
  copy->setIsBackwards(style->isBackwards());
  copy->setIsUpsideDown(style->isUpsideDown());
  copy->setIsVertical(true);
  // Vertical text needs a shape font: the copy is drawn with the standard
  // one whatever its original loaded.
  copy->setFileName(L"txt.shx");
  copy->setBigFontFileName(style->bigFontFileName());
  const OdDbObjectId id = table->add(copy.get());
  copy->setFont(L"txt.shx", false, false, 0, 0);
  return id;
}

OdDbObjectId TableVerticalStyle::styleFor(OdDbDatabase* db)
{
  if (m_copy.isNull() && !m_tableStyle.isNull())
    m_copy = createVerticalTableTextStyle(db, m_tableStyle);
  return m_copy;
}

bool prepareTableCellText(OdDgTextNode3d* node)
{
  if (!node)
    return false;
  // The texts of a cell's node are read through it: a node outside any
  // database holds them itself, one inside opens them by id; either way
  // they must all be there before the contents are made.
  bool complete = true;
  if (node->database())
    for (OdSmartPtr<OdDgElementIterator> it = node->createIterator(); !it.isNull() && !it->done(); it->step())
      complete = complete && !it->elementId().openObject().isNull();
  return complete;
}

OdString getTableCellText(OdDbDatabase* db, OdDgTextNode3d* node)
{
  if (!db || !node)
    return OdString();
  const std::vector<OdSmartPtr<OdDgTextElement>> texts = node->getTexts();
  if (texts.empty())
    return OdString();
  TextFormatState state;
  getMTextStyleForTextNode(node, db, state, false, cellTextHeight(*node));
  // A cell's node is read through its texts, not through ids: a node the
  // cell holds outside the file's element list hands out none.
  OdString contents = formatTextNodeTabStops(node) + getTextWhiteSpaceText(node);
  for (const OdSmartPtr<OdDgTextElement>& text : texts)
  {
    if (text.isNull())
      continue;
    contents += formatTextFragment(text.get(), state);
    contents += getTextWhiteSpaceText(text.get());
  }
  // Codes alone (tab stops, a font) show nothing: the plain content takes
  // over.
  bool shows = false;
  for (const OdSmartPtr<OdDgTextElement>& text : texts)
    shows = shows || (!text.isNull() && !text->getText().isEmpty());
  if (!shows)
    return OdString();
  // The paragraph end after the last text would add an empty line to the
  // cell.
  while (contents.getLength() >= 2 && contents.right(2) == OdString(L"\\P"))
    contents = contents.left(contents.getLength() - 2);
  return contents;
}

void importTableCellContent(OdDbTable* table, const OdDgTableElement* element, OdUInt32 column, OdUInt32 row)
{
  if (!table || !element)
    return;
  OdSmartPtr<OdDgTableCellElementImpl> cell = element->getCell(row, column);
  OdSmartPtr<OdDgTextNode3d> node = cell.isNull() ? OdSmartPtr<OdDgTextNode3d>() : cell->getTextNode();
  if (node.isNull())
    return;
  OdString text;
  for (const auto& t : node->getTexts())
  {
    if (t.isNull() || t->getText().isEmpty())
      continue;
    if (!text.isEmpty())
      text += L"\\P";
    text += t->getText();
  }
  if (!text.isEmpty())
    table->setTextString(row, column, text);
}

void OdDgnTableElementImportPE::convertElement(OdDgElement* element, OdDbBlockTableRecord* owner)
{
  OdDgTableElement* dgnTable = dynamic_cast<OdDgTableElement*>(element);
  if (!dgnTable || !owner)
    throw OdError(eNotThatKindOfClass);
  OdDbDatabase* db = owner->database();
  if (!db)
    throw OdError(eNoDatabase);
  const OdUInt32 rows = dgnTable->getRowCount(), columns = dgnTable->getColumnCount();
  // A table the file left without grid (its counts out of bounds) has
  // nothing to carry.
  if (rows == 0 || columns == 0)
    throw OdError(eInvalidInput);
  if (OdUInt64(rows) * columns > OdDbTable::kMaxCells)
    throw OdError(eOutOfMemory);

  OdRxObjectPtr made = OdDbTable::desc() ? OdDbTable::desc()->create() : OdRxObjectPtr();
  OdDbTablePtr table = OdDbTable::cast(made.get());
  if (table.isNull())
    throw OdError(eNotInitializedYet);

  // Whatever fails from here takes the table (and its block) out again: a
  // table that failed is skipped whole, the run goes on.
  ImportedEntities added;
  setImportedEntityDefaults(table.get(), owner);
  const OdDbObjectId tableId = addImportedEntityToDatabase(table.get(), owner);
  added.add(tableId);
  applyElementSymbology(dgnTable, table.get());

  table->setPosition(dgnTable->getOrigin());
  OdGeVector3d xAxis = OdGeVector3d::kXAxis;
  xAxis.transformBy(dgnTable->getRotation());
  if (!xAxis.isZeroLength() && std::isfinite(xAxis.x) && std::isfinite(xAxis.y) && std::isfinite(xAxis.z))
    table->setDirection(xAxis);
  table->setSize(rows, columns);

  const OdDbObjectId tableStyle = tableTextStyle(*dgnTable);
  if (!tableStyle.isNull())
    table->setTextStyle(tableStyle, OdDbTable::kAllRowTypes);
  table->unmergeCells(0, 0, 0, columns - 1);

  const OdDgDatabase* dgn = dgnTable->database();
  const OdUInt32 defaultColor = dgnTable->getDefaultEdgeColor(), defaultWeight = dgnTable->getDefaultEdgeWeight();
  const OdInt32 defaultStyle = dgnTable->getDefaultEdgeLineStyle();
  TableCellMargins defaults;
  defaults.top = dgnTable->getDefaultMarginTop();
  defaults.bottom = dgnTable->getDefaultMarginBottom();
  defaults.left = dgnTable->getDefaultMarginLeft();
  defaults.right = dgnTable->getDefaultMarginRight();
  TableRowFills fills;
  fills.titleRows = dgnTable->getTitleRowCount();
  fills.headerRows = dgnTable->getHeaderRowCount();
  fills.evenOn = dgnTable->getEvenRowFillOn();
  fills.oddOn = dgnTable->getOddRowFillOn();
  fills.evenColor = dgnTable->getEvenRowFillColor();
  fills.oddColor = dgnTable->getOddRowFillColor();
  TableVerticalStyle verticalStyle(tableStyle);

  static const OdUInt32 kEdgeMasks[4] = {OdDbTable::kTopMask, OdDbTable::kBottomMask, OdDbTable::kLeftMask,
                                         OdDbTable::kRightMask};
  for (OdUInt32 r = 0; r < rows; ++r)
    for (OdUInt32 c = 0; c < columns; ++c)
    {
      OdSmartPtr<OdDgTableCellElementImpl> cell = dgnTable->getCell(r, c);
      if (cell.isNull())
        continue;
      const OdDgTableCellSymbology edges[4] = {cell->getTopEdgeSymbology(), cell->getBottomEdgeSymbology(),
                                               cell->getLeftEdgeSymbology(), cell->getRightEdgeSymbology()};
      for (int k = 0; k < 4; ++k)
      {
        const OdDgTableCellSymbology& e = edges[k];
        const OdUInt32 color = e.isColorByDefault() ? defaultColor : e.getColorIndex();
        const OdUInt32 weight = e.isWeightByDefault() ? defaultWeight : e.getLineWeight();
        const OdInt32 style = e.isLineStyleByDefault() ? defaultStyle : e.getLineStyleEntryId();
        table->setGridColor(r, c, kEdgeMasks[k], tableColor(dgnTable, color));
        table->setGridLinetype(r, c, kEdgeMasks[k], tableLinetype(db, dgn, style));
        table->setGridLineWeight(r, c, kEdgeMasks[k], tableLineWeight(weight));
        table->setGridVisibility(r, c, kEdgeMasks[k], e.isVisible());
      }

      const TableCellMargins m = getTableCellMargins(cell->getMarginMode(), defaults);
      table->setMargin(r, c, OdDbTable::kCellMarginTop, m.top);
      table->setMargin(r, c, OdDbTable::kCellMarginBottom, m.bottom);
      table->setMargin(r, c, OdDbTable::kCellMarginLeft, m.left);
      table->setMargin(r, c, OdDbTable::kCellMarginRight, m.right);

      OdUInt32 fillColor = 0;
      if (getTableCellFill(cell->hasFill(), cell->getFillColor(), cell->getCellType(), r, fills, fillColor))
      {
        table->setBackgroundColorNone(r, c, false);
        table->setBackgroundColor(r, c, tableColor(dgnTable, fillColor));
      }

      OdSmartPtr<OdDgTextNode3d> node = cell->getTextNode();
      OdString contents;
      if (!node.isNull() && prepareTableCellText(node.get()))
        contents = getTableCellText(db, node.get());
      if (node.isNull() || contents.isEmpty())
      {
        importTableCellContent(table.get(), dgnTable, c, r);
        continue;
      }
      const double height = cellTextHeight(*node);
      if (height > 0.0)
        table->setTextHeight(r, c, height);
      table->setTextString(r, c, contents);
      table->setAlignment(r, c, getTableCellAlignment(cell->getAlignment()));
      if (cell->getOrientation() != kVerticalOrientation)
        table->setTextRotation(r, c, getTableCellRotation(cell->getOrientation()));
      else if (hasTableCellFontCode(contents))
        table->setTextRotation(r, c, 4.71238898038469);
      else if (const OdDbObjectId vertical = verticalStyle.styleFor(db); !vertical.isNull())
        table->setTextStyle(r, c, vertical);
    }

  for (OdUInt32 k = 0; k < dgnTable->getMergeCount(); ++k)
  {
    const OdDgTableElementMerge merge = dgnTable->getMerge(k);
    if (merge.getRowCount() == 0 || merge.getColumnCount() == 0)
      throw OdError(eInvalidInput);
    const OdUInt64 lastRow = OdUInt64(merge.getRowIndex()) + merge.getRowCount() - 1;
    const OdUInt64 lastColumn = OdUInt64(merge.getColumnIndex()) + merge.getColumnCount() - 1;
    if (lastRow >= rows || lastColumn >= columns)
      throw OdError(eInvalidInput);
    table->mergeCells(merge.getRowIndex(), OdUInt32(lastRow), merge.getColumnIndex(), OdUInt32(lastColumn));
  }

  for (OdUInt32 c = 0; c < columns; ++c)
  {
    OdSmartPtr<OdDgTableColumnElementImpl> column = dgnTable->getColumn(c);
    if (!column.isNull() && std::isfinite(column->getWidth()) && column->getWidth() >= 0.0)
      table->setColumnWidth(c, column->getWidth());
  }
  for (OdUInt32 r = 0; r < rows; ++r)
  {
    OdSmartPtr<OdDgTableRowElementImpl> row = dgnTable->getRow(r);
    if (!row.isNull() && std::isfinite(row->getHeight()) && row->getHeight() >= 0.0)
      table->setRowHeight(r, row->getHeight());
  }

  if (dgnTable->getBreakType() != 0)
  {
    table->setBreakOption(getTableBreakOption(dgnTable->getRepeatHeaders(), dgnTable->getRepeatFooters()));
    const double length = dgnTable->getBreakLength(), gap = dgnTable->getBreakGap();
    if (std::isfinite(length) && length >= 0.0)
      table->setBreakHeight(0, length);
    if (std::isfinite(gap) && gap >= 0.0)
      table->setBreakSpacing(gap);
    table->setBreakFlowDirection(getTableBreakFlowDirection(dgnTable->getBreakPosition()));
  }

  try
  {
    table->recomputeTableBlock();
    appendImportedEntity(table.get(), owner);
  }
  catch (...)
  {
    // The block made for a table that is taken out goes with it.
    const OdDbObjectId block = table->blockTableRecord();
    if (!block.isNull())
      if (OdDbObjectPtr o = block.openObject(OdDb::kForWrite); !o.isNull())
        o->erase();
    throw;
  }
  added.keep();
  registerImportedElement(dgnTable->elementId(), tableId);
}

OdDgnImportPE* tableElementImporter()
{
  static OdDgnTableElementImportPE importer;
  return &importer;
}
} // namespace TD_DGN_IMPORT
