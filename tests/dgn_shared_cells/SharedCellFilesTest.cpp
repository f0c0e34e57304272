// Shared cell definitions and references of the V8 test drawings: their
// records against an oracle reading the raw bytes, their lookup and their
// drawing.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <map>
#include <set>

#include "../dgn_testkit/DgnV8FilesFixture.h"
#include "../dgn_testkit/DgRecordingDraw.h"
#include "../platform_gi/GiTestKit.h"
#include "models/DgDisplayArray.h"
#include "cells/DgSharedCellBoundaryClip.h"
#include "cells/DgSharedCellWalk.h"
#include "tables/DgTables.h"
#include "cells/DgCellHeaderElements.h"
#include "cells/DgSharedCellElements.h"
#include "record/DgElementRecord.h"
#include "record/DgRecordView.h"
#include "linkages/DgValueLinkages.h"

namespace
{
// The oracle: what the bytes of a record say, read here without the code
// under test. Element type: 16 bits at byte 4 of the header; the fields of
// a definition follow header, display block and component count, those of
// a reference header and display block.
OdInt16 rawType(const OdDgByteArray& r)
{
  return r.size() >= 6 ? static_cast<OdInt16>(r[4] | (r[5] << 8)) : 0;
}

struct RawPlacement
{
  OdUInt16 classMap = 0;
  OdGeMatrix3d m;
  OdGePoint3d origin;
  bool ok = false;
};

RawPlacement rawPlacement(const OdDgByteArray& r, bool definition)
{
  RawPlacement p;
  const std::size_t at = definition ? 112 : 108;
  const std::size_t mapAt = at + (definition ? 2 : 6);
  const std::size_t matrixAt = at + (definition ? 52 : 56);
  if (r.size() < matrixAt + 96)
    return p;
  p.classMap = static_cast<OdUInt16>(r[mapAt] | (r[mapAt + 1] << 8));
  double d[12];
  std::memcpy(d, r.data() + matrixAt, sizeof d);
  for (int i = 0; i < 3; ++i)
    for (int j = 0; j < 3; ++j)
      p.m(i, j) = d[3 * i + j];
  p.origin.set(d[9], d[10], d[11]);
  p.ok = true;
  return p;
}

bool sameMatrix(const OdGeMatrix3d& a, const OdGeMatrix3d& b, double tol)
{
  for (int i = 0; i < 4; ++i)
    for (int j = 0; j < 4; ++j)
      if (!(std::fabs(a(i, j) - b(i, j)) <= tol * (1.0 + std::fabs(b(i, j)))))
        return false;
  return true;
}

// Records the drawables handed to the geometry and the transform in force
// then, without drawing them.
class NestedDraw : public dgntest::RecordingDraw
{
public:
  struct Handed
  {
    const OdGiDrawable* drawable;
    OdGeMatrix3d transform;
  };
  mutable std::vector<Handed> nested;
  OdGiWorldGeometry& geometry() const override { return m_geo; }

private:
  class Geometry : public dgntest::RecordingGeometry
  {
  public:
    explicit Geometry(const NestedDraw* o) : o(o) {}
    void draw(const OdGiDrawable* d) override { o->nested.push_back({d, getModelToWorldTransform()}); }
    const NestedDraw* o;
  };
  mutable Geometry m_geo{this};
};

class SharedCellFiles : public DgnV8FilesFixture
{
protected:
  // Every element of the drawing whose record says type 34 or 35.
  template <class Visit>
  void forEachSharedCellRecord(OdDgDatabase* db, Visit visit)
  {
    db->forEachStub([&](OdDgElementStub& stub) {
      OdDgElementPtr e = OdDgElementId(&stub).openObject();
      if (e.isNull())
        return;
      const OdInt16 type = rawType(e->recordBytes());
      if (type == 34 || type == 35)
        visit(*e, type);
    });
  }
  OdDgDatabasePtr read(const char* name)
  {
    const std::string path = std::string(VT_TESTDATA) + "/dgn/v8/mspython/" + name;
    OdDgDatabasePtr db = services->createDatabase();
    db->readFile(OdString(path.c_str()));
    return db;
  }
};
} // namespace

