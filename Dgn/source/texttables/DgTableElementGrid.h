// What a text table is made of: its merged ranges and edge symbology
// values, its cells, rows and columns, and the record that owns them all.
//
// Cells, rows and columns are no DGN elements: they are counted run-time
// objects owned by the table record, each with a plain pointer back to it.
// Their run-time classes are the registered OdDgTableCellElement,
// OdDgTableRowElement and OdDgTableColumnElement, so they are made only
// while those classes are registered.
//
// The record has two stored forms. A DGN file keeps the element body
// behind the headers, which the record holds unread and writes back as it
// was (eight zero bytes on a new table); the table data lives in element
// schemas beside it. Every other filer (copy, undo, clone, 2D/3D
// conversion) carries the whole state in one flat stream.
#pragma once

#include <functional>
#include <map>
#include <vector>

#include "elements/DgElement.h"
#include "extensions/DgExtensionClasses.h"
#include "storage/DgFiler.h"
#include "texttables/DgTablePrototype.h"
#include "xml/DgProcessedXml.h"
#include "OdArray.h"
#include "OdGeMatrix3d.h"
#include "OdGePoint3d.h"

class OdDgCellTableElementSchema;
class OdDgIdMapping;
class OdDgTablePrototypeData;
class OdDgTableElementImpl;
class OdDgTableSchemaInstances;
class OdDgTextNode3d;
class OdGiWorldDraw;

// One merged range: it starts at (row index, column index) and covers row
// count rows and column count columns.
class OdDgTableElementMerge
{
public:
  OdDgTableElementMerge() = default;
  OdDgTableElementMerge(OdUInt32 row, OdUInt32 column, OdUInt32 rows, OdUInt32 columns)
      : m_rowIndex(row), m_columnIndex(column), m_rowCount(rows), m_columnCount(columns)
  {
  }
  virtual ~OdDgTableElementMerge() = default;

  virtual OdUInt32 getRowIndex() const { return m_rowIndex; }
  virtual void setRowIndex(OdUInt32 v) { m_rowIndex = v; }
  virtual OdUInt32 getColumnIndex() const { return m_columnIndex; }
  virtual void setColumnIndex(OdUInt32 v) { m_columnIndex = v; }
  virtual OdUInt32 getRowCount() const { return m_rowCount; }
  virtual void setRowCount(OdUInt32 v) { m_rowCount = v; }
  virtual OdUInt32 getColumnCount() const { return m_columnCount; }
  virtual void setColumnCount(OdUInt32 v) { m_columnCount = v; }

private:
  OdUInt32 m_rowIndex = 0;
  OdUInt32 m_columnIndex = 0;
  OdUInt32 m_rowCount = 1;
  OdUInt32 m_columnCount = 1;
};

// The symbology of one cell edge. A value whose by-default flag is set is
// taken from the table's default edge symbology when drawn.
class OdDgTableCellSymbology
{
public:
  OdUInt32 getColorIndex() const { return m_color; }
  OdInt32 getLineStyleEntryId() const { return m_lineStyle; }
  OdUInt32 getLineWeight() const { return m_weight; }
  bool isVisible() const { return m_visible; }
  bool isColorByDefault() const { return m_colorByDefault; }
  bool isWeightByDefault() const { return m_weightByDefault; }
  bool isLineStyleByDefault() const { return m_lineStyleByDefault; }

  void setVisible(bool on) { m_visible = on; }
  void setColorByDefault(bool on) { m_colorByDefault = on; }
  void setWeightByDefault(bool on) { m_weightByDefault = on; }
  void setLineStyleByDefault(bool on) { m_lineStyleByDefault = on; }
  // A value of its own: its by-default flag is cleared.
  void setColorIndex(OdUInt32 color)
  {
    m_color = color;
    m_colorByDefault = false;
  }
  void setLineStyleEntryId(OdInt32 style)
  {
    m_lineStyle = style;
    m_lineStyleByDefault = false;
  }
  void setLineWeight(OdUInt32 weight)
  {
    m_weight = weight;
    m_weightByDefault = false;
  }
  // Each value whose by-default flag is set takes the given one; the flags
  // stay as they are.
  void resolveDefaults(OdUInt32 color, OdInt32 style, OdUInt32 weight);

  // Colour, line style, weight (32 bits each), then visible, colour,
  // line style and weight by default (one byte each).
  void writeFields(OdDgFiler* filer) const;
  void readFields(OdDgFiler* filer);

