// The explode collectors: the pieces an explode makes know the database of
// the element they come from; strings drawn become text elements; a text
// explodes into its glyphs; a body's cell into its wires; a dimension's
// texts gather in the text nodes its drawing opens.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <functional>
#include <string>

#include "database/DgDatabase.h"
#include "elements/DgElement.h"
#include "cells/DgCellHeaderElements.h"
#include "geometry/DgExplodeCollector.h"
#include "database/DgHostAppServices.h"
#include "geometry/DgLinearElements.h"
#include "module/DgModule.h"
#include "elements/DgOwnRecordElements.h"
#include "text/DgTextElements.h"
#include "levels/DgColorBookElement.h"
#include "dimensions/DgDimension.h"
#include "linestyles/DgTableRecordClasses.h"
#include "text/DgTextTableClasses.h"
#include "OdError.h"
#include "OdGeMatrix3d.h"
#include "OdGeQuaternion.h"
#include "OdRxObjectImpl.h"

namespace
{
template <class F> int errorOf(F f)
{
  try
  {
    f();
  }
  catch (const OdError& e)
  {
    return e.code();
  }
  return -1;
}

// An element whose drawing the test decides.
template <class Base> class DrawnAs : public Base
{
public:
  std::function<void(OdGiWorldDraw*)> drawing;
  bool subWorldDraw(OdGiWorldDraw* wd) const override
  {
    if (drawing)
      drawing(wd);
    return true;
  }
};
using Drawn3d = DrawnAs<OdDgLine3d>;
using Drawn2d = DrawnAs<OdDgLine2d>;

template <class T> OdSmartPtr<T> drawn(const std::function<void(OdGiWorldDraw*)>& f)
{
  OdSmartPtr<T> e = OdRxObjectImpl<T>::createObject();
  e->drawing = f;
  return e;
}

template <class T> const T* piece(const OdDgObjectArray& pieces, std::size_t i)
{
  return i < pieces.size() ? dynamic_cast<const T*>(pieces[i].get()) : nullptr;
}

bool exists(const std::string& path)
{
  if (FILE* f = std::fopen(path.c_str(), "rb"))
  {
    std::fclose(f);
    return true;
  }
  return false;
}

class ExplodeFamily : public ::testing::Test
{
protected:
  void SetUp() override
  {
    services = odDgCreateHostAppServices();
    db = services->createDatabase();
    db->initialize();
  }
  // A font entry of the database's font table.
  OdUInt32 addFont(const char* name, OdUInt32 type)
  {
    OdDgFontTablePtr table = db->getFontTable();
    OdSmartPtr<OdDgFontTableRecord> font = OdDgFontTableRecord::createObject();
    font->setName(OdString(name));
    font->setType(type);
    const OdDgElementId id = table->add(font.get());
    EXPECT_FALSE(id.isNull());
    return font->getNumber();
  }
  OdSmartPtr<OdDgLine3d> line(const OdGePoint3d& a, const OdGePoint3d& b)
  {
    OdSmartPtr<OdDgLine3d> l = OdDgLine3d::createObject();
    l->setStartPoint(a);
    l->setEndPoint(b);
    return l;
  }

  OdDgModuleScope module;
  OdDgHostAppServicesPtr services;
  OdDgDatabasePtr db;
};
} // namespace

