// Attribute definitions and attributes made in a database: their flags and
// texts reach a DXF copy that an outside reader (ezdxf) takes, and a block
// reference lists an attribute that is in the database already once.
#include "DxfTestSupport.h"

#include "OdDbBlockTableRecord.h"
#include "OdDbEntities.h"
#include "OdDbSymbolTable.h"
#include "OdError.h"

using namespace dxftest;

namespace
{
// Test fixture holding one database with a block and a reference to it, which the tests fill
// through attdef() and attribute(). Members are built in the order declared, so services has to
// stay ahead of db, whose initializer calls it.
struct Drawing
{
  OdDbHostAppServices services;
  OdDbDatabasePtr db = services.createDatabase();
  OdDbBlockTableRecordPtr block;
  OdDbBlockReferencePtr reference;

  // A block "DOOR" and a reference to it in model space.
  Drawing()
  {
    OdDbBlockTablePtr table = OdDbBlockTable::cast(db->getBlockTableId().openObject(OdDb::kForWrite).get());
    block = OdDbBlockTableRecord::createObject();
    block->setName(L"DOOR");
    // The block joins the table before the reference is made, because the reference is pointed at
    // it by object id below.
    table->add(block.get());
    OdDbBlockTableRecordPtr space =
        OdDbBlockTableRecord::cast(db->getModelSpaceId().openObject(OdDb::kForWrite).get());
    reference = OdDbBlockReference::createObject();
    // Once it is in model space, the reference has an id that attribute() can pass as owner.
    space->appendOdDbEntity(reference.get());
    reference->setBlockTableRecord(block->objectId());
  }

  // Gives each definition the same prompt, text and height, so tests differ only in tag and flags;
  // the DXF test looks for exactly these texts, "default" and "Which?".
  OdDbAttributeDefinitionPtr attdef(const wchar_t* tag, bool invisible, bool constant, bool verifiable)
  {
    OdDbAttributeDefinitionPtr a = OdDbAttributeDefinition::createObject();
    a->setTag(tag);
    a->setPrompt(L"Which?");
    a->setTextString(L"default");
    a->setHeight(1.0);
    a->setInvisible(invisible);
    a->setConstant(constant);
    a->setVerifiable(verifiable);
    block->appendOdDbEntity(a.get());
    return a;
  }

