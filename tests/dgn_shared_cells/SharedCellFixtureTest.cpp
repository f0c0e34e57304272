// Shared cell definitions and references built by hand: records, lookup,
// drawing, extents, clipping, explode, and definitions that contain
// themselves.
#include <gtest/gtest.h>

#include "cells/DgCellBoundaryClip.h"

#include <algorithm>
#include <functional>
#include <cmath>
#include <cstdio>
#include <string>
#include <unistd.h>
#include <cstring>

#include "../dgn_testkit/DgRecordingDraw.h"
#include "../dgn_testkit/DgSharedCellBuild.h"
#include "../platform_gi/GiTestKit.h"
#include "database/DgDatabase.h"
#include "OdGsDevice.h"
#include "record/DgRecordView.h"
#include "OdRxObjectImpl.h"
#include "elements/DgGiContextForDgDatabase.h"
#include "elements/DgGsPath.h"
#include "database/DgHostAppServices.h"
#include "module/DgModule.h"
#include "cells/DgSharedCellBoundaryClip.h"
#include "cells/DgSharedCellRecord.h"
#include "tables/DgTables.h"
#include "OdGeScale3d.h"
#include "OdError.h"
#include "OdAnsiString.h"
#include "cells/DgCellHeaderElements.h"
#include "geometry/DgComplexElements.h"
#include "geometry/DgLinearElements.h"
#include "cells/DgSharedCellElements.h"
#include "text/DgTextElements.h"

namespace
{
class SharedCells : public ::testing::Test
{
protected:
  void SetUp() override
  {
    db = services->createDatabase();
    db->initialize();
    model = db->modelAt(0);
  }

  // A definition of the database, listed in its table, with one line per
  // pair of points given.
  OdDgSharedCellDefinitionPtr definition(const OdString& name,
                                         const std::vector<std::pair<OdGePoint3d, OdGePoint3d>>& lines = {})
  {
    OdDgSharedCellDefinitionPtr def = dgntest::addSharedCellDefinition(*db, name);
    for (const auto& l : lines)
    {
      OdSmartPtr<OdDgLine3d> line = OdDgLine3d::createObject();
      line->setStartPoint(l.first);
      line->setEndPoint(l.second);
      def->add(line.get());
    }
    return def;
  }

  // A reference in the default model.
  OdDgSharedCellReferencePtr reference(const OdString& name, const OdGePoint3d& origin = OdGePoint3d(),
                                       OdDgElement* owner = nullptr)
  {
    OdDgSharedCellReferencePtr ref =
        dgntest::addSharedCellReference(*db, *model, name, static_cast<OdDgSharedCellDefinition*>(owner));
    ref->setOrigin(origin);
    return ref;
  }

  OdDgModuleScope module;
  OdDgHostAppServicesPtr services = odDgCreateHostAppServices();
  OdDgDatabasePtr db;
  OdDgModel* model = nullptr;
};

double readDouble(const OdDgByteArray& b, std::size_t at)
{
  double v;
  std::memcpy(&v, b.data() + at, 8);
  return v;
}

bool near(const OdGePoint3d& a, const OdGePoint3d& b, double tol = 1e-9) { return a.distanceTo(b) <= tol; }
} // namespace

TEST_F(SharedCells, NewRecordsHoldTheDefaultFields)
{
  // Definition: component count, 2 flag bytes, class map 1, the empty
  // range, identity, origin 0. Reference: instance word 0, overrides 0,
  // class map 1, the empty range, identity, origin 0.
  struct Case
  {
    OdDgElementPtr element;
    std::size_t at;
    std::size_t rangeAt;
  };
  const Case cases[] = {
      {OdDgElementPtr(OdDgSharedCellDefinition::createObject().get()), OdDgSharedCellDefinitionRecord::kFieldsAt, 4},
      {OdDgElementPtr(OdDgSharedCellReference::createObject().get()), OdDgSharedCellReferenceRecord::kFieldsAt, 8},
  };
  for (const Case& c : cases)
  {
    SCOPED_TRACE(c.element->isA()->name());
    OdDgByteArray bytes;
    c.element->writeRecord(bytes);
    ASSERT_GE(bytes.size(), c.at + (c.rangeAt == 4 ? 148u : 152u));
    EXPECT_EQ(bytes[c.at + c.rangeAt - 2], 1);   // class map 1, low byte
    EXPECT_EQ(bytes[c.at + c.rangeAt - 1], 0);
    for (int i = 0; i < 3; ++i)
    {
      EXPECT_EQ(readDouble(bytes, c.at + c.rangeAt + 8 * i), 1e20);
      EXPECT_EQ(readDouble(bytes, c.at + c.rangeAt + 24 + 8 * i), -1e20);
    }
    for (int row = 0; row < 3; ++row)
      for (int col = 0; col < 3; ++col)
        EXPECT_EQ(readDouble(bytes, c.at + c.rangeAt + 48 + 8 * (3 * row + col)), row == col ? 1.0 : 0.0);
    for (int i = 0; i < 3; ++i)
      EXPECT_EQ(readDouble(bytes, c.at + c.rangeAt + 120 + 8 * i), 0.0);
  }
  EXPECT_TRUE(OdDgSharedCellDefinition::createObject()->isComplex());
  // A new definition carries header flag 0x0400; a new reference does not.
  {
    OdDgByteArray def, ref;
    OdDgSharedCellDefinition::createObject()->writeRecord(def);
    OdDgSharedCellReference::createObject()->writeRecord(ref);
    EXPECT_NE(def[OdDgRecord::kFlagsAt + 1] & 0x04, 0);
    EXPECT_EQ(ref[OdDgRecord::kFlagsAt + 1] & 0x04, 0);
    EXPECT_TRUE(OdDgSharedCellDefinition::createObject()->displayHeader().getHeaderFlag0400());
  }
}

TEST_F(SharedCells, TransformationKeepsNoTranslationAndUnknownOverrideBitsStay)
{
  OdDgSharedCellReferencePtr ref = OdDgSharedCellReference::createObject();
  OdGeMatrix3d m = OdGeMatrix3d::rotation(0.5, OdGeVector3d::kZAxis);
  m(0, 3) = 7;
  m(1, 3) = 8;
  m(2, 3) = 9;
  ASSERT_EQ(ref->setTransformation(m), eOk);
  const OdGeMatrix3d got = ref->getTransformation();
  EXPECT_EQ(got.translation(), OdGeVector3d());
  EXPECT_NEAR(got(0, 1), m(0, 1), 1e-15);

  // Bits the system does not use pass through the bit setters.
  OdDgByteArray bytes;
  ref->writeRecord(bytes);
  bytes[OdDgSharedCellReferenceRecord::kFieldsAt + 5] = 0xA1;   // bits 8-15 of the flags
  bytes[OdDgSharedCellReferenceRecord::kFieldsAt + 4] = 0x42;   // bits 1 and 6
  ASSERT_TRUE(ref->patchRecord(OdDgSharedCellReferenceRecord::kFieldsAt + 4,
                               bytes.data() + OdDgSharedCellReferenceRecord::kFieldsAt + 4, 2));
  EXPECT_TRUE(ref->getOverrideBit1());
  EXPECT_TRUE(ref->getOverrideBit6());
  ASSERT_EQ(ref->setOverrideBit3(true), eOk);
  ASSERT_EQ(ref->setOverrideBit6(false), eOk);
  EXPECT_EQ(ref->getOverrideFlags(), 0xA100 | 0x02 | 0x08);
}

// The stored instance's four integer switches set their bit for 1 only:
// 2, like 0 or any other value, clears it, whatever was there before.
TEST(SharedCellRecordSwitches, OnlyOneSetsTheBit)
{
  typedef OdDgSharedCellReferenceRecord Rec;
  typedef OdResult (Rec::*Setter)(int);
  const struct { Setter set; OdUInt16 bit; } setters[] = {
      {&Rec::setOverrideBit0, Rec::kLevelOverride},
      {&Rec::setOverrideBit3, Rec::kColorOverride},
      {&Rec::setOverrideBit4, Rec::kWeightOverride},
      {&Rec::setOverrideBit5, Rec::kStyleOverride}};
  const struct { int value; bool set; } values[] = {{1, true}, {0, false}, {2, false}, {-1, false}, {3, false}};
  for (const auto& s : setters)
    for (const auto& v : values)
      for (OdUInt16 before : {OdUInt16(0), OdUInt16(0xFFFF)})
      {
        Rec r;
        r.overrideFlags = before;
        EXPECT_EQ((r.*s.set)(v.value), eOk);
        EXPECT_EQ(r.getOverride(s.bit), v.set) << "bit " << s.bit << " value " << v.value;
        // The other bits stay as they were.
        EXPECT_EQ(r.overrideFlags & ~s.bit, before & ~s.bit);
      }
}

