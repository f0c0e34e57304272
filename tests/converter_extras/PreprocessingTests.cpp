/*
 * Exercises PreprocessFile one setting at a time: solid hatches, block attribute values, paths of
 * external references and the extra DWG copy. Each test builds a drawing, fills a
 * PreprocessSettings, runs the call and reopens objects by id to see what changed. The settings
 * hold plain pointers to the attribute store and the services, so those objects must live until
 * the call returns.
 */
#include "BlockAttributes.h"
#include "DatabaseOperations.h"
#include "ExtrasSupport.h"
#include "OdDbHostAppServices.h"
#include "Preprocessing.h"
#include "TextConversion.h"

#include <fstream>

#include <gtest/gtest.h>

namespace
{
// Adds a triangular hatch to model space and returns it still open. The callers keep just the id,
// so the object is closed again at the end of their statement.
OdDbHatchPtr addHatch(OdDbDatabase* db, const char* pattern)
{
  OdDbHatchPtr hatch = OdDbHatch::createObject();
  hatch->setPattern(OdDbHatch::kPreDefined, OdString(pattern));
  OdGePoint2dArray points;
  points.push_back(OdGePoint2d(0, 0));
  points.push_back(OdGePoint2d(1, 0));
  points.push_back(OdGePoint2d(1, 1));
  // The empty array means no bulges, so the sides are straight.
  hatch->appendLoop(OdDbHatch::kPolyline, points, OdGeDoubleArray());
  addToModel(db, hatch);
  return hatch;
}

TEST(Preprocessing, ListedHatchPatternsBecomeSolid)
{
  OdDbDatabasePtr db = newDrawing();
  OdDbObjectId listed = addHatch(db, "ansi31")->objectId();
  OdDbObjectId other = addHatch(db, "ANSI37")->objectId();
  PreprocessSettings s;
  EXPECT_EQ(PreprocessFile(db, s), 0);   // an empty list changes nothing
  EXPECT_FALSE(OdDbHatch::cast(listed.openObject().get())->isSolidFill());

  // The list says "ANSI31" while the hatch was made with "ansi31", so the match has to ignore
  // case; ANSI37 must stay as it is.
  s.solidHatchNames = {OdString("ANSI31")};
  EXPECT_EQ(PreprocessFile(db, s), 0);
  OdDbHatchPtr a = OdDbHatch::cast(listed.openObject().get());
  EXPECT_TRUE(a->isSolidFill());
  EXPECT_EQ(a->patternName(), OdString("SOLID"));
  EXPECT_EQ(OdDbHatch::cast(other.openObject().get())->patternName(), OdString("ANSI37"));
}

// A block with attribute references, placed twice.
struct DoorDrawing
{
  OdDbDatabasePtr db = newDrawing();
  OdDbObjectId first, second;
  DoorDrawing()
  {
    OdDbBlockTableRecordPtr block;
    AddBlock(db, OdString("DOOR"), block);
    OdDbBlockTableRecordPtr model = db->getModelSpaceId().safeOpenObject();
    // The first entity found in model space after AddBlock serves as the first placement of the
    // block.
    first = model->newIterator()->objectId();
    block.release();
    OdDbBlockReferencePtr ref = OdDbBlockReference::createObject();
    addToModel(db, ref);
    ref->setBlockTableRecord(blockId());
    second = ref->objectId();
    // Both references start with the value "old", so a replaced value is easy to tell from an
    // untouched one.
    for (const OdDbObjectId& id : {first, second})
    {
      OdDbBlockReferencePtr r = id.safeOpenObject(OdDb::kForWrite);
      OdDbAttributePtr width = OdDbAttribute::createObject();
      width->setTag(OdString("Width"));
      width->setTextString(OdString("old"));
      r->appendAttribute(width);
    }
  }
  OdDbObjectId blockId()
  {
    OdDbBlockTablePtr table = db->getBlockTableId().safeOpenObject();
    return table->getAt(OdString("DOOR"));
  }
  OdString widthOf(const OdDbObjectId& ref)
  {
    OdDbBlockReferencePtr r = ref.safeOpenObject();
    // Reads the first attribute of the reference, so the tests depend on Width being in that
    // place.
    return OdDbAttribute::cast(r->attributeIds()[0].openObject().get())->textString();
  }
};

TEST(Preprocessing, BlockAttributesTakeTheirValuesByBlockAndHandle)
{
  DoorDrawing d;
  CBlockAttributes store;
  // An empty handle applies the value to every reference of the block. "Door" and "width" also
  // have to match "DOOR" and "Width".
  store.AddAttribute("Door", "", "width", "90");
  PreprocessSettings s;
  s.blockAttributes = &store;
  PreprocessFile(d.db, s);
  EXPECT_EQ(d.widthOf(d.first), OdString("90"));
  EXPECT_EQ(d.widthOf(d.second), OdString("90"));

  // A record with a handle serves that reference alone (handles ignore case).
  CBlockAttributes byHandle;
  std::string handle = odStringToUtf8(d.second.handle().ascii());
  for (char& c : handle)
    c = char(std::tolower(static_cast<unsigned char>(c)));
  byHandle.AddAttribute("door", handle, "WIDTH", "120");
  s.blockAttributes = &byHandle;
  PreprocessFile(d.db, s);
  // The first reference keeps "90" from the run before, since the record now names the handle of
  // the second one.
  EXPECT_EQ(d.widthOf(d.first), OdString("90"));
  EXPECT_EQ(d.widthOf(d.second), OdString("120"));

  // Two tags for one attribute: the later in tag order wins.
  CBlockAttributes both;
  both.AddAttribute("DOOR", "", "width", "lower");
  // Capitals sort before small letters, so "WIDTH" is applied first and "width" last: "lower" wins
  // although "upper" was added later.
  both.AddAttribute("DOOR", "", "WIDTH", "upper");
  s.blockAttributes = &both;
  PreprocessFile(d.db, s);
  EXPECT_EQ(d.widthOf(d.first), OdString("lower"));
}

// Services that know one folder of drawings.
class FolderServices : public OdDbHostAppServices
{
public:
  explicit FolderServices(std::string folder) : m_folder(std::move(folder)) {}
  OdString findFile(const OdString& name, OdDbDatabase*, OdDbBaseHostAppServices::FindFileHint) override
  {
    // The folder is joined without a separator, so it must end in '/', as dir.file("") does.
    const std::string path = m_folder + odStringToUtf8(name);
    return fileThere(path) ? utf8ToOdString(path) : OdString();
  }

private:
  std::string m_folder;
};

TEST(Preprocessing, ReferencesArePointedAtTheDrawingsTheServicesFind)
{
  ScratchFolder dir;
  {
    // The content is no real drawing; the file merely has to exist for findFile to return its
    // path.
    std::ofstream(dir.file("site.dwg")) << "x";
  }
  OdDbDatabasePtr db = newDrawing();
  OdDbBlockTablePtr table = db->getBlockTableId().safeOpenObject(OdDb::kForWrite);
  // Setting a path name is what makes the record an external reference, which the assertion below
  // confirms before the run.
  auto addReference = [&](const char* name, const char* path) {
    OdDbBlockTableRecordPtr block = OdDbBlockTableRecord::createObject();
    block->setName(OdString(name));
    block->setPathName(OdString(path));
    return table->add(block);
  };
  OdDbObjectId found = addReference("SITE", "site.dwg");
  OdDbObjectId missing = addReference("GONE", "gone.dwg");
  table.release();
  ASSERT_TRUE(OdDbBlockTableRecord::cast(found.openObject().get())->isFromExternalReference());

  FolderServices services(dir.file(""));
  PreprocessSettings s;
  s.services = &services;
  EXPECT_EQ(PreprocessFile(db, s), 0);
  EXPECT_EQ(OdDbBlockTableRecord::cast(found.openObject().get())->pathName(), utf8ToOdString(dir.file("site.dwg")));
  // A reference that is not found keeps its old path, and the run still returns 0.
  EXPECT_EQ(OdDbBlockTableRecord::cast(missing.openObject().get())->pathName(), OdString("gone.dwg"));
}

TEST(Preprocessing, TheDwgCopyIsWrittenOnlyOnRequestAndAFailureIsReported)
{
  ScratchFolder dir;
  OdDbDatabasePtr db = newDrawing();
  PreprocessSettings s;
  s.outputName = dir.file("plan.svg");
  EXPECT_EQ(PreprocessFile(db, s), 0);
  // An output name alone writes nothing; saveDwg has to be set as well.
  EXPECT_TRUE(dir.names().empty());
  s.saveDwg = true;
  const int result = PreprocessFile(db, s);
  // Without a DWG writer the request must end in a negative result and leave no file behind.
  if (OdDbHostAppServices::dwgWriter() == nullptr)
  {
    EXPECT_LT(result, 0);
    EXPECT_TRUE(dir.names().empty());
  }
  else
  {
    EXPECT_EQ(result, 0);
    // The suffix is added to the whole output name, extension included: "plan.svg" becomes
    // "plan.svgpostbind.dwg".
    EXPECT_EQ(dir.names(), std::vector<std::string>{"plan.svgpostbind.dwg"});
  }
}
} // namespace
