#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include "models/DgModelOperations.h"
#include "models/DgModelRecord.h"
#include "references/DgReferenceRecord.h"

#include "../dgn_testkit/DgnDatabaseTestKit.h"
#include "elements/DgRecordOnlyElements.h"
#include "levels/DgLevelClasses.h"
#include "linestyles/DgLineStyleRecord.h"
#include "linestyles/DgTableRecordClasses.h"
#include "text/DgTextTableClasses.h"
#include "references/DgReferenceAttachment.h"

TEST(DgnBuiltInLineStyles, CodesOneFourAndSixHaveTheirStrokes)
{
  struct Case
  {
    OdUInt32 code;
    double length;
    std::size_t strokes;
    double firstDash;
  };
  for (const Case& c : {Case{1, 0.04707715704906973, 2, 0.01}, Case{4, 0.10887241879751929, 4, 0.049436209398759645},
                        Case{6, 0.13741099732205414, 6, 0.01}})
  {
    SCOPED_TRACE(c.code);
    const OdDgBuiltInLineStyle* s = odDgBuiltInLineStyle(c.code);
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(s->entryId, c.code);
    EXPECT_TRUE(s->strokePattern);
    EXPECT_FALSE(s->secondSwitch);
    EXPECT_NEAR(s->patternLength, c.length, 1e-15);
    ASSERT_EQ(s->strokes.size(), c.strokes);
    EXPECT_EQ(s->strokes[0].length, c.firstDash);
    // Dashes and gaps take turns; every stroke has the same width.
    for (std::size_t i = 0; i < s->strokes.size(); ++i)
    {
      EXPECT_EQ(s->strokes[i].length < 0, i % 2 == 1);
      EXPECT_EQ(s->strokes[i].width, 0.06179526174844955);
    }
  }
  for (OdUInt32 code : {0u, 2u, 3u, 5u, 7u, 0x7FFFFFFFu})
    EXPECT_EQ(odDgBuiltInLineStyle(code), nullptr);
}

// The database's own records of the three codes: made with its default
// elements, once, never resident, drawing with the strokes above.
TEST(DgnBuiltInLineStyles, TheDatabaseMakesItsRecordsOnceAndDrawsWithTheStrokes)
{
  OdDgModuleScope module;
  OdDgHostAppServicesPtr services = odDgCreateHostAppServices();
  OdDgDatabasePtr fresh = services->createDatabase();
  EXPECT_TRUE(fresh->getLineStyleRecord1().isNull());
  fresh->initialize();
  const std::string path = "/tmp/vt_dgn_builtin_styles_" + std::to_string(getpid()) + ".dgn";
  fresh->writeFile(OdString(path));
  OdDgDatabasePtr read = services->createDatabase();
  read->readFile(OdString(path));
  std::remove(path.c_str());
  for (OdDgDatabase* db : {fresh.get(), read.get()})
  {
    const OdDgElementPtr records[3] = {db->getLineStyleRecord1(), db->getLineStyleRecord4(), db->getLineStyleRecord6()};
    const OdUInt32 codes[3] = {1, 4, 6};
    for (int i = 0; i < 3; ++i)
    {
      SCOPED_TRACE(codes[i]);
      OdDgLineStyleTableRecordPtr record = OdDgLineStyleTableRecord::cast(records[i].get());
      ASSERT_FALSE(record.isNull());
      EXPECT_EQ(record->getEntryId(), codes[i]);
      EXPECT_EQ(record->elementId().getHandle(), 0u);
      EXPECT_EQ(record->database(), db);
      EXPECT_TRUE(record->drawingDataValid());
      EXPECT_FALSE(record->drawingFlag());
      const OdDgBuiltInLineStyle* style = odDgBuiltInLineStyle(codes[i]);
      EXPECT_EQ(record->simplePatternLength(), style->patternLength);
      ASSERT_EQ(record->simpleDashes().size(), style->strokes.size());
      for (std::size_t k = 0; k < style->strokes.size(); ++k)
      {
        EXPECT_EQ(record->simpleDashes()[k].length, style->strokes[k].length);
        EXPECT_EQ(record->simpleDashes()[k].shapeScale, style->strokes[k].width);
      }
    }
  }
  // Reading again keeps the records of the first read.
  const OdDgElementPtr first = read->getLineStyleRecord4();
  read->writeFile(OdString(path));
  OdDgDatabasePtr again = services->createDatabase();
  again->readFile(OdString(path));
  std::remove(path.c_str());
  const OdDgElementPtr made = again->getLineStyleRecord4();
  again->addDefaultElements();
  EXPECT_EQ(again->getLineStyleRecord4().get(), made.get());
  EXPECT_NE(first.get(), made.get());
}

