// Shared cell definitions as blocks and their references as block
// references: the two passes and the names of the blocks, unit-size
// terminator blocks, variant blocks for overridden symbology, placement,
// and the guards against definitions that place themselves and against
// conversions failing half way.
#include "SharedCellsFixtures.h"

#include "cells/DgnCellImport.h"
#include "context/DgnImportContext.h"
#include "OdDbSpatialFilter.h"
#include "context/DgnImportScopes.h"
#include "conversions/DgnCellTransforms.h"
#include "curves/DgnCurveImporters.h"

using namespace TD_DGN_IMPORT;
using sharedcellstest::SharedCellFixture;

namespace
{
class SharedCells : public SharedCellFixture
{
};

// The entry state of the four override switches.
struct OverrideState
{
  bool level, color, style, weight;
  // Takes only whether each override is on, not its value. Tests compare a copy from before an
  // import with one from after it, to see that the importer put the switches back.
  static OverrideState now()
  {
    // The order must follow the member declaration; all four are bool, so a swapped pair would
    // compile unnoticed.
    return {getOverrideLevel(), getOverrideColor(), getOverrideLineStyle(), getOverrideWeight()};
  }
  bool operator==(const OverrideState& o) const
  {
    return level == o.level && color == o.color && style == o.style && weight == o.weight;
  }
};

// The entity must be a line, as the result of the cast is used without a test.
OdGePoint3d lineStart(const OdDbEntity* e)
{
  return OdDbLine::cast(e)->startPoint();
}
OdGePoint3d lineEnd(const OdDbEntity* e)
{
  return OdDbLine::cast(e)->endPoint();
}
} // namespace

// An empty name, a lone asterisk and "*U17" all reduce to "*U", while "*X" is kept and the bar in
// "a|b" becomes an underscore. Only an underscore followed by more characters marks a unit-size
// cell, so "_" alone does not.
TEST_F(SharedCells, BlockNamesFollowTheDefinitionNames)
{
  const struct
  {
    const char* name;
    const char* block;
    bool unitSize;
  } cases[] = {
      {"", "*U", false},       {"*", "*U", false},       {"*U17", "*U", false}, {"*X", "*X", false},
      {"_ARROW", "_ARROW", true}, {"_", "_", false},      {"Door", "Door", false}, {"a|b", "a_b", false},
  };
  for (const auto& c : cases)
  {
    SCOPED_TRACE(c.name);
    const OdString name = sharedCellBlockName(OdString(c.name), drawing.get());
    EXPECT_EQ(name, OdString(c.block));
    // The question is put to the finished block name, not to the name of the definition.
    EXPECT_EQ(isUnitSizeSharedCell(name), c.unitSize);
  }
}

// The last argument of the import call picks the pass. After the first call only the terminator
// has a block; the second call adds the others and must leave the terminator's block as the first
// one made it.
TEST_F(SharedCells, TheFirstPassMakesUnitSizeTerminatorsAndTheSecondTheOthers)
{
  OdDgSharedCellDefinitionPtr arrow = definition(L"_ARROW", OdGePoint3d(0, 0, 0), OdGePoint3d(4, 2, 0));
  OdDgSharedCellDefinitionPtr door = definition(L"Door", OdGePoint3d(1, 1, 0), OdGePoint3d(3, 7, 0));
  OdDgSharedCellDefinitionPtr single = definition(L"_");
  OdDgSharedCellDefinitionPtr anonymous = definition(L"*U17");

  importSharedCellDefinitions(importer, dgn.get(), drawing.get(), false);
  ASSERT_FALSE(blockOf(arrow.get()).isNull());
  EXPECT_TRUE(blockOf(door.get()).isNull());
  EXPECT_TRUE(blockOf(single.get()).isNull());

  importSharedCellDefinitions(importer, dgn.get(), drawing.get(), true);
  const struct
  {
    const char* what;
    OdDgSharedCellDefinition* def;
    OdGePoint3d start, end;
    double recordedSize;
    bool anonymous;
  } cases[] = {
      {"a terminator is brought to unit size", arrow.get(), OdGePoint3d(0, 0, 0), OdGePoint3d(1, 0.5, 0), 4.0, false},
      {"an ordinary definition keeps its size", door.get(), OdGePoint3d(1, 1, 0), OdGePoint3d(3, 7, 0), 1.0, false},
      {"a one-character underscore is ordinary", single.get(), OdGePoint3d(0, 0, 0), OdGePoint3d(4, 2, 0), 1.0, false},
      {"a star name gives an anonymous block", anonymous.get(), OdGePoint3d(0, 0, 0), OdGePoint3d(4, 2, 0), 1.0, true},
  };
  for (const auto& c : cases)
  {
    SCOPED_TRACE(c.what);
    OdDbBlockTableRecordPtr b = blockOf(c.def);
    ASSERT_FALSE(b.isNull());
    const std::vector<OdDbEntityPtr> inside = contents(b.get());
    ASSERT_EQ(inside.size(), 1u);
    EXPECT_TRUE(lineStart(inside[0].get()).isEqualTo(c.start));
    EXPECT_TRUE(lineEnd(inside[0].get()).isEqualTo(c.end));
    // The size before scaling is remembered per block: the arrow spans 4 by 2, so its content is
    // divided by 4 to end at (1, 0.5), and 4 is recorded. Blocks that were not scaled report 1.
    EXPECT_DOUBLE_EQ(getBlockScale(b->objectId()), c.recordedSize);
    EXPECT_EQ(b->isAnonymous(), c.anonymous);
    EXPECT_EQ(b->comments(), c.def->getDescription());
    EXPECT_TRUE(b->origin().isEqualTo(c.def->getOrigin()));
  }
  EXPECT_EQ(blockOf(door.get())->getName(), OdString("Door"));
}

