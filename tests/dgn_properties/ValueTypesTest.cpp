// Element ids, gradient keys, gradient fills and DWG hatch lines as value
// types: their members, reads and writes through boxed values, the
// collections of keys and dashes, key colours resolved against an element,
// text, equality and opening the element of an id.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>

#include "../platform_rx_values/ErrorCodeOf.h"
#include "database/DgDatabase.h"
#include "elements/DgElement.h"
#include "geometry/DgColorTableElement.h"
#include "database/DgHostAppServices.h"
#include "levels/DgLevelTable.h"
#include "geometry/DgLinearElements.h"
#include "module/DgModule.h"
#include "extensions/DgPropertyTypes.h"
#include "tables/DgTables.h"
#include "OdRxDictionary.h"
#include "levels/DgLevelClasses.h"

namespace
{
class ValueTypes : public ::testing::Test
{
protected:
  // The line lies in a model of the database because key colours are resolved through it: palette
  // and level are reached from the element.
  void SetUp() override
  {
    db = services->createDatabase();
    db->initialize();
    line = OdDgLine3d::createObject();
    db->addElement(line.get(), 0, db->modelAt(0)->elementId());
  }

  // Uses EXPECT because ASSERT cannot be used in a function that returns a value. A missing member
  // is reported, but a null pointer still comes back, and the caller goes on to use it.
  const OdRxProperty* scalar(OdRxValueType* type, const char* name)
  {
    const OdRxMember* m = type->members() ? type->members()->find(OdString(name)) : nullptr;
    EXPECT_NE(m, nullptr) << name;
    return static_cast<const OdRxProperty*>(m);
  }
  // The cast is unchecked: the caller must name a collection here and a plain member in scalar.
  const OdRxIndexedProperty* indexed(OdRxValueType* type, const char* name)
  {
    const OdRxMember* m = type->members() ? type->members()->find(OdString(name)) : nullptr;
    EXPECT_NE(m, nullptr) << name;
    return static_cast<const OdRxIndexedProperty*>(m);
  }
  // A box that writes through to `fill`, with the line as its context.
  OdRxBoxedValuePtr box(OdDgGradientFill& fill, OdRxObject* context = nullptr)
  {
    // The box refers to the caller's fill and holds no copy, so the fill must outlive the box.
    // That is what lets the tests write through a member and look at the fill afterwards.
    return OdRxBoxedValue::newBoxedValue(OdRxValue::referTo(*odDgGradientFillValueType(), &fill), context);
  }
  OdRxBoxedValuePtr box(DWGHatchLine& hatch)
  {
    return OdRxBoxedValue::newBoxedValue(OdRxValue::referTo(*odDgHatchLineValueType(), &hatch));
  }

  // Stands first so that it is destroyed last, after the line, the database and the services.
  OdDgModuleScope module;
  OdDgHostAppServicesPtr services = odDgCreateHostAppServices();
  OdDgDatabasePtr db;
  OdSmartPtr<OdDgLine3d> line;
};

std::vector<OdString> memberNames(const OdRxValueType* type)
{
  std::vector<OdString> names;
  const OdRxMemberCollection* m = type->members();
  // A type without members has no collection at all; the test of m in the condition turns that
  // into an empty list.
  for (int i = 0; m && i < m->count(); ++i)
    names.push_back(m->getAt(i)->name());
  return names;
}

// The colour is packed with red in the lowest byte: 0x0000FF is pure red, as the text "(255,0,0)"
// of such a key shows.
OdDgGradientKey key(double position, OdUInt32 color)
{
  OdDgGradientKey k;
  k.position = position;
  k.color = color;
  return k;
}
} // namespace

