// The text table element (type 106): rows, columns, a grid of cells with
// their edges, fills and texts, merged ranges and the table-wide settings,
// all held by its record (DgTableElementGrid.h).
//
// Readers forward to the record. Setters check write access first and
// mark the table data changed after the change; the merge setters mark it
// before the record decides, so a refused merge still counts as a change.
#pragma once

#include "database/DgRecordHooks.h"
#include "elements/DgElement.h"

#include <memory>

class OdDgElementTypeTable;
class OdDgFiler;
class OdDgIdMapping;
class OdDgTableElementImpl;
class OdDgTableElementMerge;
class OdDgTableCellElementImpl;
class OdDgTableRowElementImpl;
class OdDgTableColumnElementImpl;

class OdDgTableElement : public OdDgGraphicsElement, public OdDgSavePreparation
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
  // A changed table names the index of its schema prototype before a save
  // (the data itself is written as the element is stored).
  void prepareForSave() override;
  // A table never stored has no range yet, and what draws an element
  // passes over one without: before its drawing is recorded, such a table
  // takes the range of its grid. A table with a range keeps it.
  void settleStoredRange();

  virtual OdUInt32 getRowCount() const;
  // Null out of range.
  virtual OdSmartPtr<OdDgTableRowElementImpl> getRow(OdUInt32 index) const;
  virtual void insertRow(OdUInt32 index);
  virtual void removeRow(OdUInt32 index);
  virtual OdUInt32 getColumnCount() const;
  virtual OdSmartPtr<OdDgTableColumnElementImpl> getColumn(OdUInt32 index) const;
  virtual void insertColumn(OdUInt32 index);
  virtual void removeColumn(OdUInt32 index);
  virtual OdSmartPtr<OdDgTableCellElementImpl> getCell(OdUInt32 row, OdUInt32 column) const;

  virtual bool getAnnotationScaleFlag() const;
  virtual void setAnnotationScaleFlag(bool on);
  virtual double getAnnotationScale() const;
  // OdError(eInvalidInput) for a scale of 0 or less, or not finite.
  virtual void setAnnotationScale(double scale);

  virtual OdGePoint3d getOrigin() const;
  virtual void setOrigin(const OdGePoint3d& origin);
  virtual OdGeMatrix3d getRotation() const;
  virtual void setRotation(const OdGeMatrix3d& rotation);
  virtual double getWidth() const;
  virtual double getHeight() const;
  virtual double getDefaultRowHeight() const;
  virtual double getDefaultColumnWidth() const;
  virtual double getBackupTextHeight() const;
  virtual double getDefaultMarginTop() const;
  virtual double getDefaultMarginBottom() const;
  virtual double getDefaultMarginLeft() const;
  virtual double getDefaultMarginRight() const;

  virtual bool getOddRowFillOn() const;
  virtual void setOddRowFillOn(bool on);
  virtual bool getEvenRowFillOn() const;
  virtual void setEvenRowFillOn(bool on);
  virtual OdUInt32 getOddRowFillColor() const;
  virtual void setOddRowFillColor(OdUInt32 color);
  virtual OdUInt32 getEvenRowFillColor() const;
  virtual void setEvenRowFillColor(OdUInt32 color);

  virtual OdUInt32 getTitleRowCount() const;
  virtual void setTitleRowCount(OdUInt32 count);
  virtual OdUInt32 getHeaderRowCount() const;
  virtual void setHeaderRowCount(OdUInt32 count);
  virtual OdUInt32 getFooterRowCount() const;
  virtual void setFooterRowCount(OdUInt32 count);
  virtual OdUInt32 getHeaderColumnCount() const;
  virtual void setHeaderColumnCount(OdUInt32 count);
  virtual OdUInt32 getFooterColumnCount() const;
  virtual void setFooterColumnCount(OdUInt32 count);

  virtual OdUInt32 getTextStyleId() const;
  // With `applyDefaults` the sizes and margins follow the style.
  virtual void setTextStyleId(OdUInt32 id, bool applyDefaults);
  // The text styles of the table's parts; -1 none (the table's own).
  virtual OdUInt32 getTitleRowTextStyle() const;
  virtual void setTitleRowTextStyle(OdUInt32 id);
  virtual OdUInt32 getHeaderRowTextStyle() const;
  virtual void setHeaderRowTextStyle(OdUInt32 id);
  virtual OdUInt32 getFooterRowTextStyle() const;
  virtual void setFooterRowTextStyle(OdUInt32 id);
  virtual OdUInt32 getHeaderColumnTextStyle() const;
  virtual void setHeaderColumnTextStyle(OdUInt32 id);
  virtual OdUInt32 getFooterColumnTextStyle() const;
  virtual void setFooterColumnTextStyle(OdUInt32 id);

  virtual OdUInt32 getDefaultEdgeColor() const;
  virtual OdInt32 getDefaultEdgeLineStyle() const;
  virtual OdUInt32 getDefaultEdgeWeight() const;
  virtual void setDefaultEdgeSymbology(OdUInt32 color, OdInt32 lineStyle, OdUInt32 weight);

  // The cell text's colour and weight overrides: by default (the switch
  // on) the cells' texts keep their own.
  virtual bool getTextColorByDefault() const;
  virtual OdUInt32 getTextColor() const;
  virtual void setTextColor(OdUInt32 color, bool byDefault);
  virtual bool getTextWeightByDefault() const;
  virtual OdUInt32 getTextWeight() const;
  virtual void setTextWeight(OdUInt32 weight, bool byDefault);

  virtual OdInt32 getBreakType() const;
  virtual void setBreakType(const OdInt32& type);
  virtual OdInt32 getBreakPosition() const;
  virtual void setBreakPosition(const OdInt32& position);
  virtual double getBreakLength() const;
  virtual void setBreakLength(double length);
  virtual double getBreakGap() const;
  virtual void setBreakGap(double gap);
  virtual bool getRepeatHeaders() const;
  virtual void setRepeatHeaders(bool on);
  virtual bool getRepeatFooters() const;
  virtual void setRepeatFooters(bool on);

  virtual OdUInt32 getMergeCount() const;
  virtual OdDgTableElementMerge getMerge(OdUInt32 index) const;
  virtual bool setMerge(OdUInt32 index, const OdDgTableElementMerge& merge);
  virtual bool addMerge(const OdDgTableElementMerge& merge);
  virtual void removeMerge(OdUInt32 index);
  virtual OdUInt16 getPrototypeId() const;
  // The sizes and margins from the table's text style; nothing past the
  // write check outside a database.
  virtual void applyTextStyleDefaults();

  // A new 2D cell of the table's exploded pieces in their 2D forms, with
  // the table's default edge symbology, class and level; the table stays.
  // OdError(eNotInitializedYet) while the 2D cell class is not registered.
  OdDgElementPtr convertTo2d() const;
  // Reports what a copy into another database must take along: the
  // private schema prototype its data follows (made in this database when
  // missing), its text styles, its edge line style and its cells' styles.
  void collectReferences(OdDgFiler* filer);
  // Ids after a copy between databases or within one.
  void translateReferences(OdDgIdMapping& mapping);
  void moveToModel(const OdDgElementId& modelId) override;
  void scaleProperties(double factor) override;

  // The record is the element body kept unread; the table data comes from
  // a table copied in (its whole state) and stays empty for anything else.
  void readRecord(const OdDgRecordKey& key, const OdUInt8* record, OdUInt32 size) override;
  void copyRecordFrom(const OdDgElement& other) override;
  // A state block (undo, hand-over) carries the whole table as held in
  // memory, its flat stream after the element bytes: the stored schema
  // instances may be older than the edits they would rebuild.
  void preWriteFields(OdDgFiler* filer) const override;
  void postReadFields(OdDgFiler* filer) override;
  // A copy takes the table whole from memory; its source stays as it is
  // (the copy names its own prototype when it is saved).
  bool prepareCopySource() const override { return false; }
  // Once the element knows its model: the table rebuilt from its stored
  // schema instances, brought to the model's units, and counted as
  // unchanged.
  void setLevelFromModel(bool attach, bool children, const OdDgElementId* modelId) override;
  bool finishWhenRestored() const override { return true; }
  // A moved table marks its data changed, and its save writes the cache
  // anew from the table.
  bool refreshesGeometryCache() const override { return false; }

  // Drawn, measured and exploded by one walk over its sub-tables and their
  // cells (DgTableDraw.cpp); the traits are any graphic element's.
  OdUInt32 subSetAttributes(OdGiSubEntityTraits* traits) const override;
  bool subWorldDraw(OdGiWorldDraw* wd) const override;
  OdResult subGetGeomExtents(OdGeExtents3d& extents) const override;
  OdResult subExplode(OdDgObjectArray& pieces) const override;

private:
  void changed();
  std::unique_ptr<OdDgTableElementImpl> m_table;
};
typedef OdSmartPtr<OdDgTableElement> OdDgTableElementPtr;

// Lets a changed table write its data into its X-attributes as the file
// writer stores it; the DGN module calls it as it starts.
void odDgRegisterTableElementHooks(OdDgElementTypeTable& table);