TEST(DgnTrueColors, IndexesAreHandedOutOnlyWhenAsked)
{
  OdDgTrueColors colors;
  // Absent without adding: 0, which is also the first colour's index.
  EXPECT_EQ(colors.getTrueColorIndex(0xC2112233, false, false), 0u);
  EXPECT_EQ(colors.count(), 0u);
  EXPECT_EQ(colors.getTrueColorIndex(0xC2112233, false, true), 0u);
  EXPECT_EQ(colors.getTrueColorIndex(0xC3445566, false, true), 1u);
  EXPECT_EQ(colors.getTrueColorIndex(0xC3445566, false, true), 1u);
  // The same red, green and blue under another method: found only by RGB.
  EXPECT_EQ(colors.getTrueColorIndex(0xC1445566, true, false), 1u);
  EXPECT_EQ(colors.getTrueColorIndex(0xC1445566, false, true), 2u);
  OdUInt32 value = 7;
  EXPECT_TRUE(colors.getTrueColorValue(2, value));
  EXPECT_EQ(value, 0xC1445566u);
  value = 7;
  EXPECT_FALSE(colors.getTrueColorValue(3, value));
  EXPECT_EQ(value, 7u);
}

TEST(DgnReferenceLinks, TheLastLinkTakesItsModelsEntry)
{
  OdDgModuleScope module;
  OdDgHostAppServicesPtr services = odDgCreateHostAppServices();
  OdDgDatabasePtr db = services->createDatabase();
  db->initialize();
  const OdDgElementId model = db->modelAt(0)->elementId();
  const OdDgElementId a = db->getLevelTable()->elementId();
  const OdDgElementId b = db->getFontTable()->elementId();
  OdDgReferenceLinks& links = db->referenceLinks();
  links.addReferenceLink(model, OdDgElementId());
  links.addReferenceLink(OdDgElementId(), a);
  EXPECT_FALSE(links.hasReferenceLinks());
  links.addReferenceLink(model, a);
  links.addReferenceLink(model, b);
  links.addReferenceLink(model, a);
  EXPECT_EQ(links.linksOf(model).size(), 2u);
  links.removeReferenceLink(model, a);
  EXPECT_TRUE(links.hasReferenceLinks());
  links.removeReferenceLink(model, b);
  EXPECT_FALSE(links.hasReferenceLinks());
  EXPECT_TRUE(links.linksOf(model).empty());
}

namespace
{
OdDgElementPtr attachmentTo(const char* file, const char* model)
{
  OdRxObjectPtr o = OdDgReferenceAttachmentHeader::desc()->create();
  OdDgElementPtr e = OdDgElement::cast(o.get());
  e->setStringLinkageText(kDgRefFileName, OdString(file));
  e->setStringLinkageText(kDgRefModelName, OdString(model));
  return e;
}
} // namespace

// A read links the attachments that show a model of the file itself, by
// that model; attachments of other files or of models the file lacks are
// not linked, and a copy of the file under another name links only the
// attachment without a file name. A name is the file's own as the
// reference lookup finds files: by its leaf, with ".dgn" added or not, in
// the case the file system keeps.
TEST(DgnReferenceLinks, AReadLinksAttachmentsToModelsOfTheSameFile)
{
  OdDgModuleScope module;
  OdDgHostAppServicesPtr services = odDgCreateHostAppServices();
  OdDgDatabasePtr db = services->createDatabase();
  db->initialize();
  OdDgModel* design = db->modelAt(0);
  OdDgModelPtr plan = OdDgModel::createObject();
  CDGModel fields;
  fields.setName(OdString("Plan"));
  plan->setHeaderData(fields.toStreamAsIs());
  odDgModelTableAdd(db.get(), plan.get(), false);
  const struct
  {
    const char* file;
    const char* model;
    OdDgModel* host;
  } attachments[] = {{"C:\\jobs\\SITE.dgn", "Plan", design}, {"C:\\jobs\\site.dgn", "Plan", design},
                     {"site", "Plan", design},         {"", "Plan", design},
                     {"other.dgn", "Plan", design},    {"site.dgn", "Missing", design},
                     {"site.dgn", "Model", plan.get()}, {"site.dgn", "Plan", plan.get()}};
  for (const auto& a : attachments)
    a.host->addElement(attachmentTo(a.file, a.model).get());

  const std::string dir = "/tmp/vt_dgn_reflinks_" + std::to_string(getpid());
  ASSERT_EQ(::mkdir(dir.c_str(), 0700), 0);
  const std::string path = dir + "/site.dgn", copy = dir + "/copy.dgn";
  db->writeFile(OdString(path));
  db->writeFile(OdString(copy));
  OdDgDatabasePtr back = services->createDatabase();
  back->readFile(OdString(path));
  OdDgDatabasePtr renamed = services->createDatabase();
  renamed->readFile(OdString(copy));
  std::remove(path.c_str());
  std::remove(copy.c_str());
  ::rmdir(dir.c_str());

  // The model added through the model table was saved with the file.
  ASSERT_EQ(back->numModels(), 2u);
  auto modelNamed = [&](OdDgDatabase* in, const char* name) {
    for (OdUInt32 i = 0; i < in->numModels(); ++i)
      if (in->modelAt(i)->getName() == OdString(name))
        return in->modelAt(i);
    return static_cast<OdDgModel*>(nullptr);
  };
  OdDgModel* backDesign = modelNamed(back.get(), "Model");
  OdDgModel* backPlan = modelNamed(back.get(), "Plan");
  ASSERT_TRUE(backDesign && backPlan);
  auto linkedFiles = [&](OdDgModel* model) {
    std::vector<std::string> out;
    for (const OdDgElementId& id : model->database()->referenceLinks().linksOf(model->elementId()))
    {
      OdDgElementPtr e = id.openObject();
      out.push_back(OdDgReferenceAttachment(*e).getFileName().toUtf8());
    }
    std::sort(out.begin(), out.end());
    return out;
  };
  // Plan is shown by the attachments in Design that name the file (a full
  // path, no extension, no name at all; the name in other case is another
  // file here) and by its own; the default model by the one in Plan.
  EXPECT_EQ(linkedFiles(backPlan), (std::vector<std::string>{"", "C:\\jobs\\site.dgn", "site", "site.dgn"}));
  EXPECT_EQ(linkedFiles(backDesign), (std::vector<std::string>{"site.dgn"}));
  OdDgModel* renamedPlan = modelNamed(renamed.get(), "Plan");
  OdDgModel* renamedDesign = modelNamed(renamed.get(), "Model");
  ASSERT_TRUE(renamedPlan && renamedDesign);
  EXPECT_EQ(linkedFiles(renamedPlan), (std::vector<std::string>{""}));
  EXPECT_TRUE(linkedFiles(renamedDesign).empty());
}

