// The surfaces and solids of the V8 test drawings: their fields as read,
// their records written back, the layouts of their children and the
// profile pairs they group into.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <map>
#include <string>
#include <vector>

#include "../dgn_testkit/DgnV8FilesFixture.h"
#include "OdByteReader.h"
#include "elements/DgGraphicsElementPE.h"
#include "solids/DgSurfaceSolid.h"
#include "solids/DgSurfaceSolidAccessor.h"

namespace
{
// A body's children as "type/class" words, and its boundary size.
struct Layout
{
  std::string children;
  OdInt32 boundary = 0;
  bool operator<(const Layout& o) const { return children != o.children ? children < o.children : boundary < o.boundary; }
  bool operator==(const Layout& o) const { return children == o.children && boundary == o.boundary; }
};

struct Census
{
  int bodies = 0;
  int surfaces = 0;
  std::string surfaceFile;
  int nested = 0;
  int byteIdentical = 0;
  int fieldsAsStored = 0;
  int plainTypesAndSpares = 0;
  int rules = 0;
  int lineRules = 0;
  int grouped = 0;
  int deepestLevels = 0; // bodies one inside the other, counting the outermost
  int recountsChanged = 0;
  std::map<std::string, std::map<Layout, int>> layouts; // by file name
};

std::string fileName(const std::string& path) { return path.substr(path.find_last_of('/') + 1); }

class SurfaceSolidFiles : public DgnV8FilesFixture
{
public:
  // The drawing of the terrain volume with holes, or null with the test
  // skipped when it is absent.
  OdDgDatabasePtr terrain()
  {
    const std::string path = std::string(VT_TESTDATA) + "/dgn/v8/mspython/TerrainVolumeWithHoles.dgn";
    if (FILE* f = std::fopen(path.c_str(), "rb"))
      std::fclose(f);
    else
    {
      // The skip macro returns from the function it is written in.
      [&] { GTEST_SKIP() << "no " << path; }();
      return OdDgDatabasePtr();
    }
    OdDgDatabasePtr db = services->createDatabase();
    db->readFile(OdString(path.c_str()));
    return db;
  }
  Census census()
  {
    Census c;
    for (const std::string& path : dgntest::v8TestFiles())
    {
      SCOPED_TRACE(path);
      OdDgDatabasePtr db = services->createDatabase();
      db->readFile(OdString(path.c_str()));
      db->forEachStub([&](OdDgElementStub& stub) {
        OdDgElementPtr e = OdDgElementId(&stub).openObject();
        const OdDg3dObject* b = dynamic_cast<const OdDg3dObject*>(e.get());
        if (!b)
          return;
        visit(c, fileName(path), *b);
      });
    }
    return c;
  }

