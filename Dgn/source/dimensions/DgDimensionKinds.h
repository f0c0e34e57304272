// The simple dimension linkages (id 0x56DE, sub-types 0 to 4). After the
// header: the 16-bit sub-type and a 16-bit word (written 0), then per kind
// a presence word and the present values in bit order. A value's getter
// answers the stored value whatever its bit; its setter stores it and sets
// the bit.
#pragma once

#include "linkages/DgLinkageKinds.h"

template <class Kind, int SubType>
class OdDgDimensionKindImpl : public OdDgTypedLinkage<Kind>
{
public:
  OdUInt32 getSubType() const { return SubType; }

protected:
  // Reads the common head and checks the sub-type.
  void readHead(OdByteReader& r) const
  {
    if (r.readU16() != SubType)
      throw OdError(eInvalidInput);
    r.skip(2);
  }
  void writeHead(OdDgLinkageBytes& out) const
  {
    OdDgLinkageIo::putU16(out, static_cast<OdUInt16>(SubType));
    OdDgLinkageIo::putU16(out, 0);
  }
};

class OdDgDimensionOverallLinkageImpl : public OdDgDimensionKindImpl<OdDgDimensionOverallLinkage, 0>
{
public:
  OdDgDimensionOverallLinkageImpl();
  static OdSmartPtr<OdDgDimensionOverallLinkageImpl> createObject();
  static OdSmartPtr<OdDgDimensionOverallLinkageImpl> cast(const OdRxObject* o);

  bool hasValue0() const { return presence(0); }
  void setHasValue0(bool on) { setPresence(0, on); }
  bool hasValue1() const { return presence(1); }
  void setHasValue1(bool on) { setPresence(1, on); }
  bool hasValue2() const { return presence(2); }
  void setHasValue2(bool on) { setPresence(2, on); }
  bool hasValue3() const { return presence(3); }
  void setHasValue3(bool on) { setPresence(3, on); }
  bool hasValue4() const { return presence(4); }
  void setHasValue4(bool on) { setPresence(4, on); }
  OdUInt32 getPresenceFlags() const { return m_presence; }
  void setPresenceFlags(OdUInt32 f) { m_presence = f; }
  double getValue0() const { return m_v0; }
  void setValue0(double v);
  double getValue1() const { return m_v1; }
  void setValue1(double v);
  OdUInt16 getValue2() const { return m_v2; }
  void setValue2(OdUInt16 v);
  double getValue3() const { return m_v3; }
  // A value within 1e-10 of 0 clears bit 3 again.
  void setValue3(double v);
  double getValue4() const { return m_v4; }
  void setValue4(double v);
  // Takes every value the other holds (3, 1, 2, 4, 0 in turn) through the
  // setters; values it lacks stay as they are.
  void copyFrom(const OdDgDimensionOverallLinkageImpl* other);
  void copyFrom(const OdSmartPtr<OdDgDimensionOverallLinkageImpl>& other) { copyFrom(other.get()); }

protected:
  void readTyped(OdByteReader& r) override;
  void writeTyped(OdDgLinkageBytes& out) const override;

private:
  bool presence(int n) const { return (m_presence >> n) & 1u; }
  void setPresence(int n, bool on) { m_presence = on ? (m_presence | (1u << n)) : (m_presence & ~(1u << n)); }
  OdUInt32 m_presence = 0;
  double m_v0 = 1.0, m_v1 = 1.0;
  OdUInt16 m_v2 = 0;
  double m_v3 = 0.0, m_v4 = 1.0;
};

class OdDgDimensionSegmentLinkageImpl : public OdDgDimensionKindImpl<OdDgDimensionSegmentLinkage, 1>
{
public:
  static OdSmartPtr<OdDgDimensionSegmentLinkageImpl> createObject();
  static OdSmartPtr<OdDgDimensionSegmentLinkageImpl> cast(const OdRxObject* o);

  bool hasValue0() const { return presence(0); }
  void setHasValue0(bool on)
  {
    setPresence(0, on);
    m_rotationGiven = on;
  }
  bool hasValue1() const { return presence(1); }
  void setHasValue1(bool on) { setPresence(1, on); }
  OdUInt32 getPresenceFlags() const { return m_presence; }
  double getValue0() const { return m_v0; }
  void setValue0(double v)
  {
    m_v0 = v;
    m_presence |= 1u;
    m_rotationGiven = true;
  }
  // Value 0 is the segment's text rotation (radians), given when bit 0 of
  // the stored flag word is set (a new linkage: while value 0 is present).
  bool getUseTextRotation() const { return m_rotationGiven; }
  double getTextRotation() const { return m_v0; }
  OdInt32 getValue1() const { return m_v1; }
  void setValue1(OdInt32 v)
  {
    m_v1 = v;
    m_presence |= 2u;
  }

protected:
  void readTyped(OdByteReader& r) override;
  void writeTyped(OdDgLinkageBytes& out) const override;

private:
  bool presence(int n) const { return (m_presence >> n) & 1u; }
  void setPresence(int n, bool on) { m_presence = on ? (m_presence | (1u << n)) : (m_presence & ~(1u << n)); }
  OdUInt32 m_presence = 3;
  bool m_rotationGiven = true;
  double m_v0 = 0.0;
  OdInt32 m_v1 = 0;
};

