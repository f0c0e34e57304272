// The shared workings of dimension drawing: the dimension's frame (its
// rotation and its view's), the values of the flag and template words the
// drawing reads, the fit decisions, and the text layout of a segment. The kinds'
// layouts (DgDimDraw*.cpp) are built from them; their dimension lines go
// through the segment drawing context (DgDimSegmentDraw.h).
#pragma once

#include <cstddef>
#include <memory>

#include "dimensions/DgDimRotation.h"
#include "dimensions/DgDimTextDraw.h"
#include "dimensions/DgDimensionRecord.h"
#include "OdGeMatrix3d.h"
#include "OdGePoint3d.h"
#include "OdGeVector3d.h"
#include "OdString.h"

class OdDgDimension;
class OdGiWorldDraw;

// The vector arithmetic the kinds' layouts share.
namespace dgdim::vec
{
inline constexpr double kZero = 1e-10;
inline constexpr double kPi = 3.14159265358979323846;

// `v` made unit length, or `fallback` where `v` has no length to keep.
OdGeVector3d unitOr(const OdGeVector3d& v, const OdGeVector3d& fallback);
// `v` rotated by `angle` about `axis`.
OdGeVector3d turned(OdGeVector3d v, double angle, const OdGeVector3d& axis);
// The angle from `from` to `to` about `normal`, 0 to 2 pi.
double angleAbout(const OdGeVector3d& from, const OdGeVector3d& to, const OdGeVector3d& normal);
} // namespace dgdim::vec

