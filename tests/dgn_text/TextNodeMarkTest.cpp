// A node's mark is a cross at its origin, the size of its characters, and
// its number; hidden by the node's draw flag or a note linkage, and shown
// only in views that show text nodes.
#include <gtest/gtest.h>

#include <cmath>

#include "../dgn_testkit/DgRecordingDraw.h"
#include "database/DgDatabase.h"
#include "database/DgHostAppServices.h"
#include "module/DgModule.h"
#include "symbology/DgDrawUtilities.h"
#include "text/DgTextDraw.h"
#include "text/DgTextNodeLayout.h"
#include "OdRxObjectImpl.h"
#include "models/DgViewClasses.h"
#include "OdError.h"
#include "text/DgTextEnvironmentCache.h"
#include "TextElementFixtures.h"
#include "TextNodeMarkFixture.h"
#include "elements/DgOwnRecordElements.h"
#include "text/DgTextElements.h"
#include "levels/DgColorBookElement.h"
#include "dimensions/DgDimension.h"
#include "linestyles/DgTableRecordClasses.h"

namespace
{
class TextNodeMark : public dgtext::TextNodeMarkFixture
{
};

void expectSegment(const dgntest::DrawnPrimitive& p, const OdGePoint3d& a, const OdGePoint3d& b)
{
  ASSERT_EQ("polyline", p.kind);
  ASSERT_EQ(2u, p.points.size());
  EXPECT_TRUE(p.points[0].isEqualTo(a, OdGeTol(1e-9))) << p.points[0].x << "," << p.points[0].y;
  EXPECT_TRUE(p.points[1].isEqualTo(b, OdGeTol(1e-9))) << p.points[1].x << "," << p.points[1].y;
}

// A text "ABC" of unit size at (50, 60) under `n`, open for write, with
// the range a file stores for it: its box.
void addBoxedText(OdDgTextNode2d& n, OdSmartPtr<OdDgText2d>& t)
{
  t = OdDgText2d::cast(n.addNewChild(OdDgText2d::desc()).get());
  ASSERT_FALSE(t.isNull());
  t->setOpenMode(kDgForWrite);
  ASSERT_EQ(eOk, t->setText(L"ABC"));
  ASSERT_EQ(eOk, t->setCharacterHeight(1.0));
  ASSERT_EQ(eOk, t->setCharacterWidth(1.0));
  ASSERT_EQ(eOk, t->setOrigin(OdGePoint3d(50, 60, 0)));
  const OdInt64 range[6] = {50, 60, 0, 3, 1, 0};
  ASSERT_EQ(eOk, t->setRange(range, false));
}
} // namespace

TEST_F(TextNodeMark, ACrossOfTheCharacterSizeAndTheNumber)
{
  OdSmartPtr<OdDgTextNode2d> n = node(42);
  ASSERT_EQ(42u, n->getTextNodeNumber());
  dgntest::RecordingDraw draw;
  ASSERT_TRUE(mark(*n, draw));
  ASSERT_GT(draw.drawn().size(), 2u); // the cross, then the number's glyphs
  expectSegment(draw.drawn()[0], OdGePoint3d(-0.5, 2, 0), OdGePoint3d(2.5, 2, 0));
  expectSegment(draw.drawn()[1], OdGePoint3d(1, 1, 0), OdGePoint3d(1, 3, 0));
  // The number is drawn below the origin for the default (left top)
  // justification: nothing of it above the origin's line.
  for (std::size_t i = 2; i < draw.drawn().size(); ++i)
    for (const OdGePoint3d& p : draw.drawn()[i].points)
      EXPECT_LE(p.y, 2.0 + 1e-9);

  // Turned a quarter: the cross turns with the node.
  ASSERT_EQ(eOk, n->setRotationAngle(1.5707963267948966));
  dgntest::RecordingDraw turned;
  ASSERT_TRUE(mark(*n, turned));
  expectSegment(turned.drawn()[0], OdGePoint3d(1, 0.5, 0), OdGePoint3d(1, 3.5, 0));
}

