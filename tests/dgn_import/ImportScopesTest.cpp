// Every bracket of the import context sets its state for its
// lifetime and puts the previous state back, also when the import inside
// it throws.
#include <gtest/gtest.h>

#include <functional>
#include <stdexcept>
#include <string>
#include <vector>

#include "DgnImport.h"
#include "ImportTestKit.h"
#include "module/DgModule.h"

using namespace TD_DGN_IMPORT;

namespace
{
// The members of the context that brackets touch, printed so that a failing
// comparison shows what was left behind.
std::string snapshot()
{
  // A missing context gives a fixed text instead of a null access, so the snapshot can also be
  // taken outside a run.
  const DgnImportContext* c = currentImportContext();
  if (!c)
    return "no context";
  std::string s;
  // Each value goes through double and prints with six decimals, so differences below 0.000001
  // would not show. Flags print as 0 or 1.
  auto add = [&s](const char* name, double v) { s += std::string(name) + "=" + std::to_string(v) + " "; };
  add("depth", importContextDepth());
  add("cellElements", c->importingCellElements);
  add("exploding", c->explodingCell);
  add("nestedDrawing", c->nestedDrawingImport);
  // Two matrix entries stand for the whole transform: the x translation and the x scale. A bracket
  // tested with another kind of matrix needs its entries added here, or its change stays
  // invisible.
  add("tx", c->cellTransform(0, 3));
  add("sx", c->cellTransform(0, 0));
  add("owners", c->ownerPath.size());
  add("ovLevel", c->overrideLevel);
  add("ovColor", c->overrideColor);
  add("ovColorValue", c->overrideColorValue);
  add("ovStyle", c->overrideLineStyle);
  add("ovWeight", c->overrideWeight);
  // For the containers only the size is compared. An entry replaced by another at the same depth
  // would not show.
  add("scales", c->lineStyleScales.size());
  add("levelIdMaps", c->levelIdMaps.size());
  add("levelIdMapActive", c->levelIdMapActive);
  add("levelMasks", c->levelMasks.size());
  add("colors", c->colorIndexMap.size());
  add("savedColors", c->savedColorMaps.size());
  add("xrefLevelTable", double(c->xrefLevelTable.getHandle()));
  add("viewFlags", c->viewFlagsStack.size());
  add("view", c->currentView.isNull() ? 0 : 1);
  // The signature is that of the view flags now in force. It catches a wrong top entry even when
  // the stack has the right size.
  s += "signature=" + std::string(OdDgnImportViewFlags::currentSignature().getLength() == 6 ? "" : "bad");
  for (int i = 0; i < 6; ++i)
    s += char(OdDgnImportViewFlags::currentSignature()[i]);
  return s;
}

class ImportScopes : public ::testing::Test
{
protected:
  // Contexts are global to the process, so one left open by a failing test would change the
  // starting depth of the next.
  void TearDown() override
  {
    while (importContextDepth() > 0)
      popImportContext();
  }
  // Declared before the ids, so it is destroyed after them, and it stays up through the test body
  // and TearDown.
  OdDgModuleScope module;
  importtest::IdKit ids;
};
} // namespace

