// Linkages and multilines of V7 files built here, read through the
// database's own read: what the elements of the converted model carry.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "V7LinkageTestKit.h"
#include "database/DgDatabase.h"
#include "database/DgHostAppServices.h"
#include "elements/DgAttributeLinkage.h"
#include "geometry/DgLinearElements.h"
#include "geometry/DgMultilineElements.h"
#include "linkages/DgDependencyKinds.h"
#include "module/DgModule.h"
#include "storage/DgElementIterator.h"

using namespace v7link;

namespace
{
// The converted elements of a fixture file, for the length of a test.
struct Converted
{
  // Stays the first member: members are destroyed in reverse order, so the elements and the
  // database are released while the module is still up.
  OdDgModuleScope module;
  OdDgHostAppServicesPtr services = odDgCreateHostAppServices();
  OdDgDatabasePtr db;
  std::vector<OdDgElementPtr> elements;

  // Writes the fixture to a temporary file, reads it into a new database, deletes the file and
  // opens the graphic elements of the active model. Without a model the vector stays empty and
  // first() gives a null pointer.
  Converted(const v7test::V7FileBuilder& file, const std::string& name)
  {
    const std::string path = file.write(v7test::tempPath(name));
    db = services->createDatabase();
    db->readFile(OdString(path.c_str()));
    std::remove(path.c_str());
    OdDgModelPtr model = OdDgModel::cast(db->getActiveModelId().openObject().get());
    if (model.isNull())
      return;
    for (OdSmartPtr<OdDgElementIterator> it = model->createGraphicElementsIterator(); !it->done(); it->step())
      elements.push_back(it->item().openObject());
  }
  // Returns the first element, in iterator order, that casts to T, or null when there is none. A
  // class derived from T matches too.
  template <class T> OdSmartPtr<T> first() const
  {
    for (const OdDgElementPtr& e : elements)
    {
      OdSmartPtr<T> t = T::cast(e.get());
      if (!t.isNull())
        return t;
    }
    return OdSmartPtr<T>();
  }
};
} // namespace

TEST(V7LinkageRoad, ShapeKeepsItsFillAndDatabaseLink)
{
  v7test::V7FileBuilder file(false);
  const Words area = join({{0x8000, 7, 0x1234, 0x0A05}, userLinkage(0x0041, {0x0802, 0x0001, 0x005A}, 8)});
  auto e = file.element(6, 2);
  // Five points for a square: the last repeats the first to close it.
  Words body = {5};
  for (std::int32_t v : {0, 0, 1000, 0, 1000, 1000, 0, 1000, 0, 0})
  {
    const Words w = v7test::int32Words(v);
    body.insert(body.end(), w.begin(), w.end());
  }
  // The linkage index counts from word 16 and the body starts at word 18, hence the 2. Here it is
  // 2 + 21 = 23. Bit 11 of the properties (0x0800) must go with it, or the area is not read.
  e.range(0, 0, 0, 1000, 1000, 0).display(0, static_cast<std::uint16_t>(2 + body.size()), 0x0800, 0x0300);
  e.words(body).words(area).done();
  Converted c(file, "road_shape.dgn");
  OdSmartPtr<OdDgShape2d> shape = c.first<OdDgShape2d>();
  ASSERT_FALSE(shape.isNull());
  EXPECT_EQ(90u, shape->getFillColor());
  const std::vector<const OdDgLinkageBytes*> found = shape->linkages().linkages(0);
  ASSERT_EQ(1u, found.size());
  // The element keeps the linkage as raw bytes, so they are parsed again to reach the fields.
  OdDgAttributeLinkagePtr read = OdDgAttributeLinkage::createFromRawData(found[0]->data(), found[0]->size());
  OdSmartPtr<OdDgDMRSLinkageImpl> db = OdDgDMRSLinkageImpl::cast(read.get());
  ASSERT_FALSE(db.isNull());
  EXPECT_EQ(7, db->getTableId());
  // The third content word, 0x0A05, is split: its low byte 0x05 goes above 0x1234 to form the link
  // number, and its high byte 0x0A is the type.
  EXPECT_EQ(0x051234u, db->getMSLink());
  EXPECT_EQ(0x0A, db->getType());
}

TEST(V7LinkageRoad, MultilineBecomesAMultiline)
{
  v7test::V7FileBuilder file(false);
  Words body;
  // The fields must be put in the order of the file, since nothing but their position identifies
  // them.
  auto put = [&body](const Words& w) { body.insert(body.end(), w.begin(), w.end()); };
  put(v7test::dfloatWords(90.0));
  put(v7test::dfloatWords(90.0));
  body.push_back(0);
  body.push_back(static_cast<std::uint16_t>(2 << 8));     // two profiles
  body.push_back(static_cast<std::uint16_t>(3 | (1 << 8))); // three points, one sub-linkage
  body.push_back(static_cast<std::uint16_t>(0 | (6 << 8))); // no breaks, fill colour 6
  body.push_back(0x0002);                                   // filled
  for (int i = 0; i < 5; ++i)
    body.push_back(0);
  // The symbologies of the three caps, two words each, all 0.
  for (int i = 0; i < 6; ++i)
    body.push_back(0);
  for (int i = 0; i < 8; ++i)
    body.push_back(0);
  put(v7test::int32Words(0));
  put(nativeWords(0));
  for (std::int32_t offset : {-50, 50})
  {
    put(nativeWords(offset));
    put(nativeWords(0x00000100));
  }
  for (std::int32_t x : {0, 1000, 2000})
  {
    put(nativeWords(x));
    put(nativeWords(500));
    put(nativeWords(0));
    body.push_back(0);
    body.push_back(0);
  }
  // A linear pattern of the lines 0 and 1.
  put({static_cast<std::uint16_t>(8 | (0x01 << 8)), 0x0100, 0x0001, 0});
  // The four words of this D-float complete the eight that the sub-linkage's low byte states.
  put(v7test::dfloatWords(25.0));
  auto e = file.element(36, 4);
  // Index and properties are 0: the element has no linkage area, and its pattern comes from the
  // sub-linkage alone.
  e.range(0, 0, 0, 2000, 1000, 0).display(0, 0, 0, 0x0200).words(body).done();
  Converted c(file, "road_multiline.dgn");
  OdSmartPtr<OdDgMultiline> ml = c.first<OdDgMultiline>();
  ASSERT_FALSE(ml.isNull());
  EXPECT_EQ(3u, ml->getPointsCount());
  EXPECT_EQ(2u, ml->getProfilesCount());
  EXPECT_EQ(6u, ml->getFillColor());
  // The pattern sub-linkage arrives as a hatch pattern of the converted multiline.
  EXPECT_EQ(1u, ml->getHatchPatternCount());
}
