// Texture placement for one face or vertex list drawn with a material:
// texture coordinates per vertex for the mappings that lie on the face
// (parametric, planar), or a mapper fitted to the face for those the
// renderer projects (directional drape, cubic, spherical, cylindrical).
#pragma once

#include <vector>

#include "database/DgElementId.h"
#include "OdGePoint3d.h"
#include "OdGeVector3d.h"

class OdGiSubEntityTraits;
class OdGiWorldDraw;
class OdDgElement;
class OdDgMapperScope;
class OdDgMaterialMapperData;
struct OdDgMaterialMapperPlacement;

// The mapper data a face drawn with the material is placed by: the
// pattern map's when it names an image file that is found, else the bump
// map's. False for no material, the white material, or neither map.
bool odDgMaterialImageMapperData(const OdDgElementId& materialId, OdDgMaterialMapperData& data);

// `materialId` is the material the traits name (null: none); `traits`
// carry the mapper the element's drawing set up, which every placement
// starts from. With `coordinatesAllowed` the face takes coordinates (one
// (u, v, 0) per vertex appended to `texCoords`); with `mapperAllowed` the
// fitted mapper is lent to the traits through `lend` (a scope over the same
// traits, which takes it back when it ends: the traits keep a pointer
// only). True exactly when coordinates were appended.
//
// False at once, nothing touched, for no material, the wireframe display,
// explode or extents (regeneration types 2, 5, 7), traits without a mapper,
// the white material, a material whose diffuse and bump maps name no image
// file, and an elevation drape. A face whose extent is nothing in u or v
// counts that extent as 1, so coordinates stay finite.
// OdError(eInvalidIndex) for fewer than two vertices where the mapping
// needs two.
//
// `frame`, when given, places the face instead of its first two vertices
// (for a face whose vertex list does not start where its outline does):
// coordinates are measured from its origin, and the U axis stands where
// the first edge would.
struct OdDgMaterialMapperFrame
{
  OdGePoint3d origin;
  OdGeVector3d uAxis;
};
bool odDgComputeMaterialMapper(const OdDgElementId* materialId, const std::vector<OdGePoint3d>& vertices,
                               int regenType, OdGiSubEntityTraits& traits, OdDgMapperScope& lend,
                               bool mapperAllowed, bool coordinatesAllowed, std::vector<OdGePoint3d>& texCoords,
                               const OdDgMaterialMapperFrame* frame = nullptr);

// The mapper the material the traits name gives `element` placed at
// `placement` (in the element's model, else the active one; `unitFactor`
// as the material record's getMapper takes it), lent to the traits through
// `lend`; `mapping` gets the mapping kind of the map that placed it. False,
// nothing lent, for a drawing that shows no textures (wireframe display,
// explode, extents), no material, or a material without a map on that
// draws an image. OdError(eNotThatKindOfClass) when the element's model id
// (or the active one) opens to something other than a model.
bool odDgLendMaterialMapper(const OdDgElement& element, OdGiWorldDraw& draw, double unitFactor,
                            const OdDgMaterialMapperPlacement& placement, OdDgMapperScope& lend,
                            OdInt32* mapping = nullptr, bool inWireframe = false);

// The placement of a flat face about `at` facing along `normal` (the Z
// axis for a zero normal): x level with the world X axis (world X turned
// into the face, or the Y axis's turn when the face stands across X).
OdDgMaterialMapperPlacement odDgPlacementFacing(const OdGeVector3d& normal, const OdGePoint3d& at);
// The same for the plane of `points` (the Z axis for fewer than three).
OdDgMaterialMapperPlacement odDgFacePlacement(const std::vector<OdGePoint3d>& points, const OdGePoint3d& at);