TEST_F(TextNodeMark, HiddenByTheDrawFlagAndMissingWithoutADatabase)
{
  OdSmartPtr<OdDgTextNode2d> n = node(7);
  ASSERT_EQ(eOk, n->setNodeDrawFlag(true));
  EXPECT_TRUE(n->getNodeDrawFlag());
  dgntest::RecordingDraw hidden;
  EXPECT_FALSE(mark(*n, hidden));
  EXPECT_TRUE(hidden.drawn().empty());

  OdSmartPtr<OdDgTextNode2d> loose = dgtext::elementOf<OdDgTextNode2d>(7, dgtext::nodeFields(7));
  dgntest::RecordingDraw none;
  EXPECT_FALSE(mark(*loose, none));
  EXPECT_TRUE(none.drawn().empty());
}

// A drawing that carries neither drawing data nor a DGN view shows the
// mark, as a view that says nothing does.
TEST_F(TextNodeMark, DrawingWithNeitherDataNorAViewDrawsTheMark)
{
  OdSmartPtr<OdDgTextNode2d> n = node(3);
  dgntest::RecordingDraw draw;
  EXPECT_TRUE(n->worldDraw(&draw));
  ASSERT_GE(draw.drawn().size(), 3u);
  expectSegment(draw.drawn()[0], OdGePoint3d(-0.5, 2, 0), OdGePoint3d(2.5, 2, 0));
  EXPECT_EQ("polyline", draw.drawn()[1].kind);
}

namespace
{
// A drawing whose traits carry the display switches of the drawing data.
class SwitchedDraw : public dgntest::RecordingDraw
{
public:
  explicit SwitchedDraw(OdUInt32 flags)
  {
    m_aux->setFlags(flags);
    m_traits.setAuxData(m_aux.get());
  }
  OdGiSubEntityTraits& subEntityTraits() const override { return m_traits; }

private:
  struct Traits : OdGiDummySubEntityTraits
  {
    void setAuxData(OdGiAuxiliaryData* data) override { aux = data; }
    OdGiAuxiliaryData* auxData() const override { return aux.get(); }
    OdSmartPtr<OdGiAuxiliaryData> aux;
  };
  OdGiAuxDataForDgDatabasePtr m_aux = OdRxObjectImpl<OdGiAuxDataForDgDatabase>::createObject();
  mutable Traits m_traits;

public:
  OdGiAuxDataForDgDatabase& aux() { return *m_aux; }
};

// The height of what a drawing drew: its texts' character height when it
// drew texts, else the height of the box of its strokes.
double drawnHeight(const dgntest::RecordingDraw& draw)
{
  double textHeight = 0.0;
  OdGeExtents3d strokes;
  for (const dgntest::DrawnPrimitive& p : draw.drawn())
  {
    if (p.kind == "text")
      textHeight = std::max(textHeight, p.height);
    for (const OdGePoint3d& q : p.points)
      strokes.addPoint(q);
  }
  if (textHeight > 0.0)
    return textHeight;
  return strokes.isValidExtents() ? strokes.maxPoint().y - strokes.minPoint().y : 0.0;
}
} // namespace

// The drawing data's display flag 5 switches the mark on and off, whatever
// view is drawn; the children are drawn either way.
TEST_F(TextNodeMark, TheDrawingsDisplaySwitchDecidesTheMark)
{
  OdSmartPtr<OdDgTextNode2d> n = node(9);
  OdSmartPtr<OdDgText2d> t = OdDgText2d::cast(n->addNewChild(OdDgText2d::desc()).get());
  ASSERT_FALSE(t.isNull());
  t->setOpenMode(kDgForWrite);
  ASSERT_EQ(eOk, t->setText(L"T"));
  dgntest::RecordingDraw childOnly;
  ASSERT_TRUE(t->worldDraw(&childOnly));
  const std::size_t child = childOnly.drawn().size();

  const struct
  {
    OdUInt32 flags;
    bool mark;
  } cases[] = {{0x20, true}, {0x0, false}, {0xFFFFFFDF, false}, {0x21, true}};
  for (const auto& c : cases)
  {
    SCOPED_TRACE(c.flags);
    SwitchedDraw draw(c.flags);
    ASSERT_TRUE(n->worldDraw(&draw));
    if (!c.mark)
    {
      EXPECT_EQ(child, draw.drawn().size());
      continue;
    }
    ASSERT_GT(draw.drawn().size(), child + 2);
    expectSegment(draw.drawn()[0], OdGePoint3d(-0.5, 2, 0), OdGePoint3d(2.5, 2, 0));
  }
  // Without drawing data the view decides, and without either it is on.
  OdDgViewPtr view = OdDgView::createObject();
  db->addElement(view.get(), 0);
  view->setViewFlag5(false);
  EXPECT_FALSE(OdGiAuxDataForDgDatabase::getDisplayFlag5(nullptr, view.get()));
  view->setViewFlag5(true);
  EXPECT_TRUE(OdGiAuxDataForDgDatabase::getDisplayFlag5(nullptr, view.get()));
  EXPECT_TRUE(OdGiAuxDataForDgDatabase::getDisplayFlag5(nullptr, nullptr));
}