// The pieces of an element in a database know that database without being
// in it; an element outside any database gives pieces outside any.
TEST_F(ExplodeFamily, PiecesKnowTheDatabaseOfTheElementTheyComeFrom)
{
  OdSmartPtr<OdDgShape3d> shape = OdDgShape3d::createObject();
  for (const OdGePoint3d& p : {OdGePoint3d(0, 0, 0), OdGePoint3d(4, 0, 0), OdGePoint3d(4, 3, 0), OdGePoint3d(0, 0, 0)})
    shape->addVertex(p);
  db->addElement(shape.get(), 0);
  ASSERT_EQ(shape->database(), db.get());

  OdDgObjectArray pieces;
  ASSERT_EQ(shape->explode(pieces), eOk);
  ASSERT_FALSE(pieces.empty());
  for (const OdRxObjectPtr& p : pieces)
  {
    const OdDgElement* e = dynamic_cast<const OdDgElement*>(p.get());
    ASSERT_TRUE(e);
    EXPECT_TRUE(e->elementId().isNull());
    EXPECT_EQ(e->database(), db.get());
  }

  // The same shape outside a database: no database for the pieces.
  OdSmartPtr<OdDgShape3d> loose = OdDgShape3d::createObject();
  for (const OdGePoint3d& p : {OdGePoint3d(0, 0, 0), OdGePoint3d(1, 0, 0), OdGePoint3d(1, 1, 0), OdGePoint3d(0, 0, 0)})
    loose->addVertex(p);
  OdDgObjectArray loosePieces;
  ASSERT_EQ(loose->explode(loosePieces), eOk);
  ASSERT_FALSE(loosePieces.empty());
  for (const OdRxObjectPtr& p : loosePieces)
    EXPECT_EQ(static_cast<const OdDgElement*>(p.get())->database(), nullptr);

  // A resident element cannot be given another database; a piece that
  // joins a database takes that one.
  EXPECT_EQ(errorOf([&] { shape->setDatabase(nullptr); }), static_cast<int>(eAlreadyInDb));
  OdDgDatabasePtr other = services->createDatabase();
  other->initialize();
  OdDgElement* first = static_cast<OdDgElement*>(pieces[0].get());
  other->addElement(first, 0);
  EXPECT_EQ(first->database(), other.get());
  EXPECT_FALSE(first->elementId().isNull());
}

// A cell or text node that only knows a database stays outside it: the
// members it is given are held by it, not added to the database.
TEST_F(ExplodeFamily, ContainersThatOnlyKnowADatabaseKeepTheirMembersThemselves)
{
  OdSmartPtr<OdDgCellHeader3d> cell = OdDgCellHeader3d::createObject();
  cell->setDatabase(db.get());
  cell->add(line(OdGePoint3d(0, 0, 0), OdGePoint3d(2, 0, 0)).get());
  cell->add(line(OdGePoint3d(0, 0, 0), OdGePoint3d(0, 5, 0)).get());
  EXPECT_TRUE(cell->elementId().isNull());
  EXPECT_EQ(cell->members(true).size(), 2u);
  for (const OdDgElementPtr& m : cell->members(true))
    EXPECT_TRUE(m->elementId().isNull());
  OdGeExtents3d box;
  ASSERT_EQ(cell->getGeomExtents(box), eOk);
  EXPECT_NEAR(box.maxPoint().x, 2.0, 1e-9);
  EXPECT_NEAR(box.maxPoint().y, 5.0, 1e-9);

  OdSmartPtr<OdDgTextNode3d> node = OdDgTextNode3d::createObject();
  node->setDatabase(db.get());
  OdSmartPtr<OdDgText3d> t = OdDgText3d::createObject();
  t->setText(OdString(L"A"));
  node->add(t.get());
  EXPECT_TRUE(t->elementId().isNull());
  ASSERT_EQ(node->getChildren().size(), 1u);
}

