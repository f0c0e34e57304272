/*
 * Checks the run-time class registry: which classes the dictionary holds, what parent each has,
 * what a descriptor creates and how objects answer queries for a class. The fixture keeps the
 * module started during a test, because the classes are registered while it runs. Small helpers
 * look a class up by name, make its name printable and turn a thrown OdError into a code that can
 * be compared. The dictionary is shared state, so a test that takes a class out must register it
 * again before the module stops.
 */
#include <gtest/gtest.h>

#include <string>

#include "database/DgDatabase.h"
#include "database/DgDatabaseReactor.h"
#include "database/DgHostAppServices.h"
#include "database/DgSummaryInformation.h"
#include "elements/DgEditorServices.h"
#include "rsc/DgLineStyleResources.h"
#include "elements/DgElement.h"
#include "elements/DgElementReactor.h"
#include "models/DgModelReactor.h"
#include "module/DgModule.h"
#include "registry/DgRegistryClasses.h"
#include "record/DgBlock.h"
#include "ec/DgECClass.h"
#include "elements/DgSelectionSet.h"
#include "elements/DgSummaryInfo.h"
#include "OdAnsiString.h"
#include "OdError.h"
#include "OdRxDictionary.h"
#include "OdRxObjectImpl.h"
#include "geometry/DgLinearElements.h"
#include "variables/DgExpressionItems.h"

namespace
{
// Gives null for a name that is not registered. The smart pointer drops its reference on return,
// so the caller gets a borrowed pointer that relies on the class staying registered.
OdRxClass* byName(const char* name)
{
  OdRxObjectPtr found = odrxClassDictionary()->getAt(OdString(name));
  return found ? static_cast<OdRxClass*>(found.get()) : nullptr;
}

// A null class gives "(none)", so a missing parent shows up as a failed compare and not as a
// crash.
std::string nameOf(const OdRxClass* cls)
{
  return cls ? std::string(OdAnsiString(cls->name()).c_str()) : std::string("(none)");
}

// Runs f and gives the code of the OdError it throws, or eOk if it returns. Exceptions of other
// types pass through and fail the test.
OdResult codeOf(const std::function<void()>& f)
{
  try
  {
    f();
  }
  catch (const OdError& e)
  {
    return e.code();
  }
  return eOk;
}

class RegistryClasses : public ::testing::Test
{
protected:
  // Starts the module before the test body and stops it after, when the fixture object is
  // destroyed.
  OdDgModuleScope module;
};
} // namespace

TEST_F(RegistryClasses, EveryRowStandsInTheDictionaryUnderItsParent)
{
  struct Row
  {
    const char* name;
    const char* parent;
    bool creatable;
    // Stays -1 for rows that are not line-style resources; a value of 0 or more selects the
    // resource checks.
    int resourceKind = -1;
  };
  // The table is built by including the .def list with its macros set to produce rows:
  // DG_REG_CLASS(A, B) becomes {"A", "B", true}. The macros are undefined again right after. The
  // attribute set is added by hand behind the listed classes.
  const Row rows[] = {
#define DG_REG_ABSTRACT(Name, Parent) {#Name, #Parent, false},
#define DG_REG_CLASS(Name, Parent) {#Name, #Parent, true},
#define DG_REG_OWN_RESOURCE(Name, Parent, Kind) {#Name, #Parent, true, Kind},
#include "registry/DgRegistryClasses.def"
#undef DG_REG_OWN_RESOURCE
#undef DG_REG_CLASS
#undef DG_REG_ABSTRACT
    {"OdDgXAttributeSet", "OdRxObject", true},
  };
  // Ties the table to the module's own count, so that a class counted on one side and absent from
  // the other is noticed.
  EXPECT_EQ(static_cast<int>(sizeof rows / sizeof rows[0]), odDgDatabaseSideClassCount());
  for (const Row& r : rows)
  {
    OdRxClass* cls = byName(r.name);
    ASSERT_NE(cls, nullptr) << r.name;
    EXPECT_EQ(nameOf(cls->myParent()), std::string(r.parent)) << r.name;
    if (r.resourceKind >= 0)
    {
      // A line-style resource of its kind; an unknown one without bytes.
      OdRxObjectPtr made = cls->create();
      // A dynamic_cast asks for the real C++ type, apart from what the registry says about the
      // object.
      const auto* res = dynamic_cast<const OdDgLineStyleResource*>(made.get());
      ASSERT_NE(res, nullptr) << r.name;
      EXPECT_EQ(res->getKind(), r.resourceKind) << r.name;
      EXPECT_EQ(made->isA(), cls) << r.name;
      // One reference means that the smart pointer is the sole owner and the object goes away with
      // it.
      EXPECT_EQ(made->numRefs(), 1) << r.name;
      if (r.resourceKind == 0xFFFF)
        EXPECT_EQ(res->getDataSize(), 0) << r.name;
    }
    else if (r.creatable)
    {
      OdRxObjectPtr made = cls->create();
      ASSERT_TRUE(made.get()) << r.name;
      EXPECT_EQ(made->isA(), cls) << r.name;
      EXPECT_EQ(made->numRefs(), 1) << r.name;
    }
    else
      EXPECT_EQ(codeOf([cls] { cls->create(); }), eNotApplicable) << r.name;
  }
}

