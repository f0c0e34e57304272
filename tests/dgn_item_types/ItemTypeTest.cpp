// Item types: names, categories, the numbering of their properties, their
// ECClass element read and written back, and what they tell their library.
#include <gtest/gtest.h>

#include <algorithm>
#include <iterator>
#include <string>
#include <vector>

#include "OdError.h"
#include "OdFlatMemStream.h"
#include "OdMemoryStream.h"
#include "itemtypes/DgItemType.h"
#include "storage/DgFiler.h"
#include "ItemTypeXmlFixtures.h"

using namespace itemTypeTests;

namespace
{
typedef OdDgItemTypeProperty P;
typedef OdDgECClassReference Ref;

// Goes through an item list and then flattens the text to one line, so the tests can compare whole
// elements as plain strings. "Lib" stands for the library's name and shows up in the output, as in
// the category name "Lib:Title__x0020__Block".
std::string write(OdDgItemType& t)
{
  OdDgProcessedXmlItemList e;
  t.writeXml(e, L"Lib");
  return printed(e);
}

// The result has no owner and no schema reference. A test that needs either one sets it
// afterwards.
OdDgItemTypePtr read(const std::string& xml)
{
  OdDgItemTypePtr t = OdDgItemType::createObject();
  t->readXml(parsed(xml));
  return t;
}

// The property belongs to no item type until a test adds it, so setting its name and type here
// sends no notices.
OdDgItemTypePropertyPtr named(const wchar_t* name, const wchar_t* type = L"string")
{
  OdDgItemTypePropertyPtr p = P::createObject();
  p->setName(name);
  p->setTypeName(type);
  return p;
}

// Leaves out version and prefix, so two references that differ only in those give the same text.
// Tests that care about them compare the references themselves.
std::string key(const Ref& r)
{
  return narrow(r.getSchemaName()) + "." + narrow(r.getClassName());
}

// A library in a database: records what reaches it.
struct Library : OdDgItemTypeOwner
{
  // Tests switch this off to check that an item type asks before it sends notices.
  bool inDatabase = true;
  int opened = 0;
  // Kept in order of arrival. The tests compare the entire list, so an extra, missing or reordered
  // notice fails them.
  std::vector<std::string> notices;
  bool isDatabaseResident() const override { return inDatabase; }
  void assertLibraryWriteEnabled() override { ++opened; }
  void renameClassReferences(const ClassReference& from, const ClassReference& to) override
  {
    notices.push_back("library " + key(from) + ">" + key(to));
  }
  void renameItemTypeClass(const ClassReference& from, const ClassReference& to) override
  {
    notices.push_back("class " + key(from) + ">" + key(to));
  }
  void convertItemTypePropertyValues(const ClassReference& item, const OdString& name,
                                     OdDgItemTypeProperty::ItemTypeValueType type, bool isArray) override
  {
    // The value type is printed as its enum number, so "convert Lib.T:b:2" is a conversion to
    // double and "convert Lib.T:bee:5[]" one of an array to boolean.
    notices.push_back("convert " + key(item) + ":" + narrow(name) + ":" + std::to_string(type) + (isArray ? "[]" : ""));
  }
  void removeItemTypePropertyValues(const ClassReference& item, const OdString& name) override
  {
    notices.push_back("remove " + key(item) + ":" + narrow(name));
  }
  void renameItemTypePropertyValues(const ClassReference& item, const OdString& oldName,
                                    const OdString& newName) override
  {
    notices.push_back("rename " + key(item) + ":" + narrow(oldName) + ">" + narrow(newName));
  }
};

// The name is set before the owner, so building the item type leaves no rename among the notices.
// The owner is passed as a plain address. The tests declare the library before the item type, so
// the library is destroyed last.
OdDgItemTypePtr held(Library& library, const wchar_t* name)
{
  OdDgItemTypePtr t = OdDgItemType::createObject();
  t->setName(name);
  t->setSchemaReference(OdDgECSchemaReference(L"Lib", L"01.00", L"lib"));
  t->setOwner(&library);
  return t;
}
} // namespace

