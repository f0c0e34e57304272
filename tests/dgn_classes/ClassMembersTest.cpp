// What the classes of the database side answer for themselves: the custom
// flags they are registered with and what their drawables report of them,
// the classes the container, resource, iterator and service objects are
// tested by, the records the table bases start with, and what a
// collection hands on as its children.
#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <string>
#include <type_traits>
#include <vector>

#include "cloning/DgCloneFilers.h"
#include "database/DgDatabase.h"
#include "database/DgHostAppServices.h"
#include "elements/DgDictionary.h"
#include "elements/DgElement.h"
#include "levels/DgColorBookElement.h"
#include "levels/DgLevelClasses.h"
#include "module/DgModule.h"
#include "record/DgBlock.h"
#include "record/DgChunk.h"
#include "record/DgElementChunk.h"
#include "rsc/DgLineStyleResources.h"
#include "storage/DgElementIterator.h"
#include "storage/DgIdMapping.h"
#include "storage/Dgn8FileController.h"
#include "tables/DgTableRecord.h"
#include "tables/DgTables.h"
#include "OdAnsiString.h"
#include "OdDbBaseHostAppServices.h"
#include "OdGiDrawable.h"
#include "OdRxDictionary.h"
#include "OdRxIterator.h"
#include "OdRxObjectImpl.h"

namespace
{
class DgClassMembers : public ::testing::Test
{
protected:
  OdDgModuleScope module;
};

OdRxClass* byName(const char* name)
{
  OdRxObjectPtr found = odrxClassDictionary()->getAt(OdString(name));
  return found ? static_cast<OdRxClass*>(found.get()) : nullptr;
}

std::string nameOf(const OdRxClass* cls)
{
  return cls ? std::string(OdAnsiString(cls->name()).c_str()) : std::string("(none)");
}
} // namespace

TEST_F(DgClassMembers, ClassesCarryTheirCustomFlagsAndTheirDrawablesReportThem)
{
  // Drawn kinds are entities drawn with nesting (3), a shared cell
  // definition a compound one too (5); the database's own elements carry
  // nothing but the models and the reference attachment header.
  const struct
  {
    const char* name;
    OdUInt32 flags;
  } cases[] = {
    {"OdDgModel", 3},
    {"OdDgSheetModel", 3},
    {"OdDgReferenceAttachmentHeader", 3},
    {"OdDgSharedCellDefinition", 5},
    {"OdDgLine3d", 3},
    {"OdDgCellHeader2d", 3},
    {"OdDgText3d", 3},
    {"OdDgTable", 0},
    {"OdDgTableRecord", 0},
    {"OdDgLevelTable", 0},
    {"OdDgLevelTableRecord", 0},
    {"OdDgTextStyleTableRecord", 0},
    {"OdDgDimStyleTableRecord", 0},
    {"OdDgMaterialTable", 0},
    {"OdDgDictionary", 0},
    {"OdDgPrintStyleTableRecord", 0},
    {"OdDgDisplayStyleTableRecord", 0},
    {"OdDgModelTable", 0},
    {"OdDgPrototypeElementTable", 0},
    {"OdDgView", 0},
    {"OdDgViewGroup", 0},
    {"OdDgLevelMask", 0},
    {"OdDgColorTable", 0},
    {"OdDgWhiteMaterial", 0},
    {"OdDgDesignFileHeader", 0},
    {"OdDgReferenceOverride", 0},
    {"OdDgElementTemplate", 0},
    {"OdDgApplicationData", 0},
    {"OdDgInternalPlotStyle", 0},
  };
  for (const auto& c : cases)
  {
    SCOPED_TRACE(c.name);
    OdRxClass* cls = byName(c.name);
    ASSERT_NE(cls, nullptr);
    EXPECT_EQ(cls->customFlags(), c.flags);
    OdDgElementPtr e = OdDgElement::cast(cls->create().get());
    if (e.isNull())
      continue;     // an abstract base makes nothing
    // Drawable traits, as the vectorizer hands them: the element's own
    // answer through the sub-entity form, the class's flags added through
    // the drawable's.
    OdGiDummyDrawableTraits traits;
    OdGiSubEntityTraits* sub = &traits;
    const OdUInt32 own = e->setAttributes(sub);
    const OdGiDrawable& drawable = *e;
    EXPECT_EQ(drawable.setAttributes(static_cast<OdGiDrawableTraits*>(&traits)), own | c.flags);
  }
}

namespace
{
// Whether the class has the second registration form, the one taking an
// application-name-change function.
template <class T, class = void>
struct HasSecondForm : std::false_type
{
};
template <class T>
struct HasSecondForm<T, decltype(T::rxInit(AppNameChangeFuncPtr()))> : std::true_type
{
};
} // namespace