TEST_F(RegistryClasses, QueriesFollowTheRegisteredParents)
{
  OdRxObjectPtr op = OdDgArithmeticOperator::desc()->create();
  // queryX adds a reference to the object it returns. The raw pointer does not give it back by
  // itself, hence the release below; a null answer needs none.
  OdRxObject* asItem = op->queryX(OdDgExpressionItem::desc());
  EXPECT_EQ(asItem, op.get());
  asItem->release();
  // A variable holds an expression; it is none.
  OdRxObjectPtr variable = OdDgExpressionVariable::desc()->create();
  EXPECT_EQ(variable->queryX(OdDgExpressionItem::desc()), nullptr);

  OdRxObjectPtr rel = OdDgECRelationshipClass::desc()->create();
  OdSmartPtr<OdDgECClass> asClass = OdDgECClass::cast(rel.get());
  EXPECT_EQ(static_cast<OdRxObject*>(asClass.get()), rel.get());
  // One reference is held by rel and one by the smart pointer that cast returned.
  EXPECT_EQ(rel->numRefs(), 2);
  EXPECT_FALSE(OdDgECProperty::cast(rel.get()));
  OdRxObjectPtr arr = OdDgECArrayProperty::desc()->create();
  EXPECT_TRUE(OdDgECProperty::cast(arr.get()));
  EXPECT_FALSE(OdDgECStructProperty::cast(arr.get()));
}

// A set is made through its registered class: none before the module
// starts or after it stops.
TEST(RegistryClassesModule, TheXAttributeSetNeedsTheModulesClass)
{
  // The second round shows that stopping the module brings back the state before the start, and
  // that it can be started again.
  for (int round = 0; round < 2; ++round)
  {
    SCOPED_TRACE(round);
    try
    {
      OdDgXAttributeSet::createObject();
      ADD_FAILURE() << "made without the class";
    }
    catch (const OdError& e)
    {
      EXPECT_EQ(e.code(), eNotInitializedYet);
    }
    // Lives until the end of the loop body, so the next round begins without the class. The set is
    // declared after it and is therefore destroyed first, while the module is still running.
    OdDgModuleScope module;
    OdDgXAttributeSetPtr set = OdDgXAttributeSet::createObject();
    ASSERT_FALSE(set.isNull());
    EXPECT_EQ(set->isA(), OdDgXAttributeSet::desc());
    EXPECT_TRUE(set->entries().empty());
  }
}

