/*
 * Carries a material's map settings into and out of a drawing map and compares two such sets.
 * Source, blend, mapper, file name and texture pass both ways as they are. The mapping kind and
 * the other switches are not written to the drawing map, so a round trip through one brings back
 * at most the mapping kind, derived from the projection.
 */
#include "materials/DgMaterialMapperData.h"

#include <cmath>

#include "elements/DgMaterialPattern.h"

void OdDgMaterialMapperData::applyTo(OdGiMaterialMap& map) const
{
  map.setSource(static_cast<OdGiMaterialMap::Source>(m_source));
  map.setBlendFactor(m_blendFactor);
  map.setMapper(m_mapper);
  map.setSourceFileName(m_sourceFileName);
  map.setTexture(m_texture);
}

void OdDgMaterialMapperData::setFromGiMaterialMap(const OdGiMaterialMap& map, bool deriveMapping)
{
  m_source = map.source();
  m_blendFactor = map.blendFactor();
  m_mapper = map.mapper();
  m_sourceFileName = map.sourceFileName();
  m_texture = map.texture();
  if (!deriveMapping)
    return;
  // Several projections fold into one kind. A capped cylinder becomes plain cylindrical here and
  // m_cylindricalCapped is not touched, so a caller that needs it sets it separately.
  switch (m_mapper.projection())
  {
  case OdDgMapperProjection::kPlanar:
  case OdDgMapperProjection::kDgnPlanar: m_mapping = OdDgMaterialMapping::kPlanar; break;
  case OdDgMapperProjection::kCylinder:
  case OdDgMapperProjection::kDgnCylinder:
  case OdDgMapperProjection::kDgnCappedCylinder: m_mapping = OdDgMaterialMapping::kCylindrical; break;
  case OdDgMapperProjection::kSphere:
  case OdDgMapperProjection::kDgnSphere: m_mapping = OdDgMaterialMapping::kSpherical; break;
  case OdDgMapperProjection::kParametric: m_mapping = OdDgMaterialMapping::kParametric; break;
  default: break;
  }
}

namespace
{
bool sameMapper(const OdGiMapper& a, const OdGiMapper& b)
{
  return a.projection() == b.projection() && a.uTiling() == b.uTiling() && a.vTiling() == b.vTiling() &&
         a.autoTransform() == b.autoTransform() && a.transform() == b.transform();
}

bool sameTexture(const OdGiMaterialTexturePtr& a, const OdGiMaterialTexturePtr& b)
{
  // Two missing textures are equal, a missing and a present one are not; past this test both
  // pointers can be dereferenced.
  if (a.isNull() || b.isNull())
    return a.isNull() && b.isNull();
  return a->isEqualTo(b.get());
}
} // namespace

bool OdDgMaterialMapperData::operator==(const OdDgMaterialMapperData& other) const
{
  if (m_mapping != other.m_mapping || m_scaleMode != other.m_scaleMode || m_source != other.m_source ||
      m_blendFactor != other.m_blendFactor || !sameMapper(m_mapper, other.m_mapper) ||
      m_sourceFileName != other.m_sourceFileName || !sameTexture(m_texture, other.m_texture) ||
      m_backgroundTransparent != other.m_backgroundTransparent || m_bumpInvert != other.m_bumpInvert)
    return false;
  if (m_mapping == OdDgMaterialMapping::kCylindrical)
    return m_cylindricalCapped == other.m_cylindricalCapped;
  // The turn is compared as a plain number, so 0 and a full turn count as different.
  if (m_mapping == OdDgMaterialMapping::kDirectionalDrape)
    return std::fabs(m_projectionRotation - other.m_projectionRotation) <= 1e-10 &&
           m_projectionDirection.isEqualTo(other.m_projectionDirection);
  return true;
}
