// A material record's maps as drawing takes them: the mapper data of its
// pattern and bump maps, the maps made back from mapper data, and the
// drawing mapper of the map that draws an image.
#include <cmath>

#include "database/DgDatabase.h"
#include "elements/DgElementHooks.h"
#include "elements/DgOwnRecordElements.h"
#include "elements/DgUnitDefinition.h"
#include "materials/DgMaterialFileSearch.h"
#include "materials/DgMaterialMapperData.h"
#include "OdGe.h"
#include "OdGeScale3d.h"

namespace
{
constexpr double kDegree = OdPI / 180.0;

// The two bits are passed in because u and v use different flags of the same word; with neither
// set the texture repeats.
OdInt32 tilingOf(OdInt32 dataFlags, OdInt32 mirrorBit, OdInt32 cropBit)
{
  if (dataFlags & mirrorBit)
    return OdDgMapperTiling::kMirror;
  return (dataFlags & cropBit) ? OdDgMapperTiling::kCrop : OdDgMapperTiling::kTile;
}

// A record outside a database still gets a search, with null services and a null database.
OdString textureFile(const OdDgMaterialTableRecord& record, const OdString& name)
{
  const OdDgDatabase* db = record.database();
  return findTextureFile(db ? db->appServices() : nullptr, db, name);
}

// A ratio that is zero or not finite would spoil the scale factors built from it in getMapper, so
// the fallback stands in.
double unitRatio(const UnitDefinition& unit, double fallback)
{
  const double ratio = unit.numerator / unit.denominator;
  return std::isfinite(ratio) && ratio != 0.0 ? ratio : fallback;
}
} // namespace

// Leaves `out` exactly as the caller passed it when the map is missing or switched off, so callers
// start from default data. Otherwise it builds a complete drawing map first and then copies it
// into `out` with the map's own switches.
void OdDgMaterialTableRecord::getMapperData(OdDgMaterialMapperData& out, bool patternMap, bool procedural) const
{
  const OdDgMaterialPatternPtr map = patternMap ? getPatternMap() : getBumpMap();
  if (map.isNull() || !map->isPatternOn())
    return;
  OdGiMaterialMap gi = odDgPlainMaterialMap();
  OdGiMapper mapper = gi.mapper();
  OdGePoint3d scale = map->getScale();
  OdGePoint2d offset = map->getOffset();
  double angle = map->getAngle();
  OdInt32 mapping = map->getMapping();
  // Three sources are told apart: a plain image file, a procedural texture defined by the map's
  // XML text, and a palette file with exactly two layers, which is drawn as an image unless
  // `procedural` asks for the texture.
  if (!procedural && !map->isPaletteFile())
  {
    gi.setSourceFileName(textureFile(*this, map->getFileName()));
    gi.setSource(OdGiMaterialMap::kFile);
  }
  else if (procedural || map->getLayerCount() != 2)
  {
    OdGiGenericTexturePtr texture = OdGiGenericTexture::createObject();
    texture->setDefinition(map->getXmlText());
    gi.setTexture(texture);
  }
  else if (const OdDgMaterialLayerPatternPtr layer = map->getLayer(0))
  {
    // A layered pattern file draws the image of its first layer, whose
    // type text carries the image name after a fixed 12-character prefix.
    if (layer->getLayerKind() == OdDgMaterialLayerPattern::kImage)
    {
      gi.setSourceFileName(textureFile(*this, layer->getLayerTypeName().mid(12)));
      gi.setSource(OdGiMaterialMap::kFile);
    }
    // From here the first layer's placement replaces the map's, even when that layer is not an
    // image and no file name was set.
    scale = layer->getScale();
    offset = layer->getOffset();
    angle = layer->getAngle();
    mapping = layer->getMapping();
    // Tiling lives in the layer's data flags: mirror wins over crop.
    const OdInt32 flags = layer->getLayerDataFlags();
    mapper.setUTiling(tilingOf(flags, OdDgMaterialLayerPattern::kTileMirrorU, OdDgMaterialLayerPattern::kTileDecalU));
    mapper.setVTiling(tilingOf(flags, OdDgMaterialLayerPattern::kTileMirrorV, OdDgMaterialLayerPattern::kTileDecalV));
  }
  gi.setBlendFactor(patternMap ? map->getWeight() : map->getBumpScale());
  // Records on the map which mapping its drawing uses, the layer's own for a layered file.
  // getMapper later picks origin and axes by this value, so its result can depend on this call.
  map->setDrawMapping(mapping);

  // The rightmost factor acts first: shift, turn, then divide by the size. The shift is multiplied
  // by the size beforehand so that an offset counts in repeats: size (2, 4) and offset (0.5, 0.25)
  // shift by (1, -1), which the division turns back into (0.5, -0.25) at angle 0.
  const double sx = odDgMapperDivisor(scale.x), sy = odDgMapperDivisor(scale.y);
  OdGeVector3d shift(offset.x, offset.y, 0.0);
  if (mapping == OdDgMaterialMapping::kElevationDrape)
    shift = -shift;
  else
  {
    shift.x *= sx;
    shift.y *= -sy;
  }
  mapper.setTransform(OdGeMatrix3d::scaling(OdGeScale3d(1.0 / sx, 1.0 / sy, 1.0 / sy)) *
                      OdGeMatrix3d::rotation(-angle * kDegree, OdGeVector3d::kZAxis) *
                      OdGeMatrix3d::translation(shift));
  gi.setMapper(mapper);

  out.setFromGiMaterialMap(gi, false);
  out.setMapping(map->getMapping());
  out.setScaleMode(map->getScaleMode());
  out.setCylindricalCapped(map->getCylindricalCapped());
  out.setBackgroundTransparent(map->getBackgroundTransparent());
  out.setBumpInvert(map->getBumpInvert());
  // The direction is Z turned about Y first and X second; setMapperData undoes the turns in the
  // reverse order. Angles (0, 90, 0) give the X axis.
  const OdGePoint3d angles = map->getProjectionAngles();
  OdGeVector3d direction = OdGeVector3d::kZAxis;
  direction.rotateBy(angles.y * kDegree, OdGeVector3d::kYAxis);
  direction.rotateBy(angles.x * kDegree, OdGeVector3d::kXAxis);
  out.setProjectionDirection(direction);
  out.setProjectionRotation(angles.z * kDegree);
}

