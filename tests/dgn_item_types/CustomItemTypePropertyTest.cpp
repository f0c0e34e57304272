// Properties of custom item types: the item type property's element forms
// with only the priority understood, and everything else kept and open to
// the caller.
#include <gtest/gtest.h>

#include <string>

#include "ItemTypeXmlFixtures.h"
#include "itemtypes/DgCustomItemTypeProperty.h"

using namespace itemTypeTests;

namespace
{
typedef OdDgCustomItemTypeProperty C;

// The property comes back as it stands right after parsing, with no owner set here, so a test can
// still see isModified() as false.
OdDgCustomItemTypePropertyPtr read(const std::string& xml)
{
  return readProperty<C>(xml);
}

// Takes a non-const property because writing changes it: a modified property is no longer modified
// afterwards. Check isModified() before calling this, not after.
std::string write(C& p)
{
  OdDgProcessedXmlItemList e;
  p.writeXml(e);
  return printed(e);
}
} // namespace

// Three children of ECCustomAttributes are read, but only two count as custom attributes:
// PropertyPriority is taken out as the priority, which leaves Category at index 0 and Other at
// index 1.
TEST(CustomItemTypeProperty, KeepsBoundsAndUnknownAttributes)
{
  OdDgCustomItemTypePropertyPtr p =
    read("<ECArrayProperty propertyName=\"a\" typeName=\"int\" minOccurs=\"1\" maxOccurs=\"unbounded\">"
         "<ECCustomAttributes><Category xmlns=\"E.01.03\"><Name>x</Name></Category>"
         "<PropertyPriority xmlns=\"E.01.03\"><Priority>7</Priority></PropertyPriority><Other/>"
         "</ECCustomAttributes></ECArrayProperty>");
  EXPECT_FALSE(p->isModified());
  EXPECT_EQ(p->getType(), OdDgItemTypeProperty::kInteger);
  EXPECT_EQ(p->getPriority(), 7u);
  ASSERT_EQ(p->getCustomAttributeCount(), 2u);
  EXPECT_EQ(p->getCustomAttribute(0).getName(), OdString(L"Category"));
  // Index 2 is one past the end. The getter answers with an item without a name instead of
  // throwing, and getExtraItem() does the same below.
  EXPECT_TRUE(p->getCustomAttribute(2).getName().isEmpty());
  ASSERT_EQ(p->getExtraItemCount(), 2u);
  EXPECT_EQ(p->getExtraItem(0).getName(), OdString(L"minOccurs"));
  EXPECT_TRUE(p->getExtraItem(2).getName().isEmpty());
  // The output order is fixed, not the order read: PropertyPriority moves ahead of Category but
  // keeps the namespace it was read with. The description and readOnly attributes, absent from the
  // input, are written with their defaults, and the two bounds follow the known attributes.
  EXPECT_EQ(write(*p), "<ECArrayProperty description=\"\" typeName=\"int\" readOnly=\"false\" propertyName=\"a\""
                       " minOccurs=\"1\" maxOccurs=\"unbounded\"><ECCustomAttributes>"
                       "<PropertyPriority xmlns=\"E.01.03\"><Priority>7</Priority></PropertyPriority>"
                       "<Category xmlns=\"E.01.03\"><Name>x</Name></Category><Other/></ECCustomAttributes>"
                       "</ECArrayProperty>");
}

