#include <gtest/gtest.h>

#include "module/DgModule.h"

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
  // The factory makes standard classes while the module runs: its
  // registry knows them only then.
  OdDgModuleScope module;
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

// One block reader for an element alone and for a schema document: the
// document form gives children of its own schema, and of schemas it lists,
// the references it holds; an element alone keeps the namespace's version
// and names no class for a child without one. What is refused, or names no
// class, is handed back in order with the block as it was taken.
TEST(ECCustomAttributeReading, TheBlockReaderReadsElementsAndDocuments)
{
  const char* const block = "<ECCustomAttributes><Own xmlns=\"Doc.01.00\"/><Listed xmlns=\"Shop.02.00\"/>"
                            "<Bare/><Listed xmlns=\"Shop.01.00\"/><Far xmlns=\"Nowhere.03.00\"/></ECCustomAttributes>";
  const OdDgECSchemaReference doc(OdString("Doc"), OdString("01.00"), OdString("d"));
  OdDgECSchemaReferenceArray schemas;
  schemas.append(OdDgECSchemaReference(OdString("Shop"), OdString("01.00"), OdString("sh")), true);
  const struct
  {
    bool document;
    bool refuseSecond; // `keep` refuses a second instance of a class
    const char* read;  // class schema.version:prefix, each instance
    const char* unread;
  } cases[] = {
    {false, false, "Own Doc.01.00: Listed Shop.02.00:sh Listed Shop.01.00:sh Far Nowhere.03.00:", "Bare"},
    {true, false, "Own Doc.01.00:d Listed Shop.01.00:sh Bare Doc.01.00:d Listed Shop.01.00:sh Far Nowhere.03.00:", ""},
    {true, true, "Own Doc.01.00:d Listed Shop.01.00:sh Bare Doc.01.00:d Far Nowhere.03.00:", "Listed"},
  };
  for (const auto& c : cases)
  {
    SCOPED_TRACE(c.read);
    OdDgProcessedXmlItemList element;
    parseXmlToItemList(OdString((std::string("<ECClass typeName=\"Wall\">") + block + "</ECClass>").c_str()), element,
                       false);
    OdDgProcessedXmlItemList unread, taken;
    std::vector<std::string> seen;
    OdDgECCustomAttributeReading reading;
    if (c.document)
      reading.documentSchema = &doc;
    reading.block = &taken;
    if (c.refuseSecond)
      reading.keep = [&seen](const OdDgECClassInstancePtr& i) {
        const std::string name = narrow(i->getClassName());
        for (const std::string& s : seen)
          if (s == name)
            return false;
        seen.push_back(name);
        return true;
      };
    const std::vector<OdDgECClassInstancePtr> read =
      odDgReadECCustomAttributes(element, schemas, nullptr, &unread, reading);
    std::string got;
    for (const OdDgECClassInstancePtr& i : read)
      got += (got.empty() ? "" : " ") + narrow(i->getClassName()) + " " + narrow(i->getSchemaName()) + "." +
             narrow(i->getSchemaVersion()) + ":" + narrow(i->getSchemaPrefix());
    EXPECT_EQ(got, c.read);
    std::string missed;
    for (unsigned k = 0; k < unread.size(); ++k)
      missed += (missed.empty() ? "" : " ") + narrow(unread.at(k).getName());
    EXPECT_EQ(missed, c.unread);
    EXPECT_EQ(narrow(taken.getName()), "ECCustomAttributes");
    EXPECT_EQ(taken.size(), 5u);
    EXPECT_FALSE(element.hasItem(OdString("ECCustomAttributes")));
  }
}
