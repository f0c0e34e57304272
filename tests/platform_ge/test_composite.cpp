// Composite curves: parameters across pieces, sampling, extents, length,
// reversal and ownership of the pieces.

#include <gtest/gtest.h>

#include <cmath>

#include "OdError.h"
#include "OdGeCircArc3d.h"
#include "OdGeCompositeCurve3d.h"
#include "OdGeLine3d.h"
#include "OdGeLineSeg3d.h"
#include "OdGeMatrix3d.h"

namespace
{
  // A slot: a segment (0,0)-(4,0), a half circle about (4,1) up to (4,2),
  // and a segment back to (0,2).
  OdGeCompositeCurve3d slot()
  {
    OdGeCurve3dPtrArray pieces;
    pieces.append(std::make_shared<OdGeLineSeg3d>(OdGePoint3d(0, 0, 0), OdGePoint3d(4, 0, 0)));
    // The reference vector points down, so angle 0 is at (4,0), pi/2 at (5,1) and pi at (4,2).
    // That makes the arc start and end exactly where the segments do.
    pieces.append(std::make_shared<OdGeCircArc3d>(OdGePoint3d(4, 1, 0), OdGeVector3d::kZAxis,
                                                  OdGeVector3d(0, -1, 0), 1.0, 0.0, OdPI));
    pieces.append(std::make_shared<OdGeLineSeg3d>(OdGePoint3d(4, 2, 0), OdGePoint3d(0, 2, 0)));
    return OdGeCompositeCurve3d(pieces);
  }
}

TEST(GeCompositeCurve3d, ParametersRunThroughThePiecesInOrder)
{
  const OdGeCompositeCurve3d c = slot();
  EXPECT_EQ(c.numCurves(), 3);
  // Each segment takes 1 of the parameter range and the arc takes pi. The arc therefore covers 1
  // to 1 + pi, and 1.5 + pi is halfway along the last segment.
  EXPECT_DOUBLE_EQ(c.interval().upperBound(), 2.0 + OdPI);
  EXPECT_TRUE(c.evalPoint(0.5).isEqualTo(OdGePoint3d(2, 0, 0)));
  EXPECT_TRUE(c.evalPoint(1.0 + OdHalfPI).isEqualTo(OdGePoint3d(5, 1, 0)));
  EXPECT_TRUE(c.evalPoint(1.5 + OdPI).isEqualTo(OdGePoint3d(2, 2, 0)));
  double local = 0.0;
  EXPECT_EQ(c.globalToLocalParam(1.0 + OdHalfPI, local), 1);
  EXPECT_NEAR(local, OdHalfPI, 1e-15);
  EXPECT_DOUBLE_EQ(c.localToGlobalParam(0.5, 2), 1.5 + OdPI);
  // Pieces are numbered from 0, so 3 is one past the last.
  EXPECT_THROW(c.localToGlobalParam(0.0, 3), OdError);
  // Two segments of 4 and a half circle of radius 1.
  EXPECT_NEAR(c.length(), 8.0 + OdPI, 1e-9);
  EXPECT_FALSE(c.isClosed());
}

TEST(GeCompositeCurve3d, SamplingExtentsAndReversal)
{
  const OdGeCompositeCurve3d c = slot();
  OdGePoint3dArray pts;
  OdGeDoubleArray params;
  c.getSamplePoints(0.0, c.interval().upperBound(), 0.001, pts, params);
  ASSERT_EQ(pts.size(), params.size());
  for (unsigned i = 1; i < pts.size(); ++i)
  {
    EXPECT_FALSE(pts[i].isEqualTo(pts[i - 1]));   // shared ends kept once
    // Strictly rising parameters also show that each piece's local values were shifted by the
    // pieces before it.
    EXPECT_GT(params[i], params[i - 1]);
    EXPECT_TRUE(c.evalPoint(params[i]).isEqualTo(pts[i], OdGeTol(1e-9)));
  }
  const OdGeExtents3d e = c.getGeomExtents();
  EXPECT_NEAR(e.maxPoint().x, 5.0, 1e-12);   // the arc's outermost point, exactly
  EXPECT_NEAR(e.minPoint().y, 0.0, 1e-12);

  OdGeCompositeCurve3d r(c);
  // Reverses a copy. If the copy shared its pieces through the pointers, c would turn round as
  // well.
  r.reverseParam();
  EXPECT_TRUE(r.evalPoint(0.0).isEqualTo(OdGePoint3d(0, 2, 0)));
  EXPECT_TRUE(r.evalPoint(r.interval().upperBound()).isEqualTo(OdGePoint3d(0, 0, 0)));
  EXPECT_TRUE(c.evalPoint(0.0).isEqualTo(OdGePoint3d(0, 0, 0)));   // the original is untouched
}

TEST(GeCompositeCurve3d, PiecesAreOwnedCopies)
{
  OdGeCurve3dPtrArray pieces;
  auto seg = std::make_shared<OdGeLineSeg3d>(OdGePoint3d(0, 0, 0), OdGePoint3d(1, 0, 0));
  pieces.append(seg);
  OdGeCompositeCurve3d c(pieces);
  // Moves the caller's segment after construction; the curve must still start at the origin.
  seg->set(OdGePoint3d(9, 9, 9), OdGePoint3d(10, 9, 9));
  EXPECT_TRUE(c.evalPoint(0.0).isEqualTo(OdGePoint3d(0, 0, 0)));
  OdGeCurve3dPtrArray out;
  c.getCurveList(out);
  // The list handed out holds copies too, so changing one leaves the curve alone.
  out[0]->transformBy(OdGeMatrix3d::translation(OdGeVector3d(5, 0, 0)));
  EXPECT_TRUE(c.evalPoint(0.0).isEqualTo(OdGePoint3d(0, 0, 0)));
  c.transformBy(OdGeMatrix3d::translation(OdGeVector3d(0, 3, 0)));
  EXPECT_TRUE(c.evalPoint(1.0).isEqualTo(OdGePoint3d(1, 3, 0)));

  OdGeCurve3dPtrArray bad;
  // An unbounded line has no ends to join to a neighbour, so it is refused as a piece, and so is a
  // null pointer below.
  bad.append(std::make_shared<OdGeLine3d>());
  EXPECT_THROW(OdGeCompositeCurve3d{ bad }, OdError);
  bad.clear();
  bad.append(nullptr);
  EXPECT_THROW(OdGeCompositeCurve3d{ bad }, OdError);
  // A curve without pieces answers with the origin and zero length instead of throwing.
  const OdGeCompositeCurve3d empty;
  EXPECT_TRUE(empty.evalPoint(1.0).isEqualTo(OdGePoint3d::kOrigin));
  EXPECT_DOUBLE_EQ(empty.length(), 0.0);
}
