#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ec/DgECCustomAttribute.h"
#include "elements/DgECInstance.h"
#include "elements/DgECInstanceForms.h"
#include "OdAnsiString.h"
#include "xml/DgProcessedXml.h"

namespace
{
std::string narrow(const OdString& s)
{
  return std::string(OdAnsiString(s).c_str());
}

struct ReadCase
{
  const char* xml;          // one child of ECCustomAttributes
  bool standard;            // comes out as its standard class
  const char* property;     // a value it must hold after reading
  OdDgECPropertyInstance::ValueType type;
  const char* text;         // that value as text
  OdUInt32 propertyCount;   // values held after reading
};
} // namespace

// A custom attribute read from a schema document is an instance of its
// standard class with typed values where the class takes all its items;
// one it refuses, or one of a schema the table does not list, is a generic
// instance holding every value read.
TEST(ECCustomAttributeReading, StandardClassesComeOutTypedAndOthersGeneric)
{
  using V = OdDgECPropertyInstance;
  const ReadCase cases[] = {
    {"<DisplayOptions xmlns=\"Acme_Standard_CustomAttributes.01.13\"><Hidden>True</Hidden>"
     "<HideRelated>false</HideRelated></DisplayOptions>",
     true, "Hidden", V::kBool, "True", 2},
    {"<ExtendType xmlns=\"EditorCustomAttributes.01.03\"><Standard>7</Standard></ExtendType>", true, "Standard",
     V::kInt32, "7", 1},
    {"<UnitSpecification xmlns=\"Unit_Attributes.01.00\"><UnitName>METRE</UnitName></UnitSpecification>", true,
     "UnitName", V::kString, "METRE", 1},
    // An item the class does not know: the generic instance keeps both.
    {"<ExtendType xmlns=\"EditorCustomAttributes.01.03\"><Standard>7</Standard><Colour>red</Colour></ExtendType>",
     false, "Colour", V::kString, "red", 2},
    // A value that does not convert to the class's type.
    {"<ExtendType xmlns=\"EditorCustomAttributes.01.03\"><Standard>seven</Standard></ExtendType>", false,
     "Standard", V::kString, "seven", 1},
    // The same class name in a schema of the drawing's own.
    {"<ExtendType xmlns=\"Shop.01.00\"><Standard>7</Standard></ExtendType>", false, "Standard", V::kString, "7", 1},
  };
  for (const ReadCase& c : cases)
  {
    SCOPED_TRACE(c.xml);
    OdDgProcessedXmlItemList element;
    parseXmlToItemList(OdString((std::string("<ECClass typeName=\"Wall\"><ECCustomAttributes>") + c.xml +
                                 "</ECCustomAttributes></ECClass>")
                                  .c_str()),
                       element, false);
    OdDgECSchemaReferenceArray schemas;
    schemas.append(OdDgECSchemaReference(OdString("Shop"), OdString("01.00"), OdString("sh")), true);
    const std::vector<OdDgECClassInstancePtr> read = odDgReadECCustomAttributes(element, schemas, nullptr);
    ASSERT_EQ(read.size(), 1u);
    OdDgECClassInstancePtr i = read[0];
    i->loadProperties();
    const bool generic = dynamic_cast<OdDgECCustomClassInstance*>(i.get()) != nullptr;
    const auto* typed = dynamic_cast<OdDgECDefaultClassInstanceImpl*>(i.get());
    EXPECT_EQ(!generic, c.standard);
    EXPECT_EQ(typed != nullptr && typed->isStandardClass(), c.standard);
    EXPECT_EQ(i->getPropertyCount(), c.propertyCount);
    const V value = i->getPropertyValue(OdString(c.property));
    if (c.standard)
    {
      EXPECT_EQ(value.getType(), c.type);
      EXPECT_EQ(narrow(odDgECValueText(value)), c.text);
    }
    else
    {
      // Generic instances read without a definition hold the texts.
      EXPECT_EQ(narrow(value.getString()), c.text);
    }
    // Either way it writes back what was read.
    OdDgProcessedXmlItemList parent;
    i->writeXml(parent);
    ASSERT_EQ(parent.size(), 1u);
    OdString out;
    writeItemListToXml(out, parent.at(0).childList());
    EXPECT_NE(narrow(out).find(c.text), std::string::npos) << narrow(out);
  }
}
