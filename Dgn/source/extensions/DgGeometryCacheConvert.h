// The elements a geometry cache stands for: the cache's actions replayed
// once into ordinary elements, gathered under one 3D cell named
// "GraphicsCache". The walk carries the symbology the traits actions set
// and the transforms the push, pop and origin-and-rotation actions set;
// an origin-and-rotation action places the cache of another element (the
// first element a dependency linkage of the element names that has a
// cache), its level fixed to the one in force.
//
// Converted: hatch patterns (on the element made before them), cones,
// slabs, spheres and tori (surfaces and solids of profiles and rules),
// begin-solid, extrusion and revolution groups (the same, from the curves
// of the group),
// meshes (face-loop meshes), B-spline surfaces with their boundaries, complex strings and shapes, regions with holes, B-spline curves (closed ones filled), arcs and ellipses (2D ones flat at z 0 with their depth as
// display priority), texts (3D texts with the symbology in force, their
// decorations and background completed from it), polylines and polygons (2D ones flat at z 0 with their depth
// as display priority), B-rep bodies (a cell named "Smart Solid" or
// "Smart Surface" with the body's B-rep linkage, placement and the body
// bytes in its store components), set-traits, by-level-or-gradient and level sections. Actions of
// other kinds, and actions whose payload did not read, are passed over.
#pragma once

#include <vector>

#include "elements/DgElement.h"
#include "extensions/DgGeometryCacheActions.h"
#include "elements/DgGradientFill.h"
#include "OdGeMatrix3d.h"
#include "OdGiDgLinetypeModifiers.h"

class OdDgCellHeader3d;

class OdDgConvertDgnCacheToDgElementsTool
{
public:
  OdDgConvertDgnCacheToDgElementsTool() = default;
  virtual ~OdDgConvertDgnCacheToDgElementsTool() = default;

