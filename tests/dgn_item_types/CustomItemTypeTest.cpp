// Custom item types: their ECClass element with every custom attribute kept
// as read, independent class flags, and their properties.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "ItemTypeXmlFixtures.h"
#include "OdError.h"
#include "OdFlatMemStream.h"
#include "OdMemoryStream.h"
#include "itemtypes/DgCustomItemType.h"
#include "storage/DgFiler.h"

using namespace itemTypeTests;

namespace
{
// The class has no owner yet, so nothing done while reading can reach a container; tests that
// watch one call setOwner() afterwards.
OdDgCustomItemTypePtr read(const std::string& xml)
{
  OdDgCustomItemTypePtr t = OdDgCustomItemType::createObject();
  t->readXml(parsed(xml));
  return t;
}

std::string write(OdDgCustomItemType& t)
{
  OdDgProcessedXmlItemList e;
  t.writeXml(e, L"S");
  return printed(e);
}

// A container in a database: counts how often it is opened for write and
// what reaches the stored values.
struct Container : OdDgItemTypeOwner
{
  // Goes up by one for each assertLibraryWriteEnabled() call, so tests can tell a real change from
  // a call that had no effect.
  int opened = 0;
  std::vector<std::string> notices;
  bool isDatabaseResident() const override { return true; }
  void assertLibraryWriteEnabled() override { ++opened; }
  // The rename callbacks leave no notice, so an exact match of the notices says nothing about
  // renames.
  void renameClassReferences(const ClassReference&, const ClassReference&) override {}
  void renameItemTypeClass(const ClassReference&, const ClassReference&) override {}
  // Array properties are marked with "[]" after the name, which lets a test see the flag that was
  // passed: "convert many[]" against "convert one".
  void convertItemTypePropertyValues(const ClassReference&, const OdString& name,
                                     OdDgItemTypeProperty::ItemTypeValueType, bool isArray) override
  {
    notices.push_back("convert " + narrow(name) + (isArray ? "[]" : ""));
  }
  void removeItemTypePropertyValues(const ClassReference&, const OdString& name) override
  {
    notices.push_back("remove " + narrow(name));
  }
  void renameItemTypePropertyValues(const ClassReference&, const OdString&, const OdString&) override {}
};

// The type is set while the property has no owner, so it brings no "convert" notice once the
// property is added to a class.
OdDgCustomItemTypePropertyPtr named(const wchar_t* name)
{
  OdDgCustomItemTypePropertyPtr p = OdDgCustomItemTypeProperty::createObject();
  p->setName(name);
  p->setTypeName(L"string");
  return p;
}
} // namespace

// A class keeps what it does not interpret: both custom attributes stay in their order, and the
// two BaseClass elements become the two extra items.
TEST(CustomItemType, KeepsEveryCustomAttributeAndBaseClass)
{
  const std::string xml =
    "<ECClass typeName=\"C\" isDomainClass=\"true\"><BaseClass>A</BaseClass><BaseClass>B</BaseClass>"
    "<ECCustomAttributes><ItemTypeLibraryComponentAttributes xmlns=\"D.01.00\"><ID>7</ID>"
    "</ItemTypeLibraryComponentAttributes><DisplayOptions xmlns=\"E.01.03\"><Hidden>True</Hidden></DisplayOptions>"
    "</ECCustomAttributes><ECProperty propertyName=\"p\" typeName=\"int\"/></ECClass>";
  OdDgCustomItemTypePtr t = read(xml);
  EXPECT_FALSE(t->isModified());
  ASSERT_EQ(t->getCustomAttributeCount(), 2u);
  EXPECT_EQ(t->getCustomAttribute(1).getName(), OdString(L"DisplayOptions"));
  EXPECT_TRUE(t->getCustomAttribute(2).getName().isEmpty());
  EXPECT_EQ(t->getExtraItemCount(), 2u);
  ASSERT_EQ(t->getPropertyCount(), 1u);
  // The property's element does not name its class; the reference comes from the class that holds
  // it.
  EXPECT_EQ(t->getProperty(0u)->getClassReference().getClassName(), OdString(L"C"));
  // Flags absent from the input are written as "false", and the base classes move behind the
  // properties. An empty description is left out for a class, whereas a property writes it as an
  // empty attribute.
  EXPECT_EQ(write(*t), "<ECClass isCustomAttributeClass=\"false\" isDomainClass=\"true\" isStruct=\"false\""
                       " typeName=\"C\"><ECCustomAttributes><ItemTypeLibraryComponentAttributes xmlns=\"D.01.00\">"
                       "<ID>7</ID></ItemTypeLibraryComponentAttributes><DisplayOptions xmlns=\"E.01.03\">"
                       "<Hidden>True</Hidden></DisplayOptions></ECCustomAttributes>"
                       "<ECProperty description=\"\" typeName=\"int\" readOnly=\"false\" propertyName=\"p\"/>"
                       "<BaseClass>A</BaseClass><BaseClass>B</BaseClass></ECClass>");
  t->setDescription(L"first");
  // A result of 0 means the text begins with this, so a description that is set comes before the
  // flags.
  EXPECT_EQ(write(*t).find("<ECClass description=\"first\" isCustomAttributeClass"), 0u);
}

