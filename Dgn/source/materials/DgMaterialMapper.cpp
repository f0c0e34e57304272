/*
 * Places a material's image on geometry, either as texture coordinates for a face or as a mapper
 * lent through the caller's OdDgMapperScope. odDgComputeMaterialMapper refines the mapper already
 * current in the traits, using the face's normal and first edge or a given frame.
 * odDgLendMaterialMapper instead asks the traits' material for a complete mapper, positioned by a
 * placement such as the last two functions build.
 */
#include "materials/DgMaterialMapper.h"

#include <algorithm>
#include <cmath>

#include "database/DgDatabase.h"
#include "elements/DgMaterialLookup.h"
#include "elements/DgOwnRecordElements.h"
#include "elements/DgRecordOnlyElements.h"
#include "linkages/DgGeometryUtils.h"
#include "materials/DgMaterialMapperData.h"
#include "OdError.h"
#include "OdGeTol.h"
#include "OdGiDrawable.h"
#include "OdGiGeometry.h"

namespace
{
// Starts inverted, so the first vertex added sets both ends of each range.
struct Range
{
  double uMin = 1e20, uMax = -1e20, wMin = 1e20, wMax = -1e20;
  void add(double u, double w)
  {
    uMin = std::min(uMin, u);
    uMax = std::max(uMax, u);
    wMin = std::min(wMin, w);
    wMax = std::max(wMax, w);
  }
};

// The vertex projected on the axes; a vertex at the world origin gives
// 0, 0 whatever the axes hold.
void project(const OdGePoint3d& p, const OdGeVector3d& x, const OdGeVector3d& y, double& u, double& w)
{
  const OdGeVector3d v = p.asVector();
  if (v.length() <= 1e-10)
  {
    u = w = 0.0;
    return;
  }
  u = v.dotProduct(x);
  w = v.dotProduct(y);
}

const OdGePoint3d& second(const std::vector<OdGePoint3d>& vertices)
{
  if (vertices.size() < 2)
    throw OdError(eInvalidIndex);
  return vertices[1];
}
} // namespace

// Picks the image that places the material: the diffuse map if it names a file, else the bump map.
// On false, data is left untouched.
bool odDgMaterialImageMapperData(const OdDgElementId& materialId, OdDgMaterialMapperData& data)
{
  if (materialId.isNull() || materialId.isErased())
    return false;
  const OdDgElementPtr element = materialId.openObject();
  if (element.isNull() || element->isKindOf(OdDgWhiteMaterial::desc()))
    return false;
  const OdDgMaterialTableRecord* material = dynamic_cast<const OdDgMaterialTableRecord*>(element.get());
  if (!material)
    return false;
  OdGiMaterialColor colour;
  OdDgMaterialMapperData diffuse, bump;
  material->getDiffuse(colour, diffuse, false);
  material->getBump(bump, false);
  if (!diffuse.sourceFileName().isEmpty())
    data = diffuse;
  else if (!bump.sourceFileName().isEmpty())
    data = bump;
  else
    return false;
  return true;
}