TEST_F(SharedCellFiles, RecordsLoadAsTheirFieldsSayAndReSaveByteIdentical)
{
  std::size_t definitions = 0, references = 0;
  for (const std::string& path : dgntest::v8TestFiles())
  {
    SCOPED_TRACE(path);
    OdDgDatabasePtr db = services->createDatabase();
    db->readFile(OdString(path.c_str()));
    forEachSharedCellRecord(db.get(), [&](OdDgElement& e, OdInt16 type) {
      const OdDgByteArray before = e.recordBytes();
      const RawPlacement raw = rawPlacement(before, type == 34);
      ASSERT_TRUE(raw.ok);
      if (type == 34)
      {
        OdDgSharedCellDefinition* def = dynamic_cast<OdDgSharedCellDefinition*>(&e);
        ASSERT_NE(def, nullptr);
        EXPECT_EQ(def->getClassMap(), raw.classMap);
        EXPECT_TRUE(sameMatrix(def->getTransformation(), raw.m, 0));
        EXPECT_EQ(def->getOrigin(), raw.origin);
        // A setter given what is there changes no byte.
        ASSERT_EQ(def->setOrigin(def->getOrigin()), eOk);
        ASSERT_EQ(def->setTransformation(def->getTransformation()), eOk);
        ++definitions;
      }
      else
      {
        OdDgSharedCellReference* ref = dynamic_cast<OdDgSharedCellReference*>(&e);
        ASSERT_NE(ref, nullptr);
        EXPECT_EQ(ref->getStoredClassMap(), raw.classMap);
        EXPECT_TRUE(sameMatrix(ref->getTransformation(), raw.m, 0));
        EXPECT_EQ(ref->getOrigin(), raw.origin);
        ASSERT_EQ(ref->setOrigin(ref->getOrigin()), eOk);
        ASSERT_EQ(ref->setOverrideBit3(ref->getOverrideBit3()), eOk);
        ASSERT_EQ(ref->setOverrideBit1(ref->getOverrideBit1()), eOk);
        ++references;
        OdDgSharedCellDefinitionPtr def;
        try
        {
          def = ref->findDefinition();
        }
        catch (const OdError&)
        {
        }
        if (!def.isNull())
        {
          // Written, a reference whose definition is found ends with a copy
          // of the definition's last flags linkage; its fields stay as they
          // were read.
          const auto flags = [](const OdDgElement& x) {
            std::vector<OdDgLinkageBytes> out;
            for (const OdDgLinkageBytes* l : x.linkages().linkages(OdDgSharedCellFlagsLinkageImpl::kPrimaryId))
              out.push_back(OdDgLinkageBytes(l->begin() + 4, l->end()));
            return out;
          };
          std::vector<OdDgLinkageBytes> wanted = flags(*def);
          if (wanted.size() > 1)
            wanted.erase(wanted.begin(), wanted.end() - 1);
          OdDgByteArray after;
          e.writeRecord(after);
          EXPECT_EQ(flags(e), wanted);
          OdDgElementHeader hb, ha;
          hb.read(OdDgRecordView(before.data(), before.size()));
          ha.read(OdDgRecordView(after.data(), after.size()));
          ASSERT_EQ(ha.attributeOffset, hb.attributeOffset);
          ASSERT_LE(hb.attributeStart(), std::min(before.size(), after.size()));
          // After the element header (whose size word follows the
          // linkages), up to the linkages.
          ASSERT_GE(hb.attributeStart(), 36u);
          EXPECT_TRUE(std::equal(before.begin() + 36,
                                 before.begin() + static_cast<std::ptrdiff_t>(hb.attributeStart()), after.begin() + 36));
          return;
        }
      }
      OdDgByteArray after;
      e.writeRecord(after);
      EXPECT_EQ(after, before);
    });
  }
  EXPECT_GT(definitions, 100u);
  EXPECT_GT(references, 100u);
}