// Two separate rules: a name the drawing already uses must not be overwritten or shared, and a
// definition that already has an import record must not be converted again.
TEST_F(SharedCells, ATakenNameGivesAnAnonymousBlockAndAKnownDefinitionIsLeftAlone)
{
  {
    // The inner block closes the table and the new record at its end, before the importer opens
    // the block table itself.
    OdDbBlockTablePtr blocks = OdDbBlockTable::cast(drawing->getBlockTableId().openObject(OdDb::kForWrite).get());
    OdDbBlockTableRecordPtr taken = OdDbBlockTableRecord::createObject();
    taken->setName(L"Window");
    blocks->add(taken.get());
  }
  OdDgSharedCellDefinitionPtr window = definition(L"Window");
  OdDgSharedCellDefinitionPtr known = definition(L"Known");
  // Any valid object id would do as the earlier result; the owner's is at hand and is easy to tell
  // from a newly made block.
  const OdDbObjectId earlier = owner->objectId();
  OdDgnImportPathData record;
  record.objectIds.append(earlier);
  // The record has to be in place before the import, since it is what makes the importer pass over
  // this definition.
  importer.setImportedPath(known->elementId(), record);

  importDefinitions();
  ASSERT_FALSE(blockOf(window.get()).isNull());
  EXPECT_TRUE(blockOf(window.get())->isAnonymous());
  EXPECT_EQ(recordedFor(known.get()), earlier);
  EXPECT_TRUE(block(L"Known").isNull());
  EXPECT_TRUE(entities().empty());
}

// With both trailing arguments false there is no split into passes, so a single call has to make
// the terminator block and the ordinary one.
TEST_F(SharedCells, BothSwitchesOffTakeEveryDefinitionInOneCall)
{
  OdDgSharedCellDefinitionPtr arrow = definition(L"_TICK", OdGePoint3d(0, 0, 0), OdGePoint3d(2, 8, 0));
  OdDgSharedCellDefinitionPtr door = definition(L"Gate");
  importSharedCellDefinitions(importer, dgn.get(), drawing.get(), false, false);
  ASSERT_FALSE(blockOf(arrow.get()).isNull());
  ASSERT_FALSE(blockOf(door.get()).isNull());
  EXPECT_DOUBLE_EQ(getBlockScale(blockOf(arrow.get())->objectId()), 8.0);
  // The line spans 2 by 8, the larger extent is 8, and (2, 8) divided by 8 gives (0.25, 1).
  EXPECT_TRUE(lineEnd(contents(blockOf(arrow.get()).get())[0].get()).isEqualTo(OdGePoint3d(0.25, 1, 0)));
}