  bool operator==(const OdDgTableCellSymbology& o) const
  {
    return m_color == o.m_color && m_lineStyle == o.m_lineStyle && m_weight == o.m_weight &&
           m_visible == o.m_visible && m_colorByDefault == o.m_colorByDefault &&
           m_weightByDefault == o.m_weightByDefault && m_lineStyleByDefault == o.m_lineStyleByDefault;
  }

private:
  OdUInt32 m_color = 0xFFFFFFFFu;
  OdInt32 m_lineStyle = 0x7FFFFFFF;
  OdUInt32 m_weight = 0xFFFFFFFFu;
  bool m_visible = true;
  bool m_colorByDefault = true;
  bool m_weightByDefault = true;
  bool m_lineStyleByDefault = true;
};

// Which part of the table a cell, row or column lies in.
enum OdDgTableCellType : OdUInt32
{
  kBodyCell = 0,
  kTitleRowCell = 1,
  kHeaderRowCell = 2,
  kFooterRowCell = 3,
  kHeaderColumnCell = 4,
  kFooterColumnCell = 5
};

// One cell of the grid. Its text is kept twice: the "TextBlock" document,
// which is stored, and a 3D text node, which is what is read and drawn.
class OdDgTableCellElementImpl : public OdDgTableCellElement
{
public:
  // A new cell through its registered class; OdError(eNotInitializedYet)
  // while the class is not registered.
  static OdSmartPtr<OdDgTableCellElementImpl> createObject();

  OdUInt32 getCellType() const { return m_cellType; }
  void setCellType(OdUInt32 type) { m_cellType = type; }
  OdUInt32 getRowIndex() const { return m_row; }
  void setRowIndex(OdUInt32 row) { m_row = row; }
  OdUInt32 getColumnIndex() const { return m_column; }
  void setColumnIndex(OdUInt32 column) { m_column = column; }

  OdDgTableCellSymbology getTopEdgeSymbology() const { return m_edges[0]; }
  OdDgTableCellSymbology getBottomEdgeSymbology() const { return m_edges[1]; }
  OdDgTableCellSymbology getLeftEdgeSymbology() const { return m_edges[2]; }
  OdDgTableCellSymbology getRightEdgeSymbology() const { return m_edges[3]; }
  // This cell's edge alone: no neighbour changes, nothing is notified.
  void setTopEdgeSymbologyInternal(const OdDgTableCellSymbology& s) { m_edges[0] = s; }
  void setBottomEdgeSymbologyInternal(const OdDgTableCellSymbology& s) { m_edges[1] = s; }
  void setLeftEdgeSymbologyInternal(const OdDgTableCellSymbology& s) { m_edges[2] = s; }
  void setRightEdgeSymbologyInternal(const OdDgTableCellSymbology& s) { m_edges[3] = s; }
  // An edge and the matching edge of the neighbour that shares it. Inside
  // a merged range only the range's border takes edges: an inner edge of
  // a merged cell changes nothing. The table is told first.
  void setTopEdgeSymbology(const OdDgTableCellSymbology& s);
  void setBottomEdgeSymbology(const OdDgTableCellSymbology& s);
  void setLeftEdgeSymbology(const OdDgTableCellSymbology& s);
  void setRightEdgeSymbology(const OdDgTableCellSymbology& s);
  // A one-line text node of `text` in the text style of the cell's part of
  // the table, with the cell's orientation and alignment. Nothing without
  // a table in a database; OdError(eNotInitializedYet) while the text
  // classes are not registered.
  void setText(const OdString& text);

  // A copy of the text node (null without one); the cell's own node is
  // never handed out.
  OdSmartPtr<OdDgTextNode3d> getTextNode() const;
  // The cell keeps `node` itself, marked as a cell's node, in the table's
  // database and model (null drops the node and its text block). The cell
  // then has text, is modified and its text block must be made again from
  // the node before it is stored. The table is told first; a node that
  // already lives in a database is refused (OdError(eAlreadyInDb)) before
  // anything changes.
  void setTextNode(const OdSmartPtr<OdDgTextNode3d>& node);
  void clearTextNode();
  // The stored "TextBlock" document and its setter (as a load gives it):
  // the cell has text exactly when the document has items; the node is to
  // be made from it again.
  const OdDgProcessedXmlItemList& getTextBlock() const { return m_textBlock; }
  void setTextBlock(const OdDgProcessedXmlItemList& block);
  // The cell's orientation and justification written into `block` (the
  // cell's document, up to date) before the cell is stored.
  void updateTextBlockFormat(OdDgProcessedXmlItemList& block) const;
  // The ids of the cell's own document through a clone's mapping.
  void translateTextBlockStyleIds(OdDgIdMapping& mapping);

