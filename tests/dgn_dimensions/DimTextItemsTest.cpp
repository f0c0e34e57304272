// Dimension texts made of text items: the items read from their linkages,
// the value put into their "*", the line layout (widths, heights, gap,
// justification), the drawing of each item, the box of the whole text, the
// layouts the factory builds for them and a text node stored as a
// segment's items and drawn again.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>
#include <string>
#include <vector>

#include "DimStringDraw.h"
#include "DimensionDrawSetUp.h"
#include "../dgn_testkit/DgModelUnits.h"
#include "../dgn_testkit/DgRecordingDraw.h"
#include "../dgn_testkit/DgnV8TestFiles.h"
#include "../dgn_testkit/LevelDatabaseFixture.h"
#include "database/DgDatabase.h"
#include "database/DgHostAppServices.h"
#include "dimensions/DgDimDraw.h"
#include "dimensions/DgDimTextDraw.h"
#include "dimensions/DgDimTextLayoutsMultiline.h"
#include "dimensions/DgDimension.h"
#include "dimensions/DgDimensionFamily.h"
#include "dimensions/DgDimensionRecord.h"
#include "elements/DgElement.h"
#include "elements/DgGiContextForDgDatabase.h"
#include "elements/DgUnitDefinition.h"
#include "module/DgModule.h"
#include "text/DgTextElements.h"
#include "text/DgTextProperties.h"
#include "OdError.h"
#include "OdRxObjectImpl.h"

namespace
{
constexpr double kTol = 1e-9;

using dimdraw::narrow;

// One item as a test gives it: string, height, character width, offset y
// from its linkage, justification and line break.
struct ItemCase
{
  const wchar_t* text;
  double height = 1.0;
  double width = 1.0;
  double offsetY = 0.0;
  OdUInt32 justification = 0;
  bool lineBreak = false;
};

OdDgDimensionMultilineTextItems itemsOf(const std::vector<ItemCase>& cases)
{
  OdDgDimensionMultilineTextItems items;
  for (const ItemCase& s : cases)
  {
    OdDgDimensionMultilineTextItem item;
    item.text = s.text;
    item.height = s.height;
    item.width = s.width;
    item.offsetY = s.offsetY;
    item.justification = s.justification;
    item.attributes.lineBreak = s.lineBreak;
    items.push_back(item);
  }
  return items;
}

// A text item linkage with a string, font, sizes and line break.
OdSmartPtr<OdDgDimensionTextItemLinkageImpl> linkage(const wchar_t* text, OdInt32 font = 0, double height = 1.0,
                                                     double width = 1.0, bool lineBreak = false)
{
  OdSmartPtr<OdDgDimensionTextItemLinkageImpl> l = EDimension::createTextItemLinkage();
  l->setText(OdString(text));
  l->setValue1(font);
  l->setValue7(height);
  l->setValue5(height);
  l->setValue6(width);
  l->setBlockField(58, lineBreak ? 1u : 0u);
  return l;
}

// A size-arrow dimension from (0, 0) to (10, 0), text 1 by 1, changed by
// `edit`.
OdSmartPtr<OdDgDimension> sizeArrow(const std::function<void(EDimension&)>& edit = {}, double length = 10.0)
{
  return dimdraw::twoPointTextDimension<OdDgDimSizeArrow>(false, {}, edit, length);
}

class DimTextItems : public ::testing::Test
{
protected:
  OdDgModuleScope module;
};
} // namespace

// --- Line layout --------------------------------------------------------------------
//
// Without a drawing to measure in, each character is as wide as its item's
// character width and the boxes reach from y = 0 to y = 0: the widths below
// are exact.

TEST(DimTextItemLayout, LinesAndPlaces)
{
  struct Case
  {
    const char* name;
    std::vector<ItemCase> items;
    const char* value;
    std::vector<std::string> texts;
    std::vector<double> x, y;
  };
  const Case cases[] = {
    // One line: the value item starts where the fixed text ends.
    {"two items on one line", {{L"L = "}, {L"*"}}, "25", {"L = ", "25"}, {0, 4}, {0, 0}},
    // Two lines: the last at y = 0, the first at H[1] + g, g half the last
    // line's height; the first line is as tall as its first item.
    {"three items, a break after the first",
     {{L"AB", 2.0, 1.0, 0.0, 0, true}, {L"C"}, {L"D"}},
     "",
     {"AB", "C", "D"},
     {0, 0, 1},
     {1.5, 0, 0}},
    // Centred on the widest line: the first line (2 wide) starts at
    // (4 - 2) / 2.
    {"justification 7 centres", {{L"ab", 1, 1, 0, 7, true}, {L"cdef"}}, "", {"ab", "cdef"}, {1, 0}, {1.5, 0}},
    {"justification 13 aligns right", {{L"ab", 1, 1, 0, 13, true}, {L"cdef"}}, "", {"ab", "cdef"}, {2, 0}, {1.5, 0}},
    {"justification 3 is left", {{L"ab", 1, 1, 0, 3, true}, {L"cdef"}}, "", {"ab", "cdef"}, {0, 0}, {1.5, 0}},
    {"justification 20 is left", {{L"ab", 1, 1, 0, 20, true}, {L"cdef"}}, "", {"ab", "cdef"}, {0, 0}, {1.5, 0}},
    // Only the first item's justification counts.
    {"a later justification is not read", {{L"ab", 1, 1, 0, 0, true}, {L"cdef", 1, 1, 0, 13}}, "", {"ab", "cdef"},
     {0, 0}, {1.5, 0}},
    // Offsets y of 0 and -0.5 make the line 1.5 tall; both items are
    // centred in it.
    {"offsets y spread the line", {{L"a", 1, 1, 0.0}, {L"b", 1, 1, -0.5}}, "", {"a", "b"}, {0, 1}, {0.25, 0.25}},
    // An empty item adds no width and no spread, its break still counts.
    {"an empty item ends its line", {{L"a", 1, 1, 0.0}, {L"", 1, 1, -3.0, 0, true}, {L"b"}}, "", {"a", "", "b"},
     {0, 1, 0}, {1.5, 1.5, 0}},
    // Only the first "*" takes the value.
    {"the value goes into the first star", {{L"* and *"}}, "7.5", {"7.5 and *"}, {0}, {0}},
  };
  for (const Case& c : cases)
  {
    SCOPED_TRACE(c.name);
    OdDgDimensionMultilineTextItems items = itemsOf(c.items);
    layoutMultilineTextItems(items, nullptr, nullptr, OdString(c.value));
    ASSERT_EQ(items.size(), c.texts.size());
    for (std::size_t k = 0; k < items.size(); ++k)
    {
      SCOPED_TRACE(k);
      EXPECT_EQ(narrow(items[k].text), c.texts[k]);
      EXPECT_NEAR(items[k].offsetX, c.x[k], kTol);
      EXPECT_NEAR(items[k].offsetY, c.y[k], kTol);
    }
  }
}

