// The table data and cell schemas of a text table: typed members of their
// own, written and read either in a fixed layout of their own (while the
// table prototype's schema of their class has the standard shape, or there
// is none) or through the named values of the prototype-based base.
#pragma once

#include "texttables/DgElementSchema.h"
#include "xml/DgProcessedXml.h"
#include "OdGeMatrix3d.h"

// The table-wide settings ("TableData"), schema kind 0.
class OdDgTableDataTableElementSchema : public OdDgPrototypeBasedElementSchema
{
public:
  RX_DECLARE_MEMBERS(OdDgTableDataTableElementSchema);

  virtual bool getUseAnnotationScale() const = 0;
  virtual void setUseAnnotationScale(bool use) = 0;
  virtual double getAnnotationScale() const = 0;
  virtual void setAnnotationScale(double scale) = 0;
  virtual OdInt32 getRowCount() const = 0;
  virtual void setRowCount(OdInt32 n) = 0;
  virtual OdInt32 getColumnCount() const = 0;
  virtual void setColumnCount(OdInt32 n) = 0;
  virtual OdInt32 getTextStyleId() const = 0;
  virtual void setTextStyleId(OdInt32 id) = 0;
  virtual OdGePoint3d getOrigin() const = 0;
  virtual void setOrigin(const OdGePoint3d& origin) = 0;
  virtual OdGeMatrix3d getRotation() const = 0;
  virtual void setRotation(const OdGeMatrix3d& rotation) = 0;
  virtual OdInt32 getTitleRowCount() const = 0;
  virtual void setTitleRowCount(OdInt32 n) = 0;
  virtual OdInt32 getHeaderRowCount() const = 0;
  virtual void setHeaderRowCount(OdInt32 n) = 0;
  virtual OdInt32 getFooterRowCount() const = 0;
  virtual void setFooterRowCount(OdInt32 n) = 0;
  virtual OdInt32 getHeaderColumnCount() const = 0;
  virtual void setHeaderColumnCount(OdInt32 n) = 0;
  virtual OdInt32 getFooterColumnCount() const = 0;
  virtual void setFooterColumnCount(OdInt32 n) = 0;
  virtual OdInt32 getBreakType() const = 0;
  virtual void setBreakType(OdInt32 type) = 0;
  virtual OdInt32 getBreakPosition() const = 0;
  virtual void setBreakPosition(OdInt32 position) = 0;
  virtual double getBreakLength() const = 0;
  virtual void setBreakLength(double length) = 0;
  virtual double getBreakGap() const = 0;
  virtual void setBreakGap(double gap) = 0;
  virtual bool getRepeatHeaders() const = 0;
  virtual void setRepeatHeaders(bool repeat) = 0;
  virtual bool getRepeatFooters() const = 0;
  virtual void setRepeatFooters(bool repeat) = 0;
  virtual double getDefaultColumnWidth() const = 0;
  virtual void setDefaultColumnWidth(double width) = 0;
  virtual double getDefaultRowHeight() const = 0;
  virtual void setDefaultRowHeight(double height) = 0;
  virtual double getDefaultMarginTop() const = 0;
  virtual void setDefaultMarginTop(double margin) = 0;
  virtual double getDefaultMarginBottom() const = 0;
  virtual void setDefaultMarginBottom(double margin) = 0;
  virtual double getDefaultMarginLeft() const = 0;
  virtual void setDefaultMarginLeft(double margin) = 0;
  virtual double getDefaultMarginRight() const = 0;
  virtual void setDefaultMarginRight(double margin) = 0;
  virtual bool getUseOddFill() const = 0;
  virtual void setUseOddFill(bool use) = 0;
  virtual bool getUseEvenFill() const = 0;
  virtual void setUseEvenFill(bool use) = 0;
  virtual OdInt32 getOddFillSymbKey() const = 0;
  virtual void setOddFillSymbKey(OdInt32 key) = 0;
  virtual OdInt32 getEvenFillSymbKey() const = 0;
  virtual void setEvenFillSymbKey(OdInt32 key) = 0;
  virtual OdInt32 getTitleRowTextStyle() const = 0;
  virtual void setTitleRowTextStyle(OdInt32 id) = 0;
  virtual OdInt32 getHeaderRowTextStyle() const = 0;
  virtual void setHeaderRowTextStyle(OdInt32 id) = 0;
  virtual OdInt32 getFooterRowTextStyle() const = 0;
  virtual void setFooterRowTextStyle(OdInt32 id) = 0;
  virtual OdInt32 getHeaderColTextStyle() const = 0;
  virtual void setHeaderColTextStyle(OdInt32 id) = 0;
  virtual OdInt32 getFooterColTextStyle() const = 0;
  virtual void setFooterColTextStyle(OdInt32 id) = 0;
  virtual double getBackupTextHeight() const = 0;
  virtual void setBackupTextHeight(double height) = 0;
  virtual OdInt32 getDefaultCellAlignment() const = 0;
  virtual void setDefaultCellAlignment(OdInt32 alignment) = 0;
  virtual OdInt32 getDataSourceProviderId() const = 0;
  virtual void setDataSourceProviderId(OdInt32 id) = 0;
  virtual double getBodyTextHeight() const = 0;
  virtual void setBodyTextHeight(double height) = 0;
  virtual double getTitleRowTextHeight() const = 0;
  virtual void setTitleRowTextHeight(double height) = 0;
  virtual double getHeaderRowTextHeight() const = 0;
  virtual void setHeaderRowTextHeight(double height) = 0;
  virtual double getFooterRowTextHeight() const = 0;
  virtual void setFooterRowTextHeight(double height) = 0;
  virtual double getHeaderColTextHeight() const = 0;
  virtual void setHeaderColTextHeight(double height) = 0;
  virtual double getFooterColTextHeight() const = 0;
  virtual void setFooterColTextHeight(double height) = 0;
  virtual OdInt32 getTextSymbKey() const = 0;
  virtual void setTextSymbKey(OdInt32 key) = 0;
  // Whether the stored form carries "TextSymbKey" (the last property).
  virtual bool getHasTextSymbKey() const = 0;
  // Whether getData writes the fixed layout.
  virtual bool isFixedLayout() const = 0;
  // The whole null-flags word (getNullFlags gives its low half).
  virtual OdUInt64 getNullFlags64() const = 0;
};
typedef OdSmartPtr<OdDgTableDataTableElementSchema> OdDgTableDataTableElementSchemaPtr;