TEST_F(ValueTypes, DescriptionsMembersAndAttributes)
{
  // The promotion text must list the member names in the order of the collection, joined by
  // semicolons. An element id has neither members nor promotion.
  const struct
  {
    OdRxValueType* type;
    const char* name;
    std::vector<OdString> members;
    const char* promotion;
  } cases[] = {
    {odDgElementIdValueType(), "OdDgElementId", {}, nullptr},
    {odDgGradientKeyValueType(), "OdDgGradientKey", {"Position", "Color"}, "Position;Color"},
    {odDgGradientFillValueType(), "OdDgGradientFill",
     {"Type", "Angle", "WhiteIntensity", "Shift", "Invert", "Outline", "Keys"},
     "Type;Angle;WhiteIntensity;Shift;Invert;Outline;Keys"},
    {odDgHatchLineValueType(), "DWGHatchLine", {"Angle", "ThroughPoint", "Offset", "Dashes"},
     "Angle;ThroughPoint;Offset;Dashes"},
  };
  OdRxDictionaryPtr dict = odrxClassDictionary();
  for (const auto& c : cases)
  {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(c.type->name(), OdString(c.name));
    EXPECT_EQ(dict->getAt(OdString(c.name)).get(), c.type);
    EXPECT_EQ(memberNames(c.type), c.members);
    const OdRxAttribute* promo = c.type->attributes().get(OdRxTypePromotionAttribute::desc());
    // The id type leaves the loop here, before its member collection is used, because it has none.
    if (!c.promotion)
    {
      EXPECT_EQ(promo, nullptr);
      continue;
    }
    ASSERT_NE(promo, nullptr);
    EXPECT_EQ(static_cast<const OdRxTypePromotionAttribute*>(promo)->getProperties(), OdString(c.promotion));
    for (int i = 0; i < c.type->members()->count(); ++i)
      EXPECT_EQ(c.type->members()->getAt(i)->owner(), c.type);
  }
  EXPECT_EQ(odDgElementIdValueType()->size(), sizeof(OdDgElementId));
  EXPECT_EQ(odDgGradientFillValueType()->size(), sizeof(OdDgGradientFill));
  EXPECT_NE(odDgGradientFillValueType()->nonBlittable(), nullptr);
  EXPECT_NE(odDgElementIdValueType()->reference(), nullptr);

  // Only the key colour carries an attribute: the palette it refers to.
  const OdRxMember* color = scalar(odDgGradientKeyValueType(), "Color");
  const OdRxAttribute* refersTo = color->attributes().get(OdRxRefersToAttribute::desc());
  ASSERT_NE(refersTo, nullptr);
  EXPECT_EQ(static_cast<const OdRxRefersToAttribute*>(refersTo)->getPath(), OdString("/ColorPalette"));
  EXPECT_EQ(scalar(odDgGradientKeyValueType(), "Position")->attributes().count(), 0);
  // The member is typed with the enumeration's description and not as a plain integer, which is
  // why writes of an ordinary integer are refused in the next test.
  EXPECT_EQ(&scalar(odDgGradientFillValueType(), "Type")->type(), odDgGradientTypeValueType());
  EXPECT_EQ(&color->type(), &OdRxValueType::Desc<OdCmEntityColor>::value());
}

TEST_F(ValueTypes, GradientFillScalarMembers)
{
  OdDgGradientFill fill;
  OdRxBoxedValuePtr b = box(fill);
  // The fill limits the intensity to 1.0. The write still answers success, so a caller who needs
  // the value that took effect has to read it back.
  EXPECT_EQ(scalar(odDgGradientFillValueType(), "WhiteIntensity")->setValue(b.get(), OdRxValue(1.5)), eOk);
  EXPECT_EQ(fill.getWhiteIntensity(), 1.0);
  EXPECT_EQ(scalar(odDgGradientFillValueType(), "Angle")->setValue(b.get(), OdRxValue(0.25)), eOk);
  EXPECT_EQ(fill.getAngle(), 0.25);
  EXPECT_EQ(scalar(odDgGradientFillValueType(), "Shift")->setValue(b.get(), OdRxValue(0.5)), eOk);
  EXPECT_EQ(fill.getShift(), 0.5);
  EXPECT_EQ(scalar(odDgGradientFillValueType(), "Invert")->setValue(b.get(), OdRxValue(true)), eOk);
  EXPECT_TRUE(fill.getInvertFlag());
  EXPECT_EQ(scalar(odDgGradientFillValueType(), "Outline")->setValue(b.get(), OdRxValue(true)), eOk);
  EXPECT_TRUE(fill.getOutlineFlag());

  // The type is stored unchecked and read through the fill's getter.
  const OdRxProperty* type = scalar(odDgGradientFillValueType(), "Type");
  // 9 is no gradient type. It stays in storage as it is, but a read through the member gives 1, so
  // the text below is "1".
  EXPECT_EQ(type->setValue(b.get(), odDgGradientTypeValue(9)), eOk);
  EXPECT_EQ(fill.getStoredType(), 9);
  OdRxValue v;
  ASSERT_EQ(type->getValue(b.get(), v), eOk);
  EXPECT_EQ(&v.type(), odDgGradientTypeValueType());
  EXPECT_EQ(v.toString(), OdString("1"));
  // An integer is not a gradient type.
  EXPECT_EQ(type->setValue(b.get(), OdRxValue(OdInt32(2))), eNotThatKindOfClass);
  EXPECT_EQ(fill.getStoredType(), 9);

  ASSERT_EQ(scalar(odDgGradientFillValueType(), "Angle")->getValue(b.get(), v), eOk);
  EXPECT_EQ(*rxvalue_cast<double>(&v), 0.25);
}

