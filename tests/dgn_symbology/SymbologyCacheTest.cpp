#include <gtest/gtest.h>

#include "elements/DgElement.h"
#include "module/DgModule.h"
#include "geometry/DgLinearElements.h"

TEST(SymbologyCache, TheTopEntryDecidesWhetherTheCacheIsUsable)
{
  OdDgModuleScope module;
  OdDgElementPtr e = OdDgElement::cast(OdDgLine2d::desc()->create().get());
  // Popping an empty stack only marks the cache usable.
  e->popSymbologyCache();
  EXPECT_FALSE(e->isSymbologyCacheInvalid());
  EXPECT_EQ(e->symbologyCacheDepth(), 0u);

  OdDgSymbologyCacheEntry plain;
  plain.name = OdString("style");
  e->pushSymbologyCache(plain);
  EXPECT_FALSE(e->isSymbologyCacheInvalid());

  struct Case
  {
    const char* what;
    std::function<void(OdDgSymbologyCacheEntry&)> set;
  };
  const std::vector<Case> cases = {
    {"first flag", [](OdDgSymbologyCacheEntry& x) { x.overrideFlags[0] = 1; }},
    {"last flag", [](OdDgSymbologyCacheEntry& x) { x.overrideFlags[12] = 1; }},
    {"override count", [](OdDgSymbologyCacheEntry& x) { x.overrideCount = 2; }},
    {"override items", [](OdDgSymbologyCacheEntry& x) { x.overrideItems.push_back(3); }},
    {"forced", [](OdDgSymbologyCacheEntry& x) { x.forced = true; }},
    {"print style colour", [](OdDgSymbologyCacheEntry& x) { x.plotStyle.setColorOverride(0, 3); }},
    {"print style weight", [](OdDgSymbologyCacheEntry& x) { x.plotStyle.setOverride8(0, 2); }},
  };
  for (const Case& c : cases)
  {
    SCOPED_TRACE(c.what);
    OdDgSymbologyCacheEntry over;
    c.set(over);
    e->pushSymbologyCache(over);
    EXPECT_TRUE(e->isSymbologyCacheInvalid());
    e->popSymbologyCache();
    EXPECT_FALSE(e->isSymbologyCacheInvalid());
    EXPECT_EQ(e->symbologyCacheDepth(), 1u);
  }
  OdDgSymbologyCacheEntry over;
  over.overrideFlags[3] = 1;
  e->pushSymbologyCache(over);
  e->pushSymbologyCache(plain);
  e->popSymbologyCache();
  // Back to the overriding entry below, which the getter hands out.
  EXPECT_TRUE(e->isSymbologyCacheInvalid());
  ASSERT_NE(e->getSymbologyCache(), nullptr);
  EXPECT_EQ(e->getSymbologyCache()->overrideFlags[3], 1);
  OdDgElementPtr fresh = OdDgElement::cast(OdDgLine2d::desc()->create().get());
  EXPECT_EQ(fresh->getSymbologyCache(), nullptr);
}
