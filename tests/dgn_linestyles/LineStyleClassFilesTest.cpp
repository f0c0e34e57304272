// The line styles and multiline styles of the V8 test drawings through their
// public classes: each record loads as its class, answers what its record
// holds, is found by its table, and stores its own values back unchanged.
#include <gtest/gtest.h>

#include "../dgn_testkit/DgnV8TestFiles.h"
#include "database/DgDatabase.h"
#include "database/DgHostAppServices.h"
#include "linestyles/DgLineStyleRecord.h"
#include "module/DgModule.h"
#include "linestyles/DgMultilineStyle.h"
#include "OdByteReader.h"
#include "OdError.h"
#include "linestyles/DgTableRecordClasses.h"

TEST(LineStyleClassFiles, StylesAnswerTheirRecordsAndWriteBackUnchanged)
{
  const std::vector<std::string> files = dgntest::v8TestFiles();
  if (files.empty())
    GTEST_SKIP() << "no DGN V8 test data";
  OdDgModuleScope module;
  OdDgHostAppServicesPtr services = odDgCreateHostAppServices();
  int lineStyles = 0;
  int definitions = 0;
  int multilines = 0;
  for (const std::string& path : files)
  {
    SCOPED_TRACE(path);
    OdDgDatabasePtr db = services->createDatabase();
    try
    {
      db->readFile(OdString(path.c_str()));
    }
    catch (const OdError&)
    {
      continue;                                    // files the loader refuses are its own tests' concern
    }
    db->forEachStub([&](OdDgElementStub& stub) {
      OdDgElementPtr e = OdDgElementId(&stub).openObject();
      if (e.isNull() || e->getElementType() != 95)
        return;
      const OdDgByteArray own = odDgElementOwnData(*e);
      if (e->getElementSubType() == 7)
      {
        OdDgLineStyleTableRecordPtr style = OdDgLineStyleTableRecord::cast(e.get());
        ASSERT_FALSE(style.isNull());
        ++lineStyles;
        OdDgLineStyleTableRecordImpl impl;
        OdByteReader reader(own.data(), own.size());
        impl.readFields(reader);
        EXPECT_EQ(style->getName(), impl.getName());
        EXPECT_EQ(style->getEntryId(), impl.getEntryId());
        EXPECT_EQ(style->getDefinitionKind(), impl.getDefinitionKind());
        // A definition stored in the file is one of its elements.
        if (impl.getFlagBit0() && impl.getDefinitionHandle() != 0)
        {
          const OdDgElementId def = style->getDefinitionId();
          EXPECT_FALSE(def.isNull()) << impl.getEntryId();
          if (!def.isNull())
          {
            ++definitions;
            EXPECT_TRUE(def.openObject()->isKindOf(OdDgLineStyleDefTableRecord::desc()));
          }
        }
        if (!e->ownerId().isNull() && !e->elementId().isErased())
        {
          OdDgLineStyleTablePtr table = OdDgLineStyleTable::cast(e->ownerId().openObject().get());
          ASSERT_FALSE(table.isNull());
          // Names are unique in a table, so the first match is this style
          // unless the file itself repeats the name.
          EXPECT_FALSE(table->getAt(style->getName()).isNull());
        }
        const OdDgByteArray before = style->recordBytes();
        style->setUnitsType(style->getUnitsType());
        style->setFlagB7(style->getFlagB7());
        style->setName(style->getName());
        EXPECT_EQ(style->recordBytes(), before) << impl.getEntryId();
      }
      else if (e->getElementSubType() == 6)
      {
        OdDgMultilineStyleTableRecordPtr style = OdDgMultilineStyleTableRecord::cast(e.get());
        ASSERT_FALSE(style.isNull());
        ++multilines;
        CDGMultiLineStyle body;
        OdByteReader reader(own.data(), own.size());
        body.readFields(reader);
        EXPECT_EQ(style->getProfilesCount(), body.profiles().size());
        EXPECT_EQ(style->getFillColorIndex(), body.getFillColorIndex());
        EXPECT_EQ(style->getName(), e->getStringLinkageText(1));
        const OdDgByteArray before = style->recordBytes();
        style->setFillColorIndex(style->getFillColorIndex());
        style->setCapAngles(style->getOriginCapAngle(), style->getEndCapAngle());
        EXPECT_EQ(style->recordBytes(), before);
      }
      else if (e->getElementSubType() == 8)
      {
        EXPECT_TRUE(e->isKindOf(OdDgLineStyleDefTableRecord::desc()));
        EXPECT_EQ(OdDgTableRecord::cast(e.get())->getEntryId(), 0xFFFFFFFFu);
      }
    });
  }
  EXPECT_GT(lineStyles, 0);
  EXPECT_GT(definitions, 0);
  EXPECT_GT(multilines, 0);
}
