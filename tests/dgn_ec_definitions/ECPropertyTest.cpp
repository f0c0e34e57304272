/*
 * Covers a single property definition: how it is shaped by the factory, read from and written to
 * XML, renamed, retyped, saved in memory form, cloned and copied. Most tests build an element,
 * pass it through the read helper and compare either the values or the text that the written
 * helper makes of the output. Both helpers depend on the document and reference schemas below,
 * which decide how type prefixes resolve. A recording owner counts what a property announces, and
 * the last test checks the attribute reading and writing functions on their own.
 */
#include <gtest/gtest.h>

#include <climits>
#include <functional>
#include <string>
#include <vector>

#include "ec/DgECForms.h"
#include "ec/DgECProperty.h"
#include "ECTestSupport.h"
#include "OdError.h"
#include "OdMemoryStream.h"
#include "storage/DgFiler.h"

namespace
{
// The element a property writes, as "name a=v a=v ..." in written order.
std::string written(const OdDgECProperty& p)
{
  // A property does not return its element but appends it to a parent, so a temporary class
  // element is supplied and its single child examined.
  OdDgProcessedXmlItemList cls = OdDgProcessedXmlItemList::constructNamed("ECClass");
  p.writeXml(cls);
  EXPECT_EQ(cls.size(), 1u);
  const OdDgProcessedXmlItemList& e = cls.at(0).childList();
  std::string out = narrow(e.getName());
  // Order is kept because the tests check it. A complex child shows as its name and empty braces,
  // so these comparisons prove that it is present and where, not what it contains.
  for (unsigned i = 0; i < e.size(); ++i)
    out += " " + narrow(e.at(i).getName()) + (e.at(i).isComplex() ? "{}" : "=" + narrow(e.at(i).getText()));
  return out;
}

// The arguments are name, version and prefix. The reference array further down copies from kRef,
// so it has to stay after it: objects in one source file are initialized in the order they are
// declared.
const OdDgECSchemaReference kDoc{OdString("bsca"), OdString("01.14"), OdString("bsca")};
const OdDgECSchemaReference kRef = schemaName("EditorCustomAttributes", "01.03", "beca");
const OdDgECSchemaReferenceArray kRefs = references({kRef});

// The two flags choose the object that is created; the element's own name does not, and some tests
// pass a name that disagrees. The owner is given as a reference by name, not as a pointer, so a
// property made here has no owner object to announce changes to.
OdDgECPropertyPtr read(bool isStruct, bool isArray, const OdDgProcessedXmlItemList& e)
{
  OdDgECPropertyPtr p = odDgCreateECProperty(isStruct, isArray);
  p->readXml(e, kRefs, kDoc, nullptr);
  p->setOwnerClassReference(className("Thing", kDoc));
  return p;
}

} // namespace

TEST(ECProperty, FactoryShapesSetKindAndFlags)
{
  struct Case
  {
    bool isStruct, isArray;
    bool arrayAnswer, structAnswer, arrayFlag, structFlag;
    const char* element;
  };
  // The fourth row has both flags set: an array of structs answers true to both questions, yet its
  // element is named for the array.
  const Case cases[] = {
    {false, false, false, false, false, false, "ECProperty"},
    {true, false, false, true, false, true, "ECStructProperty"},
    {false, true, true, false, true, false, "ECArrayProperty"},
    {true, true, true, true, true, true, "ECArrayProperty"},
  };
  for (const Case& c : cases)
  {
    OdDgECPropertyPtr p = odDgCreateECProperty(c.isStruct, c.isArray);
    ASSERT_FALSE(p.isNull());
    // The returned pointer is the sole holder. A second count left over from creation would keep
    // the object alive for good.
    EXPECT_EQ(p->numRefs(), 1);
    EXPECT_EQ(p->isArray(), c.arrayAnswer);
    EXPECT_EQ(p->isStruct(), c.structAnswer);
    EXPECT_EQ(p->getArrayFlag(), c.arrayFlag);
    EXPECT_EQ(p->getStructFlag(), c.structFlag);
    EXPECT_EQ(narrow(p->xmlElementName()), c.element);
    // String is the starting type for every shape, the struct ones included, until a type is set
    // or read.
    EXPECT_EQ(p->getTypeCode(), kECTypeString);
    EXPECT_TRUE(p->isOwnModified());
  }
}

