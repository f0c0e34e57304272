// How surfaces and solids of projection and revolution draw: their colour
// is that of their first component, a material with a map gives them a
// texture mapper, and the body is drawn as shells, or as its boundary and
// rule elements when the host asks for wireframe. The attribute and world
// drawing of OdDgSurface and OdDgSolid (solids/DgSurfaceSolid.h) call these.
#pragma once

#include "elements/DgElement.h"
#include "OdGeMatrix3d.h"
#include "OdGiDrawable.h"

// Regeneration types the drawing tells apart.
constexpr OdInt32 kOdDgRegenStandardDisplay = 2;
constexpr OdInt32 kOdDgRegenForExplode = 5;
constexpr OdInt32 kOdDgRegenForExtents = 7;

// Sets on `traits` (which the graphic element has filled from `element`'s
// own record) the colour of `element`'s first live component, resolved by
// the DGN drawing context against that component's level. Nothing changes
// without a first graphic component, a DGN context or a level; a level id
// that opens to another kind of object throws OdError(eNotThatKindOfClass).
// A first component coloured by cell gives DGN colour 0, except for a
// database-resident body that lies in no model, which keeps by cell.
void odDgSetSurfaceSolidAttributes(const OdDgGraphicsElement& element, OdGiSubEntityTraits* traits);

// The world drawing of a surface (`solid` false) or solid: outside the
// standard display, explode and extents drawings a material with an
// enabled map gives the traits a texture mapper about the element's centre
// while the body draws; the traits get their former mapper back after. Any
// print style in force stays applied for the whole drawing.
void odDgDrawSurfaceSolidWorld(const OdDgGraphicsElement& element, OdGiWorldDraw* wd, bool solid);

// The mapper the material `materialId` computes for `element` drawn with
// the world-to-model transform `worldToModel`: four settings 1 and the
// identity before the material fills it, about the centre of the element's
// extents ((0, 0, 0) when they are invalid) at the transform's scale. False,
// `mapper` untouched, for a material that does not open, is no material,
// has no enabled map, or does not fill the mapper. A model id that opens to
// something other than a model throws OdError(eNotThatKindOfClass).
bool odDgComputeSurfaceSolidMapper(const OdDgGraphicsElement& element, const OdDgElementId& materialId,
                                   const OdGeMatrix3d& worldToModel, OdGiMapper& mapper);
