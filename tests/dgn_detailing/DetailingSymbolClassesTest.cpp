// The detailing symbol classes: their kinds and types, the interface every
// kind answers, the links, the write checks, the children hidden from
// ordinary cell calls, and the regeneration before drawing, extents,
// explode and clone.
#include "DetailingFixture.h"

#include <cmath>

#include "../dgn_testkit/DgRecordingDraw.h"
#include "elements/DgLinkNodes.h"
#include "storage/DgIdMapping.h"
#include "geometry/DgArcElements.h"
#include "geometry/DgLinearElements.h"
#include "OdError.h"
#include "extensions/DgExtensionClasses.h"
#include "extensions/DgXAttributesClip.h"

using namespace dettest;

namespace
{
class DetailingClasses : public Fixture
{
};

// A link node of any kind: a folder is the one every build has.
OdDgLinkNodePtr folder(const char* name)
{
  auto node = std::make_shared<OdDgFolderLinkNode>();
  node->setName(OdString(name));
  return node;
}
// A loose symbol held as its base `Symbol` (named "inner" by the cell
// itself) answers as an empty nameless cell of class `Plain` until its
// children are opened.
template <class Symbol, class Plain>
void expectHiddenUntilOpened(OdDgElement& loose, OdDgElement* line, const char* name)
{
  auto& s = dynamic_cast<Symbol&>(loose);
  const OdDgCellHeaderElement& cell = s;
  EXPECT_TRUE(s.createIterator().isNull()) << name;
  EXPECT_TRUE(s.getName().isEmpty()) << name;
  s.add(line);
  EXPECT_TRUE(cell.members().empty()) << name;
  OdSmartPtr<Plain> target = Plain::createObject();
  EXPECT_EQ(0u, s.copySymbolChildrenTo(target.get())) << name;
  // Read only: setName neither checks nor changes.
  loose.setOpenMode(kDgForRead);
  EXPECT_NO_THROW(s.setName(OdString("other"))) << name;
  EXPECT_EQ(OdString("inner"), cell.OdDgCellHeaderElement::getName()) << name;
  loose.setOpenMode(kDgForWrite);
  {
    OdDgDetailingSymbolChildrenAccess open(&loose);
    EXPECT_EQ(OdString("inner"), s.getName()) << name;
    EXPECT_FALSE(s.createIterator().isNull()) << name;
    s.add(line);
  }
  EXPECT_EQ(1u, cell.members().size()) << name;
  OdSmartPtr<Plain> copyTarget = Plain::createObject();
  copyTarget->setOpenMode(kDgForWrite);
  {
    OdDgDetailingSymbolChildrenAccess open(&loose);
    EXPECT_EQ(1u, s.copySymbolChildrenTo(copyTarget.get())) << name;
  }
  EXPECT_EQ(1u, copyTarget->members().size()) << name;
  EXPECT_FALSE(s.childrenAccess()) << name;
}
} // namespace

