// Rules the element classes share while they draw or copy themselves: which
// elements draw with an annotation scale and which scale, a model's scale
// factor, the drawing deviation under the model transform, level
// translation through a drawing's layer overrides, the owner that holds a
// graphics node, guarded traits setters, and handing a model id down a
// complex element. They keep no state of their own.
#pragma once

#include <vector>

#include "elements/DgElement.h"
#include "elements/DgLayerOverrides.h"
#include "elements/DgTopOwner.h"
#include "symbology/DgGiAuxDataForDgDatabase.h"
#include "OdGiDrawable.h"
#include "OdGiGeometry.h"

class OdDgDatabase;


// The annotation scale to draw `element` with: the scale of the drawing
// data (the context's when it differs from the chain's, even when the
// context has none); 1 for an element outside a model, without drawing
// data, with annotation scaling off, or for a scale that counts as zero.
// OdError(eNotThatKindOfClass) when the root model id opens to no model.
double getDrawAnnotationScale(const OdDgElement* element, const OdGiCommonDraw* context);
// An annotative dimension, text or text node of a model that does not
// switch annotation off (model flag bit 12).
bool hasAnnotationFlag(const OdDgElement* element);
// Whether the element's own annotation scale differs (by more than 1e-10,
// zero scales counting as 1) from the drawing's: annotative texts, text
// nodes, annotation cells, shared cell references and dimensions only.
bool usesAnnotationScale(const OdDgElement* element, const OdGiCommonDraw* context);
// The scale factor of a model: by its flags the line style scale, the
// annotation scale, or their product; falling back to the database's line
// style scale and then 1. 1 for a null element or one that is no model.
double getModelScaleFactor(const OdDgElement* element);
// The context's deviation, shrunk by the smallest axis scale of a world
// drawing's model transform (1 without a context).
double computeScaledDeviation(const OdGiCommonDraw* context, OdGiDeviationType type, const OdGePoint3d& point);
// The level to draw with: the replacement the layer overrides hold, else
// `id` itself.
OdDgElementId translateIdForDrawing(const OdDgElementId& id, const OdGiAuxDataForDgDatabase* auxData);
// Sets the traits' colour unless their lock flags (bit 0) keep it.
void setTraitsColorUnlessLocked(OdUInt16 color, OdGiSubEntityTraits* traits);
// Stores `modelId` in the element and, depth first, in every component of
// a complex element. Nothing for a null id or element.
void setModelIdRecursive(OdDgElement* element, const OdDgElementId& modelId);
// When elements move between models of other units: a 3D cell carrying a
// B-rep body has its transformation scaled by its cached units factor (in
// a model), takes `unitsFactor` as its new one and, for a factor other
// than 1, keeps one B-rep linkage (0x522E) scaled by `factor` (a stored
// scale of 0 becomes `factor`); other 3D cells pass the call to their
// components. Nothing for other elements; OdError(eNotThatKindOfClass)
// for a 3D cell without the B-rep protocol extension.
void applyBRepCellScale(OdDgElement* element, double factor, double unitsFactor);