TEST(ECProperty, BoundTexts)
{
  OdDgECPropertyPtr p = odDgCreateECProperty(false, true);
  // The bounds exist on the array class alone, so the pointer from the factory has to be cast down
  // before they can be set.
  OdDgECArrayProperty* a = dynamic_cast<OdDgECArrayProperty*>(p.get());
  ASSERT_NE(a, nullptr);
  EXPECT_EQ(narrow(a->getMinOccursText()), "unbounded");
  EXPECT_EQ(narrow(a->getMaxOccursText()), "unbounded");
  struct Case
  {
    const char* text;
    const char* readBack;
  };
  // The setter knows the word in capitals too. Other text is read as a leading number: spaces and
  // a sign are accepted, reading stops at the first other character, and no digits give 0. So
  // 12abc becomes 12 and abc becomes 0.
  const Case cases[] = {{"UNBOUNDED", "unbounded"}, {"12abc", "12"}, {"abc", "0"}, {"  -7", "-7"}, {"+3", "3"}, {"", "0"}};
  for (const Case& c : cases)
  {
    a->setMaxOccurs(c.text);
    EXPECT_EQ(narrow(a->getMaxOccursText()), c.readBack) << c.text;
  }
  a->setMinOccurs("unbounded");
  EXPECT_EQ(narrow(a->getMinOccursText()), "unbounded");
  a->setMinOccurs("4");
  EXPECT_EQ(narrow(a->getMinOccursText()), "4");
  // Past 64 bits the conversion saturates; the bound keeps the low 32 bits.
  EXPECT_EQ(odDgParseECBound("99999999999999999999"), static_cast<OdInt32>(static_cast<OdUInt32>(LLONG_MAX)));
  // Saturating downwards gives 0x8000000000000000, whose low half is zero.
  EXPECT_EQ(odDgParseECBound("-99999999999999999999"), 0);
  // This is 2^32 + 1, which fits in 64 bits; cutting it to 32 leaves 1.
  EXPECT_EQ(odDgParseECBound("4294967297"), 1);
}