// Only data naming an image file changes the record; a procedural texture or an empty name leaves
// its maps alone. What the drawing map cannot express is taken from `data` directly.
void OdDgMaterialTableRecord::setMapperData(const OdDgMaterialMapperData& data, bool patternMap)
{
  OdGiMaterialMap gi;
  data.applyTo(gi);
  if (gi.source() != OdGiMaterialMap::kFile || gi.sourceFileName().isEmpty())
    return;
  const OdInt32 type = patternMap ? OdDgMaterialPattern::kPatternMap : OdDgMaterialPattern::kBumpMap;
  OdDgMaterialPatternPtr map = patternMap ? getPatternMap() : getBumpMap();
  // Only a map created here is switched on; an existing one keeps its on or off state.
  if (map.isNull())
  {
    map = OdDgMaterialPattern::createObject(type);
    map->setPatternOn(true);
    addMap(map);
  }
  map->setType(type);
  map->setFileName(gi.sourceFileName());
  if (patternMap)
  {
    map->setWeight(gi.blendFactor());
    map->setBackgroundTransparent(false);
  }
  else
  {
    map->setBumpScale(gi.blendFactor());
    map->setBumpInvert(false);
  }
  map->setCylindricalCapped(true);
  map->setLockSize(true);
  map->setUFlip(false);
  map->setFlip(false);
  map->setMapping(data.getMapping());
  map->setScaleMode(data.getScaleMode());
  map->setCylindricalCapped(data.isCylindricalCapped());
  map->setBackgroundTransparent(data.isBackgroundTransparent());
  map->setBumpInvert(data.isBumpInvert());

  // The transform scales texture space by the inverse of the map's size;
  // an axis of no length keeps the size the map has.
  const OdGeMatrix3d& transform = gi.mapper().transform();
  const double lx = transform.getCsXAxis().length(), ly = transform.getCsYAxis().length(),
               lz = transform.getCsZAxis().length();
  // The size stays locked only while u and v scale alike: axis lengths 0.5 and 0.5 keep the lock,
  // 0.5 and 0.25 release it.
  if (std::fabs(lx - ly) > 1e-10)
    map->setLockSize(false);
  const OdGePoint3d old = map->getScale();
  const auto inverse = [](double length, double kept) { return length > 1e-10 && std::isfinite(length) ? 1.0 / length : kept; };
  // An axis length of 0.25 is stored as size 4.
  map->setScale(OdGePoint3d(inverse(lx, old.x), inverse(ly, old.y), inverse(lz, old.z)));
  const OdGeVector3d translation = transform.translation();
  map->setOffset(OdGePoint2d(translation.x, translation.y));
  // The transform turns by minus the map's angle (degrees): the angle is
  // the x axis's turn from world X, negated.
  const OdGeVector3d x = transform.getCsXAxis();
  // For equal sizes and an angle of 30 the x axis points at -30 degrees, and the negation gives 30
  // again.
  map->setAngle(x.length() > 1e-10 ? -std::atan2(x.y, x.x) / kDegree : 0.0);

  // The drape direction as turns about X, then Y, that bring it onto Z.
  const auto reduced = [](double a) { return a > OdPI ? a - Od2PI : a; };
  OdGeVector3d direction = data.getProjectionDirection();
  const double a1 = reduced(std::atan2(direction.y, direction.z));
  // The first turn clears the y part, so the second angle can be read from x and z alone. For
  // direction (1, 0, 0) the turns are 0 and -90 degrees, stored negated as (0, 90).
  direction.rotateBy(a1, OdGeVector3d::kXAxis);
  const double a2 = reduced(std::atan2(-direction.x, direction.z));
  map->setProjectionAngles(OdGePoint3d(-a1 / kDegree, -a2 / kDegree, data.getProjectionRotation() / kDegree));
}

