/*
 * Checks the registry that maps a class name and schema name to an index, the class table whose
 * order gives those indexes, and the factories that ask the registry which class to make. The
 * registry is filled while an OdDgModuleScope lives and is empty outside it, so several tests look
 * on both sides of such a scope. The table and its property definitions can be read without the
 * module. The indexes and totals are pinned as numbers, so adding, removing or moving a table row
 * means updating them here.
 */
#include <gtest/gtest.h>

#include <string>

#include "elements/DgECInstance.h"
#include "elements/DgECInstanceForms.h"
#include "module/DgModule.h"
#include "OdAnsiString.h"

namespace
{
std::string narrow(const OdString& s)
{
  return std::string(OdAnsiString(s).c_str());
}

// One lookup and its expected answer; an index of -1 means that the pair must not be found.
struct IndexCase
{
  const char* className;
  const char* schemaName;
  int index;
};

// Indexes of the registry order; the schemas files carry under a maker's
// word are found under any one word.
const IndexCase kIndexes[] = {
  {"AlwaysExpand", "EditorCustomAttributes", 0},
  {"UseBooleanInExpressions", "EditorCustomAttributes", 30},
  {"Comment", "Acme_Common_Classes", 31},
  {"DgnElementFillColor", "Acme_Common_Classes", 36},
  {"AnyClass", "Acme_Standard_Classes", 37},
  {"AllowDuplicateLocalizedValues", "Acme_Standard_CustomAttributes", 41},
  {"PresentationFilterMetadata", "Other_Standard_CustomAttributes", 111},
  {"ForceAbstract", "ECv3ConversionAttributes", 112},
  {"MDB_Attributes", "iip_mdb_customAttributes", 122},
  {"RDL_Attributes", "rdl_customAttributes", 123},
  {"UseSIUnitSystemDefaults", "SIUnitSystemDefaults", 124},
  {"Unit_Attributes", "Unit_Attributes", 132},
  {"UseUSCustomaryUnitSystemDefaults", "USCustomaryUnitSystemDefaults", 136},
  {"IsDgnPlatformDeliveredSchema", "DgnCustomAttributes", 137},
  {"IsDwgAttributeDefinitionsSchema", "DgnCustomAttributes", 156},
  // Both names make the key, compared exactly.
  {"category", "EditorCustomAttributes", -1},
  {"Category", "DgnCustomAttributes", -1},
  {"Category", "editorcustomattributes", -1},
  {"Comment", "Two_Words_Common_Classes", -1},
  {"Comment", "_Common_Classes", -1},
  // The full name, and the name without a first word.
  {"Comment", "Bentley_Common_Classes", 31},
  {"AnyClass", "Bentley_Standard_Classes", 37},
  {"DateTimeInfo", "Bentley_Standard_CustomAttributes", 93},
  {"Comment", "Common_Classes", 31},
  // The first word of the other schemas is part of their name.
  {"Unit_Attributes", "Acme_Attributes", -1},
  {"RDL_Attributes", "x_customAttributes", -1},
  {"Comment", "Classes", -1},
  {"", "", -1},
};
} // namespace

