// The records dimension linkages name by number (line styles, fonts, text
// styles, colours): reported before a clone and carried over after it.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "cloning/DgCloneFilers.h"
#include "remapping/DgCloneRemap.h"
#include "database/DgDatabase.h"
#include "dimensions/DgDimensionTextItem.h"
#include "database/DgHostAppServices.h"
#include "storage/DgIdMapping.h"
#include "module/DgModule.h"
#include "../dgn_testkit/DgnV8TestFiles.h"
#include "linestyles/DgTableRecordClasses.h"
#include "text/DgTextTableClasses.h"
#include "NamedRecordsAcrossFixture.h"

namespace
{
// Tests two functions on dimension linkages. odDgCollectDimensionLinkageIds puts the records a
// linkage names into a clone filer's queue, and odDgTranslateDimensionLinkageIds rewrites the
// stored numbers for the mapping's destination and returns whether it changed something. The
// fixture tests build linkages around the records rail, simplex and notes of the source and
// compare with railThere, simplexThere and notesThere of the target. The last test runs both
// functions over linkages read from real drawings, where a mapping from a database onto itself
// must leave the bytes as they were.
typedef OdSmartPtr<OdDgDimensionPointLinkageImpl> PointPtr;
typedef OdSmartPtr<OdDgDimensionTextItemLinkageImpl> ItemPtr;
using Ids = std::vector<OdDgElementId>;

class DimensionLinkageReferences : public NamedRecordsAcrossFixture
{
protected:
  // Value 3 of a point linkage holds either a standard line code or the entry id of a line style
  // record. Entry ids are cast to the signed type of the field. The tests below use 2 and 3 as
  // codes, which name no record.
  PointPtr pointWithStyle(OdInt32 style)
  {
    PointPtr p = OdDgDimensionPointLinkageImpl::createObject();
    p->setValue3(style);
    return p;
  }

  // Uses a new filer and mapping for each call, so the queue holds what this one linkage reported.
  // Returning by value keeps the ids after the filer is released.
  Ids collected(const OdRxObject* linkage)
  {
    OdDgWblockCloneFilerPtr filer = OdDgWblockCloneFilerImpl::createObject(OdDgIdMapping::createObject(11).get());
    odDgCollectDimensionLinkageIds(linkage, source.get(), filer.get());
    return filer->queue();
  }

  // No wblockCloneObjects call runs in these tests, so both ends of the mapping are set by hand;
  // translation needs them to find the destination's records.
  OdDgIdMappingPtr across()
  {
    OdDgIdMappingPtr m = OdDgIdMapping::createObject(11);
    m->setOriginDatabase(source.get());
    m->setDestinationDatabase(target.get());
    return m;
  }
};
} // namespace

TEST_F(DimensionLinkageReferences, CollectionReportsTheRecordsALinkageNames)
{
  // Linkage and expected ids are given as functions, so both are made inside the loop, under the
  // trace of their own case. The lambdas capture the fixture by reference and run while the test
  // body is active.
  const struct
  {
    const char* what;
    std::function<OdRxObjectPtr()> make;
    std::function<Ids()> expect;
  } cases[] = {
    {"a point's line style", [&] { return OdRxObjectPtr(pointWithStyle(static_cast<OdInt32>(rail->getEntryId())).get()); },
     [&] { return Ids{rail->elementId()}; }},
    {"a point's standard line code", [&] { return OdRxObjectPtr(pointWithStyle(3).get()); }, [] { return Ids{}; }},
    {"a point whose style is absent",
     [&] {
       PointPtr p = pointWithStyle(static_cast<OdInt32>(rail->getEntryId()));
       // The flag is cleared after the id was set, so this case differs from the first one in the
       // flag alone: a number that is marked absent must not be reported.
       p->setHasValue3(false);
       return OdRxObjectPtr(p.get());
     },
     [] { return Ids{}; }},
    {"a text item's alternate font and text style",
     [&] {
       ItemPtr i = OdDgDimensionTextItemLinkageImpl::createObject();
       // Fields 39 and 47 are the ones the translation test reads back as bigFontEntryId and
       // textStyleEntryId. The font goes in by its number and the text style by its entry id.
       i->setBlockField(39, simplex->getNumber());
       i->setBlockField(47, notes->getEntryId());
       return OdRxObjectPtr(i.get());
     },
     [&] { return Ids{simplex->elementId(), notes->elementId()}; }},
    {"a text item's first line group",
     [&] {
       ItemPtr i = OdDgDimensionTextItemLinkageImpl::createObject();
       // The arguments are line style, weight, border colour, fill colour and the paddings in X
       // and Y. Just the style is expected in the queue: the plain colours 5 and 6 report nothing.
       i->setLineGroup1(rail->getEntryId(), 0, 5, 6, 1.0, 1.0);
       return OdRxObjectPtr(i.get());
     },
     [&] { return Ids{rail->elementId()}; }},
    {"a text item without references", [] { return OdRxObjectPtr(OdDgDimensionTextItemLinkageImpl::createObject().get()); },
     [] { return Ids{}; }},
    {"an overall linkage", [] { return OdRxObjectPtr(OdDgDimensionOverallLinkageImpl::createObject().get()); },
     [] { return Ids{}; }},
  };
  for (const auto& c : cases)
  {
    SCOPED_TRACE(c.what);
    const OdRxObjectPtr linkage = c.make();
    // Comparing vectors checks order and repeats too, so the font must be queued ahead of the text
    // style.
    EXPECT_EQ(collected(linkage.get()), c.expect());
  }
  // Without a filer or a database nothing is reported, and nothing fails.
  const PointPtr p = pointWithStyle(static_cast<OdInt32>(rail->getEntryId()));
  // These calls have no assertion of their own. They pass by returning without an exception, with
  // the filer, then the database and filer, then the linkage and filer null.
  odDgCollectDimensionLinkageIds(p.get(), source.get(), nullptr);
  odDgCollectDimensionLinkageIds(p.get(), nullptr, nullptr);
  odDgCollectDimensionLinkageIds(nullptr, source.get(), nullptr);
}