TEST_F(ImportScopes, EveryBracketIsUndoneWhenTheImportInsideThrows)
{
  // Starts with flag 4 on because the explode case below passes false. With the flag already off,
  // restoring it could not be told from never touching it.
  OdDgViewPtr view = OdDgView::createObject();
  view->setViewFlag4(true);
  OdGeMatrix3d moved;
  moved(0, 3) = 5.0;
  const OdDgElementId levelTable = ids.dgId(44);
  const OdDbObjectId blockReference = ids.dbId(12);
  struct Case
  {
    const char* name;
    // Makes the bracket, then calls `inside` within it.
    std::function<void(const std::function<void()>& inside)> run;
  };
  // Each entry keeps its bracket as a local of the lambda, so the exception from `in` reaches the
  // bracket's destructor on its way out. Objects captured by reference are declared above the
  // table and outlive it.
  const std::vector<Case> cases = {
    {"context", [](const std::function<void()>& in) { DgnImportContextScope s(nullptr, true); in(); }},
    {"cell elements", [](const std::function<void()>& in) { DgnImportFlagScope s(isImportingCellElements, setImportingCellElements, true); in(); }},
    {"exploding cell", [](const std::function<void()>& in) { DgnImportFlagScope s(isExplodingCell, setExplodingCell, true); in(); }},
    {"nested drawing", [](const std::function<void()>& in) { DgnImportFlagScope s(isNestedDrawingImport, setNestedDrawingImport, true); in(); }},
    {"cell transform", [&](const std::function<void()>& in) { DgnCellTransformScope s(moved); in(); }},
    {"owner path", [&](const std::function<void()>& in) { DgnOwnerPathScope s(blockReference); in(); }},
    {"shared cell overrides", [](const std::function<void()>& in) {
       DgnSharedCellOverridesScope s;
       s.overrideLevel();
       s.overrideColor(5);
       s.overrideLineStyle(2);
       s.overrideWeight(3);
       in();
     }},
    {"line-style scale", [](const std::function<void()>& in) { DgnLineStyleScaleScope s(2.0); in(); }},
    {"level-id map", [](const std::function<void()>& in) { DgnLevelIdMapScope s{DgnLevelIdMap()}; in(); }},
    {"level mask", [](const std::function<void()>& in) { DgnLevelMaskScope s(nullptr, nullptr, true); in(); }},
    {"colour map", [](const std::function<void()>& in) {
       // The scope opens before the palette is set, so the map that the palette fills is the one
       // dropped at the end.
       DgnColorIndexMapScope s;
       std::vector<OdUInt32> palette(256, 0x00FF00);
       setColorIndexMapFromPalette(palette.data());
       in();
     }},
    {"reference level table", [&](const std::function<void()>& in) { DgnXRefLevelTableScope s(levelTable); in(); }},
    {"view flags", [](const std::function<void()>& in) {
       OdDgnImportViewFlags f;
       f.setShowFill(false);
       DgnViewFlagsScope s(f);
       in();
     }},
    {"model view", [&](const std::function<void()>& in) { DgnModelViewScope s(view.get()); in(); }},
    {"explode", [&](const std::function<void()>& in) { DgnExplodeViewFlagsScope s(view.get(), false); in(); }},
  };
  // The brackets need a context to work on. The "context" case then goes from depth 1 to 2 and
  // must come back to 1.
  DgnImportContextScope run(nullptr, false);
  // One entry with a changed flag is already on the stack, so the cases must return to this state
  // and not merely to an empty stack.
  OdDgnImportViewFlags outer;
  outer.setLevelSymbology(true);
  outer.pushCurrent();
  for (const Case& k : cases)
  {
    SCOPED_TRACE(k.name);
    // Taken anew for each case, so state left behind by one bracket fails that case without
    // failing the later ones.
    const std::string before = snapshot();
    std::string inside;
    EXPECT_THROW(k.run([&] {
                   // Must run before the throw, while the bracket is still open.
                   inside = snapshot();
                   throw std::runtime_error("element failed");
                 }),
                 std::runtime_error);
    // Guards against an empty test: a bracket whose effect the snapshot does not show would pass
    // the next comparison without proving anything.
    EXPECT_NE(inside, before);
    EXPECT_EQ(snapshot(), before);
  }
  // The view's own flag is not part of the snapshot, so it is checked separately once all cases
  // have run.
  EXPECT_TRUE(view->getViewFlag4());
}