TEST_F(ValueTypes, ScalarMemberRefusals)
{
  const OdRxProperty* angle = scalar(odDgGradientFillValueType(), "Angle");
  OdDgGradientFill fill;
  DWGHatchLine hatch;
  OdRxValue v;
  // A box that is there but refers to nothing; it is told apart from having no box.
  OdRxBoxedValuePtr noInstance =
    OdRxBoxedValue::newBoxedValue(OdRxValue::referTo(*odDgGradientFillValueType(), nullptr));
  // Two errors divide the cases: eNotApplicable when the object is missing or no box,
  // eNotThatKindOfClass when the box holds the wrong thing or nothing. In the last row the box is
  // right and the value is not, so the write fails and the read succeeds.
  const struct
  {
    const char* what;
    OdRxObjectPtr object;
    OdRxValue value;
    OdResult onWrite;
    OdResult onRead;
  } cases[] = {
    {"no object", OdRxObjectPtr(), OdRxValue(1.0), eNotApplicable, eNotApplicable},
    {"not a box", OdRxObjectPtr(line.get()), OdRxValue(1.0), eNotApplicable, eNotApplicable},
    {"box of a hatch line", OdRxObjectPtr(box(hatch).get()), OdRxValue(1.0), eNotThatKindOfClass,
     eNotThatKindOfClass},
    {"box without instance", OdRxObjectPtr(noInstance.get()), OdRxValue(1.0), eNotThatKindOfClass,
     eNotThatKindOfClass},
    {"value of another type", OdRxObjectPtr(box(fill).get()), OdRxValue(true), eNotThatKindOfClass, eOk},
  };
  for (const auto& c : cases)
  {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(angle->setValue(c.object.get(), c.value), c.onWrite);
    EXPECT_EQ(angle->getValue(c.object.get(), v), c.onRead);
  }
  // The refused flag was not turned into 1.0 on the way; no write reached the fill.
  EXPECT_EQ(fill.getAngle(), 0.0);
}

