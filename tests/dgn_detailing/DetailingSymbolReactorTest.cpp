// What reaches a detailing symbol from outside and what it passes on: the
// reactors on its texts, the cell's symbology given to its parts, its
// placement and annotation scale, and a text style.
#include "DetailingFixture.h"

#include <cmath>
#include <functional>
#include <cstdio>
#include <string>
#include <unistd.h>

#include "geometry/DgArcElements.h"
#include "geometry/DgComplexElements.h"
#include "geometry/DgLinearElements.h"
#include "OdError.h"
#include "cells/DgAnnotationCells.h"

using namespace dettest;

namespace
{
class DetailingReach : public Fixture
{
protected:
  // A title text with two nodes, regenerated.
  OdSmartPtr<OdDgTitleText2d> title()
  {
    OdSmartPtr<OdDgTitleText2d> t = OdDgTitleText2d::createObject();
    place(OdDgElementPtr(t));
    OdDgElementPtr a = textNode(nullptr, false, "A", 2.0), b = textNode(nullptr, false, "B", 2.0);
    t->setTextNodes(OdDgTextNode2d::cast(a.get()), OdDgTextNode2d::cast(b.get()));
    return t;
  }
  static OdDgElementPtr firstText(const OdDgTextNodeElement& node) { return OdDgElementPtr(node.getTexts()[0].get()); }
};
} // namespace

TEST_F(DetailingReach, EachTextNodeAndTextCarriesOneReactorHoweverOftenTheyAreAttached)
{
  OdSmartPtr<OdDgTitleText2d> t = title();
  OdDgDetailingSymbolImpl* part = odDgDetailingSymbolOf(t.get());
  part->attachTextReactors();
  part->attachTextReactors();
  EXPECT_FALSE(part->reactorsPending());
  std::size_t nodes = 0;
  for (const OdDgElementPtr& m : t->members())
    if (auto* node = dynamic_cast<OdDgTextNodeElement*>(m.get()))
    {
      ++nodes;
      EXPECT_EQ(1u, OdDgDetailingSymbolReactor::countOn(node));
      for (const auto& text : node->getTexts())
        EXPECT_EQ(1u, OdDgDetailingSymbolReactor::countOn(text.get()));
    }
  EXPECT_EQ(2u, nodes);
  // A text lying directly in the cell gets none.
  OdSmartPtr<OdDgText2d> loose = OdDgText2d::createObject();
  {
    OdDgDetailingSymbolChildrenAccess open(t.get());
    t->add(loose.get());
  }
  part->attachTextReactors();
  EXPECT_EQ(0u, OdDgDetailingSymbolReactor::countOn(loose.get()));
}

TEST_F(DetailingReach, EditsFromOutsideMarkTheSymbolButItsOwnDoNot)
{
  const struct
  {
    const char* what;
    bool editNode;   // the node itself, else its text
    bool busy;       // the symbol is changing its own parts
    bool changed, textsChanged;
  } cases[] = {{"text", false, false, true, false},
               {"node", true, false, true, true},
               {"text while busy", false, true, false, false},
               {"node while busy", true, true, false, false}};
  for (const auto& c : cases)
  {
    OdSmartPtr<OdDgTitleText2d> t = title();
    OdDgDetailingSymbolImpl* part = odDgDetailingSymbolOf(t.get());
    OdSmartPtr<OdDgTextNode2d> node = t->getFirstTextNode();
    ASSERT_FALSE(node.isNull()) << c.what;
    ASSERT_FALSE(part->needsUpdate()) << c.what;
    ASSERT_FALSE(part->reactorsPending()) << c.what;
    OdDgElementPtr target = c.editNode ? OdDgElementPtr(node.get()) : firstText(*node);
    // The notifications an edit sends: the first write access, then the
    // change at close. The reactor is the one the symbol attached.
    OdDgDetailingSymbolReactor* r = OdDgDetailingSymbolReactor::getOrAttach(target.get());
    ASSERT_NE(nullptr, r) << c.what;
    EXPECT_EQ(1u, OdDgDetailingSymbolReactor::countOn(target.get())) << c.what;
    part->setBusy(c.busy);
    r->openedForModify(target.get());
    part->setBusy(false);
    EXPECT_EQ(!c.busy, r->isArmed()) << c.what;
    r->modified(target.get());
    EXPECT_EQ(c.changed, part->needsUpdate()) << c.what;
    EXPECT_EQ(c.textsChanged, part->reactorsPending()) << c.what;
  }
}