class OdDgDimensionPointLinkageImpl : public OdDgDimensionKindImpl<OdDgDimensionPointLinkage, 2>
{
public:
  static OdSmartPtr<OdDgDimensionPointLinkageImpl> createObject();
  static OdSmartPtr<OdDgDimensionPointLinkageImpl> cast(const OdRxObject* o);

  bool hasValue1() const { return presence(1); }
  void setHasValue1(bool on) { setPresence(1, on); }
  bool hasValue2() const { return presence(2); }
  void setHasValue2(bool on) { setPresence(2, on); }
  bool hasValue3() const { return presence(3); }
  void setHasValue3(bool on) { setPresence(3, on); }
  bool hasValue4() const { return presence(4); }
  void setHasValue4(bool on) { setPresence(4, on); }
  OdUInt32 getPresenceFlags() const { return m_presence; }
  OdInt32 getValue1() const { return m_v[0]; }
  void setValue1(OdInt32 v) { storeValue(1, v); }
  OdInt32 getValue2() const { return m_v[1]; }
  void setValue2(OdInt32 v) { storeValue(2, v); }
  OdInt32 getValue3() const { return m_v[2]; }
  void setValue3(OdInt32 v) { storeValue(3, v); }
  double getValue4() const { return m_v4; }
  void setValue4(double v)
  {
    m_v4 = v;
    m_presence |= 0x10u;
  }

protected:
  void readTyped(OdByteReader& r) override;
  void writeTyped(OdDgLinkageBytes& out) const override;

private:
  bool presence(int n) const { return (m_presence >> n) & 1u; }
  void setPresence(int n, bool on) { m_presence = on ? (m_presence | (1u << n)) : (m_presence & ~(1u << n)); }
  void storeValue(int n, OdInt32 v)
  {
    m_v[n - 1] = v;
    m_presence |= 1u << n;
  }
  OdUInt32 m_presence = 0x1E;
  OdInt32 m_v[3] = {};
  double m_v4 = 0.0;
};

class OdDgDimensionSegmentFlagsLinkageImpl : public OdDgDimensionKindImpl<OdDgDimensionSegmentFlagsLinkage, 3>
{
public:
  static OdSmartPtr<OdDgDimensionSegmentFlagsLinkageImpl> createObject();
  static OdSmartPtr<OdDgDimensionSegmentFlagsLinkageImpl> cast(const OdRxObject* o);

  bool getFlag1() const { return (m_flags >> 1) & 1u; }
  void setFlag1(bool on) { storeFlag(1, on); }
  bool getFlag2() const { return (m_flags >> 2) & 1u; }
  void setFlag2(bool on) { storeFlag(2, on); }
  bool getFlag3() const { return (m_flags >> 3) & 1u; }
  void setFlag3(bool on) { storeFlag(3, on); }
  bool getFlag4() const { return (m_flags >> 4) & 1u; }
  void setFlag4(bool on) { storeFlag(4, on); }
  bool getFlag5() const { return (m_flags >> 5) & 1u; }
  void setFlag5(bool on) { storeFlag(5, on); }
  OdUInt32 getFlags() const { return m_flags; }

protected:
  void readTyped(OdByteReader& r) override;
  void writeTyped(OdDgLinkageBytes& out) const override;

private:
  void storeFlag(int n, bool on) { m_flags = on ? (m_flags | (1u << n)) : (m_flags & ~(1u << n)); }
  OdUInt32 m_flags = 0;
};

class OdDgDimensionRefValueLinkageImpl : public OdDgDimensionKindImpl<OdDgDimensionRefValueLinkage, 4>
{
public:
  static OdSmartPtr<OdDgDimensionRefValueLinkageImpl> createObject();
  static OdSmartPtr<OdDgDimensionRefValueLinkageImpl> cast(const OdRxObject* o);

  double getValue() const { return m_value; }
  void setValue(double v) { m_value = v; }

protected:
  void readTyped(OdByteReader& r) override;
  void writeTyped(OdDgLinkageBytes& out) const override;

private:
  double m_value = 0.0;
};

// The creator of id 0x56DE: the simple kinds here; text items and infos
// keep the registered class's reading; null (a proxy) above sub-type 6 or
// for malformed bytes.
OdDgAttributeLinkagePtr createDimensionLinkageFromRaw(OdUInt16 id, const OdUInt8* bytes, std::size_t size);