TEST_F(DetailingClasses, EveryKindAnswersItsTypeKindAndDefaultsThroughBothForms)
{
  for (const KindRow& row : kindRows())
  {
    OdDgElementPtr e = row.make();
    ASSERT_FALSE(e.isNull()) << row.name;
    EXPECT_TRUE(OdString(row.name) == e->isA()->name()) << row.name;
    EXPECT_EQ(2, e->getElementType()) << row.name;
    EXPECT_EQ(row.subtype, e->getElementSubType()) << row.name;
    OdDgDetailingSymbol* symbol = odDgDetailingSymbolInterfaceOf(e.get());
    ASSERT_NE(nullptr, symbol) << row.name;
    EXPECT_EQ(row.kind, static_cast<OdUInt32>(symbol->getSymbolKind())) << row.name;
    EXPECT_EQ(row.kind, odDgDetailingSymbolOf(e.get())->getDetailingSymbolKind()) << row.name;
    EXPECT_EQ(row.threeD, e->isKindOf(OdDgDetailingSymbolCellHeader3d::desc())) << row.name;
    EXPECT_EQ(0u, symbol->getLinkCount()) << row.name;
    EXPECT_FALSE(symbol->isAnnotative()) << row.name;
    EXPECT_DOUBLE_EQ(1.0, symbol->getAnnotationScale()) << row.name;
    EXPECT_FALSE(dynamic_cast<OdDgCellHeaderElement&>(*e).isPlainCell()) << row.name;
    EXPECT_FALSE(e->isPlainElement()) << row.name;
    // A new part: no part ids, texts to be watched, nothing to rebuild.
    OdDgDetailingSymbolImpl* part = odDgDetailingSymbolOf(e.get());
    for (const OdDgElementId& id : part->childIds())
      EXPECT_TRUE(id.isNull()) << row.name;
    EXPECT_EQ(row.kind == 2 ? 3u : row.kind == 3 ? 7u : 6u, part->childIds().size()) << row.name;
    EXPECT_TRUE(part->reactorsPending()) << row.name;
    EXPECT_FALSE(part->needsUpdate()) << row.name;
    EXPECT_FALSE(part->childrenInitialized()) << row.name;
    EXPECT_DOUBLE_EQ(25000.0, part->getStoredValue()) << row.name;
  }
  // The marker kinds' own values start at their defaults.
  OdDgArrowMarker2dPtr arrow = OdDgArrowMarker2d::createObject();
  EXPECT_DOUBLE_EQ(1.0, arrow->getSizeFactor());
  EXPECT_FALSE(arrow->isFlipped());
  OdDgDetailMarker3dPtr detail = OdDgDetailMarker3d::createObject();
  EXPECT_DOUBLE_EQ(1.0, detail->getDetailRadius());
  EXPECT_DOUBLE_EQ(1.0, detail->getSizeFactor());
  OdDgSectionMarker2dPtr section = OdDgSectionMarker2d::createObject();
  EXPECT_DOUBLE_EQ(1.0, section->getSizeFactor());
  // Plain cells are no detailing symbols.
  OdSmartPtr<OdDgCellHeader2d> plain = OdDgCellHeader2d::createObject();
  EXPECT_EQ(nullptr, odDgDetailingSymbolInterfaceOf(plain.get()));
}

TEST_F(DetailingClasses, LinksAreSharedHandlesAndIndexesPastTheEndChangeNothing)
{
  OdDgElementPtr e = place(OdDgElementPtr(OdDgDetailMarker2d::createObject()));
  OdDgDetailingSymbol& s = *odDgDetailingSymbolInterfaceOf(e.get());
  const OdDgLinkNodePtr a = folder("a"), b = folder("b"), c = folder("c");
  s.addLink(a);
  s.addLink(b);
  s.addLink(c);
  ASSERT_EQ(3u, s.getLinkCount());
  EXPECT_EQ(c.get(), s.getLink(2).get());
  EXPECT_EQ(nullptr, s.getLink(3).get());
  s.removeLink(3);
  EXPECT_EQ(3u, s.getLinkCount());
  s.removeLink(0);
  ASSERT_EQ(2u, s.getLinkCount());
  EXPECT_EQ(b.get(), s.getLink(0).get());
  EXPECT_EQ(c.get(), s.getLink(1).get());
}

TEST_F(DetailingClasses, EveryWriteOperationOnASymbolOpenForReadFails)
{
  OdSmartPtr<OdDgArrowMarker2d> arrow = OdDgArrowMarker2d::createObject();
  place(OdDgElementPtr(arrow));
  OdSmartPtr<OdDgDetailMarker2d> detail = OdDgDetailMarker2d::createObject();
  place(OdDgElementPtr(detail));
  OdSmartPtr<OdDgTitleText2d> title = OdDgTitleText2d::createObject();
  place(OdDgElementPtr(title));
  OdDgDetailingSymbol& s = *arrow;
  const struct
  {
    const char* what;
    std::function<void()> call;
  } cases[] = {
      {"addLink", [&] { s.addLink(folder("x")); }},
      {"removeLink", [&] { s.removeLink(0); }},
      {"applyTextStyle", [&] { s.applyTextStyle(OdDgElementId()); }},
      {"setAnnotative", [&] { s.setAnnotative(true); }},
      {"setAnnotationScale", [&] { s.setAnnotationScale(2.0); }},
      {"setSizeFactor", [&] { arrow->setSizeFactor(2.0); }},
      {"setFlipped", [&] { arrow->setFlipped(true); }},
      {"setDetailRadius", [&] { detail->setDetailRadius(3.0); }},
      {"setTextNodes", [&] { title->setTextNodes(OdSmartPtr<OdDgTextNode2d>(), OdSmartPtr<OdDgTextNode2d>()); }},
      {"setOrigin", [&] { arrow->setOrigin(OdGePoint3d(1, 2, 0)); }},
  };
  for (const auto& c : cases)
  {
    arrow->setOpenMode(kDgForRead);
    detail->setOpenMode(kDgForRead);
    title->setOpenMode(kDgForRead);
    try
    {
      c.call();
      ADD_FAILURE() << c.what << " passed on a symbol open for read";
    }
    catch (const OdError& e)
    {
      EXPECT_EQ(eNotOpenForWrite, e.code()) << c.what;
    }
  }
  EXPECT_FALSE(arrow->isAnnotative());
  EXPECT_DOUBLE_EQ(1.0, arrow->getAnnotationScale());
  EXPECT_DOUBLE_EQ(1.0, arrow->getSizeFactor());
  EXPECT_EQ(0u, arrow->getLinkCount());
  EXPECT_TRUE(title->members().empty());
}