TEST_F(DetailingReach, OwnerWalksStopAtTheFirstCellAndEndOnLoops)
{
  // A node inside a nested cell of a symbol: its cell is no symbol.
  OdSmartPtr<OdDgSectionMarker2d> m = OdDgSectionMarker2d::createObject();
  place(OdDgElementPtr(m));
  OdSmartPtr<OdDgCellHeader2d> inner = OdDgCellHeader2d::createObject();
  inner->setOpenMode(kDgForWrite);
  {
    OdDgDetailingSymbolChildrenAccess open(m.get());
    m->add(inner.get());
  }
  OdDgElementPtr node = textNode(inner.get(), false, "N", 2.0);
  EXPECT_EQ(nullptr, OdDgDetailingSymbolReactor::owningSymbol(node.get()));
  OdDgDetailingSymbolReactor* r = OdDgDetailingSymbolReactor::getOrAttach(node.get());
  ASSERT_NE(nullptr, r);
  r->openedForModify(node.get());
  r->modified(node.get());
  EXPECT_FALSE(odDgDetailingSymbolOf(m.get())->reactorsPending() && odDgDetailingSymbolOf(m.get())->needsUpdate());

  // Two elements naming each other as owners: the walk ends.
  OdSmartPtr<OdDgLine2d> a = OdDgLine2d::createObject(), b = OdDgLine2d::createObject();
  model->addElement(a.get());
  model->addElement(b.get());
  a->storeOwnerId(b->elementId());
  b->storeOwnerId(a->elementId());
  EXPECT_EQ(nullptr, OdDgDetailingSymbolReactor::owningSymbol(a.get()));
  EXPECT_EQ(nullptr, OdDgDetailingSymbolReactor::getOrAttach(OdDgElementId()));
}

TEST_F(DetailingReach, SymbologyReachesThePartsItConcerns)
{
  // An arrow marker has every kind of part: line, circle, leader, pointer
  // (a complex shape) and arrowhead (a shape), and its text nodes.
  OdSmartPtr<OdDgArrowMarker2d> m = OdDgArrowMarker2d::createObject();
  place(OdDgElementPtr(m));
  OdDgElementPtr node = textNode(m.get(), false, "1", 2.0);
  OdDgDetailingSymbolImpl* part = odDgDetailingSymbolOf(m.get());
  part->setNeedsUpdate(true);
  ASSERT_EQ(OdDgDetailingSymbolImpl::kUpdated, part->rebuild(false, true));
  auto parts = [&](bool withTexts) {
    std::vector<OdDgElementPtr> out;
    for (const OdDgElementPtr& e : m->members())
    {
      if (e->getElementType() == 7 && !withTexts)
        continue;
      out.push_back(e);
      if (auto* shape = dynamic_cast<OdDgComplexShape*>(e.get()))
        for (const OdDgElementPtr& inner : shape->getMembers())
          out.push_back(inner);
    }
    return out;
  };
  const OdUInt32 nodeColour = node->getColorIndex();
  ASSERT_EQ(eOk, m->setColorIndex(6));
  for (const OdDgElementPtr& e : parts(false))
  {
    EXPECT_EQ(6u, e->getColorIndex()) << e->isA()->name().c_str();
    const int type = e->getElementType();
    if (type == 6 || type == 14)
    {
      EXPECT_EQ(6u, dynamic_cast<OdDgGraphicsElement&>(*e).getFillColor()) << type;
    }
  }
  EXPECT_EQ(nodeColour, node->getColorIndex());
  ASSERT_EQ(eOk, m->setLineWeight(4));
  ASSERT_EQ(eOk, m->setLineStyleEntryId(2));
  for (const OdDgElementPtr& e : parts(false))
  {
    EXPECT_EQ(4, e->getLineWeight()) << e->isA()->name().c_str();
    EXPECT_EQ(2, e->getLineStyleEntryId()) << e->isA()->name().c_str();
  }
  // The class reaches every graphic part, the text nodes too.
  ASSERT_EQ(eOk, m->setElementClass(2));
  for (const OdDgElementPtr& e : parts(true))
    EXPECT_EQ(2u, e->getElementClass()) << e->isA()->name().c_str();
  // The parts were collected: none of these asked for an update.
  EXPECT_FALSE(part->needsUpdate());
}

