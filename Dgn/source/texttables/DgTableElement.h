// The text table element (type 106): rows, columns, a grid of cells with
// their edges, fills and texts, merged ranges and the table-wide settings,
// all held by its record (DgTableElementGrid.h).
//
// Readers forward to the record. Setters check write access first and
// mark the table data changed after the change; the merge setters mark it
// before the record decides, so a refused merge still counts as a change.
#pragma once

#include "elements/DgElement.h"

#include <memory>

class OdDgIdMapping;
class OdDgTableElementImpl;
class OdDgTableElementMerge;
class OdDgTableCellElementImpl;
class OdDgTableRowElementImpl;
class OdDgTableColumnElementImpl;

class OdDgTableElement : public OdDgGraphicsElement
{
  DG_DECLARE_ELEMENT_MEMBERS(OdDgTableElement);

protected:
  // The table keeps no geometry in its element body: the record's origin,
  // rotation and sizes carry a move.
  OdResult transformRecord(const OdGeMatrix3d& xform) override;

public:
  OdDgTableElement();
  ~OdDgTableElement() override;

  // The record itself, for the table's own code and its tests.
  OdDgTableElementImpl& record() const { return *m_table; }
  // The element's stored content and the whole table of another table
  // (write check first), with propagation off while it is copied.
  void copyFrom(const OdRxObject* source) override;

  OdUInt32 getRowCount() const;
  // Null out of range.
  OdSmartPtr<OdDgTableRowElementImpl> getRow(OdUInt32 index) const;
  void insertRow(OdUInt32 index);
  void removeRow(OdUInt32 index);
  OdUInt32 getColumnCount() const;
  OdSmartPtr<OdDgTableColumnElementImpl> getColumn(OdUInt32 index) const;
  void insertColumn(OdUInt32 index);
  void removeColumn(OdUInt32 index);
  OdSmartPtr<OdDgTableCellElementImpl> getCell(OdUInt32 row, OdUInt32 column) const;

  bool getAnnotationScaleFlag() const;
  void setAnnotationScaleFlag(bool on);
  double getAnnotationScale() const;
  // OdError(eInvalidInput) for a scale of 0 or less, or not finite.
  void setAnnotationScale(double scale);

  OdGePoint3d getOrigin() const;
  void setOrigin(const OdGePoint3d& origin);
  OdGeMatrix3d getRotation() const;
  void setRotation(const OdGeMatrix3d& rotation);
  double getWidth() const;
  double getHeight() const;
  double getDefaultRowHeight() const;
  double getDefaultColumnWidth() const;
  double getBackupTextHeight() const;
  double getDefaultMarginTop() const;
  double getDefaultMarginBottom() const;
  double getDefaultMarginLeft() const;
  double getDefaultMarginRight() const;

  bool getOddRowFillOn() const;
  void setOddRowFillOn(bool on);
  bool getEvenRowFillOn() const;
  void setEvenRowFillOn(bool on);
  OdUInt32 getOddRowFillColor() const;
  void setOddRowFillColor(OdUInt32 color);
  OdUInt32 getEvenRowFillColor() const;
  void setEvenRowFillColor(OdUInt32 color);

  OdUInt32 getTitleRowCount() const;
  void setTitleRowCount(OdUInt32 count);
  OdUInt32 getHeaderRowCount() const;
  void setHeaderRowCount(OdUInt32 count);
  OdUInt32 getFooterRowCount() const;
  void setFooterRowCount(OdUInt32 count);
  OdUInt32 getHeaderColumnCount() const;
  void setHeaderColumnCount(OdUInt32 count);
  OdUInt32 getFooterColumnCount() const;
  void setFooterColumnCount(OdUInt32 count);

  OdUInt32 getTextStyleId() const;
  // With `applyDefaults` the sizes and margins follow the style.
  void setTextStyleId(OdUInt32 id, bool applyDefaults);
  // The text styles of the table's parts; -1 none (the table's own).
  OdUInt32 getTitleRowTextStyle() const;
  void setTitleRowTextStyle(OdUInt32 id);
  OdUInt32 getHeaderRowTextStyle() const;
  void setHeaderRowTextStyle(OdUInt32 id);
  OdUInt32 getFooterRowTextStyle() const;
  void setFooterRowTextStyle(OdUInt32 id);
  OdUInt32 getHeaderColumnTextStyle() const;
  void setHeaderColumnTextStyle(OdUInt32 id);
  OdUInt32 getFooterColumnTextStyle() const;
  void setFooterColumnTextStyle(OdUInt32 id);

  OdUInt32 getDefaultEdgeColor() const;
  OdInt32 getDefaultEdgeLineStyle() const;
  OdUInt32 getDefaultEdgeWeight() const;
  void setDefaultEdgeSymbology(OdUInt32 color, OdInt32 lineStyle, OdUInt32 weight);

  // The cell text's colour and weight overrides: by default (the switch
  // on) the cells' texts keep their own.
  bool getTextColorByDefault() const;
  OdUInt32 getTextColor() const;
  void setTextColor(OdUInt32 color, bool byDefault);
  bool getTextWeightByDefault() const;
  OdUInt32 getTextWeight() const;
  void setTextWeight(OdUInt32 weight, bool byDefault);

  OdInt32 getBreakType() const;
  void setBreakType(const OdInt32& type);
  OdInt32 getBreakPosition() const;
  void setBreakPosition(const OdInt32& position);
  double getBreakLength() const;
  void setBreakLength(double length);
  double getBreakGap() const;
  void setBreakGap(double gap);
  bool getRepeatHeaders() const;
  void setRepeatHeaders(bool on);
  bool getRepeatFooters() const;
  void setRepeatFooters(bool on);

  OdUInt32 getMergeCount() const;
  OdDgTableElementMerge getMerge(OdUInt32 index) const;
  bool setMerge(OdUInt32 index, const OdDgTableElementMerge& merge);
  bool addMerge(const OdDgTableElementMerge& merge);
  void removeMerge(OdUInt32 index);
  OdUInt16 getPrototypeId() const;
  // The sizes and margins from the table's text style; nothing past the
  // write check outside a database.
  void applyTextStyleDefaults();

  // A new 2D cell of the table's exploded pieces in their 2D forms, with
  // the table's default edge symbology, class and level; the table stays.
  // OdError(eNotInitializedYet) while the 2D cell class is not registered.
  OdDgElementPtr convertTo2d() const;
  // Ids after a copy between databases or within one.
  void translateReferences(OdDgIdMapping& mapping);
  void moveToModel(const OdDgElementId& modelId) override;
  void scaleProperties(double factor) override;

  // The record is the element body kept unread; the table data comes from
  // a table copied in (its whole state) and stays empty for anything else.
  void readRecord(const OdDgRecordKey& key, const OdUInt8* record, OdUInt32 size) override;
  void copyRecordFrom(const OdDgElement& other) override;

private:
  void changed();
  std::unique_ptr<OdDgTableElementImpl> m_table;
};
typedef OdSmartPtr<OdDgTableElement> OdDgTableElementPtr;
