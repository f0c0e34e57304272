// The pattern list a linetype's DGN line style gives, and the attribute
// flags and hand-over of the drawing extension.

#include <cmath>

#include "LsDrawKit.h"

using namespace lsdraw;

namespace
{
const OdDbDgnLSDraw& draw() { return OdDbDgnLSDraw::instance(); }

// The fallback is one entry with a single stroke of zero length, not an empty list, and only its
// offset varies with where it stands. A fatal failure in here leaves just this helper, so the
// calling test goes on.
void expectContinuous(const OdGiDgLinetypeComponent& e, double offset)
{
  EXPECT_EQ(e.flags, 0u);
  EXPECT_EQ(e.length, 0.0);
  EXPECT_EQ(e.phase, 0.0);
  EXPECT_EQ(e.optionValue, 1u);
  EXPECT_DOUBLE_EQ(e.offset, offset);
  ASSERT_EQ(e.strokes.size(), 1u);
  EXPECT_EQ(e.strokes[0].flags, 0u);
  EXPECT_EQ(e.strokes[0].length, 0.0);
}
} // namespace

TEST(LsPattern, ALinetypeWithoutDefinitionIsLeftToThePlatform)
{
  LsDrawing d;
  PatternTraits traits;
  // Bits are set beforehand so that a refusal which still wrote to the caller's flags would show.
  OdUInt32 flags = 0x5;
  // No extension dictionary.
  EXPECT_FALSE(draw().isDgnLineStyle(d.linetype().get()));
  EXPECT_FALSE(draw().setAttributes(d.linetype().get(), flags, &traits));
  EXPECT_EQ(flags, 0x5u);
  // A dictionary without the entry, then an entry of another class.
  {
    // The inner block lets go of the writable pointer before the linetype is read again.
    OdDbLinetypeTableRecordPtr lt = d.linetypeId.safeOpenObject(OdDb::kForWrite);
    lt->createExtensionDictionary();
  }
  EXPECT_FALSE(draw().isDgnLineStyle(d.linetype().get()));
  {
    OdDbDictionaryPtr xdict = d.linetype()->extensionDictionary().safeOpenObject(OdDb::kForWrite);
    // The key is the right one but the object is an xrecord: the class of the entry decides, not
    // its name.
    xdict->setAt(L"DGNLSDEF", OdDbXrecord::createObject().get());
  }
  EXPECT_FALSE(draw().isDgnLineStyle(d.linetype().get()));
  EXPECT_FALSE(draw().setAttributes(d.linetype().get(), flags, &traits));
  EXPECT_EQ(flags, 0x5u);
  EXPECT_EQ(traits.lists, 0);
  OdRxObjectPtr cache;
  EXPECT_FALSE(draw().createCache(d.linetype().get(), cache));
  // A refusal makes no cache, so the pointer that came in null is still null.
  EXPECT_TRUE(cache.isNull());
}

TEST(LsPattern, ATopComponentThatGivesNoPatternDrawsContinuous)
{
  LsDrawing d;
  // A lone symbol component can be the top of a definition, so the linetype still counts as a DGN
  // style, but there is no stroke pattern to take from it. The call therefore succeeds with the
  // bit 0x80000 and hands over neither a list nor a length.
  OdDbLSSymbolComponentPtr symbol = OdDbLSSymbolComponent::createObject();
  d.define(d.addComponent(symbol, 1));
  EXPECT_TRUE(draw().isDgnLineStyle(d.linetype().get()));
  PatternTraits traits;
  OdUInt32 flags = 0;
  EXPECT_TRUE(draw().setAttributes(d.linetype().get(), flags, &traits));
  EXPECT_EQ(flags, 0x80000u);
  EXPECT_EQ(traits.lists, 0);
  EXPECT_EQ(traits.lengths, 0);
  // The pointer starts with a cache in it, because a failed createCache must leave the caller's
  // old object in place instead of clearing it.
  OdRxObjectPtr cache = OdDbDgnLSDrawCache::createObject(OdGiDgLinetypePatternList());
  OdRxObject* before = cache.get();
  EXPECT_FALSE(draw().createCache(d.linetype().get(), cache));
  EXPECT_EQ(cache.get(), before);
}