TEST(ItemType, NamesAndLabels)
{
  OdDgItemTypePtr t = OdDgItemType::createObject();
  // False does not mean that the name was refused. It was taken, but in encoded form: the blank
  // became __x0020__, while the display label keeps the text as given.
  EXPECT_FALSE(t->setName(L"Door Type"));
  EXPECT_EQ(t->getName(), OdString(L"Door__x0020__Type"));
  EXPECT_EQ(t->getDisplayLabel(), OdString(L"Door Type"));
  // A name that needs no encoding returns true. The label follows the new name and does not stay
  // at "Door Type".
  EXPECT_TRUE(t->setName(L"Door"));
  EXPECT_EQ(t->getDisplayLabel(), OdString(L"Door"));
}

TEST(ItemType, RenamesReachTheLibraryOnlyWhenInADatabase)
{
  Library library;
  OdDgItemTypePtr t = held(library, L"Door");
  EXPECT_TRUE(library.notices.empty());  // a first name tells nobody
  t->setName(L"Window Frame");
  // One rename gives two notices, the library's class references first and the class itself
  // second. Both carry the encoded name, not the label.
  EXPECT_EQ(library.notices, (std::vector<std::string>{"library Lib.Door>Lib.Window__x0020__Frame",
                                                       "class Lib.Door>Lib.Window__x0020__Frame"}));
  library.notices.clear();
  library.inDatabase = false;
  t->setName(L"Other");
  EXPECT_TRUE(library.notices.empty());
}

TEST(ItemType, CategoriesSetOneFlag)
{
  OdDgItemTypePtr t = OdDgItemType::createObject();
  t->setName(L"S");
  EXPECT_EQ(t->getCategory(), OdDgItemType::kItemType);
  t->setCategory(OdDgItemType::kStruct);
  EXPECT_EQ(t->getCategory(), OdDgItemType::kStruct);
  const std::string out = write(*t);
  // The category is written as a pair of flags: a struct has isStruct true and isDomainClass
  // false, and a plain item type has them the other way round.
  EXPECT_NE(out.find("isDomainClass=\"false\" isStruct=\"true\""), std::string::npos);
  // This fragment is written for a new item type of the default category, and a struct must not
  // carry it.
  EXPECT_EQ(out.find("ClassLabelIsInstanceLabel"), std::string::npos);
  // A number that is none of the categories is ignored, so the struct set before stays.
  t->setCategory(static_cast<OdDgItemType::Category>(7));
  EXPECT_EQ(t->getCategory(), OdDgItemType::kStruct);
}