TEST_F(DimensionLinkageReferences, TranslationCarriesTheNumbersIntoTheDestination)
{
  OdDgIdMappingPtr mapping = across();
  // The font and the text style were taken along by the clone (collected
  // first); the line style is found by its name.
  mapping->assign(OdDgIdPair(simplex->elementId(), simplexThere->elementId(), true));
  mapping->assign(OdDgIdPair(notes->elementId(), notesThere->elementId(), true));

  PointPtr point = pointWithStyle(static_cast<OdInt32>(rail->getEntryId()));
  // True means that a number was rewritten, so this case needs rail and railThere to have
  // different entry ids.
  EXPECT_TRUE(odDgTranslateDimensionLinkageIds(point.get(), *mapping));
  EXPECT_EQ(point->getValue3(), static_cast<OdInt32>(railThere->getEntryId()));
  // Values out of the style's way stay.
  PointPtr standard = pointWithStyle(2);
  // The 77 in a neighbouring value would show a translation that touched more than the style. As 2
  // is a line code, the call has nothing to do and returns false.
  standard->setValue1(77);
  EXPECT_FALSE(odDgTranslateDimensionLinkageIds(standard.get(), *mapping));
  EXPECT_EQ(standard->getValue3(), 2);
  EXPECT_EQ(standard->getValue1(), 77);

  ItemPtr item = OdDgDimensionTextItemLinkageImpl::createObject();
  item->setBlockField(39, simplex->getNumber());
  item->setBlockField(47, notes->getEntryId());
  // Weight, colours and paddings all get different values (3, 5, 6, 0.25, 0.5), so a rewrite that
  // mixed up two fields of the group would be seen below.
  item->setLineGroup1(rail->getEntryId(), 3, 5, 6, 0.25, 0.5);
  // Taken after the last setter, so a difference from these bytes can come from the translation
  // alone.
  const OdDgLinkageBytes before = item->getTextAttributes();
  EXPECT_TRUE(odDgTranslateDimensionLinkageIds(item.get(), *mapping));
  const OdDgTextPropertyBlock& block = item->textProperties();
  // The font is compared by getNumber, the text style and line style by getEntryId, just as they
  // were stored.
  EXPECT_EQ(block.bigFontEntryId, simplexThere->getNumber());
  EXPECT_EQ(block.textStyleEntryId, static_cast<OdInt32>(notesThere->getEntryId()));
  EXPECT_EQ(block.backgroundBorderLineStyle, railThere->getEntryId());
  // The rest of the group as it was.
  EXPECT_EQ(block.backgroundBorderWeight, 3u);
  EXPECT_EQ(block.backgroundBorderColor, 5u);
  EXPECT_EQ(block.backgroundFillColor, 6u);
  EXPECT_EQ(block.backgroundBorderPaddingX, 0.25);
  EXPECT_EQ(block.backgroundBorderPaddingY, 0.5);
  // The stored bytes must have changed as well, not just the decoded block. This holds when at
  // least one of the three numbers differs between the two databases.
  EXPECT_NE(item->getTextAttributes(), before);

  // Inside one database every number still names its record.
  OdDgIdMappingPtr inside = OdDgIdMapping::createObject(11);
  // Origin and destination are the same database and no pairs are assigned, so a false result
  // cannot come from a pair that maps a record onto itself.
  inside->setOriginDatabase(source.get());
  inside->setDestinationDatabase(source.get());
  ItemPtr same = OdDgDimensionTextItemLinkageImpl::createObject();
  same->setBlockField(39, simplex->getNumber());
  same->setLineGroup1(rail->getEntryId(), 0, 5, 6, 1.0, 1.0);
  const OdDgLinkageBytes kept = same->getTextAttributes();
  EXPECT_FALSE(odDgTranslateDimensionLinkageIds(same.get(), *inside));
  EXPECT_EQ(same->getTextAttributes(), kept);
  PointPtr samePoint = pointWithStyle(static_cast<OdInt32>(rail->getEntryId()));
  EXPECT_FALSE(odDgTranslateDimensionLinkageIds(samePoint.get(), *inside));

  // Other kinds and other objects change nothing.
  OdSmartPtr<OdDgDimensionOverallLinkageImpl> overall = OdDgDimensionOverallLinkageImpl::createObject();
  EXPECT_FALSE(odDgTranslateDimensionLinkageIds(overall.get(), *mapping));
  EXPECT_FALSE(odDgTranslateDimensionLinkageIds(nullptr, *mapping));
}