// The mark's box: the cross of a 2D node; room for the number on both
// sides along a 3D node's x axis, and a character height across.
TEST_F(TextNodeMark, TheMarkBoxCountsInTheExtents)
{
  const struct
  {
    bool threeD;
    OdUInt32 number;
    double halfAlong; // from the origin along x
    double halfAcross;
  } cases[] = {
      {false, 123, 0.25, 1.0},  // the cross: w/2, h/2
      {true, 123, 1.5, 2.0},    // three digits of width 0.5, the height
      {true, 7, 0.5, 2.0},
  };
  for (const auto& c : cases)
  {
    SCOPED_TRACE(c.threeD);
    OdDgTextNodeRecord fields = dgtext::nodeFields(c.number, c.threeD);
    ASSERT_EQ(eOk, fields.setCharacterWidth(0.5));
    OdDgElementPtr n = c.threeD ? OdDgElementPtr(dgtext::elementOf<OdDgTextNode3d>(7, fields))
                                : OdDgElementPtr(dgtext::elementOf<OdDgTextNode2d>(7, fields));
    db->addElement(n.get(), 0);
    OdGeExtents3d ext;
    ASSERT_EQ(eOk, n->getGeomExtents(ext));
    EXPECT_NEAR(1.0 - c.halfAlong, ext.minPoint().x, 1e-9);
    EXPECT_NEAR(1.0 + c.halfAlong, ext.maxPoint().x, 1e-9);
    EXPECT_NEAR(2.0 - c.halfAcross, ext.minPoint().y, 1e-9);
    EXPECT_NEAR(2.0 + c.halfAcross, ext.maxPoint().y, 1e-9);

    // A view that hides text nodes leaves the mark out; one that shows
    // them keeps it; the world box of a 3D node always holds it.
    OdDgViewPtr view = OdDgView::createObject();
    db->addElement(view.get(), 0);
    view->setViewFlag5(false);
    OdGeExtents3d hidden;
    ASSERT_EQ(eOk, n->getGeomExtentsForView(view->elementId(), hidden));
    EXPECT_FALSE(hidden.isValidExtents());
    view->setViewFlag5(true);
    OdGeExtents3d shown;
    ASSERT_EQ(eOk, n->getGeomExtentsForView(view->elementId(), shown));
    EXPECT_NEAR(ext.maxPoint().x, shown.maxPoint().x, 1e-9);
    // A view id of another kind raises.
    OdGeExtents3d any;
    EXPECT_THROW(n->getGeomExtentsForView(n->elementId(), any), OdError);
  }
}

// The node's texts count with their boxes; a line among the children adds
// nothing.
TEST_F(TextNodeMark, TheTextsOfTheNodeCountInItsExtents)
{
  OdSmartPtr<OdDgTextNode2d> n = node(1);
  OdSmartPtr<OdDgText2d> t;
  ASSERT_NO_FATAL_FAILURE(addBoxedText(*n, t));
  OdGeExtents3d textBox;
  ASSERT_EQ(eOk, t->getGeomExtents(textBox));
  ASSERT_TRUE(textBox.isValidExtents());
  OdGeExtents3d ext;
  ASSERT_EQ(eOk, n->getGeomExtents(ext));
  EXPECT_NEAR(textBox.maxPoint().x, ext.maxPoint().x, 1e-9);
  EXPECT_NEAR(textBox.maxPoint().y, ext.maxPoint().y, 1e-9);
  EXPECT_NEAR(-0.5, ext.minPoint().x, 1e-9); // the cross
}