// A caller holding the symbol as any graphic element (the element's own
// forms with their second argument) reaches the same parts; the text
// nodes keep their own values as with the symbol's setters.
TEST_F(DetailingReach, TheGraphicElementsSettersReachTheParts)
{
  const struct
  {
    const char* what;
    std::function<void(OdDgGraphicsElement&)> set;
    std::function<bool(const OdDgElement& cell, const OdDgElement& part)> took;
  } cases[] = {
      {"colour index", [](OdDgGraphicsElement& g) { ASSERT_EQ(eOk, g.setColorIndex(6, true)); },
       [](const OdDgElement&, const OdDgElement& p) { return p.getColorIndex() == 6u; }},
      {"colour by rgb", [](OdDgGraphicsElement& g) { ASSERT_EQ(eOk, g.setColor(OdUInt32(0x0000FFu), false)); },
       [](const OdDgElement& c, const OdDgElement& p) {
         return c.getColorIndex() != 0u && p.getColorIndex() == c.getColorIndex();
       }},
      {"weight", [](OdDgGraphicsElement& g) { ASSERT_EQ(eOk, g.setLineWeight(4, true)); },
       [](const OdDgElement&, const OdDgElement& p) { return p.getLineWeight() == 4; }},
      {"style", [](OdDgGraphicsElement& g) { ASSERT_EQ(eOk, g.setLineStyleEntryId(2, false)); },
       [](const OdDgElement&, const OdDgElement& p) { return p.getLineStyleEntryId() == 2; }},
      {"class", [](OdDgGraphicsElement& g) { ASSERT_EQ(eOk, g.setElementClass(2, false)); },
       [](const OdDgElement&, const OdDgElement& p) { return p.getElementClass() == 2u; }},
  };
  for (const auto& c : cases)
  {
    OdSmartPtr<OdDgArrowMarker2d> m = OdDgArrowMarker2d::createObject();
    place(OdDgElementPtr(m));
    OdDgElementPtr node = textNode(m.get(), false, "1", 2.0);
    OdDgDetailingSymbolImpl* part = odDgDetailingSymbolOf(m.get());
    part->setNeedsUpdate(true);
    ASSERT_EQ(OdDgDetailingSymbolImpl::kUpdated, part->rebuild(false, true)) << c.what;
    const OdUInt32 nodeColour = node->getColorIndex();
    c.set(static_cast<OdDgGraphicsElement&>(*m));
    std::size_t graphics = 0;
    for (const OdDgElementPtr& e : m->members())
    {
      if (e->getElementType() == 7)
        continue;
      ++graphics;
      EXPECT_TRUE(c.took(*m, *e)) << c.what << " " << e->isA()->name().c_str();
    }
    EXPECT_GE(graphics, 4u) << c.what;
    EXPECT_EQ(nodeColour, node->getColorIndex()) << c.what;
    EXPECT_FALSE(part->isBusy()) << c.what;
  }
}

TEST_F(DetailingReach, SymbologyMarksOnlyASymbolWhosePartsWereNeverCollected)
{
  const struct
  {
    const char* what;
    std::function<void(OdDgSectionMarker2d&)> set;
    bool marks;
  } cases[] = {{"colour", [](OdDgSectionMarker2d& m) { m.setColorIndex(3); }, true},
               {"weight", [](OdDgSectionMarker2d& m) { m.setLineWeight(2); }, true},
               {"style", [](OdDgSectionMarker2d& m) { m.setLineStyleEntryId(1); }, true},
               {"class", [](OdDgSectionMarker2d& m) { m.setElementClass(1); }, true},
               {"level entry", [](OdDgSectionMarker2d& m) { m.setLevelEntryId(0); }, false},
               {"level", [](OdDgSectionMarker2d& m) { m.setLevelId(OdDgElementId(), true); }, false}};
  for (const auto& c : cases)
  {
    OdSmartPtr<OdDgSectionMarker2d> m = OdDgSectionMarker2d::createObject();
    place(OdDgElementPtr(m));
    OdDgDetailingSymbolImpl* part = odDgDetailingSymbolOf(m.get());
    ASSERT_FALSE(part->needsUpdate()) << c.what;
    c.set(*m);
    EXPECT_EQ(c.marks, part->needsUpdate()) << c.what;
    EXPECT_FALSE(part->isBusy()) << c.what;
  }
}

