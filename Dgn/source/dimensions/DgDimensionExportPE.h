// Protocol extensions of dimensions.
//
//   OdDgDimensionExportPE     attached to the dimension class: a converter
//                             reads and writes the template and ordinate
//                             settings of every kind alike, without the
//                             kind's own tool
//   OdDgRecomputeDimPointsPE  none attached by the library; a host attaches
//                             one to recompute a dimension's points
#pragma once

#include <functional>
#include <vector>

#include "OdResult.h"
#include "OdRxObject.h"

class OdDgDimension;
class OdDgElement;
class OdGiCommonDraw;

class OdDgDimensionExportPE : public OdRxObject
{
  RX_DECLARE_MEMBERS(OdDgDimensionExportPE);

public:
  // A null element answers false, 0 or 0.0 and takes no value. Setters
  // skip the write check, as the kinds' tools do, and send the
  // dimension's change notice.
#define DG_DIM_EXPORT_FLAG(Name) \
  virtual bool get##Name(const OdDgElement* element) const; \
  virtual void set##Name(OdDgElement* element, bool on) const;
#define DG_DIM_EXPORT_CODE(Name) \
  virtual OdUInt32 get##Name(const OdDgElement* element) const; \
  virtual void set##Name(OdDgElement* element, OdUInt32 value) const;
#define DG_DIM_EXPORT_VALUE(Name) \
  virtual double get##Name(const OdDgElement* element) const; \
  virtual void set##Name(OdDgElement* element, double value) const;
#include "dimensions/DgDimensionExportPE.def"
  // A text element (of the dimension's form) with the string, origin,
  // direction, size and font of the text of a 1-based segment (0 counts as
  // 1), measured first when the dimension was not drawn since its last
  // change. eInvalidInput for a null element or one that is no dimension,
  // eInvalidIndex for a segment with no text.
  virtual OdResult getSegmentTextElement(const OdDgElement* element, OdUInt32 segment,
                                         OdRxObjectPtr& textElement) const;
  // Draws only the geometry of one part (segment) of the dimension into
  // `draw`, as the plane explode of dimensions asks; nothing for a null
  // dimension or a context that is no world draw. It comes after the
  // extension's fixed operations so that their order stays as callers
  // built against them expect.
  virtual void drawDimensionPart(OdDgDimension* dimension, OdGiCommonDraw* draw, OdUInt32 partNumber) const;
};

class OdDgRecomputeDimPointsPE : public OdRxObject
{
  RX_DECLARE_MEMBERS(OdDgRecomputeDimPointsPE);

public:
  // Recomputes the points of `dimension`, which the caller has opened for
  // write; eOk lets the caller go on with its own refresh.
  virtual OdResult recomputeDimPoints(OdDgDimension* dimension) const = 0;
};

// Registers both classes and attaches the library's export extension to
// the dimension class; `undo` receives the steps that take them back.
void odDgRegisterDimensionExtensions(std::vector<std::function<void()>>& undo);
