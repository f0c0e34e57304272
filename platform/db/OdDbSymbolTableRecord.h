// Symbol table records: named entries of the database's symbol tables
// (layers, text styles, line types; block definitions are in
// OdDbBlockTableRecord.h). Names are compared ignoring case, as drawing
// files do.
#pragma once

#include <vector>

#include "OdCmEntityColor.h"
#include "OdDbObject.h"

class OdDbSymbolTableRecord : public OdDbObject
{
  RX_DECLARE_BUILTIN_MEMBERS(OdDbSymbolTableRecord)

public:
  OdString getName() const;
  // Needs write access. Throws OdError(eEmptyRecordName) for an empty name
  // and, for a record in a table, OdError(eDuplicateRecordName) when another
  // record of the table (not erased) has that name already.
  void setName(const OdString& name);

protected:
  OdDbSymbolTableRecord();
  // The records the database relies on refuse erasing; unerasing is
  // refused while another record has taken the name.
  void subErase(bool erasing) override;

private:
  OdString m_name;
};

typedef OdSmartPtr<OdDbSymbolTableRecord> OdDbSymbolTableRecordPtr;

class OdDbLayerTableRecord : public OdDbSymbolTableRecord
{
  DB_DECLARE_MEMBERS(OdDbLayerTableRecord)

public:
  bool isOff() const;
  void setIsOff(bool off);
  bool isFrozen() const;
  void setIsFrozen(bool frozen);
  bool isPlottable() const;
  void setIsPlottable(bool plottable);
  // Colour number 7 for a new layer.
  OdCmEntityColor color() const;
  void setColor(const OdCmEntityColor& color);

  // What the layer table's last usage computation found
  // (OdDbLayerTable::generateUsageData); true until one has run.
  bool isInUse() const;

protected:
  OdDbLayerTableRecord();

private:
  friend class OdDbLayerTable;
  bool m_off = false;
  bool m_frozen = false;
  bool m_plottable = true;
  bool m_inUse = true;
  OdCmEntityColor m_color;
};

typedef OdSmartPtr<OdDbLayerTableRecord> OdDbLayerTableRecordPtr;

class OdDbTextStyleTableRecord : public OdDbSymbolTableRecord
{
  DB_DECLARE_MEMBERS(OdDbTextStyleTableRecord)

public:
  // The font file (an SHX name or a TrueType file name).
  OdString fileName() const;
  void setFileName(const OdString& fileName);

protected:
  OdDbTextStyleTableRecord();

private:
  OdString m_fileName;
};

typedef OdSmartPtr<OdDbTextStyleTableRecord> OdDbTextStyleTableRecordPtr;

// A line type: a pattern of dashes. A dash length is positive for a dash,
// negative for a gap and 0 for a dot; a dash may also carry a shape (a shape
// number from the shape file of a text style) or a text.
class OdDbLinetypeTableRecord : public OdDbSymbolTableRecord
{
  DB_DECLARE_MEMBERS(OdDbLinetypeTableRecord)

public:
  // The most dashes a pattern can hold (the count is a 16-bit field in
  // drawing files).
  static constexpr int kMaxDashes = 0x7FFF;

  int numDashes() const;
  // Keeps the first dashes, new ones are dots without shape or text. Throws
  // OdError(eInvalidInput) outside 0..kMaxDashes.
  void setNumDashes(int count);

  // Indexes outside 0..numDashes()-1 throw OdError_InvalidIndex.
  double dashLengthAt(int index) const;
  void setDashLengthAt(int index, double length);
  // The text style whose shape file holds the dash's shape; null for none.
  OdDbObjectId shapeStyleAt(int index) const;
  void setShapeStyleAt(int index, const OdDbObjectId& styleId);
  // The shape number; 0 for none.
  OdUInt16 shapeNumberAt(int index) const;
  void setShapeNumberAt(int index, OdUInt16 shapeNumber);
  // The dash's text; empty for none.
  OdString textAt(int index) const;
  void setTextAt(int index, const OdString& text);
  // Whether the dash draws a shape or a text instead of being a plain dash.
  bool hasShapeOrTextAt(int index) const;

  // Sum of the absolute dash lengths, as stored.
  double patternLength() const;
  void setPatternLength(double length);

protected:
  OdDbLinetypeTableRecord();

private:
  struct Dash
  {
    double length = 0.0;
    OdDbObjectId shapeStyle;
    OdUInt16 shapeNumber = 0;
    OdString text;
  };
  const Dash& dashAt(int index) const;
  Dash& dashAt(int index);

  std::vector<Dash> m_dashes;
  double m_patternLength = 0.0;
};

typedef OdSmartPtr<OdDbLinetypeTableRecord> OdDbLinetypeTableRecordPtr;