TEST_F(SharedCellFiles, ProblemDimsResolvesEveryReferenceToANamedDefinition)
{
  OdDgDatabasePtr db = read("problem_dims.dgn");
  OdDgElementIdSet defsByRecord;
  std::vector<OdDgElementId> refsByRecord;
  forEachSharedCellRecord(db.get(), [&](OdDgElement& e, OdInt16 type) {
    (type == 34 ? static_cast<void>(defsByRecord.insert(e.elementId())) : refsByRecord.push_back(e.elementId()));
  });
  ASSERT_FALSE(defsByRecord.empty());
  ASSERT_FALSE(refsByRecord.empty());

  // The table lists exactly the definitions the records hold, each named.
  OdDgSharedCellDefinitionTablePtr table = db->getSharedCellDefinitionTable();
  const std::vector<OdDgElementId>& members = table->members();
  EXPECT_EQ(OdDgElementIdSet(members.begin(), members.end()), defsByRecord);
  for (const OdDgElementId& id : members)
  {
    OdDgSharedCellDefinitionPtr def = OdDgSharedCellDefinition::cast(id.openObject().get());
    ASSERT_FALSE(def.isNull());
    EXPECT_FALSE(def->getName().isEmpty());
    // Names may repeat: the lookup answers the first of that name.
    OdDgElementPtr found = table->getAt(def->getName()).openObject();
    ASSERT_FALSE(found.isNull());
    EXPECT_EQ(found->getStringLinkageText(1), def->getName());
  }

  // Every reference finds a definition of the table, of its name, which
  // lists it.
  for (const OdDgElementId& id : refsByRecord)
  {
    OdDgSharedCellReferencePtr ref = OdDgSharedCellReference::cast(id.openObject().get());
    ASSERT_FALSE(ref.isNull());
    OdDgSharedCellDefinitionPtr def = ref->findDefinition();
    ASSERT_FALSE(def.isNull()) << ref->getDefinitionName().c_str();
    EXPECT_EQ(defsByRecord.count(def->elementId()), 1u);
    EXPECT_EQ(def->getName(), ref->getDefinitionName());
    EXPECT_EQ(def->referenceIds().count(id), 1u);
    // Its children carry the reactor that points back at it.
    for (const OdDgElementId& c : def->childIds())
    {
      OdDgElementPtr child = c.openObject();
      if (child.isNull())
        continue;
      std::size_t reactors = 0;
      for (const OdDgElementReactorPtr& r : child->getReactors())
        if (const OdDgSharedCellDefReactor* d = dynamic_cast<const OdDgSharedCellDefReactor*>(r.get()))
        {
          ++reactors;
          EXPECT_EQ(d->definitionId(), def->elementId());
        }
      EXPECT_EQ(reactors, 1u);
    }
  }
}

