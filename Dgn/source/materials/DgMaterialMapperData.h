// How a material map is laid on what is drawn, as it travels between a
// material record and the drawing interface: the map's own mapping kind
// and switches beside one drawing map (source, blend, mapper, texture).
// The record fills it from its pattern or bump map and builds a map back
// from it (OdDgMaterialTableRecord::getMapperData / setMapperData).
#pragma once

#include <cmath>

#include "OdGeMatrix3d.h"
#include "OdGePoint3d.h"
#include "OdGeVector3d.h"
#include "OdGiMaterialTraits.h"

// The projections of a drawing mapper that materials use.
namespace OdDgMapperProjection
{
enum : OdInt32
{
  kPlanar = 1,
  kBox = 2,
  kCylinder = 3,
  kSphere = 4,
  kParametric = 50,
  kDgnPlanar = 51,
  kDgnCylinder = 52,
  kDgnCappedCylinder = 53,
  kDgnSphere = 54
};
} // namespace OdDgMapperProjection

// How a drawing mapper repeats its texture along u or v.
namespace OdDgMapperTiling
{
enum : OdInt32
{
  kTile = 1,
  kCrop = 2,
  kMirror = 4
};
} // namespace OdDgMapperTiling

class OdDgMaterialMapperData
{
public:
  OdDgMaterialMapperData() = default;

  // Into a drawing map: source, blend, the mapper and the texture.
  void applyTo(OdGiMaterialMap& map) const;
  // From a drawing map; with `deriveMapping` the mapping kind follows the
  // map's projection where it names one (planar, cylinder, sphere,
  // parametric), else it stays.
  void setFromGiMaterialMap(const OdGiMaterialMap& map, bool deriveMapping);

  OdInt32 getMapping() const { return m_mapping; }
  void setMapping(OdInt32 mapping) { m_mapping = mapping; }
  OdInt32 getScaleMode() const { return m_scaleMode; }
  void setScaleMode(OdInt32 mode) { m_scaleMode = mode; }
  bool isCylindricalCapped() const { return m_cylindricalCapped; }
  void setCylindricalCapped(bool on) { m_cylindricalCapped = on; }
  bool isBackgroundTransparent() const { return m_backgroundTransparent; }
  void setBackgroundTransparent(bool on) { m_backgroundTransparent = on; }
  bool isBumpInvert() const { return m_bumpInvert; }
  void setBumpInvert(bool on) { m_bumpInvert = on; }
  // The direction of a directional drape and its turn about it (radians).
  const OdGeVector3d& getProjectionDirection() const { return m_projectionDirection; }
  void setProjectionDirection(const OdGeVector3d& direction) { m_projectionDirection = direction; }
  double getProjectionRotation() const { return m_projectionRotation; }
  void setProjectionRotation(double radians) { m_projectionRotation = radians; }

  // The drawing map's own values.
  OdInt32 source() const { return m_source; }
  double blendFactor() const { return m_blendFactor; }
  const OdGiMapper& mapper() const { return m_mapper; }
  const OdString& sourceFileName() const { return m_sourceFileName; }
  const OdGiMaterialTexturePtr& texture() const { return m_texture; }

  // The capped switch counts only for a cylindrical mapping, the drape's
  // direction and turn only for a directional drape.
  bool operator==(const OdDgMaterialMapperData& other) const;
  bool operator!=(const OdDgMaterialMapperData& other) const { return !(*this == other); }

private:
  OdInt32 m_mapping = 0;
  OdInt32 m_scaleMode = 1;
  bool m_cylindricalCapped = false;
  bool m_backgroundTransparent = false;
  bool m_bumpInvert = false;
  double m_projectionRotation = 0.0;
  OdGeVector3d m_projectionDirection{0.0, 0.0, 1.0};
  OdInt32 m_source = OdGiMaterialMap::kFile;
  double m_blendFactor = 1.0;
  OdGiMapper m_mapper;
  OdString m_sourceFileName;
  OdGiMaterialTexturePtr m_texture;
};

// Where an element lies for its material's mapper: its origin, the origin
// a parametric mapping starts from, and its three axes.
struct OdDgMaterialMapperPlacement
{
  OdGePoint3d origin;
  OdGePoint3d parametricOrigin;
  OdGeVector3d xAxis = OdGeVector3d::kXAxis;
  OdGeVector3d yAxis = OdGeVector3d::kYAxis;
  OdGeVector3d zAxis = OdGeVector3d::kZAxis;
};

// Fills the material drawing channels of the element hooks
// (elements/DgElementHooks.h): a material's drawing traits take their
// diffuse and bump maps from the maps' mapper data. Called while the DGN
// module starts.
void odDgRegisterMaterialDrawingHooks();

// A size or scale a mapper divides by: stored maps often hold 0 (a
// projection scale of 0, 0, 0 is common), and a face may span nothing; such
// a value, or one that is not finite, counts as 1.
inline double odDgMapperDivisor(double value)
{
  return std::isfinite(value) && std::fabs(value) > 1e-10 ? value : 1.0;
}

// The unit vector along `v`, or `fallback` for a vector of no length.
inline OdGeVector3d odDgMapperUnit(const OdGeVector3d& v, const OdGeVector3d& fallback)
{
  const double length = v.length();
  return length > 1e-10 && std::isfinite(length) ? v / length : fallback;
}
