// What the element base asks of the kinds for its graphic element
// extensions (elements/DgGraphicsElementPE.h): each kind's own change of
// dimension, the copy a mesh makes of itself, and the line-style scale and
// modifiers curves keep in their modification linkage.
#include "geometry/DgKindDimensionConversion.h"

#include "cells/DgCellHeaderElements.h"
#include "cells/DgSharedCellElements.h"
#include "elements/DgElementHooks.h"
#include "elements/DgOwnRecordElements.h"
#include "text/DgTextElements.h"
#include "levels/DgColorBookElement.h"
#include "dimensions/DgDimension.h"
#include "linestyles/DgTableRecordClasses.h"
#include "elements/DgRecordOnlyElements.h"
#include "geometry/DgArcElements.h"
#include "geometry/DgBSplineCurveElements.h"
#include "geometry/DgComplexElements.h"
#include "geometry/DgCurveElement.h"
#include "geometry/DgLinearElements.h"
#include "geometry/DgMeshElements.h"
#include "geometry/DgMultilineElements.h"
#include "references/DgRasterHeaderElements.h"
#include "solids/DgSurfaceSolid.h"
#include "tags/DgTagElements.h"
#include "texttables/DgTableElement.h"
#include "OdGiDgLinetypeModifiers.h"

namespace
{
// The kind's own change of dimension, or null for a kind whose record has
// no form in the other dimension. Every kind below makes a new element
// outside any database and leaves the source untouched; a record it cannot
// read raises its OdError, which passes to the caller.
OdDgElementPtr kindConversion(const OdDgElement& e, bool toThreeD)
{
  if (toThreeD)
  {
    if (const auto* k = dynamic_cast<const OdDgLine2d*>(&e))
      return k->convertTo3d();
    if (const auto* k = dynamic_cast<const OdDgMultiVertex2d*>(&e))
      return k->convertTo3d();
    if (const auto* k = dynamic_cast<const OdDgArc2d*>(&e))
      return k->convertTo3d();
    if (const auto* k = dynamic_cast<const OdDgEllipse2d*>(&e))
      return k->convertTo3d();
    if (const auto* k = dynamic_cast<const OdDgBSplineCurve2d*>(&e))
      return k->convertTo3d();
    if (const auto* k = dynamic_cast<const OdDgText2d*>(&e))
      return k->convertTo3d();
    if (const auto* k = dynamic_cast<const OdDgTextNode2d*>(&e))
      return k->convertTo3d();
  }
  else
  {
    if (const auto* k = dynamic_cast<const OdDgLine3d*>(&e))
      return k->convertTo2d();
    if (const auto* k = dynamic_cast<const OdDgMultiVertex3d*>(&e))
      return k->convertTo2d();
    if (const auto* k = dynamic_cast<const OdDgArc3d*>(&e))
      return k->convertTo2d();
    if (const auto* k = dynamic_cast<const OdDgEllipse3d*>(&e))
      return k->convertTo2d();
    if (const auto* k = dynamic_cast<const OdDgBSplineCurve3d*>(&e))
      return k->convertTo2d();
    if (const auto* k = dynamic_cast<const OdDgText3d*>(&e))
      return k->convertTo2d();
    if (const auto* k = dynamic_cast<const OdDgTextNode3d*>(&e))
      return k->convertTo2d();
  }
  // Cells and text nodes convert with their children.
  if (const auto* k = dynamic_cast<const OdDgCellHeaderElement*>(&e))
    return toThreeD ? k->convertTo3d() : k->convertTo2d();
  // Shared cell references become ordinary cells holding their contents.
  if (const auto* k = dynamic_cast<const OdDgSharedCellReference*>(&e))
    return toThreeD ? k->convertTo3d() : k->convertTo2d();
  // Chains, meshes, multilines and tags are one class for both dimensions.
  if (const auto* k = dynamic_cast<const OdDgComplexCurve*>(&e))
    return toThreeD ? k->convertTo3d() : k->convertTo2d();
  if (const auto* k = dynamic_cast<const OdDgMesh*>(&e))
    return toThreeD ? k->convertTo3d() : k->convertTo2d();
  if (const auto* k = dynamic_cast<const OdDgMultiline*>(&e))
    return toThreeD ? k->convertTo3d() : k->convertTo2d();
  if (const auto* k = dynamic_cast<const OdDgTagElement*>(&e))
    return toThreeD ? k->convertTo3d() : k->convertTo2d();
  // Dimensions turn their rotation into the other form's.
  if (const auto* k = dynamic_cast<const OdDgDimension*>(&e))
    return toThreeD ? k->convertTo3d() : k->convertTo2d();
  // Raster headers take copies of their components along.
  if (const auto* k = dynamic_cast<const OdDgRasterHeader*>(&e))
    return toThreeD ? k->convertTo3d() : k->convertTo2d();
  // A surface or solid has no 2D kind: it becomes a 2D cell of its
  // children's 2D forms. Its 3D form is itself.
  if (const auto* k = dynamic_cast<const OdDg3dObject*>(&e))
    return toThreeD ? OdDgElementPtr(const_cast<OdDg3dObject*>(k)) : k->convertTo2d();
  // A text table has no 2D kind either: a 2D cell of its pieces.
  if (const auto* k = dynamic_cast<const OdDgTableElement*>(&e))
    return toThreeD ? OdDgElementPtr() : k->convertTo2d();
  return OdDgElementPtr();
}

// A mesh's points may live in tables the plain record copy would share
// with the source: it copies itself through a transform.
bool copiesByTransform(const OdDgElement& e)
{
  return dynamic_cast<const OdDgMesh*>(&e) != nullptr;
}

const OdDgCurveElement2d* curve2d(const OdDgElement* e)
{
  return dynamic_cast<const OdDgCurveElement2d*>(e);
}
const OdDgCurveElement3d* curve3d(const OdDgElement* e)
{
  return dynamic_cast<const OdDgCurveElement3d*>(e);
}

bool curveLineStyleScale(const OdDgElement& element, double& scale)
{
  if (const auto* c = curve2d(&element))
    scale = c->getLineStyleScale();
  else if (const auto* c = curve3d(&element))
    scale = c->getLineStyleScale();
  else
    return false;
  return true;
}

bool setCurveLineStyleScale(OdDgElement& element, double scale)
{
  if (auto* c = const_cast<OdDgCurveElement2d*>(curve2d(&element)))
    c->setLineStyleScale(scale);
  else if (auto* c = const_cast<OdDgCurveElement3d*>(curve3d(&element)))
    c->setLineStyleScale(scale);
  else
    return false;
  return true;
}

bool curveLineStyleModifiers(const OdDgElement& element, OdGiDgLinetypeModifiers& modifiers)
{
  if (const auto* c = curve2d(&element))
    modifiers = c->getLineStyleModifiers();
  else if (const auto* c = curve3d(&element))
    modifiers = c->getLineStyleModifiers();
  else
    return false;
  return true;
}

bool setCurveLineStyleModifiers(OdDgElement& element, const OdGiDgLinetypeModifiers& modifiers)
{
  if (auto* c = const_cast<OdDgCurveElement2d*>(curve2d(&element)))
    c->setLineStyleModifiers(modifiers);
  else if (auto* c = const_cast<OdDgCurveElement3d*>(curve3d(&element)))
    c->setLineStyleModifiers(modifiers);
  else
    return false;
  return true;
}
} // namespace

void odDgRegisterKindDimensionConversion()
{
  OdDgElementHooks& hooks = odDgElementHooks();
  hooks.convertDimension = &kindConversion;
  hooks.copiesByTransform = &copiesByTransform;
  hooks.curveLineStyleScale = &curveLineStyleScale;
  hooks.setCurveLineStyleScale = &setCurveLineStyleScale;
  hooks.curveLineStyleModifiers = &curveLineStyleModifiers;
  hooks.setCurveLineStyleModifiers = &setCurveLineStyleModifiers;
}
