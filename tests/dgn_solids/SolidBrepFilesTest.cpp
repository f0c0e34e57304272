// The B-rep builder input of every surface and solid in the V8 test
// drawings: all are projection bodies; the boxes give twelve edges and six
// faces, the one surface four faces, and each nested body its own six.
#include <gtest/gtest.h>

#include <cstdlib>
#include <dirent.h>
#include <iostream>
#include <string>
#include <vector>

#include "database/DgDatabase.h"
#include "database/DgHostAppServices.h"
#include "elements/DgElement.h"
#include "solids/DgSurfaceSolid.h"
#include "geometry/DgLinearElements.h"
#include "module/DgModule.h"
#include "OdError.h"
#include "solids/DgSolidBrep.h"
#include "storage/DgElementIterator.h"

namespace
{
// The drawings below the test data's V8 folders; the environment's
// VT_TESTDATA names another test data folder.
std::vector<std::string> drawings()
{
  // An unset and an empty variable are treated alike: both fall back to the compiled-in folder.
  const char* env = std::getenv("VT_TESTDATA");
  const std::string root = env && *env ? env : VT_TESTDATA;
  std::vector<std::string> files;
  // A folder that cannot be opened is passed over, so a partial set of test data still gives a
  // list.
  for (const char* sub : {"/dgn/v8/tika", "/dgn/v8/mspython"})
    if (DIR* d = opendir((root + sub).c_str()))
    {
      while (dirent* e = readdir(d))
      {
        const std::string name = e->d_name;
        // The size test comes first so that the compare cannot start before the name does; it also
        // drops a file called just ".dgn". Names such as "a.i.dgn" are left out.
        if (name.size() > 4 && name.compare(name.size() - 4, 4, ".dgn") == 0 &&
            name.find(".i.dgn") == std::string::npos)
          files.push_back(root + sub + "/" + name);
      }
      closedir(d);
    }
  // The order is whatever readdir delivers. The test only sums over the drawings, so it needs no
  // sorting.
  return files;
}

// Type 18 is a surface and 19 a solid.
bool isBody(const OdDgElement& e) { return e.getElementType() == 18 || e.getElementType() == 19; }

std::vector<OdDgElementPtr> childrenOf(const OdDgElement& e)
{
  // An element without a child iterator gives an empty list, which isBox then turns down by its
  // count.
  std::vector<OdDgElementPtr> out;
  OdDgElementIteratorPtr it = e.newChildIterator(true, true);
  for (; !it.isNull() && !it->done(); it->step(true, true))
    out.push_back(it->item().openObject());
  return out;
}

// Two closed shapes of five vertices followed by four rule lines, then
// nothing or one nested body of the same kind. The nested count is the
// bodies below this one.
bool isBox(const OdDgElement& e, int& nested)
{
  const std::vector<OdDgElementPtr> c = childrenOf(e);
  // Two shapes and four rules make six children; a seventh can only be the nested body.
  if (c.size() != 6 && c.size() != 7)
    return false;
  for (int i = 0; i < 2; ++i)
  {
    // A rectangle has five vertices because the closing one repeats the first.
    const OdDgMultiVertex3d* s = dynamic_cast<const OdDgMultiVertex3d*>(c[i].get());
    if (!s || c[i]->getElementType() != 6 || s->getVerticesCount() != 5)
      return false;
  }
  for (int i = 2; i < 6; ++i)
    if (c[i]->getElementType() != 3)
      return false;
  nested = 0;
  if (c.size() == 7)
  {
    int below = 0;
    // The recursion counts from the inside out: for three boxes in one another the innermost
    // reports 0, the middle one 1 and the outer one 2. The count means something only when the
    // result is true.
    if (!isBody(*c[6]) || !isBox(*c[6], below))
      return false;
    nested = below + 1;
  }
  return true;
}

class SolidBrepFiles : public ::testing::Test
{
protected:
  void SetUp() override
  {
    // A skip in SetUp also keeps the test body from running, so a machine without the drawings
    // reports a skip and not a failure of the final box count.
    if (drawings().empty())
      GTEST_SKIP() << "no V8 test drawings";
  }
  // Declared before the services, so the module starts before them and outlives them when the
  // members are destroyed in reverse order.
  OdDgModuleScope module;
  OdDgHostAppServicesPtr services = odDgCreateHostAppServices();
};
} // namespace

