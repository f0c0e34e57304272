// The linkages of the real V7 drawings, when the test data is there.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "../dgn_testkit/V7TestFiles.h"
#include "database/DgDatabase.h"
#include "database/DgHostAppServices.h"
#include "elements/DgElement.h"
#include "geometry/DgComplexElements.h"
#include "v7tov8/V7ToV8Converter.h"
#include "v7tov8/linkages/V7Linkages.h"
#include "module/DgModule.h"
#include "v7io/IsffLibrary.h"
#include "v7io/linkages/IsffLinkages.h"

namespace
{
// Every record of a tree, components included.
void walk(I_dgRecordsList* list, const std::function<void(CRecHeader*)>& visit)
{
  for (OdUInt32 i = 0; list && i < list->getCount(); ++i)
  {
    CRecHeader* r = list->getAt(i);
    if (!r)
      continue;
    visit(r);
    walk(r->getRecordsList(), visit);
  }
}

I_dgDispElemHeader* displayOf(CRecHeader* r)
{
  I_dgElemHeader* e = r->getElemHeader();
  return e ? e->getDispElemHeader() : nullptr;
}

// The linkages of an area as its headers lay them out, by the rules of the
// split: user linkages by their length byte (0 ends the area), database
// linkages four words each.
int headersIn(const OdBinaryData& area)
{
  int count = 0;
  std::size_t u = 0;
  while (u + 4 <= area.size())
  {
    const OdUInt8 l = area[static_cast<unsigned>(u)];
    const OdUInt8 f = area[static_cast<unsigned>(u + 1)];
    const std::size_t next = (f & 0x10) ? u + 2 * l + 2 : u + 8;
    if (((f & 0x10) && l == 0) || next > area.size())
      break;
    ++count;
    u = next;
  }
  return count;
}

struct Tree
{
  CIsffRecordsList* list;
  explicit Tree(const std::string& path) : list(odIsffLibrary().readFile(OdString(path.c_str()))) {}
  ~Tree() { odIsffLibrary().freeRecords(list); }
};
} // namespace

// No linkage of any drawing is lost to the split: every header of every
// area became an object (beside the empty database linkage complex
// headers, surfaces and solids are given when they have none).
TEST(V7LinkageFiles, EveryLinkageOfEveryDrawingIsKept)
{
  const std::vector<std::string> files = v7files::all();
  if (files.empty())
    GTEST_SKIP() << "no test data";
  int areas = 0;
  for (const std::string& path : files)
  {
    Tree tree(path);
    ASSERT_NE(nullptr, tree.list) << path;
    walk(tree.list, [&](CRecHeader* r) {
      CDispHeader* d = dynamic_cast<CDispHeader*>(r);
      if (!d || d->rawLinkageBytes().isEmpty())
        return;
      ++areas;
      int kept = static_cast<int>(d->getAttributes().size());
      const OdUInt16 type = r->getType();
      if ((type == 12 || type == 14 || type == 18 || type == 19) && kept > 0 &&
          d->getAttributes()[0]->isDatabaseLinkage() && headersIn(d->rawLinkageBytes()) < kept)
        --kept;
      EXPECT_EQ(headersIn(d->rawLinkageBytes()), kept) << path << " type " << type;
    });
  }
  // Eighteen of the drawings carry linkages, thousands of them.
  EXPECT_GT(areas, 5000);
}

TEST(V7LinkageFiles, AssociationLinkagesOf1344469714)
{
  const std::string path = v7files::pathOf(std::string("tika/") + "1344469714.dgn");
  if (!v7files::present(path))
    GTEST_SKIP() << "no test data";
  Tree tree(path);
  int associated = 0;
  walk(tree.list, [&](CRecHeader* r) {
    I_dgDispElemHeader* d = displayOf(r);
    if (d && dynamic_cast<CAssocAttrib*>(findLinkage(d->getAttributes(), 0x7D2F)))
      ++associated;
  });
  EXPECT_EQ(188, associated);
  EXPECT_EQ(0u, tree.list->droppedElements());
}

TEST(V7LinkageFiles, ComplexShapesOfCitiesAreFilled)
{
  const std::string path = v7files::pathOf(std::string("tika/") + "cities.dgn");
  if (!v7files::present(path))
    GTEST_SKIP() << "no test data";
  Tree tree(path);
  int shapes = 0, filled90 = 0;
  walk(tree.list, [&](CRecHeader* r) {
    if (r->getType() != 14)
      return;
    ++shapes;
    I_dgDispElemHeader* d = displayOf(r);
    if (d && d->getFillColor() == 90)
      ++filled90;
  });
  EXPECT_EQ(383, shapes);
  EXPECT_EQ(382, filled90);
}

TEST(V7LinkageFiles, CitiesFillsReachTheirElements)
{
  const std::string path = v7files::pathOf(std::string("tika/") + "cities.dgn");
  if (!v7files::present(path))
    GTEST_SKIP() << "no test data";
  OdDgModuleScope module;
  Tree tree(path);
  OdDgDgnV7ToV8Converter converter(nullptr);
  int shapes = 0, filled = 0;
  walk(tree.list, [&](CRecHeader* r) {
    if (r->getType() != 14)
      return;
    ++shapes;
    OdSmartPtr<OdDgComplexShape> shape = OdDgComplexShape::cast(OdDgComplexShape::desc()->create().get());
    convertLinkages(converter, r, shape.get(), false);
    if (shape->hasFill() && shape->getFillColor() == 90)
      ++filled;
  });
  EXPECT_EQ(383, shapes);
  EXPECT_EQ(382, filled);
}

// Every linkage list of every drawing is written back as the file holds
// it: the written words begin the element's linkage area (records whose
// vertex deltas their own parse did not form are left out).
TEST(V7LinkageFiles, LinkageAreasAreWrittenBackAsRead)
{
  int files = 0, records = 0;
  for (const char* name : {"0416t.dgn", "cities.dgn", "1344469714.dgn", "1344468729.dgn", "1344470002.dgn"})
  {
    const std::string path = v7files::pathOf(std::string("tika/") + name);
    if (!v7files::present(path))
      continue;
    ++files;
    Tree tree(path);
    const bool threeD = std::string(name) == "1344470002.dgn";
    walk(tree.list, [&](CRecHeader* r) {
      CDispHeader* d = dynamic_cast<CDispHeader*>(r);
      if (!d || d->getAttributes().isEmpty() || findLinkage(d->getAttributes(), 0x51A9))
        return;
      ++records;
      IsffLinkageWriter out(threeD, 1.0);
      writeLinkages(out, d->getAttributes());
      const OdBinaryData& raw = d->rawLinkageBytes();
      ASSERT_LE(out.size(), raw.size()) << name << " type " << r->getType();
      for (std::size_t i = 0; i < out.size(); ++i)
        ASSERT_EQ(raw[static_cast<unsigned>(i)], out.bytes()[i]) << name << " type " << r->getType() << " byte " << i;
    });
  }
  if (files == 0)
    GTEST_SKIP() << "no test data";
  EXPECT_GT(records, 1000);
}