TEST(ItemType, PropertiesAreNumberedAndPrioritisedInTurn)
{
  OdDgItemTypePtr t = OdDgItemType::createObject();
  t->setName(L"Title Block");
  for (const wchar_t* name : {L"Title", L"Drawing Number", L"Scale"})
    t->addProperty(named(name));
  ASSERT_EQ(t->getPropertyCount(), 3u);
  for (unsigned k = 0; k < 3; ++k)
  {
    // Ids count up from 1 while priorities count down from 2147418111. "Scale", at index 2, gets
    // id 3 and priority 2147418109.
    EXPECT_EQ(t->getProperty(k)->getEntryId(), k + 1);
    EXPECT_EQ(t->getProperty(k)->propertyPriority().priority, 2147418111u - k);
    EXPECT_NE(t->getProperty(k)->getRuntimeId(), 0u);
    // Run-time ids come from the one process-wide item counter.
    if (k > 0)
    {
      EXPECT_NE(t->getProperty(k)->getRuntimeId(), t->getProperty(k - 1)->getRuntimeId());
    }
    // The category groups the properties under the item type's label.
    EXPECT_EQ(t->getProperty(k)->category().displayLabel, OdString(L"Title Block"));
  }
  OdDgItemTypePropertyPtr tenth = named(L"Tenth");
  // An id set beforehand is kept, and the counter moves past it: the next property gets 11, not 4.
  tenth->setEntryId(10);
  t->addProperty(tenth);
  t->addProperty(named(L"Next"));
  EXPECT_EQ(tenth->getEntryId(), 10u);
  EXPECT_EQ(t->getProperty(L"Next")->getEntryId(), 11u);
  // The priority follows the number of properties added, not their ids. "Next" is the fifth, so it
  // lies 4 below the first although its id is 11.
  EXPECT_EQ(t->getProperty(L"Next")->propertyPriority().priority, 2147418111u - 4);

  // The property's ID in the file packs its entry id above the item type's.
  t->setEntryId(1);
  const std::string out = write(*t);
  // The entry id is multiplied by 1048576 (2 to the 20th) and the item type's id, here 1, is
  // added. Property 1 gives 1048576 + 1 = 1048577, and property 11 gives 11534336 + 1 = 11534337.
  EXPECT_NE(out.find("<ID>1048577</ID>"), std::string::npos);
  EXPECT_NE(out.find("<ID>11534337</ID>"), std::string::npos);
  EXPECT_NE(out.find("<Name>Lib:Title__x0020__Block</Name>"), std::string::npos);
}

TEST(ItemType, RefusedPropertiesLeaveItUnchanged)
{
  // The element is read, not built with addProperty, because reading leaves the item type
  // unmodified. A refused call that still marked it as changed would show up below.
  OdDgItemTypePtr t = read("<ECClass typeName=\"T\" isDomainClass=\"true\"><ECProperty propertyName=\"Fire__x0020__Rating\""
                           " typeName=\"string\"/></ECClass>");
  ASSERT_FALSE(t->isModified());
  // Encoded, this is the name already held, so it is refused as a duplicate. The property on the
  // next line is refused because it has no name.
  t->addProperty(named(L"Fire Rating"));
  t->addProperty(P::createObject());
  EXPECT_EQ(t->getPropertyCount(), 1u);
  EXPECT_FALSE(t->isModified());
  // Lookup takes the name as a user would type it and finds the encoded one. The encoded name in
  // lower case finds nothing, and an index past the end gives a null pointer instead of an error.
  EXPECT_FALSE(t->getProperty(L"Fire Rating").isNull());
  EXPECT_TRUE(t->getProperty(L"fire__x0020__rating").isNull());
  EXPECT_TRUE(t->getProperty(5).isNull());
}