// The dimension linkages of real drawings: every record one reports exists
// in its drawing, and a mapping inside one database changes none of them.
TEST(DimensionLinkageFiles, ReportedRecordsExistAndStayInsideTheirDatabase)
{
  const std::vector<std::string> files = dgntest::v8TestFiles();
  if (files.empty())
    GTEST_SKIP() << "no DGN V8 test data below " << VT_TESTDATA;
  // Declared ahead of the services and the databases, so it is destroyed after them.
  OdDgModuleScope module;
  OdDgHostAppServicesPtr services = odDgCreateHostAppServices();
  int linkages = 0, reported = 0;
  for (const std::string& path : files)
  {
    // Takes the part after the last slash: "a/dim_x.dgn" gives "dim_x.dgn". Without a slash, npos
    // + 1 wraps to 0 and the whole path is the name.
    const std::string name = path.substr(path.find_last_of('/') + 1);
    // rfind with position 0 can match at the start alone, which makes it a test for a prefix.
    if (name.rfind("dim_", 0) != 0 && name.rfind("leader", 0) != 0 && name != "problem_dims.dgn")
      continue;
    SCOPED_TRACE(path);
    OdDgDatabasePtr db = services->createDatabase();
    db->readFile(OdString(path.c_str()));
    OdDgIdMappingPtr inside = OdDgIdMapping::createObject(11);
    inside->setOriginDatabase(db.get());
    inside->setDestinationDatabase(db.get());
    // An ASSERT inside this lambda returns from the lambda, not from the test: the failure is
    // recorded and the walk goes on with the next stub.
    db->forEachStub([&](OdDgElementStub& stub) {
      OdDgElementPtr e = OdDgElementId(&stub).openObject();
      if (e.isNull())
        return;
      for (const OdDgLinkageBytes* raw : e->linkages().linkages(0x56DE))
      {
        OdDgAttributeLinkagePtr linkage = OdDgAttributeLinkage::createFromRawData(raw->data(), raw->size());
        ASSERT_FALSE(linkage.isNull());
        ++linkages;
        // A new filer for each linkage keeps the records of earlier ones out of the queue, so a
        // failure belongs to the linkage at hand.
        OdDgWblockCloneFilerPtr filer = OdDgWblockCloneFilerImpl::createObject(OdDgIdMapping::createObject(11).get());
        odDgCollectDimensionLinkageIds(linkage.get(), db.get(), filer.get());
        for (const OdDgElementId& id : filer->queue())
        {
          ++reported;
          OdDgElementPtr record = id.openObject();
          ASSERT_FALSE(record.isNull());
          EXPECT_TRUE(record->isKindOf(OdDgLineStyleTableRecord::desc()) ||
                      record->isKindOf(OdDgFontTableRecord::desc()) ||
                      record->isKindOf(OdDgTextStyleTableRecord::desc()))
              << record->isA()->name().c_str();
        }
        // The bytes are compared in addition to the return value, so a change that the call did
        // not admit to would still fail.
        OdDgLinkageBytes before;
        linkage->getData(before);
        EXPECT_FALSE(odDgTranslateDimensionLinkageIds(linkage.get(), *inside));
        OdDgLinkageBytes after;
        linkage->getData(after);
        EXPECT_EQ(after, before);
      }
    });
  }
  // A run that met no linkage has checked nothing, so it is shown as skipped rather than passed.
  if (linkages == 0)
    GTEST_SKIP() << "no drawing with dimension linkages below " << VT_TESTDATA;
  // Both counts go into the test report. Zero reported records do not fail the test, so the report
  // is where that can be seen.
  RecordProperty("linkages", linkages);
  RecordProperty("reported", reported);
}