TEST_F(ValueTypes, KeysCollection)
{
  OdDgGradientFill fill;
  OdRxBoxedValuePtr b = box(fill);
  const OdRxIndexedProperty* keys = indexed(odDgGradientFillValueType(), "Keys");
  int count = 0;
  ASSERT_EQ(keys->tryGetCount(b.get(), count), eOk);
  // A new fill starts with two keys, black at 0.0 and white (0xFFFFFF) at 1.0.
  EXPECT_EQ(count, 2);
  OdRxValue v;
  EXPECT_EQ(keys->getValue(b.get(), 2, v), eInvalidIndex);
  EXPECT_EQ(keys->getValue(b.get(), -1, v), eInvalidIndex);
  ASSERT_EQ(keys->getValue(b.get(), 1, v), eOk);
  ASSERT_NE(rxvalue_cast<OdDgGradientKey>(&v), nullptr);
  EXPECT_EQ(rxvalue_cast<OdDgGradientKey>(&v)->color, 0xFFFFFFu);
  // Values are reached by index and count; code that expects an iterator has to cope with null.
  EXPECT_TRUE(keys->newValueIterator(b.get()).isNull());

  // Removing from two keys leaves both; a key outside 0..1 is refused by
  // the fill, and the write still answers success.
  EXPECT_EQ(keys->removeValue(b.get(), 0), eOk);
  EXPECT_EQ(fill.getKeyCount(), 2);
  EXPECT_EQ(keys->setValue(b.get(), 0, OdRxValue(key(1.5, 0xFF))), eOk);
  EXPECT_EQ(fill.getKey(0).position, 0.0);
  EXPECT_EQ(fill.getKey(0).color, 0u);

  // Insert chooses the place by position, whatever the index.
  EXPECT_EQ(keys->insertValue(b.get(), 0, OdRxValue(key(0.5, 0x0000FF))), eOk);
  ASSERT_EQ(fill.getKeyCount(), 3);
  EXPECT_EQ(fill.getKey(1).color, 0x0000FFu);
  // A position below 0 is dropped silently: the answer is success and the count stays at 3.
  EXPECT_EQ(keys->insertValue(b.get(), 0, OdRxValue(key(-0.5, 0))), eOk);
  EXPECT_EQ(fill.getKeyCount(), 3);
  EXPECT_EQ(keys->setValue(b.get(), 1, OdRxValue(key(0.25, 0x00FF00))), eOk);
  EXPECT_EQ(fill.getKey(1).position, 0.25);
  EXPECT_EQ(keys->removeValue(b.get(), 1), eOk);
  EXPECT_EQ(fill.getKeyCount(), 2);

  // Refusals leave the keys as they were.
  EXPECT_EQ(keys->setValue(b.get(), 0, OdRxValue(0.5)), eNotThatKindOfClass);
  EXPECT_EQ(keys->insertValue(b.get(), 0, OdRxValue(0.5)), eNotThatKindOfClass);
  EXPECT_EQ(keys->setValue(b.get(), 5, OdRxValue(key(0.5, 0))), eInvalidIndex);
  EXPECT_EQ(keys->removeValue(b.get(), 2), eInvalidIndex);
  DWGHatchLine hatch;
  // The scalar members answer eNotThatKindOfClass for a box of the wrong type; the collection
  // answers eNotApplicable.
  EXPECT_EQ(keys->tryGetCount(box(hatch).get(), count), eNotApplicable);
  EXPECT_EQ(keys->getValue(line.get(), 0, v), eNotApplicable);
  EXPECT_EQ(fill.getKeyCount(), 2);
}

TEST_F(ValueTypes, KeyMembersThroughTheCollection)
{
  const OdRxIndexedProperty* keys = indexed(odDgGradientFillValueType(), "Keys");
  OdRxMemberPtrArray children;
  keys->children(children);
  ASSERT_EQ(children.size(), 2u);
  EXPECT_EQ(children[0]->name(), OdString("Position"));
  EXPECT_EQ(children[1]->name(), OdString("Color"));
  // The children belong to the collection and not to the key type, although they carry the names
  // of its members. They take the index of the key as an extra argument.
  EXPECT_EQ(children[0]->owner(), keys);
  auto* position = static_cast<OdRxSubPropertyOfIndexedProperty*>(children[0].get());
  auto* color = static_cast<OdRxSubPropertyOfIndexedProperty*>(children[1].get());

  OdDgGradientFill fill;
  // The line is passed as context because the colour written below is resolved against it.
  OdRxBoxedValuePtr b = box(fill, line.get());
  OdRxValue v;
  ASSERT_EQ(position->getValue(b.get(), 1, v), eOk);
  EXPECT_EQ(*rxvalue_cast<double>(&v), 1.0);
  // Moving the last key inside the range is taken; the list stays valid.
  EXPECT_EQ(position->setValue(b.get(), 1, OdRxValue(0.75)), eOk);
  EXPECT_EQ(fill.getKey(1).position, 0.75);
  // A colour written through the collection reaches the element context.
  EXPECT_EQ(color->setValue(b.get(), 0, OdRxValue(OdCmEntityColor(1, 2, 3))), eOk);
  // Red 1, green 2 and blue 3 go from the lowest byte upwards, which gives 0x030201.
  EXPECT_EQ(fill.getKey(0).color, 0x030201u);
  // Without an element behind the fill, colours cannot be resolved.
  OdRxBoxedValuePtr bare = box(fill);
  EXPECT_EQ(color->setValue(bare.get(), 0, OdRxValue(OdCmEntityColor(9, 9, 9))), eNotApplicable);
  EXPECT_EQ(fill.getKey(0).color, 0x030201u);
}