  // An attribute made in the database first, owned by the reference, then
  // appended.
  OdDbAttributePtr attribute(const wchar_t* tag, const wchar_t* value, bool invisible)
  {
    OdDbAttributePtr a = OdDbAttribute::createObject();
    // The owner given here must be the reference itself: appendAttribute() below throws for an
    // attribute that belongs to another object.
    db->addOdDbObject(a.get(), reference->objectId());
    a->setTag(tag);
    a->setTextString(value);
    a->setHeight(1.0);
    a->setInvisible(invisible);
    reference->appendAttribute(a.get());
    return a;
  }
};

TEST(DxfAttributes, DefinitionFlagsAreSetAndClearedOneByOne)
{
  // All three flags start set, and one is cleared while the other two are checked, so a setter
  // that overwrote its neighbours would show.
  Drawing d;
  OdDbAttributeDefinitionPtr a = d.attdef(L"A", true, true, true);
  EXPECT_TRUE(a->isInvisible());
  EXPECT_TRUE(a->isConstant());
  EXPECT_TRUE(a->isVerifiable());
  a->setConstant(false);
  EXPECT_TRUE(a->isInvisible());
  EXPECT_FALSE(a->isConstant());
  EXPECT_TRUE(a->isVerifiable());
  a->setInvisible(false);
  a->setVerifiable(false);
  EXPECT_FALSE(a->isInvisible() || a->isConstant() || a->isVerifiable());
}

TEST(DxfAttributes, AnAttributeAlreadyInTheDatabaseIsListedOnce)
{
  Drawing d;
  OdDbAttributePtr a = d.attribute(L"NAME", L"Front", false);
  // attribute() has already appended this one, so this is the second append: it must hand back the
  // same id and leave the list at one entry.
  EXPECT_EQ(d.reference->appendAttribute(a.get()), a->objectId());
  ASSERT_EQ(d.reference->attributeIds().length(), 1u);
  EXPECT_EQ(d.reference->attributeIds()[0], a->objectId());

  // One owned by another object, or of another database, cannot follow.
  OdDbAttributePtr stray = OdDbAttribute::createObject();
  // Right database, wrong owner: model space instead of the reference.
  d.db->addOdDbObject(stray.get(), d.db->getModelSpaceId());
  EXPECT_THROW(d.reference->appendAttribute(stray.get()), OdError);
  Drawing other;
  OdDbAttributePtr foreign = OdDbAttribute::createObject();
  // The owner is a block reference this time, but one in the second drawing's database.
  other.db->addOdDbObject(foreign.get(), other.reference->objectId());
  EXPECT_THROW(d.reference->appendAttribute(foreign.get()), OdError);
  EXPECT_EQ(d.reference->attributeIds().length(), 1u);
  EXPECT_THROW(d.reference->appendAttribute(nullptr), OdError);
}

TEST(DxfAttributes, FlagsTagsAndValuesReachTheDxfCopy)
{
  ASSERT_TRUE(haveEzdxf()) << "python3-ezdxf is missing (scripts/setup.sh installs it)";
  Drawing d;
  // Only verifiable is set here and only invisible on the next definition, which ezdxf should
  // print as flags 4 and 1.
  d.attdef(L"NAME", false, false, true);
  d.attdef(L"SECRET", true, false, false);
  d.attribute(L"NAME", L"Front", false);
  d.attribute(L"SECRET", L"42", true);
  const std::string path = tempDir() + "/attributes.dxf";
  writeBytes(path, odDbWriteDxf(d.db.get(), false, d.db->originalFileVersion()));
  // The script sits inside the shell's double quotes, so its own strings use single quotes. Error
  // output is merged in, so a Python traceback appears in the failure message.
  const std::string out = run(std::string(kPython) + " -c \"\nimport ezdxf,sys\ndoc = ezdxf.readfile('" + path +
                              "')\nfor a in doc.blocks.get('DOOR').query('ATTDEF'):\n"
                              "    print('ATTDEF', a.dxf.tag, a.dxf.text, a.dxf.prompt, a.dxf.flags)\n"
                              "for r in doc.modelspace().query('INSERT'):\n"
                              "    for a in r.attribs:\n"
                              "        print('ATTRIB', a.dxf.tag, a.dxf.text, a.dxf.flags)\n\" 2>&1");
  EXPECT_NE(out.find("ATTDEF NAME default Which? 4"), std::string::npos) << out;
  EXPECT_NE(out.find("ATTDEF SECRET default Which? 1"), std::string::npos) << out;
  // The NAME attribute has flags 0 although its definition has 4: attribute() sets no verifiable
  // flag, and none is expected to carry over.
  EXPECT_NE(out.find("ATTRIB NAME Front 0"), std::string::npos) << out;
  EXPECT_NE(out.find("ATTRIB SECRET 42 1"), std::string::npos) << out;

  // Our own reader takes the copy back the same.
  OdDbDatabasePtr back = odDbReadDxf(readBytes(path).data(), readBytes(path).size());
  ASSERT_FALSE(back.isNull());
  OdDbBlockTableRecordPtr space = back->getModelSpaceId().safeOpenObject();
  OdDbObjectIteratorPtr it = space->newIterator();
  ASSERT_FALSE(it->done());
  OdDbBlockReferencePtr ref = OdDbBlockReference::cast(it->entity().get());
  ASSERT_FALSE(ref.isNull());
  // Attributes are expected in the order they were appended, NAME then SECRET, which is why index
  // 1 is the invisible one.
  ASSERT_EQ(ref->attributeIds().length(), 2u);
  OdDbAttributePtr secret = ref->attributeIds()[1].safeOpenObject();
  EXPECT_EQ(secret->tag(), OdString(L"SECRET"));
  EXPECT_TRUE(secret->isInvisible());
}
} // namespace