TEST_F(DetailingClasses, ChildrenAreHiddenUnlessOpenedOrTheDatabaseIsMultiThreaded)
{
  for (const KindRow& row : kindRows())
  {
    // Outside any database: an empty nameless cell.
    OdDgElementPtr loose = row.make();
    loose->setOpenMode(kDgForWrite);
    auto& cell = dynamic_cast<OdDgCellHeaderElement&>(*loose);
    cell.OdDgCellHeaderElement::setName(OdString("inner"));
    OdSmartPtr<OdDgLine2d> line = OdDgLine2d::createObject();
    if (row.threeD)
      expectHiddenUntilOpened<OdDgDetailingSymbolCellHeader3d, OdDgCellHeader3d>(*loose, line.get(), row.name);
    else
      expectHiddenUntilOpened<OdDgDetailingSymbolCellHeader2d, OdDgCellHeader2d>(*loose, line.get(), row.name);
  }
  // Multi-threaded access mode: a symbol answers as a plain cell.
  OdSmartPtr<OdDgSectionMarker2d> m = OdDgSectionMarker2d::createObject();
  place(OdDgElementPtr(m));
  m->OdDgCellHeaderElement::setName(OdString("shown"));
  db->setMultithreadingMode(2);
  EXPECT_EQ(OdString("shown"), m->getName());
  EXPECT_FALSE(m->createIterator().isNull());
  db->setMultithreadingMode(0);
  EXPECT_TRUE(m->getName().isEmpty());
}

// Code that holds a symbol as a cell (the import, generic walkers) meets
// the same gate as code that holds it as a symbol.
TEST_F(DetailingClasses, CallersHoldingASymbolAsACellMeetTheSameGate)
{
  for (const KindRow& row : kindRows())
  {
    OdDgElementPtr e = place(row.make());
    auto& cell = dynamic_cast<OdDgCellHeaderElement&>(*e);
    cell.OdDgCellHeaderElement::setName(OdString("inner"));
    OdDgElementPtr line = row.threeD ? OdDgElementPtr(OdDgLine3d::createObject()) : OdDgElementPtr(OdDgLine2d::createObject());
    {
      OdDgDetailingSymbolChildrenAccess open(e.get());
      cell.add(line.get());
    }
    const OdDgCellHeaderElement& asCell = cell;
    EXPECT_TRUE(asCell.getName().isEmpty()) << row.name;
    EXPECT_TRUE(asCell.createIterator().isNull()) << row.name;
    EXPECT_EQ(eOk, cell.setName(OdString("other"))) << row.name;
    EXPECT_EQ(OdString("inner"), cell.OdDgCellHeaderElement::getName()) << row.name;
    EXPECT_EQ(1u, cell.members().size()) << row.name;
    {
      OdDgDetailingSymbolChildrenAccess open(e.get());
      EXPECT_EQ(OdString("inner"), asCell.getName()) << row.name;
      OdSmartPtr<OdDgElementIterator> it = asCell.createIterator();
      ASSERT_FALSE(it.isNull()) << row.name;
      ASSERT_FALSE(it->done()) << row.name;
      EXPECT_EQ(line->elementId(), it->item()) << row.name;
    }
    db->setMultithreadingMode(2);
    EXPECT_EQ(OdString("inner"), asCell.getName()) << row.name;
    EXPECT_FALSE(asCell.createIterator().isNull()) << row.name;
    db->setMultithreadingMode(0);
    EXPECT_TRUE(asCell.createIterator().isNull()) << row.name;
  }
}