TEST_F(SharedCells, ReferencesFindTheirDefinitionByNameAndFollowRenames)
{
  OdDgSharedCellDefinitionPtr a = definition("A", {{OdGePoint3d(0, 0, 0), OdGePoint3d(1, 0, 0)}});
  OdDgSharedCellDefinitionPtr b = definition("B");
  OdDgSharedCellReferencePtr r1 = reference("A");
  OdDgSharedCellReferencePtr r2 = reference("A");
  OdDgSharedCellReferencePtr missing = reference("nowhere");
  EXPECT_EQ(r1->findDefinition().get(), a.get());
  EXPECT_TRUE(missing->findDefinition().isNull());
  EXPECT_EQ(a->referenceIds().size(), 2u);

  // A definition of that name later is found by the next lookup.
  OdDgSharedCellDefinitionPtr later = definition("nowhere");
  EXPECT_EQ(missing->findDefinition().get(), later.get());

  // Renaming the definition renames its references.
  ASSERT_EQ(a->setName("A2"), eOk);
  EXPECT_EQ(r1->getDefinitionName(), OdString("A2"));
  EXPECT_EQ(r2->getDefinitionName(), OdString("A2"));
  EXPECT_EQ(db->getSharedCellDefinitionTable()->getAt("A2"), a->elementId());

  // Another name moves the reference to the other definition's list.
  r2->setDefinitionName("B");
  EXPECT_EQ(r2->findDefinition().get(), b.get());
  EXPECT_EQ(a->referenceIds().count(r2->elementId()), 0u);
  EXPECT_EQ(b->referenceIds().count(r2->elementId()), 1u);
  // The empty name or the same name changes nothing.
  const OdDgByteArray before = r2->recordBytes();
  r2->setDefinitionName("");
  r2->setDefinitionName("B");
  EXPECT_EQ(r2->recordBytes(), before);
}

// A highlight path through a shared cell reference runs on into the
// definition it places, so the leaf is what the reference shows; other
// elements, and a reference whose definition is missing, push only
// themselves.
TEST_F(SharedCells, HighlightPathsRunIntoThePlacedDefinition)
{
  OdDgSharedCellDefinitionPtr def = definition("Door", {{OdGePoint3d(0, 0, 0), OdGePoint3d(1, 0, 0)}});
  OdDgSharedCellReferencePtr placed = reference("Door");
  OdDgSharedCellReferencePtr missing = reference("nowhere");
  OdDgElementId lineId = def->childIds().front();
  struct Case
  {
    const char* what;
    OdDgElementId id;
    std::vector<OdDgElementId> leafFirst;
  } cases[] = {
    {"placed", placed->elementId(), {def->elementId(), placed->elementId()}},
    {"missing", missing->elementId(), {missing->elementId()}},
    {"plain", lineId, {lineId}},
  };
  for (const Case& c : cases)
  {
    SCOPED_TRACE(c.what);
    OdDgGsPath path;
    const std::vector<OdDgElementId> ids = {c.id, lineId};
    auto it = ids.cbegin();
    path.addElementAndDefinition(it);
    EXPECT_EQ(it, ids.cbegin() + 1);
    ASSERT_EQ(path.size(), c.leafFirst.size());
    const OdDgGsPath::Node* n = path.leafNode();
    for (const OdDgElementId& id : c.leafFirst)
    {
      ASSERT_NE(n, nullptr);
      EXPECT_EQ(n->elementId(), id);
      EXPECT_EQ(n->selectionMarker(), 0);
      n = n->parent();
    }
  }
}

// A definition made in memory is written with the database and found again,
// with its members and its references, after a read; listing it twice stores
// it once.
TEST_F(SharedCells, ANewDefinitionIsSavedAndReadBack)
{
  OdDgSharedCellDefinitionPtr def = definition("Saved", {{OdGePoint3d(0, 0, 0), OdGePoint3d(2, 0, 0)}});
  db->getSharedCellDefinitionTable()->add(def.get());
  reference("Saved", OdGePoint3d(10, 0, 0));
  EXPECT_EQ(std::count(db->nonModelElementIds().begin(), db->nonModelElementIds().end(), def->elementId()), 1);

  const std::string path = "/tmp/vt_dgn_newdef_" + std::to_string(::getpid()) + ".dgn";
  db->writeFile(OdString(path.c_str()));
  OdDgDatabasePtr back = services->createDatabase();
  back->readFile(OdString(path.c_str()));
  std::remove(path.c_str());

  const OdDgElementId id = back->getSharedCellDefinitionTable()->getAt(OdString("Saved"));
  ASSERT_FALSE(id.isNull());
  OdDgSharedCellDefinitionPtr read = OdDgSharedCellDefinition::cast(id.openObject().get());
  ASSERT_FALSE(read.isNull());
  std::size_t members = 0;
  for (OdSmartPtr<OdDgElementIterator> it = read->createIterator(); !it->done(); it->step())
    ++members;
  EXPECT_EQ(members, 1u);
  EXPECT_EQ(std::count(back->nonModelElementIds().begin(), back->nonModelElementIds().end(), id), 1);
  // The reference in the model finds it by name.
  bool found = false;
  for (const OdDgElementId& g : back->modelAt(0)->graphicElementIds())
  {
    OdDgSharedCellReferencePtr r = OdDgSharedCellReference::cast(g.openObject().get());
    if (!r.isNull() && r->getDefinitionName() == OdString("Saved"))
      found = r->findDefinition().get() == read.get();
  }
  EXPECT_TRUE(found);
  // Another database's definition is refused.
  OdDgSharedCellDefinitionPtr foreign = OdDgSharedCellDefinition::createObject();
  back->addElement(foreign.get(), 0);
  EXPECT_THROW(db->getSharedCellDefinitionTable()->add(foreign.get()), OdError);
}

TEST_F(SharedCells, AnOwnLinkToAnotherElementHidesTheName)
{
  OdDgSharedCellDefinitionPtr a = definition("A");
  OdDgSharedCellDefinitionPtr b = definition("B");
  OdDgSharedCellReferencePtr r = reference("A");
  // A link by handle wins over the name.
  ASSERT_EQ(r->linkDefinitionByHandle(b->elementId()), eOk);
  EXPECT_EQ(r->findDefinition().get(), b.get());

  // The own link pointing at something that is no definition: no
  // definition, the name is not tried.
  OdDgSharedCellReferencePtr r2 = reference("A");
  ASSERT_EQ(r2->linkDefinitionByHandle(model->elementId()), eOk);
  EXPECT_TRUE(r2->findDefinition().isNull());
  // Changing the name drops the own link; the new name resolves.
  r2->setDefinitionName("B");
  EXPECT_EQ(r2->findDefinition().get(), b.get());
  EXPECT_FALSE(r2->hasLinkage(0x56D0));
}

TEST_F(SharedCells, DrawingPlacesTheDefinitionOnceUnderThePlacement)
{
  OdDgSharedCellDefinitionPtr def =
      definition("D", {{OdGePoint3d(0, 0, 0), OdGePoint3d(1, 0, 0)}, {OdGePoint3d(0, 0, 0), OdGePoint3d(0, 2, 0)}});
  OdDgSharedCellReferencePtr ref = reference("D", OdGePoint3d(10, 20, 0));
  const OdGeMatrix3d rot = OdGeMatrix3d::rotation((M_PI / 2), OdGeVector3d::kZAxis) * OdGeMatrix3d::scaling(3.0);
  ASSERT_EQ(ref->setTransformation(rot), eOk);

  dgntest::RecordingDraw draw;
  EXPECT_TRUE(ref->worldDraw(&draw));
  ASSERT_EQ(draw.count("polyline"), 2u);
  // (1, 0, 0) turns to (0, 3, 0) and moves to (10, 23, 0).
  EXPECT_TRUE(near(draw.drawn()[0].points[1], OdGePoint3d(10, 23, 0)));
  EXPECT_TRUE(near(draw.drawn()[1].points[1], OdGePoint3d(4, 20, 0)));
  EXPECT_EQ(draw.drawn()[0].transforms, 1);

  // Nothing is drawn for class map 0 or a non-zero instance word.
  ASSERT_EQ(ref->setClassMap(0), eOk);
  dgntest::RecordingDraw none;
  EXPECT_TRUE(ref->worldDraw(&none));
  EXPECT_TRUE(none.drawn().empty());
  OdGeExtents3d untouched(OdGePoint3d(1, 1, 1), OdGePoint3d(2, 2, 2));
  EXPECT_EQ(ref->getGeomExtents(untouched), eOk);
  EXPECT_TRUE(near(untouched.minPoint(), OdGePoint3d(1, 1, 1)));
}