TEST_F(RegistryClasses, TheXAttributeSetIsACountedSetOfEntries)
{
  OdDgXAttributeSetPtr set = OdDgXAttributeSet::createObject();
  set->setOwnerHandle(0x42);
  OdDgXAttributeEntry e;
  e.handlerId = 0x56FF0000;
  e.data = {1, 2, 3};
  // The same entry goes in twice. Both are kept, and the set gives them different ids, so equal
  // content does not merge.
  set->add(e);
  set->add(e);
  ASSERT_EQ(set->entries().size(), 2u);
  EXPECT_NE(set->entries()[0].xAttributeId, set->entries()[1].xAttributeId);
  OdDgRawXAttributeSet back;
  // The bytes are read back by the raw parser, which must find the same owner and the same number
  // of entries.
  const OdDgXAttributeBytes bytes = set->toBytes();
  ASSERT_TRUE(back.parse(bytes.data(), bytes.size()));
  EXPECT_EQ(back.ownerHandle(), 0x42u);
  EXPECT_EQ(back.entries().size(), 2u);
}

TEST_F(RegistryClasses, ContainerClassesRefuseASecondRegistrationAndASecondRemoval)
{
  OdRxClass* first = OdDgFile::desc();
  ASSERT_NE(first, nullptr);
  EXPECT_EQ(byName("OdDgFile"), first);
  EXPECT_EQ(first->myParent(), OdDgBaseBlock::desc());
  // The refused registration must leave the first class in place, which the next check confirms.
  EXPECT_EQ(codeOf([] { OdDgFile::rxInit(); }), eExtendedError);
  EXPECT_EQ(OdDgFile::desc(), first);
  // The removal takes the name out of the dictionary, and a second one finds nothing to remove and
  // throws.
  OdDgFile::rxUninit();
  EXPECT_EQ(byName("OdDgFile"), nullptr);
  EXPECT_EQ(codeOf([] { OdDgFile::rxUninit(); }), eNotInitializedYet);
  // Back, so the module's stop finds what it registered.
  OdDgFile::rxInit();
  EXPECT_NE(byName("OdDgFile"), nullptr);
}

// ---------------------------------------------------------------------------

namespace
{
// Adds no descriptor of its own, so its objects answer isA with the class of the reactor interface
// it derives from.
class ScaleReactor : public OdDgModelReactor
{
};
class DbReactor : public OdDgDatabaseReactor
{
};
} // namespace

TEST_F(RegistryClasses, ReactorAndSummaryClassesMakeNothingThroughTheirDescriptors)
{
  struct Row
  {
    OdRxClass* cls;
    const char* name;
    const char* parent;
  };
  const Row rows[] = {
    {OdDgDatabaseReactor::desc(), "OdDgDatabaseReactor", "OdRxObject"},
    {OdDgElementReactor::desc(), "OdDgElementReactor", "OdRxObject"},
    {OdDgModelReactor::desc(), "OdDgModelReactor", "OdDgElementReactor"},
    {odDgSummaryInformationClass(), "OdDgSummaryInformation", "OdRxObject"},
    {odDgDocumentSummaryInformationClass(), "OdDgDocumentSummaryInformation", "OdRxObject"},
    {OdDgPropertyValue::desc(), "OdDgPropertyValue", "OdRxObject"},
  };
  for (const Row& r : rows)
  {
    ASSERT_NE(r.cls, nullptr) << r.name;
    EXPECT_EQ(byName(r.name), r.cls) << r.name;
    EXPECT_EQ(nameOf(r.cls->myParent()), r.parent) << r.name;
    // The descriptors exist for lookups and queries; asking one of them to create an object
    // throws.
    EXPECT_EQ(codeOf([&r] { r.cls->create(); }), eNotApplicable) << r.name;
  }
}