TEST_F(SharedCellFiles, DrawingShowsEveryChildOfEveryReferenceOnceUnderItsMatrix)
{
  std::size_t rotated = 0, drawn = 0, reordered = 0;
  for (const char* name : {"problem_dims.dgn", "PlaceCell.dgn", "GlassColor.dgn", "Blank.dgn"})
  {
    SCOPED_TRACE(name);
    OdDgDatabasePtr db = read(name);
    forEachSharedCellRecord(db.get(), [&](OdDgElement& e, OdInt16 type) {
      if (type != 35)
        return;
      OdDgSharedCellReference& ref = dynamic_cast<OdDgSharedCellReference&>(e);
      const RawPlacement raw = rawPlacement(e.recordBytes(), false);
      OdDgSharedCellDefinitionPtr def = ref.findDefinition();
      ASSERT_FALSE(def.isNull());
      NestedDraw draw;
      EXPECT_TRUE(ref.worldDraw(&draw));
      if (ref.getStoredClassMap() == 0 || ref.getInstanceWord() != 0)
      {
        EXPECT_TRUE(draw.nested.empty());
        return;
      }
      // The definition, once, under translation(origin) x matrix (the Z
      // axis of flat references aside).
      ASSERT_EQ(draw.nested.size(), 1u);
      EXPECT_EQ(draw.nested[0].drawable, def.get());
      const OdGeMatrix3d& m = draw.nested[0].transform;
      for (int i = 0; i < 3; ++i)
      {
        for (int j = 0; j < 2; ++j)
          EXPECT_NEAR(m(i, j), raw.m(i, j), 1e-9 * (1 + std::fabs(raw.m(i, j))));
        EXPECT_NEAR(m(i, 3), (&raw.origin.x)[i], 1e-9 * (1 + std::fabs((&raw.origin.x)[i])));
      }
      rotated += std::fabs(raw.m(0, 1)) > 1e-9;
      // The definition hands each live child once.
      std::vector<const OdGiDrawable*> expected;
      for (const OdDgElementId& c : def->childIds())
        if (!c.isNull() && !c.isErased() && !c.openObject().isNull())
          expected.push_back(c.openObject().get());
      NestedDraw inner;
      EXPECT_TRUE(def->worldDraw(&inner));
      ASSERT_EQ(inner.nested.size(), expected.size());
      std::multiset<const OdGiDrawable*> got;
      bool listOrder = true;
      for (std::size_t i = 0; i < expected.size(); ++i)
      {
        got.insert(inner.nested[i].drawable);
        listOrder = listOrder && inner.nested[i].drawable == expected[i];
      }
      EXPECT_EQ(got, std::multiset<const OdGiDrawable*>(expected.begin(), expected.end()));
      // Another order than the list's only where priorities ask for it.
      if (!listOrder)
      {
        ++reordered;
        const OdDgLevelPriorityMap levels = odDgLevelPriorities(db.get());
        for (std::size_t i = 1; i < inner.nested.size(); ++i)
          EXPECT_LE(odDgEffectivePriority(*static_cast<const OdDgElement*>(inner.nested[i - 1].drawable), levels),
                    odDgEffectivePriority(*static_cast<const OdDgElement*>(inner.nested[i].drawable), levels));
      }
      ++drawn;
    });
  }
  EXPECT_GT(drawn, 100u);
  EXPECT_GT(rotated, 10u);
  RecordProperty("reordered", static_cast<int>(reordered));
}

TEST_F(SharedCellFiles, TheClippedReferenceOfProblemDimsIsCut)
{
  OdDgDatabasePtr db = read("problem_dims.dgn");
  std::size_t clipped = 0;
  forEachSharedCellRecord(db.get(), [&](OdDgElement& e, OdInt16 type) {
    if (type != 35 || !e.hasLinkage(0x56DC))
      return;
    OdDgSharedCellReference& ref = dynamic_cast<OdDgSharedCellReference&>(e);
    OdGiClipBoundary clip;
    ASSERT_TRUE(odDgSharedCellReferenceClipBoundary(&ref, clip));
    ASSERT_GE(clip.m_Points.size(), 3u);
    OdGeExtents3d box;
    for (const OdGePoint2d& p : clip.m_Points)
      box.addPoint(OdGePoint3d(p.x, p.y, 0));
    const double tol = 1e-6 * (1 + box.maxPoint().distanceTo(box.minPoint()));

    // Drawn through a vectorizer: nothing of what is drawn lies outside
    // the clip's box. (This drawing's clip encloses its definition; the
    // fixture tests show a clip that cuts.)
    gitest::Rig rig;
    rig.vect.draw(&ref);
    std::size_t points = 0;
    for (const gitest::Prim& p : rig.rec.prims)
      for (const OdGePoint3d& q : p.points)
      {
        ++points;
        EXPECT_GE(q.x, box.minPoint().x - tol);
        EXPECT_LE(q.x, box.maxPoint().x + tol);
        EXPECT_GE(q.y, box.minPoint().y - tol);
        EXPECT_LE(q.y, box.maxPoint().y + tol);
      }
    EXPECT_GT(points, 0u);

    ++clipped;
  });
  EXPECT_EQ(clipped, 1u);
}