TEST_F(SharedCells, ExtentsAreTheDefinitionsUnderThePlacement)
{
  OdDgSharedCellDefinitionPtr def = definition("E", {{OdGePoint3d(0, 0, 0), OdGePoint3d(2, 1, 0)}});
  OdDgSharedCellReferencePtr ref = reference("E", OdGePoint3d(5, 5, 0));
  ASSERT_EQ(ref->setTransformation(OdGeMatrix3d::scaling(2.0)), eOk);
  OdGeExtents3d ext;
  ASSERT_EQ(ref->getGeomExtents(ext), eOk);
  EXPECT_TRUE(near(ext.minPoint(), OdGePoint3d(5, 5, 0)));
  EXPECT_TRUE(near(ext.maxPoint(), OdGePoint3d(9, 7, 0)));
  // The definition's stored range followed its children.
  EXPECT_TRUE(near(def->getRangeHigh(), OdGePoint3d(2, 1, 0)));
}

TEST_F(SharedCells, ADefinitionThatContainsItselfEndsWithAWarning)
{
  // A contains a line and a reference to B; B contains a reference to A.
  OdDgSharedCellDefinitionPtr a = definition("A", {{OdGePoint3d(0, 0, 0), OdGePoint3d(1, 0, 0)}});
  OdDgSharedCellDefinitionPtr b = definition("B", {{OdGePoint3d(0, 0, 0), OdGePoint3d(0, 1, 0)}});
  reference("B", OdGePoint3d(1, 1, 0), a.get());
  reference("A", OdGePoint3d(2, 2, 0), b.get());
  OdDgSharedCellDefinitionPtr self = definition("S", {{OdGePoint3d(0, 0, 0), OdGePoint3d(1, 1, 0)}});
  reference("S", OdGePoint3d(1, 0, 0), self.get());
  OdDgSharedCellReferencePtr top = reference("A");
  OdDgSharedCellReferencePtr selfTop = reference("S");

  for (OdDgSharedCellReference* r : {top.get(), selfTop.get()})
  {
    services->clearWarnings();
    dgntest::RecordingDraw draw;
    EXPECT_TRUE(r->worldDraw(&draw));
    EXPECT_GE(draw.count("polyline"), 1u);
    EXPECT_LE(draw.count("polyline"), 3u);   // each definition expanded once per chain
    OdGeExtents3d ext;
    EXPECT_EQ(r->getGeomExtents(ext), eOk);
    OdDgObjectArray pieces;
    EXPECT_EQ(r->explode(pieces), eOk);
    (void)r->getClassMap();
    EXPECT_FALSE(services->warnings().empty());
  }
}

TEST_F(SharedCells, ClipBoundaryRoundTripsAndSplitsLoops)
{
  definition("C", {{OdGePoint3d(0, 0, 0), OdGePoint3d(1, 0, 0)}});
  OdDgSharedCellReferencePtr ref = reference("C", OdGePoint3d(3, 4, 0));
  ASSERT_EQ(ref->setTransformation(OdGeMatrix3d::rotation(0.3, OdGeVector3d::kZAxis) * OdGeMatrix3d::scaling(2.0)),
            eOk);
  OdGiClipBoundary none;
  EXPECT_FALSE(ref->getClipBoundary(none));
  EXPECT_FALSE(odDgSharedCellReferenceClipBoundary(ref.get(), none));

  OdGiClipBoundary in;
  const OdGePoint2d pts[] = {OdGePoint2d(0, 0), OdGePoint2d(5, 0), OdGePoint2d(5, 6), OdGePoint2d(0, 6)};
  for (const OdGePoint2d& p : pts)
    in.m_Points.push_back(p);
  ASSERT_EQ(ref->setClipBoundary(in), eOk);
  OdGiClipBoundary out;
  ASSERT_TRUE(odDgSharedCellReferenceClipBoundary(ref.get(), out));
  ASSERT_EQ(out.m_Points.size(), 4u);
  for (int i = 0; i < 4; ++i)
  {
    EXPECT_NEAR(out.m_Points[i].x, pts[i].x, 1e-9);
    EXPECT_NEAR(out.m_Points[i].y, pts[i].y, 1e-9);
  }

  // Loops of 4 and 5 points and a trailing one of 2 (no count).
  OdGiClipBoundary loops;
  auto addLoop = [&](int n, double at) {
    for (int i = 0; i < n; ++i)
      loops.m_Points.push_back(OdGePoint2d(at + i, i % 2));
  };
  addLoop(4, 0);
  loops.m_Points.push_back(OdGePoint2d(1e101, 0));
  addLoop(5, 10);
  loops.m_Points.push_back(OdGePoint2d(1e101, 0));
  addLoop(2, 20);
  ASSERT_EQ(ref->setTransformation(OdGeMatrix3d()), eOk);
  ASSERT_EQ(ref->setOrigin(OdGePoint3d()), eOk);
  ASSERT_EQ(ref->setClipBoundary(loops), eOk);
  OdGiClipBoundary b;
  OdGiExtendedClipBoundary x;
  ASSERT_TRUE(ref->getClipBoundary(b, &x, true));
  ASSERT_EQ(x.m_loopCounts.size(), 2u);
  EXPECT_EQ(x.m_loopCounts[0], 4);
  EXPECT_EQ(x.m_loopCounts[1], -5);
  EXPECT_EQ(x.m_loopPoints.size(), 11u);

  // Drawing pushes the clip before the placement and pops it after.
  class ClipCounting : public dgntest::RecordingDraw
  {
  public:
    OdGiWorldGeometry& geometry() const override { return m_geo; }
    mutable int pushed = 0, popped = 0;

  private:
    class Geo : public dgntest::RecordingGeometry
    {
    public:
      explicit Geo(const ClipCounting* o) : o(o) { owner = const_cast<ClipCounting*>(o); }
      void pushClipBoundary(OdGiClipBoundary*, OdGiAbstractClipBoundary*) override { ++o->pushed; }
      void popClipBoundary() override { ++o->popped; }
      const ClipCounting* o;
    };
    mutable Geo m_geo{this};
  } draw;
  EXPECT_TRUE(ref->worldDraw(&draw));
  EXPECT_EQ(draw.pushed, 1);
  EXPECT_EQ(draw.popped, 1);
}