TEST_F(RegistryClasses, AReactorAnswersForItsInterfaceChain)
{
  // kOdRxAttach takes over the reference the new object starts with and adds none. That is why the
  // count is exactly 2 after the query below; a further reference would keep the object alive for
  // good.
  OdSmartPtr<ScaleReactor> model(new OdRxObjectImpl<ScaleReactor>(), kOdRxAttach);
  EXPECT_EQ(model->isA(), OdDgModelReactor::desc());
  OdRxObject* asElementReactor = model->queryX(OdDgElementReactor::desc());
  EXPECT_EQ(asElementReactor, static_cast<OdRxObject*>(model.get()));
  EXPECT_EQ(model->numRefs(), 2);
  asElementReactor->release();
  EXPECT_EQ(model->queryX(OdDgDatabaseReactor::desc()), nullptr);

  // A reactor that lives as a static counts nothing, also through queries.
  OdStaticRxObject<DbReactor> db;
  // No release is needed here, as the count of a static object stays at 1 whatever is asked of it.
  OdRxObject* asDb = db.queryX(OdDgDatabaseReactor::desc());
  EXPECT_EQ(asDb, static_cast<OdRxObject*>(&db));
  EXPECT_EQ(db.numRefs(), 1);
  EXPECT_EQ(db.queryX(OdDgElementReactor::desc()), nullptr);
}

TEST_F(RegistryClasses, PropertyValueRegistrationIsRefusedTwiceEitherWay)
{
  OdRxClass* first = OdDgPropertyValue::desc();
  EXPECT_EQ(codeOf([] { OdDgPropertyValue::rxInit(); }), eExtendedError);
  EXPECT_EQ(OdDgPropertyValue::desc(), first);
  // Removed once, refused the second time, then registered again, so the class is present when the
  // fixture stops the module.
  OdDgPropertyValue::rxUninit();
  EXPECT_EQ(codeOf([] { OdDgPropertyValue::rxUninit(); }), eNotInitializedYet);
  OdDgPropertyValue::rxInit();
}

TEST_F(RegistryClasses, TheSelectionTrackerIsAnAbstractInterface)
{
  ASSERT_NE(OdEdDgSSetTracker::desc(), nullptr);
  EXPECT_EQ(byName("OdEdDgSSetTracker"), OdEdDgSSetTracker::desc());
  EXPECT_EQ(codeOf([] { OdEdDgSSetTracker::desc()->create(); }), eNotApplicable);
}

TEST_F(RegistryClasses, TheBaseBrepExtensionFeedsNoBuilder)
{
  ASSERT_NE(OdDgBrepBuilderInitialDataPE::desc(), nullptr);
  // The base extension can be created, unlike the two geometry classes further down, but its
  // method is a refusal.
  OdRxObjectPtr made = OdDgBrepBuilderInitialDataPE::desc()->create();
  ASSERT_TRUE(made.get());
  EXPECT_EQ(made->numRefs(), 1);
  auto* pe = static_cast<OdDgBrepBuilderInitialDataPE*>(made.get());
  // The created object is held by a temporary that lasts to the end of this statement; line keeps
  // its own reference from the cast.
  OdDgElementPtr line = OdDgElement::cast(OdDgLine3d::desc()->create().get());
  // A null element and a real line get the same answer, so the refusal does not depend on the
  // element.
  for (const OdDgElement* e : {static_cast<const OdDgElement*>(nullptr), static_cast<const OdDgElement*>(line.get())})
    EXPECT_EQ(codeOf([pe, e] { pe->getBrepBuilderInitialData(e, nullptr); }), eNotImplementedYet);
  for (OdRxClass* cls : {OdDgModelerGeometry::desc(), OdDgModelerGeometryCreator::desc()})
  {
    ASSERT_NE(cls, nullptr);
    EXPECT_EQ(cls->myParent(), OdRxObject::desc());
    EXPECT_EQ(codeOf([cls] { cls->create(); }), eNotApplicable);
  }
}