TEST_F(ValueTypes, KeyColourByMethod)
{
  const OdRxProperty* color = scalar(odDgGradientKeyValueType(), "Color");
  OdDgGradientKey k = key(0.5, 0x123456);
  // This box holds a key of its own and not a reference, so results must be read from the box; k
  // does not change.
  OdRxBoxedValuePtr b = OdRxBoxedValue::newBoxedValue(OdRxValue(k), line.get());
  // Fetches the key anew at each call, so that it shows the state after the latest write.
  auto stored = [&] { return rxvalue_cast<OdDgGradientKey>(b->value())->color; };

  ASSERT_EQ(color->setValue(b.get(), OdRxValue(OdCmEntityColor(255, 0, 0))), eOk);
  EXPECT_EQ(stored(), 0x0000FFu);
  OdRxValue v;
  ASSERT_EQ(color->getValue(b.get(), v), eOk);
  const OdCmEntityColor* back = rxvalue_cast<OdCmEntityColor>(&v);
  ASSERT_NE(back, nullptr);
  // The key stores a bare RGB number, so what comes back is an RGB colour, whatever method was
  // used to write it.
  EXPECT_EQ(back->colorMethod(), OdCmEntityColor::kByColor);
  EXPECT_EQ(back->red(), 255);
  EXPECT_EQ(back->blue(), 0);

  // Indexed colours take the database's palette entry.
  OdCmEntityColor byIndex(OdCmEntityColor::kByACI);
  byIndex.setColorIndex(3);
  ASSERT_EQ(color->setValue(b.get(), OdRxValue(byIndex)), eOk);
  EXPECT_EQ(stored(), OdDgColorTable::lookupRGB(db.get(), 3));
  OdCmEntityColor dgnIndex(OdCmEntityColor::kByDgnIndex);
  // The method goes into the top byte and the index into the lower ones; here that is colour 5.
  dgnIndex.setColor((OdUInt32(OdCmEntityColor::kByDgnIndex) << 24) | 5);
  ASSERT_EQ(color->setValue(b.get(), OdRxValue(dgnIndex)), eOk);
  EXPECT_EQ(stored(), OdDgColorTable::lookupRGB(db.get(), 5));

  // By block and the other methods are refused and change nothing.
  const OdUInt32 before = stored();
  // (The kit turns a foreground colour into colour number 7 on the way in.)
  for (auto method : {OdCmEntityColor::kByBlock, OdCmEntityColor::kByPen, OdCmEntityColor::kNone})
  {
    EXPECT_EQ(color->setValue(b.get(), OdRxValue(OdCmEntityColor(method))), eBadColor) << int(method);
    EXPECT_EQ(stored(), before);
  }
  EXPECT_EQ(color->setValue(b.get(), OdRxValue(0.5)), eNotThatKindOfClass);
}