// Measured at a drawing scale twice the node's own, an annotative node's
// texts count twice as large about the node's justification point; the
// texts themselves stay as they are.
TEST(TextNodeAnnotation, TextsAreMeasuredAtTheDrawingsAnnotationScale)
{
  OdDgModuleScope module;
  OdDgHostAppServicesPtr services = odDgCreateHostAppServices();
  OdDgDatabasePtr db = services->createDatabase();
  db->initialize();
  OdSmartPtr<OdDgTextNode2d> n = dgtext::elementOf<OdDgTextNode2d>(7, dgtext::nodeFields(1));
  db->addElement(n.get(), 0, db->getDefaultModelId());
  n->setOpenMode(kDgForWrite);
  ASSERT_EQ(eOk, n->setAnnotationScale(2.0));
  ASSERT_TRUE(n->getAnnotationFlag());
  OdSmartPtr<OdDgText2d> t;
  ASSERT_NO_FATAL_FAILURE(addBoxedText(*n, t));
  t->setOpenMode(kDgForRead);
  OdGeExtents3d textBox;
  ASSERT_EQ(eOk, t->getGeomExtents(textBox));
  const OdDgByteArray textBefore = t->recordBytes();

  const struct
  {
    double drawing;
    double factor;
  } cases[] = {{2.0, 1.0}, {4.0, 2.0}, {1.0, 0.5}};
  for (const auto& c : cases)
  {
    SCOPED_TRACE(c.drawing);
    OdGiAuxDataForDgDatabasePtr aux = OdRxObjectImpl<OdGiAuxDataForDgDatabase>::createObject();
    aux->setScale(c.drawing);
    db->setAuxData(aux.get());
    std::shared_ptr<const OdDgTextTables> tables = odDgTextTablesOf(db.get());
    const OdGePoint3d p =
        getJustificationPoint(n->textNodeRecord(), {&t->textRecord()}, tables->environment(nullptr));
    OdGeExtents3d ext;
    ASSERT_EQ(eOk, n->getGeomExtents(ext));
    const OdGePoint3d expected = p + (textBox.maxPoint() - p) * c.factor;
    EXPECT_NEAR(expected.x, ext.maxPoint().x, 1e-6);
    EXPECT_NEAR(expected.y, ext.maxPoint().y, 1e-6);
    EXPECT_EQ(textBefore, t->recordBytes());
  }
  db->setAuxData(nullptr);
}

// Drawn at a drawing scale other than its own, an annotative node's text
// (annotative itself, as the texts of such nodes are) is drawn by the
// drawing's scale over the node's once: the node's scaling holds its
// texts, which do not scale their characters again.
TEST(TextNodeAnnotation, TextsAreDrawnOnceScaledAtTheDrawingsAnnotationScale)
{
  OdDgModuleScope module;
  OdDgHostAppServicesPtr services = odDgCreateHostAppServices();
  OdDgDatabasePtr db = services->createDatabase();
  db->initialize();
  OdSmartPtr<OdDgTextNode2d> n = dgtext::elementOf<OdDgTextNode2d>(7, dgtext::nodeFields(1));
  db->addElement(n.get(), 0, db->getDefaultModelId());
  n->setOpenMode(kDgForWrite);
  ASSERT_EQ(eOk, n->setAnnotationScale(2.0));
  OdSmartPtr<OdDgText2d> t;
  ASSERT_NO_FATAL_FAILURE(addBoxedText(*n, t));
  ASSERT_EQ(eOk, t->setAnnotationScale(2.0));
  ASSERT_TRUE(t->hasAnnotationScale());
  t->setOpenMode(kDgForRead);

  const auto heightAt = [&](double scale) {
    SwitchedDraw draw(0); // no node mark: only the text is drawn
    draw.aux().setScale(scale);
    EXPECT_TRUE(n->worldDraw(&draw));
    return drawnHeight(draw);
  };
  const double own = heightAt(2.0);
  ASSERT_GT(own, 0.0);
  const struct
  {
    double drawing;
    double factor;
  } cases[] = {{4.0, 2.0}, {1.0, 0.5}, {6.0, 3.0}};
  for (const auto& c : cases)
  {
    SCOPED_TRACE(c.drawing);
    EXPECT_NEAR(own * c.factor, heightAt(c.drawing), 1e-6 * own);
  }
  // Drawn alone, the text scales itself by its own scale.
  SwitchedDraw alone(0);
  alone.aux().setScale(4.0);
  EXPECT_TRUE(t->worldDraw(&alone));
  EXPECT_NEAR(own * 2.0, drawnHeight(alone), 1e-6 * own);
}