TEST_F(DetailingClasses, DrawingMeasuringExplodingAndCloningRegenerateFirst)
{
  enum Op { kDraw, kExtents, kExplode, kClone };
  const struct
  {
    const char* what;
    Op op;
  } ops[] = {{"draw", kDraw}, {"extents", kExtents}, {"explode", kExplode}, {"clone", kClone}};
  for (const KindRow& row : kindRows())
    for (const auto& op : ops)
    {
      const std::string what = std::string(row.name) + " " + op.what;
      OdDgElementPtr e = place(row.make());
      auto& cell = dynamic_cast<OdDgCellHeaderElement&>(*e);
      OdDgDetailingSymbolImpl* part = odDgDetailingSymbolOf(e.get());
      part->setNeedsUpdate(true);
      ASSERT_TRUE(cell.members().empty()) << what;
      switch (op.op)
      {
      case kDraw:
      {
        dgntest::RecordingDraw d;
        e->worldDraw(&d);
        // The parts were made and drawn: at least the line.
        EXPECT_FALSE(d.drawn().empty()) << what;
        break;
      }
      case kExtents:
      {
        OdGeExtents3d ext;
        const OdResult r = row.threeD
                               ? dynamic_cast<OdDgDetailingSymbolCellHeader3d&>(cell).getGeomExtentsInView(OdDgElementId(), ext)
                               : dynamic_cast<OdDgDetailingSymbolCellHeader2d&>(cell).getGeomExtentsInView(OdDgElementId(), ext);
        EXPECT_EQ(eOk, r) << what;
        EXPECT_TRUE(ext.isValidExtents()) << what;
        // The line starts at the cell origin for every kind but the arrow.
        EXPECT_TRUE(ext.contains(O) || row.kind == 3) << what;
        break;
      }
      case kExplode:
      {
        OdDgObjectArray pieces;
        EXPECT_EQ(eOk, e->explode(pieces)) << what;
        EXPECT_EQ(cell.members().size(), pieces.size()) << what;
        break;
      }
      case kClone:
      {
        odDgDetailingSymbolInterfaceOf(e.get())->addLink(folder("l"));
        OdDgElementPtr copy = row.threeD ? dynamic_cast<OdDgDetailingSymbolCellHeader3d&>(cell).clone()
                                         : dynamic_cast<OdDgDetailingSymbolCellHeader2d&>(cell).clone();
        ASSERT_FALSE(copy.isNull()) << what;
        EXPECT_EQ(e->isA(), copy->isA()) << what;
        auto& copyCell = dynamic_cast<OdDgCellHeaderElement&>(*copy);
        const std::vector<OdDgElementPtr> mine = cell.members(), theirs = copyCell.members();
        ASSERT_EQ(mine.size(), theirs.size()) << what;
        for (std::size_t i = 0; i < mine.size(); ++i)
        {
          EXPECT_NE(mine[i].get(), theirs[i].get()) << what;
          EXPECT_EQ(mine[i]->isA(), theirs[i]->isA()) << what;
        }
        OdDgDetailingSymbol* c = odDgDetailingSymbolInterfaceOf(copy.get());
        ASSERT_EQ(1u, c->getLinkCount()) << what;
        EXPECT_EQ(OdString("l"), c->getLink(0)->getName()) << what;
        EXPECT_EQ(1u, odDgDetailingSymbolInterfaceOf(e.get())->getLinkCount()) << what;
        // The copy read its link from the copied link tree: a node of its
        // own, and nothing left to write back.
        EXPECT_NE(odDgDetailingSymbolInterfaceOf(e.get())->getLink(0).get(), c->getLink(0).get()) << what;
        EXPECT_FALSE(odDgDetailingSymbolOf(copy.get())->linkTree().changed()) << what;
        EXPECT_FALSE(odDgDetailingSymbolOf(copy.get())->needsUpdate()) << what;
        // The source carries its settings, so the copy read the same ones.
        EXPECT_FALSE(e->getXAttributeObjects(0x57000000).empty()) << what;
        break;
      }
      }
      EXPECT_FALSE(part->needsUpdate()) << what;
      EXPECT_TRUE(part->childrenInitialized()) << what;
      EXPECT_FALSE(cell.members().empty()) << what;
      // The gate is closed again.
      EXPECT_TRUE(row.threeD ? dynamic_cast<OdDgDetailingSymbolCellHeader3d&>(cell).createIterator().isNull()
                             : dynamic_cast<OdDgDetailingSymbolCellHeader2d&>(cell).createIterator().isNull())
          << what;
    }
}