TEST_F(SharedCells, ExplodeCopiesTheChildrenWithTheReferenceSymbology)
{
  OdDgSharedCellDefinitionPtr def = definition("X", {{OdGePoint3d(0, 0, 0), OdGePoint3d(1, 0, 0)},
                                                     {OdGePoint3d(0, 0, 0), OdGePoint3d(0, 1, 0)}});
  // The first child takes its colour by cell, the second has its own.
  OdDgElementPtr first = def->childIds()[0].openObject();
  OdDgElementPtr second = def->childIds()[1].openObject();
  ASSERT_EQ(first->setColorIndex(0xFFFFFFFEu), eOk);
  ASSERT_EQ(second->setColorIndex(3), eOk);
  OdDgSharedCellReferencePtr ref = reference("X", OdGePoint3d(5, 0, 0));
  ASSERT_EQ(ref->setColorIndex(7), eOk);

  OdDgObjectArray pieces;
  ASSERT_EQ(ref->explode(pieces), eOk);
  ASSERT_FALSE(pieces.empty());
  // Either one cell holding the copies or the copies themselves; the
  // geometry is placed and the by-cell colour resolved either way.
  std::vector<OdDgElementPtr> lines;
  for (const OdRxObjectPtr& p : pieces)
  {
    OdDgElement* e = dynamic_cast<OdDgElement*>(p.get());
    ASSERT_NE(e, nullptr);
    EXPECT_TRUE(e->elementId().isNull());
    if (OdDgCellHeaderElement* cell = dynamic_cast<OdDgCellHeaderElement*>(e))
    {
      EXPECT_EQ(cell->getName(), OdString("X"));
      for (const OdDgElementPtr& c : cell->members(true))
        lines.push_back(c);
    }
    else
      lines.push_back(OdDgElementPtr(e));
  }
  ASSERT_EQ(lines.size(), 2u);
  EXPECT_EQ(lines[0]->getColorIndex(), 7u);
  EXPECT_EQ(lines[1]->getColorIndex(), 3u);
  EXPECT_TRUE(near(static_cast<OdDgLine3d*>(lines[0].get())->getEndPoint(), OdGePoint3d(6, 0, 0)));

  // With the colour override every child takes the reference's colour.
  ASSERT_EQ(ref->setOverrideBit3(true), eOk);
  pieces.clear();
  ASSERT_EQ(ref->explode(pieces), eOk);
  for (const OdRxObjectPtr& p : pieces)
    if (OdDgLine3d* l = dynamic_cast<OdDgLine3d*>(p.get()))
      EXPECT_EQ(l->getColorIndex(), 7u);

  // Without a definition: nothing, and no error.
  OdDgSharedCellReferencePtr lost = reference("none");
  pieces.clear();
  EXPECT_NE(lost->explode(pieces), eOk);
  EXPECT_TRUE(pieces.empty());
}

TEST_F(SharedCells, TransformMovesOriginAndTurnsTheTransformation)
{
  definition("T", {{OdGePoint3d(0, 0, 0), OdGePoint3d(1, 0, 0)}});
  OdDgSharedCellReferencePtr ref = reference("T", OdGePoint3d(1, 0, 0));
  const OdGeMatrix3d xf = OdGeMatrix3d::translation(OdGeVector3d(0, 5, 0)) *
                          OdGeMatrix3d::rotation((M_PI / 2), OdGeVector3d::kZAxis);
  ASSERT_EQ(ref->transformBy(xf), eOk);
  EXPECT_TRUE(near(ref->getOrigin(), OdGePoint3d(0, 6, 0)));
  EXPECT_NEAR(ref->getTransformation()(1, 0), 1.0, 1e-12);
  EXPECT_EQ(ref->getTransformation().translation(), OdGeVector3d());
}

TEST_F(SharedCells, AnnotativeFlagLeavesOtherBitsAlone)
{
  OdDgSharedCellDefinitionPtr def = definition("N");
  EXPECT_FALSE(def->isAnnotative());
  ASSERT_EQ(def->setAnnotative(true), eOk);
  EXPECT_TRUE(def->isAnnotative());
  ASSERT_EQ(def->setAnnotative(false), eOk);
  EXPECT_FALSE(def->hasLinkage(0x56EA));   // flag word 0: no linkage
  const OdUInt8 word[4] = {0x05, 0, 0, 0};
  ASSERT_EQ(def->addRawLinkage(0x56EA, word, 4), eOk);
  EXPECT_TRUE(def->isAnnotative());
  ASSERT_EQ(def->setAnnotative(false), eOk);
  ASSERT_TRUE(def->hasLinkage(0x56EA));
  EXPECT_FALSE(def->isAnnotative());
}

TEST_F(SharedCells, AClipCutsWhatTheReferenceDraws)
{
  definition("K", {{OdGePoint3d(0, 0, 0), OdGePoint3d(10, 0, 0)}});
  OdDgSharedCellReferencePtr ref = reference("K", OdGePoint3d(100, 0, 0));
  OdGiClipBoundary clip;
  for (const OdGePoint2d& p : {OdGePoint2d(102, -1), OdGePoint2d(105, -1), OdGePoint2d(105, 1), OdGePoint2d(102, 1)})
    clip.m_Points.push_back(p);
  ASSERT_EQ(ref->setClipBoundary(clip), eOk);
  // New elements get no computed range yet; a vectorizer draws only
  // elements with one.
  const OdInt64 lineRange[6] = {0, -1, -1, 10, 2, 2};
  const OdInt64 refRange[6] = {100, -1, -1, 10, 2, 2};
  ASSERT_EQ(OdDgSharedCellDefinitionPtr(ref->findDefinition())->childIds()[0].openObject()->setRange(lineRange, true),
            eOk);
  ASSERT_EQ(ref->setRange(refRange, true), eOk);
  gitest::Rig rig;
  rig.vect.draw(ref.get());
  double low = 1e300, high = -1e300;
  for (const gitest::Prim& p : rig.rec.prims)
    for (const OdGePoint3d& q : p.points)
    {
      low = std::min(low, q.x);
      high = std::max(high, q.x);
    }
  EXPECT_NEAR(low, 102.0, 1e-6);
  EXPECT_NEAR(high, 105.0, 1e-6);

  // The cell family's clip extension hands out the reference's clip.
  OdDgCellBoundaryClipPEPtr pe = OdDgCellBoundaryClipPE::cast(ref.get());
  ASSERT_FALSE(pe.isNull());
  OdGiClipBoundary handed;
  ASSERT_TRUE(pe->getClipBoundary(ref.get(), handed));
  ASSERT_EQ(handed.m_Points.size(), 4u);
  EXPECT_NEAR(handed.m_Points[0].x, 102.0, 1e-9);
  EXPECT_NEAR(handed.m_Points[2].y, 1.0, 1e-9);
}

TEST_F(SharedCells, AxisScalesRescaleOneAxisOnly)
{
  OdDgSharedCellReferencePtr ref = OdDgSharedCellReference::createObject();
  ASSERT_EQ(ref->setTransformation(OdGeMatrix3d::rotation(0.7, OdGeVector3d::kZAxis) * OdGeMatrix3d::scaling(2.0)),
            eOk);
  double x = 0, y = 0, z = 0;
  EXPECT_EQ(ref->getXScale(nullptr), eInvalidInput);
  ASSERT_EQ(ref->setYScale(5.0), eOk);
  ASSERT_EQ(ref->getXScale(&x), eOk);
  ASSERT_EQ(ref->getYScale(&y), eOk);
  ASSERT_EQ(ref->getZScale(&z), eOk);
  EXPECT_NEAR(x, 2.0, 1e-12);
  EXPECT_NEAR(y, 5.0, 1e-12);
  EXPECT_NEAR(z, 2.0, 1e-12);
  EXPECT_NEAR(ref->getTransformation()(1, 1), 5.0 * std::cos(0.7), 1e-12);   // direction kept
  EXPECT_EQ(ref->setZScale(std::nan("")), eInvalidInput);
}

TEST_F(SharedCells, AnnotationScaleRescalesAboutTheOrigin)
{
  OdDgSharedCellDefinitionPtr def = definition("AN", {{OdGePoint3d(0, 0, 0), OdGePoint3d(1, 0, 0)}});
  OdDgSharedCellReferencePtr ref = reference("AN", OdGePoint3d(10, 0, 0));
  EXPECT_FALSE(ref->isAnnotative());
  EXPECT_EQ(ref->getAnnotationScale(), 1.0);
  ASSERT_EQ(ref->setAnnotationScale(2.0), eOk);
  EXPECT_EQ(ref->getAnnotationScale(), 2.0);
  EXPECT_TRUE(near(ref->getOrigin(), OdGePoint3d(10, 0, 0)));
  double x = 0;
  ref->getXScale(&x);
  EXPECT_NEAR(x, 2.0, 1e-12);
  EXPECT_NE(ref->getOverrideFlags() & 0x80, 0);
  // The definition is not annotative: neither is the reference.
  EXPECT_FALSE(ref->isAnnotative());
  ASSERT_EQ(def->setAnnotative(true), eOk);
  EXPECT_TRUE(ref->isAnnotative());
  // Not above 0: nothing changes.
  ASSERT_EQ(ref->setAnnotationScale(-1.0), eOk);
  EXPECT_EQ(ref->getAnnotationScale(), 2.0);
  ASSERT_EQ(ref->setAnnotative(false), eOk);
  EXPECT_FALSE(ref->isAnnotative());
  EXPECT_EQ(ref->getOverrideFlags() & 0x80, 0);
}