// The line gap is half the height of the last line; lines of different
// heights are stacked from it.
TEST(DimTextItemLayout, TallerLastLineWidensTheGap)
{
  OdDgDimensionMultilineTextItems items = itemsOf({{L"a", 1, 1, 0, 0, true}, {L"b", 4, 1}});
  layoutMultilineTextItems(items, nullptr, nullptr, OdString());
  // H = {1, 4}, g = 2: the first line's base is 4 + 2.
  EXPECT_NEAR(items[0].offsetY, 6.0, kTol);
  EXPECT_NEAR(items[1].offsetY, 0.0, kTol);
}

TEST(DimTextItemLayout, NoItemsNothingHappens)
{
  OdDgDimensionMultilineTextItems items;
  layoutMultilineTextItems(items, nullptr, nullptr, OdString(L"1"));
  EXPECT_TRUE(items.empty());
  const OdGeExtents3d box = getMultilineTextExtents(items);
  EXPECT_EQ(box.minPoint(), OdGePoint3d());
  EXPECT_EQ(box.maxPoint(), OdGePoint3d());
}

// The box takes every measured item at its offset and always holds the
// text origin; items of no width are left out.
TEST(DimTextItemLayout, TheBoxHoldsTheOriginAndTheMeasuredItems)
{
  OdDgDimensionMultilineTextItems items = itemsOf({{L"ab"}, {L""}, {L"c"}});
  items[0].box = OdGeExtents3d(OdGePoint3d(0, 0, 0), OdGePoint3d(2, 1, 0));
  items[0].offsetX = 3;
  items[0].offsetY = 2;
  items[1].box = OdGeExtents3d(OdGePoint3d(0, 0, 0), OdGePoint3d(0, 9, 0));
  items[1].offsetX = -50;
  items[2].box = OdGeExtents3d(OdGePoint3d(0.5, -0.25, 0), OdGePoint3d(1.5, 1, 0));
  items[2].offsetX = 6;
  items[2].offsetY = 1;
  const OdGeExtents3d box = getMultilineTextExtents(items);
  EXPECT_TRUE(box.minPoint().isEqualTo(OdGePoint3d(0, 0, 0)));
  EXPECT_TRUE(box.maxPoint().isEqualTo(OdGePoint3d(7.5, 3, 0)));
}

TEST(DimTextItemLayout, TheGroupSeparatorIsTheLargestFinitePoint)
{
  const OdGePoint2d p = maxPoint2d();
  EXPECT_EQ(p.x, 1.7976931348623157e308);
  EXPECT_EQ(p.y, std::numeric_limits<double>::max());
}

// --- Items from linkages ------------------------------------------------------------