// Returns true only when coordinates were appended to texCoords. False does not mean that nothing
// happened: cubic, spherical, drape and uncapped cylindrical mappings lend a mapper and still
// return false. The early exits change neither texCoords nor lend.
bool odDgComputeMaterialMapper(const OdDgElementId* materialId, const std::vector<OdGePoint3d>& vertices,
                               int regenType, OdGiSubEntityTraits& traits, OdDgMapperScope& lend,
                               bool mapperAllowed, bool coordinatesAllowed, std::vector<OdGePoint3d>& texCoords,
                               const OdDgMaterialMapperFrame* frame)
{
  if (!materialId || materialId->isNull() || regenType == kOdGiStandardDisplay || regenType == kOdGiForExplode ||
      regenType == kOdGiForExtents)
    return false;
  const OdGiMapper* current = traits.mapper();
  if (!current)
    return false;
  const OdGeMatrix3d transform = current->transform();
  const OdGeVector3d t = transform.translation();
  const double s = odDgMapperDivisor(transform.scale());

  OdDgMaterialMapperData data;
  if (!odDgMaterialImageMapperData(*materialId, data))
    return false;
  const OdDgMaterialMapperData* chosen = &data;

  OdInt32 k = chosen->getMapping();
  if (k == OdDgMaterialMapping::kElevationDrape)
    return false;
  // These two mappings are expressed through coordinates, so there is nothing to produce when the
  // caller does not take any.
  if (!coordinatesAllowed && (k == OdDgMaterialMapping::kParametric || k == OdDgMaterialMapping::kPlanar))
    return false;

  OdGeVector3d n = computePointListNormal(vertices, true, 1e-5, 0.01);
  // The face's reference: its first two vertices, or the frame given.
  const OdGeVector3d from = frame ? frame->origin.asVector() : OdGeVector3d();
  // Calls second() only for its size check, so fewer than two vertices throw eInvalidIndex before
  // vertices[0] is read.
  auto p0 = [&]() -> OdGePoint3d {
    if (frame)
      return frame->origin;
    second(vertices);
    return vertices[0];
  };
  auto p1 = [&]() -> OdGePoint3d { return frame ? frame->origin + frame->uAxis : second(vertices); };
  auto measure = [&](const OdGePoint3d& p, const OdGeVector3d& ax, const OdGeVector3d& ay, double& u, double& w) {
    project(p - from, ax, ay, u, w);
  };
  OdGeVector3d x = OdGeVector3d::kXAxis, y = OdGeVector3d::kYAxis;
  OdGePoint3d origin;
  bool fromCap = false;
  if (k == OdDgMaterialMapping::kCylindrical && coordinatesAllowed && chosen->isCylindricalCapped())
  {
    // A face square to the cylinder's axis is a cap: it lies flat in its
    // own plane, mapped as a parametric face.
    const OdGeVector3d axis = transform * OdGeVector3d::kZAxis;
    if (mapperAllowed || axis.isParallelTo(n, OdGeTol(0.01, 0.01)))
    {
      // Changing k sends the face through the parametric case and its scaling below; fromCap
      // remembers that a mapper has to be set up as well.
      k = OdDgMaterialMapping::kParametric;
      fromCap = true;
    }
  }

  // texCoords may already hold entries from the caller; only those from this index on are scaled
  // below.
  const std::size_t first = texCoords.size();
  bool coordinates = false, setMapper = false, shiftOrigin = false;
  Range range;
  switch (k)
  {
  case OdDgMaterialMapping::kParametric:
  {
    // For a first edge from (0,0,0) to (2,0,0) and a normal of +Z, x is (1,0,0) and y is (0,1,0).
    // The range is needed in both scale modes, since the scaling below shifts by it.
    x = odDgMapperUnit(p1() - p0(), OdGeVector3d::kXAxis);
    y = n.crossProduct(x);
    for (const OdGePoint3d& p : vertices)
    {
      double u, w;
      measure(p, x, y, u, w);
      texCoords.push_back(OdGePoint3d(u, w, 0.0));
      range.add(u, w);
    }
    coordinates = true;
    if (fromCap)
    {
      // The coordinates are finished by now, so these reversed axes affect only the mapper. The
      // range keeps the values measured on the earlier axes.
      n = -n;
      x = odDgMapperUnit(p0() - p1(), OdGeVector3d::kXAxis);
      y = x.crossProduct(n);
      setMapper = true;
    }
    break;
  }
  case OdDgMaterialMapping::kPlanar:
    x = -n.perpVector();
    y = n.crossProduct(x);
    for (const OdGePoint3d& p : vertices)
    {
      double u, w;
      measure(p, x, y, u, w);
      texCoords.push_back(OdGePoint3d(u, w, 0.0));
    }
    coordinates = true;
    break;
  case OdDgMaterialMapping::kDirectionalDrape:
  case OdDgMaterialMapping::kCubic:
  case OdDgMaterialMapping::kSpherical:
    if (!mapperAllowed)
      return false;
    x = odDgMapperUnit(p0() - p1(), OdGeVector3d::kXAxis);
    y = x.crossProduct(n);
    setMapper = true;
    shiftOrigin = k != OdDgMaterialMapping::kSpherical;
    // With t subtracted again below, this puts the cube's corner half a unit back along x and y.
    // Relative scaling replaces it with the corner of the measured range.
    if (k == OdDgMaterialMapping::kCubic)
      origin = OdGePoint3d::kOrigin + t - 0.5 * x - 0.5 * y;
    break;
  case OdDgMaterialMapping::kCylindrical:
    if (!mapperAllowed)
      return false;
    n = -n;
    x = odDgMapperUnit(p0() - p1(), OdGeVector3d::kXAxis);
    y = x.crossProduct(n);
    setMapper = true;
    break;
  default: return false;
  }

  double sizeU = s, sizeW = s;
  if (chosen->getScaleMode() == OdDgMaterialMapping::kRelative)
  {
    // The parametric case has already filled the range; the others measure it here on their final
    // axes.
    if (k != OdDgMaterialMapping::kParametric)
    {
      range = Range();
      for (const OdGePoint3d& p : vertices)
      {
        double u, w;
        measure(p, x, y, u, w);
        range.add(u, w);
      }
      if (k == OdDgMaterialMapping::kDirectionalDrape || k == OdDgMaterialMapping::kCubic)
      {
        origin = OdGePoint3d::kOrigin + from + range.uMin * x + range.wMin * y;
        shiftOrigin = true;
      }
    }
    sizeU = range.uMax - range.uMin;
    sizeW = range.wMax - range.wMin;
  }
  sizeU = odDgMapperDivisor(sizeU);
  sizeW = odDgMapperDivisor(sizeW);

  if (coordinates)
    for (std::size_t i = first; i < texCoords.size(); ++i)
    {
      OdGePoint3d& c = texCoords[i];
      // The smallest u goes to 0 and the largest w to 1. With w running from 0 to 2, a sizeW of 2
      // gives 0 to 1, while a sizeW of 1 gives -1 to 1.
      if (k == OdDgMaterialMapping::kParametric)
        c.set((c.x - range.uMin) / sizeU, 1.0 - (range.wMax - c.y) / sizeW, 0.0);
      else
        c.set(c.x / sizeU, c.y / sizeW, 0.0);
    }

  if (mapperAllowed && setMapper)
  {
    OdGiMapper fitted = *current;
    // t is taken off because transform, applied after system, adds it again.
    const OdGePoint3d at = shiftOrigin ? origin - t : OdGePoint3d::kOrigin;
    OdGeMatrix3d system;
    if (chosen->getScaleMode() == OdDgMaterialMapping::kRelative)
    {
      // The larger extent scales both axes, which keeps the image's proportions: sizes 4 and 2
      // scale x and y by 4.
      const double m = std::max(sizeU, sizeW);
      system.setCoordSystem(at, m * x, m * y, s * n);
      fitted.setAutoTransform(0);
    }
    else
      system.setCoordSystem(at, x, y, n);
    fitted.setTransform(transform * system);
    lend.set(fitted);
  }
  return coordinates;
}