TEST(ECStandardClassRegistry, IndexesFollowTheClassTableWhileTheModuleRuns)
{
  // The checks before the scope need a stopped module, so a module left running by an earlier test
  // in the same process would fail here.
  ASSERT_FALSE(odDgIsInitialized());
  // Empty before the module starts: nothing is found.
  EXPECT_EQ(odDgStandardECClassRegistrySize(), 0u);
  EXPECT_EQ(odDgFindStandardECClassIndex(OdString("AlwaysExpand"), OdString("EditorCustomAttributes")), -1);
  {
    // The scope starts the module and stops it at the closing brace. The checks after the block
    // rely on that end to find the registry empty again.
    OdDgModuleScope module;
    // The size is one more than the last index, 156, because indexes run from 0 without gaps.
    EXPECT_EQ(odDgStandardECClassRegistrySize(), 157u);
    for (const IndexCase& c : kIndexes)
      EXPECT_EQ(odDgFindStandardECClassIndex(OdString(c.className), OdString(c.schemaName)), c.index)
        << c.className << " " << c.schemaName;
    // Every row of the class table has its own position as its index.
    const std::vector<OdDgECStandardClass>& all = odDgStandardECClasses();
    ASSERT_EQ(all.size(), 157u);
    // This also shows that no two rows share a key: a repeated pair would answer with one index
    // for both rows, and one of them would miss its own position.
    for (std::size_t i = 0; i < all.size(); ++i)
      EXPECT_EQ(odDgFindStandardECClassIndex(OdString(all[i].className), OdString(all[i].schema->name)),
                static_cast<int>(i))
        << all[i].className;
    // Registering again keeps the first indexes.
    odDgRegisterStandardECClasses();
    // A pair that is already present adds no entry. The size stays 157 and the last class keeps
    // 156, so indexes obtained earlier remain valid.
    odDgRegisterStandardECClass(OdString("AlwaysExpand"), OdString("EditorCustomAttributes"));
    EXPECT_EQ(odDgStandardECClassRegistrySize(), 157u);
    EXPECT_EQ(odDgFindStandardECClassIndex(OdString("IsDwgAttributeDefinitionsSchema"), OdString("DgnCustomAttributes")),
              156);
    // The key is the class name, one space and the schema name, in that order.
    EXPECT_EQ(narrow(odDgStandardECClassKey(OdString("AlwaysExpand"), OdString("EditorCustomAttributes"))),
              "AlwaysExpand EditorCustomAttributes");
  }
  EXPECT_EQ(odDgStandardECClassRegistrySize(), 0u);
  EXPECT_EQ(odDgFindStandardECClassIndex(OdString("Comment"), OdString("Acme_Common_Classes")), -1);
  // A second start fills it again from index 0.
  OdDgModuleScope again;
  // The scope named again lasts to the end of the test, so both lookups run against the refilled
  // registry.
  EXPECT_EQ(odDgFindStandardECClassIndex(OdString("AlwaysExpand"), OdString("EditorCustomAttributes")), 0);
  EXPECT_EQ(odDgFindStandardECClassIndex(OdString("Comment"), OdString("Acme_Common_Classes")), 31);
}

// No module is started here: the table, its definitions and the lookup that returns a table row
// work without the registry. Only the lookups by index depend on a running module.
TEST(ECStandardClassRegistry, TheClassTableHoldsItsPropertyDefinitions)
{
  const std::vector<OdDgECStandardClass>& all = odDgStandardECClasses();
  // The running totals catch a definition lost or added anywhere in the table, while the cases
  // further down pin single entries.
  std::size_t properties = 0, without = 0, editor = 0, editorClasses = 0, commonAndStandard = 0;
  for (std::size_t i = 0; i < all.size(); ++i)
  {
    const std::vector<OdDgECPropertyDefinition>& defs = odDgStandardECClassDefinitions(static_cast<int>(i));
    properties += defs.size();
    without += defs.empty() ? 1 : 0;
    // Rows 0 to 30 are the EditorCustomAttributes classes, from AlwaysExpand to
    // UseBooleanInExpressions.
    if (i <= 30)
    {
      editor += defs.size();
      editorClasses += defs.empty() ? 0 : 1;
    }
    // Rows 31 to 40 run from Comment up to the row before AllowDuplicateLocalizedValues, which is
    // at 41.
    if (i >= 31 && i <= 40)
      commonAndStandard += defs.size();
    for (const OdDgECPropertyDefinition& d : defs)
    {
      // For a struct, a leading '*' in the schema name stands for a maker's word. The check below
      // puts "Acme" in its place, so "*_Common_Classes" would be looked up as
      // "Acme_Common_Classes"; other names are used as they are.
      EXPECT_FALSE(d.name.isEmpty()) << all[i].className;
      // A struct names a class of the table; nothing else names one.
      if (d.type == OdDgECPropertyDefinition::kStruct)
        EXPECT_NE(odDgFindStandardECClass(d.structSchema.getAt(0) == OdChar('*') ? OdString("Acme") + d.structSchema.mid(1)
                                                                     : d.structSchema,
                                          d.structClass),
                  nullptr)
          << all[i].className << "." << narrow(d.name);
      else
        EXPECT_TRUE(d.structClass.isEmpty()) << all[i].className << "." << narrow(d.name);
    }
  }
  EXPECT_EQ(properties, 367u);
  // 42 of the 157 classes have no properties, which leaves 115 that do. An empty definition list
  // is therefore a normal answer for a valid index.
  EXPECT_EQ(without, 42u);
  EXPECT_EQ(editor, 44u);
  // 20 of the 31 editor classes share the 44 definitions; the other 11 have none.
  EXPECT_EQ(editorClasses, 20u);
  EXPECT_EQ(commonAndStandard, 35u);
  // An index just outside either end gives an empty list, the same answer as for a class without
  // properties, so a caller cannot tell the two apart by the list alone.
  EXPECT_TRUE(odDgStandardECClassDefinitions(-1).empty());
  EXPECT_TRUE(odDgStandardECClassDefinitions(157).empty());

  // Here cls is the row in the class table and at is the position in that row's definition list,
  // so the cases pin the order of the definitions as well as their content.
  struct DefinitionCase
  {
    int cls;
    std::size_t at;
    const char* name;
    int type;
    bool array;
    const char* structClass;
  };
  const DefinitionCase cases[] = {
    {0, 0, "ArrayMembers", OdDgECPropertyDefinition::kBoolean, false, ""},
    {6, 0, "Min", OdDgECPropertyDefinition::kLong, false, ""},
    {17, 2, "If", OdDgECPropertyDefinition::kString, false, ""},
    {27, 1, "ValueMap", OdDgECPropertyDefinition::kStruct, true, "ValueMap"},
    {35, 6, "GradientKeyColors", OdDgECPropertyDefinition::kStruct, true, "GradientKeyColor"},
    {99, 5, "Indexes", OdDgECPropertyDefinition::kStruct, true, "ECDbIndex"},
  };
  for (const DefinitionCase& c : cases)
  {
    const std::vector<OdDgECPropertyDefinition>& defs = odDgStandardECClassDefinitions(c.cls);
    // This must be a fatal check, because the next line indexes the list without a bounds check of
    // its own.
    ASSERT_GT(defs.size(), c.at) << all[static_cast<std::size_t>(c.cls)].className;
    const OdDgECPropertyDefinition& d = defs[c.at];
    EXPECT_EQ(narrow(d.name), c.name);
    EXPECT_EQ(d.type, c.type) << c.name;
    EXPECT_EQ(d.isArray, c.array) << c.name;
    EXPECT_EQ(narrow(d.structClass), c.structClass) << c.name;
  }
}