TEST(ItemType, ReplacingAndDeletingDetachAndTellTheDatabase)
{
  Library library;
  OdDgItemTypePtr t = held(library, L"T");
  OdDgItemTypePropertyPtr a = named(L"a"), b = named(L"b", L"int");
  t->addProperty(a);
  t->addProperty(b);
  library.notices.clear();

  // Replaced under another name: the values of the name that went are dropped.
  OdDgItemTypePropertyPtr c = named(L"c");
  // The names differ, so this is a removal of "a" and not a conversion, even though both
  // properties are strings.
  t->setProperty(0u, c);
  EXPECT_EQ(a->getOwner(), nullptr);
  // Detaching clears the class reference along with the owner, so a released property no longer
  // claims to belong to "T". The one that takes its place receives the item type's full reference,
  // version and prefix included.
  EXPECT_TRUE(a->getClassReference().getClassName().isEmpty());
  EXPECT_EQ(c->getClassReference(), Ref(L"T", L"Lib", L"01.00", L"lib"));
  // Replaced by name with another type: the values are converted.
  OdDgItemTypePropertyPtr b2 = named(L"b", L"double");
  // Without an index the position is found by name, so this replaces "b" at position 1. Its type
  // goes from int to double, number 2 in the notice.
  t->setProperty(b2);
  EXPECT_EQ(b->getOwner(), nullptr);
  // A name taken at another position is refused.
  t->setProperty(0u, named(L"b"));
  // "c" can still be deleted because the refused call above left it at position 0.
  t->deleteProperty(L"c");
  EXPECT_EQ(c->getOwner(), nullptr);
  // The refused replacement leaves no notice, so there are three entries and not four.
  EXPECT_EQ(library.notices,
            (std::vector<std::string>{"remove Lib.T:a", "convert Lib.T:b:2", "remove Lib.T:c"}));
  ASSERT_EQ(t->getPropertyCount(), 1u);
  EXPECT_EQ(t->getProperty(0u).get(), b2.get());

  // A held property's own changes reach the database through the item type.
  library.notices.clear();
  b2->setName(L"bee");
  b2->setTypeName(L"long");
  // The conversion already names "bee", because the rename took effect before the type was
  // changed.
  EXPECT_EQ(library.notices, (std::vector<std::string>{"rename Lib.T:b>bee", "convert Lib.T:bee:4"}));
  EXPECT_GT(library.opened, 0);

  // An array property's conversion says so: its entries are converted.
  library.notices.clear();
  // Setting the flag sends no notice itself. The two expected below come from the type change to
  // boolean (5) and from the replacement by a string list (1).
  b2->setArrayFlag(true);
  b2->setType(OdDgItemTypeProperty::kBoolean);
  OdDgItemTypePropertyPtr list = named(L"bee", L"string");
  list->setArrayFlag(true);
  t->setProperty(list);
  EXPECT_EQ(library.notices, (std::vector<std::string>{"convert Lib.T:bee:5[]", "convert Lib.T:bee:1[]"}));
}

TEST(ItemType, ClassFlagsAndTheFirstCustomAttributes)
{
  // "true" is accepted in any of the cases tried here, and other words such as "yes" count as
  // false. Writing gives lower case whatever was read.
  struct Case
  {
    const char* domain;
    bool isDomain;
  } cases[] = {{"TRUE", true}, {"true", true}, {"yes", false}, {"false", false}};
  for (const Case& c : cases)
  {
    OdDgItemTypePtr t = read(std::string("<ECClass typeName=\"T\" isDomainClass=\"") + c.domain + "\"/>");
    const std::string flag = std::string("isDomainClass=\"") + (c.isDomain ? "true" : "false") + "\"";
    EXPECT_NE(write(*t).find(flag), std::string::npos) << c.domain;
  }
  // Without the attribute a class is no domain class.
  EXPECT_NE(write(*read("<ECClass typeName=\"T\"/>")).find("isDomainClass=\"false\""), std::string::npos);

  // Mixes known and unknown parts. Only the first ECCustomAttributes block is interpreted, and
  // element names are matched by case, so "ecproperty" is kept as an extra item and not read as a
  // property.
  const std::string xml =
    "<ECClass typeName=\"T\" isDomainClass=\"true\" odd=\"1\"><BaseClass>B</BaseClass>"
    "<ECCustomAttributes><Mystery xmlns=\"M.01.00\"/>"
    "<ItemTypeLibraryComponentAttributes xmlns=\"Own.01.00\"><ID>7</ID></ItemTypeLibraryComponentAttributes>"
    "<DisplayOptions xmlns=\"E.01.03\"/>"
    "<ClassReferenceProperties xmlns=\"S.01.13\"/>"
    "</ECCustomAttributes>"
    "<ECProperty propertyName=\"p\" typeName=\"int\"/><ecproperty propertyName=\"q\"/><Unknown/>"
    "<ECCustomAttributes><Second/></ECCustomAttributes></ECClass>";
  OdDgItemTypePtr t = read(xml);
  EXPECT_EQ(t->getEntryId(), 7u);
  // The DisplayOptions element is empty, so these are its defaults: not hidden, but instances
  // hidden. Both are written out in full below.
  EXPECT_FALSE(t->getHidden());
  EXPECT_TRUE(t->getHideInstances());
  EXPECT_EQ(t->getPropertyCount(), 1u);
  EXPECT_EQ(t->baseClassCount(), 1u);
  // The four are the attribute "odd", "ecproperty", "Unknown" and the second ECCustomAttributes
  // block, in document order.
  ASSERT_EQ(t->extraItemCount(), 4u);
  EXPECT_EQ(t->getExtraItem(0).getName(), OdString(L"odd"));
  EXPECT_EQ(t->getExtraItem(1).getName(), OdString(L"ecproperty"));
  EXPECT_EQ(t->getExtraItem(3).getName(), OdString(L"ECCustomAttributes"));
  // Writing is not a plain copy. The unknown Mystery fragment moves behind the known ones, the
  // empty ClassReferenceProperties is dropped, and the component fragment keeps the namespace it
  // was read with.
  EXPECT_EQ(write(*t),
            "<ECClass description=\"\" isCustomAttributeClass=\"false\" isDomainClass=\"true\" isStruct=\"false\""
            " typeName=\"T\" odd=\"1\"><BaseClass>B</BaseClass><ECCustomAttributes>"
            "<ItemTypeLibraryComponentAttributes xmlns=\"Own.01.00\"><ID>7</ID></ItemTypeLibraryComponentAttributes>"
            "<DisplayOptions xmlns=\"E.01.03\"><Hidden>False</Hidden><HideInstances>True</HideInstances>"
            "</DisplayOptions><Mystery xmlns=\"M.01.00\"/></ECCustomAttributes>"
            "<ECProperty description=\"\" typeName=\"int\" readOnly=\"false\" propertyName=\"p\"/>"
            "<ecproperty propertyName=\"q\"/><Unknown/><ECCustomAttributes><Second/></ECCustomAttributes>"
            "</ECClass>");
}

