// The linkages that fill areas: the pattern linkage (0x7D28, one hatch
// pattern), the associative region linkage (0x56D8, the region's settings)
// and the seed point linkage (0x56DA, the region's seed points).
#pragma once

#include <vector>

#include "linkages/DgHatchPatternKinds.h"
#include "linkages/DgLinkageKinds.h"
#include "OdGePoint3d.h"

class OdDgPatternLinkageImpl : public OdDgTypedLinkage<OdDgPatternLinkage>
{
public:
  static OdSmartPtr<OdDgPatternLinkageImpl> createObject();
  static OdSmartPtr<OdDgPatternLinkageImpl> cast(const OdRxObject* o);

  // The pattern itself, shared: changes made through it reach the linkage.
  OdSmartPtr<OdDgHatchPattern> getHatchPattern() const { return m_pattern; }
  void setHatchPattern(const OdSmartPtr<OdDgHatchPattern>& pattern) { m_pattern = pattern; }

protected:
  void readTyped(OdByteReader& r) override;
  void writeTyped(OdDgLinkageBytes& out) const override;

private:
  OdSmartPtr<OdDgHatchPattern> m_pattern;
};

class OdDgAssocRegionLinkageImpl : public OdDgTypedLinkage<OdDgAssocRegionLinkage>
{
public:
  OdDgAssocRegionLinkageImpl() { m_header = OdDgAttributeLinkageHeader(OdDgLinkageHeader::kUserData, 0x56D8); }
  static OdSmartPtr<OdDgAssocRegionLinkageImpl> createObject();
  static OdSmartPtr<OdDgAssocRegionLinkageImpl> cast(const OdRxObject* o);

  // The whole header word goes over.
  void setHeader(const OdDgAttributeLinkageHeader& header) override;
  // Reads the raw form (header included); false when it is too short.
  bool setData(const OdUInt8* bytes, std::size_t size) { return setFromRawData(bytes, size); }

  // 0 to 4; stored unchecked.
  OdUInt32 getRegionType() const { return m_type; }
  void setRegionType(const OdUInt32& type) { m_type = type; }
  // 0 to 2; stored unchecked.
  OdUInt32 getOption() const { return m_option; }
  void setOption(const OdUInt32& option) { m_option = option; }
  bool getRegionFlag() const { return m_flag; }
  void setRegionFlag(bool on) { m_flag = on; }
  double getRegionValue() const { return m_value; }
  void setRegionValue(double v) { m_value = v; }

protected:
  void readTyped(OdByteReader& r) override;
  void writeTyped(OdDgLinkageBytes& out) const override;

private:
  OdUInt32 m_type = 0;
  OdUInt32 m_option = 0;
  bool m_flag = false;
  double m_value = 1.0;
};

class OdDgSeedPointsLinkageImpl : public OdDgTypedLinkage<OdDgSeedPointsLinkage>
{
public:
  static OdSmartPtr<OdDgSeedPointsLinkageImpl> createObject();
  static OdSmartPtr<OdDgSeedPointsLinkageImpl> cast(const OdRxObject* o);

  // A stored count may run past the points held by up to this many: the
  // missing ones read as (0, 0, 0). A larger count is malformed.
  static constexpr std::size_t kMissingPointsAllowed = 64;

  bool setData(const OdUInt8* bytes, std::size_t size) { return setFromRawData(bytes, size); }
  OdUInt32 getPointCount() const { return static_cast<OdUInt32>(m_points.size()); }
  // (0, 0, 0) for an index out of range.
  OdGePoint3d getPoint(OdUInt32 index) const;
  // Out-of-range indices change nothing.
  void setPoint(OdUInt32 index, const OdGePoint3d& p);
  void addPoint(const OdGePoint3d& p) { m_points.push_back(p); }
  void removePoint(OdUInt32 index);

protected:
  void readTyped(OdByteReader& r) override;
  void writeTyped(OdDgLinkageBytes& out) const override;

private:
  std::vector<OdGePoint3d> m_points;
};

// The creators of the three ids (raw bytes from the header on). A linkage
// too short for what it announces keeps its bytes under its registered
// class (odDgReadTypedLinkage); OdError(eNotInitializedYet) while that
// class is not registered.
OdDgAttributeLinkagePtr createPatternLinkage(OdUInt16 id, const OdUInt8* bytes, std::size_t size);
OdDgAttributeLinkagePtr createAssocRegionLinkage(OdUInt16 id, const OdUInt8* bytes, std::size_t size);
OdDgAttributeLinkagePtr createSeedPointsLinkage(OdUInt16 id, const OdUInt8* bytes, std::size_t size);