TEST(ECProperty, XmlReadAndWriteBack)
{
  struct Case
  {
    const char* what;
    bool isStruct, isArray;
    OdDgProcessedXmlItemList in;
    std::string out;
  };
  // Output order is the writer's own: propertyName comes first in the input and near the end of
  // the output. An isStruct attribute overrides the shape the property was created with, in both
  // directions, and is itself written just for arrays. Bounds are written for an array of ints,
  // with defaults 0 and unbounded, but not for an array of structs, even when minOccurs was given.
  // Unlike the setter, the XML reader does not know UNBOUNDED in capitals and reads it as 0.
  const Case cases[] = {
    {"array of ints, no bounds given", false, true,
     element("ECArrayProperty", {{"propertyName", "Ids"}, {"typeName", "int"}}),
     "ECArrayProperty typeName=int readOnly=false propertyName=Ids minOccurs=0 maxOccurs=unbounded"},
    {"array of structs", false, true,
     element("ECArrayProperty", {{"propertyName", "S"}, {"typeName", "Thing"}, {"isStruct", "true"}, {"minOccurs", "2"}}),
     "ECArrayProperty typeName=Thing readOnly=false isStruct=true propertyName=S"},
    {"primitive with isStruct", false, false,
     element("ECProperty", {{"propertyName", "P"}, {"typeName", "string"}, {"isStruct", "true"}}),
     "ECStructProperty typeName=string readOnly=false propertyName=P"},
    {"struct with isStruct false", true, false,
     element("ECStructProperty", {{"propertyName", "Q"}, {"typeName", "Thing"}, {"isStruct", "false"}}),
     "ECProperty typeName=Thing readOnly=false propertyName=Q"},
    {"capital bound reads as a number", false, true,
     element("ECArrayProperty", {{"propertyName", "B"}, {"typeName", "double"}, {"maxOccurs", "UNBOUNDED"}}),
     "ECArrayProperty typeName=double readOnly=false propertyName=B minOccurs=0 maxOccurs=0"},
    {"label, description, read-only in other case", false, false,
     element("ECProperty", {{"propertyName", "L"}, {"typeName", "boolean"}, {"displayLabel", "A\\U+0020B"},
                             {"description", "d"}, {"readOnly", "TRUE"}}),
     "ECProperty description=d displayLabel=A\\U+0020B typeName=boolean readOnly=true propertyName=L"},
    {"struct of another schema", true, false,
     element("ECStructProperty", {{"propertyName", "E"}, {"typeName", "beca:Hint"}}),
     "ECStructProperty typeName=beca:Hint readOnly=false propertyName=E"},
    {"type name in other case is a struct", false, false,
     element("ECProperty", {{"propertyName", "T"}, {"typeName", "String"}}),
     "ECProperty typeName=String readOnly=false propertyName=T"},
    {"unknown attribute and child kept after", false, false,
     [] {
       // The unknown attribute stands between two known ones. It comes back after the known
       // attributes and the custom attribute block, followed by the unknown child, so foreign
       // content survives but moves.
       OdDgProcessedXmlItemList e = element("ECProperty", {{"propertyName", "K"}, {"odd", "1"}, {"typeName", "long"}});
       OdDgProcessedXmlItemList child = OdDgProcessedXmlItemList::constructNamed("ECCustomAttributes");
       child.appendComplexItem("Something", "x");
       e.insertAt(OdDgProcessedXmlItem::constructComplex(child), -1);
       e.appendComplexItem("Extra", "y");
       return e;
     }(),
     "ECProperty typeName=long readOnly=false propertyName=K ECCustomAttributes{} odd=1 Extra{}"},
  };
  for (const Case& c : cases)
  {
    OdDgECPropertyPtr p = read(c.isStruct, c.isArray, c.in);
    EXPECT_EQ(written(*p), c.out) << c.what;
    // Reading does not count as loading a clean state: the property still reports itself modified.
    EXPECT_TRUE(p->isOwnModified()) << c.what;
  }
}

TEST(ECProperty, XmlReadValues)
{
  // Two encodings meet here. The space in the type name becomes __x0020__ in the class name, while
  // the label's \U+0020 is decoded to a real space.
  OdDgECPropertyPtr p = read(false, false, element("ECProperty", {{"propertyName", "P"}, {"typeName", "beca:My Hint"},
                                                                   {"displayLabel", "A\\U+0020B"}}));
  OdDgECClassReference sc;
  EXPECT_EQ(p->getType(sc), kECTypeStruct);
  EXPECT_EQ(narrow(sc.getClassName()), "My__x0020__Hint");
  EXPECT_EQ(narrow(sc.getSchemaName()), "EditorCustomAttributes");
  EXPECT_EQ(narrow(p->getDisplayLabel()), "A B");
  OdDgECPropertyPtr bare = read(false, false, element("ECProperty", {{"typeName", "zz:Thing"}}));
  bare->getType(sc);
  EXPECT_EQ(narrow(sc.getSchemaName()), "bsca") << "an unknown prefix falls back to the document's schema";
  const char* names[] = {"string", "double", "int", "long", "boolean", "dateTime", "point3d", "binary"};
  // The codes run from 1 to 8 in the order of the names, so string is 1 and binary is 8. Inserting
  // a type in the middle would shift the later ones and fail here.
  for (OdUInt32 i = 0; i < 8; ++i)
    EXPECT_EQ(odDgParseECTypeName(names[i]), static_cast<OdDgECPropertyType>(i + 1)) << names[i];
  // A name that is no primitive is taken as a struct's class name, and the empty text follows the
  // same path.
  EXPECT_EQ(odDgParseECTypeName(""), kECTypeStruct);
}

