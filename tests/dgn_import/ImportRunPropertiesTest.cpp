// The importer's property dictionary: its 32 names in order with their
// kinds and defaults, what a put takes and refuses, and that importers
// share no values.
#include <gtest/gtest.h>

#include <functional>
#include <vector>

#include "OdDbDatabase.h"
#include "OdDbHostAppServicesObject.h"
#include "OdError.h"
#include "OdVariant.h"
#include "database/DgDatabase.h"
#include "database/DgHostAppServices.h"
#include "importer/DgnImporter.h"
#include "importer/DgnProperties.h"
#include "lineweights/OdDgnImportLineWeightsMap.h"
#include "module/DgModule.h"

using namespace TD_DGN_IMPORT;

namespace
{
// Wraps a plain variant in the reference-counted object a property put takes. In calls such as
// putAt(name, box(v).get()) the temporary smart pointer lives until the end of the full
// expression, so the raw pointer stays valid for the whole call.
OdRxObjectPtr box(const OdVariant& v)
{
  return OdRxObjectPtr(OdRxVariant::createObject(v));
}

// Turns a thrown OdError into its code, so a table row can state the expected outcome as one
// value, with eOk meaning that nothing was thrown. An exception of another type is not caught here
// and fails the test through the framework.
OdResult codeOf(const std::function<void()>& fn)
{
  try
  {
    fn();
  }
  catch (const OdError& e)
  {
    return e.code();
  }
  return eOk;
}

// One property as a fresh importer offers it: its kind (a variant type, or
// kRxObjectPtr for an object or no object) and, for variants, its value.
struct Expected
{
  const char* name;
  OdVariant::Type type;
  // Left as a default variant for kRxObjectPtr rows, because the check for those rows never reads
  // it.
  OdVariant value;
};

// The cast picks the OdInt8 form of the variant; a bare int would give a wider kind, and sameValue
// compares kinds first. A default such as 255 goes through the same narrowing, so it is compared
// as one byte and not as the number 255.
OdVariant byte(int v)
{
  return OdVariant(static_cast<OdInt8>(v));
}

// The row order is part of the expectation, since the first test walks the dictionary and this
// table in step. A property that is added, removed or moved needs the same change here. The table
// is built on the first call and shared afterwards.
const std::vector<Expected>& expectedProperties()
{
  static const std::vector<Expected> table = {
      {"DgnPath", OdVariant::kString, OdVariant(OdString())},
      {"DgnDatabase", OdVariant::kRxObjectPtr, OdVariant()},
      {"Database", OdVariant::kRxObjectPtr, OdVariant()},
      {"Services", OdVariant::kRxObjectPtr, OdVariant()},
      {"DgnServices", OdVariant::kRxObjectPtr, OdVariant()},
      {"ImportActiveModelToModelSpace", OdVariant::kBool, OdVariant(true)},
      {"ImportPaperSpaceModels", OdVariant::kBool, OdVariant(true)},
      {"XRefImportMode", OdVariant::kInt8, byte(2)},
      {"ExplodeTextNodes", OdVariant::kBool, OdVariant(false)},
      {"ImportDgTextsAsDbMTexts", OdVariant::kBool, OdVariant(false)},
      {"RecomputeDimensionsAfterImport", OdVariant::kBool, OdVariant(false)},
      {"MS_SYMBRSRC", OdVariant::kStringArray, OdVariant(OdStringArray())},
      {"DontImportInvisibleElements", OdVariant::kBool, OdVariant(false)},
      {"ImportViewIndex", OdVariant::kInt8, byte(255)},
      {"3dEllipseImportMode", OdVariant::kInt8, byte(0)},
      {"2dEllipseImportMode", OdVariant::kInt8, byte(0)},
      {"3dShapeImportMode", OdVariant::kInt8, byte(1)},
      {"3dObjectImportMode", OdVariant::kInt8, byte(0)},
      {"2dShapeImportMode", OdVariant::kInt8, byte(0)},
      {"3dClosedBSplineCurveImportMode", OdVariant::kInt8, byte(1)},
      {"2dClosedBSplineCurveImportMode", OdVariant::kInt8, byte(0)},
      {"shxFontsPath", OdVariant::kString, OdVariant(OdString())},
      {"dgnFastFont", OdVariant::kString, OdVariant(OdString("CHAR_FAST_FONT"))},
      {"BreakDimensionAssociation", OdVariant::kBool, OdVariant(false)},
      {"LineStyleImporter", OdVariant::kRxObjectPtr, OdVariant()},
      {"LineWeightsMap", OdVariant::kRxObjectPtr, OdVariant()},
      {"ConvertDgnColorIndicesToTrueColors", OdVariant::kBool, OdVariant(false)},
      {"ConvertEmptyDataFieldsToSpaces", OdVariant::kBool, OdVariant(true)},
      {"EraseUnusedResources", OdVariant::kBool, OdVariant(false)},
      {"CropXRefExtraClipByExtents", OdVariant::kBool, OdVariant(true)},
      {"EnableDgnFileMTLoading", OdVariant::kBool, OdVariant(true)},
      {"ShowNewXRefLevels", OdVariant::kBool, OdVariant(false)},
  };
  return table;
}

// The kind is compared before the value, so a bool true and a byte 1 are different. Kinds without
// a case of their own, object pointers among them, come out as unequal, and callers have to
// compare those by identity.
bool sameValue(const OdVariant& a, const OdVariant& b)
{
  if (a.varType() != b.varType())
    return false;
  switch (a.varType())
  {
  case OdVariant::kString: return a.getString() == b.getString();
  case OdVariant::kBool: return a.getBool() == b.getBool();
  case OdVariant::kInt8: return a.getInt8() == b.getInt8();
  case OdVariant::kStringArray: return a.getStringArray().size() == b.getStringArray().size();
  default: return false;
  }
}
} // namespace

