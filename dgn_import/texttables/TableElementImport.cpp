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
#include "elements/DgWriteModeScope.h"
#include "importer/DgnImporter.h"
#include "lineweights/OdDgnImportLineWeightsMap.h"
#include "symbology/DgnElementSymbology.h"
#include "tables/DgnTableRecords.h"
#include "text/DgTextElements.h"
#include "text/DgTextTableClasses.h"
#include "text/DgnTextFormat.h"
#include "support/DgnImportSupport.h"
#include "text/DgnTextImport.h"
#include "texttables/DgTableCellContent.h"
#include "texttables/DgTableElement.h"
#include "texttables/DgTableElementGrid.h"

namespace TD_DGN_IMPORT
{
namespace
{
// The orientation code of text set one character under the other.
const int kVerticalOrientation = 3;

// The drawing colour of a DGN colour index of the table's file.
OdCmEntityColor tableColor(const OdDgElement* element, OdUInt32 index)
{
  OdCmColor color;
  colorFromDgnIndex(element, color, index);
  return color.entityColor();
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

// Codes alone (tab stops, a font, a colour) show nothing in a cell: such
// contents count as none, and the paragraph end after the last text
// would add an empty line.
OdString cellContents(OdString contents, const OdDgTextNode3d& node)
{
  bool shows = false;
  for (const auto& text : node.getTexts())
    shows = shows || (!text.isNull() && !text->getText().isEmpty());
  if (!shows)
    return OdString();
  while (contents.getLength() >= 2 && contents.right(2) == OdString(L"\\P"))
    contents = contents.left(contents.getLength() - 2);
  return contents;
}

// The text style entry id of a cell's part of the table (its region
// code), the table's own for the body.
OdUInt32 regionTextStyleId(const OdDgTableElement& table, OdUInt32 region)
{
  switch (region)
  {
  case 1: return table.getTitleRowTextStyle();
  case 2: return table.getHeaderRowTextStyle();
  case 3: return table.getFooterRowTextStyle();
  case 4: return table.getHeaderColumnTextStyle();
  case 5: return table.getFooterColumnTextStyle();
  default: return table.getTextStyleId();
  }
}

const OdUInt32 kNoTextStyle = 0xFFFFFFFFu;

OdDgTextStyleTableRecordPtr textStyleOfEntry(OdDgDatabase* dgn, OdUInt32 entryId)
{
  if (!dgn || entryId == kNoTextStyle)
    return OdDgTextStyleTableRecordPtr();
  OdSmartPtr<OdDgTextStyleTable> styles = dgn->getTextStyleTable();
  const OdDgElementId id = styles.isNull() ? OdDgElementId() : styles->getAtEntryId(entryId);
  OdDgElementPtr opened = id.isNull() ? OdDgElementPtr() : id.openObject();
  return OdDgTextStyleTableRecord::cast(opened.get());
}

// The multi-line text code of a colour of its own, as the text formatting
// writes it (a true colour with red in the lowest byte); nothing for a
// colour by layer or by block.
OdString colourCode(const OdCmEntityColor& colour)
{
  OdString code;
  switch (colour.colorMethod())
  {
  case OdCmEntityColor::kByColor:
    code.format(L"\\c%d;", int(OdInt32(colour.red()) | (OdInt32(colour.green()) << 8) | (OdInt32(colour.blue()) << 16)));
    break;
  case OdCmEntityColor::kByACI:
  case OdCmEntityColor::kByDgnIndex:
    code.format(L"\\C%d;", int(colour.colorIndex()));
    break;
  default:
    break;
  }
  return code;
}

// Plain characters as multi-line text: a backslash or a brace would start
// a code there. Inside a stack the separators are codes as well.
OdString escapedContents(const OdString& text, bool inStack)
{
  OdString out;
  for (int i = 0; i < text.getLength(); ++i)
  {
    const OdChar c = text[i];
    if (c == L'\\' || c == L'{' || c == L'}' || (inStack && (c == L'/' || c == L'#' || c == L'^' || c == L';')))
      out += L'\\';
    out += c;
  }
  return out;
}

// One run of a cell's document as multi-line text: text and enter-data
// fields as their characters, a field as the text it shows, a stacked
// fraction as a stack ("/" over a bar, "#" with a diagonal bar, "^"
// without one), tabs before and after it as tabs.
OdString runContents(const OdDgTableCellContentRun& run)
{
  OdString out;
  for (OdUInt32 i = 0; i < run.m_tabsBefore; ++i)
    out += L'\t';
  switch (run.m_kind)
  {
  case OdDgTableCellContentRun::kRunText: out += escapedContents(run.m_text, false); break;
  case OdDgTableCellContentRun::kRunEnterDataField: out += escapedContents(run.m_enterDataFieldText, false); break;
  case OdDgTableCellContentRun::kRunFieldText: out += escapedContents(run.m_fieldText, false); break;
  case OdDgTableCellContentRun::kRunStackedFraction:
    if (!run.m_numerator.isEmpty() || !run.m_denominator.isEmpty())
    {
      const OdChar bar = run.m_fractionType == 0 ? L'^' : run.m_fractionType == 2 ? L'#' : L'/';
      out += L"\\S";
      out += escapedContents(run.m_numerator, true);
      out += bar;
      out += escapedContents(run.m_denominator, true);
      out += L';';
    }
    break;
  default: break;
  }
  for (OdUInt32 i = 0; i < run.m_tabsAfter; ++i)
    out += L'\t';
  return out;
}

// What a cell's stored document holds, paragraph by paragraph: every kind
// of run, not only plain text, so that a cell of fields, fractions or
// enter-data fields keeps them where its text node gave nothing. Empty
// without a document or when it shows no characters.
OdString documentContents(const OdDgTableCellElementImpl& cell)
{
  if (cell.getTextBlock().getName() != L"TextBlock")
    return OdString();
  // The parser takes what it reads out of the list: it reads a copy.
  OdDgProcessedXmlItemList copy = OdDgProcessedXmlItemList::constructCopy(cell.getTextBlock());
  OdDgTableCellContentParser parser;
  try
  {
    parser.parseTextBlock(copy);
  }
  catch (const OdError&)
  {
    // A field closed that was never opened: the paragraphs before it are
    // what the document gives.
  }
  OdString out;
  bool shows = false;
  for (const OdDgTableCellContentParagraph& paragraph : parser.paragraphs())
  {
    OdString line;
    for (const OdDgTableCellContentTextStyleAndOverrides& run : paragraph.m_runs)
      line += runContents(run.runContent());
    for (int i = 0; i < line.getLength() && !shows; ++i)
      shows = line[i] != L' ' && line[i] != L'\t';
    if (!out.isEmpty() || !line.isEmpty())
      out += (out.isEmpty() ? OdString() : OdString(L"\\P")) + line;
  }
  if (!shows)
    return OdString();
  while (out.getLength() >= 2 && out.right(2) == OdString(L"\\P"))
    out = out.left(out.getLength() - 2);
  return out;
}

// A scratch block name the block table does not hold: "*D", else "*D1",
// "*D2" ...
OdString scratchBlockName(const OdDbSymbolTable* blocks)
{
  OdString name(L"*D");
  for (OdUInt32 n = 1; blocks->has(name); ++n)
    name.format(L"*D%u", n);
  return name;
}

// The scratch block goes again when the conversion is done, also when the
// import inside it throws.
class ScratchBlockEraser
{
public:
  explicit ScratchBlockEraser(OdDbBlockTableRecord* block) : m_block(block) {}
  ~ScratchBlockEraser()
  {
    try
    {
      m_block->erase(true);
    }
    catch (const OdError&)
    {
      // A block that cannot be erased stays as an empty anonymous block.
    }
  }
  ScratchBlockEraser(const ScratchBlockEraser&) = delete;
  ScratchBlockEraser& operator=(const ScratchBlockEraser&) = delete;

private:
  OdDbBlockTableRecord* m_block;
};
} // namespace

OdUInt32 getTableCellAlignment(OdUInt32 code)
{
  if (code == 0 || code > 8)
    return OdDbTable::kTopLeft;
  const OdUInt32 line = code % 3, column = code / 3;
  return 1 + line * 3 + column;
}

double getTableCellRotation(int code)
{
  switch (code)
  {
  case 1: return 4.71238898038469;
  case 2: return 1.5707963267948966;
  default: return 0.0;
  }
}

int getTableBreakFlowDirection(int code)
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
  copy->copyFrom(style);
  copy->setName(name);
  copy->setIsVertical(true);
  // Vertical text needs a shape font: the copy is drawn with the standard
  // one whatever its original loaded.
  copy->setFileName(L"txt.shx");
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

double emptyCellTextHeight(const OdDgTableElement* table, OdUInt32 row, OdUInt32 column)
{
  if (!table)
    return 1.0;
  OdSmartPtr<OdDgTableRowElementImpl> rowElement = table->getRow(row);
  OdSmartPtr<OdDgTableCellElementImpl> cell = table->getCell(row, column);
  const double h = rowElement.isNull() ? 0.0 : rowElement->getHeight();
  TableCellMargins defaults;
  defaults.top = table->getDefaultMarginTop();
  defaults.bottom = table->getDefaultMarginBottom();
  defaults.left = table->getDefaultMarginLeft();
  // Top and bottom by the margin mode: 1 and 2 as the table has them, 3
  // top plus left on both, other modes none.
  const TableCellMargins m = getTableCellMargins(cell.isNull() ? 0 : cell->getMarginMode(), defaults);
  double available = h - m.top - m.bottom;
  if (!(available > 0.0))
    available = h;

  OdDgDatabase* dgn = table->database();
  OdDgTextStyleTableRecordPtr style =
      textStyleOfEntry(dgn, regionTextStyleId(*table, cell.isNull() ? 0 : cell->getCellType()));
  if (style.isNull())
    style = textStyleOfEntry(dgn, table->getTextStyleId());
  if (style.isNull())
    return available;
  // The style keeps its height in the file's resolution units; the table
  // measures in the working units of its model.
  double limit = style->getHeight();
  const OdDgElementId modelId = findOwningModel(table);
  OdDgElementPtr opened = modelId.isNull() ? OdDgElementPtr() : modelId.openObject();
  if (const OdDgModel* model = dynamic_cast<const OdDgModel*>(opened.get()))
    limit = model->convertUORsToWorkingUnits(limit);
  return limit > 0.0 && limit < available ? limit : available;
}

void prepareTableCellText(OdDgElement* element)
{
  OdDgTextNode3d* node = dynamic_cast<OdDgTextNode3d*>(element);
  if (!node)
    return;
  double largest = 0.0;
  for (const OdDgElementPtr& child : node->getChildren())
    if (const OdDgText3d* text = dynamic_cast<const OdDgText3d*>(child.get()))
      if (std::isfinite(text->getCharacterHeight()) && text->getCharacterHeight() > largest)
        largest = text->getCharacterHeight();
  // The node's own height is left as it is when it already agrees: a set
  // marks the height as the node's own override.
  if (!(largest > 1e-10) || std::fabs(node->getCharacterHeight() - largest) <= 1e-10)
    return;
  OdDgWriteModeScope writing(*node);
  // A height the node refuses leaves it as it was.
  node->setCharacterHeight(largest);
}

OdString getTableCellText(OdDbDatabase* db, OdDgTextNode3d* node)
{
  return node ? cellContents(textElementToString(db, node), *node) : OdString();
}

OdString textElementToString(OdDbDatabase* db, OdDgElement* element)
{
  OdString result;
  if (!currentImporter() || !db || !element || !OdDgnImportPE::desc())
    return result;
  TextNodeWholeImportScope wholeNodes;
  if (!OdDbBlockTableRecord::desc())
    throw OdError(eNotInitializedYet, L"OdDbOdDbBlockTableRecordis not loaded");
  OdDbBlockTableRecordPtr block = OdDbBlockTableRecord::createObject();
  {
    OdDbSymbolTablePtr blocks = OdDbSymbolTable::cast(db->getBlockTableId().openObject(OdDb::kForWrite).get());
    if (blocks.isNull())
      return result;
    block->setName(scratchBlockName(blocks.get()));
    blocks->add(block.get());
  }
  ScratchBlockEraser eraser(block.get());
  OdRxObjectPtr importer(element->queryX(OdDgnImportPE::desc()), kOdRxAttach);
  if (importer.isNull())
    return result;
  static_cast<OdDgnImportPE*>(importer.get())->convertElement(element, block.get());
  for (OdDbObjectIteratorPtr it = block->newIterator(); !it->done(); it->step())
  {
    OdDbObjectPtr entity = it->objectId().openObject();
    // The entity's own colour is no part of its contents: without its code
    // in front, the string would take the colour of whatever receives it.
    if (const OdDbMText* mtext = dynamic_cast<const OdDbMText*>(entity.get()))
      return colourCode(mtext->entityColor()) + mtext->contents();
    if (const OdDbText* text = dynamic_cast<const OdDbText*>(entity.get()))
      return colourCode(text->entityColor()) + text->textString();
  }
  return result;
}

void importTableCellContent(OdDbTable* table, const OdDgTableElement* element, OdUInt32 column, OdUInt32 row)
{
  if (!table || !element)
    return;
  OdSmartPtr<OdDgTableCellElementImpl> cell = element->getCell(row, column);
  if (cell.isNull())
    return;
  const OdString document = documentContents(*cell);
  if (!document.isEmpty())
  {
    table->setTextString(row, column, document);
    return;
  }
  OdSmartPtr<OdDgTextNode3d> node = cell->getTextNode();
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
      prepareTableCellText(node.get());
      const OdString contents = getTableCellText(db, node.get());
      if (contents.isEmpty())
      {
        // Texts whose import gave nothing still show their characters.
        importTableCellContent(table.get(), dgnTable, c, r);
        const double height = emptyCellTextHeight(dgnTable, r, c);
        if (height > 0.0 && std::isfinite(height))
          table->setTextHeight(r, c, height);
        continue;
      }
      const double height = std::fabs(node->getCharacterHeight());
      if (height > 0.0 && std::isfinite(height))
        table->setTextHeight(r, c, height);
      table->setTextString(r, c, contents);
      table->setAlignment(r, c, static_cast<OdDbTable::CellAlignment>(getTableCellAlignment(cell->getAlignment())));
      const int orientation = static_cast<int>(cell->getOrientation());
      if (orientation != kVerticalOrientation)
        table->setTextRotation(r, c, getTableCellRotation(orientation));
      else if (hasTableCellFontCode(contents))
        table->setTextRotation(r, c, getTableCellRotation(1));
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
    table->setBreakFlowDirection(
        static_cast<OdDbTable::TableBreakFlowDirection>(getTableBreakFlowDirection(dgnTable->getBreakPosition())));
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
  registerCreatedObjects(dgnTable->elementId(), tableId);
}

OdDgnImportPE* tableElementImporter()
{
  static OdDgnTableElementImportPE importer;
  return &importer;
}
} // namespace TD_DGN_IMPORT