TEST_F(ValueTypes, KeyColourByLevel)
{
  const OdRxProperty* color = scalar(odDgGradientKeyValueType(), "Color");
  OdRxBoxedValuePtr b = OdRxBoxedValue::newBoxedValue(OdRxValue(key(0.0, 0)), line.get());
  const OdCmEntityColor byLayer(OdCmEntityColor::kByLayer);

  OdDgLevelTablePtr table = db->getLevelTable(kDgOpenForWrite);
  OdDgLevelTableRecordPtr made = OdDgLevelTableRecord::cast(odDgCreateLevelRecord(OdString("Red level"), 0).get());
  // The id comes from adding the record to the table. The record is opened again through that id
  // before its colour is set, so the test works on the object the line will refer to.
  OdDgElementId levelId = table->add(made.get());
  ASSERT_FALSE(levelId.isNull());
  OdDgLevelTableRecordPtr level = OdDgLevelTableRecord::cast(levelId.openObject().get());
  level->setElementColorIndex(3);
  // Makes sure the test can tell something: if entries 0 and 3 were the same colour, a level
  // colour that was ignored could go unnoticed.
  ASSERT_NE(OdDgColorTable::lookupRGB(db.get(), 3), OdDgColorTable::lookupRGB(db.get(), 0));
  line->setLevelId(levelId);
  ASSERT_EQ(color->setValue(b.get(), OdRxValue(byLayer)), eOk);
  EXPECT_EQ(rxvalue_cast<OdDgGradientKey>(b->value())->color, OdDgColorTable::lookupRGB(db.get(), 3));

  // A cached level that is no level record is an error, not a colour.
  OdSmartPtr<OdDgLine3d> other = OdDgLine3d::createObject();
  db->addElement(other.get(), 0, db->modelAt(0)->elementId());
  // Points the line's level at another line. The id opens well, but what it opens is no level
  // record, and that raises an error where a refused colour gives a result code.
  line->setLevelId(other->elementId());
  EXPECT_EQ(codeOf([&] { color->setValue(b.get(), OdRxValue(byLayer)); }), eNotThatKindOfClass);

  // A line outside any database has no level to open.
  OdSmartPtr<OdDgLine3d> loose = OdDgLine3d::createObject();
  OdRxBoxedValuePtr looseBox = OdRxBoxedValue::newBoxedValue(OdRxValue(key(0.0, 7)), loose.get());
  // The level cannot be opened here, so the colour by layer has nothing to stand for; the write is
  // refused and the key keeps its 7.
  EXPECT_EQ(color->setValue(looseBox.get(), OdRxValue(byLayer)), eBadColor);
  EXPECT_EQ(rxvalue_cast<OdDgGradientKey>(looseBox->value())->color, 7u);
}

TEST_F(ValueTypes, HatchLineMembersAndDashes)
{
  DWGHatchLine hatch;
  hatch.dashes = {1.0, 2.0};
  OdRxBoxedValuePtr b = box(hatch);
  EXPECT_EQ(scalar(odDgHatchLineValueType(), "Angle")->setValue(b.get(), OdRxValue(0.5)), eOk);
  EXPECT_EQ(hatch.angle, 0.5);
  EXPECT_EQ(scalar(odDgHatchLineValueType(), "ThroughPoint")->setValue(b.get(), OdRxValue(OdGePoint2d(1, 2))), eOk);
  EXPECT_EQ(hatch.base, OdGePoint2d(1, 2));
  // Offset is written and read as a point, although the test looks at x and y of the hatch line's
  // own field.
  EXPECT_EQ(scalar(odDgHatchLineValueType(), "Offset")->setValue(b.get(), OdRxValue(OdGePoint2d(3, 4))), eOk);
  EXPECT_EQ(hatch.offset.x, 3.0);
  EXPECT_EQ(hatch.offset.y, 4.0);
  OdRxValue v;
  ASSERT_EQ(scalar(odDgHatchLineValueType(), "Offset")->getValue(b.get(), v), eOk);
  EXPECT_EQ(*rxvalue_cast<OdGePoint2d>(&v), OdGePoint2d(3, 4));

  const OdRxIndexedProperty* dashes = indexed(odDgHatchLineValueType(), "Dashes");
  OdRxMemberPtrArray children;
  dashes->children(children);
  // A dash is a plain number with no parts of its own, unlike a gradient key with its position and
  // colour.
  EXPECT_TRUE(children.empty());
  // Insertion brings the index into range and does not refuse it: -3 puts 0.5 in front and 99 puts
  // 3.0 at the end.
  EXPECT_EQ(dashes->insertValue(b.get(), -3, OdRxValue(0.5)), eOk);
  EXPECT_EQ(dashes->insertValue(b.get(), 99, OdRxValue(3.0)), eOk);
  EXPECT_EQ(hatch.dashes, (std::vector<double>{0.5, 1.0, 2.0, 3.0}));
  // Writing -1.0 at index 1 gives 0.5, -1, 2, 3; removing index 2 then takes out the 2. Negative
  // dashes are accepted.
  EXPECT_EQ(dashes->setValue(b.get(), 1, OdRxValue(-1.0)), eOk);
  EXPECT_EQ(dashes->removeValue(b.get(), 2), eOk);
  EXPECT_EQ(hatch.dashes, (std::vector<double>{0.5, -1.0, 3.0}));
  ASSERT_EQ(dashes->getValue(b.get(), 2, v), eOk);
  EXPECT_EQ(*rxvalue_cast<double>(&v), 3.0);

  // Reading, writing and removing demand an existing index, while insertion does not. With three
  // dashes, index 3 is the first one refused.
  const struct
  {
    const char* what;
    std::function<OdResult()> call;
    OdResult expected;
  } refusals[] = {
    {"read past the end", [&] { return dashes->getValue(b.get(), 3, v); }, eInvalidIndex},
    {"write below 0", [&] { return dashes->setValue(b.get(), -1, OdRxValue(1.0)); }, eInvalidIndex},
    {"remove past the end", [&] { return dashes->removeValue(b.get(), 3); }, eInvalidIndex},
    {"write a flag", [&] { return dashes->setValue(b.get(), 0, OdRxValue(true)); }, eNotThatKindOfClass},
    {"insert a flag", [&] { return dashes->insertValue(b.get(), 0, OdRxValue(true)); }, eNotThatKindOfClass},
    {"count on a line", [&] { int n; return dashes->tryGetCount(line.get(), n); }, eNotApplicable},
  };
  for (const auto& r : refusals)
    EXPECT_EQ(r.call(), r.expected) << r.what;
  // Compared after all the refusals, so a call that reported an error but changed the list would
  // still be caught.
  EXPECT_EQ(hatch.dashes, (std::vector<double>{0.5, -1.0, 3.0}));
  EXPECT_EQ(scalar(odDgHatchLineValueType(), "Angle")->setValue(b.get(), OdRxValue(OdGePoint2d())),
            eNotThatKindOfClass);
}

