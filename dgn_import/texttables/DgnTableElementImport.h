// The importer of DGN text tables: one drawing table per table element with
// its rows, columns, sizes, cell edges, margins, fills, texts, merges and
// breaking, drawn through the table's own block. The cell services below
// are the steps of that conversion that stand on their own.
#pragma once

#include "OdDbEntities.h"
#include "OdString.h"
#include "protocol/OdDgnImportPE.h"

class OdDbDatabase;
class OdDgTableElement;
class OdDgTextNode3d;

namespace TD_DGN_IMPORT
{
// Drawing alignment of a DGN cell alignment code: codes 0 to 8 count down
// the rows of a column (top, middle, bottom) and then across the columns
// (left, centre, right); other codes are top left.
OdDbTable::CellAlignment getTableCellAlignment(OdUInt32 code);
// Text rotation (radians) of a DGN text orientation code: 1 turns the text
// a quarter clockwise, 2 a quarter counter-clockwise, others not at all.
double getTableCellRotation(OdUInt32 code);
// Break flow of a DGN break position: 0 right, 1 left, others down or up.
OdDbTable::TableBreakFlowDirection getTableBreakFlowDirection(OdInt32 code);
// The break option of a table that breaks.
OdUInt32 getTableBreakOption(bool repeatTop, bool repeatBottom);

struct TableCellMargins
{
  double top = 0.0, bottom = 0.0, left = 0.0, right = 0.0;
};
// A cell's margins from the table's defaults by its margin mode: 2 keeps
// them, 3 puts top + left on all four sides, 1 takes the top value to the
// left and the bottom value to the right, any other mode none.
TableCellMargins getTableCellMargins(OdUInt32 mode, const TableCellMargins& defaults);

// What fills a cell without a fill of its own (a cell of a kind other than
// 0 takes none): rows counted from the first body row alternate between the
// even settings (0, 2, ...) and the odd ones. False for no fill.
struct TableRowFills
{
  OdUInt32 titleRows = 0, headerRows = 0;
  bool evenOn = false, oddOn = false;
  OdUInt32 evenColor = 0, oddColor = 0;
};
bool getTableCellFill(bool ownFill, OdUInt32 ownColor, OdUInt32 kind, OdUInt32 row, const TableRowFills& rows,
                      OdUInt32& color);

// Whether multi-line text contents change their font ("\f" or "\F").
bool hasTableCellFontCode(const OdString& contents);
// The vertical copy of a drawing text style, added to the style table:
// named after the style with "_V", or "_V_1", "_V_2"... while the name is
// taken; drawn with "txt.shx". Null for a null or unopenable style.
OdDbObjectId createVerticalTableTextStyle(OdDbDatabase* db, const OdDbObjectId& style);

// The vertical style of one table's cells: one copy of the table's style
// made on the first vertical cell and shared by the others; none without a
// table style.
class TableVerticalStyle
{
public:
  explicit TableVerticalStyle(const OdDbObjectId& tableStyle) : m_tableStyle(tableStyle) {}
  OdDbObjectId styleFor(OdDbDatabase* db);

private:
  OdDbObjectId m_tableStyle;
  OdDbObjectId m_copy;
};

// A cell's text node made ready to be read: its children loaded; false
// for no node.
bool prepareTableCellText(OdDgTextNode3d* node);
// The node's texts as multi-line text contents; empty without texts.
OdString getTableCellText(OdDbDatabase* db, OdDgTextNode3d* node);
// The content of a cell whose node gave no contents: the plain characters
// of its texts, one line each; nothing for a cell without texts.
void importTableCellContent(OdDbTable* table, const OdDgTableElement* element, OdUInt32 column, OdUInt32 row);

class OdDgnTableElementImportPE : public OdDgnImportPE
{
public:
  void convertElement(OdDgElement* element, OdDbBlockTableRecord* owner) override;
};

OdDgnImportPE* tableElementImporter();
} // namespace TD_DGN_IMPORT