  OdUInt32 getMarginMode() const { return m_marginMode; }
  // Margins from the table's defaults (0 none, 1 top and bottom on all
  // sides, 2 each its own, 3 top plus left on all sides). Without a table
  // only the mode is stored.
  void setMarginMode(OdUInt32 mode);
  OdUInt32 getAlignment() const { return m_alignment; }
  void setAlignment(OdUInt32 alignment);
  OdUInt32 getOrientation() const { return m_orientation; }
  void setOrientation(OdUInt32 orientation);

  bool hasFill() const { return m_hasFill; }
  void setHasFill(bool on);
  bool hasText() const { return m_hasText; }
  void setHasText(bool on);
  OdUInt32 getFillColor() const { return m_fillColor; }
  // Stores the colour and switches the fill on.
  void setFillColor(OdUInt32 color);

  double getWidth() const { return m_width; }
  void setWidth(double w) { m_width = w; }
  double getHeight() const { return m_height; }
  void setHeight(double h) { m_height = h; }
  OdDgElementId getTableId() const;

  double getMarginTop() const { return m_margins[0]; }
  void setMarginTop(double v) { m_margins[0] = v; }
  double getMarginBottom() const { return m_margins[1]; }
  void setMarginBottom(double v) { m_margins[1] = v; }
  double getMarginLeft() const { return m_margins[2]; }
  void setMarginLeft(double v) { m_margins[2] = v; }
  double getMarginRight() const { return m_margins[3]; }
  void setMarginRight(double v) { m_margins[3] = v; }

  OdUInt32 getMergeState() const { return m_mergeState; }
  void setMergeState(OdUInt32 state) { m_mergeState = state; }
  OdUInt32 getMergeIndex() const { return m_mergeIndex; }
  void setMergeIndex(OdUInt32 index) { m_mergeIndex = index; }
  bool isModified() const { return m_modified; }
  // Clearing it also clears the text-block-out-of-date flag.
  void setModified(bool on);
  bool isTextBlockOutOfDate() const { return m_textBlockOutOfDate; }
  bool isTextNodeOutOfDate() const { return m_textNodeOutOfDate; }
  OdUInt32 getTextStyleId() const { return m_textStyleId; }
  void setTextStyleId(OdUInt32 id) { m_textStyleId = id; }

  OdDgTableElementImpl* getTable() const { return m_table; }
  void setTable(OdDgTableElementImpl* table) { m_table = table; }

  // Places a new cell in `table`: its size (a size within 1e-10 of 0
  // takes the column's width or the row's height), its type, the table's
  // default margins in mode 2, no merge, no fill, and with
  // `applyTableSymbology` the table's default edges on all four sides.
  void initialize(OdUInt32 row, OdUInt32 column, OdDgTableElementImpl* table, bool applyTableSymbology,
                  double width, double height);
  // The type from the table's title, header and footer counts; rows take
  // precedence over columns.
  void updateCellType(const OdDgTableElementImpl* table);
  // Margins, text extents and size by `factor`; a text node is scaled
  // about the origin and its text block becomes out of date.
  void scaleBy(double factor);
  // Everything but the table pointer from another cell; a source without
  // a text node leaves this cell's node. Any other object changes nothing.
  void copyFrom(const OdRxObject* source) override;

  // The cell's part of the table's flat stream.
  void writeFields(OdDgFiler* filer) const;
  void readFields(OdDgFiler* filer);

  // ---- The stored "CellData" instance and clones (DgTableCellStore.cpp).
  // Takes alignment, orientation, the margins the instance holds (absent
  // ones keep the table defaults), the fill by its key in `fillColors`
  // (a key it lacks leaves the cell without fill) and the text block.
  // Nothing without an instance or a table.
  void loadFromSchema(const OdDgCellTableElementSchema* schema, const std::map<OdInt32, OdUInt32>& fillColors);
  // Builds a new instance from the cell (the fill colour named by its key
  // in `fillKeys`; `prototype`, may be null, gives the named values of a
  // prototype whose cell layout is not the standard one) and only then
  // puts it in `schema`. OdError(eNotInitializedYet) while the schema
  // class is not registered, OdError(eInvalidInput) for a fill colour
  // `fillKeys` lacks; `schema` stays as it was on both. True when the
  // instance must be stored: the cell has text or a text node, a fill, an
  // alignment or orientation other than 0, or a margin off the default.
  bool saveToSchema(OdSmartPtr<OdDgCellTableElementSchema>& schema, const std::map<OdUInt32, OdInt32>& fillKeys,
                    const OdDgPrototypeElementPtr& prototype);
  // The line styles of the cell's own edges and what its text node names,
  // reported to a clone's id-collecting filer (the node is built first).
  // Nothing while the table is in no database.
  void collectReferences(OdDgFiler* filer);
  // Edge colours and line styles of the cell's own, the fill colour, the
  // text style and the ids in the text block through a clone's mapping;
  // an existing text node is built again from the mapped block (a node
  // edited since the block was made gives the block first).
  void translateReferences(OdDgIdMapping& mapping);
  // The text block the cell stores now: the current one, or one made
  // from the changed text node (empty when the node is gone). The cell
  // itself stays as it is.
  OdDgProcessedXmlItemList storedTextBlock() const;