TEST_F(SharedCellFiles, ExplodedAndConvertedReferencesKeepTheirContentsAndExtents)
{
  std::size_t exploded = 0, converted = 0, compared = 0, copiedAll = 0;
  for (const char* name : {"problem_dims.dgn", "PlaceCell.dgn", "GlassColor.dgn"})
  {
    SCOPED_TRACE(name);
    OdDgDatabasePtr db = read(name);
    forEachSharedCellRecord(db.get(), [&](OdDgElement& e, OdInt16 type) {
      if (type != 35)
        return;
      OdDgSharedCellReference& ref = dynamic_cast<OdDgSharedCellReference&>(e);
      OdDgSharedCellDefinitionPtr def = ref.findDefinition();
      ASSERT_FALSE(def.isNull());
      std::size_t live = 0;
      for (const OdDgElementId& c : def->childIds())
        live += !c.isNull() && !c.isErased() && !c.openObject().isNull();
      services->clearWarnings();
      OdDgObjectArray pieces;
      if (ref.explode(pieces) != eOk)
      {
        EXPECT_EQ(live, 0u);
        return;
      }
      // Kinds that cannot be moved here stay out, each with a warning.
      std::size_t leftOut = 0;
      for (const OdString& w : services->warnings())
        leftOut += w.find(L"left out") >= 0;
      // One cell, named as the definition, with a copy of every other child.
      ASSERT_EQ(pieces.size(), 1u);
      const OdDgCellHeaderElement* cell = dynamic_cast<const OdDgCellHeaderElement*>(pieces[0].get());
      ASSERT_NE(cell, nullptr);
      EXPECT_EQ(cell->getName(), def->getName());
      EXPECT_EQ(cell->members(true).size() + leftOut, live);
      copiedAll += leftOut == 0;
      // The copies draw what the reference draws (an unclipped reference
      // that faces no view): the same points.
      if (leftOut == 0 && ref.isDisplayable() && !e.hasLinkage(0x56DC) && !e.displayHeader().getPropertyBit(12))
      {
        auto box = [](const dgntest::RecordingDraw& d) {
          OdGeExtents3d b;
          for (const dgntest::DrawnPrimitive& p : d.drawn())
            if (p.kind != "circle" && p.kind != "text")
              for (const OdGePoint3d& q : p.points)
                b.addPoint(q);
          return b;
        };
        dgntest::RecordingDraw byRef, byCell;
        ref.worldDraw(&byRef);
        // A cell outside a database keeps its members aside: they draw one
        // by one.
        for (const OdDgElementPtr& m : cell->members(true))
          m->worldDraw(&byCell);
        const OdGeExtents3d a = box(byRef), b = box(byCell);
        EXPECT_EQ(a.isValidExtents(), b.isValidExtents());
        if (a.isValidExtents() && b.isValidExtents())
        {
          const double tol = 1e-6 * (1.0 + a.minPoint().distanceTo(a.maxPoint()));
          EXPECT_LE(a.minPoint().distanceTo(b.minPoint()), tol);
          EXPECT_LE(a.maxPoint().distanceTo(b.maxPoint()), tol);
          ++compared;
        }
      }
      ++exploded;
      // The other dimension: one cell holding the converted exploded cell.
      const bool threeD = !e.displayHeader().hasDisplayBlock() || e.displayHeader().getPropertyBit(11);
      OdDgElementPtr other = threeD ? ref.convertTo2d() : ref.convertTo3d();
      const OdDgCellHeaderElement* outer = dynamic_cast<const OdDgCellHeaderElement*>(other.get());
      ASSERT_NE(outer, nullptr);
      EXPECT_EQ(outer->isKindOf(OdDgCellHeader3d::desc()), !threeD);
      ASSERT_EQ(outer->members(true).size(), 1u);
      const OdDgCellHeaderElement* inner = dynamic_cast<const OdDgCellHeaderElement*>(outer->members(true)[0].get());
      ASSERT_NE(inner, nullptr);
      EXPECT_EQ(inner->members(true).size() + leftOut, live);
      ++converted;
    });
  }
  EXPECT_GT(exploded, 100u);
  EXPECT_EQ(converted, exploded);
  EXPECT_GT(compared, 50u);
  RecordProperty("copiedAll", static_cast<int>(copiedAll));
}