void OdDgMaterialTableRecord::getDiffuse(OdGiMaterialColor& colour, OdDgMaterialMapperData& mapper,
                                         bool procedural) const
{
  getDiffuse(colour);
  getMapperData(mapper, true, procedural);
}

void OdDgMaterialTableRecord::setDiffuse(const OdGiMaterialColor& colour, const OdDgMaterialMapperData& mapper)
{
  setDiffuse(colour);
  setMapperData(mapper, true);
}

void OdDgMaterialTableRecord::getBump(OdDgMaterialMapperData& mapper, bool procedural) const
{
  getMapperData(mapper, false, procedural);
}

void OdDgMaterialTableRecord::setBump(const OdDgMaterialMapperData& mapper, bool mapLink)
{
  setMapperData(mapper, false);
  // Looked up after setMapperData, so a bump map it has just created gets the link as well; with
  // no bump map there is nothing to link.
  if (const OdDgMaterialPatternPtr bump = getBumpMap())
    bump->setMapLink(mapLink);
}

namespace
{
void drawingChannels(const OdDgMaterialTableRecord& record, OdGiMaterialColor& diffuse, OdGiMaterialMap& diffuseMap,
                     OdGiMaterialMap& bumpMap)
{
  // Fresh data for each call: a map that is missing or off leaves the defaults, and applyTo then
  // writes a file source with blend 1 and an empty name over whatever the drawing map held.
  OdDgMaterialMapperData diffuseData, bumpData;
  record.getDiffuse(diffuse, diffuseData, false);
  record.getBump(bumpData, false);
  diffuseData.applyTo(diffuseMap);
  bumpData.applyTo(bumpMap);
}
} // namespace

void odDgRegisterMaterialDrawingHooks() { odDgElementHooks().materialDrawingChannels = &drawingChannels; }