  void visit(Census& c, const std::string& file, const OdDg3dObject& b)
  {
    ++c.bodies;
    if (b.getElementType() == 18)
    {
      ++c.surfaces;
      c.surfaceFile = file;
    }
    OdDgElementPtr owner = b.ownerId().openObject();
    if (dynamic_cast<const OdDg3dObject*>(owner.get()))
      ++c.nested;
    int depth = 1;
    for (OdDgElementPtr at = owner; dynamic_cast<const OdDg3dObject*>(at.get()); at = at->ownerId().openObject())
      ++depth;
    c.deepestLevels = std::max(c.deepestLevels, depth);
    // The fields as the bytes hold them after the head and child count.
    const OdDgByteArray& stored = b.recordBytes();
    OdByteReader r(stored.data(), stored.size());
    r.seek(b.displayHeader().size() + 4);
    const OdInt32 boundary = r.readI32();
    const OdUInt16 type = r.readU16();
    const OdUInt16 s1 = r.readU16(), s2 = r.readU16(), s3 = r.readU16();
    const OdDgSurfaceSolidFields& f = b.ownFields();
    if (f.boundaryElementCountMinusOne == boundary && f.bodyType == type && f.spareWord1 == s1 &&
        f.spareWord2 == s2 && f.spareWord3 == s3)
      ++c.fieldsAsStored;
    if (type == 0 && s1 == 0 && s2 == 0 && s3 == 0)
      ++c.plainTypesAndSpares;
    OdDgByteArray written;
    b.writeRecord(written);
    if (written == stored)
      ++c.byteIdentical;
    // Counted from its children, the field would differ.
    if (b.boundaryFieldToWrite() != boundary)
      ++c.recountsChanged;

    Layout layout;
    layout.boundary = b.getBoundaryElementCount();
    for (const OdDgElementId& id : b.childIds())
    {
      OdDgElementPtr child = id.openObject();
      if (child.isNull())
        continue;
      if (!layout.children.empty())
        layout.children += ' ';
      layout.children += std::to_string(child->getElementType()) + "/" + std::to_string(child->getElementClass());
      if (child->getElementClass() == 4 || child->getElementClass() == 6)
      {
        ++c.rules;
        if (child->getElementType() == 3)
          ++c.lineRules;
      }
    }
    ++c.layouts[file][layout];

    const OdDgSurfaceSolidAccessor accessor{OdDgElementPtr(const_cast<OdDg3dObject*>(&b))};
    OdDgProfileElementPairArray profiles;
    accessor.collectProfiles(profiles);
    if (profiles.size() >= 2 && profiles[0].ruleElements.empty() && !profiles.back().ruleElements.empty())
      ++c.grouped;
  }
};

int countOf(const Census& c, const std::string& children, OdInt32 boundary)
{
  int n = 0;
  for (const auto& file : c.layouts)
    for (const auto& l : file.second)
      if (l.first.children == children && l.first.boundary == boundary)
        n += l.second;
  return n;
}
} // namespace

TEST_F(SurfaceSolidFiles, EveryBodyLoadsItsFieldsAndWritesItsRecordBack)
{
  const Census c = census();
  EXPECT_EQ(c.bodies, 2137);
  EXPECT_EQ(c.surfaces, 1);
  EXPECT_EQ(c.surfaceFile, "AnnotationAttachment_Section_Plan_Elevantion.dgn");
  EXPECT_EQ(c.fieldsAsStored, c.bodies);
  EXPECT_EQ(c.plainTypesAndSpares, c.bodies);
  EXPECT_EQ(c.byteIdentical, c.bodies);
  EXPECT_EQ(c.rules, 8545);
  EXPECT_EQ(c.lineRules, c.rules);
  // Every body groups into profiles, the rules with the later ones.
  EXPECT_EQ(c.grouped, c.bodies);

  // Every body read writes its field as stored, none recounted.
  EXPECT_EQ(c.recountsChanged, 0);

  // Boxes: two shapes and four rule lines, boundary size 1; 195 of them
  // hold a nested solid as their last child, down to five levels.
  const std::string box = "6/0 6/0 3/4 3/4 3/4 3/4";
  EXPECT_EQ(countOf(c, box, 1), 1934);
  EXPECT_EQ(countOf(c, box + " 19/0", 1), 195);
  EXPECT_EQ(c.nested, 195);
  EXPECT_EQ(c.deepestLevels, 5);
  EXPECT_EQ(c.layouts.at("GlassColor.dgn").at(Layout{box, 1}), 1824);
  const std::map<Layout, int> terrain = {
    {Layout{box, 1}, 2},
    {Layout{"3/0 16/0 3/0 16/0 3/0 16/0 3/0 16/0 3/4 3/4 3/4 3/4", 4}, 3},
    {Layout{"16/0 3/0 16/0 3/0 3/4 3/4 3/4", 2}, 2},
    {Layout{"4/0 16/0 4/0 16/0 3/4 3/4 3/4", 2}, 1},
    {Layout{"4/0 16/0 4/0 16/0 3/4 3/4 3/4 3/4", 2}, 1},
    {Layout{"27/0 27/0 3/4 3/4 3/4 3/4", 2}, 1},
  };
  EXPECT_EQ(c.layouts.at("TerrainVolumeWithHoles.dgn"), terrain);
}