TEST(ECStandardClassRegistry, KeyBuildersGiveTheReferenceEachClassIsBuiltWith)
{
  // The module has to run for the factory below to make standard classes; without it the cast to
  // the standard store would fail.
  OdDgModuleScope module;
  struct BuilderCase
  {
    // Pointer to the builder function that makes the reference of one class.
    OdDgECClassReference (*make)();
    const char* className;
    const char* schemaName;
    const char* version;
    const char* prefix;
    int index;
  };
  const BuilderCase cases[] = {
    {&odDgMakeAlwaysExpandClassReference, "AlwaysExpand", "EditorCustomAttributes", "1.3", "beca", 0},
    {&odDgMakeCommentClassReference, "Comment", "Bentley_Common_Classes", "1.1", "bcc", 31},
    {&odDgMakeAnyClassClassReference, "AnyClass", "Bentley_Standard_Classes", "1.1", "bsm", 37},
    {&odDgMakeDateTimeInfoClassReference, "DateTimeInfo", "Bentley_Standard_CustomAttributes", "1.13", "bsca", 93},
    {&odDgMakeUnit_AttributesClassReference, "Unit_Attributes", "Unit_Attributes", "1.0", "units_attribs", 132},
    {&odDgMakeIsDwgAttributeDefinitionsSchemaClassReference, "IsDwgAttributeDefinitionsSchema", "DgnCustomAttributes",
     "01.00", "dgnca", 156},
  };
  for (const BuilderCase& c : cases)
  {
    const OdDgECClassReference ref = c.make();
    EXPECT_EQ(narrow(ref.getClassName()), c.className);
    EXPECT_EQ(narrow(ref.schemaName()), c.schemaName);
    EXPECT_EQ(narrow(ref.version()), c.version);
    EXPECT_EQ(narrow(ref.prefix()), c.prefix);
    // Each class's own reference is the one its instances carry.
    std::shared_ptr<OdDgECClassInstance> made =
      odDgCreateECClassInstance(ref.schemaName(), ref.version(), ref.getClassName());
    // The factory call above passes no prefix, so the prefix found here comes from the class
    // itself.
    EXPECT_EQ(narrow(made->getSchemaPrefix()), c.prefix);
    EXPECT_EQ(narrow(made->getSchemaVersion()), c.version);
    EXPECT_TRUE(dynamic_cast<OdDgECDefaultClassInstanceImpl*>(made.get())) << c.className;
    // A copy must have the same run-time class as its source, not fall back to the generic one.
    EXPECT_EQ(made->createCopy()->isA(), made->isA()) << c.className;
    // The registry finds a class by the pair alone: another version or
    // prefix finds the same index.
    const OdDgECClassReference other(ref.getClassName(), ref.schemaName(), OdString("09.99"), OdString("zz"));
    // The reference differs from the built one in version and prefix only, and neither takes part
    // in the key.
    EXPECT_EQ(odDgFindStandardECClass(other), c.index) << c.className;
  }
  // The pair differs from a registered one only in the case of its first letter, and a correct
  // version and prefix do not make up for that.
  EXPECT_EQ(odDgFindStandardECClass(OdDgECClassReference(OdString("category"), OdString("EditorCustomAttributes"),
                                                          OdString("1.3"), OdString("beca"))),
            -1);
}