// Strings drawn by an exploded element become text elements where they
// were drawn, with their size, direction, slant and the font the style
// names in the database's font table.
TEST_F(ExplodeFamily, DrawnStringsBecomeTextElements)
{
  const OdUInt32 romans = addFont("ROMANS", 2);
  const OdUInt32 arial = addFont("Arial", 4);
  ASSERT_NE(romans, arial);
  struct Case
  {
    const char* fontFile;
    const char* typeface;
    OdUInt32 font;
    double angle;   // of the direction in the XY plane
    double oblique;
    bool raw;
    const wchar_t* message;
    const wchar_t* stored;
  } cases[] = {
    {"C:\\fonts\\romans.shx", "", romans, 0.0, 0.0, false, L"AB", L"AB"},
    {"", "Arial", arial, OdHalfPI, 0.25, false, L"x", L"x"},
    {"/usr/share/arial.ttf", "", arial, 1.0, 0.0, true, L"50%%", L"50%%%%"},
    {"nosuchfont.shx", "", 0, -0.5, 0.0, false, L"q", L"q"},
  };
  for (const Case& c : cases)
  {
    SCOPED_TRACE(c.fontFile);
    for (bool threeD : {true, false})
    {
      const OdGeVector3d dir(std::cos(c.angle), std::sin(c.angle), 0.0);
      auto draw = [&](OdGiWorldDraw* wd) {
        OdGiTextStyle style;
        style.setFileName(OdString(c.fontFile));
        if (*c.typeface)
          style.setFont(OdString(c.typeface), false, false);
        style.setTextSize(2.0);
        style.setXScale(0.5);
        style.setObliquingAngle(c.oblique);
        const OdString msg(c.message);
        wd->geometry().text(OdGePoint3d(3, 4, 0), OdGeVector3d::kZAxis, dir, msg.c_str(), msg.getLength(), c.raw,
                            &style);
      };
      OdDgElementPtr e;
      if (threeD)
        e = drawn<Drawn3d>(draw).get();
      else
        e = drawn<Drawn2d>(draw).get();
      db->addElement(e.get(), 0);
      OdDgObjectArray pieces;
      ASSERT_EQ(e->explode(pieces), eOk);
      ASSERT_EQ(pieces.size(), 1u);
      const OdDgTextElement* t = piece<OdDgTextElement>(pieces, 0);
      ASSERT_TRUE(t);
      EXPECT_EQ(t->is3d(), threeD);
      EXPECT_EQ(t->getText(), OdString(c.stored));
      EXPECT_TRUE(t->getOrigin().isEqualTo(OdGePoint3d(3, 4, 0), OdGeTol(1e-9)));
      EXPECT_NEAR(t->getCharacterHeight(), 2.0, 1e-9);
      EXPECT_NEAR(t->getCharacterWidth(), 1.0, 1e-9);
      // Only a 3D text goes by the typeface when the style names no file.
      EXPECT_EQ(t->getFontEntryId(), !threeD && !*c.fontFile ? 0u : c.font);
      EXPECT_EQ(t->database(), db.get());
      EXPECT_EQ(t->getSlantFlag(), c.oblique != 0.0);
      if (c.oblique != 0.0)
      {
        EXPECT_NEAR(t->getSlantAngle(), c.oblique, 1e-9);
      }
      if (const OdDgText3d* t3 = dynamic_cast<const OdDgText3d*>(t))
      {
        // The first row of the rotation is the reading direction.
        const OdGeMatrix3d m = t3->getRotation().getMatrix();
        EXPECT_NEAR(m(0, 0), dir.x, 1e-9);
        EXPECT_NEAR(m(0, 1), dir.y, 1e-9);
        EXPECT_NEAR(m(2, 2), 1.0, 1e-9);
      }
      else
      {
        const double a = static_cast<const OdDgText2d*>(t)->getRotationAngle();
        EXPECT_NEAR(std::cos(a), dir.x, 1e-9);
        EXPECT_NEAR(std::sin(a), dir.y, 1e-9);
      }
    }
  }
}

// An empty string is no text.
TEST_F(ExplodeFamily, EmptyStringsMakeNoPieces)
{
  OdSmartPtr<Drawn3d> e = drawn<Drawn3d>([](OdGiWorldDraw* wd) {
    OdGiTextStyle style;
    style.setTextSize(1.0);
    wd->geometry().text(OdGePoint3d(), OdGeVector3d::kZAxis, OdGeVector3d::kXAxis, L"", 0, false, &style);
  });
  OdDgObjectArray pieces;
  EXPECT_EQ(e->explode(pieces), eCannotExplodeEntity);
  EXPECT_TRUE(pieces.empty());
}