TEST(ImportRunProperties, AFreshImporterOffersThe32NamesInOrderWithTheirKindsAndDefaults)
{
  DgnImporterPtr importer = DgnImporter::createObject();
  OdRxDictionaryPtr props = importer->properties();
  const std::vector<Expected>& expected = expectedProperties();
  // Stops the test on a wrong count, because after that each row would be matched with the wrong
  // name.
  ASSERT_EQ(props->numEntries(), expected.size());
  size_t i = 0;
  for (OdRxDictionaryIteratorPtr it = props->newIterator(); !it->done(); it->next(), ++i)
  {
    // Guards the index below in case the iterator yields more entries than numEntries reported.
    ASSERT_LT(i, expected.size());
    const Expected& e = expected[i];
    SCOPED_TRACE(e.name);
    EXPECT_EQ(it->getKey(), OdString(e.name));
    // The value is fetched by name and not from the iterator, so the same pass also shows that
    // lookup and iteration agree on the names.
    OdRxObjectPtr value = props->getAt(OdString(e.name));
    if (e.type == OdVariant::kRxObjectPtr)
    {
      // Holds for a null value and for an object that is not a boxed variant, which is how the
      // weight table passes here while being non-null.
      EXPECT_TRUE(OdRxVariant::cast(value.get()).isNull());
      continue;
    }
    OdRxVariantPtr v = OdRxVariant::cast(value.get());
    ASSERT_FALSE(v.isNull());
    EXPECT_TRUE(sameValue(*v, e.value));
  }
  // Catches an iterator that ends early: the loop alone would pass if it stopped after, say, 20 of
  // the 32 entries.
  EXPECT_EQ(i, expected.size());
  // The weight table is a real map with the default weights.
  OdDgnImportLineWeightsMapPtr weights =
      OdDgnImportLineWeightsMap::cast(props->getAt(OdString("LineWeightsMap")).get());
  ASSERT_FALSE(weights.isNull());
  EXPECT_EQ(weights->getLineWeight(1), getDefaultLineWeight(1));
  // A name outside the table is no property.
  EXPECT_FALSE(props->has(OdString("PdfPath")));
}

