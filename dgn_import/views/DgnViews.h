// DGN views into the drawing: the view of the model that fills model space
// becomes the drawing's active viewport ("*Active"), and every named view a
// drawing view.
//
// A DGN view looks at its model either through a perspective camera or
// along an orthographic volume. Both become a drawing view whose direction
// points from the target toward the eye and whose clipping distances are
// measured from the target along it:
// - a camera sits at its position, looking at the point one focal length
//   in front of it (the target), with the lens of a 36 x 24 mm frame that
//   shows its visible rectangle at that distance;
// - an orthographic view has its target one unit in front of its eye point,
//   taken on the line through the centre of the visible box.
// Coordinates lose the model's global origin, as the model's elements do.
#pragma once

#include "OdDbObjectId.h"

class OdAbstractViewPE;
class OdDbDatabase;
class OdDgView;
class OdRxObject;

namespace TD_DGN_IMPORT
{
// Raises `first` to 0 when it is negative and lowers `second` to 1 when it
// is above 1: window fractions stay within the unit range.
void clampViewOffsets(double& first, double& second);

// The DGN view into the drawing view object through its abstract view
// interface: frame, camera or volume, clipping, and, when the view's
// display style was imported as a visual style (found in the element map
// of the current import), render mode and visual style. OdError(eNullPtr)
// without a view, an interface or an object.
void setViewFromDgnView(const OdDgView* view, const OdAbstractViewPE* pe, OdRxObject* object);

// The drawing's render mode for a visual style by the lighting model of
// its faces: hidden line (2) for constant lighting, Gouraud shaded (4) for
// Phong lighting, wireframe (1) otherwise. The visual style is read from
// what the object hands to visual-style traits when asked for its
// attributes; false for a null id or an object that hands none.
bool renderModeOfVisualStyle(const OdDbObjectId& visualStyleId, int& renderMode);
} // namespace TD_DGN_IMPORT

namespace TD_DGN_IMPORT
{
// After the models are in: the drawing's active viewport, when it would
// show none of model space (a saved view looking past the drawing, as seed
// files leave them), is fitted to model space along its own direction, a
// camera moved back until the lens takes it all in, the clipping planes
// off. True when the view was fitted; nothing without an active viewport
// or without anything drawn.
bool fitActiveViewToModelSpace(OdDbDatabase* database);
} // namespace TD_DGN_IMPORT