TEST_F(RegistryClasses, OneEditorObjectServesBothServiceNames)
{
  // Two registry names lead to one object. Its class chain runs from OdDgEditorImpl through
  // OdDgRxEventImpl and OdDgEditor to OdDgRxEvent, which is why casts to both interfaces succeed
  // on it.
  OdRxObjectPtr editor = odrxSysRegistry()->getAt(OdString("OdDgEditor"));
  OdRxObjectPtr events = odrxSysRegistry()->getAt(OdString("OdDgRxEvent"));
  ASSERT_TRUE(editor.get());
  EXPECT_EQ(editor.get(), events.get());
  EXPECT_EQ(editor->isA(), OdDgEditorImpl::desc());
  EXPECT_EQ(nameOf(OdDgEditorImpl::desc()->myParent()), "OdDgRxEventImpl");
  EXPECT_EQ(nameOf(OdDgRxEventImpl::desc()->myParent()), "OdDgEditor");
  EXPECT_EQ(nameOf(OdDgEditor::desc()->myParent()), "OdDgRxEvent");
  // The event service is found through it as before.
  OdDgRxEventPtr service = OdDgRxEvent::cast(editor.get());
  ASSERT_TRUE(service.get());
  EXPECT_TRUE(OdDgEditor::cast(events.get()));
  EXPECT_EQ(codeOf([] { OdDgEditor::desc()->create(); }), eNotApplicable);
}

TEST_F(RegistryClasses, TheSummaryObjectsOfADatabaseAnswerForTheirOwnClassOnly)
{
  OdDgHostAppServicesPtr services = odDgCreateHostAppServices();
  OdDgDatabasePtr db = services->createDatabase();
  const OdRxObject* summary = &db->summaryInfo();
  const OdRxObject* document = &db->documentSummaryInfo();
  const struct
  {
    const OdRxObject* object;
    OdRxClass* own;
    OdRxClass* other;
  } cases[] = {{summary, OdDgSummaryInformation::desc(), OdDgDocumentSummaryInformation::desc()},
               {document, OdDgDocumentSummaryInformation::desc(), OdDgSummaryInformation::desc()}};
  for (const auto& c : cases)
  {
    SCOPED_TRACE(nameOf(c.own));
    ASSERT_NE(c.own, nullptr);
    EXPECT_EQ(c.object->isA(), c.own);
    EXPECT_EQ(byName(nameOf(c.own).c_str()), c.own);
    // The references these queries would add are not released here, which is right because the
    // count of an object owned by the database stays at 1.
    EXPECT_EQ(c.object->queryX(c.own), c.object);
    EXPECT_EQ(c.object->queryX(OdRxObject::desc()), c.object);
    EXPECT_EQ(c.object->queryX(c.other), nullptr);
    EXPECT_EQ(c.object->queryX(OdDgPropertyValue::desc()), nullptr);
    // The database owns them: references taken count nothing.
    EXPECT_EQ(c.object->numRefs(), 1);
  }
  // The classes are refused a second registration and keep the first.
  const struct
  {
    // The functions are held as plain pointers so that one loop serves both classes. The casts in
    // the table pick the rxInit that takes no arguments.
    OdRxClass* (*desc)();
    void (*init)();
  } classes[] = {{&OdDgSummaryInformation::desc, static_cast<void (*)()>(&OdDgSummaryInformation::rxInit)},
                 {&OdDgDocumentSummaryInformation::desc,
                  static_cast<void (*)()>(&OdDgDocumentSummaryInformation::rxInit)}};
  for (const auto& c : classes)
  {
    OdRxClass* before = c.desc();
    EXPECT_EQ(codeOf(c.init), eExtendedError);
    EXPECT_EQ(c.desc(), before);
  }
  // A copy is an object of its own with the same properties.
  db->summaryInfo().setTitle(OdString(L"first"));
  // The title changes after the copy is made, so a copy that shared its properties would read
  // "second".
  OdDgSummaryInformation copy(db->summaryInfo());
  db->summaryInfo().setTitle(OdString(L"second"));
  EXPECT_EQ(copy.getTitle(), OdString(L"first"));
  EXPECT_EQ(copy.isA(), OdDgSummaryInformation::desc());
}