  // ---- Text, layout and drawing (DgTableCellText.cpp, DgTableCellDraw.cpp).
  // Makes the text node from the text block when it is out of date and the
  // table is in a database; the measured text extents go with it.
  void buildTextNode();
  // Re-anchors the node for its justification, measures it and grows the
  // cell, its row and column to hold it (a merged cell keeps its size).
  void relayoutText();
  // The margins around the text extents; exchanged for turned text.
  void getRequiredSize(double& width, double& height) const;
  // The least height (width) the cell may take: the table's minimum cell
  // size, or what the margins and text need when that is more. A text
  // node that is out of date is made first. Without a table the minimum
  // cell size counts 0.
  double getMinimumHeight() const;
  double getMinimumWidth() const;
  double getTextHeightValue() const { return m_textHeight; }
  double getTextWidthValue() const { return m_textWidth; }
  double getExtraTextHeight() const { return m_extraTextHeight; }
  // The cell's fill, edges and text in the rectangle from its top-left
  // corner along `xAxis` and down `yAxis`.
  void draw(const OdGePoint3d& corner, const OdGeVector3d& xAxis, const OdGeVector3d& yAxis, OdGiWorldDraw* wd,
            bool firstRowOfSubTable);
  void explode(const OdGePoint3d& corner, const OdGeVector3d& xAxis, const OdGeVector3d& yAxis,
               bool firstRowOfSubTable, OdDgObjectArray& entities);

private:
  void notifyTable();
  // getMinimumWidth with `across`, else getMinimumHeight.
  double minimumExtent(bool across) const;

  OdDgTableCellSymbology m_edges[4];
  OdUInt32 m_marginMode = 2;
  double m_margins[4] = {0.05, 0.05, 0.1, 0.1};
  OdUInt32 m_alignment = 0;
  OdUInt32 m_orientation = 0;
  OdSmartPtr<OdDgTextNode3d> m_textNode;
  double m_textHeight = 0.0;
  double m_textWidth = 0.0;
  double m_extraTextHeight = 0.0;
  OdUInt32 m_mergeState = 0;
  OdUInt32 m_mergeIndex = 0;
  bool m_hasFill = false;
  OdUInt32 m_fillColor = 0;
  OdDgProcessedXmlItemList m_textBlock;
  bool m_textNodeOutOfDate = false;
  bool m_hasText = false;
  bool m_modified = true;
  bool m_textBlockOutOfDate = true;
  OdUInt32 m_cellType = 0;
  OdUInt32 m_row = 0;
  OdUInt32 m_column = 0;
  double m_width = 1.0;
  double m_height = 1.0;
  OdUInt32 m_textStyleId = 0;
  OdDgTableElementImpl* m_table = nullptr;
};
typedef OdSmartPtr<OdDgTableCellElementImpl> OdDgTableCellElementImplPtr;

// What a row and a column share: type, index, size (a row's height, a
// column's width), its lock, the table and the modified flag.
class OdDgTableLineRecord
{
public:
  OdUInt32 getType() const { return m_type; }
  void setType(OdUInt32 type) { m_type = type; }
  OdUInt32 getIndex() const { return m_index; }
  void setIndex(OdUInt32 index) { m_index = index; }
  double getSize() const { return m_size; }
  bool getSizeLock() const { return m_sizeLock; }
  OdDgTableElementImpl* getTable() const { return m_table; }
  void setTable(OdDgTableElementImpl* table) { m_table = table; }
  bool isModified() const { return m_modified; }
  void setModified(bool on) { m_modified = on; }
  void scaleBy(double factor) { m_size *= factor; }

  // Type, index (32 bits each), size, lock and modified (one byte each).
  void writeFields(OdDgFiler* filer) const;
  void readFields(OdDgFiler* filer);
  void copyLine(const OdDgTableLineRecord& other);

protected:
  // Whether a size setter asked for the minimum gets it: only a table in
  // a database measures its texts, one built in memory takes any size.
  bool takesMinimum(bool applyMinimum) const;

  OdUInt32 m_type = 0;
  OdUInt32 m_index = 0;
  double m_size = 1.0;
  bool m_sizeLock = false;
  OdDgTableElementImpl* m_table = nullptr;
  bool m_modified = false;
};