TEST(CustomItemType, FlagsAndItemsChangeOnlyWhenTheyDiffer)
{
  Container container;
  OdDgCustomItemTypePtr t = read("<ECClass typeName=\"C\" isDomainClass=\"true\"/>");
  t->setOwner(&container);
  // The flag is already true, and the next two calls name index 0 of empty lists. None of the
  // three may open the container or mark the class as modified.
  t->setDomainClassFlag(true);
  t->setCustomAttribute(0, OdDgProcessedXmlItem::constructText(L"x", L""));
  t->removeExtraItem(0);
  EXPECT_EQ(container.opened, 0);
  EXPECT_FALSE(t->isModified());
  t->setStructFlag(true);
  t->setCustomAttributeClassFlag(true);
  // One opening for each flag that really changed. The flags are independent, so the domain flag
  // stays set beside the other two.
  EXPECT_EQ(container.opened, 2);
  EXPECT_TRUE(t->getDomainClassFlag());
  EXPECT_TRUE(t->getStructFlag());
  EXPECT_TRUE(t->getCustomAttributeClassFlag());
  EXPECT_TRUE(t->isModified());
}

TEST(CustomItemType, AddingDoesNotOpenTheContainerReplacingAndDeletingDo)
{
  Container container;
  OdDgCustomItemTypePtr t = OdDgCustomItemType::createObject();
  t->setName(L"C");
  t->setOwner(&container);
  // Starts the count after the setup, so only the calls below are measured.
  container.opened = 0;
  OdDgCustomItemTypePropertyPtr a = named(L"a");
  t->addProperty(a);
  // A second property of the same name is not taken: the count stays 1 and the first one, a, is
  // still held.
  t->addProperty(named(L"a"));
  EXPECT_EQ(container.opened, 0);
  EXPECT_EQ(t->getPropertyCount(), 1u);
  EXPECT_EQ(a->getOwner() != nullptr, true);
  OdDgCustomItemTypePropertyPtr b = named(L"b");
  // Replacing drops the old property: its owner is cleared and its stored values are removed,
  // which gives "remove a" and the first opening. Deleting b below does the same and makes it two.
  t->setProperty(0u, b);
  EXPECT_EQ(a->getOwner(), nullptr);
  t->deleteProperty(L"b");
  EXPECT_EQ(b->getOwner(), nullptr);
  EXPECT_EQ(container.opened, 2);
  EXPECT_EQ(container.notices, (std::vector<std::string>{"remove a", "remove b"}));

  // A held property's type change tells its array flag along.
  container.notices.clear();
  OdDgCustomItemTypePropertyPtr single = named(L"one"), many = named(L"many");
  // Set before the property is added, so the only notices to come are those of the two type
  // changes.
  many->setArrayFlag(true);
  t->addProperty(single);
  t->addProperty(many);
  single->setTypeName(L"int");
  many->setTypeName(L"double");
  EXPECT_EQ(container.notices, (std::vector<std::string>{"convert one", "convert many[]"}));
}

TEST(CustomItemType, RemovedStructClassesTakeTheirPropertiesAlong)
{
  Container container;
  OdDgCustomItemTypePtr t = OdDgCustomItemType::createObject();
  t->setName(L"C");
  t->setSchemaReference(OdDgECSchemaReference(L"S", L"01.00", L"s"));
  t->setOwner(&container);
  OdDgCustomItemTypePropertyPtr s = named(L"s");
  // A type name that is no basic type makes this a struct property that refers to the class
  // "Gone". Setting it before adding keeps a "convert" notice out of the list checked below.
  s->setTypeName(L"Gone");
  t->addProperty(s);
  t->addProperty(named(L"n"));
  // The type name carries no schema, so it is matched within the class's own schema S. "Gone" of
  // the schema "Other" is another class, and both properties stay.
  t->removeClassReferences(OdDgECClassReference(L"Gone", L"Other", L"", L""));
  EXPECT_EQ(t->getPropertyCount(), 2u);
  // Schema and class name match now; the empty version and alias in the reference do not prevent
  // it. Only s goes, with its owner cleared and its stored values removed, while the string
  // property n stays.
  t->removeClassReferences(OdDgECClassReference(L"Gone", L"S", L"", L""));
  ASSERT_EQ(t->getPropertyCount(), 1u);
  EXPECT_EQ(s->getOwner(), nullptr);
  EXPECT_EQ(container.notices, (std::vector<std::string>{"remove s"}));
  OdDgCustomItemTypePtr c = t->clone();
  // A clone belongs to no container, although it writes the same XML.
  EXPECT_EQ(c->getOwner(), nullptr);
  EXPECT_EQ(write(*c), write(*t));
}

