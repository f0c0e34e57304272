// Exploded dimension texts: every kind's text draw is bracketed, so the
// strings one text layout draws (a value and its stacked fraction, two
// units) come back as one text node at the text's origin, a text of one
// string as that text alone; the bracket closes however the draw ends.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "DimStringDraw.h"
#include "DimensionDrawSetUp.h"
#include "../dgn_testkit/DgRecordingDraw.h"
#include "dimensions/DgDimDraw.h"
#include "dimensions/DgDimMeasure.h"
#include "dimensions/DgDimension.h"
#include "dimensions/DgDimensionRecord.h"
#include "dimensions/DgDimensionTemplate.h"
#include "module/DgModule.h"
#include "OdError.h"
#include "OdGiDrawable.h"
#include "OdRxObjectImpl.h"
#include "text/DgTextElements.h"

namespace
{
using dimdraw::narrow;

// A text layout of 4 by 1 that draws `strings` one unit apart along its
// direction and notes where it was drawn; with `fail` it throws after its
// first string.
class StringsText : public OdDgDimTextDraw
{
public:
  explicit StringsText(std::vector<std::string> strings, bool fail = false)
    : m_strings(std::move(strings)), m_fail(fail)
  {
  }
  void setupTexts(const OdDgDimension&, const EDimension&) override {}
  bool computeTexts(const OdDgDimension&, const EDimension*, OdGiWorldDraw*, OdUInt32, double, double) override
  {
    return true;
  }
  bool draw(const OdDgDimension&, OdGiWorldDraw* wd, OdGePoint3d origin, OdGeVector3d direction,
            OdGeVector3d normal) const override
  {
    origins.push_back(origin);
    for (std::size_t i = 0; i < m_strings.size(); ++i)
    {
      const OdString s(m_strings[i].c_str());
      wd->geometry().text(origin + static_cast<double>(i) * direction, normal, direction, 1.0, 1.0, 0.0, s);
      if (m_fail)
        throw OdError(eInvalidInput);
    }
    return true;
  }
  OdGeExtents3d getExtents() const override { return OdGeExtents3d(OdGePoint3d(0, 0, 0), OdGePoint3d(4, 1, 0)); }
  double getRightEdge(bool) const override { return 4.0; }
  double getHeight(bool) const override { return 1.0; }
  OdInt32 getLayoutKind() const override { return kDgDimSimpleOneUnitText; }
  bool isDualUnit() const override { return false; }

  mutable std::vector<OdGePoint3d> origins;

private:
  std::vector<std::string> m_strings;
  bool m_fail;
};

CDGDimensionPoint point(double x, double y, double z = 0.0, OdUInt16 flags = 0, double offset = 0.0)
{
  return dimdraw::flaggedPoint(x, y, z, flags, offset);
}

constexpr OdUInt16 kCentred = 2u << 6;
constexpr OdUInt32 kPlacementLock = 1u << 9;

// Character width 0.5, text height 1, arrows at both ends, two decimals.
template <class Kind> OdSmartPtr<OdDgDimension> makeDimension(const std::vector<CDGDimensionPoint>& points,
                                                                const std::function<void(EDimension&)>& edit)
{
  const dimdraw::DimensionSizes sizes{
      1.0, 0.5, {{0, 0.5}, {1, 0.25}, {2, 0.25}, {3, 0.25}, {4, 1.0}, {5, 1.0}, {6, 0.5}}, true};
  return dimdraw::makeDimension<Kind>(
      sizes,
      [&](EDimension& r) {
        r.setDimFlags(0);
        r.setTemplateFlags(1u << 3 | 1u << 6);
        r.setExtendedMode(0);
        r.setInfoCode3(0);
        for (const CDGDimensionPoint& p : points)
          EXPECT_EQ(r.appendPoint(p), eOk);
      },
      edit);
}

// What an explode gave: the text nodes (origin and strings) and the texts
// that came alone.
struct Exploded
{
  struct Node
  {
    OdGePoint3d origin;
    std::vector<std::string> strings;
  };
  std::vector<Node> nodes;
  std::vector<std::string> alone;
};

Exploded explode(const OdDgDimension& dim)
{
  Exploded out;
  OdDgObjectArray elements;
  EXPECT_EQ(dim.explode(elements), eOk);
  for (const OdRxObjectPtr& p : elements)
  {
    if (const OdDgTextNodeElement* node = dynamic_cast<const OdDgTextNodeElement*>(p.get()))
    {
      Exploded::Node n;
      n.origin = node->getOrigin();
      for (const OdDgElementPtr& child : node->getChildren())
        if (const OdDgTextElement* t = dynamic_cast<const OdDgTextElement*>(child.get()))
          n.strings.push_back(narrow(t->getText()));
      out.nodes.push_back(n);
    }
    else if (const OdDgTextElement* t = dynamic_cast<const OdDgTextElement*>(p.get()))
      out.alone.push_back(narrow(t->getText()));
  }
  EXPECT_FALSE(dim.isBeingExploded());
  return out;
}

bool near(const OdGePoint3d& a, const OdGePoint3d& b, double tol = 1e-9) { return a.distanceTo(b) <= tol; }

class DimExplodedText : public ::testing::Test
{
protected:
  OdDgModuleScope module;
};
} // namespace