TEST(LsPattern, WithoutLineStyleTraitsNothingIsBuilt)
{
  LsDrawing d;
  d.define(d.strokePattern({{true, 1.0}, {false, 1.0}}));
  OdUInt32 flags = 0;
  // Null traits and traits that take no line style are answered alike: the call succeeds with
  // 0x400000. The further bit 0x200000 appears in the tests where a list is really handed over.
  EXPECT_TRUE(draw().setAttributes(d.linetype().get(), flags, nullptr));
  EXPECT_EQ(flags, 0x400000u);
  OdGiDummyDrawableTraits plain;
  flags = 0;
  EXPECT_TRUE(draw().setAttributes(d.linetype().get(), flags, &plain));
  EXPECT_EQ(flags, 0x400000u);
}

TEST(LsPattern, ABuiltPatternIsHandedOverWithLengthZero)
{
  LsDrawing d;
  d.define(d.strokePattern({{true, 2.0}, {false, 1.0}}));
  PatternTraits traits;
  // The bit set beforehand must survive: 0x1 joined with 0x600000 gives 0x600001, so the result is
  // or-ed into the caller's flags.
  OdUInt32 flags = 0x1;
  EXPECT_TRUE(draw().setAttributes(d.linetype().get(), flags, &traits));
  EXPECT_EQ(flags, 0x600001u);
  EXPECT_EQ(traits.lists, 1);
  EXPECT_EQ(traits.lengths, 1);
  // The length given to the traits is zero although the pattern itself measures 2.0 + 1.0 = 3.0;
  // that sum is found in the list entry.
  EXPECT_EQ(traits.length, 0.0);
  ASSERT_TRUE(traits.patternList());
  ASSERT_EQ(traits.patternList()->size(), 1u);
  const OdGiDgLinetypeComponent& e = traits.patternList()->front();
  EXPECT_DOUBLE_EQ(e.length, 3.0);
  ASSERT_EQ(e.strokes.size(), 2u);
  EXPECT_EQ(e.strokes[0].flags & 0x1, 0x1u);
  EXPECT_EQ(e.strokes[1].flags & 0x1, 0u);
}

TEST(LsPattern, TheStyleScaleScalesLengthsWidthsAndOffsetsNotPhases)
{
  // The style scale is the product of the two scales, each replaced by 1 when it is nearly zero:
  // 1e-11 and 2.0 give 1 * 2 = 2, and 3.0 and 0.0 give 3 * 1 = 3. A negative scale keeps its sign,
  // so lengths, widths and offset all turn negative in the last row.
  const struct
  {
    double scale, unitsScale, styleScale;
  } cases[] = {
      {0.0, 2.0, 2.0},
      {1e-11, 2.0, 2.0},     // within 1e-10 of nothing: counts as 1
      {2.0, 3.0, 6.0},
      {3.0, 0.0, 3.0},       // a units scale of nothing counts as 1 as well
      {-2.0, 1.0, -2.0},
  };
  for (const auto& c : cases)
  {
    SCOPED_TRACE(c.styleScale);
    LsDrawing d;
    OdDbLSStrokePatternComponentPtr p = OdDbLSStrokePatternComponent::createObject();
    // The first two numbers come back as the width mode 3 and the cap code 2, then follow the
    // length and the start and end widths. The widths differ so that a mix-up of the two would
    // show, and they grow, which sets the widening bit.
    OdDbLSStroke* s = p->addStroke(3, 2, 3.0, 0.25, 0.5);
    s->dash = true;
    s->strokeOption1 = true;
    s->noStrokeOption3 = true;
    // This stroke leaves its switches at their defaults and narrows from 0.5 to 0.25. It therefore
    // gets 0x40 where the first one gets 0x20, and it has the option 3 bit 0x8 that the first
    // one's switch takes away.
    p->addStroke(0, 0, 1.0, 0.5, 0.25);
    p->setPhaseMode(0);
    p->setPhase(0.5);
    p->setMaxIterations(7);
    p->setLineCodeOption4(true);
    const OdDbObjectId pattern = d.addComponent(p, 3);
    // The pattern sits in a compound at 1.5 because the offset comes from the compound's entry.
    // With the scales 2.0 and 3.0 the offset becomes 1.5 * 6 = 9 and the length (3 + 1) * 6 = 24.
    d.define(d.compound({{pattern, 1.5}}), c.scale, c.unitsScale);
    const auto list = d.patterns();
    ASSERT_EQ(list.size(), 1u);
    const OdGiDgLinetypeComponent& e = list[0];
    // The phase stays at 0.5 in each row, whatever the scale.
    EXPECT_DOUBLE_EQ(e.phase, 0.5);
    EXPECT_EQ(e.flags, 0x4u);
    // The iteration limit of 7 arrives as the option value, which is 1 for a continuous line.
    EXPECT_EQ(e.optionValue, 7u);
    EXPECT_DOUBLE_EQ(e.offset, 1.5 * c.styleScale);
    EXPECT_DOUBLE_EQ(e.length, 4.0 * c.styleScale);
    ASSERT_EQ(e.strokes.size(), 2u);
    EXPECT_DOUBLE_EQ(e.strokes[0].length, 3.0 * c.styleScale);
    EXPECT_DOUBLE_EQ(e.strokes[0].startWidth, 0.25 * c.styleScale);
    EXPECT_DOUBLE_EQ(e.strokes[0].endWidth, 0.5 * c.styleScale);
    // Dash, option 1, no option 3 bit (its "no" switch is set), option 4
    // bit, widening.
    EXPECT_EQ(e.strokes[0].flags, 0x1u | 0x2u | 0x10u | 0x20u);
    EXPECT_EQ(e.strokes[0].widthMode, 3u);
    EXPECT_EQ(e.strokes[0].capCode, 2u);
    EXPECT_EQ(e.strokes[1].flags, 0x8u | 0x10u | 0x40u);
  }
}