class OdDgTableRowElementImpl : public OdDgTableRowElement, public OdDgTableLineRecord
{
public:
  // OdError(eNotInitializedYet) while the row class is not registered.
  static OdSmartPtr<OdDgTableRowElementImpl> createObject();
  ~OdDgTableRowElementImpl() override { m_table = nullptr; }

  OdUInt32 getRowType() const { return m_type; }
  void setRowType(OdUInt32 type) { m_type = type; }
  OdUInt32 getRowIndex() const { return m_index; }
  void setRowIndex(OdUInt32 index) { m_index = index; }
  double getHeight() const { return m_size; }
  // The height with the minimum applied (setHeightInternal). The table is
  // told first.
  void setHeight(double height);
  // The height, or with `applyMinimum` the row's minimum when that is
  // more and the table is in a database; every cell of the row takes it.
  // The loader gives no minimum: stored heights stay as they are.
  void setHeightInternal(bool applyMinimum, double height);
  bool getHeightLock() const { return m_sizeLock; }
  void setHeightLock(bool on);
  // The sum of the table's column widths; 0 without a table.
  double getRowWidth() const;
  void copyFrom(const OdRxObject* source) override;
};
typedef OdSmartPtr<OdDgTableRowElementImpl> OdDgTableRowElementImplPtr;

class OdDgTableColumnElementImpl : public OdDgTableColumnElement, public OdDgTableLineRecord
{
public:
  static OdSmartPtr<OdDgTableColumnElementImpl> createObject();
  ~OdDgTableColumnElementImpl() override { m_table = nullptr; }

  OdUInt32 getColumnType() const { return m_type; }
  void setColumnType(OdUInt32 type) { m_type = type; }
  OdUInt32 getColumnIndex() const { return m_index; }
  void setColumnIndex(OdUInt32 index) { m_index = index; }
  double getWidth() const { return m_size; }
  // The width as a row's height (setHeight, setHeightInternal).
  void setWidth(double width);
  void setWidthInternal(bool applyMinimum, double width);
  bool getWidthLock() const { return m_sizeLock; }
  void setWidthLock(bool on);
  // The sum of the table's row heights; 0 without a table.
  double getColumnHeight() const;
  void copyFrom(const OdRxObject* source) override;
};
typedef OdSmartPtr<OdDgTableColumnElementImpl> OdDgTableColumnElementImplPtr;

class OdDgIdMapping;

// The table record: rows, columns, the cell grid ([row][column]), the
// merged ranges and the table-wide settings.
class OdDgTableElementImpl
{
public:
  OdDgTableElementImpl() = default;
  ~OdDgTableElementImpl();
  OdDgTableElementImpl(const OdDgTableElementImpl&) = delete;
  OdDgTableElementImpl& operator=(const OdDgTableElementImpl&) = delete;

  // The table element the record belongs to (for write checks and ids);
  // may be null for a record used on its own.
  OdDgElement* element() const { return m_element; }
  void setElement(OdDgElement* element) { m_element = element; }

  // The element body of the file form. `bodyLength` is what the element's
  // header promises behind its headers; a filer holding less gives less.
  void readElementBody(OdDgFiler* filer, OdUInt64 bodyLength);
  // The whole state through any filer but a file filer; through a file
  // filer the element body. Reading the flat stream replaces the state
  // only once all of it was read: a stream that is cut short or whose
  // counts and lengths exceed what it holds throws OdError and leaves the
  // table as it was.
  void readFields(OdDgFiler* filer, OdUInt64 bodyLength);
  void writeFields(OdDgFiler* filer, double pendingUnitScale) const;
  void readTableFromFiler(OdDgFiler* filer, double* pendingUnitScale = nullptr);
  void writeTableToFiler(OdDgFiler* filer, double pendingUnitScale) const;

  const std::vector<OdUInt8>& recordBody() const { return m_recordBody; }
  void setRecordBody(const std::vector<OdUInt8>& body) { m_recordBody = body; }