// The cases work on the same block one after another, so their order matters: the end stays at (3,
// 7), doubles to (6, 14) and is halved back to (3, 7).
TEST_F(SharedCells, ScalingABlockLeavesFactorsCloseToOneAlone)
{
  OdDgSharedCellDefinitionPtr door = definition(L"Door", OdGePoint3d(1, 1, 0), OdGePoint3d(3, 7, 0));
  importDefinitions();
  OdDbBlockTableRecordPtr b = blockOf(door.get());
  const struct
  {
    // If the first factor were applied, the end point would move by about 3.8e-10.
    double factor;
    OdGePoint3d end;
  } cases[] = {{1.0 + 5e-11, OdGePoint3d(3, 7, 0)}, {2.0, OdGePoint3d(6, 14, 0)}, {0.5, OdGePoint3d(3, 7, 0)}};
  for (const auto& c : cases)
  {
    SCOPED_TRACE(c.factor);
    scaleBlockContents(b.get(), c.factor);
    EXPECT_TRUE(lineEnd(contents(b.get())[0].get()).isEqualTo(c.end));
  }
}

// A unit-size block alone would show the arrow at a quarter of its size, so the reference has to
// multiply by the recorded 4. The reference to "Missing" has no definition and must leave neither
// a record nor an entity.
TEST_F(SharedCells, AReferenceWithoutOverridesPlacesTheDefinitionBlockAtItsSize)
{
  OdDgSharedCellDefinitionPtr arrow = definition(L"_ARROW", OdGePoint3d(0, 0, 0), OdGePoint3d(4, 2, 0));
  OdDgSharedCellDefinitionPtr door = definition(L"Door");
  OdSmartPtr<OdDgSharedCellReference> toArrow = reference(L"_ARROW", OdGePoint3d(10, 20, 0));
  OdSmartPtr<OdDgSharedCellReference> toDoor = reference(L"Door", OdGePoint3d(-3, 1, 0));
  OdSmartPtr<OdDgSharedCellReference> toNothing = reference(L"Missing", OdGePoint3d(0, 0, 0));
  importDefinitions();
  const OverrideState entry = OverrideState::now();
  const struct
  {
    const char* what;
    OdDgSharedCellReference* ref;
    OdDgSharedCellDefinition* def;
    double scale;
  } cases[] = {
      {"a unit-size block is scaled back", toArrow.get(), arrow.get(), 4.0},
      {"an ordinary block is placed as it is", toDoor.get(), door.get(), 1.0},
  };
  for (const auto& c : cases)
  {
    SCOPED_TRACE(c.what);
    runReference(c.ref);
    OdDbBlockReferencePtr inserted = OdDbBlockReference::cast(recordedFor(c.ref).openObject().get());
    ASSERT_FALSE(inserted.isNull());
    EXPECT_EQ(inserted->blockTableRecord(), blockOf(c.def)->objectId());
    // Scaling acts first and the move second. In the other order the arrow's origin (10, 20) would
    // itself be scaled to (40, 80).
    const OdGeMatrix3d expected =
        OdGeMatrix3d::translation(c.ref->getOrigin().asVector()) * OdGeMatrix3d::scaling(c.scale);
    EXPECT_TRUE(inserted->blockTransform().isEqualTo(expected)) << c.what;
    EXPECT_TRUE(OverrideState::now() == entry);
  }
  runReference(toNothing.get());
  EXPECT_TRUE(recordedFor(toNothing.get()).isNull());
  EXPECT_EQ(entitiesOf<OdDbBlockReference>().size(), 2u);
}

// A key is the name followed by colour, line style, weight and level, with X for each override
// that is off. Colour 3 together with the level gives DOOR_3_X_X_0. Two references can share a
// block only when their keys agree.
TEST_F(SharedCells, VariantsAreKeyedByTheOverridesInForceAndTheOuterReferenceWins)
{
  const struct
  {
    const char* what;
    bool level, color, style, weight;
    OdUInt32 colorValue, styleValue, weightValue;
    const char* key;
  } cases[] = {
      {"nothing overridden", false, false, false, false, 0, 0, 0, "DOOR_X_X_X_X"},
      {"colour and level", true, true, false, false, 3, 0, 0, "DOOR_3_X_X_0"},
      {"weight alone", false, false, false, true, 0, 0, 2, "DOOR_X_X_2_X"},
      {"all four", true, true, true, true, 7, 4, 9, "DOOR_7_4_9_0"},
  };
  for (const auto& c : cases)
  {
    SCOPED_TRACE(c.what);
    // Overrides hold for the lifetime of the scope object, so each case starts with all of them
    // off again.
    DgnSharedCellOverridesScope scope;
    if (c.level)
      scope.overrideLevel();
    if (c.color)
      scope.overrideColor(c.colorValue);
    if (c.style)
      scope.overrideLineStyle(c.styleValue);
    if (c.weight)
      scope.overrideWeight(c.weightValue);
    EXPECT_EQ(makeSharedCellBlockKey(L"DOOR"), OdString(c.key));
    {
      // An enclosed reference's own colour does not replace the outer one.
      DgnSharedCellOverridesScope inner;
      // This takes effect only where no outer colour is in force: "weight alone" reads 11 here,
      // while "all four" still reads 7.
      inner.overrideColor(11);
      EXPECT_EQ(getOverrideColorValue(), c.color ? c.colorValue : 11u);
    }
    // The key is the same as before the inner scope, so a colour set inside it has ended with it.
    EXPECT_EQ(makeSharedCellBlockKey(L"DOOR"), OdString(c.key));
  }
  // An empty definition id gives a null block id, as there is nothing to fill a block from.
  EXPECT_EQ(createSharedCellBlock(L"DOOR", OdDgElementId(), drawing.get()), OdDbObjectId());
}

