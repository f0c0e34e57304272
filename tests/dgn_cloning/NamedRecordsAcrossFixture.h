// Two databases holding a line style, a font and a text style of the same
// names under other numbers: the ground for tests of references a clone
// gives the destination's numbers.
#pragma once
#include <gtest/gtest.h>

#include "database/DgDatabase.h"
#include "database/DgHostAppServices.h"
#include "linestyles/DgTableRecordClasses.h"
#include "module/DgModule.h"
#include "storage/DgIdMapping.h"
#include "text/DgTextTableClasses.h"

class NamedRecordsAcrossFixture : public ::testing::Test
{
protected:
  void SetUp() override
  {
    source = services->createDatabase();
    source->initialize();
    target = services->createDatabase();
    target->initialize();
    rail = lineStyle(source.get(), "Rail");
    // In the target the same names come after others: other numbers.
    lineStyle(target.get(), "Filler");
    railThere = lineStyle(target.get(), "Rail");
    simplex = font(source.get(), "simplex");
    font(target.get(), "filler");
    simplexThere = font(target.get(), "simplex");
    notes = textStyle(source.get(), "Notes");
    textStyle(target.get(), "Filler");
    notesThere = textStyle(target.get(), "Notes");
    ASSERT_NE(rail->getEntryId(), railThere->getEntryId());
    ASSERT_NE(simplex->getNumber(), simplexThere->getNumber());
    ASSERT_NE(notes->getEntryId(), notesThere->getEntryId());
  }

  static OdDgLineStyleTableRecordPtr lineStyle(OdDgDatabase* db, const char* name)
  {
    OdDgLineStyleTableRecordPtr r = OdDgLineStyleTableRecord::createObject();
    r->setName(OdString(name));
    db->addElement(r.get(), 0);
    EXPECT_EQ(db->getLineStyleTable(kDgOpenForWrite)->add(r.get()), eOk);
    return r;
  }
  static OdDgFontTableRecordPtr font(OdDgDatabase* db, const char* name)
  {
    OdDgFontTableRecordPtr f = OdDgFontTableRecord::createObject();
    f->setName(OdString(name));
    f->setType(1);
    db->getFontTable(kDgOpenForWrite)->add(f.get());
    return f;
  }
  static OdDgTextStyleTableRecordPtr textStyle(OdDgDatabase* db, const char* name)
  {
    OdDgTextStyleTableRecordPtr s = OdDgTextStyleTableRecord::createObject();
    s->setName(OdString(name));
    db->getTextStyleTable(kDgOpenForWrite)->add(s.get());
    return s;
  }

  OdDgModuleScope module;
  OdDgHostAppServicesPtr services = odDgCreateHostAppServices();
  OdDgDatabasePtr source, target;
  OdDgLineStyleTableRecordPtr rail, railThere;
  OdDgFontTableRecordPtr simplex, simplexThere;
  OdDgTextStyleTableRecordPtr notes, notesThere;
};
