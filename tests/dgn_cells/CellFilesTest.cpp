// Cells of the V8 test drawings: their fields as the records hold them,
// written back unchanged, and drawn child by child.
#include <gtest/gtest.h>

#include "cells/DgSmartSolid.h"

#include <cmath>
#include <cstdio>
#include <cstring>
#include <map>
#include <set>

#include "../dgn_testkit/DgnV8FilesFixture.h"
#include "../dgn_testkit/DgRecordingDraw.h"
#include "cells/DgCellRecord.h"
#include "storage/Dgn8FileController.h"
#include "cells/DgCellHeaderElements.h"
#include "cells/DgAnnotationCells.h"
#include "cells/DgAssocRegionElements.h"
#include "cells/DgCellKinds.h"
#include "ole/DgOle2Frame.h"

namespace
{
// The record read without the code under test: little-endian words and
// doubles at fixed places after the 36-byte header and the 72-byte display
// block.
struct RawCell
{
  int type = 0;
  bool threeD = false;
  OdUInt16 classMap = 0;
  OdUInt16 secondWord = 0;
  double origin[3] = {0, 0, 0};
  double matrix[9] = {1, 0, 0, 0, 1, 0, 0, 0, 1};
};

double rawDouble(const OdDgByteArray& r, std::size_t at)
{
  OdUInt64 bits = 0;
  for (int i = 0; i < 8; ++i)
    bits |= OdUInt64(r[at + static_cast<std::size_t>(i)]) << (8 * i);
  double v;
  std::memcpy(&v, &bits, sizeof v);
  return v;
}

bool readRaw(const OdDgByteArray& r, bool threeD, RawCell& out)
{
  const std::size_t fields = 36 + 72;
  if (r.size() < fields + (threeD ? 152u : 88u))
    return false;
  out.type = r[4] | (r[5] << 8);   // after the 32-bit first word
  out.threeD = threeD;
  out.classMap = static_cast<OdUInt16>(r[fields + 4] | (r[fields + 5] << 8));
  out.secondWord = static_cast<OdUInt16>(r[fields + 6] | (r[fields + 7] << 8));
  const std::size_t n = threeD ? 3 : 2;
  std::size_t at = fields + 8 + 2 * n * 8;   // past both range corners
  for (std::size_t row = 0; row < n; ++row)
    for (std::size_t col = 0; col < n; ++col, at += 8)
      out.matrix[row * 3 + col] = rawDouble(r, at);
  for (std::size_t i = 0; i < n; ++i, at += 8)
    out.origin[i] = rawDouble(r, at);
  return true;
}

class DgCellFiles : public DgnV8FilesFixture
{
};

// Counts how often each drawable reaches the geometry, drawing nested
// drawables through the same draw object.
class CountingDraw : public dgntest::RecordingDraw
{
public:
  std::map<const OdGiDrawable*, int> seen;
  OdGiWorldGeometry& geometry() const override { return m_geometry; }

private:
  class Geometry : public dgntest::RecordingGeometry
  {
  public:
    explicit Geometry(CountingDraw* o) : counter(o) {}
    void draw(const OdGiDrawable* d) override
    {
      ++counter->seen[d];
      d->worldDraw(counter);
    }
    CountingDraw* counter;
  };
  mutable Geometry m_geometry{this};
};

// Every live member below `cell` that its cell hands to the geometry (3D
// cells hand graphic members only), read from the element lists.
void expectedDrawn(const OdDgElement& cell, std::set<const OdGiDrawable*>& out, int depth = 0)
{
  ASSERT_LT(depth, 64);
  for (const OdDgElementId& id : cell.childIds())
  {
    if (id.isNull() || id.isErased())
      continue;
    OdDgElementPtr child = id.openObject();
    if (child.isNull())
      continue;
    if (cell.is3d() && !child->isKindOf(OdDgGraphicsElement::desc()))
      continue;
    out.insert(child.get());
    if (dynamic_cast<const OdDgCellHeaderElement*>(child.get()))
      expectedDrawn(*child, out, depth + 1);
  }
}
} // namespace