TEST_F(SharedCells, LineStyleScalesFollowTheFactorBeyondTheTolerance)
{
  OdDgSharedCellDefinitionPtr def = definition("LS", {{OdGePoint3d(0, 0, 0), OdGePoint3d(1, 0, 0)}});
  OdDgElementPtr child = def->childIds()[0].openObject();
  child->setLineStyleScale(1.5);
  ASSERT_EQ(def->transformByWithLineStyleScale(OdGeMatrix3d(), 1.0000000001), eOk);
  EXPECT_NEAR(child->getLineStyleScale(), 1.5, 1e-6);
  ASSERT_EQ(def->transformByWithLineStyleScale(OdGeMatrix3d::translation(OdGeVector3d(1, 0, 0)), 2.0), eOk);
  EXPECT_NEAR(child->getLineStyleScale(), 3.0, 1e-6);
  EXPECT_TRUE(near(static_cast<OdDgLine3d*>(child.get())->getEndPoint(), OdGePoint3d(2, 0, 0)));
}

TEST_F(SharedCells, AChildThatChangesMakesItsDefinitionsExtentsStale)
{
  OdDgSharedCellDefinitionPtr def = definition("R", {{OdGePoint3d(0, 0, 0), OdGePoint3d(1, 0, 0)}});
  OdDgSharedCellDefinitionPtr other = definition("R2");
  OdDgElementPtr child = def->childIds()[0].openObject();
  // One reactor per child, pointed at the last definition it joined.
  odDgAttachDefinitionReactor(child->elementId(), other->elementId());
  OdDgSharedCellDefReactorPtr r = odDgAttachDefinitionReactor(child->elementId(), def->elementId());
  std::size_t reactors = 0;
  for (const OdDgElementReactorPtr& x : child->getReactors())
    reactors += dynamic_cast<OdDgSharedCellDefReactor*>(x.get()) != nullptr;
  EXPECT_EQ(reactors, 1u);
  EXPECT_EQ(r->definitionId(), def->elementId());
  EXPECT_TRUE(odDgAttachDefinitionReactor(OdDgElementId(), def->elementId()).isNull());

  def->setExtentsStale(false);
  static_cast<OdDgLine3d*>(child.get())->setEndPoint(OdGePoint3d(4, 0, 0));
  child->notifyOnClose();
  EXPECT_TRUE(def->areExtentsStale());
  EXPECT_FALSE(other->areExtentsStale());
}

namespace
{
class NoticeModel : public OdGsModel
{
public:
  std::vector<const OdGiDrawable*> modified;
  void onModified(OdGiDrawable* d, OdGiDrawable*) override { modified.push_back(d); }
};

class NoticeNode : public OdGsCache
{
public:
  OdGsModel* owner = nullptr;
  OdGsModel* model() const override { return owner; }
};
} // namespace

TEST_F(SharedCells, AChangedChildHasTheGraphicsSystemRedrawEveryReference)
{
  OdDgSharedCellDefinitionPtr def = definition("G", {{OdGePoint3d(0, 0, 0), OdGePoint3d(1, 0, 0)}});
  OdDgSharedCellReferencePtr drawn = reference("G");
  OdDgSharedCellReferencePtr undrawn = reference("G");
  OdDgSharedCellReferencePtr elsewhere = reference("G");
  ASSERT_EQ(def->referenceIds().size(), 3u);
  OdSmartPtr<NoticeModel> model = OdRxObjectImpl<NoticeModel>::createObject();
  OdSmartPtr<NoticeNode> node = OdRxObjectImpl<NoticeNode>::createObject(), bare = OdRxObjectImpl<NoticeNode>::createObject();
  node->owner = model.get();
  drawn->setGsNode(node.get());
  elsewhere->setGsNode(bare.get());
  OdDgElementPtr child = def->childIds()[0].openObject();
  odDgAttachDefinitionReactor(child->elementId(), def->elementId());
  static_cast<OdDgLine3d*>(child.get())->setEndPoint(OdGePoint3d(4, 0, 0));
  child->notifyOnClose();
  // Only the reference with a node in a model is told, once.
  ASSERT_EQ(model->modified.size(), 1u);
  EXPECT_EQ(model->modified.front(), drawn.get());
  // An erased reference is passed over.
  model->modified.clear();
  ASSERT_EQ(drawn->erase(true), eOk);
  static_cast<OdDgLine3d*>(child.get())->setEndPoint(OdGePoint3d(5, 0, 0));
  child->notifyOnClose();
  EXPECT_TRUE(model->modified.empty());
  drawn->setGsNode(nullptr);
  elsewhere->setGsNode(nullptr);
}

TEST_F(SharedCells, AChangeOfModelUnitsLeavesADefinitionAsItIs)
{
  OdDgSharedCellDefinitionPtr def = definition("U", {{OdGePoint3d(0, 0, 0), OdGePoint3d(1, 2, 0)}});
  OdDgElementPtr child = def->childIds()[0].openObject();
  const OdGePoint3d end = static_cast<OdDgLine3d*>(child.get())->getEndPoint();
  OdGeExtents3d before;
  ASSERT_EQ(def->getGeomExtents(before), eOk);
  const OdDgByteArray bytes = def->recordBytes();
  EXPECT_EQ(def->applyModelUnitScale(10.0), eOk);
  OdGeExtents3d after;
  ASSERT_EQ(def->getGeomExtents(after), eOk);
  EXPECT_TRUE(after.minPoint().isEqualTo(before.minPoint()));
  EXPECT_TRUE(after.maxPoint().isEqualTo(before.maxPoint()));
  EXPECT_EQ(static_cast<OdDgLine3d*>(child.get())->getEndPoint(), end);
  EXPECT_EQ(def->recordBytes(), bytes);
  // An ordinary element of the model takes the same change.
  OdDgElementPtr line = OdDgElement::cast(OdDgLine3d::desc()->create().get());
  static_cast<OdDgLine3d*>(line.get())->setEndPoint(OdGePoint3d(1, 2, 0));
  EXPECT_EQ(line->applyModelUnitScale(10.0), eOk);
  EXPECT_EQ(static_cast<OdDgLine3d*>(line.get())->getEndPoint(), OdGePoint3d(10, 20, 0));
}

TEST_F(SharedCells, ADamagedPlacementMeasuresNothingAndDrawsWithoutHarm)
{
  definition("NAN", {{OdGePoint3d(0, 0, 0), OdGePoint3d(1, 0, 0)}});
  OdDgSharedCellReferencePtr ref = reference("NAN");
  OdDgByteArray bytes = ref->recordBytes();
  const double bad[2] = {std::nan(""), HUGE_VAL};
  for (double v : bad)
  {
    // Matrix entry (0, 0) straight into the record, as a file could hold it.
    std::memcpy(bytes.data() + OdDgSharedCellReferenceRecord::kFieldsAt + 56, &v, 8);
    ASSERT_TRUE(ref->patchRecord(OdDgSharedCellReferenceRecord::kFieldsAt + 56,
                                 bytes.data() + OdDgSharedCellReferenceRecord::kFieldsAt + 56, 8));
    OdGeExtents3d ext(OdGePoint3d(1, 1, 1), OdGePoint3d(2, 2, 2));
    EXPECT_EQ(ref->getGeomExtents(ext), eInvalidExtents);
    EXPECT_TRUE(near(ext.minPoint(), OdGePoint3d(1, 1, 1)));
    dgntest::RecordingDraw draw;
    EXPECT_TRUE(ref->worldDraw(&draw));
    double x = 0;
    EXPECT_EQ(ref->setXScale(2.0), eInvalidInput);
    EXPECT_EQ(ref->getXScale(&x), eOk);
  }
}

