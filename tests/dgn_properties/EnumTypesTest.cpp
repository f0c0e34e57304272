// The four DGN enumerations as property code sees them: their tags, text,
// equality, range errors and their lifetime across module start and stop.
#include <gtest/gtest.h>

#include <functional>

#include "../platform_rx_values/ErrorCodeOf.h"
#include "module/DgModule.h"
#include "extensions/DgPropertyTypes.h"
#include "cells/DgSharedCellElements.h"
#include "geometry/DgArcElements.h"
#include "geometry/DgLinearElements.h"
#include "geometry/DgMeshElements.h"
#include "text/DgTextElements.h"
#include "OdRxDictionary.h"

namespace
{
struct EnumCase
{
  const char* typeName;
  // Plain function pointers, so that a test can ask for the description at the moment it chooses.
  // The table itself creates nothing, which matters to the tests about lifetime.
  OdRxValueType* (*get)();
  void (*release)();
  int count;
  // First and last tags, and one in between.
  int firstValue;
  const char* firstName;
  int lastValue;
  const char* lastName;
  // Position and value are given apart because they differ where the numbering has gaps or does
  // not start at 0. For the element types position 5 holds value 6, and for the gradient types
  // position 2 holds 3.
  int midPosition;
  int midValue;
  const char* midName;
};

// The last element type tag has the value -1 and so falls out of the rising order; the test that
// walks over the codes makes an exception for it.
const EnumCase kEnums[] = {
  {"OdDgElement::ElementTypes", &odDgElementTypesValueType, &odDgReleaseElementTypesValueType, 57, 0,
   "OdDgElement::kTypeUndefined", -1, "OdDgElement::kTypeUnapplicable", 5, 6, "OdDgElement::kTypeShape"},
  {"OdDgGraphicsElement::Class", &odDgGraphicsElementClassValueType, &odDgReleaseGraphicsElementClassValueType, 7, 0,
   "OdDgGraphicsElement::kClassPrimary", 6, "OdDgGraphicsElement::kClassConstructionRule", 4, 4,
   "OdDgGraphicsElement::kClassPrimaryRule"},
  {"OdDgGradientFill::OdDgGradientType", &odDgGradientTypeValueType, &odDgReleaseGradientTypeValueType, 5, 1,
   "OdDgGradientFill::kLinear", 5, "OdDgGradientFill::kHemispherical", 2, 3, "OdDgGradientFill::kCylindrical"},
  {"OdDgHatchPattern::PatternType", &odDgHatchPatternTypeValueType, &odDgReleaseHatchPatternTypeValueType, 5, 0,
   "OdDgHatchPattern::kLinearPattern", 4, "OdDgHatchPattern::kProxyPattern", 3, 3, "OdDgHatchPattern::kDWGPattern"},
};

// Reads the storage as a 32-bit integer without looking at the type. It may be used for values of
// these enumerations, whose size TagTables checks to be 4.
OdInt32 intOf(const OdRxValue& v)
{
  return *static_cast<const OdInt32*>(v.instance());
}

class EnumTypes : public ::testing::Test
{
protected:
  OdDgModuleScope module;
};
} // namespace

TEST_F(EnumTypes, TagTables)
{
  for (const EnumCase& c : kEnums)
  {
    SCOPED_TRACE(c.typeName);
    // The first request creates the description; later ones return the same.
    OdRxValueType* type = c.get();
    ASSERT_NE(type, nullptr);
    EXPECT_EQ(type->name(), OdString(c.typeName));
    EXPECT_EQ(type->size(), 4u);
    // An enumeration describes itself by its tags alone, so there is no member collection, not
    // even an empty one.
    EXPECT_EQ(type->members(), nullptr);
    EXPECT_EQ(type->attributes().count(), 0);
    const IOdRxEnumeration* e = type->enumeration();
    ASSERT_NE(e, nullptr);
    ASSERT_EQ(e->count(), c.count);
    EXPECT_EQ(e->getAt(0).name(), OdString(c.firstName));
    EXPECT_EQ(intOf(e->getAt(0).value()), c.firstValue);
    EXPECT_EQ(e->getAt(c.count - 1).name(), OdString(c.lastName));
    EXPECT_EQ(intOf(e->getAt(c.count - 1).value()), c.lastValue);
    EXPECT_EQ(e->getAt(c.midPosition).name(), OdString(c.midName));
    EXPECT_EQ(intOf(e->getAt(c.midPosition).value()), c.midValue);
    // Tag values are values of the enumeration itself.
    EXPECT_EQ(&e->getAt(0).value().type(), type);
    EXPECT_EQ(e->getAt(0).owner(), type);
    // count is the first position past the end. With 57 tags the positions tried are 57, 58 and
    // -1, and each raises an error.
    for (int bad : {c.count, c.count + 1, -1})
      EXPECT_EQ(codeOf([&] { e->getAt(bad); }), eInvalidIndex) << bad;
  }
}