TEST(DgClassForms, ElementClassesRegisterInTheFirstFormOnly)
{
  // Classes that enter the element type table as they register.
  EXPECT_FALSE(HasSecondForm<OdDgLevelTable>::value);
  EXPECT_FALSE(HasSecondForm<OdDgLevelTableRecord>::value);
  EXPECT_FALSE(HasSecondForm<OdDgTable>::value);
  EXPECT_FALSE(HasSecondForm<OdDgModel>::value);
  EXPECT_FALSE(HasSecondForm<OdDgModelTable>::value);
  EXPECT_FALSE(HasSecondForm<OdDgPrototypeElementTable>::value);
  EXPECT_FALSE(HasSecondForm<OdDgProxyElement>::value);
  // The element base and the other classes have both.
  EXPECT_TRUE(HasSecondForm<OdDgElement>::value);
  EXPECT_TRUE(HasSecondForm<OdDgFile>::value);
  EXPECT_TRUE(HasSecondForm<OdDgLineCodeResource>::value);
  // An element class outside the type table.
  EXPECT_TRUE(HasSecondForm<OdDgInternalPlotStyle>::value);
}

TEST_F(DgClassMembers, KitBasesAreRunTimeClassesTheLibraryBuildsOn)
{
  ASSERT_NE(OdRxIterator::desc(), nullptr);
  ASSERT_NE(OdDbBaseHostAppServices::desc(), nullptr);
  EXPECT_EQ(nameOf(OdRxIterator::desc()), "OdRxIterator");
  EXPECT_EQ(nameOf(OdDbBaseHostAppServices::desc()), "OdDbBaseHostAppServices");
  EXPECT_EQ(OdDgDictionaryIterator::desc()->myParent(), OdRxIterator::desc());
  EXPECT_EQ(OdDgHostAppServices::desc()->myParent(), OdDbBaseHostAppServices::desc());

  OdDgHostAppServicesPtr services = odDgCreateHostAppServices();
  EXPECT_TRUE(services->isKindOf(OdDgHostAppServices::desc()));
  EXPECT_TRUE(services->isKindOf(OdDbBaseHostAppServices::desc()));
}

TEST_F(DgClassMembers, ContainerResourceAndIteratorObjectsAnswerTheirClasses)
{
  std::vector<OdDgElementId> ids;
  OdDgDictionaryPtr dictionary = OdDgDictionary::createObject();
  const struct
  {
    const char* what;
    OdRxObjectPtr object;
    OdRxClass* cls;
    OdRxClass* base;
  } cases[] = {
    {"element chunk", OdDgElementChunk::create(OdString("$1")), OdDgElementChunk::desc(), OdDgChunk::desc()},
    {"zip chunk", OdDgZipChunk::create(OdString("^AH"), 0), OdDgZipChunk::desc(), OdDgBaseChunk::desc()},
    {"model block", OdRxObjectImpl<OdDgModelBlock>::createObject(), OdDgModelBlock::desc(), OdDgBlock::desc()},
    {"element block", OdRxObjectImpl<OdDgElementBlock>::createObject(), OdDgElementBlock::desc(),
     OdDgBaseBlock::desc()},
    {"X-attribute block", OdRxObjectImpl<OdDgXAttributeBlock>::createObject(), OdDgXAttributeBlock::desc(),
     OdDgBlock::desc()},
    {"line code", OdDgLineStyleResource::createByKind(OdDgLineStyleResource::kLineCode),
     OdDgLineCodeResource::desc(), OdDgLineStyleResource::desc()},
    {"line point", OdDgLineStyleResource::createByKind(OdDgLineStyleResource::kLinePoint),
     OdDgLinePointResource::desc(), OdDgLineStyleResource::desc()},
    {"point symbol", OdDgLineStyleResource::createByKind(OdDgLineStyleResource::kPointSymbol),
     OdDgPointSymbolResource::desc(), OdDgLineStyleResource::desc()},
    {"compound", OdDgLineStyleResource::createByKind(OdDgLineStyleResource::kCompound),
     OdDgCompoundLineStyleResource::desc(), OdDgLineStyleResource::desc()},
    {"unknown resource", OdDgLineStyleUnknownResource::createWithKind(7), OdDgLineStyleUnknownResource::desc(),
     OdDgLineStyleResource::desc()},
    {"element iterator", odDgCreateElementIterator(&ids), nullptr, OdDgElementIterator::desc()},
    {"dictionary iterator", dictionary->createDictionaryIterator(), OdDgDictionaryIterator::desc(),
     OdRxIterator::desc()},
  };
  for (const auto& c : cases)
  {
    SCOPED_TRACE(c.what);
    ASSERT_TRUE(c.object.get());
    ASSERT_NE(c.base, nullptr);
    if (c.cls)
    {
      EXPECT_EQ(c.object->isA(), c.cls);
    }
    EXPECT_TRUE(c.object->isKindOf(c.base));
    // Asking for the base answers the object itself.
    OdRxObject* asBase = c.object->queryX(c.base);
    EXPECT_EQ(asBase, c.object.get());
    if (asBase)
      asBase->release();
  }
}