TEST(LsPattern, PhaseModesChooseThePhaseAndItsFlag)
{
  // Mode 0 takes the phase distance, mode 1 the fraction together with the bit 0x1, and mode 2
  // gives zero with the bit 0x8. A mode outside these, here 5, falls back to zero without a bit.
  const struct
  {
    OdInt32 mode;
    double phase;
    OdUInt32 flags;
  } cases[] = {{0, 0.75, 0x0}, {1, 0.25, 0x1}, {2, 0.0, 0x8}, {5, 0.0, 0x0}};
  for (const auto& c : cases)
  {
    SCOPED_TRACE(c.mode);
    LsDrawing d;
    OdDbLSStrokePatternComponentPtr p = OdDbLSStrokePatternComponent::createObject();
    p->addStroke(0, 0, 1.0, 0, 0)->dash = true;
    p->setPhaseMode(c.mode);
    p->setPhase(0.75);
    p->setPhaseFraction(0.25);
    // This switch gives 0x2 in each row, which shows that the bit of the phase mode is added to
    // the other flags and does not replace them.
    p->setLineCodeOption3(true);
    // With a scale of 2.0 a phase that was scaled by mistake would come out as 1.5 or 0.5.
    d.define(d.addComponent(p, 3), 2.0);
    const auto list = d.patterns();
    ASSERT_EQ(list.size(), 1u);
    EXPECT_DOUBLE_EQ(list[0].phase, c.phase);
    EXPECT_EQ(list[0].flags, c.flags | 0x2u);
  }
}

TEST(LsPattern, AStrokePatternWithoutStrokesIsContinuous)
{
  LsDrawing d;
  // The replacement line keeps the place of its entry in the compound: 2.0 * 3.0 = 6.0.
  d.define(d.compound({{d.strokePattern({}), 2.0}}), 3.0);
  const auto list = d.patterns();
  ASSERT_EQ(list.size(), 1u);
  expectContinuous(list[0], 6.0);
}

