#include "lights/DgnLightImport.h"

#include <cmath>

#include "OdCmColor.h"
#include "OdDbBlockTableRecord.h"
#include "OdDbLight.h"
#include "OdError.h"
#include "OdGeMatrix3d.h"
#include "OdGeVector3d.h"
#include "curves/DgnImportedEntities.h"
#include "elements/DgElement.h"
#include "geometry/DgLinearElements.h"
#include "lights/DgLightElements.h"
#include "storage/DgElementIterator.h"
#include "symbology/DgnElementSymbology.h"
#include "extensions/DgContainerIterators.h"

namespace TD_DGN_IMPORT
{
namespace
{
// A light that lights all around has no cone: the widest one the drawing
// light keeps (it limits both angles itself).
const double kAllAround = 3.14159265358979323846;
// The cone an area light is given: the drawing light keeps it as its
// widest one as well.
const double kAreaCone = 2.7894274393694056;

// A colour channel from 0 to 1 as a byte: scaled, cut toward zero, low
// eight bits (a value past the range wraps as the drawing keeps it).
OdUInt8 channel(double component)
{
  const double scaled = component * 255.0;
  if (!std::isfinite(scaled) || std::fabs(scaled) >= 9.0e18)
    return 0;
  return OdUInt8(static_cast<OdInt64>(scaled) & 0xFF);
}

OdCmColor lightColor(const OdDgLightEmitter* light)
{
  OdCmColor color;
  color.setRGB(channel(light->getRed()), channel(light->getGreen()), channel(light->getBlue()));
  return color;
}

OdGiLightAttenuation attenuation(const OdDgLightAtPoint* light)
{
  OdGiLightAttenuation a;
  if (light->getAttenuateFlag())
  {
    a.setAttenuationType(OdGiLightAttenuation::kInverseLinear);
    a.setUseLimits(true);
    a.setLimits(0.0, light->getAttenuationDistance());
  }
  else
  {
    a.setAttenuationType(OdGiLightAttenuation::kNone);
    a.setUseLimits(false);
    a.setLimits(1.0, 10.0);
  }
  return a;
}

OdGiShadowParameters shadowParameters(const OdDgLightEmitter* light, OdGiShadowParameters::ExtendedLightShape shape,
                                      double length, double width)
{
  OdGiShadowParameters s;
  s.setShadowsOn(light->getShadowOnFlag());
  s.setShadowType(OdGiShadowParameters::kShadowMaps);
  s.setShadowMapSize(lightShadowMapSize(light->getResolution()));
  s.setShadowSoftness(1);
  s.setShadowSamples(16);
  s.setShadowVisible(false);
  s.setShadowShape(shape);
  s.setShadowLength(length);
  s.setShadowWidth(width);
  s.setShadowRadius(0.0);
  return s;
}

// The light's direction: an axis of the cell's frame, as a unit vector.
OdGeVector3d direction(const OdDgLightCell* cell, const OdGeVector3d& axis)
{
  OdGeVector3d d = axis;
  d.transformBy(cell->getTransformation());
  return d.normal();
}

// The children of the light cell, each opened as a DGN element; erased
// ones are passed over by the walk.
template <class Visit>
void walkChildren(const OdDgLightCell* cell, Visit visit)
{
  for (OdDgElementIteratorPtr it = odDgCreateElementIterator(cell); !it.isNull() && !it->done(); it->step())
  {
    OdRxObjectPtr object = it->item().openObject();
    if (object.isNull())
      continue;
    OdDgElement* child = OdDgElement::cast(object.get());
    if (!child)
      throw OdError(eNotThatKindOfClass);
    if (!visit(child))
      return;
  }
}

// Where the light's layer, colour and line style come from: the first
// visible graphic of its symbol, else the light itself.
const OdDgGraphicsElement* symbologySource(const OdDgLightCell* cell, OdDgElementPtr& holder)
{
  walkChildren(cell, [&](OdDgElement* child) {
    const OdDgGraphicsElement* graphics = OdDgGraphicsElement::cast(child);
    if (!graphics || graphics->getInvisibleFlag())
      return true;
    holder = child;
    return false;
  });
  return holder.isNull() ? cell : static_cast<const OdDgGraphicsElement*>(holder.get());
}

// The light with the settings every kind shares, not yet in the drawing.
OdDbLightPtr newLight(const OdDgLightEmitter* light, OdGiDrawable::DrawableType type,
                      OdDbLight::GlyphDisplayType glyph, double hotspot, double falloff)
{
  if (!OdDbLight::desc())
    throw OdError(eNotInitializedYet);
  OdDbLightPtr result = OdDbLight::createObject();
  result->setName(light->getLightName());
  result->setPosition(light->getOrigin());
  result->setGlyphDisplay(glyph);
  result->setHasTarget(false);
  result->setHotspotAndFalloff(hotspot, falloff);
  result->setIntensity(light->getIntensity());
  result->setIsPlottable(false);
  result->setLightType(type);
  result->setOn(light->getOnFlag());
  return result;
}

// The light joins the owner with the symbology of its source and is
// recorded as what the DGN light became.
void finishLight(const OdDgLightCell* cell, OdDbLight* light, OdDbBlockTableRecord* owner,
                 const OdDgGraphicsElement* source)
{
  const OdDbObjectId id = appendImportedEntity(light, owner);
  applyElementSymbology(source, light);
  registerCreatedObjects(cell->elementId(), id);
}

void finishLight(const OdDgLightCell* cell, OdDbLight* light, OdDbBlockTableRecord* owner)
{
  OdDgElementPtr holder;
  finishLight(cell, light, owner, symbologySource(cell, holder));
}

template <class Light>
const Light* lightOf(OdDgElement* element, OdDbBlockTableRecord* owner)
{
  const Light* light = Light::cast(element);
  if (!light || !owner)
    throw OdError(eInvalidInput);
  return light;
}
} // namespace

OdUInt16 lightShadowMapSize(OdUInt32 resolution)
{
  const OdUInt16 n = OdUInt16(resolution & 0xFFFF);
  if ((n & (n - 1)) == 0 && n >= 64 && n <= 4096)
    return n;
  return 256;
}

void OdDgnPointLightImportPE::convertElement(OdDgElement* element, OdDbBlockTableRecord* owner)
{
  const OdDgLightPoint* light = lightOf<OdDgLightPoint>(element, owner);
  OdDbLightPtr result =
    newLight(light, OdGiDrawable::kPointLight, OdDbLight::kGlyphDisplayAuto, kAllAround, kAllAround);
  result->setLightColor(lightColor(light).entityColor());
  result->setLightAttenuation(attenuation(light));
  result->setShadowParameters(shadowParameters(light, OdGiShadowParameters::kSphere, 0.0, 0.0));
  finishLight(light, result.get(), owner);
}

void OdDgnDirectionLightImportPE::convertElement(OdDgElement* element, OdDbBlockTableRecord* owner)
{
  const OdDgLightDistant* light = lightOf<OdDgLightDistant>(element, owner);
  OdDbLightPtr result =
    newLight(light, OdGiDrawable::kDistantLight, OdDbLight::kGlyphDisplayAuto, kAllAround, kAllAround);
  result->setTargetLocation(light->getOrigin() + direction(light, OdGeVector3d(1, 0, 0)));
  result->setShadowParameters(shadowParameters(light, OdGiShadowParameters::kSphere, 0.0, 0.0));
  result->setLightColor(lightColor(light).entityColor());
  finishLight(light, result.get(), owner);
}

void OdDgnSpotLightImportPE::convertElement(OdDgElement* element, OdDbBlockTableRecord* owner)
{
  const OdDgLightSpot* light = lightOf<OdDgLightSpot>(element, owner);
  const double cone = light->getConeAngle();
  const double delta = light->getDeltaAngle();
  // The DGN angles are half the cone, the drawing light's the whole one.
  OdDbLightPtr result = newLight(light, OdGiDrawable::kSpotLight, OdDbLight::kGlyphDisplayAuto, 2.0 * cone,
                                 2.0 * (cone + delta));
  result->setTargetLocation(light->getOrigin() + direction(light, OdGeVector3d(1, 0, 0)));
  result->setShadowParameters(shadowParameters(light, OdGiShadowParameters::kSphere, 0.0, 0.0));
  result->setLightColor(lightColor(light).entityColor());
  result->setLightAttenuation(attenuation(light));
  finishLight(light, result.get(), owner);
}

void OdDgnAreaLightImportPE::convertElement(OdDgElement* element, OdDbBlockTableRecord* owner)
{
  const OdDgLightArea* light = lightOf<OdDgLightArea>(element, owner);
  OdDbLightPtr result =
    newLight(light, OdGiDrawable::kSpotLight, OdDbLight::kGlyphDisplayOff, kAreaCone, kAreaCone);
  result->setTargetLocation(light->getOrigin() + direction(light, OdGeVector3d(0, 0, 1)));

  // The rectangle is the light's visible shape: it is imported whatever
  // its own visibility, and its sides size the shadow source.
  double length = 1.0;
  double width = 1.0;
  OdDgElementPtr rectangle;
  walkChildren(light, [&](OdDgElement* child) {
    OdDgShape3d* shape = OdDgShape3d::cast(child);
    if (!shape)
      return true;
    rectangle = child;
    OdRxObjectPtr protocol(shape->queryX(OdDgnImportPE::desc()), kOdRxAttach);
    if (OdDgnImportPE* importer = static_cast<OdDgnImportPE*>(protocol.get()))
      importer->convertElement(shape, owner);
    if (shape->getVerticesCount() > 2)
    {
      length = shape->getVertexAt(0).distanceTo(shape->getVertexAt(1));
      width = shape->getVertexAt(1).distanceTo(shape->getVertexAt(2));
    }
    return false;
  });
  result->setShadowParameters(shadowParameters(light, OdGiShadowParameters::kRectangle, length, width));
  result->setLightColor(lightColor(light).entityColor());
  result->setLightAttenuation(attenuation(light));
  const OdDgGraphicsElement* source =
    rectangle.isNull() ? static_cast<const OdDgGraphicsElement*>(light)
                       : static_cast<const OdDgGraphicsElement*>(OdDgShape3d::cast(rectangle.get()));
  finishLight(light, result.get(), owner, source);
}

OdDgnImportPE* pointLightImporter()
{
  static OdDgnPointLightImportPE importer;
  return &importer;
}

OdDgnImportPE* distantLightImporter()
{
  static OdDgnDirectionLightImportPE importer;
  return &importer;
}

OdDgnImportPE* spotLightImporter()
{
  static OdDgnSpotLightImportPE importer;
  return &importer;
}

OdDgnImportPE* areaLightImporter()
{
  static OdDgnAreaLightImportPE importer;
  return &importer;
}
} // namespace TD_DGN_IMPORT