// Each kind's texts, laid out as two strings or one under each key the
// kind draws: two strings give one node at the origin the layout was
// drawn at, holding both; one string comes alone. The segment context
// (linear, diameter through the centre and seen from the side), the radial
// leader, the angle kinds, ordinates, notes and label lines all bracket.
TEST_F(DimExplodedText, EveryKindGathersATextsStringsIntoOneNode)
{
  struct Kind
  {
    const char* name;
    std::function<OdSmartPtr<OdDgDimension>()> make;
    std::vector<OdUInt32> keys;
  };
  const std::vector<Kind> kinds = {
    {"linear",
     [] {
       return makeDimension<OdDgDimSizeArrow>({point(0, 0, 0, 0, 3), point(10, 0, 0, kCentred)}, [](EDimension&) {});
     },
     {1}},
    {"diameter",
     [] { return makeDimension<OdDgDimDiameter>({point(0, 0), point(10, 0), point(3, 0)}, [](EDimension&) {}); },
     {0}},
    {"diameter parallel",
     [] {
       return makeDimension<OdDgDimDiameterParallel>({point(0, 0), point(5, 0), point(2, 8)},
                                                     [](EDimension& r) { r.setDimFlags(1u << 12 | kPlacementLock); });
     },
     {0}},
    {"radius",
     [] { return makeDimension<OdDgDimRadius>({point(0, 0), point(10, 0), point(3, 0)}, [](EDimension&) {}); },
     {0}},
    {"arc size",
     [] { return makeDimension<OdDgDimArcSize>({point(0, 0), point(3, 0), point(0, 3)}, [](EDimension&) {}); },
     {0}},
    {"ordinate",
     [] { return makeDimension<OdDgDimOrdinate>({point(0, 0, 0, 0, 2), point(0, 3, 0, 0, 2)}, [](EDimension&) {}); },
     {0, 1}},
    {"note",
     [] {
       OdSmartPtr<OdDgDimension> dim = makeDimension<OdDgDimNote>({point(0, 0), point(10, 5)}, [](EDimension&) {});
       dimdraw::setNoteElbow(*dim, 2.0, 0.5);
       return dim;
     },
     {0}},
    {"label line",
     [] { return makeDimension<OdDgDimLabelLine>({point(0, 0, 0, 0, 5), point(10, 0)}, [](EDimension&) {}); },
     {0, 1}},
  };
  for (const Kind& k : kinds)
    for (int count = 1; count <= 2; ++count)
    {
      SCOPED_TRACE(testing::Message() << k.name << ", " << count << " string(s)");
      OdSmartPtr<OdDgDimension> dim = k.make();
      std::map<OdUInt32, StringsText*> texts;
      for (OdUInt32 key : k.keys)
      {
        std::vector<std::string> strings;
        for (int i = 0; i < count; ++i)
          strings.push_back("k" + std::to_string(key) + "s" + std::to_string(i));
        texts[key] = new StringsText(strings);
        dim->setTextLayout(OdDgDimTextDrawHolder(texts[key]), key, 1.0);
      }
      const Exploded e = explode(*dim);
      std::size_t drawn = 0;
      for (const auto& t : texts)
      {
        SCOPED_TRACE(testing::Message() << "key " << t.first);
        ASSERT_EQ(t.second->origins.size(), 1u);
        ++drawn;
        const OdGePoint3d origin = t.second->origins[0];
        const std::string first = "k" + std::to_string(t.first) + "s0";
        if (count == 1)
        {
          EXPECT_EQ(std::count(e.alone.begin(), e.alone.end(), first), 1);
          continue;
        }
        const std::string second = "k" + std::to_string(t.first) + "s1";
        int found = 0;
        for (const Exploded::Node& n : e.nodes)
          if (n.strings == std::vector<std::string>{first, second})
          {
            ++found;
            EXPECT_TRUE(near(n.origin, origin)) << n.origin.x << " " << n.origin.y << " for " << origin.x << " "
                                                << origin.y;
          }
        EXPECT_EQ(found, 1);
        EXPECT_EQ(std::count(e.alone.begin(), e.alone.end(), first), 0);
      }
      EXPECT_EQ(e.nodes.size(), count == 2 ? drawn : 0u);
    }
}