bool OdDgMaterialTableRecord::getMapper(const OdDgModel* model, OdGiMapper& out, double unitFactor,
                                        const OdDgMaterialMapperPlacement& placement) const
{
  // The bump map is used only when the pattern map is absent or draws no image. On false, `out` is
  // unchanged.
  OdDgMaterialPatternPtr map = getPatternMap();
  if (map.isNull() || !map->hasImage())
    map = getBumpMap();
  if (map.isNull() || !map->hasImage())
    return false;

  // Both drapes fall through the switch and keep this plain planar projection.
  OdInt32 projection = OdDgMapperProjection::kPlanar;
  switch (map->getMapping())
  {
  case OdDgMaterialMapping::kParametric: projection = OdDgMapperProjection::kParametric; break;
  case OdDgMaterialMapping::kPlanar: projection = OdDgMapperProjection::kDgnPlanar; break;
  case OdDgMaterialMapping::kCubic: projection = OdDgMapperProjection::kBox; break;
  case OdDgMaterialMapping::kSpherical: projection = OdDgMapperProjection::kDgnSphere; break;
  case OdDgMaterialMapping::kCylindrical:
    projection = map->getCylindricalCapped() ? OdDgMapperProjection::kDgnCappedCylinder
                                             : OdDgMapperProjection::kDgnCylinder;
    break;
  default: break;
  }

  OdGePoint3d origin = placement.origin;
  OdGeVector3d x = placement.xAxis, y = placement.yAxis, z = placement.zAxis;
  // Axes follow the draw mapping, while the projection above follows the map's own mapping; the
  // two can differ for a layered file.
  switch (map->getDrawMapping())
  {
  case OdDgMaterialMapping::kPlanar:
    // A tilted plane gets axes of its own, level with the world; a plane
    // facing up or down keeps the element's axes about the world origin.
    if (std::fabs(std::fabs(z.z) - 1.0) > 1e-10 && z.length() > 1e-10)
    {
      // A normal of (1, 0, 0) gives x (0, -1, 0) and y (0, 0, -1). The normal itself is kept as z.
      x = odDgMapperUnit(z.crossProduct(OdGeVector3d::kZAxis), OdGeVector3d::kXAxis);
      y = odDgMapperUnit(z.crossProduct(x), OdGeVector3d::kYAxis);
    }
    else
      origin = OdGePoint3d::kOrigin;
    break;
  case OdDgMaterialMapping::kElevationDrape:
    origin = OdGePoint3d::kOrigin;
    x = OdGeVector3d::kXAxis;
    y = OdGeVector3d::kYAxis;
    z = OdGeVector3d::kZAxis;
    break;
  case OdDgMaterialMapping::kParametric: origin = placement.parametricOrigin; break;
  case OdDgMaterialMapping::kDirectionalDrape: origin = OdGePoint3d::kOrigin; break;
  default: break;
  }
  OdGeMatrix3d system;
  system.setCoordSystem(origin, x, y, z);

  if (map->getMapping() == OdDgMaterialMapping::kDirectionalDrape)
  {
    const OdGePoint3d s = map->getProjectionScale(), a = map->getProjectionAngles(),
                      o = map->getProjectionOffset();
    // Read from the right: the offset comes first, then the turns about Z, Y and X, then the
    // division by the scale, and last the placement.
    system *= OdGeMatrix3d::scaling(OdGeScale3d(1.0 / odDgMapperDivisor(s.x), 1.0 / odDgMapperDivisor(s.y), 1.0 / odDgMapperDivisor(s.z))) *
              OdGeMatrix3d::rotation(a.x * kDegree, OdGeVector3d::kXAxis) *
              OdGeMatrix3d::rotation(a.y * kDegree, OdGeVector3d::kYAxis) *
              OdGeMatrix3d::rotation(a.z * kDegree, OdGeVector3d::kZAxis) *
              OdGeMatrix3d::translation(OdGeVector3d(o.x, o.y, o.z));
  }

  const OdInt32 scaleMode = map->getScaleMode();
  out.setAutoTransform(scaleMode == OdDgMaterialMapping::kRelative ? 2 : 0);

  // Without a model the units count as 1 and 10, so a map sized in sub units gets the factor 0.1.
  const double master = model ? unitRatio(model->getMasterUnit(), 1.0) : 1.0;
  const double sub = model ? unitRatio(model->getSubUnit(), 10.0) : 10.0;
  double factor = 1.0;
  // Relative and master unit sizes keep the factor 1. With unitFactor and master both 1, feet give
  // 0.3048 and inches 0.0254.
  switch (scaleMode)
  {
  case OdDgMaterialMapping::kSubUnits: factor = master / sub; break;
  case OdDgMaterialMapping::kMeters: factor = unitFactor * master; break;
  case OdDgMaterialMapping::kMillimeters: factor = unitFactor * master / 1000.0; break;
  case OdDgMaterialMapping::kFeet: factor = unitFactor * master * 0.3048; break;
  case OdDgMaterialMapping::kInches: factor = unitFactor * master * 2.54 / 100.0; break;
  default: break;
  }
  // Multiplying on the right stretches the axes and leaves the origin in place. A factor of 0
  // would flatten the matrix, so it counts as 1.
  system *= OdGeMatrix3d::scaling(odDgMapperDivisor(factor));

  out.setProjection(projection);
  out.setTransform(system);
  return true;
}