TEST(ECProperty, RenamesAndTypeChangesReachTheOwner)
{
  // Declared before the property, which is given its address, so that it is destroyed after it.
  RecordingOwner owner;
  OdDgECPropertyPtr p = odDgCreateECProperty(false, false);
  // Names are encoded when set, so the name read back differs from the one passed in.
  p->setName("A b");
  EXPECT_EQ(narrow(p->getName()), "A__x0020__b");
  p->setModified(false);
  p->setName("C");
  EXPECT_FALSE(p->isOwnModified()) << "a property of no class renames silently";
  p->setOwnerClass(&owner);
  // The name is C already, so nothing is announced and no rename is recorded.
  p->setName("C");
  EXPECT_EQ(owner.prepared, 0);
  p->setName("D");
  EXPECT_EQ(owner.prepared, 1);
  ASSERT_EQ(owner.renames.size(), 1u);
  EXPECT_EQ(owner.renames[0], "C>D");
  EXPECT_TRUE(p->isOwnModified());

  const OdDgECClassReference one = className("One", kDoc), two = className("Two", kDoc);
  // The class reference passed with a primitive type carries no weight: the step from string to
  // int is the change, and the switch from Two to One under int, just below, is none.
  p->setType(kECTypeInt, two);
  EXPECT_EQ(owner.conversions, 1);
  p->setType(kECTypeInt, one);
  EXPECT_EQ(owner.conversions, 1) << "same code, not a struct: no change";
  // From int to a struct is the second conversion. From struct One to struct Two is the third,
  // because for structs the class is part of the type.
  p->setType(kECTypeStruct, one);
  p->setType(kECTypeStruct, two);
  EXPECT_EQ(owner.conversions, 3);
  p->setDescription("x");
  // One rename, three type changes and one description make five. The repeated name and the
  // repeated int added nothing.
  EXPECT_EQ(owner.prepared, 5);
}

TEST(ECProperty, SchemaAndClassRenamesFollow)
{
  OdDgECPropertyPtr p = read(false, false, element("ECProperty", {{"propertyName", "P"}, {"typeName", "beca:Hint"}}));
  // Reading left the flag set, so it is cleared to let the rename show itself.
  p->setModified(false);
  OdDgECSchemaReference renamed{OdString("Renamed"), OdString("02.00"), OdString("rn")};
  p->renameSchemaReferences(kRef, renamed);
  OdDgECClassReference sc;
  p->getType(sc);
  EXPECT_EQ(narrow(sc.getSchemaName()), "Renamed");
  // The owner's schema is not the one being renamed, so its reference stays; just references that
  // match the old schema are rewritten.
  EXPECT_EQ(narrow(p->getOwnerClassReference().getSchemaName()), "bsca");
  EXPECT_TRUE(p->isOwnModified());
  // The class reference read from the property serves as the schema here, so the new class keeps
  // the renamed schema and its prefix.
  const OdDgECClassReference other(OdString("Hint2"), sc);
  p->renameClassReferences(sc, other);
  p->getType(sc);
  EXPECT_EQ(narrow(sc.getClassName()), "Hint2");
  // The prefix written is rn, although the property was read with beca. It follows the reference
  // the property now holds, not the text it was read from.
  EXPECT_EQ(written(*p), "ECProperty typeName=rn:Hint2 readOnly=false propertyName=P");
}

