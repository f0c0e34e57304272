// The print styles a plot shares among its elements: equal overrides get
// one id, any difference its own.
#include <gtest/gtest.h>

#include <functional>

#include "../dgn_testkit/DgModelDrawFixture.h"
#include "linkages/DgPlotStyleContainer.h"
#include "OdError.h"

namespace
{
class PlotStyleContainer : public dgntest::EmptyModelTest
{
protected:
  static OdSmartPtr<OdDgInternalPlotStyle> style(const std::function<void(OdDgPlotStyleData&)>& set)
  {
    OdSmartPtr<OdDgInternalPlotStyle> s = OdDgInternalPlotStyle::cast(OdDgInternalPlotStyle::desc()->create().get());
    set(s->plotStyleData());
    return s;
  }
  static void red(OdDgPlotStyleData& d) { d.setColorOverride(OdDgPlotStyleData::kColorIndex, 3); }
};
} // namespace

TEST_F(PlotStyleContainer, EqualStylesShareTheFirstId)
{
  OdDgPSTContainer container;
  OdSmartPtr<OdDgInternalPlotStyle> first = style(red);
  const OdDgElementId id = container.findPlotStyle(first.get(), db.get());
  ASSERT_FALSE(id.isNull());
  EXPECT_EQ(first->elementId(), id);
  EXPECT_EQ(id.openObject().get(), first.get());
  EXPECT_EQ(id.getHandle(), 0u);
  EXPECT_EQ(id.database(), nullptr);

  OdSmartPtr<OdDgInternalPlotStyle> again = style(red);
  EXPECT_EQ(container.findPlotStyle(again.get(), db.get()), id);
  EXPECT_TRUE(again->elementId().isNull());
  EXPECT_EQ(container.size(), 1u);
  EXPECT_TRUE(container.findPlotStyle(nullptr, db.get()).isNull());

  // Ids in the order they were added.
  OdSmartPtr<OdDgInternalPlotStyle> other = style([](OdDgPlotStyleData& d) { d.setScreening(50); });
  const OdDgElementId second = container.findPlotStyle(other.get(), db.get());
  EXPECT_NE(second, id);
  OdDgElementIteratorPtr it = container.newIterator();
  ASSERT_FALSE(it->done());
  EXPECT_EQ(it->item(), id);
  it->step();
  EXPECT_EQ(it->item(), second);
  it->step();
  EXPECT_TRUE(it->done());
}

TEST_F(PlotStyleContainer, AnySingleDifferenceGivesAnotherId)
{
  struct Case
  {
    const char* what;
    std::function<void(OdDgPlotStyleData&)> a, b;
    bool equal;
  } cases[] = {
    {"screening", [](OdDgPlotStyleData& d) { d.setScreening(40); }, [](OdDgPlotStyleData& d) { d.setScreening(41); },
     false},
    {"screening used or not", [](OdDgPlotStyleData& d) { d.setScreening(100); }, [](OdDgPlotStyleData&) {}, false},
    {"colour index", red, [](OdDgPlotStyleData& d) { d.setColorOverride(OdDgPlotStyleData::kColorIndex, 4); },
     false},
    {"grey colours alike", [](OdDgPlotStyleData& d) { d.setColorOverride(2, 5); },
     [](OdDgPlotStyleData& d) { d.setColorOverride(2, 9); }, true},
    {"weight width within 0.001",
     [](OdDgPlotStyleData& d) {
       OdDgPlotStyleWeight w;
       w.kind = 1;
       w.width = 0.5;
       d.setOverride8Value(w);
     },
     [](OdDgPlotStyleData& d) {
       OdDgPlotStyleWeight w;
       w.kind = 1;
       w.width = 0.5005;
       d.setOverride8Value(w);
     },
     true},
    {"weight unit",
     [](OdDgPlotStyleData& d) {
       OdDgPlotStyleWeight w;
       w.kind = 1;
       w.width = 0.5;
       d.setOverride8Value(w);
     },
     [](OdDgPlotStyleData& d) {
       OdDgPlotStyleWeight w;
       w.kind = 2;
       w.width = 0.5;
       d.setOverride8Value(w);
     },
     false},
    {"line style scale by 1e-7",
     [](OdDgPlotStyleData& d) {
       OdDgPlotStyleLineStyle s;
       s.name = OdString("Dash");
       s.scale = 2.0;
       d.setOverride9Value(s);
     },
     [](OdDgPlotStyleData& d) {
       OdDgPlotStyleLineStyle s;
       s.name = OdString("Dash");
       s.scale = 2.0 + 1e-7;
       s.flag = true;
       d.setOverride9Value(s);
     },
     true},
    {"line style name case",
     [](OdDgPlotStyleData& d) {
       OdDgPlotStyleLineStyle s;
       s.name = OdString("Dash");
       d.setOverride9Value(s);
     },
     [](OdDgPlotStyleData& d) {
       OdDgPlotStyleLineStyle s;
       s.name = OdString("dash");
       d.setOverride9Value(s);
     },
     false},
    {"end style", [](OdDgPlotStyleData& d) { d.setEndStyle(1); }, [](OdDgPlotStyleData& d) { d.setEndStyle(2); },
     false},
    {"text", [](OdDgPlotStyleData& d) { d.setTextOverride(OdString("A")); },
     [](OdDgPlotStyleData& d) { d.setTextOverride(OdString("a")); }, false},
    {"fill", [](OdDgPlotStyleData& d) { d.setFillFlag(true); }, [](OdDgPlotStyleData&) {}, false},
  };
  for (const Case& c : cases)
  {
    OdDgPSTContainer container;
    OdSmartPtr<OdDgInternalPlotStyle> a = style(c.a);
    OdSmartPtr<OdDgInternalPlotStyle> b = style(c.b);
    EXPECT_EQ(isEqual(*a, *b), c.equal) << c.what;
    EXPECT_EQ(isEqual(*b, *a), c.equal) << c.what;
    const OdDgElementId ia = container.findPlotStyle(a.get(), db.get());
    const OdDgElementId ib = container.findPlotStyle(b.get(), db.get());
    EXPECT_EQ(ia == ib, c.equal) << c.what;
  }
}

TEST_F(PlotStyleContainer, AStyleHeldElsewhereOutlivesTheContainerWithoutItsId)
{
  OdSmartPtr<OdDgInternalPlotStyle> kept = style(red);
  {
    OdDgPSTContainer container;
    ASSERT_FALSE(container.findPlotStyle(kept.get(), db.get()).isNull());
    EXPECT_FALSE(kept->elementId().isNull());
  }
  EXPECT_TRUE(kept->elementId().isNull());
  EXPECT_TRUE(kept->getPlotStyleData().hasColorOverride());
}