TEST(ItemType, ANewItemTypeWritesItsStandardFragments)
{
  OdDgItemTypePtr t = OdDgItemType::createObject();
  t->setName(L"Fresh");
  t->setEntryId(3);
  // DisplayOptions and ClassReferenceProperties are absent, since nothing was set for them. The
  // class label is written because setName filled it in.
  EXPECT_EQ(write(*t),
            "<ECClass description=\"\" isCustomAttributeClass=\"false\" isDomainClass=\"true\" isStruct=\"false\""
            " typeName=\"Fresh\" displayLabel=\"Fresh\"><ECCustomAttributes>"
            "<ItemTypeLibraryComponentAttributes xmlns=\"DgnCustomAttributes.01.00\"><ID>3</ID>"
            "</ItemTypeLibraryComponentAttributes>"
            "<CustomImageSpecification xmlns=\"Bentley_Standard_CustomAttributes.01.13\">"
            "<Moniker_Default>ECLiteralImage://CircumventImageLookupBySpecifyingNonExistentImageName</Moniker_Default>"
            "<Moniker_Expanded>ECLiteralImage://CircumventImageLookupBySpecifyingNonExistentImageName"
            "</Moniker_Expanded>"
            "<Moniker_Collapsed>ECLiteralImage://CircumventImageLookupBySpecifyingNonExistentImageName"
            "</Moniker_Collapsed></CustomImageSpecification>"
            "<ClassLabelIsInstanceLabel xmlns=\"Bentley_Standard_CustomAttributes.01.13\"/>"
            "</ECCustomAttributes></ECClass>");
  // Read back without the component fragment, none is written.
  OdDgItemTypePtr bare = read("<ECClass typeName=\"T\" isDomainClass=\"true\"/>");
  EXPECT_EQ(write(*bare).find("ItemTypeLibraryComponentAttributes"), std::string::npos);
}

