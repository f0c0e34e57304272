// The record of a dimension element (type 33) in the state it has before a
// file or a program fills it. Every dimension kind starts from it; the kind
// then stamps its code and its default template.
//
// The fixed part keeps the order and widths of its stored form (the whole
// block starts zeroed); the rest lives in memory only. Points, options and
// cached linkage objects are held by reference; a new record holds none.
#pragma once

#include <array>
#include <memory>
#include <vector>

#include "DgDimOptions.h"
#include "OdGeMatrix3d.h"
#include "OdPlatformTypes.h"
#include "OdResult.h"
#include "OdRxObject.h"
#include "OdSmartPtr.h"

class CDGDimensionPoint;
class OdDgDimOptionProxyImpl;

// The fixed part, field by field as stored.
struct EDimensionFixedPart
{
  OdUInt64 dimStyleHandle;
  OdUInt32 textStyleEntryId;
  OdUInt32 preservedWord;
  double scaleFactor;
  OdUInt32 suppressed;
  OdUInt8 version;
  OdUInt8 dimensionType;
  OdUInt8 auxByte;
  OdUInt8 pointCount;
  OdUInt8 optionCount;
  OdUInt8 preservedByte;
  OdInt16 auxShort;
  OdUInt32 lineStyle;
  OdUInt32 lineWeight;
  OdUInt32 color;
  double textWidth;
  double textHeight;
  OdUInt32 textFontEntryId;
  OdUInt32 textColor;
  OdUInt32 textWeight;
  OdUInt32 textFlags;
  OdUInt16 accuracy;
  OdUInt32 textFormatFlags;
  OdInt16 preservedShort;
  double geometryDistances[9];
  OdUInt32 dimFlags;
  OdUInt32 templateFlags;
  // A quaternion (scalar first) for a 3D dimension, a 2x2 matrix in row
  // order for a 2D one.
  double storedRotation[4];
};

class EDimension
{
public:
  // The option kinds a record keeps an object for: codes 1 to 4 and 7 to 18.
  static constexpr std::size_t kKnownOptionKinds = 16;
  static constexpr OdUInt8 kCurrentVersion = 11;

  // Fixed part zero but for scale factor 1.0 and version 11; identity
  // rotations beside it; no points, options or cached objects.
  EDimension();
  virtual ~EDimension() = default;
  EDimension(const EDimension&) = default;
  EDimension& operator=(const EDimension&) = default;

  const EDimensionFixedPart& fixedPart() const { return m_fixed; }

  double getScaleFactor() const { return m_fixed.scaleFactor; }
  // eOk and the scale stored for a positive, finite value (the proxy cell
  // no longer matches); eInvalidInput, nothing changed, for zero, a
  // negative value, an infinity or NaN.
  OdResult setScaleFactor(double scale);

  OdUInt8 getVersion() const { return m_fixed.version; }
  OdUInt8 getDimensionType() const { return m_fixed.dimensionType; }
  // Kind codes 0 to 19 and 50 to 53; another code is refused with
  // eInvalidInput and nothing changes. The template stays as it was.
  OdResult setDimensionType(OdUInt32 code);
  // The template word every kind starts with, for the record's kind code.
  virtual void setDefaultTemplate();
  OdUInt32 getTemplateFlags() const { return m_fixed.templateFlags; }
  void setTemplateFlags(OdUInt32 flags) { m_fixed.templateFlags = flags; }

  // The stored size of the fixed part.
  static constexpr std::size_t kFixedPartSize = 200;
  // Takes the fixed part from its stored form (little-endian; a double
  // whose exponent bits are all zeros or all ones reads 0.0). False, and
  // nothing changed, when fewer than kFixedPartSize bytes are given.
  bool readFixedPart(const OdUInt8* bytes, std::size_t size);

  OdUInt8 getPointCount() const { return m_fixed.pointCount; }
  OdUInt8 getOptionCount() const { return m_fixed.optionCount; }
  const std::vector<std::shared_ptr<CDGDimensionPoint>>& points() const { return m_points; }
  const std::vector<std::shared_ptr<OdDgDimOptionProxyImpl>>& proxyOptions() const { return m_proxyOptions; }
  // The option objects held, of the known kinds.
  std::size_t knownOptionsHeld() const;

  // Rotation of a 3D dimension (w, x, y, z) and of a 2D one.
  const std::array<double, 4>& rotationQuaternion() const { return m_rotationQuaternion; }
  const OdGeMatrix3d& rotationMatrix() const { return m_rotationMatrix; }

  // Whether the proxy cell still matches the dimension's data; the setters
  // of the record clear it.
  bool isProxyCellValid() const { return m_proxyCellValid; }
  void setProxyCellValid(bool on) { m_proxyCellValid = on; }

  // The working state of drawing and exploding, with its defaults.
  OdUInt8 workingMode() const { return m_workingMode; }
  OdUInt8 workingFlag1() const { return m_workingFlag1; }
  OdUInt8 workingFlag2() const { return m_workingFlag2; }
  bool linkageFlag(int i) const { return i >= 0 && i < 3 && m_linkageFlags[i]; }

  // Set while the dimension is drawn for an explode, with the collector
  // it is drawn into (which the collector's owner keeps alive meanwhile).
  bool isExploding() const { return m_exploding; }
  void setExploding(bool on) { m_exploding = on; }
  OdRxObject* explodeCollector() const { return m_collector.get(); }
  void setExplodeCollector(OdRxObject* collector) { m_collector = collector; }

private:
  EDimensionFixedPart m_fixed{};
  std::array<double, 4> m_rotationQuaternion{{1.0, 0.0, 0.0, 0.0}};
  OdGeMatrix3d m_rotationMatrix;
  OdRxObjectPtr m_infoLinkage;
  OdRxObjectPtr m_overallLinkage;
  bool m_linkageFlags[3] = {true, false, false};
  std::vector<std::vector<OdRxObjectPtr>> m_textItems;
  std::vector<std::shared_ptr<CDGDimensionPoint>> m_points;
  std::vector<std::shared_ptr<OdDgDimOptionProxyImpl>> m_proxyOptions;
  std::array<OdSmartPtr<OdDgDimOption>, kKnownOptionKinds> m_options;
  std::vector<OdRxObjectPtr> m_measuredTexts;
  OdUInt8 m_workingMode = 0;
  OdUInt64 m_workingValue = 0;
  OdRxObjectPtr m_collector;
  bool m_exploding = false;
  bool m_proxyCellValid = false;
  OdUInt8 m_workingFlag1 = 0;
  OdUInt8 m_workingFlag2 = 1;
  OdUInt32 m_workingCount = 0;
  OdRxObjectPtr m_textStyle;
};