// One cell ("CellData"), schema kind 1.
class OdDgCellTableElementSchema : public OdDgPrototypeBasedElementSchema
{
public:
  RX_DECLARE_MEMBERS(OdDgCellTableElementSchema);

  virtual OdInt32 getRowIndex() const = 0;
  virtual void setRowIndex(OdInt32 index) = 0;
  virtual OdInt32 getColIndex() const = 0;
  virtual void setColIndex(OdInt32 index) = 0;
  virtual OdInt32 getFillKey() const = 0;
  // Also gives the cell a fill.
  virtual void setFillKey(OdInt32 key) = 0;
  virtual OdInt32 getAlign() const = 0;
  virtual void setAlign(OdInt32 align) = 0;
  virtual OdInt32 getOrient() const = 0;
  virtual void setOrient(OdInt32 orient) = 0;
  virtual bool getHasFill() const = 0;
  virtual void setHasFill(bool hasFill) = 0;
  virtual double getMarginTop() const = 0;
  virtual bool getMarginTopUsesDefault() const = 0;
  // With `useDefault` the stored value stays as it is.
  virtual void setMarginTop(bool useDefault, double margin) = 0;
  virtual double getMarginBottom() const = 0;
  virtual bool getMarginBottomUsesDefault() const = 0;
  virtual void setMarginBottom(bool useDefault, double margin) = 0;
  virtual double getMarginLeft() const = 0;
  virtual bool getMarginLeftUsesDefault() const = 0;
  virtual void setMarginLeft(bool useDefault, double margin) = 0;
  virtual double getMarginRight() const = 0;
  virtual bool getMarginRightUsesDefault() const = 0;
  virtual void setMarginRight(bool useDefault, double margin) = 0;
  virtual bool getHasTextBlock() const = 0;
  virtual void setHasTextBlock(bool has) = 0;
  virtual OdDgProcessedXmlItemList getTextBlock() const = 0;
  // A list without a name counts as no text block.
  virtual void setTextBlock(const OdDgProcessedXmlItemList& list) = 0;
  virtual bool isFixedLayout() const = 0;
};
typedef OdSmartPtr<OdDgCellTableElementSchema> OdDgCellTableElementSchemaPtr;

