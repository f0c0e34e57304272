// Running a dimension's drawing for what it leaves behind rather than for
// what it draws: the measuring target (a world draw that drops everything
// but offers a DGN drawing context), the per-call state of one drawing of
// a dimension (measuring, one segment only), the draw lock under which a
// dimension makes and caches its text layouts, and the text lookups that
// the dimension import asks without drawing anything itself.
#pragma once

#include <atomic>
#include <functional>

#include "dimensions/DgDimension.h"
#include "dimensions/DgDimTextDraw.h"
#include "elements/DgGiContextForDgDatabase.h"
#include "OdArray.h"
#include "OdGiWorldDrawDummy.h"
#include "OdRxObjectImpl.h"

class OdDgMutexPool;

// The measuring target: the kit's world draw that draws nothing, with a
// DGN drawing context (nothing set: no database, no model, no view) as the
// answer to every question for the context, from the draw and from its
// traits. Used on the stack only, as
// OdStaticRxObject<OdDgDimensionDummyWorldDraw>.
class OdDgDimensionDummyWorldDraw : public OdGiWorldDraw_Dummy, public OdGiContextForDgDatabase
{
public:
  OdDgDimensionDummyWorldDraw() = default;
  OdGiContext* context() const override
  {
    return const_cast<OdGiContextForDgDatabase*>(static_cast<const OdGiContextForDgDatabase*>(this));
  }
};

// What one drawing call of a dimension is asked to do beyond drawing it.
// It lives with the call, never in the record, so that concurrent drawings
// of one dimension and errors half way through leave nothing behind.
struct OdDgDimDrawState
{
  // The drawing runs for its cached text layouts only: the proxy cell is
  // not drawn in place of the dimension's own geometry.
  bool measuring = false;
  // Only one segment is drawn: the one ending at point segmentIndex + 1
  // (segmentIndex + 2 for the angular kinds, the entry of that index for
  // ordinates).
  bool singleSegment = false;
  OdUInt32 segmentIndex = 0;
  // The factor the drawing multiplies the dimension's text sizes and
  // geometry distances by: the drawing's annotation scale over the
  // dimension's own while it is drawn with annotation scale, else 1.
  double annotationFactor = 1.0;
};

// Holds a drawing state for one dimension on this thread for the scope;
// scopes nest (the innermost one of a dimension answers).
class OdDgDimDrawScope
{
public:
  OdDgDimDrawScope(const OdDgDimension* dimension, const OdDgDimDrawState& state);
  ~OdDgDimDrawScope();
  OdDgDimDrawScope(const OdDgDimDrawScope&) = delete;
  OdDgDimDrawScope& operator=(const OdDgDimDrawScope&) = delete;

  // The state of the innermost scope of `dimension` on this thread; the
  // plain state (draw everything, proxy cell allowed) outside any.
  static OdDgDimDrawState stateOf(const OdDgDimension* dimension);

private:
  const OdDgDimension* m_dimension;
  OdDgDimDrawState m_state;
  const OdDgDimDrawScope* m_outer;
};

// The lock a dimension's drawing holds while it makes and caches a text
// layout, so that threads drawing the same element make each layout once.
// It is the element's recursive mutex from the database's keyed pool, and
// is taken only while several threads run and the database is in
// multi-threaded access mode 2; otherwise nothing is locked and the
// caller goes on all the same. A lock object lives on the stack of one
// drawing function; it may be taken again while held (depth count), and
// other lock objects of the same thread pass the recursive mutex too.
class OdDgDimensionDrawLock
{
public:
  OdDgDimensionDrawLock() = default;
  // Releases whatever is still held, so that an error thrown between lock
  // and unlock leaves the element free.
  ~OdDgDimensionDrawLock();
  OdDgDimensionDrawLock(const OdDgDimensionDrawLock&) = delete;
  OdDgDimensionDrawLock& operator=(const OdDgDimensionDrawLock&) = delete;