TEST_F(DimTextItems, AnItemTakesEveryValueOfItsLinkage)
{
  OdSmartPtr<OdDgDimensionTextItemLinkageImpl> l = linkage(L"x *", 7, 2.5, 1.25, true);
  l->setValue2(0.5, -0.75);
  l->setTrailingWord(13);
  l->setValue33AndSelector(0.2, 3);
  l->setBlockField(4, 1); // italic
  l->setBlockDouble(34, 0.3);
  l->setBlockDouble(35, 0.1);
  l->setBlockPair(0.4, 0.6);
  l->setLineGroup1(2, 3, 4, 5, 0.7, 0.8);
  l->setBlockDouble(46, 0.9);
  l->setBlockField(47, 6);
  l->setLineGroup2(8, 9, 10);
  l->setLineGroup3(11, 12, 13);
  l->setBlockDouble(54, 1.1);
  l->setBlockField(57, 14);
  l->setBlockField(13, 1); // subscript

  OdDgDimensionMultilineTextItem item;
  item.setFromLinkage(OdDgElementId(), *l, 99);
  EXPECT_EQ(item.fontEntryId, 7u);
  EXPECT_DOUBLE_EQ(item.height, 2.5);
  EXPECT_DOUBLE_EQ(item.width, 1.25);
  EXPECT_DOUBLE_EQ(item.offsetX, 0.5);
  EXPECT_DOUBLE_EQ(item.offsetY, -0.75);
  EXPECT_EQ(item.justification, 13u);
  EXPECT_EQ(narrow(item.text), "x *");
  const OdDgTextDecorations& d = item.attributes;
  EXPECT_TRUE(d.is(OdDgTextDecorations::kItalic));
  EXPECT_TRUE(d.is(OdDgTextDecorations::kSubscript));
  EXPECT_TRUE(d.is(OdDgTextDecorations::kTrackingFactor));
  EXPECT_TRUE(d.is(OdDgTextDecorations::kOwnOffset));
  EXPECT_TRUE(d.is(OdDgTextDecorations::kBackground));
  EXPECT_TRUE(d.is(OdDgTextDecorations::kUnderline)) << "an underline offset underlines";
  EXPECT_TRUE(d.is(OdDgTextDecorations::kOverline));
  EXPECT_TRUE(d.is(OdDgTextDecorations::kUnderlineStyle));
  EXPECT_TRUE(d.is(OdDgTextDecorations::kOverlineStyle));
  EXPECT_TRUE(d.is(OdDgTextDecorations::kOwnColor));
  EXPECT_FALSE(d.is(OdDgTextDecorations::kBold));
  EXPECT_DOUBLE_EQ(d.characterSpacing, 0.2);
  EXPECT_DOUBLE_EQ(d.slantAngle, 0.3);
  EXPECT_DOUBLE_EQ(d.underlineOffset, 0.1);
  EXPECT_DOUBLE_EQ(d.offsetX, 0.4);
  EXPECT_DOUBLE_EQ(d.offsetY, 0.6);
  EXPECT_EQ(d.borderLineStyle, 2u);
  EXPECT_EQ(d.borderWeight, 3u);
  EXPECT_EQ(d.borderColor, 4u);
  EXPECT_EQ(d.fillColor, 5u);
  EXPECT_DOUBLE_EQ(d.borderMarginX, 0.7);
  EXPECT_DOUBLE_EQ(d.borderMarginY, 0.8);
  EXPECT_DOUBLE_EQ(d.overlineOffset, 0.9);
  EXPECT_EQ(d.textStyleEntryId, 6);
  EXPECT_EQ(d.underlineColor, 8u);
  EXPECT_EQ(d.underlineLineStyle, 9u);
  EXPECT_EQ(d.underlineWeight, 10u);
  EXPECT_EQ(d.overlineColor, 11u);
  EXPECT_EQ(d.overlineLineStyle, 12u);
  EXPECT_EQ(d.overlineWeight, 13u);
  EXPECT_DOUBLE_EQ(d.carried3, 1.1);
  EXPECT_EQ(d.color, 14u);
  EXPECT_TRUE(d.lineBreak);
  OdUInt32 a = 0, b = 0;
  l->getBlockFlagWords(a, b);
  EXPECT_EQ(d.attributeFlags1, a);
  EXPECT_EQ(d.attributeFlags2, b);
  // The 44 flag operations read the two words bit by bit.
  for (int i = 0; i < 44; ++i)
    EXPECT_EQ(item.attributeFlag(i), static_cast<int>(((i < 32 ? a >> i : b >> (i - 32)) & 1u))) << i;
  EXPECT_EQ(levelfixture::errorOf([&] { item.attributeFlag(44); }), static_cast<int>(eInvalidIndex));
  EXPECT_EQ(levelfixture::errorOf([&] { item.attributeFlag(-1); }), static_cast<int>(eInvalidIndex));
}

// In a model the lengths go from storage units into its working units;
// spacing and slant stay as stored. An id that is no model leaves them.
TEST_F(DimTextItems, LengthsGoIntoTheModelsWorkingUnits)
{
  OdDgHostAppServicesPtr services = odDgCreateHostAppServices();
  OdDgDatabasePtr db = services->createDatabase();
  db->initialize();
  OdDgModelPtr model = db->models().front();
  dgntest::setOneUnitOf(*model, 1000.0);
  ASSERT_EQ(model->setWorkingUnitKind(3), eOk);
  const double k = model->convertUORsToWorkingUnits(1.0);
  ASSERT_NE(k, 1.0);

  OdSmartPtr<OdDgDimensionTextItemLinkageImpl> l = linkage(L"a", 1, 2000.0, 1000.0);
  l->setValue2(500.0, -250.0);
  l->setBlockField(4, 1);
  l->setBlockDouble(34, 0.5);
  l->setValue33AndSelector(300.0, 1);
  l->setBlockDouble(35, 100.0);
  l->setBlockDouble(46, 200.0);
  l->setBlockPair(40.0, 60.0);
  l->setLineGroup1(0, 0, 0, 0, 70.0, 80.0);
  l->setBlockDouble(54, 90.0);
  const struct
  {
    const char* name;
    OdDgElementId id;
    double f;
  } cases[] = {{"model", model->elementId(), k}, {"no model", OdDgElementId(), 1.0},
               {"another element", db->getTextStyleTableId(), 1.0}};
  for (const auto& c : cases)
  {
    SCOPED_TRACE(c.name);
    OdDgDimensionMultilineTextItem item;
    item.setFromLinkage(c.id, *l, 0);
    const OdDgTextDecorations& d = item.attributes;
    EXPECT_DOUBLE_EQ(item.height, 2000.0 * c.f);
    EXPECT_DOUBLE_EQ(item.width, 1000.0 * c.f);
    EXPECT_DOUBLE_EQ(item.offsetX, 500.0 * c.f);
    EXPECT_DOUBLE_EQ(item.offsetY, -250.0 * c.f);
    EXPECT_DOUBLE_EQ(d.underlineOffset, 100.0 * c.f);
    EXPECT_DOUBLE_EQ(d.overlineOffset, 200.0 * c.f);
    EXPECT_DOUBLE_EQ(d.offsetX, 40.0 * c.f);
    EXPECT_DOUBLE_EQ(d.offsetY, 60.0 * c.f);
    EXPECT_DOUBLE_EQ(d.borderMarginX, 70.0 * c.f);
    EXPECT_DOUBLE_EQ(d.borderMarginY, 80.0 * c.f);
    EXPECT_DOUBLE_EQ(d.carried3, 90.0 * c.f);
    EXPECT_DOUBLE_EQ(d.characterSpacing, 300.0);
    EXPECT_DOUBLE_EQ(d.slantAngle, 0.5);
  }
}