TEST(LsPattern, InternalLineCodes)
{
  {
    LsDrawing d;
    OdDbLSInternalComponentPtr solid = OdDbLSInternalComponent::createObject();
    // Without a hardware line code the strokes of an internal component are passed over: the dash
    // of 5.0 is not in the result, which is a plain continuous line.
    solid->addStroke(0, 0, 5.0, 0, 0)->dash = true;
    d.define(d.addComponent(solid, 6), 2.0);
    const auto list = d.patterns();
    ASSERT_EQ(list.size(), 1u);
    expectContinuous(list[0], 0.0);
  }
  {
    LsDrawing d;
    OdDbLSInternalComponentPtr code = OdDbLSInternalComponent::createObject();
    // The value is above the largest signed 32-bit number, hence the cast.
    code->setHardwareLineCode(OdInt32(0x80000002));
    code->addStroke(0, 0, 5.0, 0, 0)->dash = true;
    code->addStroke(0, 0, 2.0, 0, 0);
    d.define(d.compound({{d.addComponent(code, 6), 1.0}}), 2.0);
    const auto list = d.patterns();
    ASSERT_EQ(list.size(), 1u);
    // Line codes are in drawing units already: only the offset scales.
    EXPECT_DOUBLE_EQ(list[0].strokes[0].length, 5.0);
    // The length stays 5.0 + 2.0 = 7.0 at a scale of 2.0, while the entry's offset of 1.0 becomes
    // 2.0.
    EXPECT_DOUBLE_EQ(list[0].length, 7.0);
    EXPECT_DOUBLE_EQ(list[0].offset, 2.0);
    EXPECT_EQ(list[0].flags & 0x30u, 0x30u);
    EXPECT_EQ(list[0].strokes[0].flags & 0x1u, 0x1u);
  }
}

TEST(LsPattern, AFailingPartOfACompoundBecomesAContinuousLineAtTheCompoundsOffset)
{
  LsDrawing d;
  const OdDbObjectId pattern = d.strokePattern({{true, 1.0}, {false, 1.0}});
  OdDbLSSymbolComponentPtr symbol = OdDbLSSymbolComponent::createObject();
  const OdDbObjectId symbolId = d.addComponent(symbol, 1);
  // Of the three entries one is a good pattern, one has a null id and one is a symbol that gives
  // no pattern. The last two have offsets of their own, -1.0 and 4.0, so that the checks can tell
  // whether these were used.
  const OdDbObjectId inner = d.compound({{pattern, 1.0}, {OdDbObjectId(), -1.0}, {symbolId, 4.0}});
  d.define(d.compound({{inner, 0.5}}), 2.0);
  const auto list = d.patterns();
  ASSERT_EQ(list.size(), 3u);
  // Offsets add up on the way down and are scaled once: (1.0 + 0.5) * 2.0 = 3.0.
  EXPECT_DOUBLE_EQ(list[0].offset, (1.0 + 0.5) * 2.0);
  // The failed parts stand at the offset of the compound that holds them, 0.5 * 2.0 = 1.0. Their
  // own offsets are dropped; with them the lines would be at -1.0 and 9.0.
  expectContinuous(list[1], 0.5 * 2.0);
  expectContinuous(list[2], 0.5 * 2.0);
  // A compound without entries gives nothing, successfully.
  LsDrawing e;
  e.define(e.compound({}));
  PatternTraits traits;
  OdUInt32 flags = 0;
  // An empty compound is no failure: the flags are 0x600000 and an empty list is handed over,
  // unlike the bare symbol on top, which gives 0x80000 and no list.
  EXPECT_TRUE(draw().setAttributes(e.linetype().get(), flags, &traits));
  EXPECT_EQ(flags, 0x600000u);
  ASSERT_TRUE(traits.patternList());
  EXPECT_TRUE(traits.patternList()->empty());
}