// A node explodes into copies of its live graphic children, in child order
// and outside the database; an erased text and a child that is no graphic
// element are left out, and the mark is no part of the result.
TEST_F(TextNodeMark, ExplodesIntoCopiesOfItsLiveGraphicChildren)
{
  OdSmartPtr<OdDgTextNode2d> n = node(5);
  const wchar_t* strings[] = {L"first", L"gone", L"second"};
  std::vector<OdDgElementId> texts;
  for (const wchar_t* s : strings)
  {
    OdSmartPtr<OdDgText2d> t = OdDgText2d::cast(n->addNewChild(OdDgText2d::desc()).get());
    ASSERT_FALSE(t.isNull());
    t->setOpenMode(kDgForWrite);
    ASSERT_EQ(eOk, t->setText(s));
    texts.push_back(t->elementId());
  }
  OdDgElementPtr poles = n->addNewChild(OdDgBSplinePoles2d::desc());
  ASSERT_FALSE(poles.isNull());
  OdDgElementPtr gone = texts[1].openObject();
  gone->setOpenMode(kDgForWrite);
  ASSERT_EQ(eOk, gone->erase(true));
  OdDgViewPtr view = OdDgView::createObject();
  db->addElement(view.get(), 0);
  view->setViewFlag5(true);

  OdDgObjectArray pieces;
  ASSERT_EQ(eOk, n->explode(pieces));
  ASSERT_EQ(2u, pieces.size());
  const wchar_t* expected[] = {L"first", L"second"};
  for (std::size_t i = 0; i < pieces.size(); ++i)
  {
    SCOPED_TRACE(i);
    OdDgText2d* piece = dynamic_cast<OdDgText2d*>(pieces[i].get());
    ASSERT_NE(nullptr, piece);
    EXPECT_EQ(OdString(expected[i]), piece->getText());
    EXPECT_TRUE(piece->elementId().isNull());
    EXPECT_NE(texts[2 * i].openObject().get(), piece);
  }

  // Exploding leaves the node's children as they were; a node without any
  // explodes into nothing, and says so with eOk.
  EXPECT_EQ(4u, n->childIds().size());
  OdDgObjectArray none;
  EXPECT_EQ(eOk, node(6)->explode(none));
  EXPECT_TRUE(none.empty());
}

// A transformed copy of a node moves the copy; the texts of the node it
// was made from stay where they are.
TEST_F(TextNodeMark, ATransformedCopyLeavesTheSourcesTextsInPlace)
{
  OdSmartPtr<OdDgTextNode2d> n = node(2);
  OdSmartPtr<OdDgText2d> t = OdDgText2d::cast(n->addNewChild(OdDgText2d::desc()).get());
  ASSERT_FALSE(t.isNull());
  t->setOpenMode(kDgForWrite);
  ASSERT_EQ(eOk, t->setText(L"AB"));
  ASSERT_EQ(eOk, t->setOrigin(OdGePoint3d(50, 60, 0)));
  t->setOpenMode(kDgForRead);
  const OdDgByteArray textBefore = t->recordBytes();

  OdDgElementPtr copy;
  ASSERT_EQ(eOk, n->getTransformedCopy(OdGeMatrix3d::translation(OdGeVector3d(10, 20, 0)), copy));
  ASSERT_FALSE(copy.isNull());
  const OdDgTextNode2d* moved = dynamic_cast<const OdDgTextNode2d*>(copy.get());
  ASSERT_NE(nullptr, moved);
  EXPECT_TRUE(moved->getOrigin().isEqualTo(OdGePoint3d(11, 22, 0), OdGeTol(1e-9)));
  EXPECT_TRUE(n->getOrigin().isEqualTo(OdGePoint3d(1, 2, 0), OdGeTol(1e-9)));
  EXPECT_TRUE(t->getOrigin().isEqualTo(OdGePoint3d(50, 60, 0), OdGeTol(1e-9)));
  EXPECT_EQ(textBefore, t->recordBytes());

  // The node itself still moves its texts with it.
  ASSERT_EQ(eOk, n->transformBy(OdGeMatrix3d::translation(OdGeVector3d(1, 1, 0))));
  EXPECT_TRUE(t->getOrigin().isEqualTo(OdGePoint3d(51, 61, 0), OdGeTol(1e-9)));
}