TEST_F(DgCellFiles, FieldsMatchTheRecordsAndUneditedCellsWriteBackByteForByte)
{
  std::size_t cells = 0, named = 0;
  forEachOfType(2, [&](OdDgElement& e) {
    const OdDgCellHeaderElement* cell = dynamic_cast<const OdDgCellHeaderElement*>(&e);
    ASSERT_NE(cell, nullptr) << e.isA()->name().c_str();
    RawCell raw;
    if (!readRaw(e.recordBytes(), e.is3d(), raw))
      return;
    ++cells;
    EXPECT_EQ(raw.type, 2);
    const OdGePoint3d o = cell->getOrigin();
    EXPECT_EQ(o.x, raw.origin[0]);
    EXPECT_EQ(o.y, raw.origin[1]);
    EXPECT_EQ(o.z, raw.origin[2]);
    const OdGeMatrix3d m = cell->getTransformation();
    const unsigned n = e.is3d() ? 3 : 2;
    for (unsigned row = 0; row < n; ++row)
      for (unsigned col = 0; col < n; ++col)
        EXPECT_EQ(m(row, col), raw.matrix[row * 3 + col]);
    // Translation entries are never read from a file.
    EXPECT_EQ(m(0, 3), 0.0);
    EXPECT_EQ(cell->cellRecord().getClassMap(), raw.classMap);
    named += !cell->getName().isEmpty();

    // Written back untouched: fields and linkages byte for byte.
    OdDgByteArray written;
    e.writeRecord(written);
    EXPECT_EQ(written, e.recordBytes());
    // And through a round of the own-field writer with nothing changed.
    OdDgCellRecord fields(e.is3d());
    ASSERT_TRUE(fields.read(e));
    std::vector<OdUInt8> bytes = fields.toBytes();
    ASSERT_LE(108 + bytes.size(), e.recordBytes().size());
    EXPECT_TRUE(std::equal(bytes.begin(), bytes.end(), e.recordBytes().begin() + 108));
  });
  EXPECT_GT(cells, 20u);
  EXPECT_GT(named, 0u);
}

// The drawings mark their annotation cells in the cell's second word and
// keep no annotation scale X-attribute for them: the mark alone makes a
// cell an annotation cell when it is nothing more particular (an OLE
// frame, a light or an associative region).
TEST_F(DgCellFiles, CellsMarkedInTheirSecondWordReadAsAnnotationCells)
{
  std::size_t marked = 0;
  forEachOfType(2, [&](OdDgElement& e) {
    RawCell raw;
    if (!readRaw(e.recordBytes(), e.is3d(), raw))
      return;
    const bool annotation =
        e.isKindOf(OdDgAnnotationCellHeader2d::desc()) || e.isKindOf(OdDgAnnotationCellHeader3d::desc());
    const bool particular = e.isKindOf(OdDgOle2Frame2d::desc()) || e.isKindOf(OdDgOle2Frame3d::desc()) ||
                            e.isKindOf(OdDgAssocRegion2d::desc()) || e.isKindOf(OdDgAssocRegion3d::desc()) ||
                            (e.is3d() && odDgLightCellKind(&e) != 0);
    const bool mark = (raw.secondWord & 1) != 0;
    if (mark && !particular)
      ++marked;
    EXPECT_EQ(annotation, mark && !particular)
        << e.isA()->name().c_str() << " " << OdDgCellRecord::getName(e).c_str() << " word " << raw.secondWord;
  });
  EXPECT_GT(marked, 0u);
}

TEST_F(DgCellFiles, DrawingTheIssuesDrawingsShowsEveryChildOfEveryCellOnce)
{
  std::size_t checked = 0, cells = 0;
  for (const char* name : {"PlaceCell.dgn", "GlassColor.dgn", "CellsCountSample.dgn"})
  {
    const std::string path = std::string(VT_TESTDATA) + "/dgn/v8/mspython/" + name;
    SCOPED_TRACE(path);
    OdDgDatabasePtr db = services->createDatabase();
    db->readFile(OdString(path.c_str()));
    std::size_t cellsHere = 0;
    db->forEachStub([&](OdDgElementStub& stub) {
      OdDgElementPtr e = OdDgElementId(&stub).openObject();
      if (e.isNull() || !dynamic_cast<const OdDgCellHeaderElement*>(e.get()))
        return;
      // Top-level cells only: nested ones are drawn by their owners.
      OdDgElementPtr owner = e->ownerId().openObject();
      if (!owner.isNull() && dynamic_cast<const OdDgCellHeaderElement*>(owner.get()))
        return;
      std::set<const OdGiDrawable*> expected;
      expectedDrawn(*e, expected);
      CountingDraw draw;
      EXPECT_TRUE(e->worldDraw(&draw));
      EXPECT_EQ(draw.seen.size(), expected.size()) << e->isA()->name().c_str() << " members "
                                                   << static_cast<const OdDgCellHeaderElement*>(e.get())->members(true).size()
                                                   << " hole " << static_cast<const OdDgCellHeaderElement*>(e.get())->isGroupedHole();
      for (const OdGiDrawable* d : expected)
        EXPECT_EQ(draw.seen[d], 1);
      ++cellsHere;
      checked += expected.size();
    });
    std::printf("%s: %zu top-level cells\n", name, cellsHere);
    cells += cellsHere;
  }
  // PlaceCell.dgn places shared cells only; the others hold plain cells.
  EXPECT_GT(cells, 1u);
  EXPECT_GT(checked, 10u);
}