  // The scale the element's own actions were scaled by, for the actions of
  // the caches it refers to.
  void setCacheScale(double scale) { m_cacheScale = scale; }
  // The element whose cache is converted (its database, level, colour,
  // weight, line style and class start the symbology), the cache version
  // (bit 0x100: the newer writers' rules), the actions and the model the
  // elements are for.
  void setSourceElement(const OdDgElementPtr& element, OdUInt16 cacheVersion,
                        const std::vector<OdDgGeometryCacheActionPtr>& actions, const OdDgElementId& modelId);
  // Replays the actions into a new cell; OdError(eNotInitializedYet) while
  // the element classes are not registered.
  OdSmartPtr<OdDgCellHeader3d> createCell();

private:
  void processAction(const OdDgGeometryCacheAction& action);
  void walk();
  const OdDgGeometryCacheAction* currentAction() const;
  const OdDgGeometryCacheAction* nextAction();
  OdUInt32 typeAt(std::size_t index) const;
  void processGroup(bool toHole);
  void pushOwner(const OdDgElementPtr& owner);
  void popOwner();
  // Begin complex string (20) and begin complex (21) up to their end (22);
  // a complex group with hole marks (23) is a region cell of boundaries.
  void convertComplexString();
  void convertComplexGroup();
  void convertBoundary(bool hole);
  void applyTraits(OdDgElement& element) const;
  void applyFill(OdDgElement& element) const;
  void applyTransform(OdDgElement& element) const;
  void addToOwner(OdDgElement& element);
  void convertPolyline(const std::vector<OdGePoint3d>& points, bool twoD, double depth);
  void convertPolygon(const std::vector<OdGePoint3d>& points, bool filled, bool twoD, double depth);
  // 2D conics pass their depth, the display priority of what they make.
  void convertArc(const OdGePoint3d& center, const OdGeQuaternion& rotation, double primary, double secondary,
                  double start, double sweep, const double* depth);
  void convertEllipse(const OdGePoint3d& center, const OdGeQuaternion& rotation, double primary, double secondary,
                      const double* depth);
  void convertBSplineCurve(const OdDgBSplineCurve3dGeometryCacheAction& action);
  void convertMesh(const OdDgMeshGeometryCacheAction& action);
  void convertBSplineSurface(const OdDgBSplineSurfaceGeometryCacheAction& action);
  void convertCone(const OdDgConeGeometryCacheAction& action);
  // Slabs, spheres and tori become surfaces or solids of boundary and rule
  // elements (a solid when capped; a sphere is always a surface).
  void convertSlab(const OdDgSlabSolidGeometryCacheAction& action);
  void convertSphere(const OdDgSphereGeometryCacheAction& action);
  void convertTorus(const OdDgTorusGeometryCacheAction& action);
  // A new surface or solid of `type` in the current owner, with the traits.
  OdDgElementPtr newBody(bool solid, OdUInt32 type);
  // Hands `part` to the body as a boundary (profile) or rule element,
  // moved by `frame` and by the transform in force; with `traits` it
  // takes the symbology first, a rule then class 4.
  void addBodyPart(const OdDgElementPtr& body, const OdDgElementPtr& part, bool rule, const OdGeMatrix3d& frame,
                   bool traits);
  // Begin solid (16), begin extrusion (17) and begin revolution (18): the
  // curves up to their end solid (19) are the profiles of a surface or
  // solid. A group that makes none (no profile, profiles that do not
  // match, no turn) is converted again action by action.
  void convertProfileGroup(const OdDgGeometryCacheAction& action);
  // The curves of the group into collector cells, one per closed complex
  // group for a begin solid (`split`), else one; the group's end stays
  // current.
  std::vector<OdDgElementPtr> collectProfiles(bool split);
  void convertHatchPattern(const OdDgHatchPatternGeometryCacheAction& action);
  // The element the current owner took last, when it is a graphics one.
  OdDgGraphicsElement* lastMade() const;
  void convertBrep(const OdDgBrepGeometryCacheAction& action);
  // The face materials the traits actions after the body at `bodyIndex`
  // give.
  std::vector<std::pair<OdUInt64, std::vector<OdUInt32>>> faceMaterialsAfter(std::size_t bodyIndex) const;
  void convertText(const OdDgTextGeometryCacheAction& action);
  void setTraits(const OdDgSetTraitsDataGeometryCacheAction& action);
  void setByLevel(const OdDgByLevelOrGradientDataGeometryCacheAction& action);
  void placeReferencedCache(const OdDgOriginAndRotationGeometryCacheAction& action);
  OdDgElementId findReferencedCacheElement(const OdDgElement& element) const;
  bool versioned() const { return (m_cacheVersion & 0x100) != 0; }
  bool filled() const { return m_fillMode == 1 || m_fillMode == 2; }

  OdDgDatabase* m_database = nullptr;
  OdDgElementId m_modelId;
  OdDgElementPtr m_source;
  OdUInt16 m_cacheVersion = 0;
  OdUInt32 m_sourceLevel = 0, m_sourceColor = 0, m_sourceWeight = 0;
  OdInt32 m_sourceStyle = 0;
  OdUInt32 m_elementClass = 0;
  OdDgElementId m_material;

  std::vector<OdDgGeometryCacheActionPtr> m_actions;
  std::size_t m_index = 0;
  std::vector<OdDgElementPtr> m_owners;
  std::vector<OdGeMatrix3d> m_transforms;
  OdGeMatrix3d m_transform;
  // While a swept group collects its profile: the curves stay where the
  // cache put them, the transform in force moves the finished body.
  bool m_transformSuspended = false;
  std::vector<OdDgElementId> m_referenced;

  OdUInt32 m_level = 0;
  OdUInt32 m_fillMode = 0;
  OdUInt32 m_color = 0;
  OdUInt32 m_fillColor = 0;
  OdUInt32 m_trueColor = 0;
  bool m_useTrueColor = false;
  bool m_fillColorSet = false;
  OdUInt32 m_weight = 0;
  OdInt32 m_style = 0;
  double m_lineStyleScale = 1.0;
  double m_cacheScale = 1.0;
  OdGiDgLinetypeModifiers m_modifiers;
  bool m_modifiersGiven = false;
  OdDgGradientFill m_gradient;
  bool m_gradientGiven = false;
  bool m_gradientFill = false;
  bool m_colorByLevel = false, m_styleByLevel = false, m_weightByLevel = false, m_fillColorByLevel = false;
  bool m_levelLocked = false;
};