TEST_F(SolidBrepFiles, EveryBodyIsAProjectionAndBoxesGiveTheirEdgesAndFaces)
{
  int bodies = 0, topLevel = 0, boxes = 0, nestedBoxes = 0, converted = 0, surfaces = 0;
  for (const std::string& path : drawings())
  {
    SCOPED_TRACE(path);
    OdDgDatabasePtr db = services->createDatabase();
    try
    {
      db->readFile(OdString(path.c_str()));
    }
    catch (const OdError&)
    {
      // A drawing that cannot be read adds nothing to the counts.
      continue;
    }
    // The bodies are gathered first and examined after the walk, so owners and children are not
    // opened in the middle of it. The smart pointers keep the elements alive until then.
    std::vector<OdDgElementPtr> found;
    db->forEachStub([&](OdDgElementStub& stub) {
      OdDgElementPtr e = OdDgElementId(&stub).openObject();
      if (!e.isNull() && isBody(*e))
        found.push_back(e);
    });
    for (const OdDgElementPtr& e : found)
    {
      ++bodies;
      OdDg3dSolidBrepBuilderInitialDataPEPtr pe =
        OdDg3dSolidBrepBuilderInitialDataPE::cast(e->isA()->getX(OdDgBrepBuilderInitialDataPE::desc()).get());
      ASSERT_FALSE(pe.isNull());
      // The start value differs from the wanted 0, so a call that throws cannot pass the
      // comparison below.
      OdUInt8 sweep = 99;
      try
      {
        sweep = pe->getSweepType(e.get());
      }
      catch (const OdError& x)
      {
        ADD_FAILURE() << "sweep type of element " << e->elementId().getHandle() << ": error " << x.code();
      }
      EXPECT_EQ(sweep, 0);
      const OdDgElementPtr owner = e->ownerId().isNull() ? OdDgElementPtr() : e->ownerId().openObject();
      // A nested body has had its sweep type checked by now. Its faces are examined through the
      // body around it, as a further complex of that body's data.
      if (!owner.isNull() && isBody(*owner))
        continue;
      ++topLevel;
      OdDgBrepBuilderInitialData data;
      bool ok = false;
      try
      {
        ok = pe->getBrepBuilderInitialData(e.get(), data);
      }
      catch (const OdError& x)
      {
        ADD_FAILURE() << "B-rep input of element " << e->elementId().getHandle() << ": error " << x.code();
      }
      // For a body that is not a box, a false result is merely counted; for a box it is asserted
      // below.
      converted += ok ? 1 : 0;
      int nested = 0;
      if (!isBox(*e, nested))
        continue;
      ++boxes;
      nestedBoxes += nested;
      ASSERT_TRUE(ok) << "element " << e->elementId().getHandle();
      const bool solid = e->getElementType() == 19;
      surfaces += solid ? 0 : 1;
      // The body itself is one complex and each nested body adds another, so a box with one box
      // inside has 2 complexes and 24 edges.
      ASSERT_EQ(data.complexes.size(), std::size_t(nested + 1));
      EXPECT_EQ(data.edges.size(), 12u * (nested + 1)) << "8 profile edges and 4 rules per body";
      for (std::size_t c = 0; c < data.complexes.size(); ++c)
      {
        ASSERT_EQ(data.complexes[c].size(), 1u);
        const std::vector<OdDgBrepFace>& faces = data.complexes[c][0].faces;
        ASSERT_EQ(faces.size(), solid ? 6u : 4u);
        // The sides come first; the caps of a solid follow as faces 4 and 5.
        for (std::size_t f = 0; f < 4; ++f)
          EXPECT_EQ(faces[f].surface.kind, OdDgBrepSurface::kPlane);
        if (solid)
        {
          // The caps face away from each other.
          EXPECT_EQ(faces[4].surface.kind, OdDgBrepSurface::kPlane);
          EXPECT_LT(faces[4].surface.axis.dotProduct(faces[5].surface.axis), 0.0);
          // The vector from the first cap to the last gives the sweep direction, and the last cap
          // must not face against it.
          const OdGeVector3d up = faces[5].surface.origin - faces[4].surface.origin;
          EXPECT_GE(faces[5].surface.axis.dotProduct(up), 0.0);
        }
      }
    }
  }
  std::cout << "bodies " << bodies << ", top level " << topLevel << ", converted " << converted << ", boxes "
            << boxes << " (" << surfaces << " surfaces), nested boxes " << nestedBoxes << std::endl;
  // Without this the test would pass even if no drawing could be read or no box were recognised,
  // since the checks inside the loop would not run.
  EXPECT_GT(boxes, 0);
}