TEST_F(DgCellFiles, EveryCellMeasuresItsMembersAndExplodesIntoCopiesOfThem)
{
  std::size_t exploded = 0;
  forEachOfType(2, [&](OdDgElement& e) {
    const OdDgCellHeaderElement* cell = dynamic_cast<const OdDgCellHeaderElement*>(&e);
    ASSERT_NE(cell, nullptr);
    OdGeExtents3d ext;
    EXPECT_EQ(e.getGeomExtents(ext), eOk);
    // Each member's own extents lie inside the cell's.
    for (const OdDgElementPtr& m : cell->members(true))
    {
      OdGeExtents3d me;
      if (m->getGeomExtents(me) != eOk || me.maxPoint().x < me.minPoint().x)
        continue;
      EXPECT_LE(ext.minPoint().x, me.minPoint().x);
      EXPECT_GE(ext.maxPoint().x, me.maxPoint().x);
    }
    if (e.hasLinkage(0xB01E))
      return;
    std::size_t graphic = 0;
    for (const OdDgElementPtr& m : cell->members(true))
      graphic += m->isKindOf(OdDgGraphicsElement::desc());
    OdDgObjectArray pieces;
    ASSERT_EQ(e.explode(pieces), eOk);
    // A cell with a body explodes into the geometry the body is drawn
    // with: the graphic leaves below it, not its direct members.
    OdSmartPtr<OdDgBRepEntityPE> brep = OdDgBRepEntityPE::cast(&e);
    if (!brep.isNull() && brep->getBRepType(&e) != OdDgBRepEntityPE::eNotBRepEntity)
      EXPECT_GE(pieces.size(), graphic);
    else
      EXPECT_EQ(pieces.size(), graphic);
    for (const OdRxObjectPtr& p : pieces)
    {
      const OdDgElement* piece = dynamic_cast<const OdDgElement*>(p.get());
      ASSERT_NE(piece, nullptr);
      EXPECT_TRUE(piece->elementId().isNull());
    }
    ++exploded;
  });
  EXPECT_GT(exploded, 0u);
}

TEST_F(DgCellFiles, MeasuringACellLeavesItsMembersInTheFile)
{
  std::size_t measured = 0;
  for (const std::string& path : dgntest::v8TestFiles())
  {
    SCOPED_TRACE(path);
    OdDgDatabasePtr db = services->createDatabase();
    db->readFile(OdString(path), true);
    std::vector<OdDgElementId> cells;
    db->forEachStub([&](OdDgElementStub& stub) { cells.push_back(OdDgElementId(&stub)); });
    for (const OdDgElementId& id : cells)
    {
      OdDgElementPtr e = id.openObject();
      const OdDgCellHeaderElement* cell = dynamic_cast<const OdDgCellHeaderElement*>(e.get());
      if (!cell)
        continue;
      std::vector<OdDgElementId> waiting;
      OdGeExtents3d expected(OdGePoint3d(1e20, 1e20, 1e20), OdGePoint3d(-1e20, -1e20, -1e20));
      for (const OdDgElementId& c : cell->childIds())
        if (!c.isNull() && !c.isErased() && !c.isLoaded())
        {
          waiting.push_back(c);
          OdGeExtents3d r;
          if (odDgGetUnloadedElementExtents(c, r) == eOk)
          {
            expected.addPoint(r.minPoint());
            expected.addPoint(r.maxPoint());
          }
        }
      if (waiting.size() != cell->childIds().size() || waiting.empty())
        continue;
      OdGeExtents3d ext;
      ASSERT_EQ(e->getGeomExtents(ext), eOk);
      for (const OdDgElementId& c : waiting)
        EXPECT_FALSE(c.isLoaded());
      EXPECT_EQ(ext.minPoint(), expected.minPoint());
      EXPECT_EQ(ext.maxPoint(), expected.maxPoint());
      ++measured;
    }
  }
  std::printf("%zu cells measured with their members in the file\n", measured);
  EXPECT_GT(measured, 0u);
}