TEST(ECProperty, InMemoryFormRoundTrip)
{
  for (bool isArray : {false, true})
  {
    // Both rounds use an element named for an array, yet the first makes a plain struct property,
    // since the flag passed to the helper decides.
    OdDgECPropertyPtr p = read(true, isArray, element("ECArrayProperty", {{"propertyName", "Ids"}, {"typeName", "beca:X"},
                                                                           {"minOccurs", "3"}, {"maxOccurs", "9"},
                                                                           {"displayLabel", "L"}, {"readOnly", "true"}}));
    p->setId(77);
    OdMemoryStreamPtr stream = OdMemoryStream::create();
    OdDgFileFilerPtr out = OdDgFileFiler::createObject(stream.get(), nullptr);
    p->writeInMemoryForm(*out);
    // Writer and reader share one stream and its position, so it has to be rewound before reading.
    stream->seek(0, OdDb::kSeekFromStart);
    // Starts as neither struct nor array, so the flags checked below can only come from the
    // stream.
    OdDgECPropertyPtr q = odDgCreateECProperty(false, false);
    OdDgFileFilerPtr in = OdDgFileFiler::createObject(stream.get(), nullptr);
    q->readInMemoryForm(*in, nullptr);
    // Reading must consume exactly what was written. Bytes left over, or read too far, would put
    // whatever follows in a larger stream out of step.
    EXPECT_EQ(in->tell(), in->length());
    EXPECT_EQ(narrow(q->getName()), "Ids");
    EXPECT_EQ(q->getId(), 77u);
    EXPECT_TRUE(q->isReadOnly());
    EXPECT_EQ(q->getArrayFlag(), isArray);
    EXPECT_TRUE(q->getStructFlag());
    OdDgECClassReference sc;
    EXPECT_EQ(q->getType(sc), kECTypeStruct);
    EXPECT_EQ(narrow(sc.getPrefix()), "beca");
    EXPECT_EQ(narrow(q->getOwnerClassReference().getClassName()), "Thing");
    EXPECT_EQ(narrow(q->getDisplayLabel()), "L");
  }
}

TEST(ECProperty, InMemoryFormRefusesAnImpossibleCount)
{
  OdDgECPropertyPtr p = odDgCreateECProperty(false, false);
  OdMemoryStreamPtr stream = OdMemoryStream::create();
  OdDgFileFilerPtr out = OdDgFileFiler::createObject(stream.get(), nullptr);
  p->writeInMemoryForm(*out);
  // The form of this fresh property ends in a 32-bit count. The write goes through the same
  // stream, so seeking back four bytes makes -1 replace that count and leaves the rest intact.
  stream->seek(-4, OdDb::kSeekFromEnd);
  out->writeInt32(-1);
  stream->seek(0, OdDb::kSeekFromStart);
  OdDgFileFilerPtr in = OdDgFileFiler::createObject(stream.get(), nullptr);
  // A negative count has to raise an error before it is used as a size or a loop limit.
  EXPECT_THROW(p->readInMemoryForm(*in, nullptr), OdError);
}

TEST(ECProperty, CloneAndCopyFromKeepSettingsByKind)
{
  OdDgECPropertyPtr a = read(false, true, element("ECArrayProperty", {{"propertyName", "A"}, {"typeName", "int"},
                                                                       {"minOccurs", "1"}, {"maxOccurs", "5"}}));
  OdDgECPropertyPtr c = a->clone();
  ASSERT_FALSE(c.isNull());
  EXPECT_TRUE(c->isArray());
  // Comparing the written elements covers type, bounds and name in one go. The owner reference is
  // not part of that text and is checked separately.
  EXPECT_EQ(written(*c), written(*a));
  EXPECT_EQ(narrow(c->getOwnerClassReference().getClassName()), "Thing");

  OdDgECPropertyPtr s = odDgCreateECProperty(true, false);
  // The kinds do not match, so the copy is dropped silently: no error is raised and the target
  // keeps its empty name.
  s->copyFrom(a.get());
  EXPECT_TRUE(s->getName().isEmpty()) << "a struct property takes only a struct property";
  // A null source is accepted and ignored.
  s->copyFrom(nullptr);
  OdDgECPropertyPtr prim = odDgCreateECProperty(false, false);
  // A plain property does take from an array, but just the shared settings: name and type arrive,
  // being an array does not.
  prim->copyFrom(a.get());
  EXPECT_EQ(narrow(prim->getName()), "A");
  EXPECT_EQ(prim->getTypeCode(), kECTypeInt);
  EXPECT_FALSE(prim->isArray());
}