  OdUInt32 getRowCount() const { return static_cast<OdUInt32>(m_rows.size()); }
  OdUInt32 getColumnCount() const { return static_cast<OdUInt32>(m_columns.size()); }
  // Null out of range.
  OdDgTableRowElementImplPtr getRow(OdUInt32 index) const;
  OdDgTableColumnElementImplPtr getColumn(OdUInt32 index) const;
  OdDgTableCellElementImplPtr getCell(OdUInt32 row, OdUInt32 column) const;
  // A new row (column) before `index` (at the end for an index past it)
  // with the default height (width), new cells with the table's default
  // edges; later rows (columns) move on by one, merges below (right of)
  // the gap move with them and merges across it grow.
  void insertRow(OdUInt32 index);
  void insertColumn(OdUInt32 index);
  // Removes a row (column) when the table keeps at least one: nothing
  // happens unless max(index, 1) is below the count. The edges along the
  // gap are joined again, merges across it shrink, merges left as one
  // cell (or as no row) go.
  void removeRow(OdUInt32 index);
  void removeColumn(OdUInt32 index);
  // The cells of a row (column) just inserted: sizes, indices, defaults,
  // edges shared with their neighbours, covered when a merge runs through
  // them. OdError(eInvalidIndex) outside the grid.
  void initializeRowCells(OdUInt32 row);
  void initializeColumnCells(OdUInt32 column);
  // A covered cell's edges inside its merged range become invisible.
  void hideCoveredCellInnerEdges(OdUInt32 row, OdUInt32 column);
  // Rows, columns and cells take their positions as indices.
  void updateIndices();
  double getWidth() const;
  double getHeight() const;
  // Margins plus one of the ten characters a default column holds, and
  // the default row height.
  void getMinimumCellSize(double& width, double& height) const;

  OdUInt32 getMergeCount() const { return static_cast<OdUInt32>(m_merges.size()); }
  // A default merge out of range.
  OdDgTableElementMerge getMerge(OdUInt32 index) const;
  // False, nothing changed, for a range that leaves the table or meets
  // another merge (setMerge: another than merge `index`). setMerge with an
  // index past the end changes nothing and answers true.
  bool addMerge(const OdDgTableElementMerge& merge);
  bool setMerge(OdUInt32 index, const OdDgTableElementMerge& merge);
  void removeMerge(OdUInt32 index);
  // Marks every range's cells again (anchor, covered, index) and hides
  // their inner edges.
  void rebuildMergeMarks();
  void setMergeInnerEdges(const OdDgTableElementMerge& merge, bool visible);
  // The greatest minimum height (width) of the cells along a row (down a
  // column), merged cells counting 0; 0 for a table without cells.
  // OdError(eInvalidIndex) for a cell missing from the grid.
  double getMinimumRowHeight(OdUInt32 row) const;
  double getMinimumColumnWidth(OdUInt32 column) const;
  void setRowCellsHeight(OdUInt32 row, double height);
  void setColumnCellsWidth(OdUInt32 column, double width);
  // The types of every row, column and cell from the title, header and
  // footer counts; a row type other than body wins over the column's.
  // OdError(eInvalidIndex) for a cell whose indices leave the grid.
  void updateCellTypes();
  // Each count setter stores the count and brings the types up to date.
  void setTitleRowCount(OdUInt32 count);
  void setHeaderRowCount(OdUInt32 count);
  void setFooterRowCount(OdUInt32 count);
  void setHeaderColumnCount(OdUInt32 count);
  void setFooterColumnCount(OdUInt32 count);

  // The table's default edge: its colour, line style and weight, visible,
  // all three by default.
  OdDgTableCellSymbology defaultEdgeValue() const;
  // New default edge values; every edge part that is by default takes
  // them (through the sharing setters), so do the text colour and weight
  // while they are by default.
  void setDefaultEdgeSymbology(OdUInt32 color, OdInt32 lineStyle, OdUInt32 weight);
  void setTextColor(OdUInt32 color, bool byDefault);
  void setTextWeight(OdUInt32 weight, bool byDefault);
  // Every cell drops its built text node; it is made again when needed.
  void invalidateCellGraphics();

  // Widths by `xScale`, heights, text and breaks by `yScale`, with the
  // database's undo recording suspended. Both within 1e-10 of 1: nothing.
  void scaleTable(double xScale, double yScale);
  bool getAnnotationScaleFlag() const { return annotationScaleOn; }
  // Switching on scales the table by the kept scale, switching off by its
  // inverse; the scale is kept for the next switch-on.
  void setAnnotationScaleFlag(bool on);
  double getAnnotationScale() const { return annotationScale; }
  // With the switch on the table follows the ratio to the old scale. A
  // scale of 0 (or not finite) has no ratio: it is refused.
  void setAnnotationScale(double scale);

  // The default sizes and margins from the table's text style and its
  // font (nothing outside a database); rows and columns of the old default
  // size take the new one.
  void applyTextStyleDefaults();
  // The same for the values that are zero only.
  void fillMissingDefaults();
  // What both do once the style is known: text height and width, the
  // font's descent over its ascent, the element's pending unit scale.
  void applyTextMetrics(double height, double width, double descentRatio, double unitScale, bool missingOnly);
  void setTextStyleId(OdInt32 id, bool applyDefaults);