// A header that names an erased model as default gives way to the first
// live model, and keeps that one's entry id from then on.
TEST(DgnDefaultModel, AnErasedDefaultGivesWayAndTheHeaderKeepsTheNewOne)
{
  OdDgModuleScope module;
  OdDgHostAppServicesPtr services = odDgCreateHostAppServices();
  OdDgDatabasePtr db = services->createDatabase();
  db->initialize();
  OdDgModel* first = db->modelAt(0);
  OdDgModelPtr plan = OdDgModel::createObject();
  CDGModel fields;
  fields.setName(OdString("Plan"));
  plan->setHeaderData(fields.toStreamAsIs());
  odDgModelTableAdd(db.get(), plan.get(), false);
  ASSERT_NE(plan->getEntryId(), first->getEntryId());
  ASSERT_TRUE(db->setDefaultModelId(first->elementId()));
  EXPECT_EQ(db->getDefaultModelId(), first->elementId());
  EXPECT_EQ(db->getDefaultModelEntryId(), first->getEntryId());

  db->eraseElement(first->elementId());
  EXPECT_EQ(db->getDefaultModelId(), plan->elementId());
  EXPECT_EQ(db->getDefaultModelEntryId(), plan->getEntryId());
  EXPECT_EQ(db->getDefaultModelId(), plan->elementId());

  // No live model: the null id, and the header keeps what it named.
  db->eraseElement(plan->elementId());
  EXPECT_TRUE(db->getDefaultModelId().isNull());
  EXPECT_EQ(db->getDefaultModelEntryId(), plan->getEntryId());
}

// A new database's state word: partial undo data allowed (0x02), nothing
// forced (0x04) and no undo running.
TEST(DgnDatabaseState, ANewDatabaseAllowsPartialUndoDataAndForcesNothing)
{
  OdDgModuleScope module;
  OdDgHostAppServicesPtr services = odDgCreateHostAppServices();
  OdDgDatabasePtr db = services->createDatabase();
  EXPECT_EQ(db->undoFlags(), OdUInt32(OdDgDatabase::kUndoPartialAllowed));
  db->initialize();
  EXPECT_FALSE(db->undoFlags() & (OdDgDatabase::kUndoForce | OdDgDatabase::kUndoReplaying));
}

// The design file header is found, never made, by its getter.
TEST(DgnDatabaseState, TheDesignFileHeaderIsOpenedOnlyWhenThereIsOne)
{
  OdDgModuleScope module;
  OdDgHostAppServicesPtr services = odDgCreateHostAppServices();
  OdDgDatabasePtr db = services->createDatabase();
  const std::size_t before = db->nonModelElementIds().size();
  EXPECT_TRUE(db->getDesignFileHeader().isNull());
  EXPECT_TRUE(db->getDesignFileHeader(kDgOpenForWrite).isNull());
  EXPECT_EQ(db->nonModelElementIds().size(), before);
  db->initialize();
  OdDgElementPtr header = db->getDesignFileHeader();
  ASSERT_FALSE(header.isNull());
  EXPECT_TRUE(header->isKindOf(OdDgDesignFileHeader::desc()));
  EXPECT_EQ(db->getDesignFileHeader(kDgOpenForWrite).get(), header.get());
}