TEST_F(ValueTypes, Equality)
{
  DWGHatchLine a;
  a.angle = 0.5;
  a.dashes = {1.0, 2.0};
  DWGHatchLine b = a;
  const OdRxValueType& hatchType = *odDgHatchLineValueType();
  EXPECT_TRUE(OdRxValue(hatchType, &a) == OdRxValue(hatchType, &b));
  b.dashes.push_back(3.0);
  EXPECT_FALSE(OdRxValue(hatchType, &a) == OdRxValue(hatchType, &b));
  b = a;
  // The base point is compared with a tolerance, so a shift of 1e-12 does not count. The angle
  // below is compared exactly, and the same shift there makes the lines differ.
  b.base.x += 1e-12;
  EXPECT_TRUE(OdRxValue(hatchType, &a) == OdRxValue(hatchType, &b));
  b = a;
  b.angle += 1e-12;
  EXPECT_FALSE(OdRxValue(hatchType, &a) == OdRxValue(hatchType, &b));
  // NaN equals nothing, itself included, so two hatch lines with such an angle differ although
  // their fields were set alike.
  a.angle = b.angle = std::numeric_limits<double>::quiet_NaN();
  EXPECT_FALSE(OdRxValue(hatchType, &a) == OdRxValue(hatchType, &b));

  // The tolerance for key positions lies between the two distances tried: 1e-11 still counts as
  // equal and 1e-9 does not. The colour has to match exactly.
  EXPECT_TRUE(OdRxValue(key(0.5, 7)) == OdRxValue(key(0.5 + 1e-11, 7)));
  EXPECT_FALSE(OdRxValue(key(0.5, 7)) == OdRxValue(key(0.5 + 1e-9, 7)));
  EXPECT_FALSE(OdRxValue(key(0.5, 7)) == OdRxValue(key(0.5, 8)));

  OdDgGradientFill f1, f2;
  EXPECT_TRUE(OdRxValue(f1) == OdRxValue(f2));
  f2.setAngle(1.0);
  EXPECT_FALSE(OdRxValue(f1) == OdRxValue(f2));

  EXPECT_TRUE(OdRxValue(line->elementId()) == OdRxValue(line->elementId()));
  EXPECT_FALSE(OdRxValue(line->elementId()) == OdRxValue(OdDgElementId()));
}

