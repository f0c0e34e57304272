// Plot styles and tables as objects: defaults, the name index, the
// presented list and its orders, removal, clones and the services module.
#include <gtest/gtest.h>

#include "OdError.h"
#include "OdPsPlotStylesImpl.h"
#include "PlotStyleFixtures.h"

using namespace ps;

// Builds tables through the services object, changes them by their own calls and reads the outcome
// back, so no test leans on another. A table keeps its styles in three places: the presented list
// behind plotStyle and plotStyleCount, the addition order that orderPlotStyles falls back to, and
// a name index that ignores case. These can disagree: duplicate names share one key, ordering can
// hide styles, and a clone lacks the addition order. Code that adds or removes styles has to keep
// all three in step.
TEST(PlotStyles, NewTableAndStyleDefaults)
{
  OdPsPlotStyleTablePtr t = services()->newPlotStyleTable();
  EXPECT_EQ(t->plotStyleCount(), 0u);
  // Asserted rather than expected: with a shorter list the read at position 26 would throw and end
  // the test with a less useful message.
  ASSERT_EQ(t->customLineweightCount(), 27u);
  EXPECT_DOUBLE_EQ(t->customLineweight(0), 0.00);
  EXPECT_DOUBLE_EQ(t->customLineweight(8), 0.25);
  EXPECT_DOUBLE_EQ(t->customLineweight(26), 2.11);
  EXPECT_DOUBLE_EQ(t->scaleFactor(), 0.0);
  EXPECT_FALSE(t->applyFactor());
  EXPECT_FALSE(t->customLineweightDisplayUnits());
  EXPECT_FALSE(t->aciTableAvailable());
  EXPECT_TRUE(t->description().isEmpty());

  OdPsPlotStylePtr s = t->createPlotStyle(OdString(L"Thin"));
  const OdPsPlotStyleSettings d = settingsOf(s);
  EXPECT_EQ(d.color.color(), 0xC2FFFFFFu);
  EXPECT_EQ(d.colorPolicy, 0);
  EXPECT_FALSE(d.adaptiveLinetype);
  EXPECT_EQ(d.screen, 100);
  EXPECT_EQ(d.physicalPenNumber, -1);
  EXPECT_EQ(d.virtualPenNumber, -1);
  EXPECT_EQ(d.linetype, 31);
  EXPECT_EQ(d.fillStyle, 73);
  EXPECT_EQ(d.endStyle, 4);
  EXPECT_EQ(d.joinStyle, 5);
  EXPECT_DOUBLE_EQ(d.linePatternSize, 0.0);
  EXPECT_DOUBLE_EQ(d.lineweight, -1.0);
  EXPECT_EQ(s->name(), OdString(L"Thin"));
  EXPECT_EQ(s->localizedName(), OdString(L"Thin"));
}

TEST(PlotStyles, CreatedNamesAndTheCaseBlindIndex)
{
  OdPsPlotStyleTablePtr t = services()->newPlotStyleTable();
  // An empty name makes the table generate one. With three styles present the fourth becomes
  // "Style 3", so the numbering starts at 0.
  for (int i = 0; i < 3; ++i)
    t->createPlotStyle(OdString());
  OdPsPlotStylePtr fourth = t->createPlotStyle(OdString());
  EXPECT_EQ(fourth->name(), OdString(L"Style 3"));
  EXPECT_EQ(t->plotStyleCount(), 4u);
  EXPECT_EQ(t->lookupPlotStyle(OdString(L"STYLE 3")).get(), fourth.get());

  OdPsPlotStylePtr normal = t->createPlotStyle(OdString(L"Normal"));
  OdPsPlotStylePtr shout = t->createPlotStyle(OdString(L"NORMAL"));
  EXPECT_EQ(t->plotStyleCount(), 6u);
  EXPECT_EQ(t->lookupPlotStyle(OdString(L"normal")).get(), normal.get());
  // Six styles but five keys: four generated names plus one key for "Normal" and "NORMAL". The key
  // stays with the style that came first.
  EXPECT_EQ(t->nameIndex().size(), 5u);

  // Removing the second finds the first under the shared key.
  OdPsPlotStylePtr victim = shout;
  t->removePlotStyle(victim);
  // The argument is passed by reference and comes back holding the style that was actually
  // removed, which need not be the one passed in.
  EXPECT_EQ(victim.get(), normal.get());
  EXPECT_TRUE(t->lookupPlotStyle(OdString(L"Normal")).isNull());
  EXPECT_EQ(t->plotStyleCount(), 5u);
  // "NORMAL" is still one of the five listed styles, but its shared key went with the first
  // removal. Removal works through the index, so this style can no longer be removed.
  OdPsPlotStylePtr again = shout;
  EXPECT_THROW(t->removePlotStyle(again), OdError);
}