  // The table moved by `xform`: origin, rotation (the axes' directions)
  // and sizes by the lengths of the X and Y axes. The data counts as
  // changed.
  void transformBy(const OdGeMatrix3d& xform);
  // A change of units: cells, rows, columns, the origin and every default
  // length by `factor`; the annotation scale stays.
  void scaleForUnits(double factor);
  // Ids after a copy: the text styles (region styles unless -1), the
  // default edge line style and colour, and every cell's references.
  void translateReferences(OdDgIdMapping& mapping);

  // Opens the table element for write when it is in a database and
  // changes are propagated, and runs its write check with the flags.
  void notifyTableChanged(bool recordUndo = true, bool markModified = true);
  // False whenever the database runs in multi-threaded access.
  bool getPropagateChanges() const;
  void setPropagateChanges(bool on);
  bool getDataChanged() const { return m_dataChanged; }
  void setDataChanged(bool on) { m_dataChanged = on; }
  // The flag, or any column, row or cell modified.
  bool isDataChanged() const;
  // The flag and every column's, row's and cell's modified flag.
  void setAllDataChanged(bool on);
  double getUnitChangeScale() const { return m_unitChangeScale; }
  void setUnitChangeScale(double scale) { m_unitChangeScale = scale; }

  // The whole state of another record, merges and cells included; the
  // data counts as changed.
  void copyFrom(const OdDgTableElementImpl& other);

  // ---- The grid from the element's stored instances (DgTableSchemaLoad.cpp).
  // Rebuilds rows, columns, cells, edges, fills and merges from scratch out
  // of the element's schema X-attributes. An instance that does not read
  // is skipped with a warning; the rest of the table still loads.
  void loadSchemaInstances();
  // What a load does once the element's pending unit scale is settled:
  // the sizes the text style gives where they are 0, every cell's text
  // node, and the data counted as unchanged.
  void finishSchemaLoad();

  // ---- Storing the data (DgTableSchemaSave.cpp).
  // A changed table names the private schema prototype's index, made
  // first when the database has none.
  void prepareForSave();
  // The prototype (made when missing), the text styles, the default edge
  // line style and every cell's references, reported to a clone filer.
  void collectReferences(OdDgFiler* filer);
  // Before the element is stored (by the file writer, which gives no
  // filer): a changed table writes its data into schema instances and
  // counts as unchanged after. Any filer (undo images, copies, clones)
  // leaves it alone.
  void preWriteFields(OdDgFiler* filer);
  // Replaces the element's schema instances by ones built from the record
  // in a single swap once all are built; an error leaves the element as
  // it was. OdError(eNullObjectPointer) without an element.
  void saveDataToSchemas();

  // ---- The layout walk (DgTableDraw.cpp).
  // Whether the break settings cut the rows into sub-tables.
  bool isTableBroken() const;
  // The rows of each sub-table, top to bottom: all rows for a table that
  // is not broken; otherwise groups that no vertical merge crosses, filled
  // up to the break length, the repeated header and footer rows around
  // each.
  void computeSubTables(OdArray<OdArray<OdUInt32>>& subTables) const;
  // Every cell of the row from its origin along `xAxis`, each a cell's
  // width after the last. OdError_InvalidIndex for a row or column
  // without cells.
  void drawRow(OdUInt32 row, const OdGePoint3d& origin, const OdGeVector3d& xAxis, const OdGeVector3d& yAxis,
               OdGiWorldDraw* wd, bool firstRowOfSubTable) const;
  void explodeRow(OdUInt32 row, const OdGePoint3d& origin, const OdGeVector3d& xAxis, const OdGeVector3d& yAxis,
                  bool firstRowOfSubTable, OdDgObjectArray& entities) const;