namespace dgdim
{
// A rotation in one of the two forms a dimension keeps.
using Rotation = OdDgDimRotation;

// The dimension's own rotation, in the form the record was read in.
Rotation dimensionRotation(const OdDgDimension& dim, const EDimension& record);
// The rotation of the dimension's view option, applied to `rotation`
// (left as it is without the option).
void viewRotation(const OdDgDimension& dim, const EDimension& record, Rotation& rotation);

// The record's words, bit by bit, as the drawing reads them.
inline OdUInt32 flagBits(const EDimension& r, int shift, OdUInt32 mask) { return (r.getDimFlags() >> shift) & mask; }
inline OdUInt32 arrowheadType(const EDimension& r) { return flagBits(r, 14, 3); }
inline OdUInt32 terminatorMode(const EDimension& r) { return flagBits(r, 21, 3); }
inline bool isTextHorizontal(const EDimension& r) { return flagBits(r, 10, 1) != 0; }
inline bool isFitOff(const EDimension& r) { return flagBits(r, 16, 1) != 0; }
inline bool isInsideFlag(const EDimension& r) { return flagBits(r, 17, 1) != 0; }
inline bool templateBit(const EDimension& r, int bit) { return ((r.getTemplateFlags() >> bit) & 1u) != 0; }
// A terminator field of the template word (0 first, 1 left, 2 right,
// 3 joint); a code above 4 reads 0.
inline OdUInt32 templateTerminator(const EDimension& r, int which)
{
  const OdUInt32 v = (r.getTemplateFlags() >> (3 * which)) & 7u;
  return v > 4 ? 0 : v;
}
// Bits 0-2 of the template word, 0 when bit 2 is set.
inline OdUInt32 radialMode(const EDimension& r)
{
  const OdUInt32 v = r.getTemplateFlags() & 7u;
  return (v & 4u) ? 0 : v;
}

// The nine geometry distances by index: 0 witness offset, 1 witness
// extension, 2 text lift, 3 text margin, 4 minimum leader, 5 terminator
// width, 6 terminator height, 7 stack offset, 8 centre mark size.
inline double distance(const EDimension& r, int i) { return r.fixedPart().geometryDistances[i]; }

// A point's justification (0 to 4) from flag bits 6-7 and 14.
OdUInt32 justification(const CDGDimensionPoint& p);
// A point's location, turned absolute from `base` when it is relative.
OdGePoint3d absoluteLocation(const CDGDimensionPoint& p, const OdGePoint3d& base);
inline bool isRelative(const CDGDimensionPoint& p) { return (p.flags() & 0x6u) != 0; }
inline bool noWitnessLine(const CDGDimensionPoint& p) { return (p.flags() & 0x10u) != 0; }
inline bool useAlternateWitness(const CDGDimensionPoint& p) { return (p.flags() & 0x20u) != 0; }

// The settings the fit decisions read beside the geometry distances.
struct FitSettings
{
  OdUInt32 fitOption = 0;
  bool innerFlag = false;
  bool outerFlag = false;
  bool useMinLeader = true;
  OdUInt32 terminatorMode = 0;
};

// Whether a text of `needed` length fits into `available` by the fit
// option; terminator modes 1 to 3 always fit.
bool fitsByFitOption(const FitSettings& fit, double needed, double available, double minLeader, double margin1,
                     double margin2, double margin3);
// Whether the text of the segment from start to end does not fit between
// the two dimension-line ends. `point` is the segment's second point,
// `viewX` the view's x direction, `hasOffsetOption` whether the dimension
// carries an offset option (type 14).
bool isTextOutsideAligned(const EDimension& record, const FitSettings& fit, const OdGePoint3d& start,
                          const OdGePoint3d& end, const CDGDimensionPoint& point, const OdGeVector3d& normal,
                          double available, double textLength, double reference, bool hasOffsetOption,
                          const OdGeVector3d& viewX);

// The fit of a straight segment: whether its text and its terminators go
// between the dimension-line ends.
struct SegmentFitInput
{
  OdUInt32 fitOption = 0;
  OdUInt32 terminatorMode = 0;
  bool fitFlagA = false, fitFlagB = false;
  bool useMinLeader = true;
  bool centred = true;
  bool strictMargins = false;
  bool innerLine = false;
  double span = 0.0;        // text width with its margins
  double minLeader = 0.0;   // d
  double margin = 0.0;      // g
  double spanMargin = 0.0;  // s
  double spanMarginB = 0.0; // s2
};
struct SegmentFit
{
  bool textInside = true;
  bool terminatorsInside = true;
  bool textMayMove = true;
  bool innerLine = false;
  bool leaderOutsideStart = false;
  bool terminatorsFlipped = false;
  bool innerTerminators = true;
};
// The fit of a segment of length `x` by the fit option (terminator modes
// 1 to 3 stand in for it).
SegmentFit computeFit(const SegmentFitInput& in, double x);
// Where the text (its span) starts along a segment of length `length`,
// by justification; `stored` for justification 0 and codes above 4.
double textPositionAlongLine(OdUInt32 justification, const SegmentFit& fit, bool useMinLeader, double length,
                             double charWidth, double span, double minLeader, double stored);
// The start and end terminators of a segment: left and right, the first
// terminator on the first segment and the joint terminator on the others;
// a continued segment leaves its end to the next one's joint terminator.
void terminatorTypes(const EDimension& record, bool first, bool continued, OdUInt32& start, OdUInt32& end);

// An arc's frame: centre, plane normal, the direction angles are measured
// from, and the text's x and y axes.
struct ArcFrame
{
  OdGePoint3d centre;
  OdGeVector3d normal = OdGeVector3d::kZAxis;
  OdGeVector3d reference = OdGeVector3d::kXAxis;
  OdGeVector3d xAxis = OdGeVector3d::kXAxis;
  OdGeVector3d yAxis = OdGeVector3d::kYAxis;
};
// The angular interval of the circle of `radius` that a text box of the
// given size, centred on the circle at `textAngle`, covers: the nearest
// crossings of the box's sides after and before the text's direction,
// measured from the reference direction (0 to 2 pi), the smaller first.
// False, both 0, when the sides do not cross the circle so.
bool getArcTextGap(double& startAngle, double& endAngle, double radius, double textAngle, double textWidth,
                   double textHeight, const ArcFrame& frame);

// The text layout of a segment: the one cached for the drawing's text
// scale, else a new one computed for `value` (in master units) and cached.
OdDgDimTextDrawHolder segmentTextLayout(const OdDgDimension& dim, const EDimension& record, OdGiWorldDraw* wd,
                                        OdUInt32 segment, double value);

// Draws a text layout at `origin` along `direction`. Every drawing of a
// dimension's text goes through here: while the dimension is exploded, the
// strings the layout draws (a value and its stacked fraction, two units,
// tolerances) gather into one text node at `origin`, and the node is
// closed however the draw ends, a failing one included, so that nothing
// drawn after it lands in it.
void drawTextAt(const OdDgDimension& dim, OdGiWorldDraw* wd, const OdDgDimTextDraw& text, const OdGePoint3d& origin,
                const OdGeVector3d& direction, const OdGeVector3d& normal);

} // namespace dgdim

class OdDgSharedCellDefinition;
class OdDgSharedCellReference;
class OdGiSubEntityTraits;
class OdDgElementId;