TEST_F(DetailingClasses, ASymbolNotMarkedIsDrawnAsStored)
{
  OdSmartPtr<OdDgSectionMarker2d> m = OdDgSectionMarker2d::createObject();
  place(OdDgElementPtr(m));
  OdSmartPtr<OdDgLine2d> line = OdDgLine2d::createObject();
  line->setStartPoint(OdGePoint2d(1, 1));
  line->setEndPoint(OdGePoint2d(2, 2));
  {
    OdDgDetailingSymbolChildrenAccess open(m.get());
    m->add(line.get());
  }
  dgntest::RecordingDraw d;
  m->worldDraw(&d);
  EXPECT_FALSE(odDgDetailingSymbolOf(m.get())->childrenInitialized());
  ASSERT_EQ(1u, m->members().size());
  expectNear(OdGePoint3d(2, 2, 0), p3(line->getEndPoint()), "line as stored");
}

// The stored value is kept as given; it regenerates only a symbol that is
// marked for update already, and a value that is not finite is refused.
TEST_F(DetailingClasses, TheStoredValueRegeneratesOnlyAMarkedSymbol)
{
  for (const KindRow& row : kindRows())
  {
    OdDgElementPtr e = place(row.make());
    OdDgDetailingSymbolImpl* part = odDgDetailingSymbolOf(e.get());
    EXPECT_DOUBLE_EQ(25000.0, part->getStoredValue()) << row.name;
    ASSERT_EQ(eOk, part->setStoredValue(12.5)) << row.name;
    EXPECT_DOUBLE_EQ(12.5, part->getStoredValue()) << row.name;
    EXPECT_FALSE(part->childrenInitialized()) << row.name << ": nothing was marked";
    EXPECT_TRUE(dynamic_cast<OdDgCellHeaderElement&>(*e).members().empty()) << row.name;
    part->setNeedsUpdate(true);
    ASSERT_EQ(eOk, part->setStoredValue(7.0)) << row.name;
    EXPECT_DOUBLE_EQ(7.0, part->getStoredValue()) << row.name;
    EXPECT_TRUE(part->childrenInitialized()) << row.name;
    EXPECT_FALSE(part->needsUpdate()) << row.name;
    EXPECT_FALSE(dynamic_cast<OdDgCellHeaderElement&>(*e).members().empty()) << row.name << ": parts made";
    EXPECT_EQ(eInvalidInput, part->setStoredValue(std::nan(""))) << row.name;
    EXPECT_EQ(eInvalidInput, part->setStoredValue(HUGE_VAL)) << row.name;
    EXPECT_DOUBLE_EQ(7.0, part->getStoredValue()) << row.name;
  }
}

TEST_F(DetailingClasses, LeaderPointsAreTheLeadersInnerVertices)
{
  const struct
  {
    const char* what;
    bool arrow;
    int vertices;        // given to the leader
    OdUInt32 points;     // leader points answered
  } cases[] = {{"arrow, no leader vertex", true, 0, 0},  {"arrow, one vertex", true, 1, 0},
               {"arrow, three vertices", true, 3, 2},    {"detail, one vertex", false, 1, 0},
               {"detail, two vertices", false, 2, 0},    {"detail, four vertices", false, 4, 2}};
  for (const auto& c : cases)
  {
    OdDgElementPtr e = place(c.arrow ? OdDgElementPtr(OdDgArrowMarker2d::createObject())
                                     : OdDgElementPtr(OdDgDetailMarker2d::createObject()));
    auto& cell = dynamic_cast<OdDgCellHeaderElement&>(*e);
    std::vector<OdGePoint2d> given;
    if (c.vertices > 0)
    {
      OdSmartPtr<OdDgLineString2d> leader = OdDgLineString2d::createObject();
      for (int i = 0; i < c.vertices; ++i)
      {
        given.emplace_back(O.x + 40.0 + 10.0 * i, O.y + 30.0 + 7.0 * i);
        leader->addVertex(given.back());
      }
      OdDgDetailingSymbolChildrenAccess open(e.get());
      cell.add(leader.get());
    }
    odDgDetailingSymbolOf(e.get())->setNeedsUpdate(true);
    OdUInt32 count = 0;
    OdGePoint2d first, past;
    if (c.arrow)
    {
      auto& a = dynamic_cast<OdDgArrowMarker2d&>(*e);
      count = a.getLeaderPointCount();
      first = a.getLeaderPoint(0);
      past = a.getLeaderPoint(count);
    }
    else
    {
      auto& d = dynamic_cast<OdDgDetailMarker2d&>(*e);
      count = d.getLeaderPointCount();
      first = d.getLeaderPoint(0);
      past = d.getLeaderPoint(count);
    }
    EXPECT_EQ(c.points, count) << c.what;
    EXPECT_FALSE(odDgDetailingSymbolOf(e.get())->needsUpdate()) << c.what;
    expectNear(OdGePoint3d(), p3(past), std::string(c.what) + " past the end");
    if (count > 0)
      expectNear(p3(given[1]), p3(first), std::string(c.what) + " first point");
  }
}