TEST(ItemType, RemovingAStructClassDropsItsUses)
{
  Library library;
  OdDgItemTypePtr t = held(library, L"T");
  t->addBaseClass(L"Gone");
  t->addBaseClass(L"Kept");
  OdDgItemTypePropertyPtr typed = named(L"s", L"Gone");
  t->addProperty(typed);
  t->addProperty(named(L"n", L"int"));
  library.notices.clear();
  // The class name matches but the schema does not, so nothing may go. The unqualified "Gone"
  // means the class of the item type's own schema, "Lib".
  t->removeClassReferences(Ref(L"Gone", L"Other", L"", L""));
  EXPECT_EQ(t->getPropertyCount(), 2u);
  // Matches although version and prefix are empty and the item type's are "01.00" and "lib":
  // schema and class name decide.
  t->removeClassReferences(Ref(L"Gone", L"Lib", L"", L""));
  EXPECT_EQ(t->baseClassCount(), 1u);
  EXPECT_EQ(t->getBaseClass(0), OdString(L"Kept"));
  ASSERT_EQ(t->getPropertyCount(), 1u);
  EXPECT_EQ(t->getProperty(0u)->getName(), OdString(L"n"));
  EXPECT_EQ(typed->getOwner(), nullptr);
  // Only the dropped property has stored values to remove, so the dropped base class sends no
  // notice.
  EXPECT_EQ(library.notices, (std::vector<std::string>{"remove Lib.T:s"}));
}

TEST(ItemType, ClonesCopyPropertiesButNoOwner)
{
  Library library;
  OdDgItemTypePtr t = held(library, L"T");
  t->addProperty(named(L"a"));
  OdDgItemTypePtr c = t->clone();
  EXPECT_EQ(c->getOwner(), nullptr);
  EXPECT_EQ(c->getRuntimeId(), 0u);
  ASSERT_EQ(c->getPropertyCount(), 1u);
  // The properties are copied too, not shared, so a change to one in the clone cannot reach the
  // original.
  EXPECT_NE(c->getProperty(0u).get(), t->getProperty(0u).get());
  EXPECT_EQ(write(*c), write(*t));
}

TEST(ItemType, APropertyOutlivingItsItemTypeHasNoOwner)
{
  OdDgItemTypePropertyPtr p = named(L"a");
  {
    OdDgItemTypePtr t = OdDgItemType::createObject();
    t->setName(L"T");
    t->addProperty(p);
    EXPECT_NE(p->getOwner(), nullptr);
  }
  // The property is still alive through its own pointer, so the item type has to clear the owner
  // as it goes. Otherwise the rename below would call into a destroyed object.
  EXPECT_EQ(p->getOwner(), nullptr);
  p->setName(L"b");  // no owner to reach
  EXPECT_EQ(p->getName(), OdString(L"b"));
}

namespace
{
std::vector<OdUInt8> imageOf(const OdDgItemType& t)
{
  OdMemoryStreamPtr stream = OdMemoryStream::create();
  OdDgFileFilerPtr out = OdDgFileFiler::createObject(stream.get(), nullptr);
  t.writeToCopyFiler(out.get());
  // After writing, the stream's position equals the number of bytes written. It must be taken
  // before the seek, which is needed because reading starts at the current position.
  std::vector<OdUInt8> bytes(static_cast<std::size_t>(stream->tell()));
  stream->seek(0, OdDb::kSeekFromStart);
  if (!bytes.empty())
    stream->getBytes(bytes.data(), bytes.size());
  return bytes;
}

// The bytes are taken by value because the stream works on a writable buffer it does not copy. The
// parameter keeps that buffer alive until the read is done, and the caller's image stays as it
// was.
void readImage(OdDgItemType& t, std::vector<OdUInt8> bytes)
{
  OdStreamBufPtr in = OdFlatMemStream::create(bytes.data(), bytes.size());
  OdDgFileFilerPtr reader = OdDgFileFiler::createObject(in.get(), nullptr);
  t.readFromCopyFiler(reader.get());
}
} // namespace