// A node's annotation scale moves its texts about its justification point
// (the upper-left of their origins for a left-top node) by the new scale
// over the old, and hands the scale to every text.
TEST_F(TextNodeMark, TheAnnotationScaleMovesAndScalesTheTexts)
{
  OdSmartPtr<OdDgTextNode2d> n = node(4);
  ASSERT_EQ(0, n->getJustification());
  const OdGePoint3d origins[] = {OdGePoint3d(10, 20, 0), OdGePoint3d(12, 14, 0)};
  std::vector<OdSmartPtr<OdDgText2d>> texts;
  for (const OdGePoint3d& o : origins)
  {
    OdSmartPtr<OdDgText2d> t = OdDgText2d::cast(n->addNewChild(OdDgText2d::desc()).get());
    ASSERT_FALSE(t.isNull());
    t->setOpenMode(kDgForWrite);
    ASSERT_EQ(eOk, t->setText(L"X"));
    ASSERT_EQ(eOk, t->setOrigin(o));
    ASSERT_EQ(eOk, t->setJustification(7));
    t->setOpenMode(kDgForRead);
    texts.push_back(t);
  }
  const struct
  {
    double scale;
    OdGePoint3d first, second;
    OdUInt16 justification;
  } steps[] = {
      {2.0, OdGePoint3d(10, 20, 0), OdGePoint3d(14, 8, 0), 0},  // about (10, 20), twice as far
      {2.0, OdGePoint3d(10, 20, 0), OdGePoint3d(14, 8, 0), 0},  // the same scale moves nothing
      {1.0, OdGePoint3d(10, 20, 0), OdGePoint3d(12, 14, 0), 0}, // and back
  };
  for (const auto& s : steps)
  {
    SCOPED_TRACE(s.scale);
    ASSERT_EQ(eOk, n->setAnnotationScale(s.scale));
    EXPECT_NEAR(s.scale, n->getAnnotationScale(), 1e-12);
    EXPECT_TRUE(texts[0]->getOrigin().isEqualTo(s.first, OdGeTol(1e-9)));
    EXPECT_TRUE(texts[1]->getOrigin().isEqualTo(s.second, OdGeTol(1e-9)))
        << texts[1]->getOrigin().x << "," << texts[1]->getOrigin().y;
    for (const OdSmartPtr<OdDgText2d>& t : texts)
    {
      EXPECT_NEAR(s.scale, t->getAnnotationScale(), 1e-12);
      EXPECT_EQ(s.justification, t->getJustification());
      EXPECT_EQ(kDgForRead, t->openMode());
    }
  }
  // Not open for write: refused before anything changes.
  n->setOpenMode(kDgForRead);
  EXPECT_THROW(n->setAnnotationScale(3.0), OdError);
  EXPECT_NEAR(1.0, n->getAnnotationScale(), 1e-12);
  EXPECT_NEAR(1.0, texts[0]->getAnnotationScale(), 1e-12);

  // Switched off, an annotative node goes back to scale 1 with its texts
  // and stays off; switched on outside a model, only the flag changes.
  n->setOpenMode(kDgForWrite);
  ASSERT_EQ(eOk, n->setAnnotationScale(2.0));
  ASSERT_TRUE(n->getAnnotationFlag());
  ASSERT_EQ(eOk, n->setAnnotationFlag(false));
  EXPECT_FALSE(n->getAnnotationFlag());
  EXPECT_NEAR(1.0, n->getAnnotationScale(), 1e-12);
  EXPECT_TRUE(texts[1]->getOrigin().isEqualTo(origins[1], OdGeTol(1e-9)));
  EXPECT_NEAR(1.0, texts[1]->getAnnotationScale(), 1e-12);
  ASSERT_EQ(eOk, n->setAnnotationFlag(true));
  EXPECT_TRUE(n->getAnnotationFlag());
  EXPECT_NEAR(1.0, n->getAnnotationScale(), 1e-12);
  EXPECT_TRUE(texts[1]->getOrigin().isEqualTo(origins[1], OdGeTol(1e-9)));
}

