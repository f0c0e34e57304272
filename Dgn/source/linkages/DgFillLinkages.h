// The fill family (id 0x41): five kinds told apart by the first data word
// (and, for kind 8, the second): fill colour, gradient, transparency,
// internal material and display style. Their bytes are kept as read until
// a value changes.
#pragma once

#include "elements/DgGradientFill.h"
#include "linkages/DgLinkageKinds.h"

class OdDgFillColorLinkageImpl : public OdDgTypedLinkage<OdDgFillColorLinkage>
{
public:
  static OdSmartPtr<OdDgFillColorLinkageImpl> createObject();
  OdUInt32 getFillColor() const { return m_color; }
  void setFillColor(OdUInt32 color) { m_color = color; }

protected:
  void readTyped(OdByteReader& r) override;
  void writeTyped(OdDgLinkageBytes& out) const override;

private:
  OdUInt32 m_color = 0;
};

class OdDgTransparencyLinkageImpl : public OdDgTypedLinkage<OdDgTransparencyLinkage>
{
public:
  static OdSmartPtr<OdDgTransparencyLinkageImpl> createObject();
  double getTransparency() const { return m_transparency; }
  void setTransparency(double t) { m_transparency = t; }

protected:
  void readTyped(OdByteReader& r) override;
  void writeTyped(OdDgLinkageBytes& out) const override;

private:
  double m_transparency = 0.0;
};

class OdDgInternalMaterialLinkageImpl : public OdDgTypedLinkage<OdDgInternalMaterialLinkage>
{
public:
  static OdSmartPtr<OdDgInternalMaterialLinkageImpl> createObject();
  OdUInt64 getMaterialId() const { return m_id; }
  void setMaterialId(OdUInt64 id) { m_id = id; }
  // 0 and 1 for kind words 12 and 13, 2 for any other.
  OdUInt32 getMaterialMode() const { return m_kind == 12 ? 0 : (m_kind == 13 ? 1 : 2); }
  // 0 and 1 store kind words 12 and 13, any other mode 14.
  void setMaterialMode(OdUInt32 mode) { m_kind = mode == 0 ? 12 : (mode == 1 ? 13 : 14); }

protected:
  void readTyped(OdByteReader& r) override;
  void writeTyped(OdDgLinkageBytes& out) const override;

private:
  OdUInt64 m_id = 0;
  OdUInt16 m_kind = 14;
};

class OdDgDisplayStyleLinkageImpl : public OdDgTypedLinkage<OdDgDisplayStyleLinkage>
{
public:
  static OdSmartPtr<OdDgDisplayStyleLinkageImpl> createObject();
  OdInt32 getDisplayStyleId() const { return m_id; }
  void setDisplayStyleId(OdInt32 id) { m_id = id; }

protected:
  // The second word and the extra value go back as read.
  void readTyped(OdByteReader& r) override;
  void writeTyped(OdDgLinkageBytes& out) const override;

private:
  OdUInt16 m_second = 1;
  OdInt32 m_id = 0;
  OdUInt32 m_extra = 0;
};

class OdDgGradientFillLinkageImpl : public OdDgTypedLinkage<OdDgGradientFillLinkage>
{
public:
  static OdSmartPtr<OdDgGradientFillLinkageImpl> createObject();
  // The gradient as a whole (its shift is reached only this way).
  OdDgGradientFill getGradient() const { return m_gradient; }
  void setGradient(const OdDgGradientFill& gradient) { m_gradient = gradient; }
  double getAngle() const { return m_gradient.getAngle(); }
  void setAngle(double angle) { m_gradient.setAngle(angle); }
  double getWhiteIntensity() const { return m_gradient.getWhiteIntensity(); }
  void setWhiteIntensity(double value) { m_gradient.setWhiteIntensity(value); }
  OdDgGradientFill::OdDgGradientType getType() const { return m_gradient.getType(); }
  void setType(OdInt32 type) { m_gradient.setType(type); }
  bool getInvertFlag() const { return m_gradient.getInvertFlag(); }
  void setInvertFlag(bool on) { m_gradient.setInvertFlag(on); }
  bool getOutlineFlag() const { return m_gradient.getOutlineFlag(); }
  void setOutlineFlag(bool on) { m_gradient.setOutlineFlag(on); }
  OdUInt16 getKeyCount() const { return m_gradient.getKeyCount(); }
  // OdError(eInvalidIndex) past the last key.
  OdDgGradientKey getKey(OdUInt32 index) const { return m_gradient.getKey(index); }
  bool setKeyColor(OdUInt32 index, OdUInt32 color) { return m_gradient.setKeyColor(index, color); }
  bool addKey(const OdDgGradientKey& key) { return m_gradient.addKey(key); }
  bool removeKey(OdUInt32 index) { return m_gradient.removeKey(index); }

protected:
  // Keys are completed to run from 0 to 1 (the fill's own reading).
  void readTyped(OdByteReader& r) override;
  void writeTyped(OdDgLinkageBytes& out) const override;

private:
  OdDgGradientFill m_gradient;
};

// The creator of id 0x41: the kind by its words. Linkages too short or
// malformed for their kind, and kinds without fields here, become objects
// of the family's class that keep their bytes; null (a proxy) only below
// the kind word.
OdDgAttributeLinkagePtr odDgCreateFillFamilyLinkage(OdUInt16 id, const OdUInt8* bytes, std::size_t size);