// Equal overrides have to meet in one variant block, a different colour needs another, and a
// reference without overrides stays on the definition's block. The variants must also hold
// converted content, not only distinct ids.
TEST_F(SharedCells, OverriddenReferencesShareVariantBlocksThatCarryTheOverrides)
{
  OdDgSharedCellDefinitionPtr door = definition(L"Door");
  OdDgSharedCellDefinitionPtr nameless = definition(L"");
  auto overriding = [&](const OdString& name, OdUInt32 color, OdInt32 weight, OdInt32 style) {
    OdSmartPtr<OdDgSharedCellReference> ref = reference(name, OdGePoint3d(5, 5, 0));
    ref->setColorIndex(color);
    ref->setLineWeight(weight);
    ref->setLineStyleEntryId(style);
    // Bit 3 turns the colour override on; bits 4 and 5 add line style and weight between them. Bit
    // 0, the level, stays off, hence the X at the end of the keys below.
    ref->setOverrideBit3(true);
    ref->setOverrideBit4(true);
    ref->setOverrideBit5(true);
    return ref;
  };
  OdSmartPtr<OdDgSharedCellReference> first = overriding(L"Door", 3, 2, 0);
  OdSmartPtr<OdDgSharedCellReference> second = overriding(L"Door", 3, 2, 0);
  OdSmartPtr<OdDgSharedCellReference> third = overriding(L"Door", 5, 2, 0);
  OdSmartPtr<OdDgSharedCellReference> plain = reference(L"Door", OdGePoint3d(0, 0, 0));
  OdSmartPtr<OdDgSharedCellReference> noName = overriding(L"", 3, 2, 0);
  // A nameless definition is found by its link, not by name.
  ASSERT_EQ(noName->linkDefinitionByHandle(nameless->elementId()), eOk);
  // A model line drawn with the overriding values shows what the
  // variant's content should carry.
  OdSmartPtr<OdDgLine3d> probe = OdDgLine3d::createObject();
  add(probe);
  probe->setEndPoint(OdGePoint3d(1, 0, 0));
  probe->setColorIndex(3);
  probe->setLineWeight(2);
  probe->setLineStyleEntryId(0);
  importDefinitions();

  const OverrideState entry = OverrideState::now();
  for (OdDgSharedCellReference* ref : {first.get(), second.get(), third.get(), plain.get(), noName.get()})
    runReference(ref);
  EXPECT_TRUE(OverrideState::now() == entry);
  // The probe runs outside any override scope, after the references, so its symbology comes from
  // its own values.
  line3dImporter()->runImport(probe.get(), owner.get());
  OdDbEntityPtr probeLine = recordedFor(probe.get()).openObject();
  ASSERT_FALSE(probeLine.isNull());

  // Gives a null id when nothing was placed, after reporting the failure, so that the comparisons
  // below can still run.
  auto placed = [&](OdDgElement* ref) {
    OdDbBlockReferencePtr inserted = OdDbBlockReference::cast(recordedFor(ref).openObject().get());
    EXPECT_FALSE(inserted.isNull());
    return inserted.isNull() ? OdDbObjectId() : inserted->blockTableRecord();
  };
  const OdDbObjectId variant = placed(first.get());
  EXPECT_EQ(placed(second.get()), variant);
  EXPECT_NE(placed(third.get()), variant);
  // Needed beside the comparison above, which a null id would pass as well.
  EXPECT_NE(placed(third.get()), OdDbObjectId());
  EXPECT_EQ(placed(plain.get()), blockOf(door.get())->objectId());
  EXPECT_NE(variant, blockOf(door.get())->objectId());
  // The parts are colour 3, style 0, weight 2 and no level. The key is only used for the lookup;
  // the block in the drawing has a different, anonymous name.
  EXPECT_EQ(findSharedCellBlock(L"Door_3_0_2_X"), variant);
  EXPECT_EQ(findSharedCellBlock(L"Door_5_0_2_X"), placed(third.get()));
  EXPECT_EQ(findSharedCellBlock(L"*U_3_0_2_X"), placed(noName.get()));

  OdDbBlockTableRecordPtr variantBlock = OdDbBlockTableRecord::cast(variant.openObject().get());
  // The definition block holds the name already.
  EXPECT_TRUE(variantBlock->isAnonymous());
  EXPECT_TRUE(OdDbBlockTableRecord::cast(placed(noName.get()).openObject().get())->isAnonymous());
  const std::vector<OdDbEntityPtr> inside = contents(variantBlock.get());
  ASSERT_EQ(inside.size(), 1u);
  EXPECT_EQ(inside[0]->entityColor().color(), probeLine->entityColor().color());
  EXPECT_EQ(inside[0]->lineWeight(), probeLine->lineWeight());
  EXPECT_EQ(inside[0]->linetypeId(), probeLine->linetypeId());
  const OdDbEntityPtr original = contents(blockOf(door.get()).get())[0];
  // Shows that the variant really changed something: if the definition's own line had the same
  // colour, the comparisons with the probe would prove little.
  EXPECT_NE(original->entityColor().color(), inside[0]->entityColor().color());
}