// Copying a node into another takes the source's fields and draw flag and
// copies of its live texts, in their order; the target's former texts
// stay listed, erased, and the source keeps its own.
TEST_F(TextNodeMark, CopyingANodeCopiesItsTextsAndErasesTheFormerOnes)
{
  OdSmartPtr<OdDgTextNode2d> source = node(11);
  ASSERT_EQ(eOk, source->setNodeDrawFlag(true));
  std::vector<OdDgElementId> sourceTexts;
  for (const wchar_t* s : {L"one", L"gone", L"two"})
  {
    OdSmartPtr<OdDgText2d> t = OdDgText2d::cast(source->addNewChild(OdDgText2d::desc()).get());
    ASSERT_FALSE(t.isNull());
    t->setOpenMode(kDgForWrite);
    ASSERT_EQ(eOk, t->setText(s));
    sourceTexts.push_back(t->elementId());
  }
  OdDgElementPtr gone = sourceTexts[1].openObject();
  gone->setOpenMode(kDgForWrite);
  ASSERT_EQ(eOk, gone->erase(true));

  OdSmartPtr<OdDgTextNode2d> target = node(12);
  OdDgElementPtr old = target->addNewChild(OdDgText2d::desc());
  ASSERT_FALSE(old.isNull());
  const OdDgElementId oldId = old->elementId();

  target->copyFrom(source.get());
  EXPECT_EQ(11u, target->getTextNodeNumber());
  EXPECT_TRUE(target->getNodeDrawFlag());
  ASSERT_EQ(3u, target->childIds().size());
  EXPECT_EQ(oldId, target->childIds()[0]);
  EXPECT_TRUE(oldId.isErased());
  const wchar_t* expected[] = {L"one", L"two"};
  for (std::size_t i = 0; i < 2; ++i)
  {
    SCOPED_TRACE(i);
    const OdDgElementId id = target->childIds()[i + 1];
    EXPECT_NE(sourceTexts[2 * i], id);
    OdDgElementPtr copy = id.openObject();
    const OdDgText2d* text = dynamic_cast<const OdDgText2d*>(copy.get());
    ASSERT_NE(nullptr, text);
    EXPECT_EQ(OdString(expected[i]), text->getText());
    EXPECT_EQ(target->elementId(), text->ownerId());
  }
  // The source is as it was.
  EXPECT_EQ(3u, source->childIds().size());
  EXPECT_FALSE(sourceTexts[0].isErased());
  EXPECT_EQ(source->elementId(), sourceTexts[2].openObject()->ownerId());

  // Only a node of the same dimension can be copied in.
  OdSmartPtr<OdDgTextNode3d> other = dgtext::elementOf<OdDgTextNode3d>(7, dgtext::nodeFields(1, true));
  EXPECT_THROW(target->copyFrom(other.get()), OdError);
  OdSmartPtr<OdDgText2d> text = dgtext::text2d(L"x");
  EXPECT_THROW(target->copyFrom(text.get()), OdError);
  EXPECT_EQ(11u, target->getTextNodeNumber());
}

TEST_F(TextNodeMark, BoxPointsHoldTheTextsInTheNodesFrame)
{
  OdSmartPtr<OdDgTextNode2d> n = node(5);
  const OdGePoint3d origin = n->getOrigin();

  // No texts: the empty box, its corners at +-1e20; the points a caller
  // had stay in front, the origin fills the rest.
  OdGePoint2dArray none;
  none.push_back(OdGePoint2d(7, 7));
  n->getBoxPoints(none);
  ASSERT_EQ(5u, none.size());
  const double far[4][2] = {{1e20, 1e20}, {1e20, -1e20}, {-1e20, -1e20}, {-1e20, 1e20}};
  for (int i = 0; i < 4; ++i)
  {
    EXPECT_NEAR(far[i][0], none[i].x, 1e8) << i;
    EXPECT_NEAR(far[i][1], none[i].y, 1e8) << i;
  }
  EXPECT_TRUE(none[4].isEqualTo(OdGePoint2d(origin.x, origin.y)));

  const double r = 0.5235987755982988; // 30 degrees
  ASSERT_EQ(eOk, n->setRotationAngle(r));
  const OdGeVector3d x(std::cos(r), std::sin(r), 0), y(-std::sin(r), std::cos(r), 0);
  struct Placed
  {
    const wchar_t* text;
    OdGePoint3d at;
  } placed[] = {{L"one", OdGePoint3d(1, 2, 0)}, {L"three words", OdGePoint3d(-4, 9, 0)}, {L"x", OdGePoint3d(6, -3, 0)}};
  std::vector<OdGePoint3d> textCorners;
  std::shared_ptr<const OdDgTextTables> tables = odDgTextTablesOf(db.get());
  for (const Placed& p : placed)
  {
    OdSmartPtr<OdDgText2d> t = OdDgText2d::cast(n->addNewChild(OdDgText2d::desc()).get());
    ASSERT_FALSE(t.isNull());
    t->setOpenMode(kDgForWrite);
    ASSERT_EQ(eOk, t->setText(p.text));
    ASSERT_EQ(eOk, t->setOrigin(p.at));
    OdGePoint3d c[4];
    odDgTextBoxPoints(t->textRecord(), tables->environment(nullptr), c);
    textCorners.insert(textCorners.end(), c, c + 4);
  }
  OdGePoint2dArray box;
  n->getBoxPoints(box);
  ASSERT_EQ(4u, box.size());
  auto local = [&](const OdGePoint2d& p) {
    const OdGeVector3d rel = OdGePoint3d(p.x, p.y, 0) - origin;
    return OdGePoint2d(rel.dotProduct(x), rel.dotProduct(y));
  };
  // In the node's frame: lower left, upper left, upper right, lower right.
  const OdGePoint2d ll = local(box[0]), ul = local(box[1]), ur = local(box[2]), lr = local(box[3]);
  EXPECT_NEAR(ll.x, ul.x, 1e-9);
  EXPECT_NEAR(ur.x, lr.x, 1e-9);
  EXPECT_NEAR(ll.y, lr.y, 1e-9);
  EXPECT_NEAR(ul.y, ur.y, 1e-9);
  ASSERT_LT(ll.x, ur.x);
  ASSERT_LT(ll.y, ur.y);
  // Every corner of every text lies inside, and each side touches one.
  bool touches[4] = {false, false, false, false};
  for (const OdGePoint3d& c : textCorners)
  {
    const OdGePoint2d p = local(OdGePoint2d(c.x, c.y));
    EXPECT_GE(p.x, ll.x - 1e-9);
    EXPECT_LE(p.x, ur.x + 1e-9);
    EXPECT_GE(p.y, ll.y - 1e-9);
    EXPECT_LE(p.y, ur.y + 1e-9);
    touches[0] = touches[0] || std::fabs(p.x - ll.x) <= 1e-9;
    touches[1] = touches[1] || std::fabs(p.x - ur.x) <= 1e-9;
    touches[2] = touches[2] || std::fabs(p.y - ll.y) <= 1e-9;
    touches[3] = touches[3] || std::fabs(p.y - ur.y) <= 1e-9;
  }
  for (bool t : touches)
    EXPECT_TRUE(t);
}