// A font of -1 is the dimension's; without the italic switch the slant is
// dropped.
TEST_F(DimTextItems, NoFontTakesTheDimensionsAndNoItalicNoSlant)
{
  OdSmartPtr<OdDgDimensionTextItemLinkageImpl> l = linkage(L"a", -1);
  l->setBlockDouble(34, 0.3);
  l->setBlockField(4, 0);
  OdDgDimensionMultilineTextItem item;
  item.setFromLinkage(OdDgElementId(), *l, 42);
  EXPECT_EQ(item.fontEntryId, 42u);
  EXPECT_DOUBLE_EQ(item.attributes.slantAngle, 0.0);

  OdSmartPtr<OdDgDimension> d = sizeArrow([&](EDimension& r) {
    r.setTextFontEntryId(5);
    r.addTextItem(0, l.get());
  });
  OdDgDimensionMultilineTextItems items;
  collectMultilineTextItems(items, d.get(), &d->kindRecord(), 1);
  ASSERT_EQ(items.size(), 1u);
  EXPECT_EQ(items[0].fontEntryId, 5u);
}

// Segments 0 and 1 read the items of index 0, segment 2 those of index 1;
// collecting again starts from an empty list.
TEST_F(DimTextItems, SegmentsMapToTheRecordsIndexes)
{
  OdSmartPtr<OdDgDimension> d = sizeArrow();
  EDimension& r = d->kindRecordForChange();
  r.addTextItem(0, linkage(L"zero").get());
  r.addTextItem(1, linkage(L"one").get());
  r.addTextItem(1, linkage(L"one again").get());
  const struct
  {
    OdUInt32 segment;
    std::vector<std::string> texts;
  } cases[] = {{0, {"zero"}}, {1, {"zero"}}, {2, {"one", "one again"}}, {3, {}}};
  OdDgDimensionMultilineTextItems items = itemsOf({{L"stale"}});
  for (const auto& c : cases)
  {
    SCOPED_TRACE(c.segment);
    collectMultilineTextItems(items, d.get(), &d->kindRecord(), c.segment);
    std::vector<std::string> texts;
    for (const OdDgDimensionMultilineTextItem& item : items)
      texts.push_back(narrow(item.text));
    EXPECT_EQ(texts, c.texts);
  }
  // Without a dimension or a record nothing changes.
  collectMultilineTextItems(items, nullptr, &d->kindRecord(), 2);
  collectMultilineTextItems(items, d.get(), nullptr, 2);
  EXPECT_TRUE(items.empty());
}

// --- Drawing ------------------------------------------------------------------------

namespace
{
struct DrawnItem
{
  OdGePoint3d position;
  OdGeVector3d direction;
  std::string chars;
  double textSize = 0.0;
  double obliquing = 0.0;
  double tracking = 1.0;
  OdCmEntityColor color;
};

// A world draw that is its own traits and records its texts with the style
// they were drawn in.
class ItemDraw : public OdGiWorldDraw, public OdGiDummyTraitsOf<OdGiSubEntityTraits>
{
public:
  struct Geometry : dgntest::RecordingGeometry
  {
    ItemDraw* draw = nullptr;
    void text(const OdGePoint3d& position, const OdGeVector3d& normal, const OdGeVector3d& direction,
              const OdChar* chars, OdInt32 count, bool raw, const OdGiTextStyle* style) override
    {
      RecordingGeometry::text(position, normal, direction, chars, count, raw, style);
      DrawnItem t;
      t.position = position;
      t.direction = direction;
      for (OdInt32 i = 0; chars && i < count && chars[i]; ++i)
        t.chars += static_cast<char>(chars[i]);
      if (style)
      {
        t.textSize = style->textSize();
        t.obliquing = style->obliquingAngle();
        t.tracking = style->trackingPercent();
      }
      t.color = draw->m_data.trueColor;
      draw->texts.push_back(t);
    }
  };
  ItemDraw()
  {
    geo.owner = this;
    geo.draw = this;
    OdCmEntityColor c(OdCmEntityColor::kByDgnIndex);
    c.setColor((OdUInt32(OdCmEntityColor::kByDgnIndex) << 24) | 9u);
    m_data.trueColor = c;
  }
  OdGiWorldGeometry& geometry() const override { return geo; }
  OdGiGeometry& rawGeometry() const override { return geo; }
  OdGiRegenType regenType() const override { return kOdGiStandardDisplay; }
  OdGiSubEntityTraits& subEntityTraits() const override { return const_cast<ItemDraw&>(*this); }
  OdGiContext* context() const override { return m_context; }
  void setContext(OdGiContext* context) { m_context = context; }
  const OdGiSubEntityTraitsData& now() const { return m_data; }
  std::vector<std::string> strings() const
  {
    std::vector<std::string> out;
    for (const DrawnItem& t : texts)
      out.push_back(t.chars);
    return out;
  }