// The bind factory asks the registry: while the module is not started it
// knows no standard class, and every instance it makes is generic.
TEST(ECStandardClassRegistry, TheFactoryMakesStandardClassesOnlyWhileTheRegistryHoldsThem)
{
  ASSERT_FALSE(odDgIsInitialized());
  // The two references differ in class name alone, so any difference in what the factory makes of
  // them comes from the registry.
  const OdDgECClassReference rgb(OdString("RgbColor"), OdString("Acme_Common_Classes"), OdString("1.1"),
                                 OdString("bcc"));
  const OdDgECClassReference unknown(OdString("NotAStandardClass"), OdString("Acme_Common_Classes"),
                                     OdString("1.1"), OdString("bcc"));
  // Holds plain values taken from an instance, so the helpers below can let the instance go before
  // the caller compares.
  struct Made
  {
    bool standard;
    std::string className;
  };
  auto make = [](const OdDgECClassReference& r, bool bind) {
    OdDgECClassInstancePtr i = odDgCreateECClassInstance(r, nullptr, bind);
    EXPECT_TRUE(i);
    // EXPECT_TRUE does not leave the lambda on failure, so the null case still needs an answer of
    // its own.
    return i ? Made{i->isStandardClass(), narrow(i->getClassName())} : Made{false, std::string()};
  };
  // The maker by names (instances read from X-attributes, nested structs)
  // asks the same registry.
  auto makeByNames = [](const OdDgECClassReference& r) {
    // This overload takes no bind flag: the registry alone decides between a standard and a
    // generic instance.
    std::shared_ptr<OdDgECClassInstance> i =
      odDgCreateECClassInstance(r.getSchemaName(), r.getVersion(), r.getClassName());
    EXPECT_TRUE(i);
    return i ? Made{i->isStandardClass(), narrow(i->getClassName())} : Made{false, std::string()};
  };
  EXPECT_FALSE(makeByNames(rgb).standard);
  // The generic instance still carries the class name it was asked for, so the name alone does not
  // show which kind was made.
  EXPECT_EQ(makeByNames(rgb).className, "RgbColor");
  Made before = make(rgb, true);
  EXPECT_FALSE(before.standard);
  EXPECT_EQ(before.className, "RgbColor");
  {
    OdDgModuleScope module;
    Made during = make(rgb, true);
    EXPECT_TRUE(during.standard);
    EXPECT_EQ(during.className, "RgbColor");
    // The index the registry gives names the class made.
    ASSERT_EQ(odDgFindStandardECClass(rgb), 32);
    // The two steps the bind factory stands for, done by hand: find the index, here 32, then make
    // the class at that index under the given schema name and version.
    OdDgECClassInstancePtr byIndex =
      odDgCreateStandardECClassInstance(odDgFindStandardECClass(rgb), rgb.getSchemaName(), rgb.getVersion());
    ASSERT_TRUE(byIndex);
    EXPECT_EQ(narrow(byIndex->getClassName()), "RgbColor");
    // Valid indexes are 0 to 156. One past the end and the -1 of a failed lookup both give null,
    // not a generic instance, so a caller that skips the range check must test the result.
    EXPECT_FALSE(odDgCreateStandardECClassInstance(157, rgb.getSchemaName(), rgb.getVersion()));
    EXPECT_FALSE(odDgCreateStandardECClassInstance(-1, rgb.getSchemaName(), rgb.getVersion()));
    // Without the bind flag, or for a class the registry lacks: generic.
    EXPECT_FALSE(make(rgb, false).standard);
    EXPECT_FALSE(make(unknown, true).standard);
    const Made byNames = makeByNames(rgb);
    EXPECT_TRUE(byNames.standard);
    EXPECT_EQ(byNames.className, "RgbColor");
    EXPECT_FALSE(makeByNames(unknown).standard);
  }
  // With the scope closed the same reference gives a generic instance again, through either
  // factory.
  EXPECT_FALSE(make(rgb, true).standard);
  EXPECT_FALSE(makeByNames(rgb).standard);
}