// The result of a nested reference depends on where it is converted. In the Tree block the
// reference with colour 9 uses that colour; in the variant for colour 4 the outer value replaces
// it, and the reference without a colour takes it too.
TEST_F(SharedCells, NestedReferencesInsideAVariantTakeTheOuterValues)
{
  OdDgSharedCellDefinitionPtr leaf = definition(L"Leaf");
  OdDgSharedCellDefinitionPtr tree = definition(L"Tree");
  OdSmartPtr<OdDgSharedCellReference> nestedPlain = reference(L"Leaf", OdGePoint3d(1, 0, 0), tree.get());
  OdSmartPtr<OdDgSharedCellReference> nestedColor = reference(L"Leaf", OdGePoint3d(2, 0, 0), tree.get());
  nestedColor->setColorIndex(9);
  nestedColor->setOverrideBit3(true);
  OdSmartPtr<OdDgSharedCellReference> outer = reference(L"Tree", OdGePoint3d(0, 0, 0));
  outer->setColorIndex(4);
  outer->setOverrideBit3(true);
  // Filling the Tree block converts its nested references, which brings about the Leaf variant for
  // colour 9. The colour 4 variants of Tree and Leaf come from running the outer reference
  // afterwards.
  importDefinitions();
  runReference(outer.get());
  EXPECT_FALSE(findSharedCellBlock(L"Tree_4_X_X_X").isNull());
  // Both nested references, with or without their own colour, place the
  // one variant of the outer colour.
  OdDbObjectId leafVariant = findSharedCellBlock(L"Leaf_4_X_X_X");
  ASSERT_FALSE(leafVariant.isNull());
  // Outside any override, the definition block's coloured reference has
  // a variant of its own colour.
  const OdDbObjectId leafOwnColor = findSharedCellBlock(L"Leaf_9_X_X_X");
  EXPECT_FALSE(leafOwnColor.isNull());
  EXPECT_NE(leafOwnColor, leafVariant);
  OdDbBlockTableRecordPtr treeVariant =
      OdDbBlockTableRecord::cast(findSharedCellBlock(L"Tree_4_X_X_X").openObject().get());
  int leaves = 0;
  // The variant holds Tree's own line as well, so entities that are not block references are
  // passed over and only the references are counted.
  for (const OdDbEntityPtr& e : contents(treeVariant.get()))
  {
    if (OdDbBlockReference* r = OdDbBlockReference::cast(e.get()))
    {
      EXPECT_EQ(r->blockTableRecord(), leafVariant);
      ++leaves;
    }
  }
  EXPECT_EQ(leaves, 2);
}

