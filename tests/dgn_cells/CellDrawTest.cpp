// Cells draw their children, each as a drawable of its own, once.
#include <gtest/gtest.h>

#include <algorithm>
#include <map>

#include "../dgn_testkit/DgnV8FilesFixture.h"
#include "../dgn_testkit/DgAnnotationDraw.h"
#include "../dgn_testkit/DgRecordingDraw.h"
#include "cells/DgCellHeaderElements.h"

namespace
{
// Counts the drawables handed to the geometry, without drawing them.
class NestedDraw : public dgntest::RecordingDraw
{
public:
  mutable std::vector<const OdGiDrawable*> nested;
  OdGiWorldGeometry& geometry() const override { return m_geometry; }

private:
  class Geometry : public dgntest::RecordingGeometry
  {
  public:
    explicit Geometry(const NestedDraw* o) : owner(o) {}
    void draw(const OdGiDrawable* d) override { owner->nested.push_back(d); }
    const NestedDraw* owner;
  };
  mutable Geometry m_geometry{this};
};

class DgCellDraw : public DgnV8FilesFixture
{
};
} // namespace

TEST_F(DgCellDraw, EveryCellHandsEachLiveChildOnceAndNothingElse)
{
  std::size_t cells = 0, children = 0, holes = 0;
  forEachOfType(2, [&](OdDgElement& cell) {
    if (!dynamic_cast<const OdDgCellHeaderElement*>(&cell))
      return;
    std::vector<const OdGiDrawable*> expected;
    for (const OdDgElementId& id : cell.childIds())
    {
      if (id.isNull() || id.isErased())
        continue;
      OdDgElementPtr child = id.openObject();
      if (child.isNull())
        continue;
      if (cell.isKindOf(OdDgCellHeader3d::desc()) && !child->isKindOf(OdDgGraphicsElement::desc()))
        continue;
      expected.push_back(child.get());
    }
    NestedDraw draw;
    EXPECT_TRUE(cell.worldDraw(&draw));
    // A grouped hole draws as one area with holes when its members can
    // form one, and as its members otherwise.
    if (static_cast<OdDgCellHeaderElement&>(cell).isGroupedHole() && draw.nested.empty() && !expected.empty())
    {
      dgntest::RecordingDraw area;
      EXPECT_TRUE(cell.worldDraw(&area));
      EXPECT_FALSE(area.drawn().empty());
      ++holes;
      return;
    }
    EXPECT_EQ(draw.nested, expected);
    EXPECT_TRUE(draw.drawn().empty());      // nothing of the cell's own
    ++cells;
    children += expected.size();
  });
  EXPECT_GT(cells, 0u);
  EXPECT_GT(children, cells);
  EXPECT_GT(holes, 0u);
}

TEST_F(DgCellDraw, AnAbortedDrawingStopsAtTheNextChild)
{
  class Aborted : public NestedDraw
  {
  public:
    bool regenAbort() const override { return true; }
  };
  bool checked = false;
  forEachOfType(2, [&](OdDgElement& cell) {
    if (checked || cell.childIds().empty() || !dynamic_cast<const OdDgCellHeaderElement*>(&cell))
      return;
    Aborted draw;
    EXPECT_TRUE(cell.worldDraw(&draw));
    EXPECT_TRUE(draw.nested.empty());
    checked = true;
  });
  EXPECT_TRUE(checked);
}

TEST_F(DgCellDraw, AThreeDimensionalCellGivesBackTheAuxiliaryDataItsMembersChanged)
{
  // Traits that keep their auxiliary data, and a geometry whose every
  // nested drawing leaves other data behind, as a member with a drawing
  // context of its own could.
  class AuxTraits : public dgntest::KeepingTraits
  {
  public:
    void setAuxData(OdGiAuxiliaryData* data) override { aux = data; }
    OdGiAuxiliaryData* auxData() const override { return aux.get(); }
    OdGiAuxiliaryDataPtr aux;
  };
  class ChangingDraw : public dgntest::RecordingDraw
  {
  public:
    OdGiWorldGeometry& geometry() const override { return m_geometry; }
    OdGiSubEntityTraits& subEntityTraits() const override { return traits; }
    mutable AuxTraits traits;
    mutable std::size_t nested = 0;
    mutable std::vector<OdGiAuxiliaryData*> seen;

  private:
    class Geometry : public dgntest::RecordingGeometry
    {
    public:
      explicit Geometry(const ChangingDraw* o) : owner(o) {}
      void draw(const OdGiDrawable*) override
      {
        owner->seen.push_back(owner->traits.auxData());
        ++owner->nested;
        owner->traits.setAuxData(dgntest::annotationDrawingData(2.0 + double(owner->nested)).get());
      }
      const ChangingDraw* owner;
    };
    mutable Geometry m_geometry{this};
  };
  std::size_t cells = 0;
  forEachOfType(2, [&](OdDgElement& cell) {
    if (!cell.isKindOf(OdDgCellHeader3d::desc()) || !dynamic_cast<const OdDgCellHeaderElement*>(&cell))
      return;
    ChangingDraw draw;
    const OdGiAuxiliaryDataPtr handed = dgntest::annotationDrawingData(1.0);
    draw.traits.setAuxData(handed.get());
    EXPECT_TRUE(cell.worldDraw(&draw));
    EXPECT_EQ(draw.traits.auxData(), handed.get());
    if (draw.nested == 0)
      return;
    // The first member is drawn with the data handed over.
    EXPECT_EQ(draw.seen.front(), handed.get());
    ++cells;
  });
  EXPECT_GT(cells, 0u);
}