TEST_F(SharedCells, ExplodeLeavesTheDefinitionsComplexChildrenWhereTheyAre)
{
  OdDgSharedCellDefinitionPtr def = definition("CX", {{OdGePoint3d(0, 0, 0), OdGePoint3d(1, 0, 0)}});
  OdSmartPtr<OdDgComplexString> chain = OdDgComplexString::createObject();
  def->add(chain.get());
  OdSmartPtr<OdDgLine3d> member = OdDgLine3d::createObject();
  member->setStartPoint(OdGePoint3d(0, 0, 0));
  member->setEndPoint(OdGePoint3d(0, 3, 0));
  chain->add(member.get());
  // A cell lists its components by id: a copy of it would share them.
  OdSmartPtr<OdDgCellHeader3d> cell = OdDgCellHeader3d::createObject();
  def->add(cell.get());
  OdSmartPtr<OdDgLine3d> inCell = OdDgLine3d::createObject();
  inCell->setEndPoint(OdGePoint3d(0, 0, 7));
  cell->add(inCell.get());
  ASSERT_FALSE(cell->childIds().empty());

  OdDgSharedCellReferencePtr ref = reference("CX", OdGePoint3d(50, 0, 0));
  services->clearWarnings();
  OdDgObjectArray pieces;
  ASSERT_EQ(ref->explode(pieces), eOk);
  // Nothing in the definition moved.
  OdDgElementPtr stored = chain->childIds()[0].openObject();
  EXPECT_TRUE(near(static_cast<OdDgLine3d*>(stored.get())->getEndPoint(), OdGePoint3d(0, 3, 0)));
  EXPECT_TRUE(near(inCell->getEndPoint(), OdGePoint3d(0, 0, 7)));
  // The line, the chain and the cell came out placed, the cell with
  // copies of its members.
  // One cell named as the definition holds the placed copies.
  ASSERT_EQ(pieces.size(), 1u);
  OdDgCellHeaderElement* exploded = dynamic_cast<OdDgCellHeaderElement*>(pieces[0].get());
  ASSERT_NE(exploded, nullptr);
  const std::vector<OdDgElementPtr> copies = exploded->members(true);
  ASSERT_EQ(copies.size(), 3u);
  OdDgCellHeaderElement* innerCopy = dynamic_cast<OdDgCellHeaderElement*>(copies[2].get());
  ASSERT_NE(innerCopy, nullptr);
  EXPECT_TRUE(innerCopy->elementId().isNull());
  const std::vector<OdDgElementPtr> innerMembers = innerCopy->members(true);
  ASSERT_EQ(innerMembers.size(), 1u);
  EXPECT_NE(innerMembers[0].get(), inCell.get());
  EXPECT_TRUE(near(static_cast<OdDgLine3d*>(innerMembers[0].get())->getEndPoint(), OdGePoint3d(50, 0, 7)));
  EXPECT_TRUE(near(dynamic_cast<OdDgLine3d*>(copies[0].get())->getEndPoint(), OdGePoint3d(51, 0, 0)));
  OdDgComplexString* placed = dynamic_cast<OdDgComplexString*>(copies[1].get());
  ASSERT_NE(placed, nullptr);
  const std::vector<OdDgElementPtr> members = placed->getMembers();
  ASSERT_EQ(members.size(), 1u);
  EXPECT_TRUE(near(static_cast<OdDgLine3d*>(members[0].get())->getEndPoint(), OdGePoint3d(50, 3, 0)));
}

// A text node of the definition comes out of the explode as a placed copy
// holding copies of its texts; the definition's own texts stay put.
TEST_F(SharedCells, ExplodeCopiesATextNodeOfTheDefinitionWithItsTexts)
{
  OdDgSharedCellDefinitionPtr def = definition("TN", {{OdGePoint3d(0, 0, 0), OdGePoint3d(1, 0, 0)}});
  OdSmartPtr<OdDgTextNode3d> node = OdDgTextNode3d::createObject();
  def->add(node.get());
  std::vector<OdSmartPtr<OdDgText3d>> texts;
  for (int i = 0; i < 2; ++i)
  {
    OdSmartPtr<OdDgText3d> t = OdDgText3d::createObject();
    t->setText(i == 0 ? OdString(L"first") : OdString(L"second"));
    t->setCharacterHeight(1.0);
    t->setCharacterWidth(1.0);
    t->setOrigin(OdGePoint3d(0, 2.0 * i, 0));
    node->add(t.get());
    texts.push_back(t);
  }
  ASSERT_EQ(node->childIds().size(), 2u);

  OdDgSharedCellReferencePtr ref = reference("TN", OdGePoint3d(50, 0, 0));
  services->clearWarnings();
  OdDgObjectArray pieces;
  ASSERT_EQ(ref->explode(pieces), eOk);
  for (const OdString& w : services->warnings())
    EXPECT_EQ(OdAnsiString(w).find("complex element"), -1) << OdAnsiString(w).c_str();
  ASSERT_EQ(pieces.size(), 1u);
  OdDgCellHeaderElement* exploded = dynamic_cast<OdDgCellHeaderElement*>(pieces[0].get());
  ASSERT_NE(exploded, nullptr);
  const std::vector<OdDgElementPtr> copies = exploded->members(true);
  ASSERT_EQ(copies.size(), 2u);
  OdDgTextNode3d* placedNode = dynamic_cast<OdDgTextNode3d*>(copies[1].get());
  ASSERT_NE(placedNode, nullptr);
  const std::vector<OdSmartPtr<OdDgTextElement>> placedTexts = placedNode->getTexts();
  ASSERT_EQ(placedTexts.size(), 2u);
  for (int i = 0; i < 2; ++i)
  {
    EXPECT_NE(placedTexts[i].get(), static_cast<OdDgTextElement*>(texts[i].get()));
    EXPECT_TRUE(near(placedTexts[i]->getOrigin(), OdGePoint3d(50, 2.0 * i, 0)));
    EXPECT_TRUE(near(texts[i]->getOrigin(), OdGePoint3d(0, 2.0 * i, 0)));
  }
  EXPECT_EQ(placedTexts[1]->getText(), OdString(L"second"));
  // The definition still holds its own texts, the copy none of them.
  EXPECT_EQ(node->childIds().size(), 2u);
  for (const OdDgElementId& id : placedNode->childIds())
    EXPECT_EQ(std::count(node->childIds().begin(), node->childIds().end(), id), 0);
}

TEST_F(SharedCells, ChildrenDrawByPriorityAndLaterChildrenJoinTheOrder)
{
  OdDgSharedCellDefinitionPtr def = definition("P", {{OdGePoint3d(0, 0, 0), OdGePoint3d(1, 0, 0)},
                                                    {OdGePoint3d(0, 0, 0), OdGePoint3d(2, 0, 0)},
                                                    {OdGePoint3d(0, 0, 0), OdGePoint3d(3, 0, 0)}});
  // Priorities 5, -1, 3 into the children's records, as a file holds them.
  const OdInt32 priorities[3] = {5, -1, 3};
  std::vector<OdDgElementPtr> kids;
  for (int i = 0; i < 3; ++i)
  {
    OdDgElementPtr child = def->childIds()[i].openObject();
    OdDgByteArray bytes;
    child->writeRecord(bytes);
    std::memcpy(bytes.data() + 40, &priorities[i], 4);
    OdDgRecordKey key;
    key.read(bytes.data(), bytes.size(), 0);
    child->readRecord(key, bytes.data(), static_cast<OdUInt32>(bytes.size()));
    kids.push_back(child);
  }
  auto order = [&]() {
    std::vector<double> ends;
    dgntest::RecordingDraw draw;
    EXPECT_TRUE(def->worldDraw(&draw));
    for (const dgntest::DrawnPrimitive& p : draw.drawn())
      ends.push_back(p.points.back().x);
    return ends;
  };
  EXPECT_EQ(order(), (std::vector<double>{2, 3, 1}));

  // A child added after the order was worked out is drawn too.
  OdSmartPtr<OdDgLine3d> late = OdDgLine3d::createObject();
  late->setEndPoint(OdGePoint3d(4, 0, 0));
  def->add(late.get());
  EXPECT_EQ(order().size(), 4u);

  // Display property bit 11 keeps the order as it was last worked out.
  OdDgSharedCellDefinitionPtr plain = definition("P2", {{OdGePoint3d(0, 0, 0), OdGePoint3d(1, 0, 0)}});
  ASSERT_TRUE(plain->setPropertyBit11(1));
  dgntest::RecordingDraw draw;
  EXPECT_TRUE(plain->worldDraw(&draw));
  EXPECT_EQ(draw.count("polyline"), 1u);
}