// The text collector makes glyphs of filled faces: one loop is a filled
// shape, a loop with holes a filled cell of shapes, the holes flagged.
TEST_F(ExplodeFamily, FilledGlyphsBecomeFilledShapesAndCells)
{
  const OdGePoint3d v[8] = {{0, 0, 0}, {4, 0, 0}, {4, 4, 0}, {0, 4, 0}, {1, 1, 0}, {1, 3, 0}, {3, 3, 0}, {3, 1, 0}};
  const OdInt32 letterO[] = {4, 0, 1, 2, 3, -4, 4, 5, 6, 7};
  const OdInt32 letterL[] = {4, 0, 1, 2, 3};
  const OdInt32 broken[] = {4, 0, 1, 2, 9};
  struct Case
  {
    const OdInt32* faces;
    OdInt32 size;
    bool threeD;
    std::size_t shapes; // 0: nothing at all
    bool cell;
  } cases[] = {
    {letterO, 10, true, 2, true},
    {letterO, 10, false, 2, true},
    {letterL, 5, true, 1, false},
    {letterL, 5, false, 1, false},
    {broken, 5, true, 0, false},
  };
  for (const Case& c : cases)
  {
    auto draw = [&](OdGiWorldDraw* wd) {
      wd->subEntityTraits().setColor(5);
      wd->geometry().shell(8, v, c.size, c.faces);
    };
    OdDgElementPtr e;
    if (c.threeD)
      e = drawn<Drawn3d>(draw).get();
    else
      e = drawn<Drawn2d>(draw).get();
    OdDgObjectArray pieces;
    OdStaticRxObject<OdGiDrawDgnTextForExplodeGeometry> collector;
    const OdResult r = collector.explodeElement(*e, pieces);
    if (!c.shapes)
    {
      EXPECT_EQ(r, eCannotExplodeEntity);
      EXPECT_TRUE(pieces.empty());
      continue;
    }
    ASSERT_EQ(r, eOk);
    ASSERT_EQ(pieces.size(), 1u);
    std::vector<OdDgElementPtr> shapes;
    if (c.cell)
    {
      const OdDgCellHeaderElement* cell = piece<OdDgCellHeaderElement>(pieces, 0);
      ASSERT_TRUE(cell);
      EXPECT_EQ(cell->is3d(), c.threeD);
      EXPECT_EQ(cell->getFillColor(), 5u);
      shapes = cell->members(true);
    }
    else
      shapes.push_back(OdDgElementPtr(static_cast<OdDgElement*>(pieces[0].get())));
    ASSERT_EQ(shapes.size(), c.shapes);
    for (std::size_t i = 0; i < shapes.size(); ++i)
    {
      EXPECT_EQ(shapes[i]->getElementType(), 6);
      EXPECT_EQ(shapes[i]->getFillColor(), 5u);
      bool hole = false;
      if (const OdDgShape3d* s3 = dynamic_cast<const OdDgShape3d*>(shapes[i].get()))
        hole = s3->getHoleFlag();
      else if (const OdDgShape2d* s2 = dynamic_cast<const OdDgShape2d*>(shapes[i].get()))
        hole = s2->getHoleFlag();
      else
        ADD_FAILURE() << "not a shape of the piece's dimension";
      EXPECT_EQ(hole, i == 1);
    }
  }
}

// Through the text collector a string becomes its glyphs (outlines of a
// filled font: filled shapes, and filled cells where a glyph has holes),
// never a text; through the plain collector it is one text element.
TEST_F(ExplodeFamily, TheTextCollectorDrawsStringsAsGlyphs)
{
  OdGiTextStyle style;
  style.setTextSize(1.0);
  style.setFont(OdString(L"DejaVu Sans"), false, false);
  style.loadStyleRec(nullptr);
  if (style.getFont().isNull())
    GTEST_SKIP() << "no outline font on this machine";
  OdSmartPtr<Drawn3d> e = drawn<Drawn3d>([&](OdGiWorldDraw* wd) {
    wd->geometry().text(OdGePoint3d(), OdGeVector3d::kZAxis, OdGeVector3d::kXAxis, L"lO", 2, false, &style);
  });
  OdDgObjectArray glyphs;
  OdStaticRxObject<OdGiDrawDgnTextForExplodeGeometry> text;
  ASSERT_EQ(text.explodeElement(*e, glyphs), eOk);
  ASSERT_EQ(glyphs.size(), 2u);
  // "l" is one loop, "O" a loop with a hole.
  const OdDgShape3d* l = piece<OdDgShape3d>(glyphs, 0);
  ASSERT_TRUE(l);
  EXPECT_TRUE(l->hasFill());
  const OdDgCellHeader3d* o = piece<OdDgCellHeader3d>(glyphs, 1);
  ASSERT_TRUE(o);
  EXPECT_EQ(o->members(true).size(), 2u);
  OdDgObjectArray plain;
  OdStaticRxObject<OdGiDrawDgnElementForExplodeGeometry> geometry;
  ASSERT_EQ(geometry.explodeElement(*e, plain), eOk);
  ASSERT_EQ(plain.size(), 1u);
  EXPECT_TRUE(piece<OdDgText3d>(plain, 0));
}

