// The outlines by which elements of a model clip a view of it: the
// boundary (the view's clip element) and the mask. The model computes them
// from the elements' drawn geometry, keeps them, and hangs a link reactor
// on each element so that a change of either forgets them. An element's
// outline replaces what the boundary array held; the wide square that a
// mask alone clips against is appended to it; a transform into the clip
// plane that cannot be inverted then raises its OdError.
#pragma once

#include <vector>

#include "elements/DgElement.h"
#include "elements/DgElementReactor.h"
#include "OdGePoint3d.h"

class OdDgModelLinkReactor : public OdDgElementReactor
{
public:
  OdDgElementId modelId;
  OdDgElementId elementId;
  // A changed element makes the model forget its clip outlines.
  void modified(const OdDgElement* element) override;
};
typedef OdSmartPtr<OdDgModelLinkReactor> OdDgModelLinkReactorPtr;

// Attaches a new link reactor for the model to the element, in place of
// the element's earlier one (whatever model that served); null when the id
// names no loaded element.
OdDgModelLinkReactorPtr attachModelLinkReactor(const OdDgElementId& elementId, const OdDgElementId& modelId);

// The closed loops an element draws: polygons, polylines that end where
// they start, circles and closed elliptic arcs (as points at `deviation`,
// or a fixed fine step when it is 0). Complex elements and cells give the
// loops of their parts, in drawing order.
std::vector<std::vector<OdGePoint3d>> odDgCollectElementLoops(const OdDgElement& element, double deviation);
