// The sheet definition of a sheet model, kept in three linkages on the
// model record: the sheet itself (id 0x56ED: origin, rotation, size,
// margins, units, two flags), its annotation scale (id 0x56EE) and one
// further integer (id 0x5701). The model asks each whether it holds more
// than the defaults before storing it.
#pragma once

#include "linkages/DgLinkageKinds.h"
#include "elements/DgUnitDefinition.h"

class OdDgSheetModelLinkageImpl : public OdDgTypedLinkage<OdDgSheetModelLinkage>
{
public:
  static OdSmartPtr<OdDgSheetModelLinkageImpl> createObject();
  static OdSmartPtr<OdDgSheetModelLinkageImpl> cast(const OdRxObject* o);

  bool hasNonDefaultData() const;

  bool getFlag16() const { return (m_flags >> 16) & 1; }
  void setFlag16(bool on) { setFlag(16, on); }
  bool getFlag0() const { return m_flags & 1; }
  void setFlag0(bool on) { setFlag(0, on); }

  double getOriginX() const { return m_originX; }
  void setOriginX(double v) { m_originX = v; }
  double getOriginY() const { return m_originY; }
  void setOriginY(double v) { m_originY = v; }
  double getRotation() const { return m_rotation; }
  void setRotation(double v) { m_rotation = v; }
  // Sizes and the sheet scale must be positive, margins not negative; a
  // value refused leaves the field as it was.
  double getWidth() const { return m_width; }
  void setWidth(double v) { storePositive(m_width, v); }
  double getHeight() const { return m_height; }
  void setHeight(double v) { storePositive(m_height, v); }
  double getTopMargin() const { return m_margins[0]; }
  void setTopMargin(double v) { storeMargin(0, v); }
  double getLeftMargin() const { return m_margins[1]; }
  void setLeftMargin(double v) { storeMargin(1, v); }
  double getBottomMargin() const { return m_margins[2]; }
  void setBottomMargin(double v) { storeMargin(2, v); }
  double getRightMargin() const { return m_margins[3]; }
  void setRightMargin(double v) { storeMargin(3, v); }
  double getSheetScale() const { return m_sheetScale; }
  void setSheetScale(double v) { storePositive(m_sheetScale, v); }

  // Base and system codes other than those the unit word can say (base 1;
  // system 1 or 2) read and are stored as 0. At most four label
  // characters are stored.
  UnitDefinition getUnits() const;
  void setUnits(const UnitDefinition& units);

protected:
  // Stored linkages come in three lengths: the sheet alone, with its
  // units, or whole; a shorter one leaves the rest at the defaults.
  void readTyped(OdByteReader& r) override;
  void writeTyped(OdDgLinkageBytes& out) const override;

private:
  void setFlag(int bit, bool on)
  {
    const OdUInt32 mask = 1u << bit;
    m_flags = on ? (m_flags | mask) : (m_flags & ~mask);
  }
  static void storePositive(double& field, double v)
  {
    if (v > 1e-10)
      field = v;
  }
  void storeMargin(int i, double v)
  {
    if (v >= 0.0)
      m_margins[i] = v;
  }

  OdUInt32 m_flags = 0x10001;
  OdUInt32 m_reserved1 = 0;
  double m_originX = 0.0;
  double m_originY = 0.0;
  double m_rotation = 0.0;
  double m_width = 2970.0;
  double m_height = 2100.0;
  OdUInt32 m_reserved2 = 0xFFFFFF00;
  OdUInt32 m_reserved3 = 0;
  OdUInt32 m_unitWord = 9;
  OdUInt32 m_reserved4 = 0;
  double m_numerator = 10000.0;
  double m_denominator = 254.0;
  OdString m_label = OdString(L"in");
  // Carried as read: 23 doubles nobody here interprets.
  OdUInt8 m_reservedBlock[184] = {};
  double m_margins[4] = {0.0, 0.0, 0.0, 0.0};  // top, left, bottom, right
  double m_sheetScale = 1.0;
};

class OdDgSheetAnnotationScaleLinkageImpl : public OdDgTypedLinkage<OdDgSheetAnnotationScaleLinkage>
{
public:
  static OdSmartPtr<OdDgSheetAnnotationScaleLinkageImpl> createObject();
  static OdSmartPtr<OdDgSheetAnnotationScaleLinkageImpl> cast(const OdRxObject* o);

  bool hasNonDefaultData() const;
  double getAnnotationScale() const { return m_values[3]; }
  // Positive values only.
  void setAnnotationScale(double v)
  {
    if (v > 1e-10)
      m_values[3] = v;
  }

protected:
  void readTyped(OdByteReader& r) override;
  void writeTyped(OdDgLinkageBytes& out) const override;

private:
  // The fourth is the annotation scale; the others are carried.
  double m_values[5] = {0.0, 1.0, 1.0, 1.0, 0.0};
};

class OdDgSheetModelExtensionLinkageImpl : public OdDgTypedLinkage<OdDgSheetModelExtensionLinkage>
{
public:
  static OdSmartPtr<OdDgSheetModelExtensionLinkageImpl> createObject();
  static OdSmartPtr<OdDgSheetModelExtensionLinkageImpl> cast(const OdRxObject* o);

  bool hasNonDefaultData() const { return m_words[0] != 0 || m_words[4] != 0; }
  OdInt32 getExtensionValue() const { return static_cast<OdInt32>(m_words[0]); }
  // Not negative.
  void setExtensionValue(OdInt32 v)
  {
    if (v >= 0)
      m_words[0] = static_cast<OdUInt32>(v);
  }

protected:
  void readTyped(OdByteReader& r) override;
  void writeTyped(OdDgLinkageBytes& out) const override;

private:
  // The first is the extension value; the others are carried.
  OdUInt32 m_words[5] = {0, 0, 0xFFFF, 0xFFFF, 0};
};