TEST(PlotStyles, RemovalAnswersTheNeighbour)
{
  OdPsPlotStyleTablePtr t = services()->newPlotStyleTable();
  std::vector<OdPsPlotStylePtr> styles;
  for (int i = 0; i < 6; ++i)
    styles.push_back(t->createPlotStyle(OdString()));
  OdPsPlotStylePtr s = styles[4];
  // Removal answers the style before the removed one. At position 0 there is none before it, so
  // the style that moves to the front is answered instead.
  EXPECT_EQ(t->removePlotStyle(s).get(), styles[3].get());
  s = styles[0];
  EXPECT_EQ(t->removePlotStyle(s).get(), styles[1].get());
  EXPECT_EQ(t->plotStyleCount(), 4u);

  OdPsPlotStyleTablePtr single = services()->newPlotStyleTable();
  OdPsPlotStylePtr only = single->createPlotStyle(OdString(L"only"));
  EXPECT_TRUE(single->removePlotStyle(only).isNull());
  EXPECT_EQ(single->plotStyleCount(), 0u);
  EXPECT_TRUE(single->nameIndex().empty());
  // Ordering by an empty array goes back to the addition order, which would bring the style back
  // if removal had cleared only the list and the index.
  single->orderPlotStyles(OdPsNameArray());
  EXPECT_EQ(single->plotStyleCount(), 0u) << "the addition order lost it too";
}

TEST(PlotStyles, OrderingFollowsNamesOnlyWhenAllAreFound)
{
  OdPsPlotStyleTablePtr t = services()->newPlotStyleTable();
  OdPsPlotStylePtr a = t->createPlotStyle(OdString(L"a"));
  OdPsPlotStylePtr b = t->createPlotStyle(OdString(L"b"));
  OdPsPlotStylePtr c = t->createPlotStyle(OdString(L"c"));
  OdPsNameArray names;
  // Names are matched through the case-blind index, so "C" finds "c". "b" is not named and drops
  // out of the presented list, but the table still holds it.
  names.push_back(OdString(L"C"));
  names.push_back(OdString(L"a"));
  t->orderPlotStyles(names);
  ASSERT_EQ(t->plotStyleCount(), 2u);
  EXPECT_EQ(t->plotStyle(0).get(), c.get());
  EXPECT_EQ(t->plotStyle(1).get(), a.get());
  EXPECT_THROW(t->plotStyle(2), OdError_InvalidIndex);

  // One unknown name voids the whole request: the order a, b, c of addition returns, and with it
  // the hidden "b".
  names.push_back(OdString(L"missing"));
  t->orderPlotStyles(names);
  ASSERT_EQ(t->plotStyleCount(), 3u);
  EXPECT_EQ(t->plotStyle(0).get(), a.get());
  EXPECT_EQ(t->plotStyle(2).get(), c.get());
}

