// A node's mark is a cross at its origin, the size of its characters, and
// its number; hidden by the node's draw flag, a note linkage or zero sizes,
// and shown only in views that show text nodes.
#include <gtest/gtest.h>

#include "../dgn_common/DgRecordingDraw.h"
#include "DgDatabase.h"
#include "DgHostAppServices.h"
#include "DgModule.h"
#include "DgTextEnvironmentCache.h"
#include "TextElementFixtures.h"

namespace
{
class TextNodeMark : public ::testing::Test
{
protected:
  OdDgModuleScope module;
  OdDgHostAppServicesPtr services = odDgCreateHostAppServices();
  OdDgDatabasePtr db = services->createDatabase();

  OdSmartPtr<OdDgTextNode2d> node(OdUInt32 number)
  {
    OdSmartPtr<OdDgTextNode2d> n = dgtext::elementOf<OdDgTextNode2d>(7, dgtext::nodeFields(number));
    db->addElement(n.get(), 0);
    n->setOpenMode(kDgForWrite);
    return n;
  }
  bool mark(const OdDgTextNodeElement& n, dgntest::RecordingDraw& draw)
  {
    std::shared_ptr<const OdDgTextTables> tables = odDgTextTablesOf(db.get());
    return odDgDrawTextNodeMark(n, tables->environment(nullptr), draw.geometry());
  }
};

void expectSegment(const dgntest::DrawnPrimitive& p, const OdGePoint3d& a, const OdGePoint3d& b)
{
  ASSERT_EQ("polyline", p.kind);
  ASSERT_EQ(2u, p.points.size());
  EXPECT_TRUE(p.points[0].isEqualTo(a, OdGeTol(1e-9))) << p.points[0].x << "," << p.points[0].y;
  EXPECT_TRUE(p.points[1].isEqualTo(b, OdGeTol(1e-9))) << p.points[1].x << "," << p.points[1].y;
}
} // namespace

TEST_F(TextNodeMark, ACrossOfTheCharacterSizeAndTheNumber)
{
  OdSmartPtr<OdDgTextNode2d> n = node(42);
  ASSERT_EQ(42u, n->getTextNodeNumber());
  dgntest::RecordingDraw draw;
  ASSERT_TRUE(mark(*n, draw));
  ASSERT_GT(draw.drawn().size(), 2u); // the cross, then the number's glyphs
  expectSegment(draw.drawn()[0], OdGePoint3d(-0.5, 2, 0), OdGePoint3d(2.5, 2, 0));
  expectSegment(draw.drawn()[1], OdGePoint3d(1, 1, 0), OdGePoint3d(1, 3, 0));
  // The number is drawn below the origin for the default (left top)
  // justification: nothing of it above the origin's line.
  for (std::size_t i = 2; i < draw.drawn().size(); ++i)
    for (const OdGePoint3d& p : draw.drawn()[i].points)
      EXPECT_LE(p.y, 2.0 + 1e-9);

  // Turned a quarter: the cross turns with the node.
  ASSERT_EQ(eOk, n->setRotationAngle(1.5707963267948966));
  dgntest::RecordingDraw turned;
  ASSERT_TRUE(mark(*n, turned));
  expectSegment(turned.drawn()[0], OdGePoint3d(1, 0.5, 0), OdGePoint3d(1, 3.5, 0));
}

TEST_F(TextNodeMark, HiddenByTheDrawFlagAndMissingWithoutADatabase)
{
  OdSmartPtr<OdDgTextNode2d> n = node(7);
  ASSERT_EQ(eOk, n->setNodeDrawFlag(true));
  EXPECT_TRUE(n->getNodeDrawFlag());
  dgntest::RecordingDraw hidden;
  EXPECT_FALSE(mark(*n, hidden));
  EXPECT_TRUE(hidden.drawn().empty());

  OdSmartPtr<OdDgTextNode2d> loose = dgtext::elementOf<OdDgTextNode2d>(7, dgtext::nodeFields(7));
  dgntest::RecordingDraw none;
  EXPECT_FALSE(mark(*loose, none));
  EXPECT_TRUE(none.drawn().empty());
}

TEST_F(TextNodeMark, DrawingWithoutAViewShowingNodesDrawsNoMark)
{
  OdSmartPtr<OdDgTextNode2d> n = node(3);
  dgntest::RecordingDraw draw;
  EXPECT_TRUE(n->worldDraw(&draw));
  EXPECT_TRUE(draw.drawn().empty());
}
