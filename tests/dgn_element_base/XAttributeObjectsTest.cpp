// Setting an element's X-attributes of one handler from objects: the
// handler's old ones go, the objects come in order with their ids and
// data, and other handlers keep theirs.
#include <gtest/gtest.h>

#include <vector>

#include "elements/DgElement.h"
#include "extensions/DgExtensionClasses.h"
#include "extensions/DgXAttributeCreation.h"
#include "geometry/DgLinearElements.h"
#include "module/DgModule.h"

TEST(DgXAttributeObjects, SettingAHandlersObjectsReplacesOnlyThatHandler)
{
  OdDgModuleScope module;
  const OdUInt32 handler = 0x12340001u, other = 0x12340002u;
  OdSmartPtr<OdDgLine3d> line = OdDgLine3d::createObject();
  line->addXAttribute(handler, 1, OdDgByteArray{9, 9});
  line->addXAttribute(other, 4, OdDgByteArray{5});
  line->addXAttribute(handler, 2, OdDgByteArray{8});

  const OdUInt8 first[] = {1, 2};
  const OdUInt8 second[] = {3};
  std::vector<OdDgXAttributePtr> list = {odDgCreateXAttribute(handler, 7, first, 2), OdDgXAttributePtr(),
                                         odDgCreateXAttribute(handler, 0, second, 1)};
  line->setXAttributes(handler, list);

  const std::vector<OdDgXAttributeEntry> now = line->getXAttributes(handler);
  ASSERT_EQ(now.size(), 2u);
  EXPECT_EQ(now[0].xAttributeId, 7u);
  EXPECT_EQ(now[0].data, (OdDgByteArray{1, 2}));
  EXPECT_NE(now[1].xAttributeId, 0u);
  EXPECT_NE(now[1].xAttributeId, 7u);
  EXPECT_EQ(now[1].data, (OdDgByteArray{3}));
  const std::vector<OdDgXAttributeEntry> kept = line->getXAttributes(other);
  ASSERT_EQ(kept.size(), 1u);
  EXPECT_EQ(kept[0].xAttributeId, 4u);
  EXPECT_EQ(kept[0].data, (OdDgByteArray{5}));

  // The objects read back are the ones set.
  const std::vector<OdDgXAttributePtr> objects = line->getXAttributeObjects(handler);
  ASSERT_EQ(objects.size(), 2u);
  EXPECT_EQ(objects[0]->getHandlerId(), handler);
  EXPECT_EQ(objects[0]->getData(), (std::vector<OdUInt8>{1, 2}));

  // An empty list leaves the handler without X-attributes.
  line->setXAttributes(handler, {});
  EXPECT_FALSE(line->hasXAttribute(handler));
  EXPECT_TRUE(line->hasXAttribute(other));
}

// The X-attributes an element keeps, handler by handler: none without a
// set or for a handler not present, fresh ids for id 0, removal of one
// handler leaving the others in their order, and a proxy object for a
// handler no class is registered for.
TEST(DgXAttributeObjects, KeepingFindingAndRemovingByHandler)
{
  OdDgModuleScope module;
  const OdUInt32 a = 0x12340001u, b = 0x12340002u, c = 0x12340003u;
  OdSmartPtr<OdDgLine3d> line = OdDgLine3d::createObject();
  EXPECT_TRUE(line->getAllXAttributes().empty());
  EXPECT_TRUE(line->getXAttributeObjects().empty());
  EXPECT_FALSE(line->hasXAttribute(a));
  EXPECT_EQ(line->removeXAttributes(a), 0u);

  const OdUInt32 first = line->addXAttribute(a, 0, OdDgByteArray{1});
  line->addXAttribute(b, 5, OdDgByteArray{2});
  const OdUInt32 second = line->addXAttribute(a, 0, OdDgByteArray{3});
  line->addXAttribute(c, 6, OdDgByteArray{4});
  line->addXAttribute(b, 7, OdDgByteArray{5});
  // The first of a handler is number 0, the next one past it.
  EXPECT_EQ(first, 0u);
  EXPECT_EQ(second, 1u);
  EXPECT_TRUE(line->getXAttributes(0x12340009u).empty());
  EXPECT_TRUE(line->getXAttributeObjects(0x12340009u).empty());

  EXPECT_EQ(line->removeXAttributes(a), 2u);
  EXPECT_FALSE(line->hasXAttribute(a));
  const std::vector<OdDgXAttributeEntry> left = line->getAllXAttributes();
  const struct
  {
    OdUInt32 handler, id;
    OdUInt8 byte;
  } expected[] = {{b, 5, 2}, {c, 6, 4}, {b, 7, 5}};
  ASSERT_EQ(left.size(), 3u);
  for (std::size_t i = 0; i < left.size(); ++i)
  {
    SCOPED_TRACE(i);
    EXPECT_EQ(left[i].handlerId, expected[i].handler);
    EXPECT_EQ(left[i].xAttributeId, expected[i].id);
    EXPECT_EQ(left[i].data, (OdDgByteArray{expected[i].byte}));
  }

  // No class knows these handlers: proxies with the handler and bytes.
  const std::vector<OdDgXAttributePtr> objects = line->getXAttributeObjects(b);
  ASSERT_EQ(objects.size(), 2u);
  for (std::size_t i = 0; i < objects.size(); ++i)
  {
    SCOPED_TRACE(i);
    EXPECT_NE(dynamic_cast<const OdDgProxyXAttribute*>(objects[i].get()), nullptr);
    EXPECT_EQ(objects[i]->getHandlerId(), b);
    EXPECT_EQ(objects[i]->getXAttributeId(), i == 0 ? 5u : 7u);
    EXPECT_EQ(objects[i]->getData(), (std::vector<OdUInt8>{OdUInt8(i == 0 ? 2 : 5)}));
  }
}
