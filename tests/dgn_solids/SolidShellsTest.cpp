// The boxes of GlassColor.dgn drawn shaded: six shells each (four sides and
// two caps), every face turned away from the box's inside.
#include <gtest/gtest.h>

#include <string>

#include "../dgn_testkit/DgRecordingDraw.h"
#include "../dgn_testkit/DgnLoadedElements.h"
#include "database/DgDatabase.h"
#include "database/DgHostAppServices.h"
#include "module/DgModule.h"
#include "solids/DgSurfaceSolid.h"

namespace
{
// Newell's normal of the face of `count` indices at `face` into `points`.
OdGeVector3d faceNormal(const std::vector<OdGePoint3d>& points, const OdInt32* face, OdInt32 count)
{
  OdGeVector3d n;
  for (OdInt32 i = 0; i < count; ++i)
  {
    const OdGePoint3d& a = points[face[i]];
    // The modulo closes the polygon: with count 4 the last edge runs from face[3] back to face[0].
    const OdGePoint3d& b = points[face[(i + 1) % count]];
    // The sums are not normalised, as the caller needs the sign alone. A unit square running
    // counterclockwise in XY gets 2 in z from its top edge and 0 from the rest, so it faces up.
    n.x += (a.y - b.y) * (a.z + b.z);
    n.y += (a.z - b.z) * (a.x + b.x);
    n.z += (a.x - b.x) * (a.y + b.y);
  }
  return n;
}
} // namespace

TEST(SolidShells, EachBoxOfTheGlassDrawingGivesSixShellsFacingOutwards)
{
  const std::string file = std::string(VT_TESTDATA) + "/dgn/v8/mspython/GlassColor.dgn";
  if (FILE* f = std::fopen(file.c_str(), "rb"))
    std::fclose(f);
  else
    GTEST_SKIP() << "no " << file;
  OdDgModuleScope module;
  OdDgHostAppServicesPtr services = odDgCreateHostAppServices();
  OdDgDatabasePtr db = services->createDatabase();
  db->readFile(OdString(file.c_str()));
  std::size_t solids = 0, shells = 0, faces = 0, inward = 0;
  dgntest::forEachLoadedElement(db.get(), [&](const OdDgElementPtr& e) {
    if (!e->isKindOf(OdDgSolid::desc()))
      return;
    ++solids;
    dgntest::KeepingDraw draw(kOdGiHideOrShadeCommand);
    e->worldDraw(&draw);
    OdGeVector3d sum;
    std::size_t n = 0;
    for (const dgntest::DrawnPrimitive& p : draw.drawn())
      for (const OdGePoint3d& q : p.points)
        sum += q.asVector(), ++n;
    // With nothing drawn n is 0, and the test keeps the division away from zero.
    const OdGePoint3d centre = OdGePoint3d::kOrigin + (n ? sum / static_cast<double>(n) : sum);
    for (const dgntest::DrawnPrimitive& p : draw.drawn())
    {
      if (p.kind != "shell")
        continue;
      ++shells;
      // The face list holds a count followed by that many indices, so {4, 0, 1, 3, 2} advances by
      // five. The count of a hole loop is negative, hence std::abs.
      for (std::size_t at = 0; at < p.faces.size(); at += std::abs(p.faces[at]) + 1)
      {
        const OdInt32 count = std::abs(p.faces[at]);
        OdGeVector3d sumFace;
        for (OdInt32 i = 0; i < count; ++i)
          sumFace += p.points[p.faces[at + 1 + i]].asVector();
        const OdGePoint3d mid = OdGePoint3d::kOrigin + sumFace / static_cast<double>(count);
        ++faces;
        // A normal at right angles to the outward direction, or one of zero length, counts as
        // inward too.
        if (faceNormal(p.points, &p.faces[at + 1], count).dotProduct(mid - centre) <= 0)
          ++inward;
      }
    }
  });
  EXPECT_EQ(solids, 1824u);
  // 1824 solids times six shells.
  EXPECT_EQ(shells, 10944u);
  // Without a face the check for inward ones would pass on nothing.
  EXPECT_GT(faces, 0u);
  EXPECT_EQ(inward, 0u);
}
