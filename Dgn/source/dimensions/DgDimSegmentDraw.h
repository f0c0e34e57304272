// The drawing of one straight dimension segment: the context every
// straight kind hands its segments to (the dimension's size settings read
// once, the fit of text and terminators, the text's place along the line,
// the terminators of the two ends) and its three layouts: text along the
// dimension line, text kept horizontal in the view, and text turned to run
// along the witness lines.
#pragma once

#include "dimensions/DgDimDraw.h"
#include "dimensions/DgDimTextDraw.h"
#include "OdGePoint3d.h"
#include "OdGeVector3d.h"

class EDimension;
class OdDgDimension;
class OdGiWorldDraw;

// One segment as the kind's drawing hands it over.
struct OdDgDimSegmentGeometry
{
  OdGePoint3d start, end;
  OdGeVector3d normal = OdGeVector3d::kZAxis;
  OdGeVector3d witnessDirection = OdGeVector3d::kYAxis;
  OdGeVector3d viewXDirection = OdGeVector3d::kXAxis;
  OdGeVector3d viewYDirection = OdGeVector3d::kYAxis;
  // 0 from the radial drawing, 1 from every other caller.
  OdUInt32 drawInnerLine = 1;
  OdUInt32 firstSegment = 1;
  OdUInt32 continued = 0;
  // The key the segment's text is cached and placed under (the kind's
  // point index of the segment).
  OdUInt32 textKey = 0;
};

// What the fit rules decide for a segment.
struct OdDgDimFitResult
{
  bool textInside = true;
  bool terminatorsInside = true;
  bool innerLine = false;
  bool textMayMove = true;
  bool leaderOutsideStart = false;
  bool innerTerminators = true;
  bool terminatorsFlipped = false;
};

// The segment's view of the dimension's offset option; all zero without it.
struct OdDgDimTextOffsetSettings
{
  double elbowLength = 0.0;
  bool textOnStartSide = false;
  bool textBeforeLeader = false;
  bool offsetActive = false;
  bool offsetByRecord = false;
  OdUInt32 chainType = 0;
  OdUInt32 leaderTerminator = 0;
  OdUInt32 alignment = 0;
};

class OdDgDimSegmentDrawer
{
public:
  // Reads the size settings; without a text block the context stays
  // invalid and draws nothing.
  void init(const OdDgDimension* dim, const EDimension* record, const OdDgDimTextDraw* text,
            const OdGePoint3d& start, const OdGePoint3d& end, const OdGeVector3d& viewX);
  void draw(const OdDgDimension* dim, const EDimension* record, OdGiWorldDraw* wd, OdDgDimTextDrawHolder text,
            OdUInt32 j, double p, double o, OdDgDimSegmentGeometry seg);

  void drawWithAlignedText(const OdDgDimension& dim, const EDimension& record, OdGiWorldDraw* wd,
                           OdDgDimTextDrawHolder text, OdUInt32 j, double p, double o,
                           const OdDgDimSegmentGeometry& seg);
  void drawWithHorizontalText(const OdDgDimension& dim, const EDimension& record, OdGiWorldDraw* wd,
                              OdDgDimTextDrawHolder text, OdUInt32 j, double p, double o,
                              const OdDgDimSegmentGeometry& seg);
  void drawWithVerticalText(const OdDgDimension& dim, const EDimension& record, OdGiWorldDraw* wd,
                            OdDgDimTextDrawHolder text, OdUInt32 j, double p, const OdDgDimSegmentGeometry& seg);

  double computeFit(OdUInt32 terminatorMode, bool centred, bool strictMargins, OdDgDimFitResult& fit,
                    double length) const;
  void getTextPositionAlongLine(OdUInt32 j, bool textInside, bool terminatorsInside, double& position,
                                double length, double charWidth) const;
  static void getTerminatorTypes(const EDimension& record, bool first, bool continued, OdUInt32& start,
                                 OdUInt32& end);
  // Throws OdError(eNotThatKindOfClass) for an option of type 14 of
  // another class.
  void readTextOffsetSettings(const EDimension& record, bool noPointOffset, OdDgDimTextOffsetSettings& t) const;
  static OdGeVector3d normalizeOrDefault(const OdGeVector3d& v, const OdGeVector3d& fallback);