// A text element of a database explodes into its glyphs, which know the
// database; the text's colour fills them.
TEST_F(ExplodeFamily, TextElementsExplodeIntoTheirGlyphs)
{
  OdGiTextStyle probe;
  probe.setFont(OdString(L"DejaVu Sans"), false, false);
  probe.loadStyleRec(nullptr);
  if (probe.getFont().isNull())
    GTEST_SKIP() << "no outline font on this machine";
  const OdUInt32 font = addFont("DejaVu Sans", 4);
  for (bool threeD : {true, false})
  {
    SCOPED_TRACE(threeD);
    OdDgElementPtr e;
    if (threeD)
      e = OdDgText3d::createObject().get();
    else
      e = OdDgText2d::createObject().get();
    db->addElement(e.get(), 0);
    OdDgTextElement* t = static_cast<OdDgTextElement*>(e.get());
    ASSERT_EQ(t->setFontEntryId(font), eOk);
    ASSERT_EQ(t->getFontEntryId(), font);
    t->setText(OdString(L"lO"));
    t->setCharacterHeight(2.0);
    t->setCharacterWidth(2.0);
    t->setColorIndex(4u);
    OdDgObjectArray pieces;
    ASSERT_EQ(e->explode(pieces), eOk);
    ASSERT_EQ(pieces.size(), 2u);
    const OdDgElement* l = piece<OdDgElement>(pieces, 0);
    const OdDgCellHeaderElement* o = piece<OdDgCellHeaderElement>(pieces, 1);
    ASSERT_TRUE(l && o);
    EXPECT_EQ(l->getElementType(), 6);
    EXPECT_EQ(l->is3d(), threeD);
    EXPECT_EQ(o->is3d(), threeD);
    EXPECT_EQ(o->members(true).size(), 2u);
    for (const OdRxObjectPtr& p : pieces)
    {
      const OdDgElement* g = static_cast<const OdDgElement*>(p.get());
      EXPECT_TRUE(g->elementId().isNull());
      EXPECT_EQ(g->database(), db.get());
      EXPECT_EQ(g->getColorIndex(), 4u);
      EXPECT_EQ(g->getFillColor(), 4u);
    }
  }
}

// The B-rep collector draws as for a shaded view and draws nested cells
// through; the plain collector draws for an explode and copies them whole.
TEST_F(ExplodeFamily, TheBRepCollectorDrawsShadedAndWalksIntoNestedCells)
{
  OdGiRegenType seen = kOdGiForExtents;
  OdSmartPtr<Drawn3d> probe = drawn<Drawn3d>([&](OdGiWorldDraw* wd) {
    seen = wd->regenType();
    const OdGePoint3d p[2] = {{0, 0, 0}, {1, 0, 0}};
    wd->geometry().polyline(2, p);
  });
  OdDgObjectArray pieces;
  OdStaticRxObject<OdGiDrawBrepDgnElementForExplodeGeometry> brep;
  ASSERT_EQ(brep.explodeElement(*probe, pieces), eOk);
  EXPECT_EQ(seen, kOdGiHideOrShadeCommand);
  OdStaticRxObject<OdGiDrawDgnElementForExplodeGeometry> plain;
  ASSERT_EQ(plain.explodeElement(*probe, pieces), eOk);
  EXPECT_EQ(seen, kOdGiForExplode);

  OdSmartPtr<OdDgCellHeader3d> inner = OdDgCellHeader3d::createObject();
  inner->add(line(OdGePoint3d(0, 0, 0), OdGePoint3d(1, 0, 0)).get());
  inner->add(line(OdGePoint3d(0, 0, 0), OdGePoint3d(0, 1, 0)).get());
  OdSmartPtr<Drawn3d> outer = drawn<Drawn3d>([&](OdGiWorldDraw* wd) { wd->geometry().draw(inner.get()); });
  OdDgObjectArray wires, whole;
  OdStaticRxObject<OdGiDrawBrepDgnElementForExplodeGeometry> brep2;
  ASSERT_EQ(brep2.explodeElement(*outer, wires), eOk);
  ASSERT_EQ(wires.size(), 2u);
  EXPECT_TRUE(piece<OdDgLine3d>(wires, 0));
  EXPECT_TRUE(piece<OdDgLine3d>(wires, 1));
  OdStaticRxObject<OdGiDrawDgnElementForExplodeGeometry> plain2;
  ASSERT_EQ(plain2.explodeElement(*outer, whole), eOk);
  ASSERT_EQ(whole.size(), 1u);
  EXPECT_TRUE(piece<OdDgCellHeader3d>(whole, 0));
}