TEST_F(DetailingReach, PlacementMarksWhatInvalidatesTheParts)
{
  // A section marker: arrow and detail markers put their leaders back
  // after a move and are marked for update whatever the move.
  OdSmartPtr<OdDgSectionMarker2d> m = OdDgSectionMarker2d::createObject();
  place(OdDgElementPtr(m));
  OdDgDetailingSymbolImpl* part = odDgDetailingSymbolOf(m.get());
  // A move before the parts were first made asks for them, even a move
  // to where the cell stands.
  ASSERT_EQ(eOk, m->setOrigin(O));
  EXPECT_TRUE(part->needsUpdate());
  ASSERT_EQ(OdDgDetailingSymbolImpl::kUpdated, part->rebuild(false, true));
  // Once made, a move carries them along.
  auto arcs = children<OdDgArc2d>(*m);
  ASSERT_EQ(1u, arcs.size());
  const OdGePoint3d before = p3(arcs[0]->getOrigin());
  ASSERT_EQ(eOk, m->setOrigin(O + OdGeVector3d(10, 5, 0)));
  expectNear(O + OdGeVector3d(10, 5, 0), m->getOrigin(), "origin");
  expectNear(before + OdGeVector3d(10, 5, 0), p3(arcs[0]->getOrigin()), "circle moved");
  EXPECT_FALSE(part->needsUpdate());
  // A turn keeps them valid; a scale does not.
  ASSERT_EQ(eOk, m->setTransformation(OdGeMatrix3d::rotation(0.5, OdGeVector3d::kZAxis)));
  EXPECT_FALSE(part->needsUpdate());
  ASSERT_EQ(eOk, m->setTransformation(OdGeMatrix3d::scaling(2.0)));
  EXPECT_TRUE(part->needsUpdate());
  EXPECT_FALSE(part->isBusy());
}

TEST_F(DetailingReach, AnnotationScaleRescalesTheAxesAboutTheOrigin)
{
  for (const KindRow& row : kindRows())
  {
    OdDgElementPtr e = place(row.make());
    auto& cell = dynamic_cast<OdDgCellHeaderElement&>(*e);
    cell.OdDgCellHeaderElement::setTransformation(OdGeMatrix3d::rotation(0.25, OdGeVector3d::kZAxis), false);
    OdDgDetailingSymbol* s = odDgDetailingSymbolInterfaceOf(e.get());
    const OdGeMatrix3d M = cell.getTransformation();
    ASSERT_EQ(eOk, s->setAnnotationScale(2.0)) << row.name;
    EXPECT_DOUBLE_EQ(2.0, s->getAnnotationScale()) << row.name;
    const OdGeMatrix3d N = cell.getTransformation();
    const int axes = row.threeD ? 3 : 2;
    for (int c = 0; c < axes; ++c)
      for (int r = 0; r < 3; ++r)
        EXPECT_NEAR(2.0 * M(r, c), N(r, c), 1e-12) << row.name << " " << r << "," << c;
    expectNear(O, cell.getOrigin(), std::string(row.name) + " origin");
    // Zero and non-finite scales are refused: nothing changes.
    EXPECT_EQ(eInvalidInput, s->setAnnotationScale(0.0)) << row.name;
    EXPECT_EQ(eInvalidInput, s->setAnnotationScale(std::nan(""))) << row.name;
    EXPECT_DOUBLE_EQ(2.0, s->getAnnotationScale()) << row.name;
    for (int c = 0; c < axes; ++c)
      EXPECT_NEAR(N(0, c), cell.getTransformation()(0, c), 1e-12) << row.name;
  }
}

