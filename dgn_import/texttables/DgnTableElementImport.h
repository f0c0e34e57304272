// The importer of DGN text tables: one drawing table per table element with
// its rows, columns, sizes, cell edges, margins, fills, texts, merges and
// breaking, drawn through the table's own block. The cell services below
// are the steps of that conversion that stand on their own.
#pragma once

#include "OdDbEntities.h"
#include "OdString.h"
#include "protocol/OdDgnImportPE.h"

class OdDbDatabase;
class OdDgElement;
class OdDgTableElement;
class OdDgTextNode3d;

namespace TD_DGN_IMPORT
{
// The drawing cell alignment (its DXF value, 1 top left to 9 bottom right)
// of a DGN cell alignment code: codes 1 to 8 count down the rows of a
// column (top, middle, bottom) and then across the columns (left, centre,
// right) from middle left; 0 and other codes are top left.
OdUInt32 getTableCellAlignment(OdUInt32 code);
// The content rotation (radians) of a DGN cell orientation code: 1 turns
// the text a quarter clockwise (3 pi / 2), 2 a quarter counter-clockwise
// (pi / 2), others not at all.
double getTableCellRotation(int code);
// The drawing table's break flow of a DGN break position: 0 right (1),
// 1 left (4), others down or up (2).
int getTableBreakFlowDirection(int code);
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

// The text height of a cell without text: the row's height less the
// cell's top and bottom margins (the whole row when they leave nothing),
// capped by the height of the text style of the cell's part of the table
// (the table's own style when that part has none the file knows) in the
// working units of the table's model. 1 without a table.
double emptyCellTextHeight(const OdDgTableElement* table, OdUInt32 row, OdUInt32 column);
// A 3D text node takes the height of its tallest text (a node without
// texts of height keeps its own); anything else, or null, is left alone.
// Changes the element in memory only.
void prepareTableCellText(OdDgElement* text);
// What the text element becomes in the drawing, imported by its own
// importer into a scratch block of `db` that is erased again: the
// contents of the first multi-line text or the string of the first text
// among the entities made (text codes kept). Text nodes are imported
// whole for the call, whatever "ExplodeTextNodes" says, so that a cell
// keeps all its texts. Empty without a current importer or when nothing
// textual came of it. OdError from the import itself.
OdString textElementToString(OdDbDatabase* db, OdDgElement* text);
// A cell's text node as multi-line text content (textElementToString),
// empty for no node or one whose texts show nothing, and without the
// paragraph end after its last text.
OdString getTableCellText(OdDbDatabase* db, OdDgTextNode3d* node);
// The content of a cell whose node gave no contents: what the cell's
// stored document holds, one line a paragraph, with its fields as the
// texts they show, enter-data fields as their characters and stacked
// fractions as stacks; without a document that shows anything, the plain
// characters of the node's texts, one line each; nothing for a cell
// without either.
void importTableCellContent(OdDbTable* table, const OdDgTableElement* element, OdUInt32 column, OdUInt32 row);

class OdDgnTableElementImportPE : public OdDgnImportPE
{
public:
  void convertElement(OdDgElement* element, OdDbBlockTableRecord* owner) override;
};

OdDgnImportPE* tableElementImporter();
} // namespace TD_DGN_IMPORT