bool odDgLendMaterialMapper(const OdDgElement& element, OdGiWorldDraw& draw, double unitFactor,
                            const OdDgMaterialMapperPlacement& placement, OdDgMapperScope& lend, OdInt32* mapping,
                            bool inWireframe)
{
  OdDgElementPtr held;
  const OdDgMaterialTableRecord* material =
      odDgMappedMaterial(draw.subEntityTraits(), draw.regenType(), held, inWireframe);
  if (!material)
    return false;
  // An element without a root model falls back to the database's active model; if that is null
  // too, getMapper receives a null model.
  OdDgElementId modelId = element.getRootModelId();
  if (modelId.isNull() && element.database())
    modelId = element.database()->getActiveModelId();
  const OdDgElementPtr opened = modelId.isNull() ? OdDgElementPtr() : modelId.openObject();
  // An id that opens to something other than a model is a broken owner
  // chain, not a drawing without a model.
  const OdDgModel* model = dynamic_cast<const OdDgModel*>(opened.get());
  if (!opened.isNull() && !model)
    throw OdError(eNotThatKindOfClass);
  OdGiMapper mapper;
  if (!material->getMapper(model, mapper, unitFactor, placement))
    return false;
  lend.set(mapper);
  if (mapping)
  {
    // The map that placed it, as getMapper chooses: the pattern map that
    // draws an image, else the bump map.
    OdDgMaterialPatternPtr map = material->getPatternMap();
    if (map.isNull() || !map->hasImage())
      map = material->getBumpMap();
    *mapping = map.isNull() ? OdDgMaterialMapping::kParametric : map->getMapping();
  }
  return true;
}

// Builds unit axes with x cross y equal to n, keeping x as close to world X as the plane allows. A
// normal along X starts from world Y instead: (1,0,0) gives x (0,0,-1) and y (0,1,0). A zero
// normal counts as +Z.
OdDgMaterialMapperPlacement odDgPlacementFacing(const OdGeVector3d& normal, const OdGePoint3d& at)
{
  const OdGeVector3d n = normal.isZeroLength() ? OdGeVector3d::kZAxis : normal.normal();
  OdGeVector3d x = OdGeVector3d::kXAxis, y = OdGeVector3d::kYAxis;
  if (x.isParallelTo(n))
  {
    x = y.crossProduct(n).normal();
    y = n.crossProduct(x).normal();
  }
  else
  {
    y = n.crossProduct(x).normal();
    x = y.crossProduct(n).normal();
  }
  return OdDgMaterialMapperPlacement{at, at, x, y, n};
}

OdDgMaterialMapperPlacement odDgFacePlacement(const std::vector<OdGePoint3d>& points, const OdGePoint3d& at)
{
  // Fewer than three points span no plane, so they face +Z.
  return odDgPlacementFacing(
      points.size() >= 3 ? computePointListNormal(points, true, 1e-5, 0.01) : OdGeVector3d::kZAxis, at);
}