TEST(ImportRunProperties, PutsTakeTheirOwnKindAndRefuseOthers)
{
  // Declared first and therefore destroyed last, after the DGN services and database created below
  // it.
  OdDgModuleScope module;
  OdDgHostAppServicesPtr dgnServices = odDgCreateHostAppServices();
  OdDgDatabasePtr dgnDb = dgnServices->createDatabase();
  OdDbDatabasePtr db = OdDbDatabase::createObject();
  // The services object is created over the address of this local, so the local has to be declared
  // before it and outlive it.
  OdDbHostAppServices dbServices;
  OdDbHostAppServicesObjectPtr services = OdDbHostAppServicesObject::create(&dbServices);

  // Taken from a constructed error, so the rows compare against the code that class really
  // carries. The kind decides and not the number: an OdInt32 of 3 is refused for a byte property
  // although 3 would fit in one.
  const OdResult kWrongVariant = OdError_InvalidVariantType().code();
  // One put on one property. Rows with an error leave the last field as an empty variant, since it
  // is read only for rows that expect eOk.
  struct Case
  {
    const char* what;
    const char* name;
    OdRxObjectPtr value;
    OdResult error;    // eOk: stored
    OdVariant stored;  // for a stored variant: what get gives back
  } cases[] = {
      {"an integer into a bool", "ExplodeTextNodes", box(byte(1)), kWrongVariant, OdVariant()},
      {"a string into a bool", "EraseUnusedResources", box(OdVariant(OdString("yes"))), kWrongVariant,
       OdVariant()},
      {"a bool into a byte stores 1", "XRefImportMode", box(OdVariant(true)), eOk, byte(1)},
      {"a bool into a byte stores 0", "ImportViewIndex", box(OdVariant(false)), eOk, byte(0)},
      {"a byte into a byte", "3dObjectImportMode", box(byte(1)), eOk, byte(1)},
      {"a wider integer into a byte", "XRefImportMode", box(OdVariant(OdInt32(3))), kWrongVariant,
       OdVariant()},
      {"a string", "DgnPath", box(OdVariant(OdString("plan.dgn"))), eOk, OdVariant(OdString("plan.dgn"))},
      {"a bool into a string", "shxFontsPath", box(OdVariant(true)), kWrongVariant, OdVariant()},
      {"a string array", "MS_SYMBRSRC", box(OdVariant(OdStringArray{OdString("a.rsc"), OdString("b.rsc")})), eOk,
       OdVariant(OdStringArray{OdString("a.rsc"), OdString("b.rsc")})},
      {"a string into a string array", "MS_SYMBRSRC", box(OdVariant(OdString("a.rsc"))), kWrongVariant,
       OdVariant()},
      {"anything into the line-style importer", "LineStyleImporter", box(OdVariant(true)), eNotImplementedYet,
       OdVariant()},
      {"an object into the weight table", "LineWeightsMap", OdRxObjectPtr(db.get()), eNotImplementedYet,
       OdVariant()},
      {"a drawing database into the DGN database", "DgnDatabase", OdRxObjectPtr(db.get()), eNotThatKindOfClass,
       OdVariant()},
      {"a DGN database into the drawing database", "Database", OdRxObjectPtr(dgnDb.get()), eNotThatKindOfClass,
       OdVariant()},
      {"a drawing database into the services", "Services", OdRxObjectPtr(db.get()), eNotThatKindOfClass,
       OdVariant()},
      {"services into the DGN services", "DgnServices", OdRxObjectPtr(services.get()), eNotThatKindOfClass,
       OdVariant()},
      {"a bool box into an object", "Database", box(OdVariant(true)), eNotThatKindOfClass, OdVariant()},
  };
  for (const Case& c : cases)
  {
    SCOPED_TRACE(c.what);
    // A fresh importer per row keeps a stored value from reaching the next row; XRefImportMode and
    // MS_SYMBRSRC both appear in an accepted and in a refused row.
    DgnImporterPtr importer = DgnImporter::createObject();
    OdRxDictionaryPtr props = importer->properties();
    // Read before the put, as a refused put is judged by comparing the property with this earlier
    // value.
    OdRxObjectPtr before = props->getAt(OdString(c.name));
    EXPECT_EQ(codeOf([&] { props->putAt(OdString(c.name), c.value.get()); }), c.error);
    OdRxObjectPtr after = props->getAt(OdString(c.name));
    if (c.error != eOk)
    {
      // A refused put leaves the value as it was.
      OdRxVariantPtr b = OdRxVariant::cast(before.get()), a = OdRxVariant::cast(after.get());
      // Boxed variants are compared by content, while object properties, null ones included, must
      // give back the very same pointer.
      if (!b.isNull() && !a.isNull())
        EXPECT_TRUE(sameValue(*a, *b));
      else
        EXPECT_EQ(after.get(), before.get());
      continue;
    }
    OdRxVariantPtr v = OdRxVariant::cast(after.get());
    ASSERT_FALSE(v.isNull());
    // Checks the stored kind as well as the value: true put into XRefImportMode has to come back
    // as the byte 1, and a bool true would fail.
    EXPECT_TRUE(sameValue(*v, c.stored));
  }

  // Objects of the right class are held, and no value clears them.
  DgnImporterPtr importer = DgnImporter::createObject();
  OdRxDictionaryPtr props = importer->properties();
  // Raw pointers are enough here, because the smart pointers declared above keep the four objects
  // alive to the end of the test.
  const struct
  {
    const char* name;
    OdRxObject* object;
  } objects[] = {{"Database", db.get()},
                 {"DgnDatabase", dgnDb.get()},
                 {"Services", services.get()},
                 {"DgnServices", dgnServices.get()}};
  for (const auto& o : objects)
  {
    SCOPED_TRACE(o.name);
    props->putAt(OdString(o.name), o.object);
    EXPECT_EQ(props->getAt(OdString(o.name)).get(), o.object);
    // A null object is how an object property is emptied; the read after it must give null and not
    // the object put just before.
    props->putAt(OdString(o.name), nullptr);
    EXPECT_TRUE(props->getAt(OdString(o.name)).isNull());
  }
}

