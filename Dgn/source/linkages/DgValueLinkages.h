// Linkages of a few values: the thickness of an element (id 0x56D4), the
// infinite-line mode of a line (id 0x56E9) and the path of element ids
// that leads to a reference attachment (id 0x56F1).
#pragma once

#include "DgLinkageKinds.h"

class OdDgThicknessLinkageImpl : public OdDgTypedLinkage<OdDgThicknessLinkage>
{
public:
  static OdSmartPtr<OdDgThicknessLinkageImpl> createObject();
  static OdSmartPtr<OdDgThicknessLinkageImpl> cast(const OdRxObject* o);

  double getThickness() const { return m_thickness; }
  void setThickness(double thickness) { m_thickness = thickness; }

protected:
  // A word the reader skips (written as zero), then the thickness; an
  // infinite or not-a-number value reads as 0.0.
  void readTyped(OdByteReader& r) override;
  void writeTyped(OdDgLinkageBytes& out) const override;

private:
  double m_thickness = 0.0;
};

class OdDgInfiniteLineLinkageImpl : public OdDgTypedLinkage<OdDgInfiniteLineLinkage>
{
public:
  static OdSmartPtr<OdDgInfiniteLineLinkageImpl> createObject();
  static OdSmartPtr<OdDgInfiniteLineLinkageImpl> cast(const OdRxObject* o);

  // Stored unchecked.
  OdInt32 getMode() const { return m_mode; }
  void setMode(OdInt32 mode) { m_mode = mode; }

protected:
  void readTyped(OdByteReader& r) override;
  void writeTyped(OdDgLinkageBytes& out) const override;

private:
  OdInt32 m_mode = 3;
};

class OdDgReferenceAttachPathLinkageImpl : public OdDgTypedLinkage<OdDgReferenceAttachPathLinkage>
{
public:
  static OdSmartPtr<OdDgReferenceAttachPathLinkageImpl> createObject();
  static OdSmartPtr<OdDgReferenceAttachPathLinkageImpl> cast(const OdRxObject* o);

  OdInt32 getFirstValue() const { return m_first; }
  void setFirstValue(OdInt32 v) { m_first = v; }
  OdInt32 getSecondValue() const { return m_second; }
  void setSecondValue(OdInt32 v) { m_second = v; }

  OdUInt32 getCount() const { return static_cast<OdUInt32>(m_path.size()); }
  // 0 (the null id) for an index out of range.
  OdUInt64 getId(OdUInt32 index) const { return index < m_path.size() ? m_path[index] : 0; }
  // Out-of-range indices change nothing.
  void setId(OdUInt64 id, OdUInt32 index);
  void removeId(OdUInt32 index);
  void addId(OdUInt64 id) { m_path.push_back(id); }

protected:
  void readTyped(OdByteReader& r) override;
  void writeTyped(OdDgLinkageBytes& out) const override;

private:
  OdInt32 m_first = 0;
  OdInt32 m_second = 1;
  std::vector<OdUInt64> m_path;
};

// The creator of id 0x56F1: a linkage too short for its path gives null, so
// that the factory keeps it as a proxy with all its bytes.
OdDgAttributeLinkagePtr odDgCreateReferenceAttachPath(OdUInt16 id, const OdUInt8* bytes, std::size_t size);