TEST_F(ImportScopes, CellTransformsMultiplyWithTheInnerCellOnTheLeft)
{
  DgnImportContextScope run(nullptr, false);
  OdGeMatrix3d shift, twice;
  shift(0, 3) = 10.0;
  twice(0, 0) = 2.0;
  DgnCellTransformScope outer(shift);
  {
    DgnCellTransformScope inner(twice);
    OdGeMatrix3d m;
    getCellTransform(m);
    // A point 1 along x: moved by the enclosing cell's, then doubled by
    // the inner cell's.
    EXPECT_EQ(m(0, 0) * 1.0 + m(0, 3), 22.0);
  }
  // With the inner scope closed only the shift is left: scale 1, translation 10. In the block
  // above the product is scale 2, translation 20, so 2 * 1 + 20 = 22; the opposite order would
  // give 2 * 1 + 10 = 12.
  OdGeMatrix3d m;
  getCellTransform(m);
  EXPECT_EQ(m(0, 0), 1.0);
  EXPECT_EQ(m(0, 3), 10.0);
}

// The inner colour 9 is ignored because the outer scope already set 3, while weight 4 takes effect
// because nothing enclosing set one. Closing the inner scope must drop the weight and keep the
// colour.
TEST_F(ImportScopes, AnEnclosingSharedCellOverrideStaysInForce)
{
  DgnImportContextScope run(nullptr, false);
  DgnSharedCellOverridesScope outer;
  outer.overrideColor(3);
  {
    DgnSharedCellOverridesScope inner;
    inner.overrideColor(9);
    inner.overrideWeight(4);
    EXPECT_EQ(getOverrideColorValue(), 3u);
    EXPECT_TRUE(getOverrideWeight());
    EXPECT_EQ(getOverrideWeightValue(), 4u);
  }
  EXPECT_TRUE(getOverrideColor());
  EXPECT_FALSE(getOverrideWeight());
  EXPECT_EQ(getOverrideColorValue(), 3u);
}

TEST_F(ImportScopes, AModelInsideAnotherKeepsTheEnclosingView)
{
  DgnImportContextScope run(nullptr, false);
  OdDgViewPtr first = OdDgView::createObject(), second = OdDgView::createObject();
  first->setViewFlag1(true);  // texts hidden
  // Two entries from before the model. The model scope sets them aside, so the stack holds 1 entry
  // inside it, not 3, and 2 again afterwards.
  OdDgnImportViewFlags stale;
  stale.pushCurrent();
  stale.pushCurrent();
  {
    DgnModelViewScope model(first.get());
    EXPECT_TRUE(model.established());
    EXPECT_EQ(getCurrentView().get(), first.get());
    EXPECT_EQ(currentImportContext()->viewFlagsStack.size(), 1u);
    EXPECT_FALSE(OdDgnImportViewFlags::getCurrent().getShowText());
    DgnModelViewScope inner(second.get());
    // A scope opened while a view is in force establishes nothing, and the first view stays
    // current.
    EXPECT_FALSE(inner.established());
    EXPECT_EQ(getCurrentView().get(), first.get());
  }
  EXPECT_TRUE(getCurrentView().isNull());
  EXPECT_EQ(currentImportContext()->viewFlagsStack.size(), 2u);
}

TEST_F(ImportScopes, AnExplodingConversionSetsThePatternSwitchAndTheViewBitTogether)
{
  DgnImportContextScope run(nullptr, false);
  OdDgViewPtr view = OdDgView::createObject();
  // Flag 4 starts off, so the non-exploding pass really changes it to on and the check after the
  // block proves that it was put back.
  view->setViewFlag4(false);
  for (bool exploding : {false, true})
  {
    // Opened before the explode scope, whose argument reads this flag: exploding false gives
    // patterns on, true gives patterns off.
    DgnImportFlagScope cell(isExplodingCell, setExplodingCell, exploding);
    {
      DgnExplodeViewFlagsScope explode(view.get(), !isExplodingCell());
      EXPECT_EQ(OdDgnImportViewFlags::getCurrent().getShowPatterns(), !exploding);
      EXPECT_EQ(view->getViewFlag4(), !exploding);
    }
    // Checked with the cell flag still set, so the explode scope alone must have restored the view
    // and emptied the stack.
    EXPECT_FALSE(view->getViewFlag4());
    EXPECT_TRUE(currentImportContext()->viewFlagsStack.empty());
  }
}