// The dimension collector gathers the texts drawn while a text node is
// open into that node; the node joins the pieces when handed over.
TEST_F(ExplodeFamily, TheDimensionCollectorGathersTextsInTheOpenTextNode)
{
  auto text = [](OdGiWorldDraw* wd, const wchar_t* s, double x) {
    OdGiTextStyle style;
    style.setTextSize(1.0);
    const OdString msg(s);
    wd->geometry().text(OdGePoint3d(x, 0, 0), OdGeVector3d::kZAxis, OdGeVector3d::kXAxis, msg.c_str(),
                        msg.getLength(), false, &style);
  };
  OdSmartPtr<Drawn3d> dim = drawn<Drawn3d>([&](OdGiWorldDraw* wd) {
    OdGiDrawDimensionDgnElementForExplode* c = dynamic_cast<OdGiDrawDimensionDgnElementForExplode*>(wd);
    ASSERT_TRUE(c);
    EXPECT_EQ(errorOf([&] { c->setCurrentTextNode(OdDgElementPtr(OdDgLine3d::createObject().get())); }),
              static_cast<int>(eNotThatKindOfClass));
    OdSmartPtr<OdDgTextNode3d> node = OdDgTextNode3d::createObject();
    node->setOrigin(OdGePoint3d(5, 0, 0));
    c->setCurrentTextNode(OdDgElementPtr(node.get()));
    text(wd, L"12", 5);
    text(wd, L".5", 6);
    c->setCurrentTextNode(OdDgElementPtr());
    c->addElementByValue(OdDgElementPtr(node.get()), false);
    const OdGePoint3d p[2] = {{0, 0, 0}, {10, 0, 0}};
    wd->geometry().polyline(2, p);
    text(wd, L"free", 0);
  });
  OdDgObjectArray pieces;
  OdStaticRxObject<OdGiDrawDimensionDgnElementForExplode> collector;
  ASSERT_EQ(collector.explodeElement(*dim, pieces), eOk);
  ASSERT_EQ(pieces.size(), 3u);
  const OdDgTextNode3d* node = piece<OdDgTextNode3d>(pieces, 0);
  ASSERT_TRUE(node);
  const std::vector<OdSmartPtr<OdDgTextElement>> texts = node->getTexts();
  ASSERT_EQ(texts.size(), 2u);
  EXPECT_EQ(texts[0]->getText(), OdString(L"12"));
  EXPECT_EQ(texts[1]->getText(), OdString(L".5"));
  EXPECT_TRUE(piece<OdDgLine3d>(pieces, 1));
  const OdDgText3d* free = piece<OdDgText3d>(pieces, 2);
  ASSERT_TRUE(free);
  EXPECT_EQ(free->getText(), OdString(L"free"));
  EXPECT_TRUE(collector.currentTextNode().isNull());
}

namespace
{
// A dimension whose drawing the test decides, and which watches the marks
// its record carries while it draws.
class WatchedDimension : public OdDgDimension
{
public:
  std::function<void(OdGiWorldDraw*)> drawing;
  mutable bool markedWhileDrawn = false;
  mutable bool collectorWhileDrawn = false;
  bool subWorldDraw(OdGiWorldDraw* wd) const override
  {
    markedWhileDrawn = isBeingExploded();
    collectorWhileDrawn = dynamic_cast<OdGiDrawDimensionDgnElementForExplode*>(
                            dynamic_cast<OdGiContextForDgDatabase*>(explodeCollector())) != nullptr;
    if (drawing)
      drawing(wd);
    return true;
  }
};
} // namespace