TEST(ItemType, TheInMemoryImageCarriesTheClassAndItsProperties)
{
  Library library;
  OdDgItemTypePtr t = read(
    "<ECClass typeName=\"T\" isDomainClass=\"true\" odd=\"1\"><BaseClass>B</BaseClass><ECCustomAttributes>"
    "<ItemTypeLibraryComponentAttributes xmlns=\"D\"><ID>4</ID></ItemTypeLibraryComponentAttributes>"
    "<ClassReferenceProperties xmlns=\"S\"><PropertiesThatReferenceAClass><string>p</string>"
    "</PropertiesThatReferenceAClass></ClassReferenceProperties><DisplayOptions xmlns=\"E\"><Hidden>True</Hidden>"
    "</DisplayOptions><Mystery/></ECCustomAttributes><ECProperty propertyName=\"p\" typeName=\"int\"/>"
    "</ECClass>");
  t->setSchemaReference(OdDgECSchemaReference(L"Lib", L"01.00", L"l"));
  t->addProperty(named(L"added"));
  OdDgItemTypePtr back = OdDgItemType::createObject();
  // Set before the read to show that loading an image leaves the owner in place.
  back->setOwner(&library);
  readImage(*back, imageOf(*t));
  EXPECT_EQ(back->getOwner(), &library);
  ASSERT_EQ(back->getPropertyCount(), 2u);
  EXPECT_EQ(back->getEntryId(), 4u);
  EXPECT_EQ(back->getSchemaReference(), t->getSchemaReference());
  // Comparing the images as well as the XML also covers state that the XML does not show, such as
  // the counters checked below.
  EXPECT_EQ(imageOf(*back), imageOf(*t));
  EXPECT_EQ(write(*back), write(*t));
  // The next property continues the counters the image carried.
  // ("p" was read without an id, "added" took 1).
  OdDgItemTypePropertyPtr next = named(L"next");
  back->addProperty(next);
  EXPECT_EQ(next->getEntryId(), 2u);
  EXPECT_EQ(next->propertyPriority().priority, 2147418111u - 2);  // below "p" and "added"

  OdDgItemTypePtr target = read("<ECClass typeName=\"Keep\" isDomainClass=\"true\"/>");
  const std::string before = write(*target);
  std::vector<OdUInt8> image = imageOf(*t);
  // The cut is at the end, so most of the image reads well before the bytes run out. The target
  // must still be as it was, with nothing half loaded.
  image.resize(image.size() - 10);
  EXPECT_THROW(readImage(*target, image), OdError);
  EXPECT_EQ(write(*target), before);
}

// A count in the image far past the bytes left is refused before any
// entry is read, and the item type read into stays as it was.
TEST(ItemType, AnImageCountPastItsBytesIsRefused)
{
  struct Case
  {
    const char* what;
    const char* xml;
    const wchar_t* entry;  // the first entry after the count
  };
  const Case cases[] = {
    {"base classes", "<ECClass typeName=\"T\"><BaseClass>Qz</BaseClass></ECClass>", L"Qz"},
    {"class reference names",
     "<ECClass typeName=\"T\"><ECCustomAttributes><ClassReferenceProperties xmlns=\"S\">"
     "<PropertiesThatReferenceAClass><string>Wq</string></PropertiesThatReferenceAClass>"
     "</ClassReferenceProperties></ECCustomAttributes></ECClass>",
     L"Wq"},
  };
  for (const Case& c : cases)
  {
    SCOPED_TRACE(c.what);
    std::vector<OdUInt8> image = imageOf(*read(c.xml));
    // Wide characters of two bytes each, the count just before them.
    const OdUInt8 text[] = {static_cast<OdUInt8>(c.entry[0]), 0, static_cast<OdUInt8>(c.entry[1]), 0};
    // The entry's letters are an unusual pair, so that the search finds the entry itself and not
    // some other text of the image.
    const auto at = std::search(image.begin(), image.end(), std::begin(text), std::end(text));
    ASSERT_NE(at, image.end());
    ASSERT_GE(at - image.begin(), 4);
    // Copied before the count is overwritten, for the control read at the end of the loop.
    const std::vector<OdUInt8> whole = image;
    // The four bytes become FF FF FF 7F, which is 2147483647 in little-endian order, the largest
    // signed 32-bit value. A negative count would test a different check.
    std::fill(at - 4, at, 0xFF);
    std::fill(at - 1, at, 0x7F);
    // Kept as an offset because the insert below may move the vector's memory and leave the
    // iterator invalid.
    const std::ptrdiff_t countEnd = at - image.begin();
    // Empty names to spare: read one by one they would all be taken.
    image.insert(image.end(), 4096, 0);
    OdDgItemTypePtr target = read("<ECClass typeName=\"Keep\" isDomainClass=\"true\"/>");
    const std::string before = write(*target);
    OdStreamBufPtr in = OdFlatMemStream::create(image.data(), image.size());
    OdDgFileFilerPtr reader = OdDgFileFiler::createObject(in.get(), nullptr);
    EXPECT_THROW(target->readFromCopyFiler(reader.get()), OdError);
    // The reader is made here, and not by readImage, so that its position can be asked after the
    // throw. A reader that took even one entry would stand further on.
    EXPECT_EQ(reader->tell(), static_cast<OdUInt64>(countEnd)) << "refused right after the count";
    EXPECT_EQ(write(*target), before);
    // The same image with its true count reads.
    OdDgItemTypePtr back = OdDgItemType::createObject();
    EXPECT_NO_THROW(readImage(*back, whole));
  }
}