namespace
{
// Runs `write` on a filer over a memory stream and returns the bytes. The length is taken from the
// position after writing, so tell() has to come before the seek back to the start.
template <class T, class Write>
std::vector<OdUInt8> imageOf(const T& t, Write write)
{
  OdMemoryStreamPtr stream = OdMemoryStream::create();
  OdDgFileFilerPtr out = OdDgFileFiler::createObject(stream.get(), nullptr);
  write(t, out.get());
  std::vector<OdUInt8> bytes(static_cast<std::size_t>(stream->tell()));
  stream->seek(0, OdDb::kSeekFromStart);
  if (!bytes.empty())
    stream->getBytes(bytes.data(), bytes.size());
  return bytes;
}

// Opens a filer that reads `bytes` from the start. The stream is handed back through `in`, so the
// caller holds it for as long as the filer is used; a later call with the same `in` replaces it.
OdDgFileFilerPtr readerOf(std::vector<OdUInt8>& bytes, OdStreamBufPtr& in)
{
  in = OdFlatMemStream::create(bytes.data(), bytes.size());
  return OdDgFileFiler::createObject(in.get(), nullptr);
}
} // namespace

TEST(CustomItemType, TheInMemoryImageCarriesTheClassAndItsProperties)
{
  auto image = [](const OdDgCustomItemType& t) {
    return imageOf(t, [](const OdDgCustomItemType& c, OdDgFiler* f) { c.writeToCopyFiler(f); });
  };
  // Fills each part of the image with something: flags, description, a custom attribute, a base
  // class, and an array property with bounds, a priority and one more custom attribute.
  OdDgCustomItemTypePtr t = read(
    "<ECClass typeName=\"C\" description=\"d\" isStruct=\"true\"><ECCustomAttributes><X xmlns=\"x\"/>"
    "</ECCustomAttributes><ECArrayProperty propertyName=\"p\" typeName=\"int\" maxOccurs=\"3\"><ECCustomAttributes>"
    "<PropertyPriority xmlns=\"E\"><Priority>9</Priority></PropertyPriority><Y/></ECCustomAttributes>"
    "</ECArrayProperty><BaseClass>B</BaseClass></ECClass>");
  t->setSchemaReference(OdDgECSchemaReference(L"S", L"01.00", L"s"));
  Container container;
  OdDgCustomItemTypePtr back = OdDgCustomItemType::createObject();
  // The owner is set before reading, because reading replaces the contents of the class but must
  // leave its owner alone.
  back->setOwner(&container);
  std::vector<OdUInt8> bytes = image(*t);
  OdStreamBufPtr in;
  back->readFromCopyFiler(readerOf(bytes, in).get());
  EXPECT_EQ(back->getOwner(), &container);
  EXPECT_EQ(image(*back), image(*t));
  ASSERT_EQ(back->getPropertyCount(), 1u);
  // The priority is no part of a property's image.
  EXPECT_EQ(back->getProperty(0u)->getPriority(), 0u);
  // Only Y is counted; the priority was never among the custom attributes.
  EXPECT_EQ(back->getProperty(0u)->getCustomAttributeCount(), 1u);

  OdDgCustomItemTypePtr target = read("<ECClass typeName=\"Keep\"/>");
  const std::string before = write(*target);
  // Cutting six bytes off makes the read run out before its end. It must throw and leave the
  // target as it was, so nothing may be taken over before the whole image has been read.
  bytes.resize(bytes.size() - 6);
  EXPECT_THROW(target->readFromCopyFiler(readerOf(bytes, in).get()), OdError);
  EXPECT_EQ(write(*target), before);

  // A property count far past what the image holds ends at the image's
  // end, not after billions of empty properties.
  std::vector<OdUInt8> hostile = image(*read("<ECClass typeName=\"Empty\"/>"));
  ASSERT_GE(hostile.size(), 4u);
  // A class without properties ends its image with the property count. Four bytes of 0xFF turn
  // that into 4294967295, and the zeros added next give the reader some data to begin on before it
  // runs out.
  std::fill(hostile.end() - 4, hostile.end(), 0xFF);
  hostile.insert(hostile.end(), 8, 0);
  EXPECT_THROW(target->readFromCopyFiler(readerOf(hostile, in).get()), OdError);
  EXPECT_EQ(write(*target), before);
}

// An attribute that only shares the name holds no custom attributes: the
// class keeps it among its items, writes it back and still reads the block
// that follows.
TEST(CustomItemType, PlainTextCustomAttributesStayAnItem)
{
  // The same name appears twice, as an attribute with text and as a child element. Only the
  // element supplies custom attributes; the text goes to the extra items, and neither replaces the
  // other.
  OdDgCustomItemTypePtr t = read("<ECClass typeName=\"C\" ECCustomAttributes=\"x\"><ECCustomAttributes>"
                                 "<DisplayOptions xmlns=\"E.01.03\"/></ECCustomAttributes></ECClass>");
  ASSERT_EQ(t->getCustomAttributeCount(), 1u);
  EXPECT_EQ(t->getCustomAttribute(0).getName(), OdString(L"DisplayOptions"));
  ASSERT_EQ(t->getExtraItemCount(), 1u);
  EXPECT_EQ(t->getExtraItem(0).getText(), OdString(L"x"));
  EXPECT_NE(write(*t).find("ECCustomAttributes=\"x\""), std::string::npos) << write(*t);
}