// A dimension explodes through the dimension collector: its record says so
// only while it draws, also when the drawing fails, and the pieces know
// its database.
TEST_F(ExplodeFamily, DimensionsExplodeThroughTheDimensionCollector)
{
  // A bare dimension has no fields a database could take: it is only
  // given the database, as pieces are.
  OdSmartPtr<WatchedDimension> dim = OdRxObjectImpl<WatchedDimension>::createObject();
  dim->setDatabase(db.get());
  dim->drawing = [](OdGiWorldDraw* wd) {
    const OdGePoint3d p[3] = {{0, 0, 0}, {10, 0, 0}, {10, 2, 0}};
    wd->geometry().polyline(3, p);
  };
  OdDgObjectArray pieces;
  // A copy made while the dimension is drawn is not being exploded.
  OdSmartPtr<WatchedDimension> copy = OdRxObjectImpl<WatchedDimension>::createObject();
  bool copyMarked = true;
  const auto draw = dim->drawing;
  dim->drawing = [&](OdGiWorldDraw* wd) {
    copy->copyRecordFrom(*dim);
    copyMarked = copy->isBeingExploded() || copy->explodeCollector();
    draw(wd);
  };
  ASSERT_EQ(dim->explode(pieces), eOk);
  EXPECT_FALSE(copyMarked);
  EXPECT_TRUE(dim->markedWhileDrawn);
  EXPECT_TRUE(dim->collectorWhileDrawn);
  EXPECT_FALSE(dim->isBeingExploded());
  EXPECT_EQ(dim->explodeCollector(), nullptr);
  ASSERT_EQ(pieces.size(), 1u);
  EXPECT_EQ(static_cast<const OdDgElement*>(pieces[0].get())->database(), db.get());

  // A drawing that throws explodes into nothing; the marks are gone.
  dim->drawing = [](OdGiWorldDraw*) { throw OdError(eInvalidInput); };
  OdDgObjectArray none;
  EXPECT_EQ(dim->explode(none), eCannotExplodeEntity);
  EXPECT_TRUE(none.empty());
  EXPECT_FALSE(dim->isBeingExploded());
  EXPECT_EQ(dim->explodeCollector(), nullptr);
}

// Every element of the real drawings that explodes hands back pieces
// outside any database that know the drawing's database; texts come back
// as glyph pieces, never as texts.
TEST_F(ExplodeFamily, PiecesOfRealDrawingsKnowTheirDatabase)
{
  int files = 0;
  std::size_t exploded = 0, pieceCount = 0, texts = 0, textPieces = 0, dims = 0, textsSeen = 0;
  for (const char* name : {"/v8/tika/testDGN8.dgn", "/v8/mspython/problem_dims.dgn", "/v8/mspython/dim_center.dgn",
                           "/v8/mspython/Complex Element Sample dataset.dgn"})
  {
    const std::string path = std::string(VT_TESTDATA) + "/dgn" + name;
    if (!exists(path))
      continue;
    ++files;
    SCOPED_TRACE(path);
    OdDgDatabasePtr source = services->createDatabase();
    source->readFile(OdString(path.c_str()));
    for (const OdDgModelPtr& model : source->models())
      for (const OdDgElementId& id : model->graphicElementIds())
      {
        OdDgElementPtr e = id.openObject();
        if (e.isNull())
          continue;
        const bool isText = dynamic_cast<const OdDgTextElement*>(e.get()) != nullptr;
        const bool isDim = dynamic_cast<const OdDgDimension*>(e.get()) != nullptr;
        textsSeen += isText;
        OdDgObjectArray pieces;
        const OdResult r = e->explode(pieces);
        if (isDim)
        {
          ++dims;
          EXPECT_FALSE(static_cast<const OdDgDimension*>(e.get())->isBeingExploded());
        }
        if (r != eOk)
        {
          EXPECT_TRUE(pieces.empty()) << std::hex << id.getHandle();
          continue;
        }
        ++exploded;
        texts += isText;
        for (const OdRxObjectPtr& p : pieces)
        {
          const OdDgElement* pe = dynamic_cast<const OdDgElement*>(p.get());
          ASSERT_TRUE(pe);
          EXPECT_TRUE(pe->elementId().isNull() || pe->elementId().getHandle() == 0);
          EXPECT_EQ(pe->database(), source.get()) << std::hex << id.getHandle();
          if (isText)
          {
            ++textPieces;
            EXPECT_FALSE(dynamic_cast<const OdDgTextElement*>(pe)) << std::hex << id.getHandle();
          }
        }
        pieceCount += pieces.size();
      }
  }
  if (!files)
    GTEST_SKIP() << "the DGN test files are absent";
  EXPECT_GT(exploded, 0u);
  EXPECT_GT(pieceCount, exploded - 1);
  std::printf("files %d, exploded %zu into %zu pieces, texts %zu of which exploded %zu into %zu pieces, "
              "dimensions %zu\n",
              files, exploded, pieceCount, textsSeen, texts, textPieces, dims);
}