TEST_F(EnumTypes, ElementTypeTagsFollowTheCodesWithGaps)
{
  const IOdRxEnumeration* e = odDgElementTypesValueType()->enumeration();
  // Starts below the first code, so that code 0 passes the comparison as well.
  int previous = -1;
  for (int i = 0; i < e->count(); ++i)
  {
    const int v = intOf(e->getAt(i).value());
    // No tag for the gaps 5, 20, 29-32, 40-65, ... and none twice.
    for (int gap : {5, 20, 29, 32, 40, 65, 67, 86, 89, 92, 93, 104, 109, 112, 126})
      EXPECT_NE(v, gap);
    // The last tag is left out of the order check because its value of -1 is smaller than its
    // predecessor's.
    if (i < e->count() - 1)
    {
      EXPECT_GT(v, previous);
      previous = v;
    }
  }
  // Holds the code of the last tag but one, the highest in the list.
  EXPECT_EQ(previous, 127);
}

TEST_F(EnumTypes, TextIsTheNumberAndEqualityTheInteger)
{
  // The text is the bare number and not the tag's name, in both formats. It works without a tag,
  // too: the gradient types start at 1, yet 0 is written as "0".
  const struct
  {
    OdRxValueType* type;
    OdInt32 value;
    const char* text;
  } cases[] = {
    {odDgElementTypesValueType(), -1, "-1"},
    {odDgElementTypesValueType(), 16, "16"},
    {odDgGradientTypeValueType(), 0, "0"},
    {odDgHatchPatternTypeValueType(), 2, "2"},
  };
  for (const auto& c : cases)
  {
    // The value is made from a type description and a pointer to raw storage, with no check that a
    // tag exists for the number.
    OdRxValue v(*c.type, &c.value);
    EXPECT_EQ(v.toString(OdRxValueType::kStringFormatLocal), OdString(c.text));
    EXPECT_EQ(v.toString(OdRxValueType::kStringFormatGlobal), OdString(c.text));
  }
  // A value made from an integer equals the tag carrying it.
  const IOdRxEnumeration* e = odDgGradientTypeValueType()->enumeration();
  // Gradient tags carry 1 to 5, so position 2 holds 3 and position 1 holds 2.
  EXPECT_TRUE(odDgGradientTypeValue(3) == e->getAt(2).value());
  EXPECT_FALSE(odDgGradientTypeValue(3) == e->getAt(1).value());
  // The same integer under another enumeration is another value.
  OdInt32 three = 3;
  EXPECT_FALSE(odDgGradientTypeValue(3) == OdRxValue(*odDgHatchPatternTypeValueType(), &three));
  // Called on the description itself, because an OdRxValue would bring an instance along. The
  // error is recognised by its text.
  try
  {
    odDgGradientTypeValueType()->subToString(nullptr, OdRxValueType::kStringFormatGlobal);
    FAIL();
  }
  catch (const OdError& err)
  {
    EXPECT_EQ(err.description(), OdString("Empty value instance"));
  }
}