  mutable Geometry geo;
  std::vector<DrawnItem> texts;

private:
  OdGiContext* m_context = nullptr;
};

// A database with its drawing context and a size-arrow dimension from
// (0, 0) to (10, 0) in it, text 1 by 1.
class DimTextItemDraw : public levelfixture::DatabaseTest
{
protected:
  void SetUp() override
  {
    DatabaseTest::SetUp();
    context = OdRxObjectImpl<OdGiContextForDgDatabase>::createObject();
    context->setDatabase(db.get());
    draw.setContext(context.get());
    place(sizeArrow());
    // The value a drawing shows per stored unit.
    valueFactor = dgdim::valueUnitFactor(*dim);
  }
  // Puts `d` in the first model as the dimension of the test.
  void place(const OdSmartPtr<OdDgDimension>& d)
  {
    dim = d;
    // In the database, in no model: lengths as stored.
    dim->setDatabase(db.get());
  }
  // A new dimension that measures 10, `edit` applied, then the items
  // given to segment index 0.
  void placeWithItems(const std::vector<OdSmartPtr<OdDgDimensionTextItemLinkageImpl>>& items,
                      const std::function<void(EDimension&)>& edit = {})
  {
    place(sizeArrow(edit, 10.0 / valueFactor));
    for (const auto& item : items)
      dim->kindRecordForChange().addTextItem(0, item.get());
    dim->recordChanged();
  }
  // The item drawn alone at the origin along x.
  DrawnItem drawAlone(OdDgDimensionMultilineTextItem item)
  {
    item.substituteAndMeasure(dim.get(), &draw, OdString());
    ItemDraw one;
    one.setContext(context.get());
    EXPECT_TRUE(item.draw(*dim, &one, OdGePoint3d(), OdGeVector3d::kXAxis, OdGeVector3d::kZAxis));
    EXPECT_EQ(one.texts.size(), 1u);
    return one.texts.empty() ? DrawnItem() : one.texts.front();
  }

  OdSmartPtr<OdGiContextForDgDatabase> context;
  ItemDraw draw;
  OdSmartPtr<OdDgDimension> dim;
  double valueFactor = 1.0;
};
} // namespace

// A subscript is drawn at 0.3 of its height, a quarter of the height below
// its place; a superscript three quarters above. Its length is measured at
// that size.
TEST_F(DimTextItemDraw, SubAndSuperscriptsAreSmallerAndMoved)
{
  OdDgDimensionMultilineTextItem plain;
  plain.text = L"x2";
  plain.height = 2.0;
  plain.width = 2.0;
  const DrawnItem base = drawAlone(plain);
  EXPECT_NEAR(base.textSize, 2.0, kTol);

  const struct
  {
    OdDgTextDecorations::Switch which;
    double dy;
  } cases[] = {{OdDgTextDecorations::kSubscript, -0.5}, {OdDgTextDecorations::kSuperscript, 1.5}};
  for (const auto& c : cases)
  {
    SCOPED_TRACE(c.dy);
    OdDgDimensionMultilineTextItem item = plain;
    item.attributes.set(c.which, true);
    const DrawnItem t = drawAlone(item);
    EXPECT_NEAR(t.textSize, 0.6, kTol);
    EXPECT_NEAR(t.position.y - base.position.y, c.dy, kTol);
    EXPECT_NEAR(t.position.x, base.position.x, kTol);
  }
}

// The own offset moves the string, the slant obliques it, a tracking
// factor stands for the spacing; an item without a font record is not
// drawn.
TEST_F(DimTextItemDraw, AttributesShapeTheString)
{
  OdDgDimensionMultilineTextItem plain;
  plain.text = L"ab";
  plain.height = 1.0;
  plain.width = 1.0;
  const DrawnItem base = drawAlone(plain);

  OdDgDimensionMultilineTextItem moved = plain;
  moved.attributes.set(OdDgTextDecorations::kOwnOffset, true);
  moved.attributes.offsetX = 3.0;
  moved.attributes.offsetY = -1.0;
  const DrawnItem m = drawAlone(moved);
  EXPECT_NEAR(m.position.x - base.position.x, 3.0, kTol);
  EXPECT_NEAR(m.position.y - base.position.y, -1.0, kTol);

  OdDgDimensionMultilineTextItem slanted = plain;
  slanted.attributes.set(OdDgTextDecorations::kItalic, true);
  slanted.attributes.slantAngle = 0.25;
  EXPECT_NEAR(drawAlone(slanted).obliquing, 0.25, kTol);
  slanted.attributes.slantAngle = 1.6; // past what the kit obliques
  EXPECT_NEAR(drawAlone(slanted).obliquing, 0.0, kTol);

  OdDgDimensionMultilineTextItem tracked = plain;
  tracked.attributes.set(OdDgTextDecorations::kTrackingFactor, true);
  const struct
  {
    double spacing, expected;
  } tracking[] = {{0.0, 1.0}, {1.5, 1.5}, {0.1, 0.75}, {9.0, 4.0}};
  for (const auto& c : tracking)
  {
    tracked.attributes.characterSpacing = c.spacing;
    EXPECT_NEAR(drawAlone(tracked).tracking, c.expected, kTol) << c.spacing;
  }

  // No database: no font record, nothing drawn.
  OdSmartPtr<OdDgDimension> loose = sizeArrow();
  OdDgDimensionMultilineTextItem item = plain;
  item.box = OdGeExtents3d(OdGePoint3d(), OdGePoint3d(2, 1, 0));
  ItemDraw none;
  EXPECT_FALSE(item.draw(*loose, &none, OdGePoint3d(), OdGeVector3d::kXAxis, OdGeVector3d::kZAxis));
  EXPECT_TRUE(none.texts.empty());
}

// The own colour switch gives the item its colour; without it the
// dimension's text colour counts when it gives one, else the colour in
// force stays.
TEST_F(DimTextItemDraw, ColourFromTheItemOrTheDimension)
{
  OdDgDimensionMultilineTextItem item;
  item.text = L"c";
  item.height = item.width = 1.0;
  const OdCmEntityColor before = draw.now().trueColor;
  const DrawnItem plain = drawAlone(item);
  EXPECT_TRUE(plain.color == before) << "no colour of its own or of the dimension";

  OdDgDimensionMultilineTextItem own = item;
  own.attributes.set(OdDgTextDecorations::kOwnColor, true);
  own.attributes.color = 3;
  const DrawnItem three = drawAlone(own);
  own.attributes.color = 5;
  const DrawnItem five = drawAlone(own);
  EXPECT_FALSE(three.color == five.color);

  place(sizeArrow([](EDimension& r) { EXPECT_EQ(r.setTextColor(5), eOk); }));
  EXPECT_TRUE(drawAlone(item).color == five.color) << "the dimension's text colour";
  own.attributes.color = 3;
  EXPECT_TRUE(drawAlone(own).color == three.color) << "the item's own colour wins";
}