// The XML text a cell stores for its text block: empty for a list without
// items, else the declaration, a line feed and the list's XML with its
// closing carriage return dropped.
OdString odDgCellTextBlockText(const OdDgProcessedXmlItemList& list);

// The small member schemas of a text table: one record per row or column
// whose size or lock differs from the table's defaults, per merged range,
// per fill, per edge symbology and per run of edges. Each writes a fixed
// record of its own while the prototype's schema of its class has the
// standard shape (or there is none), else hands its values to the base by
// name. isFixedLayout tells which getData writes.

// One merged range ("MergeData"), schema kind 5: row count rows from the
// row index and column count columns from the column index.
class OdDgMergeDataTableElementSchema : public OdDgPrototypeBasedElementSchema
{
public:
  RX_DECLARE_MEMBERS(OdDgMergeDataTableElementSchema);

  virtual OdInt32 getRowIndex() const = 0;
  virtual void setRowIndex(OdInt32 index) = 0;
  virtual OdInt32 getColIndex() const = 0;
  virtual void setColIndex(OdInt32 index) = 0;
  virtual OdInt32 getRowCount() const = 0;
  virtual void setRowCount(OdInt32 count) = 0;
  virtual OdInt32 getColCount() const = 0;
  virtual void setColCount(OdInt32 count) = 0;
  virtual bool isFixedLayout() const = 0;
};
typedef OdSmartPtr<OdDgMergeDataTableElementSchema> OdDgMergeDataTableElementSchemaPtr;

// One row ("RowData"), schema kind 6.
class OdDgRowTableElementSchema : public OdDgPrototypeBasedElementSchema
{
public:
  RX_DECLARE_MEMBERS(OdDgRowTableElementSchema);

  virtual OdInt32 getIndex() const = 0;
  virtual void setIndex(OdInt32 index) = 0;
  virtual bool getHeightLock() const = 0;
  // Also resets the null-flags word to 0, so the record's word follows the
  // lock again.
  virtual void setHeightLock(bool lock) = 0;
  virtual double getHeight() const = 0;
  virtual void setHeight(double height) = 0;
  virtual bool isFixedLayout() const = 0;
};
typedef OdSmartPtr<OdDgRowTableElementSchema> OdDgRowTableElementSchemaPtr;

// One column ("ColumnData"), schema kind 2.
class OdDgColumnTableElementSchema : public OdDgPrototypeBasedElementSchema
{
public:
  RX_DECLARE_MEMBERS(OdDgColumnTableElementSchema);

  virtual OdInt32 getIndex() const = 0;
  virtual void setIndex(OdInt32 index) = 0;
  virtual bool getWidthLock() const = 0;
  // Also resets the null-flags word to 0.
  virtual void setWidthLock(bool lock) = 0;
  virtual double getWidth() const = 0;
  virtual void setWidth(double width) = 0;
  virtual bool isFixedLayout() const = 0;
};
typedef OdSmartPtr<OdDgColumnTableElementSchema> OdDgColumnTableElementSchemaPtr;