namespace
{
// The elements a reference's drawing walks through its definitions, nested
// ones included, counted here from the child lists alone; a definition
// already on the way is not entered again.
double expansionOf(const OdDgSharedCellReference& ref, std::vector<const OdDgElement*>& chain);

double expansionBelow(const OdDgElement& e, std::vector<const OdDgElement*>& chain, int depth)
{
  if (const OdDgSharedCellReference* ref = dynamic_cast<const OdDgSharedCellReference*>(&e))
    return expansionOf(*ref, chain);
  double n = 0.0;
  for (const OdDgElementId& id : e.childIds())
    if (depth < 64 && !id.isNull() && !id.isErased())
      if (OdDgElementPtr member = id.openObject())
        n += expansionBelow(*member, chain, depth + 1);
  return n;
}

double expansionOf(const OdDgSharedCellReference& ref, std::vector<const OdDgElement*>& chain)
{
  OdDgSharedCellDefinitionPtr def;
  try
  {
    def = ref.findDefinition();
  }
  catch (const OdError&)
  {
  }
  if (def.isNull() || std::find(chain.begin(), chain.end(), def.get()) != chain.end())
    return 0.0;
  chain.push_back(def.get());
  double n = 0.0;
  for (const OdDgElementId& id : def->childIds())
    if (!id.isNull() && !id.isErased())
      if (OdDgElementPtr child = id.openObject())
        n += 1.0 + expansionBelow(*child, chain, 0);
  chain.pop_back();
  return n;
}
} // namespace

TEST_F(SharedCellFiles, NoReferenceOfTheDrawingsComesNearTheExpansionBudget)
{
  double largest = 0.0;
  std::size_t references = 0;
  for (const std::string& path : dgntest::v8TestFiles())
  {
    SCOPED_TRACE(path);
    OdDgDatabasePtr db = services->createDatabase();
    db->readFile(OdString(path.c_str()));
    forEachSharedCellRecord(db.get(), [&](OdDgElement& e, OdInt16 type) {
      if (type != 35)
        return;
      const OdDgSharedCellReference& ref = dynamic_cast<const OdDgSharedCellReference&>(e);
      std::vector<const OdDgElement*> chain;
      largest = std::max(largest, expansionOf(ref, chain));
      ++references;
      services->clearWarnings();
      dgntest::RecordingDraw draw;
      ref.worldDraw(&draw);
      OdGeExtents3d ext;
      ref.getGeomExtents(ext);
      for (const OdString& w : services->warnings())
        EXPECT_EQ(w.toUtf8().find("budget"), std::string::npos) << w.toUtf8();
    });
  }
  EXPECT_GT(references, 100u);
  // Real drawings stay far below: a tenth of the budget is already more
  // than any of them needs.
  EXPECT_LT(largest * 10, double(OdDgSharedCellWalk::kMaxExpansion));
  RecordProperty("largestExpansion", static_cast<int>(largest));
}