// The real one-value layout: a length of 10.5 in halves stacks its
// fraction, three strings that come back as one node at the text's origin;
// in hundredths (trailing zeros dropped) it is one string, alone. The
// diameter through the centre, drawn by the segment context, does the
// same with its diameter of 10.5.
TEST_F(DimExplodedText, AStackedFractionComesBackAsOneNodeAtTheTextOrigin)
{
  struct Case
  {
    const char* name;
    bool diameter;
    OdUInt32 accuracy;
    std::vector<std::string> node;
    std::string alone;
  };
  const Case cases[] = {
    {"linear in halves", false, 1, {"10", "1", "2"}, ""},
    {"linear in hundredths", false, 130, {}, "10.5"},
    {"diameter in halves", true, 1, {"10", "1", "2"}, ""},
    {"diameter in hundredths", true, 130, {}, "10.5"},
  };
  for (const Case& c : cases)
  {
    SCOPED_TRACE(c.name);
    const auto edit = [&](EDimension& r) { r.fixedPartForChange().accuracy = c.accuracy << 8; };
    OdSmartPtr<OdDgDimension> dim =
      c.diameter ? makeDimension<OdDgDimDiameter>({point(0, 0), point(5.25, 0), point(1, 0)}, edit)
                 : makeDimension<OdDgDimSizeArrow>({point(0, 0, 0, 0, 3), point(10.5, 0, 0, kCentred)}, edit);
    const OdUInt32 key = c.diameter ? 0 : 1;
    const Exploded e = explode(*dim);
    if (c.node.empty())
    {
      EXPECT_TRUE(e.nodes.empty());
      EXPECT_EQ(std::count(e.alone.begin(), e.alone.end(), c.alone), 1);
      continue;
    }
    ASSERT_EQ(e.nodes.size(), 1u);
    EXPECT_EQ(e.nodes[0].strings, c.node);
    const OdGePoint3d origin = getDimTextOrigin(dim.get(), key);
    EXPECT_TRUE(near(e.nodes[0].origin, origin))
      << e.nodes[0].origin.x << " " << e.nodes[0].origin.y << " for " << origin.x << " " << origin.y;
    for (const std::string& s : c.node)
      EXPECT_EQ(std::count(e.alone.begin(), e.alone.end(), s), 0) << s;
  }
}

// The one text draw all kinds use closes its bracket on every way out: a
// layout that fails after its first string leaves that string alone, and
// what is drawn after it stays out of any node; the next text draw opens a
// node of its own. The text of a collapsed angle goes through it too.
TEST_F(DimExplodedText, TheBracketClosesWhenTheDrawFails)
{
  struct Dim : OdDgDimSizeArrow
  {
    mutable bool caught = false;
    bool subWorldDraw(OdGiWorldDraw* wd) const override
    {
      const StringsText failing({"first", "never"}, true);
      try
      {
        dgdim::drawTextAt(*this, wd, failing, OdGePoint3d(1, 1, 0), OdGeVector3d::kXAxis, OdGeVector3d::kZAxis);
      }
      catch (const OdError&)
      {
        caught = true;
      }
      wd->geometry().text(OdGePoint3d(0, 5, 0), OdGeVector3d::kZAxis, OdGeVector3d::kXAxis, 1.0, 1.0, 0.0,
                          OdString(L"after"));
      const StringsText two({"a", "b"});
      dgdim::drawTextAt(*this, wd, two, OdGePoint3d(2, 3, 0), OdGeVector3d::kXAxis, OdGeVector3d::kZAxis);
      const StringsText collapsed({"c", "d"});
      drawCollapsedAngular(kindRecord(), wd, OdGePoint3d(3, -4, 0), OdGePoint3d(-3, -4, 0), OdGePoint3d::kOrigin,
                           OdGeVector3d::kZAxis, 0.5, OdGeVector3d::kXAxis, OdGeVector3d::kYAxis, &collapsed);
      collapsedAt = collapsed.origins;
      return true;
    }
    mutable std::vector<OdGePoint3d> collapsedAt;
  };
  OdSmartPtr<Dim> dim = OdRxObjectImpl<Dim>::createObject();
  EDimension r = dim->dimensionRecord();
  ASSERT_EQ(r.appendPoint(point(0, 0)), eOk);
  ASSERT_EQ(r.appendPoint(point(10, 0)), eOk);
  ASSERT_EQ(dim->setDimensionRecord(r), eOk);
  const Exploded e = explode(*dim);
  EXPECT_TRUE(dim->caught);
  EXPECT_EQ(e.alone, (std::vector<std::string>{"first", "after"}));
  ASSERT_EQ(e.nodes.size(), 2u);
  EXPECT_EQ(e.nodes[0].strings, (std::vector<std::string>{"a", "b"}));
  EXPECT_TRUE(near(e.nodes[0].origin, OdGePoint3d(2, 3, 0)));
  EXPECT_EQ(e.nodes[1].strings, (std::vector<std::string>{"c", "d"}));
  ASSERT_EQ(dim->collapsedAt.size(), 1u);
  EXPECT_TRUE(near(e.nodes[1].origin, dim->collapsedAt[0]));

  // Outside an explode the draw only draws.
  dgntest::RecordingDraw wd;
  const StringsText two({"a", "b"});
  dgdim::drawTextAt(*dim, &wd, two, OdGePoint3d(2, 3, 0), OdGeVector3d::kXAxis, OdGeVector3d::kZAxis);
  EXPECT_EQ(wd.count("text"), 2u);
}