TEST_F(SharedCells, ADefinitionMovedToAModelPointsItsChildrenAtItselfAndKeepsTheirGeometry)
{
  OdDgSharedCellDefinitionPtr def = definition("M", {{OdGePoint3d(0, 0, 0), OdGePoint3d(3, 0, 0)}});
  OdDgSharedCellDefinitionPtr other = definition("M2");
  OdDgElementPtr child = def->childIds()[0].openObject();
  odDgAttachDefinitionReactor(child->elementId(), other->elementId());
  def->moveToModel(model->elementId());
  EXPECT_EQ(def->getRootModelId(), model->elementId());
  const OdDgSharedCellDefReactor* found = nullptr;
  for (const OdDgElementReactorPtr& x : child->getReactors())
    if (const OdDgSharedCellDefReactor* d = dynamic_cast<const OdDgSharedCellDefReactor*>(x.get()))
      found = d;
  ASSERT_TRUE(found);
  EXPECT_EQ(found->definitionId(), def->elementId());
  EXPECT_TRUE(near(static_cast<OdDgLine3d*>(child.get())->getEndPoint(), OdGePoint3d(3, 0, 0)));
}

// Entering a model in master units: a reference's placement follows the
// model's working units, while its definition, placed only through its
// references, keeps what it holds.
TEST_F(SharedCells, AReferenceEnteringAModelScalesItsPlacementAndItsDefinitionStays)
{
  model->setMasterUnitCode(12);
  ASSERT_EQ(model->setWorkingUnitKind(3), eOk);
  const double f = model->convertUORsToWorkingUnits(1.0);
  ASSERT_GT(std::fabs(f - 1.0), 1e-6);
  OdDgSharedCellDefinitionPtr def = definition("U", {{OdGePoint3d(0, 0, 0), OdGePoint3d(3, 0, 0)}});
  OdDgSharedCellReferencePtr ref = reference("U", OdGePoint3d(2, 3, 4));
  OdGeMatrix3d turn = OdGeMatrix3d::rotation(0.5, OdGeVector3d::kZAxis);
  ASSERT_EQ(ref->setTransformation(turn), eOk);

  ref->moveToModel(model->elementId());
  EXPECT_TRUE(near(ref->getOrigin(), OdGePoint3d(2 * f, 3 * f, 4 * f)));
  const OdGeMatrix3d m = ref->getTransformation();
  for (int i = 0; i < 3; ++i)
    for (int j = 0; j < 3; ++j)
      EXPECT_NEAR(m(i, j), turn(i, j) * f, 1e-12) << i << j;
  EXPECT_DOUBLE_EQ(ref->getUnitsFactor(), f);

  // A factor of 1 changes nothing; 0 and non-finite factors are refused.
  const OdGePoint3d at = ref->getOrigin();
  EXPECT_EQ(ref->applyUnitScale(1.0), eOk);
  EXPECT_EQ(ref->getOrigin(), at);
  for (double bad : {0.0, std::nan("")})
  {
    EXPECT_EQ(ref->applyUnitScale(bad), eInvalidInput);
    EXPECT_EQ(ref->getOrigin(), at);
  }

  def->moveToModel(model->elementId());
  EXPECT_EQ(def->getRootModelId(), model->elementId());
  EXPECT_DOUBLE_EQ(def->getUnitsFactor(), 1.0);
  OdDgElementPtr child = def->childIds()[0].openObject();
  EXPECT_TRUE(near(static_cast<OdDgLine3d*>(child.get())->getEndPoint(), OdGePoint3d(3, 0, 0)));
}

TEST_F(SharedCells, TrueWidthsGrowByTheModelsUnitsOnlyUnderALineStyleOverride)
{
  model->setMasterUnitCode(12);
  ASSERT_EQ(model->setWorkingUnitKind(3), eOk);
  const double f = model->convertWorkingUnitsToUORs(1.0);
  ASSERT_GT(std::fabs(f - 1.0), 1e-6);
  definition("W", {{OdGePoint3d(0, 0, 0), OdGePoint3d(1, 0, 0)}});
  OdDgSharedCellReferencePtr ref = reference("W");
  ref->setLineStyleScale(2.0);
  struct Case
  {
    bool styleOverride;
    bool trueWidth;
    OdGiDgLinetypeModifiers::WidthMode mode;
    double start, end;    // expected widths, given 3 and 5
  };
  const Case cases[] = {
    {false, true, OdGiDgLinetypeModifiers::kLsWidthTapered, 3, 5},
    {true, true, OdGiDgLinetypeModifiers::kLsWidthConstant, 3 * f, 5},
    {true, true, OdGiDgLinetypeModifiers::kLsWidthTapered, 3 * f, 5 * f},
    {true, false, OdGiDgLinetypeModifiers::kLsWidthTapered, 3, 5},
    {true, true, OdGiDgLinetypeModifiers::kLsNoWidth, 3, 5},
  };
  for (const Case& c : cases)
  {
    SCOPED_TRACE(int(&c - cases));
    ASSERT_EQ(ref->setOverrideBit5(c.styleOverride), eOk);
    OdGiDgLinetypeModifiers given;
    given.setWidthFlag(c.mode != OdGiDgLinetypeModifiers::kLsNoWidth);
    given.setWidthMode(c.mode);
    given.setTrueWidthFlag(c.trueWidth);
    given.setStartWidth(3);
    given.setEndWidth(5);
    OdGiDummySubEntityTraits traits;
    traits.setLineStyleModifiers(&given);
    EXPECT_TRUE(ref->subSetAttributes(&traits) & 0x4);
    const OdGiDgLinetypeModifiers* used = traits.lineStyleModifiers();
    ASSERT_TRUE(used);
    EXPECT_NEAR(used->getStartWidth(), c.start, 1e-9 * f);
    EXPECT_NEAR(used->getEndWidth(), c.end, 1e-9 * f);
    EXPECT_NEAR(traits.lineTypeScale(), c.styleOverride ? 2.0 * f : f, 1e-9 * f);
    // What the traits were handed stays as it was; asking again does not
    // scale twice.
    EXPECT_EQ(given.getStartWidth(), 3.0);
    ref->subSetAttributes(&traits);
    EXPECT_NEAR(traits.lineStyleModifiers()->getStartWidth(), c.start, 1e-9 * f);
  }
}

namespace
{
// A recording drawing whose traits keep every draw-flag word set.
class FlagsDraw : public dgntest::RecordingDraw
{
public:
  explicit FlagsDraw(OdGiRegenType regen = kOdGiStandardDisplay) : RecordingDraw(regen) {}
  class Traits : public OdGiDummySubEntityTraits
  {
  public:
    std::vector<OdUInt32> set;
    void setDrawFlags(OdUInt32 flags) override
    {
      set.push_back(flags);
      OdGiDummySubEntityTraits::setDrawFlags(flags);
    }
  };
  OdGiSubEntityTraits& subEntityTraits() const override { return traits; }
  mutable Traits traits;
};
} // namespace

TEST_F(SharedCells, OverridesReachTheDefinitionAsDrawFlagsAndTheOldFlagsComeBack)
{
  definition("F", {{OdGePoint3d(0, 0, 0), OdGePoint3d(1, 0, 0)}});
  OdDgSharedCellReferencePtr ref = reference("F");
  struct Case
  {
    bool level, color, weight, style, dropStyle;
    OdUInt32 inherited, during;
  };
  const Case cases[] = {
    {false, false, false, false, false, 0x00, 0x00},
    {true, true, false, false, false, 0x00, 0x11},
    {false, false, true, false, false, 0x00, 0x02},
    {false, false, false, true, false, 0x00, 0x0C},
    // A nested reference told to drop the enclosing style override draws
    // its own line styles, unless it overrides them itself.
    {false, true, false, false, true, 0x0C, 0x01},
    {false, false, false, true, true, 0x0C, 0x0C},
    {false, false, false, false, false, 0x0C, 0x0C},
  };
  for (const Case& c : cases)
  {
    SCOPED_TRACE(int(&c - cases));
    ASSERT_EQ(ref->setOverrideBit0(c.level), eOk);
    ASSERT_EQ(ref->setOverrideBit3(c.color), eOk);
    ASSERT_EQ(ref->setOverrideBit4(c.weight), eOk);
    ASSERT_EQ(ref->setOverrideBit5(c.style), eOk);
    ref->setDropStyleOverrides(c.dropStyle);
    FlagsDraw draw;
    draw.traits.OdGiDummySubEntityTraits::setDrawFlags(c.inherited);
    EXPECT_TRUE(ref->worldDraw(&draw));
    EXPECT_EQ(draw.count("polyline"), 1u);
    ASSERT_EQ(draw.traits.set.size(), 2u);
    EXPECT_EQ(draw.traits.set[0], c.during);
    EXPECT_EQ(draw.traits.set[1], c.inherited);
  }
}

