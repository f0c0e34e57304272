// The texts and text nodes of real drawings through the text importers:
// each shown text of the model becomes one drawing text with its string,
// each node made of texts one multi-line text; what to expect is read from
// the model's records here.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <sys/stat.h>
#include <vector>

#include "../dgn_testkit/DgnV8TestFiles.h"
#include "OdDbBlockTableRecord.h"
#include "OdDbDatabase.h"
#include "OdDbEntities.h"
#include "OdDbHostAppServices.h"
#include "context/DgnImportContext.h"
#include "database/DgDatabase.h"
#include "database/DgHostAppServices.h"
#include "importer/DgnImporter.h"
#include "levels/DgLevelClasses.h"
#include "module/DgModule.h"
#include "tables/DgTables.h"
#include "text/DgTextElements.h"
#include "text/DgnTextImport.h"

using namespace TD_DGN_IMPORT;

namespace
{
// Filled while importModelTexts walks the model, before anything is read back from the drawing, so
// the expectation never depends on what the importers made.
struct Expected
{
  std::vector<OdString> texts;
  // Counts each shown text node, with or without children; nodesOfTexts below is the subset that
  // should give a multi-line text.
  int nodes = 0;
  int nodesOfTexts = 0;
};

// An element that is no graphics element, or has its own invisible flag set, is not shown.
// Otherwise its level decides, and an element whose level can't be opened counts as shown.
bool shown(const OdDgElement* e)
{
  const OdDgGraphicsElement* g = OdDgGraphicsElement::cast(e).get();
  if (!g || g->getInvisibleFlag())
    return false;
  const OdDgLevelTableRecordPtr level = OdDgLevelTableRecord::cast(g->getLevelId().openObject().get());
  return level.isNull() || level->getIsDisplayed();
}

// With active set, entryId is ignored. Otherwise the model table is searched for the entry id; a
// null pointer means that no model has it, so callers check before use.
OdDgModelPtr modelOf(OdDgDatabase* db, OdUInt32 entryId, bool active)
{
  if (active)
    return OdDgModel::cast(db->getActiveModelId().openObject().get());
  for (OdDgElementIteratorPtr it = db->getModelTable()->createIterator(); !it->done(); it->step())
  {
    OdDgModelPtr m = OdDgModel::cast(it->item().openObject().get());
    if (!m.isNull() && m->getEntryId() == entryId)
      return m;
  }
  return OdDgModelPtr();
}

// Read back from model space: texts holds the strings of single-line texts, contents the raw
// strings of multi-line ones with their format codes. mtexts equals contents.size().
struct Imported
{
  std::vector<OdString> texts;
  std::vector<OdString> contents;
  int mtexts = 0;
};

// Imports the shown texts and text nodes of the model, and reads what the
// records say they should give.
void importModelTexts(OdDgModel* model, Expected& expected, Imported& imported, bool textsAsMTexts = false)
{
  // Declared before the database so that it is destroyed after it.
  OdDbHostAppServices dbServices;
  OdDbDatabasePtr db = dbServices.createDatabase();
  DgnImporter importer;
  // The context holds a pointer to the local importer, so it must be popped before this function
  // ends; the loops only use continue and never return early.
  pushImportContext(&importer, false);
  setImportDgTextsAsDbMTexts(textsAsMTexts);
  OdDbBlockTableRecordPtr ms = OdDbBlockTableRecord::cast(db->getModelSpaceId().openObject(OdDb::kForWrite).get());
  for (OdDgElementIteratorPtr it = model->createGraphicElementsIterator(); !it->done(); it->step())
  {
    OdDgElementPtr e = it->item().openObject();
    if (e.isNull() || !shown(e.get()))
      continue;
    if (OdDgTextElement* t = dynamic_cast<OdDgTextElement*>(e.get()))
    {
      // A text of height 0 is left out on both sides: it is neither expected nor handed to an
      // importer.
      if (t->getCharacterHeight() == 0.0)
        continue;
      // Recorded before the conversion, so a text that the importer drops shows up as a missing
      // string.
      expected.texts.push_back(t->getText());
      if (e->isKindOf(OdDgText2d::desc()))
        text2dImporter()->convertElement(e.get(), ms.get());
      else
        text3dImporter()->convertElement(e.get(), ms.get());
    }
    else if (OdDgTextNodeElement* n = dynamic_cast<OdDgTextNodeElement*>(e.get()))
    {
      ++expected.nodes;
      // Starts true and stays so for a node without children, which is why the count below also
      // asks for a child. Children of types 17, 17 count; 17 and another type, or none at all, do
      // not.
      bool allTexts = true;
      for (const OdDgElementPtr& c : n->getChildren())
        allTexts = allTexts && c->getElementType() == 17;
      if (allTexts && !n->getChildren().empty())
        ++expected.nodesOfTexts;
      // Mixed and empty nodes are converted too, so a multi-line text wrongly made from one would
      // push mtexts above nodesOfTexts.
      if (e->isKindOf(OdDgTextNode2d::desc()))
        textNode2dImporter()->convertElement(e.get(), ms.get());
      else
        textNode3dImporter()->convertElement(e.get(), ms.get());
    }
  }
  for (OdDbObjectIteratorPtr it = ms->newIterator(); !it->done(); it->step())
  {
    OdDbObjectPtr o = it->objectId().openObject();
    if (OdDbText* t = OdDbText::cast(o.get()).get())
      imported.texts.push_back(t->textString());
    else if (OdDbMText* m = OdDbMText::cast(o.get()).get())
    {
      ++imported.mtexts;
      imported.contents.push_back(m->contents());
    }
  }
  popImportContext();
}

// Gives an empty string when the file isn't there, which the tests take as the sign to skip.
std::string testFile(const char* name)
{
  const std::string path = std::string(VT_TESTDATA) + "/dgn/v8/mspython/" + name;
  struct stat st;
  return ::stat(path.c_str(), &st) == 0 ? path : std::string();
}

TEST(TextRealFiles, ReferenceTextsBecomeTextsWithTheirStrings)
{
  const std::string path = testFile("Reference.dgn");
  if (path.empty())
    GTEST_SKIP() << "no test data";
  // Must come first: locals are destroyed in reverse order, so the module outlives the services,
  // the database and the model.
  OdDgModuleScope module;
  OdDgHostAppServicesPtr services = odDgCreateHostAppServices();
  OdDgDatabasePtr dgn = services->readFile(OdString(path.c_str()));
  OdDgModelPtr model = modelOf(dgn.get(), 0, true);
  ASSERT_FALSE(model.isNull());
  Expected expected;
  Imported imported;
  importModelTexts(model.get(), expected, imported);
  // Sorted copies make the comparison independent of order, while a lost or doubled string still
  // fails it.
  std::vector<OdString> a = expected.texts, b = imported.texts;
  std::sort(a.begin(), a.end());
  std::sort(b.begin(), b.end());
  EXPECT_EQ(a, b);
  // The drawing's measured texts: 5, 10, ... 85.
  std::vector<OdString> fives;
  for (int v = 5; v <= 85; v += 5)
    fives.push_back(OdString(std::to_string(v).c_str()));
  // Sorted as strings to match a, not as numbers: "45" is followed by "5" and then "50".
  std::sort(fives.begin(), fives.end());
  EXPECT_EQ(fives, a);
}

TEST(TextRealFiles, ReferenceTextsAsMultiLineTextsKeepTheirStrings)
{
  const std::string path = testFile("Reference.dgn");
  if (path.empty())
    GTEST_SKIP() << "no test data";
  OdDgModuleScope module;
  OdDgHostAppServicesPtr services = odDgCreateHostAppServices();
  OdDgDatabasePtr dgn = services->readFile(OdString(path.c_str()));
  OdDgModelPtr model = modelOf(dgn.get(), 0, true);
  ASSERT_FALSE(model.isNull());
  Expected expected;
  Imported imported;
  importModelTexts(model.get(), expected, imported, true);
  EXPECT_TRUE(imported.texts.empty());
  // Has to stop the test on a mismatch, because the loop indexes contents by the position in
  // texts. Nothing is sorted here, so the import must also keep the model's order. For "15" only
  // the last two characters of the contents are compared.
  ASSERT_EQ(expected.texts.size(), imported.contents.size());
  // Each text ends its contents (after any format codes).
  for (std::size_t i = 0; i < expected.texts.size(); ++i)
    EXPECT_EQ(expected.texts[i], imported.contents[i].right(expected.texts[i].getLength()));
}

TEST(TextRealFiles, TextNodesBecomeOneMultiLineTextEach)
{
  const std::string path = testFile("ExchangeDataBetweenExcelAndItemType.dgn");
  if (path.empty())
    GTEST_SKIP() << "no test data";
  OdDgModuleScope module;
  OdDgHostAppServicesPtr services = odDgCreateHostAppServices();
  OdDgDatabasePtr dgn = services->readFile(OdString(path.c_str()));
  OdDgModelPtr model = modelOf(dgn.get(), 18, false);
  ASSERT_FALSE(model.isNull());
  Expected expected;
  Imported imported;
  importModelTexts(model.get(), expected, imported);
  EXPECT_EQ(expected.nodesOfTexts, imported.mtexts);
  // Strings inside nodes are not in expected.texts, so a node that fell apart into single texts
  // would appear here as extra strings.
  std::vector<OdString> a = expected.texts, b = imported.texts;
  std::sort(a.begin(), a.end());
  std::sort(b.begin(), b.end());
  EXPECT_EQ(a, b);
  // The measured figures of the model.
  EXPECT_EQ(15, expected.nodes);
  EXPECT_EQ(16u, expected.texts.size());
}
} // namespace