// The solid of two single B-spline boundaries stores size 2: written back
// as stored, recounted to 1 once its children change.
TEST_F(SurfaceSolidFiles, TheTerrainSplineSolidIsRecountedOnlyWhenItsChildrenChange)
{
  const OdDgDatabasePtr db = terrain();
  if (db.isNull())
    return;
  int found = 0;
  db->forEachStub([&](OdDgElementStub& stub) {
    OdDgElementPtr e = OdDgElementId(&stub).openObject();
    OdDg3dObject* b = dynamic_cast<OdDg3dObject*>(e.get());
    if (!b || b->getBoundaryElementCount() != 2)
      return;
    OdDgElementPtr first = b->childIds().front().openObject();
    if (first->getElementType() != 27)
      return;
    ++found;
    EXPECT_FALSE(b->childrenChanged());
    EXPECT_EQ(b->boundaryFieldToWrite(), 1);
    b->markChildrenChanged();
    EXPECT_EQ(b->boundaryFieldToWrite(), 0);
    // Grouped, it is two profiles of one curve with the four rules.
    const OdDgSurfaceSolidAccessor accessor{e};
    OdDgProfileElementPairArray profiles;
    accessor.collectProfiles(profiles);
    ASSERT_EQ(profiles.size(), 2u);
    EXPECT_EQ(profiles[0].boundaryElements.size(), 1u);
    EXPECT_EQ(profiles[1].boundaryElements.size(), 1u);
    EXPECT_EQ(profiles[1].ruleElements.size(), 4u);
  });
  EXPECT_EQ(found, 1);
}

// Unchanged copies of that solid (its clone, the generic copy, the copy
// added to the database) keep the stored field; a copy whose children
// change is recounted like the source.
TEST_F(SurfaceSolidFiles, UnchangedCopiesOfTheTerrainSplineSolidWriteTheStoredField)
{
  const OdDgDatabasePtr db = terrain();
  if (db.isNull())
    return;
  OdDgElementPtr source;
  db->forEachStub([&](OdDgElementStub& stub) {
    OdDgElementPtr e = OdDgElementId(&stub).openObject();
    const OdDg3dObject* b = dynamic_cast<const OdDg3dObject*>(e.get());
    if (b && b->getBoundaryElementCount() == 2 && b->childIds().front().openObject()->getElementType() == 27)
      source = e;
  });
  ASSERT_FALSE(source.isNull());
  const OdDg3dObject& body = dynamic_cast<const OdDg3dObject&>(*source);
  for (const bool generic : {false, true})
  {
    SCOPED_TRACE(generic);
    OdDgElementPtr made = generic ? odDgCopyOfElement(body) : body.clone();
    OdDg3dObject* copy = dynamic_cast<OdDg3dObject*>(made.get());
    ASSERT_NE(copy, nullptr);
    ASSERT_EQ(copy->heldChildren().size(), body.childIds().size());
    EXPECT_FALSE(copy->childrenChanged());
    EXPECT_EQ(copy->boundaryFieldToWrite(), 1);
    db->addElement(copy, 0);
    copy->adoptPendingChildren();
    EXPECT_EQ(copy->childIds().size(), body.childIds().size());
    EXPECT_FALSE(copy->childrenChanged());
    EXPECT_EQ(copy->boundaryFieldToWrite(), 1);
    copy->markChildrenChanged();
    EXPECT_EQ(copy->boundaryFieldToWrite(), 0);
  }
  // The source is left as read.
  EXPECT_FALSE(body.childrenChanged());
  EXPECT_EQ(body.boundaryFieldToWrite(), 1);
}