namespace
{
class PrintContext : public OdGiContextForDgDatabaseToPlotStyleSupport
{
};
class PrintFlagsDraw : public FlagsDraw
{
public:
  OdGiContext* context() const override { return ctx; }
  OdGiContext* ctx = nullptr;
};
} // namespace

TEST_F(SharedCells, APrintContextAndThePrintStyleOfTheReferenceAddOverrides)
{
  definition("P", {{OdGePoint3d(0, 0, 0), OdGePoint3d(1, 0, 0)}});
  OdDgSharedCellReferencePtr ref = reference("P");
  OdSmartPtr<PrintContext> print(new OdRxObjectImpl<PrintContext>(), kOdRxAttach);
  print->setDatabase(db.get());
  OdRxObjectPtr plotStyle = OdDgInternalPlotStyle::desc()->create();
  struct Case
  {
    const char* what;
    bool styleBit;
    bool entry;
    std::function<void(OdDgPlotStyleData&)> style;
    bool f297, f298, f299;
    OdUInt32 during;
    // Print styles count only in a plot generated with a print style.
    bool plotting = true;
    bool withStyle = true;
  };
  const auto none = [](OdDgPlotStyleData&) {};
  const Case cases[] = {
    // Without cached symbology the print style is empty; the context's
    // switches still count.
    {"no cached symbology", false, false, none, true, true, true, 0x07},
    {"no cached symbology, no switches", false, false, none, false, false, false, 0x00},
    {"index colour", false, true, [](OdDgPlotStyleData& d) { d.setColorOverride(0, 4); }, false, false, false, 0x01},
    {"RGB colour", false, true, [](OdDgPlotStyleData& d) { d.setColorOverride(1, 0x10203); }, false, false, false, 0x01},
    {"a colour of neither kind", false, true, [](OdDgPlotStyleData& d) { d.setColorOverride(2, 0); }, false, false,
     false, 0x00},
    {"weight", false, true, [](OdDgPlotStyleData& d) { d.setOverride8(1, 3); }, false, false, false, 0x02},
    {"a standard line style", false, true, [](OdDgPlotStyleData& d) { d.setOverride9(3); }, false, false, false,
     0x04},
    {"a line style the table lacks", false, true, [](OdDgPlotStyleData& d) { d.setOverride9(123456); }, false, false,
     false, 0x00},
    {"the context's switches", false, true, none, true, true, true, 0x07},
    // The print context draws line styles itself: the reference's
    // modifiers no longer apply.
    {"line styles drawn by the context", true, true, none, false, false, true, 0x04},
    {"the reference's own line style", true, true, none, false, false, false, 0x0C},
    {"the context's line styles and the reference's", true, true, none, true, true, true, 0x07},
    {"a screen drawing through the print context", true, true, [](OdDgPlotStyleData& d) { d.setColorOverride(0, 4); },
     true, true, true, 0x0C, false, true},
    {"a plot without a print style", false, true, [](OdDgPlotStyleData& d) { d.setOverride8(1, 3); }, true, true,
     true, 0x00, true, false},
  };
  for (const Case& c : cases)
  {
    SCOPED_TRACE(c.what);
    ASSERT_EQ(ref->setOverrideBit5(c.styleBit), eOk);
    print->setPlotGeneration(c.plotting);
    print->setPlotStyleObject(c.withStyle ? plotStyle.get() : nullptr);
    print->setFlag297(c.f297);
    print->setFlag298(c.f298);
    print->setFlag299(c.f299);
    if (c.entry)
    {
      OdDgSymbologyCacheEntry e;
      c.style(e.plotStyle);
      ref->pushSymbologyCache(e);
    }
    PrintFlagsDraw draw;
    draw.ctx = print.get();
    EXPECT_TRUE(ref->worldDraw(&draw));
    ASSERT_EQ(draw.traits.set.size(), 2u);
    EXPECT_EQ(draw.traits.set[0], c.during);
    EXPECT_EQ(draw.traits.set[1], 0u);
    if (c.entry)
      ref->popSymbologyCache();
  }
}

TEST_F(SharedCells, ViewIndependentReferencesWaitForTheViewAndFlatOnesKeepTheirDepthInProportion)
{
  definition("Z", {{OdGePoint3d(0, 0, 0), OdGePoint3d(0, 0, 1)}});
  OdDgSharedCellReferencePtr ref = reference("Z");
  ASSERT_EQ(ref->setTransformation(OdGeMatrix3d::scaling(OdGeScale3d(2, 2, 1))), eOk);

  // Only a drawing for extents draws a view-independent reference in world
  // terms; every other one leaves it to the viewport.
  ASSERT_EQ(ref->setPropertyBit12(true), eOk);
  for (OdGiRegenType regen : {kOdGiStandardDisplay, kOdGiHideOrShadeCommand, kOdGiRenderCommand, kOdGiForExplode,
                              kOdGiSaveWorldDrawForProxy})
  {
    dgntest::RecordingDraw draw(regen);
    EXPECT_FALSE(ref->worldDraw(&draw)) << int(regen);
    EXPECT_TRUE(draw.drawn().empty());
  }
  dgntest::RecordingDraw forExtents(kOdGiForExtents);
  EXPECT_TRUE(ref->worldDraw(&forExtents));
  EXPECT_EQ(forExtents.count("polyline"), 1u);
  ASSERT_EQ(ref->setPropertyBit12(false), eOk);

  // A flat reference draws its definition's depth as long as its shorter
  // plane axis; a 3D one in a 3D model keeps its own Z scale.
  ASSERT_TRUE(ref->setPropertyBit11(0) || !ref->getPropertyBit11());
  dgntest::RecordingDraw flat;
  ref->worldDraw(&flat);
  ASSERT_EQ(flat.count("polyline"), 1u);
  EXPECT_TRUE(near(flat.drawn()[0].points[1], OdGePoint3d(0, 0, 2)));
  model->setFlagBit0(true);
  ASSERT_TRUE(ref->setPropertyBit11(1));
  dgntest::RecordingDraw deep;
  ref->worldDraw(&deep);
  ASSERT_EQ(deep.count("polyline"), 1u);
  EXPECT_TRUE(near(deep.drawn()[0].points[1], OdGePoint3d(0, 0, 1)));
}

// The table's name index takes in definitions appended one at a time
// between look-ups, and still answers rightly after renames made while
// appended ones wait to be indexed, after a removal and for namesakes.
TEST_F(SharedCells, DefinitionTableIndexFollowsAppendsRenamesAndRemovals)
{
  OdDgSharedCellDefinitionTablePtr table = db->getSharedCellDefinitionTable();
  std::vector<OdDgSharedCellDefinitionPtr> defs;
  for (int i = 0; i < 6; ++i)
  {
    const OdString name = OdString("D") + OdString(std::to_string(i).c_str());
    defs.push_back(definition(name));
    // Every definition so far is found as soon as the next one joins.
    for (int j = 0; j <= i; ++j)
      EXPECT_EQ(table->getAt(OdString("D") + OdString(std::to_string(j).c_str())), defs[j]->elementId()) << i << " " << j;
  }
  // An indexed definition renamed while a new one waits to be indexed.
  OdDgSharedCellDefinitionPtr extra = definition("E");
  ASSERT_EQ(defs[1]->setName("R1"), eOk);
  EXPECT_EQ(table->getAt("R1"), defs[1]->elementId());
  EXPECT_TRUE(table->getAt("D1").isNull());
  EXPECT_EQ(table->getAt("E"), extra->elementId());
  // A namesake appended later does not hide the first of its name.
  OdDgSharedCellDefinitionPtr second = definition("D2");
  EXPECT_EQ(table->getAt("D2"), defs[2]->elementId());
  // Taken out of the table, the first leaves the namesake to be found.
  table->removeElementId(defs[2]->elementId());
  EXPECT_EQ(table->getAt("D2"), second->elementId());
  OdDgSharedCellDefinitionPtr last = definition("L");
  EXPECT_EQ(table->getAt("L"), last->elementId());
  EXPECT_EQ(table->getAt("D5"), defs[5]->elementId());
}