  // True when the caller may go on under the lock: the element is locked,
  // or the database needs none (no database, another access mode). False
  // while the program runs a single thread (nothing is taken and the
  // caller goes on alone), for a null element, and when the depth count
  // would overflow.
  bool lock(const OdDgDimension* element, OdDgDatabase* database);
  // One level off; at the last one the element's mutex is unlocked and
  // goes back to the pool. Nothing when nothing is held.
  void unlock();

  bool isHeld() const { return m_key != nullptr; }
  OdUInt16 depth() const { return m_depth; }

private:
  const void* m_key = nullptr;
  OdDgMutexPool* m_pool = nullptr;
  OdUInt16 m_depth = 0;
};

// The text layout a dimension keeps for a segment at a text scale; on a
// miss `make` builds it under the dimension's draw lock (looking again once
// the lock is held, so that only the first of several threads builds) and
// it is cached. A null answer of `make` caches nothing. The per-kind
// drawings get each text of a segment through it.
OdDgDimTextDrawHolder odDgDimTextLayoutFor(const OdDgDimension& dimension, OdUInt32 segment, double textScale,
                                           const std::function<OdDgDimTextDrawHolder()>& make);

// The answers of one cached text, as the lookups give them.
struct OdDgDimCachedText
{
  OdGePoint3d origin = OdGePoint3d::kOrigin;
  OdGeVector3d direction = OdGeVector3d::kXAxis;
  bool flag = true;
  double width = 0.0;
  double height = 0.0;
};

// The one place that reads a cached text item: false (and `answers` left
// as it is) for an object that is no cached text layout. Width and height
// are the layout's for the part (0 the primary line, 1 the secondary).
bool odDgReadCachedDimText(const OdRxObject* layout, OdUInt32 part, OdDgDimCachedText& answers);


// The placed texts of a dimension by key (the segment's point index). When
// the dimension holds no layout for the key and has not been measured since
// its last change, it is measured once first. A missing text answers the
// origin (0, 0, 0), the direction (1, 0, 0), the flag true, and the length
// and height 0; so does a null dimension.
OdGePoint3d getDimTextOrigin(const OdDgDimension* dimension, OdUInt32 key);
OdGeVector3d getDimTextDirection(const OdDgDimension* dimension, OdUInt32 key);
bool getDimTextFlag(const OdDgDimension* dimension, OdUInt32 key);
double getDimTextLength(const OdDgDimension* dimension, OdUInt32 key, OdUInt32 part);
double getDimTextHeight(const OdDgDimension* dimension, OdUInt32 key, OdUInt32 part);

// Draws only one segment of a dimension element into `worldDraw` (see
// OdDgDimDrawState); nothing without an element that is a dimension or
// without a draw.
void drawDimSegment(const OdDgElement* element, OdGiWorldDraw* worldDraw, OdUInt32 index);

// The fit test of one segment from `start` to `end` for a text of the
// given size: the horizontal-text test while the dimension keeps its text
// horizontal (flag word bit 10), else the aligned one with `reference` 0.
// False without a dimension.
bool isDimTextOutside(const OdDgDimension* dimension, const OdGePoint3d& start, const OdGePoint3d& end,
                      const CDGDimensionPoint& point, const OdGeVector3d& normal, double textWidth, double textHeight);

// The angle of a dimension's witness lines to its dimension line (pi/2
// while the dimension keeps none); 0 for an element that is no dimension.
// The setter checks for write, stores and sends the dimension's change
// notice; it does nothing for an element that is no dimension or an angle
// that is not finite.
double getDimWitnessAngle(const OdDgElement* element);
void setDimWitnessAngle(OdDgElement* element, double angle);

// The dimension's offset fit value: the info linkage's flag that keeps an
// offset text by the record rather than by the fit of the segment. False
// for an element that is no dimension; the setter checks for write, stores
// and sends the change notice, and does nothing for an element that is no
// dimension.
bool getDimOffsetFitValue(const OdDgElement* element);
void setDimOffsetFitValue(OdDgElement* element, bool value);

// An array of dimension point values: copy on write, with one shared empty
// buffer; growth that cannot be allocated raises OdError(eOutOfMemory).
typedef OdArray<OdDgDimPoint> OdDgDimPointArray;