TEST_F(DetailingReach, ATextStyleReachesEveryNodeAndTextAndRegenerates)
{
  OdSmartPtr<OdDgTitleText2d> t = OdDgTitleText2d::createObject();
  place(OdDgElementPtr(t));
  OdDgElementPtr a = textNode(nullptr, false, "A", 7.0);
  t->setTextNodes(OdDgTextNode2d::cast(a.get()), OdSmartPtr<OdDgTextNode2d>());
  // The same style given to a free text of the same kind shows what the
  // style makes of it.
  OdSmartPtr<OdDgText2d> probeText = OdDgText2d::createObject();
  probeText->setOpenMode(kDgForWrite);
  probeText->setText(OdString("A"));
  probeText->setCharacterHeight(7.0);
  probeText->setCharacterWidth(7.0);
  model->addElement(probeText.get());
  probeText->applyTextStyle(OdDgElementId());
  t->applyTextStyle(OdDgElementId());
  OdSmartPtr<OdDgTextElement> text = dynamic_cast<OdDgTextNodeElement&>(*a).getTexts()[0];
  EXPECT_NEAR(probeText->getCharacterHeight(), text->getCharacterHeight(), 1e-12);
  OdDgDetailingSymbolImpl* part = odDgDetailingSymbolOf(t.get());
  EXPECT_FALSE(part->needsUpdate());
  EXPECT_FALSE(part->isBusy());
  // The layout follows the texts' new size.
  double w = 0, tallest = 0;
  measure(*a, w, tallest);
  const double gap = tallest > 1e-10 ? tallest / 2.0 : 2.5;
  auto lines = children<OdDgLine2d>(*t);
  ASSERT_EQ(1u, lines.size());
  EXPECT_NEAR(w + 2.0 * gap, lines[0]->getEndPoint().x - lines[0]->getStartPoint().x, 1e-9);
}

TEST_F(DetailingReach, TheAnnotativeExtensionGoesThroughTheDetailingInterface)
{
  for (const KindRow& row : kindRows())
  {
    OdDgElementPtr e = place(row.make());
    auto* pe = dynamic_cast<OdDgAnnotativeObjectPE*>(e->queryX(OdDgAnnotativeObjectPE::desc()));
    ASSERT_NE(nullptr, pe) << row.name;
    OdDgDetailingSymbol* s = odDgDetailingSymbolInterfaceOf(e.get());
    EXPECT_FALSE(pe->isAnnotative(e.get())) << row.name;
    pe->setAnnotative(e.get(), true);
    EXPECT_TRUE(s->isAnnotative()) << row.name;
    EXPECT_TRUE(pe->isAnnotative(e.get())) << row.name;
    pe->setAnnotationScale(e.get(), 4.0);
    EXPECT_DOUBLE_EQ(4.0, s->getAnnotationScale()) << row.name;
    EXPECT_DOUBLE_EQ(4.0, pe->getAnnotationScale(e.get())) << row.name;
    pe->release();
  }
}

