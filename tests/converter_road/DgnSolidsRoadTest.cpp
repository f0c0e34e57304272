// The converter's road for DGN surfaces and solids: a drawing whose only
// element is a solid converts to SVG, and the solid's edges are what the
// picture shows.
#include "RoadRig.h"

#include "database/DgDatabase.h"
#include "database/DgHostAppServices.h"
#include "solids/DgSurfaceSolid.h"
#include "geometry/DgLinearElements.h"
#include "levels/DgLevelClasses.h"
#include "module/DgModule.h"
#include "tables/DgTables.h"

namespace
{
using roadtest::Road;

// A DGN file of one 3D model holding one solid on the level "Bodies": with
// `components`, a box of 4 x 3 x 2 as two rectangles and the four rules
// between their corners; without, the bare solid.
void writeSolid(const std::string& path, bool components)
{
  OdDgModuleScope library;
  OdDgHostAppServicesPtr services = odDgCreateHostAppServices();
  OdDgDatabasePtr db = services->createDatabase();
  db->initialize();
  OdDgLevelTablePtr levels = db->getLevelTable(kDgOpenForWrite);
  OdDgLevelTableRecordPtr level = OdDgLevelTableRecord::cast(odDgCreateLevelRecord(OdString("Bodies"), 0).get());
  levels->add(level.get());
  OdSmartPtr<OdDgModel> model = OdDgModel::cast(db->getDefaultModelId().openObject().get());
  OdSmartPtr<OdDgSolid> solid = OdDgSolid::createObject();
  model->addElement(solid.get());
  solid->setLevelEntryId(level->getEntryId());
  solid->setColorIndex(3);
  if (components)
  {
    const OdGePoint3d c[4] = {{0, 0, 0}, {40, 0, 0}, {40, 30, 0}, {0, 30, 0}};
    auto add = [&](const std::vector<OdGePoint3d>& points, OdUInt32 elementClass) {
      OdSmartPtr<OdDgLineString3d> e = OdDgLineString3d::createObject();
      for (const OdGePoint3d& p : points)
        e->addVertex(p);
      db->addElement(e.get(), 0, solid->elementId());
      solid->appendChildId(e->elementId());
      e->setLevelEntryId(level->getEntryId());
      e->setColorIndex(3);
      e->setElementClass(elementClass);
    };
    for (double z : {0.0, 20.0})
    {
      std::vector<OdGePoint3d> square;
      for (int i = 0; i <= 4; ++i)
        square.push_back(c[i % 4] + OdGeVector3d(0, 0, z));
      add(square, 0);
    }
    for (const OdGePoint3d& p : c)
      add({p, p + OdGeVector3d(0, 0, 20)}, 4);
  }
  db->writeFile(OdString(path.c_str()));
}

// How often `needle` occurs in `text`.
std::size_t occurrences(const std::string& text, const std::string& needle)
{
  std::size_t n = 0;
  for (std::size_t at = text.find(needle); at != std::string::npos; at = text.find(needle, at + 1))
    ++n;
  return n;
}

TEST_F(Road, ADgnSolidConvertsToSvgAndItsEdgesAreDrawn)
{
  // Seen from above, the model fitted to the page: the box draws as its
  // shells, in the solid's red (DGN colour 3). Both caps cover the page's
  // frame, wound opposite ways as one faces down and the other up, and the
  // four upright edges are seen end on, as points, each twice: it is the
  // edge of the two sides that meet there.
  writeSolid(path("box.dgn"), true);
  const Outcome o = convert(path("box.dgn"), path("box.svg"), 1018,
                            [](CDrawingConverter& conv) { conv.SetModelSpaceMode(); });
  ASSERT_EQ(o.read, 0) << o.log;
  ASSERT_EQ(o.convert, 0) << o.log;
  const std::string svg = roadtest::readText(path("box.svg"));
  ASSERT_NE(svg.find("<svg"), std::string::npos);
  const std::size_t red = svg.find("stroke=\"#F00\"");
  ASSERT_NE(red, std::string::npos) << svg;
  const std::string group = svg.substr(red, svg.find("</g>", red) - red);
  EXPECT_EQ(occurrences(group, "H2500V0H0V1875"), 1u) << group;
  EXPECT_EQ(occurrences(group, "V0H2500V1875H0"), 1u) << group;
  EXPECT_EQ(occurrences(group, "h0.3"), 8u) << group;
  for (const char* corner : {"M-0.15,0h0.3", "M2499.85,0h0.3", "M2499.85,1875h0.3", "M-0.15,1875h0.3"})
    EXPECT_EQ(occurrences(group, corner), 2u) << corner << group;

  // A solid without components draws nothing: there is nothing to write.
  writeSolid(path("bare.dgn"), false);
  const Outcome bare = convert(path("bare.dgn"), path("bare.svg"), 1018,
                               [](CDrawingConverter& conv) { conv.SetModelSpaceMode(); });
  EXPECT_EQ(bare.read, 0) << bare.log;
  EXPECT_NE(bare.convert, 0) << bare.log;
  // The log prints a line once per process, so an earlier conversion in
  // the same process may already have said "No output was written": the
  // missing file is what shows this run wrote nothing.
  EXPECT_FALSE(fs::exists(path("bare.svg"))) << bare.log;
}
} // namespace
