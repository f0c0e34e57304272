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
#include "OdGePoint3d.h"
#include "OdGeVector3d.h"
#include "OdRxObject.h"

class OdDgDimension;
class OdDgDimPoint;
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

  // What the converters of dimensions into other formats ask beyond the
  // template; a null element or one that is no dimension answers false,
  // 0.0 or the missing text's values.
  //
  // The info linkage's bit 18 of its second flag word and bit 8 of its
  // fit word (false without the linkage), and the start distance of the
  // ordinates in the working units of the dimension's model (0.0 while
  // not set).
  virtual bool getInfoFlag18(const OdDgElement* element) const;
  virtual bool getFitWordBit8(const OdDgElement* element) const;
  virtual double getInfoDistance(const OdDgElement* element) const;
  // The angle of the witness lines to the dimension line (pi/2 while the
  // dimension keeps none).
  virtual double getWitnessLineAngle(const OdDgElement* element) const;
  // The laid-out text of a segment (the key its drawing caches it under),
  // the dimension measured once first when it holds no layout yet: origin
  // (0, 0, 0), direction (1, 0, 0), flag true and sizes 0 for a segment
  // without text. `valueOnly` asks the width of the value alone, without
  // what the layout draws around it.
  virtual OdGePoint3d getTextOrigin(const OdDgElement* element, OdUInt32 segment) const;
  virtual OdGeVector3d getTextDirection(const OdDgElement* element, OdUInt32 segment) const;
  virtual bool getTextFlag(const OdDgElement* element, OdUInt32 segment) const;
  virtual double getTextWidth(const OdDgElement* element, OdUInt32 segment, bool valueOnly = false) const;
  virtual double getTextHeight(const OdDgElement* element, OdUInt32 segment) const;
  // Whether the text of the chained segment from `lineStart` to `lineEnd`
  // on its dimension line, ending at `point`, runs into the text before it:
  // the test of horizontal texts while the dimension keeps them
  // horizontal, else the test of aligned ones against `spacing`, as the
  // dimension's own drawing decides to lift a segment.
  virtual bool textsOverlap(const OdDgElement* element, const OdGePoint3d& lineStart, const OdGePoint3d& lineEnd,
                            const OdDgDimPoint& point, const OdGeVector3d& normal, double length, double textWidth,
                            double textHeight, double spacing) const;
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
