// Which material an element is drawn with: the view's display style may
// override it; otherwise the element's own (its kind-2 internal material),
// and failing that the material the material table assigns to its level
// and colour.
#pragma once

#include <cstddef>
#include <vector>

#include "database/DgElementId.h"
#include "OdGePoint3d.h"
#include "OdGiDrawable.h"

class OdDgElement;

// What the drawing side supplies: the display style's override, the
// material table's assignments and the colour services of the context and
// the database. Each answers "none" by default.
class OdDgMaterialSources
{
public:
  virtual ~OdDgMaterialSources() = default;
  // The display style's material; null when the view has none (or does
  // not support display styles).
  virtual OdDgElementId displayStyleMaterial() const { return OdDgElementId(); }
  virtual bool hasDisplayStyleOverride() const { return false; }
  // The assignment by level and colour index, or by level and true colour
  // (red in the low byte).
  virtual OdDgElementId assignedByIndex(const OdDgElementId& /*level*/, OdUInt32 /*index*/) const
  {
    return OdDgElementId();
  }
  virtual OdDgElementId assignedByTrueColor(const OdDgElementId& /*level*/, OdUInt32 /*rgb*/) const
  {
    return OdDgElementId();
  }
  // The context's mapping of a level's colour index.
  virtual OdUInt32 mapLevelColor(OdUInt32 index) const { return index; }
  // The true colour of a colour index above 255; false when the database
  // cannot say.
  virtual bool trueColorOf(OdUInt32 /*index*/, OdUInt32& /*rgb*/) const { return false; }
};

// Resolves the material for drawing `element`, whose colour value is
// `color` (method byte on top: 0xC3 and 0xC7 an index, 0xC0 by level, 0xC2
// a true colour 0xRRGGBB) on the level `levelId` with the colour index
// `levelColor`. False when the element's kind takes no material (nothing
// is resolved then); `material` is null when nothing applies.
bool odDgMaterialForDrawing(const OdDgElement& element, const OdDgMaterialSources& sources,
                            const OdDgElementId& levelId, OdUInt32 levelColor, OdUInt32 color,
                            OdDgElementId& material);

class OdGiSubEntityTraits;
class OdGiGeometry;
class OdDgMaterialTableRecord;
typedef OdSmartPtr<OdDgElement> OdDgElementPtr;

// The material the traits name when it asks for a mapper (its map is on)
// and the drawing shows textures: not explode (5) or extents (7), and not
// the wireframe display (2) unless `inWireframe` (an ellipse maps there
// too). `held` keeps the record open. Null otherwise.
const OdDgMaterialTableRecord* odDgMappedMaterial(const OdGiSubEntityTraits& traits, int regenType,
                                                  OdDgElementPtr& held, bool inWireframe = false);

// The largest axis scale of the geometry's model-to-world transform, or
// with `worldToModel` of its world-to-model transform (1 when it has none).
double odDgModelToWorldScale(const OdGiGeometry& geometry, bool worldToModel = false);

// A mapper handed to the traits for the length of one drawing and taken
// back afterwards (the traits keep only a pointer to it).
class OdDgMapperScope
{
public:
  explicit OdDgMapperScope(OdGiSubEntityTraits& traits);
  ~OdDgMapperScope();
  OdDgMapperScope(const OdDgMapperScope&) = delete;
  OdDgMapperScope& operator=(const OdDgMapperScope&) = delete;
  void set(const OdGiMapper& mapper);

private:
  OdGiSubEntityTraits& m_traits;
  const OdGiMapper* m_old;
  OdGiMapper m_mapper;
  // Only a scope that lent a mapper gives one back: one that lent nothing
  // leaves the traits untouched.
  bool m_lent = false;
};
