#pragma once
// The record part of moving an element into a model, without the
// adaptation to the model's units and origin: for kinds that adapt in
// their own way (named views).
#include <functional>

#include "OdResult.h"

class OdDgElement;
class OdDgElementId;

// With `components`, the units factor of every loaded component below the
// element starts afresh with the element's own.
void odDgMoveRecordToModel(OdDgElement& element, const OdDgElementId& modelId, bool components = false);

// The whole move: an id that is no model is refused (OdError
// eNotThatKindOfClass) before anything changes; then the record part, then
// `unitScale` with the model's factor from design to working units (an
// error it answers is raised), and in a model whose content moves with its
// global origin the element follows that origin. Kinds whose own fields are
// measured in model units give the scaling that reaches them; `components`
// is passed to the record part (the scaling then reaches them too).
void odDgMoveToModelAdapting(OdDgElement& element, const OdDgElementId& modelId,
                             const std::function<OdResult(double)>& unitScale, bool components = false);