TEST(LsPattern, ACompoundThatIncludesItselfStops)
{
  LsDrawing d;
  const OdDbObjectId pattern = d.strokePattern({{true, 1.0}});
  OdDbLSCompoundComponentPtr a = OdDbLSCompoundComponent::createObject();
  // Both compounds need their ids before either can name the other, so the entries are added
  // afterwards.
  const OdDbObjectId aId = d.addComponent(a, 2);
  OdDbLSCompoundComponentPtr b = OdDbLSCompoundComponent::createObject();
  const OdDbObjectId bId = d.addComponent(b, 2);
  // a holds itself and b, b holds a and the pattern: cycles both ways.
  a->addComponent(aId, 0.0);
  a->addComponent(bId, 1.0);
  b->addComponent(aId, 0.0);
  b->addComponent(pattern, 2.0);
  d.define(aId);
  const auto list = d.patterns();
  // An entry that leads back into a compound being expanded is left out altogether; it does not
  // turn into a continuous line as other failing parts do. What remains is the path from a through
  // b to the pattern, at 1.0 + 2.0 = 3.0.
  ASSERT_EQ(list.size(), 1u);
  EXPECT_DOUBLE_EQ(list[0].offset, 3.0);
  // The same compound side by side (not nested in itself) expands each time.
  LsDrawing e;
  // The check for cycles must look at the current nesting and not at everything visited so far, or
  // the second entry here would vanish.
  const OdDbObjectId twice = e.compound({{e.strokePattern({{true, 1.0}}), 0.0}});
  e.define(e.compound({{twice, 1.0}, {twice, -1.0}}));
  const auto both = e.patterns();
  ASSERT_EQ(both.size(), 2u);
  EXPECT_DOUBLE_EQ(both[0].offset, 1.0);
  EXPECT_DOUBLE_EQ(both[1].offset, -1.0);
}

TEST(LsPattern, ACompoundTreeThatMultipliesWithoutEndIsStoppedByItsBudget)
{
  LsDrawing d;
  // Each level names the level below twice, so the drawing holds few objects while the expansion
  // doubles at each step. No compound contains itself, so the check for cycles does not stop this
  // tree.
  OdDbObjectId level = d.strokePattern({{true, 1.0}});
  // Forty levels of two entries each would be 2^40 patterns.
  for (int i = 0; i < 40; ++i)
    level = d.compound({{level, 0.0}, {level, 1.0}});
  d.define(level);
  PatternTraits traits;
  OdUInt32 flags = 0;
  EXPECT_TRUE(draw().setAttributes(d.linetype().get(), flags, &traits));
  // Running over the budget gives up the whole pattern: the linetype draws continuous, no partial
  // list is handed over, and one warning is raised.
  EXPECT_EQ(flags, 0x80000u);
  EXPECT_EQ(traits.lists, 0);
  ASSERT_EQ(d.services.warnings.size(), 1u);
  // The search gives -1 when the name is not in the warning.
  EXPECT_NE(d.services.warnings[0].find(L"DGNSTYLE"), -1);
  // A tree within the budget is built.
  LsDrawing e;
  OdDbObjectId small = e.strokePattern({{true, 1.0}});
  for (int i = 0; i < 8; ++i)
    small = e.compound({{small, 0.0}, {small, 1.0}});
  e.define(small);
  // Eight levels double the one pattern eight times, 2^8 = 256, so the budget must leave room for
  // at least that many.
  EXPECT_EQ(e.patterns().size(), 256u);
  EXPECT_TRUE(e.services.warnings.empty());
}