TEST_F(DgClassMembers, TheRasterReferenceResolverIsMadeThroughItsClassWithBothCountsAtOne)
{
  OdRxClass* cls = byName("Dgn8LoadResolverRasterReference");
  ASSERT_EQ(cls, Dgn8LoadResolverRasterReference::desc());
  ASSERT_NE(cls, nullptr);
  EXPECT_EQ(cls->myParent(), OdDgn8LoadResolver::desc());
  OdRxObjectPtr made = cls->create();
  auto* resolver = dynamic_cast<Dgn8LoadResolverRasterReference*>(made.get());
  ASSERT_NE(resolver, nullptr);
  EXPECT_EQ(made->isA(), cls);
  EXPECT_TRUE(made->isKindOf(OdDgn8LoadResolver::desc()));
  // The wrapper's count lives; the one of the resolver's own base stays 1.
  EXPECT_EQ(made->numRefs(), 1);
  EXPECT_EQ(static_cast<OdRxObjectImpl<OdDgn8LoadResolver>*>(resolver)->OdRxObjectImpl<OdDgn8LoadResolver>::numRefs(),
            1);
  EXPECT_EQ(resolver->attachment(), nullptr);
  resolver->resolve();
}

TEST_F(DgClassMembers, TheTableBasesBuiltByTheirConstructorsHoldTableAndRecordHeads)
{
  // Their classes make nothing; their constructors still build a table
  // (type 96, complex) and a table record (type 95).
  EXPECT_TRUE(OdDgTable::desc()->create().isNull());
  EXPECT_TRUE(OdDgTableRecord::desc()->create().isNull());
  const struct
  {
    const char* what;
    OdDgElementPtr element;
    OdUInt32 type;
    bool complex;
  } cases[] = {
    {"table", OdRxObjectImpl<OdDgTable>::createObject(), 96, true},
    {"table record", OdRxObjectImpl<OdDgTableRecord>::createObject(), 95, false},
  };
  for (const auto& c : cases)
  {
    SCOPED_TRACE(c.what);
    ASSERT_FALSE(c.element.isNull());
    EXPECT_EQ(c.element->isComplex(), c.complex);
    EXPECT_TRUE(c.element->isNewElement());
    OdDgByteArray bytes;
    c.element->writeRecord(bytes);
    ASSERT_GE(bytes.size(), 36u);
    OdDgRecordKey key;
    key.read(bytes.data(), bytes.size(), 0);
    EXPECT_EQ(static_cast<OdUInt32>(key.header.type), c.type);
  }
}

TEST_F(DgClassMembers, ACollectionHandsOnItsLiveMembersAsChildrenAndToAClone)
{
  OdDgHostAppServicesPtr services = odDgCreateHostAppServices();
  OdDgDatabasePtr db = services->createDatabase();
  OdDgNonDBROCollectionPtr books = db->getColorBookTable();
  ASSERT_FALSE(books.isNull());
  std::vector<OdDgElementId> added;
  for (int i = 0; i < 3; ++i)
  {
    OdDgElementPtr book = OdDgColorBook::createObject();
    books->add(book.get());
    added.push_back(book->elementId());
  }
  ASSERT_EQ(added[1].openObject()->erase(), eOk);
  std::vector<OdDgElementId> live;
  for (const OdDgElementId& id : books->members())
    if (!id.isErased())
      live.push_back(id);
  ASSERT_FALSE(std::find(live.begin(), live.end(), added[0]) == live.end());
  ASSERT_TRUE(std::find(live.begin(), live.end(), added[1]) == live.end());

  // Through the element's child iterator, as any walk over children goes.
  const OdDgElement& asElement = *books;
  std::vector<OdDgElementId> children;
  OdDgElementIteratorPtr it = asElement.newChildIterator();
  ASSERT_FALSE(it.isNull());
  for (; !it->done(); it->step())
    children.push_back(it->item());
  EXPECT_EQ(children, live);
  std::vector<OdDgElementId> backwards;
  for (it = asElement.newChildIterator(false); !it->done(); it->step(false))
    backwards.push_back(it->item());
  std::reverse(backwards.begin(), backwards.end());
  EXPECT_EQ(backwards, live);

  // A clone's filer hears every live member, in order, and no erased one.
  OdDgIdMappingPtr mapping = OdDgIdMapping::createObject(11);
  OdDgWblockCloneFilerPtr filer = OdDgWblockCloneFilerImpl::createObject(mapping.get());
  asElement.collectReferences(filer.get());
  const std::set<OdDgElementId> members(books->members().begin(), books->members().end());
  std::vector<OdDgElementId> reported;
  for (const OdDgElementId& id : filer->queue())
    if (members.count(id))
      reported.push_back(id);
  EXPECT_EQ(reported, live);
}
