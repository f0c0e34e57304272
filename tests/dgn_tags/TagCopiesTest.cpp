// Tags outside any database: copies handed out by an explode or made by
// hand draw the value and text settings of the tag they were made from.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "../dgn_testkit/DgRecordingDraw.h"
#include "../dgn_testkit/DgnDatabaseTestKit.h"
#include "cells/DgCellHeaderElements.h"
#include "database/DgDatabase.h"
#include "elements/DgGraphicsElementPE.h"
#include "tags/DgTagElements.h"
#include "text/DgTextElements.h"
#include "OdGiTextStyle.h"

namespace
{
// A recording that keeps each text's style as it is handed over.
struct StyledText
{
  std::string text;
  OdGePoint3d at;
  OdGeVector3d direction;
  double size = 0, xScale = 0, oblique = 0;
  bool backward = false;
};

// Only the text overload that receives a style is overridden; the using declaration keeps the
// base's other text overloads visible, which this override would otherwise hide.
class StyledGeometry : public dgntest::RecordingGeometry
{
public:
  std::vector<StyledText> texts;
  using dgntest::RecordingGeometry::text;
  void text(const OdGePoint3d& position, const OdGeVector3d& normal, const OdGeVector3d& direction, const OdChar* chars,
            OdInt32 count, bool raw, const OdGiTextStyle* style) override
  {
    // The base call has to come first: it adds the entry that drawn.back() reads below, so the
    // narrow text is taken from there and not converted again from chars and count.
    dgntest::RecordingGeometry::text(position, normal, direction, chars, count, raw, style);
    StyledText t;
    t.text = drawn.back().text;
    t.at = position;
    t.direction = direction;
    // A text handed over without a style keeps the defaults of StyledText, so a missing style
    // shows as a size of 0.
    if (style)
    {
      t.size = style->textSize();
      t.xScale = style->xScale();
      t.oblique = style->obliquingAngle();
      t.backward = style->isBackward();
    }
    texts.push_back(t);
  }
};

// Both geometry accessors return the same recorder, so a text lands in styled.texts whichever of
// the two the element draws through.
class StyledDraw : public dgntest::KeepingDraw
{
public:
  StyledDraw() { styled.owner = this; }
  OdGiWorldGeometry& geometry() const override { return styled; }
  OdGiGeometry& rawGeometry() const override { return styled; }
  // Mutable because the accessors are const and yet hand out a reference that drawing writes to.
  mutable StyledGeometry styled;
};

class TagCopies : public dbtest::FreshDatabase
{
protected:
  // Width and height differ, and rotation, slant and mirroring are all set, so that a copy losing
  // one of these settings can be told apart by expectSameText.
  OdDgTagElementPtr addTag()
  {
    OdDgTagElementPtr tag = OdDgTagElement::createObject();
    tag->setString(L"Carole");
    tag->setValueShown(true);
    tag->setWidth(2.0);
    tag->setHeight(3.0);
    tag->setOrigin(OdGePoint3d(100, 200, 0));
    tag->setRotation2d(0.5);
    tag->setSlantFlag(true);
    tag->setSlant(0.2);
    tag->setMirroredInX(true);
    OdDgModelPtr model = db->getActiveModelId().safeOpenObject(kDgForWrite);
    model->addElement(tag.get());
    return tag;
  }
  static std::vector<StyledText> textsOf(const OdDgElement& e)
  {
    StyledDraw draw;
    e.worldDraw(&draw);
    return draw.styled.texts;
  }
  // Positions and directions may differ by 1e-9, as they come out of computed placement; the
  // style's numbers get only the few units in the last place that EXPECT_DOUBLE_EQ allows.
  static void expectSameText(const StyledText& a, const StyledText& b)
  {
    EXPECT_EQ(a.text, b.text);
    EXPECT_TRUE(a.at.isEqualTo(b.at, OdGeTol(1e-9)));
    EXPECT_TRUE(a.direction.isEqualTo(b.direction, OdGeTol(1e-9)));
    EXPECT_DOUBLE_EQ(a.size, b.size);
    EXPECT_DOUBLE_EQ(a.xScale, b.xScale);
    EXPECT_DOUBLE_EQ(a.oblique, b.oblique);
    EXPECT_EQ(a.backward, b.backward);
  }
};

TEST_F(TagCopies, ACopyOutsideAnyDatabaseDrawsTheTextOfItsOriginal)
{
  OdDgTagElementPtr tag = addTag();
  const std::vector<StyledText> original = textsOf(*tag);
  ASSERT_EQ(original.size(), 1u);
  EXPECT_EQ(original[0].text, "Carole");
  // StyledText starts with backward false, so true here shows that a style did arrive and that the
  // comparison below does not merely match defaults.
  EXPECT_TRUE(original[0].backward);

  OdDgElementPtr copy = odDgCopyOfElement(*tag);
  // The link to the database is cut by hand, so the copy has to draw from what it holds itself.
  copy->setDatabase(nullptr);
  ASSERT_EQ(copy->database(), nullptr);
  const std::vector<StyledText> copied = textsOf(*copy);
  ASSERT_EQ(copied.size(), 1u);
  expectSameText(copied[0], original[0]);
  // Its extents are measured from the same text.
  OdGeExtents3d fromOriginal, fromCopy;
  ASSERT_EQ(tag->getGeomExtents(fromOriginal), eOk);
  ASSERT_EQ(copy->getGeomExtents(fromCopy), eOk);
  EXPECT_TRUE(fromCopy.minPoint().isEqualTo(fromOriginal.minPoint(), OdGeTol(1e-6)));
  EXPECT_TRUE(fromCopy.maxPoint().isEqualTo(fromOriginal.maxPoint(), OdGeTol(1e-6)));
}

TEST_F(TagCopies, TagsExplodedOutOfADetachedCopyDrawTheirValue)
{
  OdDgTagElementPtr tag = addTag();
  OdDgElementPtr copy = odDgCopyOfElement(*tag);
  copy->setDatabase(nullptr);
  // The explode draws the tag into simple elements: without its text there
  // would be nothing to hand out.
  OdDgObjectArray pieces;
  ASSERT_EQ(copy->explode(pieces), eOk);
  ASSERT_FALSE(pieces.empty());
  std::size_t texts = 0;
  for (const OdRxObjectPtr& piece : pieces)
  {
    EXPECT_EQ(static_cast<OdDgElement*>(piece.get())->database(), nullptr);
    // Pieces of other kinds are allowed; only the number of texts is fixed, at one.
    if (const OdDgText2d* text = dynamic_cast<const OdDgText2d*>(piece.get()))
    {
      ++texts;
      EXPECT_EQ(text->getText(), OdString(L"Carole"));
    }
  }
  EXPECT_EQ(texts, 1u);
}

TEST_F(TagCopies, TagsExplodedOutOfACellDrawAsTheOriginal)
{
  OdSmartPtr<OdDgCellHeader2d> cell = OdDgCellHeader2d::createObject();
  OdDgModelPtr model = db->getActiveModelId().safeOpenObject(kDgForWrite);
  model->addElement(cell.get());
  OdDgTagElementPtr tag = OdDgTagElement::createObject();
  tag->setString(L"E1");
  tag->setValueShown(true);
  tag->setWidth(1.0);
  tag->setHeight(1.0);
  cell->add(tag.get());
  OdDgObjectArray pieces;
  ASSERT_EQ(cell->explode(pieces), eOk);
  ASSERT_EQ(pieces.size(), 1u);
  const OdDgElement& piece = *static_cast<OdDgElement*>(pieces[0].get());
  ASSERT_TRUE(piece.elementId().isNull());
  const std::vector<StyledText> drawn = textsOf(piece);
  ASSERT_EQ(drawn.size(), 1u);
  // at(0) throws if the original draws nothing, so the test fails instead of reading from an empty
  // vector.
  expectSameText(drawn[0], textsOf(*tag).at(0));
}
} // namespace