  // The settings (field stores).
  bool annotationScaleOn = true;
  double annotationScale = 1.0;
  OdGePoint3d origin;
  OdGeMatrix3d rotation;
  double defaultRowHeight = 1.0;
  double defaultColumnWidth = 1.0;
  double defaultMarginTop = 0.05;
  double defaultMarginBottom = 0.05;
  double defaultMarginLeft = 0.1;
  double defaultMarginRight = 0.1;
  double backupTextHeight = 0.25;
  bool oddRowFillOn = false;
  bool evenRowFillOn = false;
  OdUInt32 oddRowFillColor = 0;
  OdUInt32 evenRowFillColor = 0;
  OdUInt32 titleRowCount = 0;
  OdUInt32 headerRowCount = 0;
  OdUInt32 footerRowCount = 0;
  OdUInt32 headerColumnCount = 0;
  OdUInt32 footerColumnCount = 0;
  OdInt32 textStyleId = 0;
  OdInt32 titleRowTextStyle = -1;
  OdInt32 headerRowTextStyle = -1;
  OdInt32 footerRowTextStyle = -1;
  OdInt32 headerColumnTextStyle = -1;
  OdInt32 footerColumnTextStyle = -1;
  OdUInt32 defaultEdgeColor = 0xFFFFFFFFu;
  OdInt32 defaultEdgeLineStyle = 0x7FFFFFFF;
  OdUInt32 defaultEdgeWeight = 0xFFFFFFFFu;
  bool textColorByDefault = true;
  bool textWeightByDefault = true;
  OdUInt32 textColor = 0;
  OdUInt32 textWeight = 0;
  OdInt32 breakType = 0;
  OdInt32 breakPosition = 0;
  double breakLength = 1.0;
  double breakGap = 1.0;
  bool repeatHeaders = false;
  bool repeatFooters = false;
  OdUInt16 prototypeId = 1;

private:
  typedef std::map<OdInt32, OdDgTableCellSymbology> SymbologyMap;
  typedef std::map<OdInt32, OdUInt32> FillMap;
  // The steps of loadSchemaInstances, in the order it runs them.
  void loadTableDataSchema(OdDgTableSchemaInstances& list, OdInt32& oddKey, OdInt32& evenKey, OdInt32& textKey);
  void createGrid(OdUInt32 rows, OdUInt32 columns);
  void loadColumnSchemas(OdDgTableSchemaInstances& list);
  void loadRowSchemas(OdDgTableSchemaInstances& list);
  void collectSymbologySchemas(SymbologyMap& symbologies, OdDgTableSchemaInstances& list);
  void collectFillSchemas(FillMap& fills, OdDgTableSchemaInstances& list);
  void applyDefaultSymbology(const SymbologyMap& symbologies, OdInt32 textKey);
  void resolveAlternateRowFills(const FillMap& fills, OdInt32 oddKey, OdInt32 evenKey);
  void loadCellSchemas(OdDgTableSchemaInstances& list, const FillMap& fills);
  void loadEdgeRunSchemas(OdDgTableSchemaInstances& list, const SymbologyMap& symbologies);
  void loadMergeSchemas(OdDgTableSchemaInstances& list);

  // The default edge symbology as values of their own (their by-default
  // flags cleared) with the given visibility.
  OdDgTableCellSymbology defaultEdges(bool visible) const;
  bool rangeIsFree(const OdDgTableElementMerge& merge, const OdUInt32* ownIndex) const;
  void markRange(const OdDgTableElementMerge& merge, OdUInt32 index);
  void clearRange(const OdDgTableElementMerge& merge);
  // The cells of a range that lie inside the grid, the first one told.
  void forEachCellIn(const OdDgTableElementMerge& merge,
                     const std::function<void(OdDgTableCellElementImpl&, bool)>& visit) const;
  OdDgTableCellElementImpl& cellAt(OdUInt32 row, OdUInt32 column) const;
  // One new cell between its neighbours across rows (above and below) or
  // across columns (left and right); null where there is none.
  void initializeCell(OdUInt32 row, OdUInt32 column, const OdDgTableCellElementImpl* before,
                      const OdDgTableCellElementImpl* after, bool acrossRows);
  void setCount(OdUInt32& field, OdUInt32 count);
  // The edges of cells in a removed row's (column's) gap joined again.
  void joinEdgesAcrossRow(OdUInt32 row);
  void joinEdgesAcrossColumn(OdUInt32 column);
  // Merges after a row (column) went in at `index`.
  void growMergesAt(OdUInt32 index, bool rows);
  // Merges after a removed row (column); those left as one cell go.
  void shrinkMergesAt(OdUInt32 index, bool rows);

  std::vector<OdUInt8> m_recordBody = std::vector<OdUInt8>(8, 0);
  std::vector<std::vector<OdDgTableCellElementImplPtr>> m_cells;
  std::vector<OdDgTableColumnElementImplPtr> m_columns;
  std::vector<OdDgTableRowElementImplPtr> m_rows;
  std::vector<OdDgTableElementMerge> m_merges;
  bool m_dataChanged = false;
  bool m_propagateChanges = true;
  double m_unitChangeScale = 1.0;
  OdDgElement* m_element = nullptr;

  friend class OdDgTablePropagationGuard;
};

// Switches propagation off for a scope and puts the value read back on
// every way out.
class OdDgTablePropagationGuard
{
public:
  explicit OdDgTablePropagationGuard(OdDgTableElementImpl* table) : m_table(table)
  {
    if (!m_table)
      return;
    // The stored value: in multi-threaded access it reads as off, and
    // putting that back would switch it off for good.
    m_old = m_table->m_propagateChanges;
    m_table->m_propagateChanges = false;
  }
  ~OdDgTablePropagationGuard()
  {
    if (m_table)
      m_table->m_propagateChanges = m_old;
  }

private:
  OdDgTableElementImpl* m_table;
  bool m_old = true;
};