TEST(CustomItemTypeProperty, PriorityAndKeptItemsThroughTheirOperations)
{
  OdDgCustomItemTypePropertyPtr p = read("<ECProperty propertyName=\"a\" typeName=\"string\"/>");
  // Without a priority element the value is 0, and no empty ECCustomAttributes block is written.
  EXPECT_EQ(p->getPriority(), 0u);
  EXPECT_EQ(write(*p).find("ECCustomAttributes"), std::string::npos);
  // No namespace was read here, so the new element gets the default one, unlike a priority that
  // was read and keeps its own.
  p->setPriority(5);
  EXPECT_NE(write(*p).find("<ECCustomAttributes><PropertyPriority xmlns=\"EditorCustomAttributes.01.00\">"
                           "<Priority>5</Priority></PropertyPriority></ECCustomAttributes>"),
            std::string::npos);
  // A clone does not take the priority along: 5 here, 0 in the copy.
  EXPECT_EQ(p->clone()->getPriority(), 0u);

  p->addCustomAttribute(OdDgProcessedXmlItem::constructComplex(OdDgProcessedXmlItemList::constructNamed(L"X")));
  p->addCustomAttribute(OdDgProcessedXmlItem::constructComplex(OdDgProcessedXmlItemList::constructNamed(L"Y")));
  EXPECT_TRUE(p->isModified());
  // Only indexes 0 and 1 exist, so this removal does nothing. The next steps turn X, Y into Z, Y
  // and then into Z alone.
  p->removeCustomAttribute(2);
  EXPECT_EQ(p->getCustomAttributeCount(), 2u);
  p->setCustomAttribute(0, OdDgProcessedXmlItem::constructComplex(OdDgProcessedXmlItemList::constructNamed(L"Z")));
  p->removeCustomAttribute(1);
  ASSERT_EQ(p->getCustomAttributeCount(), 1u);
  EXPECT_EQ(p->getCustomAttribute(0).getName(), OdString(L"Z"));
  p->addExtraItem(OdDgProcessedXmlItem::constructText(L"note", L"n"));
  // Setting past the end neither appends nor fills a gap; the count stays 1.
  p->setExtraItem(3, OdDgProcessedXmlItem::constructText(L"ignored", L""));
  EXPECT_EQ(p->getExtraItemCount(), 1u);
  // A text item is written as an attribute of the property's element.
  EXPECT_NE(write(*p).find("note=\"n\""), std::string::npos);
  p->removeExtraItem(0);
  EXPECT_EQ(p->getExtraItemCount(), 0u);
}

TEST(CustomItemTypeProperty, NamesTypesAndClones)
{
  OdDgCustomItemTypePropertyPtr p = C::createObject();
  // The space is not allowed in the stored name, so it becomes its hexadecimal code 0020 between
  // markers, while the display label still gives the readable text.
  p->setName(L"my name");
  EXPECT_EQ(p->getName(), OdString(L"my__x0020__name"));
  EXPECT_EQ(p->getDisplayLabel(), OdString(L"my name"));
  // Type names are matched by case: "Int" is not the basic type "int", so it counts as a custom,
  // struct type.
  p->setTypeName(L"Int");
  EXPECT_EQ(p->getType(), OdDgItemTypeProperty::kCustom);
  EXPECT_TRUE(p->isStruct());
  p->setTypeName(L"double");
  // Setting the custom kind does not clear or replace the type name already there.
  p->setType(OdDgItemTypeProperty::kCustom);
  EXPECT_EQ(p->getTypeName(), OdString(L"double"));
  p->setClassReference(OdDgECClassReference(L"T", L"S", L"01.00", L"s"));
  OdDgCustomItemTypePropertyPtr c = p->clone();
  EXPECT_EQ(c->getClassReference(), p->getClassReference());
  // The copy starts out modified. This has to be checked before the next line, whose write clears
  // the flag.
  EXPECT_TRUE(c->isModified());
  EXPECT_EQ(write(*c), write(*p));
  EXPECT_FALSE(c->isModified());
}

TEST(CustomItemTypeProperty, PlainTextCustomAttributesStayAnItemOfBothKinds)
{
  // An attribute that only shares the name holds no custom attributes: both
  // kinds keep it among their items and write it back.
  const std::string xml = "<ECProperty propertyName=\"a\" typeName=\"int\" ECCustomAttributes=\"x\"/>";
  OdDgCustomItemTypePropertyPtr custom = read(xml);
  EXPECT_EQ(custom->getCustomAttributeCount(), 0u);
  ASSERT_EQ(custom->getExtraItemCount(), 1u);
  EXPECT_EQ(custom->getExtraItem(0).getName(), OdString(L"ECCustomAttributes"));
  EXPECT_NE(write(*custom).find("ECCustomAttributes=\"x\""), std::string::npos);

  OdDgItemTypePropertyPtr plain = readProperty<OdDgItemTypeProperty>(xml);
  EXPECT_EQ(plain->customAttributeCount(), 0u);
  ASSERT_EQ(plain->extraItemCount(), 1u);
  EXPECT_EQ(plain->getExtraItem(0).getText(), OdString(L"x"));
  OdDgProcessedXmlItemList e;
  // The plain kind's writeXml() takes further arguments, so the write() helper above does not fit
  // it.
  plain->writeXml(e, L"S", L"C", 1);
  EXPECT_NE(printed(e).find("ECCustomAttributes=\"x\""), std::string::npos);
}