TEST(ItemType, SnapshotsNameEachHeldPropertyUnderItsRunTimeId)
{
  OdDgItemTypePtr t = OdDgItemType::createObject();
  t->setName(L"T");
  t->setSchemaReference(OdDgECSchemaReference(L"Lib", L"01.00", L"l"));
  OdDgItemTypePropertyPtr a = named(L"a");
  t->addProperty(a);
  OdDgItemTypePtr asRead = read("<ECClass typeName=\"R\"><ECProperty propertyName=\"unseen\" typeName=\"int\"/>"
                                "</ECClass>");
  OdDgECSchemaSnapshot before;
  t->describeForCompare(before);
  // Adds nothing to the snapshot, which is why its size stays 1 with two item types described.
  asRead->describeForCompare(before);  // read properties have no run-time id yet
  ASSERT_EQ(before.properties.size(), 1u);
  EXPECT_EQ(before.properties[a->getRuntimeId()].second, OdString(L"a"));
  EXPECT_EQ(before.properties[a->getRuntimeId()].first, t->getClassReference());
  // The run-time id stays the same through a rename. The two snapshots therefore hold different
  // names under one key, which sets a rename apart from a deletion and an addition.
  a->setName(L"b c");
  OdDgECSchemaSnapshot after;
  t->describeForCompare(after);
  EXPECT_EQ(after.properties[a->getRuntimeId()].second, OdString(L"b__x0020__c"));
}

// An attribute that only shares the name holds no custom attributes: the
// class keeps it among its items, writes it back and still reads the block
// that follows.
TEST(ItemType, PlainTextCustomAttributesStayAnItem)
{
  OdDgItemTypePtr t = read("<ECClass typeName=\"T\" ECCustomAttributes=\"x\"><ECCustomAttributes>"
                           "<ItemTypeLibraryComponentAttributes xmlns=\"Own.01.00\"><ID>7</ID>"
                           "</ItemTypeLibraryComponentAttributes></ECCustomAttributes></ECClass>");
  // The id can only come from the element block, so the attribute of the same name did not count
  // as the first block.
  EXPECT_EQ(t->getEntryId(), 7u);
  // Only the attribute is left over. Had it taken the block's place, the real block would have
  // been kept here as a second item.
  ASSERT_EQ(t->extraItemCount(), 1u);
  EXPECT_EQ(t->getExtraItem(0).getText(), OdString(L"x"));
  EXPECT_NE(write(*t).find("ECCustomAttributes=\"x\""), std::string::npos) << write(*t);
}