TEST(PlotStyles, CustomLineweightPositions)
{
  OdPsPlotStyleTablePtr t = services()->newPlotStyleTable();
  t->setCustomLineweight(26, 3.5);
  EXPECT_DOUBLE_EQ(t->customLineweight(26), 3.5);
  // Every position outside the list is the same error.
  EXPECT_THROW(t->setCustomLineweight(27, 1.0), OdError_InvalidIndex);
  // 27 equals the count and is the first position past the end; 28 lies beyond it. Neither write
  // may grow the list.
  EXPECT_THROW(t->setCustomLineweight(28, 1.0), OdError_InvalidIndex);
  EXPECT_THROW(t->customLineweight(27), OdError_InvalidIndex);
  EXPECT_EQ(t->customLineweightCount(), 27u);

  // A shared list is copied before it changes.
  OdPsLineweightArray shared;
  shared.push_back(0.5);
  shared.push_back(0.7);
  t->setCustomLineweights(shared);
  // The table and the local array share one buffer until this write, which must detach the table's
  // copy first.
  t->setCustomLineweight(0, 0.6);
  EXPECT_DOUBLE_EQ(shared[0], 0.5);
  EXPECT_DOUBLE_EQ(t->customLineweight(0), 0.6);
  EXPECT_EQ(t->customLineweightCount(), 2u);
}

TEST(PlotStyles, CloneAndCopy)
{
  OdPsPlotStyleTablePtr t = services()->newPlotStyleTable();
  t->setDescription(OdString(L"pens"));
  t->setScaleFactor(2.5);
  t->setAciTableAvailable(true);
  OdPsPlotStylePtr a = t->createPlotStyle(OdString(L"a"));
  t->createPlotStyle(OdString(L"b"));

  OdPsPlotStyleTablePtr c = t->clone();
  EXPECT_EQ(c->plotStyleCount(), 2u);
  // Copying a table copies the list, not the styles, so a change to a style made through the clone
  // also shows in the source.
  EXPECT_EQ(c->plotStyle(0).get(), a.get()) << "styles are shared";
  EXPECT_EQ(c->description(), OdString(L"pens"));
  EXPECT_DOUBLE_EQ(c->scaleFactor(), 2.5);
  EXPECT_TRUE(c->aciTableAvailable());
  EXPECT_EQ(c->lookupPlotStyle(OdString(L"B")).get(), t->lookupPlotStyle(OdString(L"b")).get());
  c->orderPlotStyles(OdPsNameArray());
  EXPECT_EQ(c->plotStyleCount(), 0u) << "a clone has no addition order";

  OdPsPlotStyleTablePtr d = services()->newPlotStyleTable();
  d->copyFrom(t.get());
  EXPECT_EQ(d->plotStyleCount(), 2u);
  EXPECT_DOUBLE_EQ(d->scaleFactor(), 2.5);
  // A style is not a table. The refusal comes before anything is overwritten, so the two styles
  // copied earlier remain.
  EXPECT_THROW(d->copyFrom(a.get()), OdError_NotThatKindOfClass);
  EXPECT_EQ(d->plotStyleCount(), 2u);
}

TEST(PlotStyles, ServicesModule)
{
  OdPsPlotStyleServicesPtr s = services();
  ASSERT_FALSE(s.isNull());
  EXPECT_EQ(odPsCurrentPlotStyleServices(), s.get());
  EXPECT_EQ(s->moduleName(), OdString(L"PlotStyleServices"));
  EXPECT_TRUE(s->isKindOf(OdPsPlotStyleServices::desc()));
  // Renaming a style leaves the index under its old name.
  OdPsPlotStyleTablePtr t = s->newPlotStyleTable();
  OdPsPlotStylePtr st = t->createPlotStyle(OdString(L"old"));
  st->setLocalizedName(OdString(L"new"));
  EXPECT_EQ(t->lookupPlotStyle(OdString(L"old")).get(), st.get());
  // Lookup goes by the name given at creation; the localized name takes no part in it.
  EXPECT_TRUE(t->lookupPlotStyle(OdString(L"new")).isNull());
  EXPECT_THROW(s->writePlotStyleTable(nullptr, t.get()), OdError);
  EXPECT_THROW(t->addPlotStyle(nullptr), OdError);
  EXPECT_EQ(t->plotStyleCount(), 1u);
}
