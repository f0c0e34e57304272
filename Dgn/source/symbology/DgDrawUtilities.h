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
#include "symbology/DgGiAuxDataForDgDatabase.h"
#include "OdGiDrawable.h"
#include "OdGiGeometry.h"

class OdDgDatabase;


// The annotation scale rules (getDrawAnnotationScale, hasAnnotationFlag,
// usesAnnotationScale) are members of OdDgGraphicsElement, the owner walk
// (getTopOwnerId) too, and the model id hand-down (setModelIdRecursive) is
// a member of OdDgElement (elements/DgElement.h).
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
// The bits of the traits' lock flags: a value whose bit is set is the
// traits' own, and the drawing leaves it as it is.
namespace OdDgTraitsLocks
{
constexpr OdUInt32 kColor = 0x1;        // colour index and true colour
constexpr OdUInt32 kLineWeight = 0x2;
constexpr OdUInt32 kLineType = 0x4;
constexpr OdUInt32 kLayer = 0x10;
} // namespace OdDgTraitsLocks
// Whether the traits keep the value of that lock bit (false without traits).
bool isTraitsValueLocked(const OdGiSubEntityTraits* traits, OdUInt32 lock);
// Traits setters that leave a value the traits' lock flags keep. Nothing
// without traits.
void setTraitsColorUnlessLocked(OdUInt16 color, OdGiSubEntityTraits* traits);
void setTraitsTrueColorUnlessLocked(const OdCmEntityColor& color, OdGiSubEntityTraits* traits);
void setTraitsLayerUnlessLocked(OdDbStub* layer, OdGiSubEntityTraits* traits);
void setTraitsLineTypeUnlessLocked(OdDbStub* lineType, OdGiSubEntityTraits* traits);
void setTraitsLineWeightUnlessLocked(int lineWeight, OdGiSubEntityTraits* traits);
// When elements move between models of other units: a 3D cell carrying a
// B-rep body has its transformation scaled by its cached units factor (in
// a model), takes `unitsFactor` as its new one and, for a factor other
// than 1, keeps one B-rep linkage (0x522E) scaled by `factor` (a stored
// scale of 0 becomes `factor`); other 3D cells pass the call to their
// components. Nothing for other elements; OdError(eNotThatKindOfClass)
// for a 3D cell without the B-rep protocol extension.
void applyBRepCellScale(OdDgElement* element, double factor, double unitsFactor);