TEST(LsPattern, PointComponentsPlaceTheirSymbolsOnStrokesAndLinePositions)
{
  LsDrawing d;
  OdDbBlockTableRecordPtr block = OdDbBlockTableRecord::createObject();
  block->setName(L"SYM");
  OdDbSymbolTablePtr blocks = d.pDb->getBlockTableId().safeOpenObject(OdDb::kForWrite);
  const OdDbObjectId blockId = blocks->add(block.get());
  OdDbLSSymbolComponentPtr symbol = OdDbLSSymbolComponent::createObject();
  symbol->setSymbolBlock(blockId);
  const OdDbObjectId symbolId = d.addComponent(symbol, 1);
  const OdDbObjectId base = d.strokePattern({{true, 1.0}, {false, 2.0}});

  OdDbLSPointComponentPtr point = OdDbLSPointComponent::createObject();
  point->setBaseStrokeComponent(base);
  // The offsets are scaled with the style and the angle is not: 0.5 and 0.25 become 1.0 and 0.5 at
  // the scale of 2.0, while 0.3 stays.
  OdDbLSSymbolPlacement* onStroke = point->setSymbolAtStroke(symbolId, 1, 0.5, 0.25, 0.3);
  onStroke->strokeMode = 1;
  onStroke->flag11 = true;
  onStroke->symbolMode = 2;
  // The end is set before the origin on purpose: in the list the origin's symbol still comes
  // first.
  point->setSymbolAtVertex(symbolId, 8, 1.5, 0.0, 0.0);
  point->setSymbolAtVertex(symbolId, 4, 0.0, 1.0, 0.0);
  point->setSymbolAtStroke(symbolId, 5);          // beyond the base pattern: skipped
  point->setSymbolAtVertex(OdDbObjectId(), 16);   // no symbol: skipped
  d.define(d.addComponent(point, 4), 2.0);

  const auto list = d.patterns();
  ASSERT_EQ(list.size(), 1u);
  const std::vector<OdGiDgLinetypeStroke>& s = list[0].strokes;
  // Two strokes come from the base pattern, at 0 and 3, and three from the placements that are
  // kept. The placement on stroke 5 and the one without a symbol add nothing.
  ASSERT_EQ(s.size(), 5u);
  // The base pattern's dash carries symbols instead of being drawn.
  EXPECT_EQ(s[0].flags & 0x81u, 0x80u);
  EXPECT_FALSE(s[0].hasSymbol());
  EXPECT_TRUE(s[1].hasSymbol());
  // The stroke refers to the block that the symbol component names, not to the component itself.
  EXPECT_EQ(reinterpret_cast<OdDbStub*>(s[1].symbol.stub()), blockId.stub());
  // By default only the two switches 8 and 9 are on (their "no" flags are
  // clear).
  EXPECT_EQ(s[1].symbolFlags, 0x10u | 0x40u | 0x20u | 0x100u);
  EXPECT_EQ(s[1].symbolPlacement, 2u);
  EXPECT_DOUBLE_EQ(s[1].symbolOffsetX, 1.0);
  EXPECT_DOUBLE_EQ(s[1].symbolOffsetY, 0.5);
  EXPECT_DOUBLE_EQ(s[1].symbolRotation, 0.3);
  EXPECT_DOUBLE_EQ(s[1].symbolScale, 0.5);
  // Origin (mask 4), vertices (16, skipped here) and end (8).
  EXPECT_EQ(s[2].symbolFlags, 0x60u | 0x1u);
  EXPECT_DOUBLE_EQ(s[2].symbolOffsetY, 2.0);
  EXPECT_FALSE(s[3].hasSymbol());
  EXPECT_EQ(s[4].symbolFlags, 0x60u | 0x2u);
  EXPECT_DOUBLE_EQ(s[4].symbolOffsetX, 1.5 * 2.0 + 2.0);

  // Without its base pattern a point component gives nothing.
  LsDrawing e;
  OdDbLSPointComponentPtr lonely = OdDbLSPointComponent::createObject();
  e.define(e.addComponent(lonely, 4));
  // The list is empty here and does not hold a continuous line, as it would for a stroke pattern
  // without strokes.
  EXPECT_TRUE(e.patterns().empty());
}