// Covers a definition that places itself, a ring of two, and a cycle met while a variant is
// filled. Just the reference that would close the cycle is dropped; the line beside it and the
// references from the model still come through.
TEST_F(SharedCells, SelfUsingDefinitionsStopWithAWarning)
{
  OdDgSharedCellDefinitionPtr loop = definition(L"Loop");
  reference(L"Loop", OdGePoint3d(1, 1, 0), loop.get());
  OdDgSharedCellDefinitionPtr ping = definition(L"Ping");
  OdDgSharedCellDefinitionPtr pong = definition(L"Pong");
  reference(L"Pong", OdGePoint3d(2, 0, 0), ping.get());
  reference(L"Ping", OdGePoint3d(3, 0, 0), pong.get());
  OdSmartPtr<OdDgSharedCellReference> overriding = reference(L"Loop", OdGePoint3d(0, 0, 0));
  // Bit 0 overrides the level, which sends this reference through a variant block, found below as
  // Loop_X_X_X_0. The guard has to work there as well as in the definition block.
  overriding->setOverrideBit0(true);
  OdSmartPtr<OdDgSharedCellReference> direct = reference(L"Ping", OdGePoint3d(0, 0, 0));

  importDefinitions();
  runReference(overriding.get());
  runReference(direct.get());

  // No block places itself, however far round.
  for (OdDgSharedCellDefinition* def : {loop.get(), ping.get(), pong.get()})
  {
    const OdDbObjectId self = blockOf(def)->objectId();
    // Looking at direct references to the block itself would miss Ping and Pong, so each placed
    // block is asked whether it leads back to this one.
    for (const OdDbEntityPtr& e : contents(blockOf(def).get()))
      if (OdDbBlockReference* r = OdDbBlockReference::cast(e.get()))
        EXPECT_FALSE(blockPlacesBlock(r->blockTableRecord(), self));
  }
  EXPECT_EQ(contents(blockOf(loop.get()).get()).size(), 1u);
  const OdDbObjectId variant = findSharedCellBlock(L"Loop_X_X_X_0");
  ASSERT_FALSE(variant.isNull());
  // One entity is left, the line: the nested Loop reference was refused in the variant too.
  EXPECT_EQ(contents(OdDbBlockTableRecord::cast(variant.openObject().get()).get()).size(), 1u);
  EXPECT_FALSE(recordedFor(overriding.get()).isNull());
  EXPECT_FALSE(recordedFor(direct.get()).isNull());
  const auto& errors = importer.elementErrors();
  ASSERT_EQ(errors.count(OdString("OdDgSharedCellReference")), 1u);
  // Errors are counted under the class name of the element. Three come from Loop in its definition
  // block, Loop in its variant, and at least one link of the ring between Ping and Pong.
  EXPECT_GE(errors.at(OdString("OdDgSharedCellReference")), 3u);
}

// A failure must stay local. A child that throws costs only itself, and a reference that cannot be
// placed leaves no entity, no record and no override switched on.
TEST_F(SharedCells, AFailingChildOrPlacementLeavesNothingHalfMade)
{
  OdDgSharedCellDefinitionPtr door = definition(L"Door");
  OdSmartPtr<OdDgArc3d> arc = OdDgArc3d::createObject();
  door->add(arc.get());
  OdDgSharedCellDefinitionPtr gate = definition(L"Gate");

  // Arcs fail in this test: the definition keeps its other child and the
  // next definition is still filled.
  struct Failing : OdDgnImportPE
  {
    void convertElement(OdDgElement*, OdDbBlockTableRecord*) override { throw OdError(eInvalidInput); }
  } failing;
  OdDgArc3d::desc()->addX(OdDgnImportPE::desc(), &failing);
  importDefinitions();
  // The extension is a local object, so it has to be detached while it still exists and before the
  // rest of the test converts Door again.
  OdDgArc3d::desc()->delX(OdDgnImportPE::desc());
  // Door holds a line and the failing arc, so one entity is left; Gate comes later and shows that
  // the pass went on.
  EXPECT_EQ(contents(blockOf(door.get()).get()).size(), 1u);
  EXPECT_EQ(contents(blockOf(gate.get()).get()).size(), 1u);

  // A placement the drawing cannot take: the block reference is taken out
  // again, and the override switches are back as they were.
  const OverrideState entry = OverrideState::now();
  // Run once for the definition's block and once for a variant, because only the second way
  // switches an override on and has to undo it when the placement fails.
  for (bool overridden : {false, true})
  {
    SCOPED_TRACE(overridden);
    OdSmartPtr<OdDgSharedCellReference> flat = reference(L"Door", OdGePoint3d(0, 0, 0));
    // Starts as the identity; with the x and y scales set to zero it flattens everything onto the
    // z axis and has no inverse.
    OdGeMatrix3d singular;
    singular.entry[0][0] = 0;
    singular.entry[1][1] = 0;
    flat->setTransformation(singular);
    flat->setOverrideBit3(overridden);
    runReference(flat.get());
    EXPECT_TRUE(recordedFor(flat.get()).isNull());
    EXPECT_TRUE(entities().empty());
    EXPECT_TRUE(OverrideState::now() == entry);
  }
}