TEST_F(DetailingClasses, TheDetailLineMidPointIsTheMiddleOfItsLine)
{
  OdSmartPtr<OdDgDetailMarker2d> m = OdDgDetailMarker2d::createObject();
  place(OdDgElementPtr(m));
  OdSmartPtr<OdDgLine2d> line = OdDgLine2d::createObject();
  line->setStartPoint(OdGePoint2d(O.x + 50, O.y + 20));
  line->setEndPoint(OdGePoint2d(O.x + 70, O.y + 20));
  {
    OdDgDetailingSymbolChildrenAccess open(m.get());
    m->add(line.get());
  }
  odDgDetailingSymbolOf(m.get())->setNeedsUpdate(true);
  // The marker keeps its line's middle and lays the line out across it.
  expectNear(OdGePoint3d(O.x + 60, O.y + 20, 0), p3(m->getLineMidPoint()), "mid point");
  OdSmartPtr<OdDgDetailMarker3d> bare = OdDgDetailMarker3d::createObject();
  expectNear(OdGePoint3d(), bare->getLineMidPoint(), "no line");
}

TEST_F(DetailingClasses, AZeroAnnotationScaleFromAFileRescalesNothing)
{
  OdSmartPtr<OdDgSectionMarker2d> m = OdDgSectionMarker2d::createObject();
  place(OdDgElementPtr(m));
  OdDgDetailingSymbolImpl* part = odDgDetailingSymbolOf(m.get());
  part->saveToXAttributes();
  // The settings say the scale is 0, as a damaged file may.
  std::vector<OdDgXAttributePtr> xs = m->getXAttributeObjects(0x57000000);
  bool patched = false;
  for (const OdDgXAttributePtr& x : xs)
    if (auto* d = dynamic_cast<OdDgDetailingSymbolXAttribute*>(x.get()))
      if (d->isSecondForm())
      {
        d->setKind2Double1(0.0);
        patched = true;
      }
  ASSERT_TRUE(patched);
  m->removeXAttributes(0x57000000);
  for (const OdDgXAttributePtr& x : xs)
    m->addXAttribute(*x);
  OdDgDetailingSymbolImpl read(m.get(), OdDgDetailingSymbolImpl::kSectionMarker);
  read.loadFromXAttributes();
  ASSERT_DOUBLE_EQ(0.0, read.getDetailingSymbolScale());
  const OdGeMatrix3d before = m->getTransformation();
  EXPECT_EQ(eOk, read.setScale(2.0));
  EXPECT_DOUBLE_EQ(2.0, read.getDetailingSymbolScale());
  const OdGeMatrix3d after = m->getTransformation();
  for (int r = 0; r < 3; ++r)
    for (int c = 0; c < 3; ++c)
      EXPECT_TRUE(std::isfinite(after(r, c)) && after(r, c) == before(r, c)) << r << "," << c;
}