TEST(LsPattern, ACacheSharesItsListAndOutlivesEditsOfTheDefinition)
{
  LsDrawing d;
  const OdDbObjectId pattern = d.strokePattern({{true, 2.0}, {false, 1.0}});
  d.define(pattern);
  OdRxObjectPtr old = OdDbDgnLSDrawCache::createObject(OdGiDgLinetypePatternList());
  OdRxObjectPtr cache = old;
  ASSERT_TRUE(draw().createCache(d.linetype().get(), cache));
  EXPECT_NE(cache.get(), old.get());
  // Success replaces the caller's pointer and lets go of the cache it held, so the variable old is
  // the last holder.
  EXPECT_EQ(old->numRefs(), 1);
  OdDbDgnLSDrawCachePtr kept = OdDbDgnLSDrawCache::cast(cache.get());
  ASSERT_FALSE(kept.isNull());
  EXPECT_EQ(kept->patternLength(), 0.0);

  {
    OdDbLSStrokePatternComponentPtr p = pattern.safeOpenObject(OdDb::kForWrite);
    // The definition loses its gap after the cache was made. The cache has to go on giving the two
    // strokes it was built with.
    p->removeStroke(1);
  }
  PatternTraits traits;
  OdUInt32 flags = 0;
  EXPECT_TRUE(draw().setAttributesFromCache(cache.get(), flags, &traits));
  EXPECT_EQ(flags, 0x600000u);
  // The same list object is handed over, not a copy of it.
  EXPECT_EQ(traits.patternList().get(), kept->patternList().get());
  ASSERT_EQ(traits.patternList()->front().strokes.size(), 2u);
  EXPECT_EQ(traits.lengths, 1);
  EXPECT_EQ(traits.length, 0.0);

  flags = 0;
  EXPECT_TRUE(draw().setAttributesFromCache(cache.get(), flags, nullptr));
  EXPECT_EQ(flags, 0x400000u);
  flags = 0;
  // A null cache and an object of another class are both refused, and the flags stay untouched.
  EXPECT_FALSE(draw().setAttributesFromCache(nullptr, flags, &traits));
  EXPECT_FALSE(draw().setAttributesFromCache(d.linetype().get(), flags, &traits));
  EXPECT_EQ(flags, 0u);
}

TEST(LsPattern, TheLinetypeBuildsItsPatternOnceUntilTheDrawingChanges)
{
  LsDrawing d;
  const OdDbObjectId pattern = d.strokePattern({{true, 2.0}, {false, 1.0}});
  d.define(pattern);
  // The Continuous linetype gives the flags that have nothing to do with DGN styles; the checks
  // below add the style's bits to them.
  const OdUInt32 plainFlags = OdDbLinetypeTableRecordPtr(d.pDb->getLinetypeContinuousId().safeOpenObject())
                                  ->setAttributes(nullptr);

  // Every entity drawn with the linetype gets the one list built for it.
  PatternTraits first, second;
  EXPECT_EQ(d.linetype()->setAttributes(&first), plainFlags | 0x600000u);
  EXPECT_EQ(d.linetype()->setAttributes(&second), plainFlags | 0x600000u);
  ASSERT_TRUE(first.patternList());
  EXPECT_EQ(second.patternList().get(), first.patternList().get());
  EXPECT_EQ(second.lengths, 1);
  EXPECT_EQ(second.length, 0.0);
  // Asked without traits it only says what it is.
  EXPECT_EQ(d.linetype()->setAttributes(nullptr), plainFlags | 0x400000u);

  // An edit of a component is seen at the next drawing.
  {
    OdDbLSStrokePatternComponentPtr p = pattern.safeOpenObject(OdDb::kForWrite);
    p->removeStroke(1);
  }
  PatternTraits edited;
  d.linetype()->setAttributes(&edited);
  ASSERT_TRUE(edited.patternList());
  // Comparing the addresses is sound because the first traits still hold the old list, so a new
  // one cannot take its place in memory.
  EXPECT_NE(edited.patternList().get(), first.patternList().get());
  ASSERT_EQ(edited.patternList()->size(), 1u);
  EXPECT_EQ(edited.patternList()->front().strokes.size(), 1u);
  // The rebuild makes a new list and leaves the old one alone, so whoever still holds that one
  // sees both strokes.
  EXPECT_EQ(first.patternList()->front().strokes.size(), 2u);

  // A top component that gives no pattern draws continuous, every time.
  OdDbLSSymbolComponentPtr symbol = OdDbLSSymbolComponent::createObject();
  const OdDbObjectId symbolId = d.addComponent(symbol, 1);
  {
    OdDbLSDefinitionPtr definition = OdDbDgnLSDraw::getDefinition(d.linetype().get());
    // The definition has to be raised to write access before its top component can be replaced.
    definition->upgradeOpen();
    definition->setTopComponent(symbolId);
  }
  // The second round checks that a build without a result is answered the same way when asked
  // again.
  for (int i = 0; i < 2; ++i)
  {
    PatternTraits none;
    EXPECT_EQ(d.linetype()->setAttributes(&none), plainFlags | 0x80000u);
    EXPECT_EQ(none.lists, 0);
  }
}