// A block reference cannot carry a shear, so a skewed matrix has to be replaced by one with
// perpendicular axes. Mirroring and unequal scales keep the axes perpendicular and need no such
// change.
TEST_F(SharedCells, ASkewedPlacementBecomesOrthogonalAndAMirroredOneStays)
{
  definition(L"Door");
  importDefinitions();
  OdGeMatrix3d skewed;
  // The y axis becomes (1, 1, 0) while the x axis stays (1, 0, 0), so their dot product is 1 and
  // not 0.
  skewed.entry[0][1] = 1.0;
  OdGeMatrix3d mirrored;
  mirrored.entry[0][0] = -2.0;
  mirrored.entry[1][1] = 3.0;
  const struct
  {
    const char* what;
    OdGeMatrix3d m;
  } cases[] = {{"skewed", skewed}, {"mirrored", mirrored}};
  for (const auto& c : cases)
  {
    SCOPED_TRACE(c.what);
    OdSmartPtr<OdDgSharedCellReference> ref = reference(L"Door", OdGePoint3d(1, 2, 3));
    ref->setTransformation(c.m);
    runReference(ref.get());
    OdDbBlockReferencePtr inserted = OdDbBlockReference::cast(recordedFor(ref.get()).openObject().get());
    ASSERT_FALSE(inserted.isNull());
    // The expected matrix is built from what the reference gives back, with its origin in front,
    // and then goes through the same orthogonalizing step as the importer's result should show.
    OdGeMatrix3d expected = OdGeMatrix3d::translation(OdGeVector3d(1, 2, 3)) * ref->getTransformation();
    orthogonalizeTransform(expected, false);
    const OdGeMatrix3d placed = inserted->blockTransform();
    EXPECT_TRUE(placed.isEqualTo(expected));
    // Checks the right angle on its own, without relying on orthogonalizeTransform, which the
    // expected matrix was made with.
    EXPECT_NEAR(placed.getCsXAxis().dotProduct(placed.getCsYAxis()), 0.0, 1e-12);
  }
}

TEST_F(SharedCells, OnlyAClippedReferenceGetsASpatialFilter)
{
  definition(L"Door");
  importDefinitions();
  OdSmartPtr<OdDgSharedCellReference> open = reference(L"Door", OdGePoint3d(0, 0, 0));
  OdSmartPtr<OdDgSharedCellReference> clipped = reference(L"Door", OdGePoint3d(10, 0, 0));
  OdGiClipBoundary boundary;
  // The cell's line runs from (10, 0) to (14, 2) once placed, so this rectangle, ending at x = 12,
  // really cuts it.
  boundary.m_Points = {OdGePoint2d(9, -1), OdGePoint2d(12, -1), OdGePoint2d(12, 2), OdGePoint2d(9, 2)};
  ASSERT_EQ(clipped->setClipBoundary(boundary), eOk);
  runReference(open.get());
  runReference(clipped.get());

  OdDbBlockReferencePtr plain = OdDbBlockReference::cast(recordedFor(open.get()).openObject().get());
  ASSERT_FALSE(plain.isNull());
  // The filter is kept below the extension dictionary of the block reference, so an unclipped one
  // should not even have an empty dictionary.
  EXPECT_TRUE(plain->extensionDictionary().isNull());
  EXPECT_TRUE(OdDbSpatialFilter::filterOf(plain.get()).isNull());

  OdDbBlockReferencePtr inserted = OdDbBlockReference::cast(recordedFor(clipped.get()).openObject().get());
  ASSERT_FALSE(inserted.isNull());
  OdDbSpatialFilterPtr filter = OdDbSpatialFilter::cast(OdDbSpatialFilter::filterOf(inserted.get()).openObject().get());
  ASSERT_FALSE(filter.isNull());
  EXPECT_TRUE(filter->isEnabled());
  OdGiClipBoundary stored;
  ASSERT_TRUE(filter->getDefinition(stored));
  // The filter needs the way back from the drawing to the block's own coordinates, so the stored
  // matrix must be the inverse of the final placement.
  EXPECT_TRUE(stored.m_xInverseBlockRefXForm.isEqualTo(inserted->blockTransform().inverse()));
  OdGiClipBoundary expected;
  // Compared with the boundary as the reference returns it, not with the points passed in above.
  ASSERT_TRUE(clipped->getClipBoundary(expected));
  ASSERT_EQ(stored.m_Points.size(), expected.m_Points.size());
  for (unsigned i = 0; i < stored.m_Points.size(); ++i)
    EXPECT_TRUE(stored.m_Points[i].isEqualTo(expected.m_Points[i]));
}