TEST(ImportRunProperties, TwoImportersShareNoValuesAndTheWeightTableChangesThroughItself)
{
  // Both importers exist before the first put, so storage shared between them would show up in the
  // second one.
  DgnImporterPtr first = DgnImporter::createObject(), second = DgnImporter::createObject();
  first->properties()->putAt(OdString("DgnPath"), box(OdVariant(OdString("one.dgn"))).get());
  first->properties()->putAt(OdString("ExplodeTextNodes"), box(OdVariant(true)).get());
  EXPECT_EQ(OdRxVariant::cast(second->properties()->getAt(OdString("DgnPath")).get())->getString(), OdString());
  // The record is the typed view of the same values: a put through the dictionary must be visible
  // there, and only in the importer it was made on.
  EXPECT_FALSE(second->propertyRecord().explodeTextNodes);
  EXPECT_TRUE(first->propertyRecord().explodeTextNodes);
  EXPECT_EQ(first->propertyRecord().dgnPath, OdString("one.dgn"));

  OdDgnImportLineWeightsMapPtr weights =
      OdDgnImportLineWeightsMap::cast(first->properties()->getAt(OdString("LineWeightsMap")).get());
  ASSERT_FALSE(weights.isNull());
  // Picks a weight that is sure to differ from the default: 60 if the default for index 5 is 50,
  // and 50 otherwise. With an equal value the checks below would pass without any change having
  // been made.
  const OdInt32 changed = getDefaultLineWeight(5) == 50 ? 60 : 50;
  weights->setLineWeight(5, changed);
  OdDgnImportLineWeightsMapPtr again =
      OdDgnImportLineWeightsMap::cast(first->properties()->getAt(OdString("LineWeightsMap")).get());
  // The property is fetched a second time, so this fails if getAt hands out a separate copy of the
  // table instead of the importer's own.
  EXPECT_EQ(again->getLineWeight(5), changed);
  // The weight each imported element gets follows the table changed
  // through the property, and only in its own importer.
  EXPECT_EQ(first->getLineWeight(5), changed);
  EXPECT_EQ(second->getLineWeight(5), getDefaultLineWeight(5));
  OdDgnImportLineWeightsMapPtr other =
      OdDgnImportLineWeightsMap::cast(second->properties()->getAt(OdString("LineWeightsMap")).get());
  EXPECT_NE(other.get(), again.get());
  EXPECT_EQ(other->getLineWeight(5), getDefaultLineWeight(5));
}