TEST(ECPropertyAttributes, SchemasAndLibrariesShareTheAttributesInOrdersOfTheirOwn)
{
  using namespace OdDgECForms;
  // The attributes are listed as name, type, description, label, read-only, struct. In schema
  // order an empty description is left out and the label precedes the type; in library order the
  // description is written even when empty and the label comes last.
  struct Case
  {
    PropertyAttributes attributes;
    bool isArray;
    const char* schema;
    const char* library;
  } cases[] = {
    {{OdString("Width"), OdString("double"), OdString(), OdString(), false, false}, false,
     "ECProperty typeName=double readOnly=false propertyName=Width",
     "ECProperty description= typeName=double readOnly=false propertyName=Width"},
    {{OdString("Width"), OdString("double"), OdString("How wide"), OdString("Wide"), true, false}, false,
     "ECProperty description=How wide displayLabel=Wide typeName=double readOnly=true propertyName=Width",
     "ECProperty description=How wide typeName=double readOnly=true propertyName=Width displayLabel=Wide"},
    {{OdString("Parts"), OdString("Part"), OdString(), OdString(), false, true}, true,
     "ECArrayProperty typeName=Part readOnly=false isStruct=true propertyName=Parts",
     "ECArrayProperty description= typeName=Part readOnly=false isStruct=true propertyName=Parts"},
    {{OdString("Part"), OdString("Part"), OdString(), OdString(), false, true}, false,
     "ECStructProperty typeName=Part readOnly=false propertyName=Part",
     "ECStructProperty description= typeName=Part readOnly=false propertyName=Part"},
  };
  for (const Case& c : cases)
  {
    for (const PropertyAttributeOrder order :
         {PropertyAttributeOrder::kSchema, PropertyAttributeOrder::kItemTypeLibrary})
    {
      // The name is a placeholder: the writer replaces it with the one that fits the array and
      // struct flags.
      OdDgProcessedXmlItemList element = OdDgProcessedXmlItemList::constructNamed("Any");
      writePropertyAttributes(element, c.attributes, c.isArray, order);
      std::string out = narrow(element.getName());
      for (unsigned i = 0; i < element.size(); ++i)
        out += " " + narrow(element.at(i).getName()) + "=" + narrow(element.at(i).getText());
      EXPECT_EQ(out, order == PropertyAttributeOrder::kSchema ? c.schema : c.library);
      // What is written reads back, whichever the order.
      PropertyAttributes back;
      // Taking removes what it reads, so the element must end up empty; an attribute written but
      // not understood would be left in it.
      takePropertyAttributes(element, back);
      EXPECT_EQ(back.name, c.attributes.name);
      EXPECT_EQ(back.typeName, c.attributes.typeName);
      EXPECT_EQ(back.description, c.attributes.description);
      EXPECT_EQ(back.displayLabel, c.attributes.displayLabel);
      EXPECT_EQ(back.readOnly, c.attributes.readOnly);
      // For a struct that is no array the fact lies in the element's name, not in an attribute, so
      // it does not come back here: the last row gives true and false, hence false.
      EXPECT_EQ(back.isStruct, c.attributes.isStruct && c.isArray);
      EXPECT_EQ(element.size(), 0u);
    }
  }
  // Absent flags: "readOnly" false, "isStruct" as it stood.
  OdDgProcessedXmlItemList bare = OdDgProcessedXmlItemList::constructNamed("ECStructProperty");
  PropertyAttributes a;
  // Set beforehand to show the difference between the two absent flags: isStruct keeps the
  // caller's value, which lets a caller fill it in from the element's name, while readOnly is
  // reset to false.
  a.isStruct = true;
  takePropertyAttributes(bare, a);
  EXPECT_FALSE(a.readOnly);
  EXPECT_TRUE(a.isStruct);
}