TEST_F(EnumTypes, MadeOnceKeptInTheDictionaryAndReleased)
{
  OdRxDictionaryPtr dict = odrxClassDictionary();
  for (const EnumCase& c : kEnums)
  {
    SCOPED_TRACE(c.typeName);
    // Brings the test to a known start, whatever was made before it; the release has to work
    // whether or not a description exists.
    c.release();
    EXPECT_FALSE(dict->has(OdString(c.typeName)));
    // The first description can register platform classes that are made on
    // first use and stay; they are not the description's to take back.
    c.get();
    c.release();
    // Releasing what does not exist changes nothing.
    const OdUInt32 entries = dict->numEntries();
    c.release();
    EXPECT_EQ(dict->numEntries(), entries);

    // From here the dictionary entry, the pointer from the first call and that from the second
    // must be one object.
    OdRxValueType* first = c.get();
    EXPECT_EQ(c.get(), first);
    EXPECT_EQ(dict->getAt(OdString(c.typeName)).get(), first);
    c.release();
    EXPECT_FALSE(dict->has(OdString(c.typeName)));
    EXPECT_EQ(dict->numEntries(), entries);
    // Asked again after the release: a new description with all its tags.
    OdRxValueType* second = c.get();
    // Compared by content and not with the first pointer, as a new object may well be placed at an
    // address that has been given up.
    EXPECT_EQ(second->enumeration()->count(), c.count);
    EXPECT_TRUE(dict->has(OdString(c.typeName)));
  }
}

TEST(EnumTypesModule, StopRemovesWhatWasMade)
{
  // Taken before the module starts and held past its stop, so the same dictionary can be looked at
  // on both sides.
  OdRxDictionaryPtr dict = odrxClassDictionary();
  {
    OdDgModuleScope module;
    // The descriptions are made on request, so the stop would have nothing to remove without this
    // loop.
    for (const EnumCase& c : kEnums)
      c.get();
    EXPECT_TRUE(dict->has(OdString("OdDgElement::ElementTypes")));
  }
  for (const EnumCase& c : kEnums)
    EXPECT_FALSE(dict->has(OdString(c.typeName))) << c.typeName;
  // A request after the stop starts over.
  OdDgModuleScope again;
  EXPECT_EQ(odDgGraphicsElementClassValueType()->enumeration()->count(), 7);
}

TEST_F(EnumTypes, ElementTypeTagsAreTheEnumeratorsElementsAnswer)
{
  // The text tests see plain integers. This makes sure that the description is the one built for
  // the C++ enumeration itself.
  EXPECT_NE(dynamic_cast<OdRxEnumType<OdDgElement::ElementTypes>*>(odDgElementTypesValueType()), nullptr);
  // Elements of each class answer the code of the enumerator the tag names.
  struct Row
  {
    OdRxClass* cls;
    OdDgElement::ElementTypes type;
    const char* tag;
  } rows[] = {
    {OdDgLine3d::desc(), OdDgElement::kTypeLine, "OdDgElement::kTypeLine"},
    {OdDgShape3d::desc(), OdDgElement::kTypeShape, "OdDgElement::kTypeShape"},
    {OdDgArc3d::desc(), OdDgElement::kTypeArc, "OdDgElement::kTypeArc"},
    {OdDgText3d::desc(), OdDgElement::kTypeText, "OdDgElement::kTypeText"},
    {OdDgSharedCellDefinition::desc(), OdDgElement::kTypeSharedCellDefinition,
     "OdDgElement::kTypeSharedCellDefinition"},
    {OdDgMeshFaceLoops::desc(), OdDgElement::kTypeMesh, "OdDgElement::kTypeMesh"},
    {OdDgCone::desc(), OdDgElement::kTypeCone, "OdDgElement::kTypeCone"},
  };
  const IOdRxEnumeration* e = odDgElementTypesValueType()->enumeration();
  for (const Row& r : rows)
  {
    SCOPED_TRACE(r.tag);
    ASSERT_NE(r.cls, nullptr);
    // The object returned by create lives until the end of this statement; the cast result holds
    // its own reference and keeps the element alive after that.
    OdDgElementPtr element = OdDgElement::cast(r.cls->create().get());
    ASSERT_FALSE(element.isNull());
    EXPECT_EQ(element->getElementType(), static_cast<OdInt32>(r.type));
    // Searches by value and then compares the name, so a tag name attached to the wrong code is
    // found out.
    int found = -1;
    for (int i = 0; i < e->count(); ++i)
      if (intOf(e->getAt(i).value()) == r.type)
        found = i;
    // Must end the test when nothing was found, as getAt(-1) below would raise an error.
    ASSERT_GE(found, 0);
    EXPECT_EQ(e->getAt(found).name(), OdString(r.tag));
  }
}
