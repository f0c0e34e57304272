// Associative regions kept inside shared cell definitions: when they load,
// their boundary elements carry the region's reactor again.
#include "RegionFixtures.h"

#include "tables/DgTables.h"
#include "cells/DgAssocRegionElements.h"
#include "geometry/DgCurveElement.h"
#include "geometry/DgLinearElements.h"
#include "cells/DgSharedCellElements.h"

using namespace regions;

namespace
{
class DgRegionLoad : public Fixture
{
};

std::size_t regionReactorsFor(const OdDgElementId& elementId, const OdDgElementId& regionId)
{
  OdDgElementPtr e = elementId.openObject();
  std::size_t n = 0;
  if (e.isNull())
    return n;
  for (const OdDgElementReactorPtr& r : e->getReactors())
    if (auto* typed = dynamic_cast<OdDgAssocRegionItemReactor*>(r.get()))
      n += typed->getRegionId() == regionId;
  return n;
}
} // namespace

TEST_F(DgRegionLoad, ARegionInsideADefinitionGetsItsBoundaryReactorsWhenItLoads)
{
  db->initialize();
  OdDgSharedCellDefinitionPtr def = OdDgSharedCellDefinition::createObject();
  db->addElement(def.get(), 0);
  def->setName(OdString("HOLDS REGION"));
  db->getSharedCellDefinitionTable()->add(def.get());
  // Four sides and the region, all children of the definition.
  const OdGePoint3d p[4] = {{0, 0, 0}, {4, 0, 0}, {4, 3, 0}, {0, 3, 0}};
  std::vector<OdDgElementId> sides;
  for (int i = 0; i < 4; ++i)
  {
    OdSmartPtr<OdDgLine3d> l = make<OdDgLine3d>();
    l->setStartPoint(p[i]);
    l->setEndPoint(p[(i + 1) % 4]);
    def->add(l.get());
    sides.push_back(l->elementId());
  }
  OdSmartPtr<OdDgAssocRegion3d> region = make<OdDgAssocRegion3d>();
  def->add(region.get());
  region->setBoundaryIds(sides);
  ASSERT_EQ(region->getBoundaryIds().size(), 4u);

  for (const OdDgElementId& id : sides)
    ASSERT_EQ(regionReactorsFor(id, region->elementId()), 1u);

  // What a read finds: boundaries without reactors. The load hooks of the
  // region inside the definition attach them again, once.
  for (const OdDgElementId& id : sides)
    odDgDetachAssocRegionItemReactor(id, region->elementId());
  ASSERT_EQ(regionReactorsFor(sides[0], region->elementId()), 0u);
  region->afterLoad();
  region->setLevelFromModel(false, false, nullptr);
  for (const OdDgElementId& id : sides)
    EXPECT_EQ(regionReactorsFor(id, region->elementId()), 1u);
}