TEST_F(ValueTypes, TextOfValues)
{
  EXPECT_EQ(OdRxValue(key(0.5, 0x0000FF)).toString(), OdString("0.500000, (255,0,0)"));
  EXPECT_EQ(OdRxValue(OdDgElementId()).toString(), OdString("NULL"));
  // The id refers to this stub, which must stay alive while the id is used. The handle is written
  // in hexadecimal capitals without a prefix.
  OdDgElementStub stub;
  stub.handle = 0x1A2;
  EXPECT_EQ(OdRxValue(OdDgElementId(&stub)).toString(), OdString("1A2"));
  // With no instance the id type answers "NULL" like a null id, where the three other types raise
  // an error; that is why it is missing from the loop below.
  EXPECT_EQ(odDgElementIdValueType()->subToString(nullptr, OdRxValueType::kStringFormatGlobal), OdString("NULL"));

  OdDgGradientFill fill;
  OdRxValue ref = OdRxValue::referTo(*odDgGradientFillValueType(), &fill);
  char expected[32];
  // The fill's text is the address of the referred instance, so it has to be made at run time and
  // in the same %p format.
  std::snprintf(expected, sizeof(expected), "%p", static_cast<void*>(&fill));
  EXPECT_EQ(ref.toString(), OdString(expected));
  for (OdRxValueType* type : {odDgGradientKeyValueType(), odDgGradientFillValueType(), odDgHatchLineValueType()})
  {
    try
    {
      type->subToString(nullptr, OdRxValueType::kStringFormatGlobal);
      // Marks the test as failed but lets the loop go on, so one type without the error does not
      // hide the others.
      ADD_FAILURE() << "no error for " << OdAnsiString(type->name()).c_str();
    }
    catch (const OdError& e)
    {
      EXPECT_EQ(e.description(), OdString("Empty value instance"));
    }
  }
}

TEST_F(ValueTypes, DefaultsAndOpeningTheElementOfAnId)
{
  // The default has to hold a properly constructed fill with its two keys, not just cleared
  // storage.
  OdRxValue fill = odDgGradientFillValueType()->createValue();
  ASSERT_NE(rxvalue_cast<OdDgGradientFill>(&fill), nullptr);
  EXPECT_TRUE(*rxvalue_cast<OdDgGradientFill>(&fill) == OdDgGradientFill());
  EXPECT_EQ(rxvalue_cast<OdDgGradientFill>(&fill)->getKeyCount(), 2);
  OdRxValue hatch = odDgHatchLineValueType()->createValue();
  ASSERT_NE(rxvalue_cast<DWGHatchLine>(&hatch), nullptr);
  EXPECT_TRUE(rxvalue_cast<DWGHatchLine>(&hatch)->dashes.empty());
  OdRxValue id = odDgElementIdValueType()->createValue();
  EXPECT_TRUE(rxvalue_cast<OdDgElementId>(&id)->isNull());

  const IOdRxReferenceType* ref = odDgElementIdValueType()->reference();
  // The id resolves to the very object that was added and not to a copy, for reading as well as
  // for writing.
  EXPECT_EQ(ref->dereference(OdRxValue(line->elementId()), IOdRxReferenceType::kForRead).get(), line.get());
  EXPECT_EQ(ref->dereference(OdRxValue(line->elementId()), IOdRxReferenceType::kForWrite).get(), line.get());
  EXPECT_TRUE(ref->dereference(OdRxValue(OdDgElementId()), IOdRxReferenceType::kForRead).isNull());
  // A value that is no element id gives null without an error, the same answer as for a null id.
  EXPECT_TRUE(ref->dereference(OdRxValue(1.0), IOdRxReferenceType::kForRead).isNull());
  // Must stay last, because the line cannot be opened after this. Its id still exists, but
  // dereferencing it gives null.
  db->eraseElement(line->elementId());
  EXPECT_TRUE(ref->dereference(OdRxValue(line->elementId()), IOdRxReferenceType::kForRead).isNull());
}