// A text style entry id the table lacks draws in the default style.
TEST_F(DimTextItemDraw, AStyleIdTheTableLacksDrawsInTheDefaultStyle)
{
  OdDgDimensionMultilineTextItem item;
  item.text = L"a";
  item.height = item.width = 1.0;
  item.box = OdGeExtents3d(OdGePoint3d(), OdGePoint3d(1, 1, 0));
  item.attributes.textStyleEntryId = 777;
  ItemDraw one;
  one.setContext(context.get());
  EXPECT_TRUE(item.draw(*dim, &one, OdGePoint3d(), OdGeVector3d::kXAxis, OdGeVector3d::kZAxis));
  EXPECT_EQ(one.strings(), std::vector<std::string>{"a"});
}

// Items of no width are skipped; the others go to their offsets along the
// text direction and its quarter turn.
TEST_F(DimTextItemDraw, EmptyItemsAreSkippedAndTheOthersPlaced)
{
  OdDgDimensionMultilineTextItems items = itemsOf({{L"a", 1, 1, 0, 0, false}, {L"", 1, 1, 0, 0, true}, {L"b"}});
  layoutMultilineTextItems(items, dim.get(), &draw, OdString());
  ASSERT_GT(items[2].offsetY, 0.0 - kTol);
  EXPECT_GT(items[0].offsetY, items[2].offsetY) << "the break after the empty item still counts";
  const OdGeVector3d X(0, 1, 0);
  drawMultilineTextItems(items, *dim, &draw, OdGePoint3d(5, 5, 0), X, OdGeVector3d::kZAxis);
  ASSERT_EQ(draw.strings(), (std::vector<std::string>{"a", "b"}));
  // Along +y, up is -x.
  for (int k : {0, 1})
  {
    const OdDgDimensionMultilineTextItem& item = items[k == 0 ? 0 : 2];
    EXPECT_NEAR(draw.texts[k].position.y, 5 + item.offsetX, 1e-6) << k;
    EXPECT_NEAR(draw.texts[k].position.x, 5 - item.offsetY, 1e-6) << k;
  }
}

// --- The layouts in a drawing ---------------------------------------------------------

// The factory builds the item layouts whenever the segment has items; the
// dimension then draws its lines and the items, the value in the "*".
TEST_F(DimTextItemDraw, ADimensionWithItemsDrawsItsLinesAndItems)
{
  placeWithItems({linkage(L"L = ", 0, 1.0, 1.0, true), linkage(L"*"), linkage(L" mm")});

  OdDgDimTextDrawCreator creator;
  const OdDgDimTextDrawHolder linear = creator.createTextDraw(*dim, dim->kindRecord(), 1, false, false, false);
  EXPECT_EQ(linear->getLayoutKind(), kDgDimMultilineLinearText);
  EXPECT_NE(dynamic_cast<const OdDgDimMultilineLinearImpl*>(linear.get()), nullptr);
  // No items for segment 2: the plain value.
  EXPECT_EQ(creator.createTextDraw(*dim, dim->kindRecord(), 2, false, false, false)->getLayoutKind(),
            kDgDimSimpleOneUnitText);

  dim->worldDraw(&draw);
  EXPECT_EQ(draw.strings(), (std::vector<std::string>{"L = ", "10", " mm"}));
  EXPECT_GE(draw.geo.drawn.size(), draw.texts.size() + 1) << "the dimension's lines";
  std::size_t lines = 0;
  for (const dgntest::DrawnPrimitive& p : draw.geo.drawn)
    lines += p.kind == "polyline";
  EXPECT_GT(lines, 0u);

  const OdDgDimTextDrawHolder cached = dim->getTextLayout(1, 1.0);
  const auto* layout = dynamic_cast<const OdDgDimMultilineLinearImpl*>(cached.get());
  ASSERT_NE(layout, nullptr);
  EXPECT_EQ(narrow(layout->valueText()), "10");
  ASSERT_EQ(layout->items().size(), 3u);
  // "L = " on the upper line, the value and " mm" on the base line.
  EXPECT_GT(layout->items()[0].offsetY, 0.0);
  EXPECT_NEAR(layout->items()[1].offsetY, 0.0, kTol);
  // " mm" starts where the value's box ends.
  const OdDgDimensionMultilineTextItem& value = layout->items()[1];
  const OdDgDimensionMultilineTextItem& unit = layout->items()[2];
  EXPECT_NEAR(unit.offsetX + unit.box.minPoint().x, value.offsetX + value.box.maxPoint().x, 1e-9);
  const OdGeExtents3d box = layout->getExtents();
  EXPECT_TRUE(box.contains(OdGePoint3d()));
  EXPECT_GT(box.maxPoint().y, layout->items()[0].offsetY);
}