TEST_F(SharedCells, DefinitionChildrenGoInAsCellMembers)
{
  // The depth of cell member imports each child sees: one for a child of a
  // definition block and one for a child of a variant block, none outside.
  struct Depth : OdDgnImportPE
  {
    std::vector<unsigned> seen;
    // Only records the depth and makes no entity, so the arc shows when and how deep it was
    // converted.
    void convertElement(OdDgElement*, OdDbBlockTableRecord*) override { seen.push_back(cellNestingDepth()); }
  } depth;
  OdDgSharedCellDefinitionPtr door = definition(L"Door");
  OdSmartPtr<OdDgArc3d> arc = OdDgArc3d::createObject();
  door->add(arc.get());
  OdDgArc3d::desc()->addX(OdDgnImportPE::desc(), &depth);
  importDefinitions();
  OdSmartPtr<OdDgSharedCellReference> coloured = reference(L"Door", OdGePoint3d(0, 0, 0));
  coloured->setOverrideBit3(true);
  runReference(coloured.get());
  OdDgArc3d::desc()->delX(OdDgnImportPE::desc());
  // The first entry comes from filling the definition block, the second from the variant that the
  // colour override asks for. A depth of 2 would mean that an earlier level had not been closed.
  EXPECT_EQ(depth.seen, (std::vector<unsigned>{1u, 1u}));
  EXPECT_EQ(cellNestingDepth(), 0u);
  EXPECT_FALSE(recordedFor(coloured.get()).isNull());
}

// Unit size is reached by dividing by the extent, which is impossible when it is zero. Such a
// terminator keeps its content, and its recorded size of 1 makes references place it unscaled.
TEST_F(SharedCells, ATerminatorWithoutSizeStaysAsItIs)
{
  const struct
  {
    const char* name;
    bool withLine;
  } cases[] = {{"_EMPTY", false}, {"_DOT", true}};
  for (const auto& c : cases)
  {
    SCOPED_TRACE(c.name);
    // Built by hand because the fixture's definition() puts a line into each cell, and one case
    // here needs an empty one.
    OdDgSharedCellDefinitionPtr def = OdDgSharedCellDefinition::createObject();
    dgn->addElement(def.get(), nextHandle++);
    def->setName(OdString(c.name));
    table->add(def.get());
    if (c.withLine)
    {
      OdSmartPtr<OdDgLine3d> line = OdDgLine3d::createObject();
      line->setStartPoint(OdGePoint3d(2, 3, 0));
      // The line has a length of 5, but only along z. Its extents in x and y are zero, and the
      // expected scale of 1 shows that the z extent does not count.
      line->setEndPoint(OdGePoint3d(2, 3, 5));
      def->add(line.get());
    }
    // The second round walks the whole table again; "_EMPTY" has its record by then, so only
    // "_DOT" is new.
    importSharedCellDefinitions(importer, dgn.get(), drawing.get(), false, false);
    OdDbBlockTableRecordPtr b = blockOf(def.get());
    ASSERT_FALSE(b.isNull());
    EXPECT_DOUBLE_EQ(getBlockScale(b->objectId()), 1.0);
    const std::vector<OdDbEntityPtr> inside = contents(b.get());
    ASSERT_EQ(inside.size(), c.withLine ? 1u : 0u);
    if (c.withLine)
      EXPECT_TRUE(lineEnd(inside[0].get()).isEqualTo(OdGePoint3d(2, 3, 5)));
  }
}