TEST_F(DetailingClasses, TheRangeOfAMarkedSymbolCoversItsRegeneratedParts)
{
  for (const KindRow& row : kindRows())
  {
    OdDgElementPtr e = place(row.make());
    odDgDetailingSymbolOf(e.get())->setNeedsUpdate(true);
    OdGeExtents3d ext;
    const OdResult r = row.threeD ? dynamic_cast<OdDgDetailingSymbolCellHeader3d&>(*e).getGeomExtents(ext)
                                  : dynamic_cast<OdDgDetailingSymbolCellHeader2d&>(*e).getGeomExtents(ext);
    EXPECT_EQ(eOk, r) << row.name;
    EXPECT_TRUE(ext.contains(O) || row.kind == 3) << row.name;
    EXPECT_FALSE(odDgDetailingSymbolOf(e.get())->needsUpdate()) << row.name;
    EXPECT_FALSE(dynamic_cast<OdDgCellHeaderElement&>(*e).members().empty()) << row.name;
  }
}

TEST_F(DetailingClasses, MarkerSettersSkipEqualValuesExceptTheSectionSizeFactor)
{
  const struct
  {
    const char* what;
    OdDgElementPtr (*make)();
    std::function<void(OdDgElement&)> set;
    bool rebuilds;
  } cases[] = {
      {"section size factor, equal", &makeOf<OdDgSectionMarker2d>,
       [](OdDgElement& e) { dynamic_cast<OdDgSectionMarker2d&>(e).setSizeFactor(1.0 + 1e-11); }, true},
      {"arrow size factor, equal", &makeOf<OdDgArrowMarker2d>,
       [](OdDgElement& e) { dynamic_cast<OdDgArrowMarker2d&>(e).setSizeFactor(1.0 + 1e-11); }, false},
      {"arrow size factor, new", &makeOf<OdDgArrowMarker2d>,
       [](OdDgElement& e) { dynamic_cast<OdDgArrowMarker2d&>(e).setSizeFactor(1.5); }, true},
      {"arrow flipped, same", &makeOf<OdDgArrowMarker2d>,
       [](OdDgElement& e) { dynamic_cast<OdDgArrowMarker2d&>(e).setFlipped(false); }, false},
      {"arrow flipped, new", &makeOf<OdDgArrowMarker3d>,
       [](OdDgElement& e) { dynamic_cast<OdDgArrowMarker3d&>(e).setFlipped(true); }, true},
      {"detail radius, equal", &makeOf<OdDgDetailMarker2d>,
       [](OdDgElement& e) { dynamic_cast<OdDgDetailMarker2d&>(e).setDetailRadius(1.0 - 1e-11); }, false},
      {"detail radius, new", &makeOf<OdDgDetailMarker3d>,
       [](OdDgElement& e) { dynamic_cast<OdDgDetailMarker3d&>(e).setDetailRadius(12.0); }, true},
  };
  for (const auto& c : cases)
  {
    OdDgElementPtr e = place(c.make());
    c.set(*e);
    // A rebuild makes the marker's parts.
    EXPECT_EQ(c.rebuilds, odDgDetailingSymbolOf(e.get())->childrenInitialized()) << c.what;
    EXPECT_EQ(c.rebuilds, !dynamic_cast<OdDgCellHeaderElement&>(*e).members().empty()) << c.what;
  }
}

TEST_F(DetailingClasses, ADeepCloneReadsTheSettingsOfItsCopiedAttributes)
{
  OdSmartPtr<OdDgArrowMarker2d> m = OdDgArrowMarker2d::createObject();
  place(OdDgElementPtr(m));
  ASSERT_EQ(eOk, m->setSizeFactor(1.5));
  ASSERT_EQ(eOk, m->setFlipped(true));
  const std::size_t before = model->graphicElementIds().size();
  OdDgIdMappingPtr mapping = OdDgIdMapping::createObject();
  db->deepCloneObjects(std::vector<OdDgElementId>(1, m->elementId()), model->elementId(), mapping.get());
  ASSERT_EQ(before + 1, model->graphicElementIds().size());
  OdDgElementPtr copy = model->graphicElementIds().back().openObject();
  ASSERT_FALSE(copy.isNull());
  auto* arrow = dynamic_cast<OdDgArrowMarker2d*>(copy.get());
  ASSERT_NE(nullptr, arrow);
  EXPECT_NE(m.get(), arrow);
  EXPECT_DOUBLE_EQ(1.5, arrow->getSizeFactor());
  EXPECT_TRUE(arrow->isFlipped());
  EXPECT_EQ(m->members().size(), arrow->members().size());
}