  // Text moved off the line by the offset option: its distance from the
  // line comes from `record`, the record the segment is drawn from (under
  // an annotation scale the scaled copy, not the element's own).
  void placeOffsetText(const EDimension& record, const OdGeVector3d& u, const OdGeVector3d& viewX,
                       const OdGeVector3d& normal, OdUInt32 j, double half, OdDgDimTextOffsetSettings& t, double& p,
                       double& o) const;
  void placeOffsetTextAtMiddle(OdDgDimTextOffsetSettings& t, double& p, double& o, double half) const;
  void computeTextOrigin(const OdGeVector3d& u, const OdGeVector3d& w, const OdGeVector3d& viewX,
                         const OdGeVector3d& normal, const OdGePoint3d& start, bool doubleUnit, double p, double o,
                         OdGePoint3d& origin, OdGeVector3d& xDir, OdGeVector3d& yDir) const;

  void placeOffsetTextHorizontal(const EDimension& record, const OdGeVector3d& u, const OdGeVector3d& w,
                                 const OdGeVector3d& viewX, const OdGeVector3d& normal, double half, bool parallel,
                                 OdDgDimTextOffsetSettings& t, double& p, double& o, double& z) const;
  void placeOffsetTextHorizontalAtMiddle(const OdGePoint3d& start, const OdGePoint3d& middle, const OdGeVector3d& u,
                                         const OdGeVector3d& w, const OdGeVector3d& viewX,
                                         OdDgDimTextOffsetSettings& t, double& p, double& o, double& z) const;
  void computeHorizontalTextOrigin(const OdGeVector3d& u, const OdGeVector3d& w, const OdGeVector3d& viewX,
                                   const OdGeVector3d& viewY, const OdGeVector3d& normal, const OdGePoint3d& start,
                                   bool parallel, bool doubleUnit, double p, double o, double z, OdGePoint3d& origin,
                                   OdGeVector3d& xDir, OdGeVector3d& yDir) const;

  bool m_horizontalText = false;
  bool m_textVertical = false;
  bool m_fitFlagA = false;
  bool m_fitFlagB = false;
  bool m_valid = false;
  bool m_useMinLeader = true;
  OdUInt32 m_textPlacement = 0;
  OdUInt32 m_fitOption = 0;
  double m_minLeader = 0.0;
  double m_terminatorWidth = 0.0;
  double m_terminatorHeight = 0.0;
  double m_textWidth = 0.0;
  double m_textHeight = 0.0;
  double m_secondaryTextHeight = 0.0;
  double m_textMargin = 0.0;
  double m_textLift = 0.0;
  double m_textSpan = 0.0;
  double m_spanMargin = 0.0;
  double m_spanMarginB = 0.0;
  double m_centredTextShift = 0.0;
  // The record's own elbow length for offset text, in model units.
  bool m_hasElbowLength = false;
  double m_elbowLength = 0.0;
  double m_charWidth = 0.0;
  bool m_innerLineFlag = false;

private:
  // The text drawn at its origin, its place stored for the lookups.
  void placeAndDrawText(const OdDgDimension& dim, OdGiWorldDraw* wd, const OdDgDimTextDraw& text,
                        const OdDgDimSegmentGeometry& seg, const OdGePoint3d& origin, const OdGeVector3d& xDir,
                        bool inside) const;
  void drawOffsetLeader(const OdDgDimension& dim, const EDimension& record, OdGiWorldDraw* wd,
                        const OdDgDimTextOffsetSettings& t, const OdDgDimSegmentGeometry& seg, const OdGeVector3d& u,
                        const OdGeVector3d& w, const OdGePoint3d& a, double L, const OdGeVector3d& xDir,
                        const OdGeVector3d& yDir, bool horizontal, double o) const;
};

// The span of dimension line a horizontal text needs on a line at `angle`
// (0 to pi/2) to the text: values whose crossings do not exist keep what
// they held.
void computeHorizontalTextSpan(double& span, double& spanMargin, double& spanMarginB, double textWidth,
                               double textHeight, double charWidth, double margin, double angle);

// Draws the line from start to end with the part inside the text box left
// out (less the margin at each cut); true when the line met the box.
bool drawDimensionLineAroundText(OdGiWorldDraw* wd, bool doubleUnit, double textHeight, double textWidth,
                                 double margin, const OdGePoint3d& start, const OdGePoint3d& end,
                                 const OdGePoint3d& origin, const OdGeVector3d& xDir, const OdGeVector3d& yDir);

// Whether `v` reads backwards in a view whose x direction is `viewX`.
bool odDgDimReadsBackwards(const OdGeVector3d& v, const OdGeVector3d& viewX, const OdGeVector3d& normal);