// A note whose text is kept as items of segment 0 and has no layout in the
// cache lays its items out in lines itself: it draws its leader, the elbow
// from the leader's end and each item's text, and keeps the layout under
// key 0.
TEST_F(DimTextItemDraw, ANoteWithItemsDrawsItsElbowAndItsItems)
{
  OdSmartPtr<OdDgDimension> note = OdDgDimension::cast(OdDgDimNote::desc()->create().get());
  EDimension r = note->dimensionRecord();
  EDimensionFixedPart& f = r.fixedPartForChange();
  f.textHeight = 1.0;
  f.textWidth = 1.0;
  f.geometryDistances[5] = 1.0;
  f.geometryDistances[6] = 0.5;
  for (const OdGePoint3d& at : {OdGePoint3d(0, 0, 0), OdGePoint3d(4, 3, 0), OdGePoint3d(8, 3, 0)})
  {
    CDGDimensionPoint p;
    p.setPoint(at);
    ASSERT_EQ(r.appendPoint(p), eOk);
  }
  ASSERT_EQ(note->setDimensionRecord(r), eOk);
  OdDgDimToolNote* tool = dynamic_cast<OdDgDimToolNote*>(note.get());
  ASSERT_NE(tool, nullptr);
  tool->setNoteElbowFlag(true);
  tool->setNoteElbowMode(0);
  tool->setNoteElbowLength(2.0);
  place(note);
  for (const auto& item : {linkage(L"FIRST", 0, 1.0, 1.0, true), linkage(L"SECOND")})
    dim->kindRecordForChange().addTextItem(0, item.get());
  dim->recordChanged();
  ASSERT_TRUE(dim->getTextLayout(0, 1.0).isNull());

  EXPECT_TRUE(dim->worldDraw(&draw));
  EXPECT_EQ(draw.strings(), (std::vector<std::string>{"FIRST", "SECOND"}));
  // The elbow runs the elbow length along the view's x from the leader's end.
  bool elbow = false;
  for (const dgntest::DrawnPrimitive& p : draw.geo.drawn)
    elbow = elbow || (p.points.size() == 2 && p.points[0].distanceTo(OdGePoint3d(8, 3, 0)) <= 1e-9 &&
                      p.points[1].distanceTo(OdGePoint3d(10, 3, 0)) <= 1e-9);
  EXPECT_TRUE(elbow);
  const OdDgDimTextDrawHolder cached = dim->getTextLayout(0, 1.0);
  ASSERT_FALSE(cached.isNull());
  EXPECT_EQ(cached->getLayoutKind(), kDgDimMultilineLinearText);
  EXPECT_GT(cached->getRightEdge(false), 0.0);
}

// An angle layout with items formats the angle into them.
TEST_F(DimTextItemDraw, TheAngularLayoutPutsTheAngleIntoTheItems)
{
  placeWithItems({linkage(L"a = *")}, [](EDimension& r) { r.fixedPartForChange().textFormatFlags |= 1u; });
  OdDgDimTextDrawCreator creator;
  OdDgDimTextDrawHolder holder = creator.createTextDraw(*dim, dim->kindRecord(), 1, true, false, false);
  ASSERT_EQ(holder->getLayoutKind(), kDgDimMultilineAngularText);
  ASSERT_TRUE(holder->computeTexts(*dim, &dim->kindRecord(), &draw, 1, 3.14159265358979323846 / 2, 0.0));
  const auto* layout = dynamic_cast<const OdDgDimMultilineAngularImpl*>(holder.get());
  ASSERT_NE(layout, nullptr);
  ASSERT_EQ(layout->items().size(), 1u);
  EXPECT_EQ(narrow(layout->items()[0].text), "a = " + narrow(layout->valueText()));
  EXPECT_NE(narrow(layout->valueText()).find("90"), std::string::npos) << narrow(layout->valueText());
  ASSERT_TRUE(holder->draw(*dim, &draw, OdGePoint3d(), OdGeVector3d::kXAxis, OdGeVector3d::kZAxis));
  ASSERT_EQ(draw.texts.size(), 1u);
  EXPECT_EQ(draw.texts[0].chars, narrow(layout->items()[0].text));
}

// A text node stored as the segment's texts draws its texts again, the
// value in the text that held "*", each text with its attributes.
TEST_F(DimTextItemDraw, SegmentTextDrawsItsTextsBack)
{
  placeWithItems({});
  OdSmartPtr<OdDgTextNode2d> node = OdDgTextNode2d::cast(OdDgTextNode2d::desc()->create().get());
  node->setOpenMode(kDgForWrite);
  node->setOrigin(OdGePoint3d(4, 2, 0));
  node->setJustification(7);
  const wchar_t* strings[] = {L"length ", L"*", L" m"};
  for (int i = 0; i < 3; ++i)
  {
    OdSmartPtr<OdDgText2d> t = OdDgText2d::cast(OdDgText2d::desc()->create().get());
    t->setOpenMode(kDgForWrite);
    t->setText(OdString(strings[i]));
    t->setOrigin(OdGePoint3d(4 + i, 2, 0));
    t->setCharacterWidth(1.0);
    t->setCharacterHeight(1.0);
    if (i == 2)
      t->changeTextProperties([](OdDgTextPropertyBlock& b) {
        OdDgTextProperties::setUnderline(b, true);
        OdDgTextProperties::setColorIndex(b, 3);
      });
    node->add(t.get());
  }
  dim->setSegmentText(1, node.get());
  ASSERT_EQ(dim->kindRecord().getTextItemCount(0), 3u);
  EXPECT_EQ(dim->kindRecord().getTextItem(0, 0)->getTrailingWord(), 7u) << "the node's justification";

  dim->worldDraw(&draw);
  EXPECT_EQ(draw.strings(), (std::vector<std::string>{"length ", "10", " m"}));
  const auto* layout = dynamic_cast<const OdDgDimMultilineLinearImpl*>(dim->getTextLayout(1, 1.0).get());
  ASSERT_NE(layout, nullptr);
  ASSERT_EQ(layout->items().size(), 3u);
  EXPECT_EQ(layout->items()[0].justification, 7u);
  const OdDgTextDecorations& last = layout->items()[2].attributes;
  EXPECT_TRUE(last.is(OdDgTextDecorations::kUnderline));
  EXPECT_TRUE(last.is(OdDgTextDecorations::kOwnColor));
  EXPECT_EQ(last.color, 3u);
  EXPECT_FALSE(layout->items()[0].attributes.is(OdDgTextDecorations::kUnderline));
  EXPECT_FALSE(layout->items()[0].attributes.is(OdDgTextDecorations::kOwnColor));
}