// One entry of the table's fill list ("Fill"), schema kind 4: cells name
// their fill by its key.
class OdDgFillTableElementSchema : public OdDgPrototypeBasedElementSchema
{
public:
  RX_DECLARE_MEMBERS(OdDgFillTableElementSchema);

  virtual OdInt32 getKey() const = 0;
  virtual void setKey(OdInt32 key) = 0;
  virtual OdInt32 getColor() const = 0;
  virtual void setColor(OdInt32 color) = 0;
  virtual bool isFixedLayout() const = 0;
};
typedef OdSmartPtr<OdDgFillTableElementSchema> OdDgFillTableElementSchemaPtr;

// One entry of the table's edge symbology list ("Symbology"), schema kind
// 7: edge runs name it by its key. An absent colour, weight or line style
// is one the entry does not set; null-flags bits 2, 4 and 3 mark them in
// the record, and setNullFlags leaves the three flags as they are.
class OdDgSymbologyTableElementSchema : public OdDgPrototypeBasedElementSchema
{
public:
  RX_DECLARE_MEMBERS(OdDgSymbologyTableElementSchema);

  virtual OdInt32 getKey() const = 0;
  virtual void setKey(OdInt32 key) = 0;
  virtual OdInt32 getColor() const = 0;
  virtual void setColor(OdInt32 color) = 0;
  virtual OdInt32 getWeight() const = 0;
  virtual void setWeight(OdInt32 weight) = 0;
  virtual OdInt32 getLineStyle() const = 0;
  virtual void setLineStyle(OdInt32 lineStyle) = 0;
  virtual bool getVisible() const = 0;
  virtual void setVisible(bool visible) = 0;
  virtual bool getColorAbsent() const = 0;
  virtual void setColorAbsent(bool absent) = 0;
  virtual bool getWeightAbsent() const = 0;
  virtual void setWeightAbsent(bool absent) = 0;
  virtual bool getLineStyleAbsent() const = 0;
  virtual void setLineStyleAbsent(bool absent) = 0;
  virtual bool isFixedLayout() const = 0;
};
typedef OdSmartPtr<OdDgSymbologyTableElementSchema> OdDgSymbologyTableElementSchemaPtr;

// One run of consecutive cell edges along a grid line that share a
// symbology ("EdgeRun"), schema kind 3. Its null-flags word is formed from
// the two absent flags (bit 1 the host, bit 4 the symbology key).
class OdDgEdgeRunTableElementSchema : public OdDgPrototypeBasedElementSchema
{
public:
  RX_DECLARE_MEMBERS(OdDgEdgeRunTableElementSchema);

  // The grid line a run lies on, relative to its host row or column. On a
  // row's line the row index is the host and the column index the first
  // cell; on a column's line the other way round. Other values are kept.
  enum HostType : OdInt32
  {
    kRowTop = 0,
    kColumnLeft = 1,
    kRowBottom = 2,
    kColumnRight = 3
  };

  virtual HostType getHostType() const = 0;
  virtual void setHostType(const HostType& type) = 0;
  virtual OdInt32 getRowIndex() const = 0;
  virtual void setRowIndex(OdInt32 index) = 0;
  virtual OdInt32 getColIndex() const = 0;
  virtual void setColIndex(OdInt32 index) = 0;
  virtual OdInt32 getSpan() const = 0;
  virtual void setSpan(OdInt32 span) = 0;
  virtual OdInt32 getSymbKey() const = 0;
  virtual void setSymbKey(OdInt32 key) = 0;
  virtual bool getSymbKeyAbsent() const = 0;
  virtual void setSymbKeyAbsent(bool absent) = 0;
  virtual bool getHostAbsent() const = 0;
  virtual void setHostAbsent(bool absent) = 0;
  virtual bool isFixedLayout() const = 0;
};
typedef OdSmartPtr<OdDgEdgeRunTableElementSchema> OdDgEdgeRunTableElementSchemaPtr;