// The drawing data's display flag 6 shows the underscores of enter-data
// fields; without data the view decides, and without either they show.
TEST_F(TextNodeMark, TheDrawingsDisplaySwitchDecidesTheFieldUnderscores)
{
  OdDgTextRecord fields = dgtext::textFields(L"ABC");
  OdDgTextEditField field;
  field.startPosition = 1;
  field.length = 3;
  ASSERT_EQ(eOk, fields.addEnterDataField(field));
  OdSmartPtr<OdDgText2d> withField = dgtext::elementOf<OdDgText2d>(17, fields);
  OdSmartPtr<OdDgText2d> plain = dgtext::text2d(L"ABC");
  db->addElement(withField.get(), 0);
  db->addElement(plain.get(), 0);
  ASSERT_EQ(1u, withField->getEnterDataFieldCount());

  SwitchedDraw without(0x40);
  ASSERT_TRUE(plain->worldDraw(&without));
  const std::size_t glyphs = without.drawn().size();
  const struct
  {
    OdUInt32 flags;
    std::size_t dashes;
  } cases[] = {{0x40, 3}, {0x0, 0}, {0xFFFFFFBF, 0}, {0x41, 3}};
  for (const auto& c : cases)
  {
    SCOPED_TRACE(c.flags);
    SwitchedDraw draw(c.flags);
    ASSERT_TRUE(withField->worldDraw(&draw));
    ASSERT_EQ(glyphs + c.dashes, draw.drawn().size());
    for (std::size_t i = glyphs; i < draw.drawn().size(); ++i)
      EXPECT_NEAR(2.0 - 0.3, draw.drawn()[i].points[0].y, 1e-9); // a tenth of the height below
  }
  dgntest::RecordingDraw noData;
  ASSERT_TRUE(withField->worldDraw(&noData));
  EXPECT_EQ(glyphs + 3, noData.drawn().size());

  OdDgViewPtr view = OdDgView::createObject();
  db->addElement(view.get(), 0);
  view->setViewFlag6(false);
  EXPECT_FALSE(OdGiAuxDataForDgDatabase::getDisplayFlag6(nullptr, view.get()));
  view->setViewFlag6(true);
  EXPECT_TRUE(OdGiAuxDataForDgDatabase::getDisplayFlag6(nullptr, view.get()));
  EXPECT_TRUE(OdGiAuxDataForDgDatabase::getDisplayFlag6(nullptr, nullptr));
}