namespace dgdim
{
// A shared cell reference made for drawing a cell terminator only (never
// added to the database): it names `definition` and places it by
// `transformation` at `origin`, on the dimension's level, with the given
// colour, weight and line style entry. Null when it cannot be made.
OdSmartPtr<OdDgSharedCellReference> makeTerminatorCellReference(const OdDgDimension& dim,
                                                                const OdDgSharedCellDefinition& definition,
                                                                const OdDgElementId& definitionId,
                                                                const OdGeMatrix3d& transformation,
                                                                const OdGePoint3d& origin, OdUInt32 color,
                                                                OdUInt32 weight, OdInt32 lineStyle);
// The entry id of the line style the traits draw with; `fallback` when
// they name none of the drawing's styles.
OdInt32 lineStyleEntryOf(const OdGiSubEntityTraits& traits, OdInt32 fallback);
} // namespace dgdim

class OdDgDimensionDrawLock;
class OdDgDimDrawScope;

namespace dgdim
{
// Where the text sits against its dimension line or leader: 0 centred on
// it, 1 above it. The record holds no placement of its own beside the flag
// word's placement lock (bit 9), which centres the text.
inline OdUInt32 textPlacement(const EDimension& r) { return flagBits(r, 9, 1) != 0 ? 0u : 1u; }

// The distances of a dimension's coordinates to the master units its
// values are shown in (1 when the model gives none).
double valueUnitFactor(const OdDgDimension& dim);

// The frame the linear, stacked, angular, radial, diameter-parallel,
// diameter-perpendicular, ordinate, note and label-line drawings run in. It lives on the stack of one drawing:
// made, it holds the element's draw lock for an annotative dimension and
// gives the record the routine is to read, scaled to the draw's annotation
// scale when the element is drawn with it; gone, also on an error, it
// lets the lock go. The scaled sizes live in the frame's own copy, so the
// record the drawing was given never keeps them.
class KindDrawFrame
{
public:
  KindDrawFrame(const OdDgDimension& dim, const EDimension& record, OdGiWorldDraw* wd);
  ~KindDrawFrame();
  KindDrawFrame(const KindDrawFrame&) = delete;
  KindDrawFrame& operator=(const KindDrawFrame&) = delete;

  // Whether a record has enough points for a routine that needs `minimum`.
  static bool hasPoints(const EDimension& record, std::size_t minimum) { return record.points().size() >= minimum; }

  const OdDgDimension& dimension() const { return m_dim; }
  OdGiWorldDraw* worldDraw() const { return m_wd; }
  // The record to read: the scaled copy while the annotation scale applies.
  const EDimension& record() const;
  bool annotationScaled() const { return m_scaled != nullptr; }
  bool locked() const;

  // The dimension's own rotation and its view's; the dimension's axes
  // (unit x, y and z rotated by its rotation).
  const Rotation& rotation() const { return m_rotation; }
  const Rotation& view() const { return m_view; }
  const OdGeVector3d& xAxis() const { return m_x; }
  const OdGeVector3d& yAxis() const { return m_y; }
  const OdGeVector3d& normal() const { return m_normal; }
  // The view's x and y axes projected onto the plane of `normal`: from the
  // x axis when its projection is not zero, else from the y axis.
  void textAxes(const OdGeVector3d& normal, OdGeVector3d& tx, OdGeVector3d& ty) const;

  // The text of point 0, cached under key 0: built once for `value` (in
  // the dimension's coordinates) under the draw lock; a cached one is used
  // as it is. Empty when no text can be made.
  OdDgDimTextDrawHolder pointZeroText(double value) const;
  // Dimension line, terminators and text of the segment from `start` to
  // `end`, handed to the segment drawing context: justified by point 0
  // (centred when it gives none), `side` its witness direction, `tx` and
  // `ty` the view's axes; `drawInnerLine` is 0 for the radial drawing's
  // line through the centre. Nothing without a text.
  void drawSegment(const OdDgDimTextDrawHolder& text, const OdGePoint3d& start, const OdGePoint3d& end,
                   const OdGeVector3d& normal, const OdGeVector3d& side, const OdGeVector3d& tx,
                   const OdGeVector3d& ty, OdUInt32 drawInnerLine = 1) const;
  // The centre mark of the diameter kinds when the record asks for it: two
  // lines through `centre` along `a` and then `b`, each the mark size
  // either side.
  void drawCenterMark(const OdGePoint3d& centre, const OdGeVector3d& a, const OdGeVector3d& b) const;
  // A two-point polyline.
  void drawLine(const OdGePoint3d& from, const OdGePoint3d& to) const;

private:
  const OdDgDimension& m_dim;
  const EDimension& m_record;
  OdGiWorldDraw* m_wd;
  std::unique_ptr<OdDgDimensionDrawLock> m_lock;
  std::unique_ptr<EDimension> m_scaled;
  std::unique_ptr<OdDgDimDrawScope> m_scope;
  Rotation m_rotation;
  Rotation m_view;
  OdGeVector3d m_x, m_y, m_normal;
};
} // namespace dgdim