// The attributes of a text go into its item by meaning, lengths into
// storage units; every switch and flag word ends as the text has it.
TEST_F(DimTextItems, TextAttributesGoIntoTheItemByMeaning)
{
  struct Case
  {
    const char* name;
    std::function<void(OdDgTextPropertyBlock&)> change;
  };
  const Case cases[] = {
    {"plain", [](OdDgTextPropertyBlock&) {}},
    {"underline and overline offsets",
     [](OdDgTextPropertyBlock& b) {
       OdDgTextProperties::setUnderlineOffset(b, 0.25);
       OdDgTextProperties::setOverlineOffset(b, 0.5);
     }},
    {"italic slant and bold",
     [](OdDgTextPropertyBlock& b) {
       OdDgTextProperties::setSlantAngle(b, 0.2);
       OdDgTextProperties::setBold(b, true);
     }},
    {"background and offset",
     [](OdDgTextPropertyBlock& b) {
       OdDgTextProperties::setBackground(b, 2, 3, 4, 5, 0.125, 0.375);
       OdDgTextProperties::setTextOffset(b, 1.5, -2.5);
     }},
    {"line styles, colour, spacing factor",
     [](OdDgTextPropertyBlock& b) {
       OdDgTextProperties::setUnderlineStyle(b, 6, 7, 8);
       OdDgTextProperties::setOverlineStyle(b, 9, 10, 11);
       OdDgTextProperties::setColorIndex(b, 12);
       OdDgTextProperties::setCharacterSpacing(b, OdDgTextProperties::kSpacingFactor, 1.25);
       OdDgTextProperties::setSubscript(b, true);
     }},
    {"fixed spacing", [](OdDgTextPropertyBlock& b) {
       OdDgTextProperties::setCharacterSpacing(b, OdDgTextProperties::kSpacingFixedWidth, 0.75);
       OdDgTextProperties::setSuperscript(b, true);
     }},
  };
  for (const Case& c : cases)
  {
    SCOPED_TRACE(c.name);
    OdSmartPtr<OdDgDimension> d = sizeArrow();
    OdSmartPtr<OdDgTextNode2d> node = OdDgTextNode2d::cast(OdDgTextNode2d::desc()->create().get());
    node->setOpenMode(kDgForWrite);
    OdSmartPtr<OdDgText2d> t = OdDgText2d::cast(OdDgText2d::desc()->create().get());
    t->setOpenMode(kDgForWrite);
    t->setText(OdString(L"t"));
    t->setCharacterHeight(1.0);
    t->setCharacterWidth(1.0);
    t->changeTextProperties(c.change);
    node->add(t.get());
    d->setSegmentText(1, node.get());
    ASSERT_EQ(d->kindRecord().getTextItemCount(0), 1u);
    const OdDgTextPropertyBlock want = t->getTextProperties();
    OdDgTextPropertyBlock got = d->kindRecord().getTextItem(0, 0)->textProperties();
    // The auxiliary length travels as the item's field 54.
    EXPECT_DOUBLE_EQ(d->kindRecord().getTextItem(0, 0)->getBlockDouble(54), want.auxiliaryLength);
    got.unused54 = want.unused54;
    EXPECT_TRUE(got == want);
    EXPECT_EQ(got.overrideFlags0, want.overrideFlags0);
    EXPECT_EQ(got.overrideFlags1 & 0xFFFu, want.overrideFlags1 & 0xFFFu);
    EXPECT_EQ(got.underline, want.underline);
    EXPECT_EQ(got.overline, want.overline);
    EXPECT_EQ(got.overridesFlag, want.overridesFlag);
    EXPECT_DOUBLE_EQ(got.underlineOffset, want.underlineOffset);
    EXPECT_DOUBLE_EQ(got.overlineOffset, want.overlineOffset);
    EXPECT_DOUBLE_EQ(got.textOffsetX, want.textOffsetX);
    EXPECT_EQ(got.colorIndex, want.colorIndex);
  }
}

// --- The test drawings --------------------------------------------------------------

// Whether any dimension of the test drawings keeps text items; those that
// do draw one string per item with a width.
TEST(DimTextItemFiles, DimensionsWithTextItemsDrawThem)
{
  if (dgntest::v8TestFiles().empty())
    GTEST_SKIP() << "no DGN V8 test data below " << VT_TESTDATA;
  OdDgModuleScope module;
  OdDgHostAppServicesPtr services = odDgCreateHostAppServices();
  int dimensions = 0, withItems = 0;
  dimdraw::forEachV8Dimension(services, [&](OdDgElementPtr& e, const OdDgDimension* dim, const std::string& path) {
    ++dimensions;
    std::size_t items = 0;
    for (OdUInt32 s = 0; s <= dim->getPointsCount(); ++s)
      items += dim->kindRecord().getTextItemCount(s);
    if (items == 0)
      return;
    ++withItems;
    std::printf("%s: a dimension with %zu text items\n", path.c_str(), items);
    dgntest::RecordingDraw wd;
    EXPECT_NO_THROW(e->worldDraw(&wd));
    EXPECT_GT(wd.count("text"), 0u) << path;
  });
  std::printf("%d dimensions, %d with text items\n", dimensions, withItems);
  EXPECT_GT(dimensions, 0);
}
