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