// The settings X-attribute alone carries a symbol's annotative flag and
// scale: the extension writes no annotation-cell X-attribute (a cell that
// carries one is read back as an annotation cell), so every kind comes back
// as itself with the flag and scale it was given, the extension and the
// interface agreeing. An annotation-cell X-attribute set on the cell by
// other means is not consulted while the element is a symbol, and makes
// the read-back element an annotation cell.
TEST_F(DetailingReach, AnnotativeSymbolsComeBackAsThemselvesThroughAFile)
{
  struct Placed
  {
    KindRow row;
    OdDgElementId id;
  };
  std::vector<Placed> placed;
  for (const KindRow& row : kindRows())
  {
    OdDgElementPtr e = place(row.make());
    auto* pe = dynamic_cast<OdDgAnnotativeObjectPE*>(e->queryX(OdDgAnnotativeObjectPE::desc()));
    ASSERT_NE(nullptr, pe) << row.name;
    pe->setAnnotationScale(e.get(), 5.0);
    EXPECT_DOUBLE_EQ(1.0, pe->getAnnotationScale(e.get())) << row.name << ": not annotative yet";
    pe->setAnnotative(e.get(), true);
    pe->setAnnotationScale(e.get(), 3.0);
    pe->release();
    EXPECT_FALSE(dynamic_cast<OdDgCellHeaderElement&>(*e).hasAnnotationScale()) << row.name;
    placed.push_back({row, e->elementId()});
  }
  OdSmartPtr<OdDgTitleText2d> foreign = OdDgTitleText2d::createObject();
  place(OdDgElementPtr(foreign));
  ASSERT_EQ(eOk, foreign->OdDgCellHeaderElement::setAnnotationScale(true, 0.5));
  {
    auto* pe = dynamic_cast<OdDgAnnotativeObjectPE*>(foreign->queryX(OdDgAnnotativeObjectPE::desc()));
    ASSERT_NE(nullptr, pe);
    EXPECT_FALSE(pe->isAnnotative(foreign.get()));
    EXPECT_DOUBLE_EQ(1.0, pe->getAnnotationScale(foreign.get()));
    pe->release();
  }
  const OdDgElementId foreignId = foreign->elementId();

  const std::string file = "/tmp/vt_dgn_annotative_" + std::to_string(getpid()) + ".dgn";
  db->writeFile(OdString(file));
  OdDgDatabasePtr back = services->createDatabase();
  back->readFile(OdString(file));
  std::remove(file.c_str());
  for (const Placed& p : placed)
  {
    OdDgElementPtr e = back->getElementId(p.id.getHandle()).openObject();
    ASSERT_FALSE(e.isNull()) << p.row.name;
    EXPECT_TRUE(OdString(p.row.name) == e->isA()->name()) << p.row.name << " came back with subtype " << e->getElementSubType() << " type " << e->getElementType();
    OdDgDetailingSymbol* s = odDgDetailingSymbolInterfaceOf(e.get());
    ASSERT_NE(nullptr, s) << p.row.name;
    auto* pe = dynamic_cast<OdDgAnnotativeObjectPE*>(e->queryX(OdDgAnnotativeObjectPE::desc()));
    ASSERT_NE(nullptr, pe) << p.row.name;
    EXPECT_TRUE(s->isAnnotative()) << p.row.name;
    EXPECT_TRUE(pe->isAnnotative(e.get())) << p.row.name;
    EXPECT_DOUBLE_EQ(3.0, s->getAnnotationScale()) << p.row.name;
    EXPECT_DOUBLE_EQ(3.0, pe->getAnnotationScale(e.get())) << p.row.name;
    pe->release();
  }
  OdDgElementPtr f = back->getElementId(foreignId.getHandle()).openObject();
  ASSERT_FALSE(f.isNull());
  // An annotation cell is told by the mark in its fields, which a title
  // text has not: the annotation X-attribute it carries makes it no
  // annotation cell, and it comes back as itself, still not annotative.
  EXPECT_TRUE(f->isA() == OdDgTitleText2d::desc()) << f->isA()->name().c_str();
  EXPECT_EQ(nullptr, dynamic_cast<OdDgAnnotationCellHeader2d*>(f.get()));
  ASSERT_NE(nullptr, odDgDetailingSymbolInterfaceOf(f.get()));
  auto* pe = dynamic_cast<OdDgAnnotativeObjectPE*>(f->queryX(OdDgAnnotativeObjectPE::desc()));
  ASSERT_NE(nullptr, pe);
  EXPECT_FALSE(pe->isAnnotative(f.get()));
  pe->release();
  EXPECT_TRUE(f->hasXAttribute(0x57020000));
}

TEST_F(DetailingReach, AScalingTransformScalesTheLengthsInBothDimensions)
{
  const struct
  {
    const char* what;
    bool threeD;
    OdGeMatrix3d xform;
    double factor;
  } cases[] = {{"2D turn", false, OdGeMatrix3d::rotation(0.4, OdGeVector3d::kZAxis), 1.0},
               {"3D turn", true, OdGeMatrix3d::rotation(0.4, OdGeVector3d::kXAxis), 1.0},
               {"2D scale", false, OdGeMatrix3d::scaling(2.0), 2.0},
               {"3D scale", true, OdGeMatrix3d::scaling(3.0), 3.0}};
  for (const auto& c : cases)
  {
    OdDgElementPtr e = place(c.threeD ? OdDgElementPtr(OdDgDetailMarker3d::createObject())
                                      : OdDgElementPtr(OdDgDetailMarker2d::createObject()));
    OdDgDetailingSymbolImpl* part = odDgDetailingSymbolOf(e.get());
    ASSERT_EQ(eOk, part->setDetailAreaRadius(10.0)) << c.what;
    ASSERT_FALSE(part->needsUpdate()) << c.what;
    ASSERT_EQ(eOk, e->transformBy(c.xform)) << c.what;
    EXPECT_NEAR(10.0 * c.factor, part->getDetailAreaRadius(), 1e-9) << c.what;
    EXPECT_NEAR(c.factor, part->getAuxiliaryLength(), 1e-9) << c.what;
    EXPECT_DOUBLE_EQ(1.0, part->getBubbleSizeFactor()) << c.what;
    EXPECT_DOUBLE_EQ(1.0, part->getDetailingSymbolScale()) << c.what;
    EXPECT_FALSE(part->isBusy()) << c.what;
    if (c.factor == 1.0)
    {
      EXPECT_FALSE(part->needsUpdate()) << c.what;
    }
  }
}
