// The cells a dimension draws with, named by element-id dependency
// linkages (application id 10003, the role in the application value): what
// a save writes for the options, what stays, and what a read gives back.
#include <gtest/gtest.h>

#include <map>
#include <vector>

#include "database/DgDatabase.h"
#include "database/DgHostAppServices.h"
#include "dimensions/DgDimension.h"
#include "dimensions/DgDimensionFamily.h"
#include "geometry/DgLinearElements.h"
#include "linkages/DgDependencyKinds.h"
#include "module/DgModule.h"

namespace
{
typedef OdSmartPtr<OdDgDepLinkageElementIdImpl> ElementIdsPtr;

struct Role
{
  OdUInt16 appId;
  OdUInt16 role;
  std::vector<OdUInt64> ids;
  OdUInt32 cloneMode;
};

std::vector<Role> roles(const OdDgElement& e)
{
  std::vector<Role> out;
  for (const OdDgLinkageBytes* raw : e.linkages().linkages(0x56D0))
  {
    ElementIdsPtr l =
      OdDgDepLinkageElementIdImpl::cast(OdDgAttributeLinkage::createFromRawData(raw->data(), raw->size()).get());
    if (l.isNull())
      continue;
    Role r{l->getAppId(), l->getAppValue(), {}, l->getBits8To9()};
    for (OdUInt32 i = 0; i < l->getCount(); ++i)
      r.ids.push_back(l->getItemAt(i));
    out.push_back(r);
  }
  return out;
}

// Role -> first id of the cell dependencies.
std::map<OdUInt16, OdUInt64> cellRoles(const OdDgElement& e)
{
  std::map<OdUInt16, OdUInt64> out;
  for (const Role& r : roles(e))
    if (r.appId == 10003 && !r.ids.empty() && !out.count(r.role))
      out[r.role] = r.ids[0];
  return out;
}

OdDgLinkageBytes dependency(OdUInt16 appId, OdUInt16 role, const std::vector<OdUInt64>& ids)
{
  ElementIdsPtr l = OdDgDepLinkageElementIdImpl::createObject();
  l->setAppId(appId);
  l->setAppValue(role);
  for (OdUInt64 id : ids)
    l->append(id);
  OdDgLinkageBytes data;
  l->getData(data);
  return data;
}

class DimensionCellDependencies : public ::testing::Test
{
protected:
  OdDgModuleScope module;
  OdDgHostAppServicesPtr services = odDgCreateHostAppServices();
  OdDgDatabasePtr db = services->createDatabase();

  OdSmartPtr<OdDgDimension> dimension()
  {
    OdSmartPtr<OdDgDimension> d = OdDgDimension::cast(OdDgDimSizeArrow::desc()->create().get());
    d->set3dFlag(false);
    d->setScaleFactor(1.0);
    for (int i = 0; i < 2; ++i)
    {
      OdDgDimPoint p;
      p.setPoint(OdGePoint3d(10.0 * i, 0, 0));
      d->appendPoint(p);
    }
    return d;
  }

  OdDgElementId cell(OdUInt64 handle)
  {
    OdSmartPtr<OdDgLine3d> l = OdDgLine3d::createObject();
    return db->addElement(l.get(), handle);
  }

  // A new element of the dimension's class reading what `d` writes.
  static OdSmartPtr<OdDgDimension> reread(const OdDgDimension& d)
  {
    OdDgByteArray bytes;
    d.writeRecord(bytes);
    OdDgRecordKey key;
    key.read(bytes.data(), bytes.size(), 0);
    OdSmartPtr<OdDgDimension> back = OdDgDimension::cast(OdDgDimSizeArrow::desc()->create().get());
    back->readRecord(key, bytes.data(), static_cast<OdUInt32>(bytes.size()));
    return back;
  }
};
} // namespace

TEST_F(DimensionCellDependencies, ASaveNamesEachCellOfTheOptionsAndKeepsLinkagesThatAgree)
{
  const OdDgElementId proxy = cell(0x43);
  OdSmartPtr<OdDgDimension> d = dimension();
  db->addElement(d.get(), 0x50);
  d->setOpenMode(kDgForWrite);

  OdSmartPtr<OdDgDimOptionTerminators> t = OdDgDimOption::createObject(OdDgDimOption::kTerminators);
  t->setTerminatorStyle(0, 2); // arrow: cell
  t->setCellHandle(0, 0x41);
  t->setTerminatorStyle(2, 1); // origin: symbol, whose slot is no cell
  t->setCellHandle(2, 0x99);
  d->setOption(t.get());
  OdSmartPtr<OdDgDimOptionPrefixSuffixSymbol> prefix = OdDgDimOption::createObject(OdDgDimOption::kPrefixSymbol);
  prefix->setCellHandle(0x42);
  d->setOption(prefix.get());
  ASSERT_TRUE(OdDgDimension::setProxyCell(d.get(), proxy, OdGeMatrix3d()));
  d->prepareForSave();

  EXPECT_EQ(cellRoles(*d), (std::map<OdUInt16, OdUInt64>{{1, 0x41}, {5, 0x42}, {7, 0x43}}));
  // The proxy cell's is made with clone setting 3, the others as any new
  // dependency is.
  const OdUInt32 plain = OdDgDepLinkageElementIdImpl::createObject()->getBits8To9();
  for (const Role& r : roles(*d))
    EXPECT_EQ(r.cloneMode, r.role == 7 ? 3u : plain) << r.role;

  // Nothing changed: the linkages stay byte for byte.
  std::vector<OdDgLinkageBytes> before;
  for (const OdDgLinkageBytes* raw : d->linkages().linkages(0x56D0))
    before.push_back(*raw);
  d->prepareForSave();
  std::vector<OdDgLinkageBytes> after;
  for (const OdDgLinkageBytes* raw : d->linkages().linkages(0x56D0))
    after.push_back(*raw);
  EXPECT_EQ(after, before);

  // A terminator that is no cell any more loses its linkage; another cell
  // replaces the id in place.
  t->setTerminatorStyle(0, 0);
  prefix->setCellHandle(0x44);
  d->prepareForSave();
  EXPECT_EQ(cellRoles(*d), (std::map<OdUInt16, OdUInt64>{{5, 0x44}, {7, 0x43}}));
  // The option gone, its linkage goes.
  d->deleteOption(OdDgDimOption::kProxyCell);
  d->prepareForSave();
  EXPECT_EQ(cellRoles(*d), (std::map<OdUInt16, OdUInt64>{{5, 0x44}}));
}

TEST_F(DimensionCellDependencies, AReadDimensionTakesTheCellsAndFindsItsProxyCellOnceInTheDatabase)
{
  const OdDgElementId proxy = cell(0x63);
  OdSmartPtr<OdDgDimension> d = dimension();
  d->prepareForSave();
  // Roles as a file gives them: the first linkage of a role counts; other
  // applications, unknown roles and empty linkages say nothing.
  const std::vector<OdDgLinkageBytes> stored = {
    dependency(10004, 1, {0x70}), dependency(10003, 9, {0x71}), dependency(10003, 2, {}),
    dependency(10003, 2, {0x61, 0x72}), dependency(10003, 6, {0x62}), dependency(10003, 6, {0x73}),
    dependency(10003, 7, {0x63}),
  };
  for (const OdDgLinkageBytes& l : stored)
    ASSERT_EQ(d->addRawLinkage(0x56D0, l.data(), l.size()), eOk);

  OdSmartPtr<OdDgDimension> back = reread(*d);
  OdSmartPtr<OdDgDimOptionTerminators> t = OdDgDimOptionTerminators::cast(back->getOption(OdDgDimOption::kTerminators).get());
  ASSERT_FALSE(t.isNull());
  EXPECT_EQ(t->getCellHandle(1), 0x61u);
  EXPECT_EQ(t->getCellHandle(0), 0u);
  OdSmartPtr<OdDgDimOptionPrefixSuffixSymbol> suffix =
    OdDgDimOptionPrefixSuffixSymbol::cast(back->getOption(OdDgDimOption::kSuffixSymbol).get());
  ASSERT_FALSE(suffix.isNull());
  EXPECT_EQ(suffix->getSymbolKind(), static_cast<OdUInt32>(OdDgDimOptionPrefixSuffixSymbol::kCell));
  EXPECT_EQ(suffix->getCellHandle(), 0x62u);
  EXPECT_TRUE(back->getOption(OdDgDimOption::kPrefixSymbol).isNull());
  // Taking the cells in is no change of the options.
  EXPECT_EQ(back->optionChangeCount(), 0u);

  OdSmartPtr<OdDgDimOptionProxyCell> p = OdDgDimOptionProxyCell::cast(back->getOption(OdDgDimOption::kProxyCell).get());
  ASSERT_FALSE(p.isNull());
  // Outside a database the id cannot be looked up, and a save keeps the
  // handle as read.
  EXPECT_TRUE(p->getProxyCellId().isNull());
  // The save writes the first linkage of a role, the one that was read, so
  // the suffix role given twice keeps both linkages as they were.
  const auto dependencies = [](const OdDgDimension& e) {
    std::vector<OdDgLinkageBytes> out;
    for (const OdDgLinkageBytes* raw : e.linkages().linkages(0x56D0))
      if (raw->size() > 6 && (*raw)[4] == 0x13 && (*raw)[5] == 0x27 && (*raw)[6] == 6)
        out.push_back(*raw);
    return out;
  };
  const std::vector<OdDgLinkageBytes> asRead = dependencies(*back);
  ASSERT_EQ(asRead.size(), 2u);
  back->prepareForSave();
  EXPECT_EQ(dependencies(*back), asRead);
  EXPECT_EQ(cellRoles(*back).at(7), 0x63u);
  db->addElement(back.get(), 0x64);
  back->afterLoad();
  p = OdDgDimOptionProxyCell::cast(back->getOption(OdDgDimOption::kProxyCell).get());
  ASSERT_FALSE(p.isNull());
  EXPECT_EQ(p->getProxyCellId(), proxy);
  // The other applications' and roles' linkages are still there.
  std::size_t others = 0;
  for (const Role& r : roles(*back))
    others += (r.appId != 10003 || r.role == 9) ? 1 : 0;
  EXPECT_EQ(others, 2u);
}

TEST_F(DimensionCellDependencies, TranslatedIdsReachTheOptionsAndTheNextSaveKeepsThem)
{
  const OdDgElementId proxy = cell(0x43);
  const OdDgElementId copiedProxy = cell(0x45);
  OdSmartPtr<OdDgDimension> d = dimension();
  db->addElement(d.get(), 0x52);
  d->setOpenMode(kDgForWrite);
  OdSmartPtr<OdDgDimOptionTerminators> t = OdDgDimOption::createObject(OdDgDimOption::kTerminators);
  t->setTerminatorStyle(1, 3); // stroke: scaled cell
  t->setCellHandle(1, 0x41);
  d->setOption(t.get());
  ASSERT_TRUE(OdDgDimension::setProxyCell(d.get(), proxy, OdGeMatrix3d()));
  d->prepareForSave();
  ASSERT_EQ(cellRoles(*d), (std::map<OdUInt16, OdUInt64>{{2, 0x41}, {7, 0x43}}));

  // A copy's translation rewrites the handles in the linkages, as
  // translateDependencyReferences does, and tells the dimension.
  std::size_t n = 0;
  const std::vector<const OdDgLinkageBytes*> stored = d->linkages().linkages(0x56D0);
  std::vector<OdDgLinkageBytes> copies;
  for (const OdDgLinkageBytes* raw : stored)
    copies.push_back(*raw);
  for (const OdDgLinkageBytes& raw : copies)
  {
    ElementIdsPtr l = OdDgDepLinkageElementIdImpl::cast(OdDgAttributeLinkage::createFromRawData(raw.data(), raw.size()).get());
    if (!l.isNull() && l->getCount())
    {
      l->setAt(0, l->getItemAt(0) == 0x41 ? 0x51 : 0x45);
      ASSERT_EQ(d->replaceRawLinkage(0x56D0, n, odDgLinkageStoredForm(*l)), eOk);
    }
    ++n;
  }
  // An info setting not yet written: the translation reaches only the
  // dependency linkages, so the caches stay as they are and keep it.
  d->kindRecordForChange().setInfoFlagA1(true);
  d->dependencyReferencesTranslated();
  EXPECT_TRUE(d->kindRecord().getInfoFlagA1());
  EXPECT_TRUE(d->kindRecord().linkageFlag(0));
  OdSmartPtr<OdDgDimOptionTerminators> now = OdDgDimOptionTerminators::cast(d->getOption(OdDgDimOption::kTerminators).get());
  ASSERT_FALSE(now.isNull());
  // A terminator change refreshes the dimension without counting as a
  // modification of its own; the save below shows it was taken.
  EXPECT_EQ(now->getCellHandle(1), 0x51u);
  OdSmartPtr<OdDgDimOptionProxyCell> p = OdDgDimOptionProxyCell::cast(d->getOption(OdDgDimOption::kProxyCell).get());
  ASSERT_FALSE(p.isNull());
  EXPECT_EQ(p->getProxyCellId(), copiedProxy);

  // The save keeps the translated cells, and a read takes them again.
  d->prepareForSave();
  EXPECT_EQ(cellRoles(*d), (std::map<OdUInt16, OdUInt64>{{2, 0x51}, {7, 0x45}}));
  OdSmartPtr<OdDgDimension> back = reread(*d);
  OdSmartPtr<OdDgDimOptionTerminators> read =
    OdDgDimOptionTerminators::cast(back->getOption(OdDgDimOption::kTerminators).get());
  ASSERT_FALSE(read.isNull());
  EXPECT_EQ(read->getCellHandle(1), 0x51u);
  EXPECT_EQ(back->optionChangeCount(), 0u);
}

TEST_F(DimensionCellDependencies, TheFifthTerminatorsCellIsNamedByRoleEight)
{
  const OdDgElementId fifth = cell(0x81);
  const OdDgElementId other = cell(0x82);
  OdSmartPtr<OdDgDimension> d = dimension();
  d->prepareForSave();
  const OdDgLinkageBytes stored = dependency(10003, 8, {0x81});
  ASSERT_EQ(d->addRawLinkage(0x56D0, stored.data(), stored.size()), eOk);

  // Read outside a database the handle is kept; once in one the id is
  // found, and taking it is no change of the options.
  OdSmartPtr<OdDgDimension> back = reread(*d);
  OdSmartPtr<OdDgDimOptionTerminators> t = OdDgDimOptionTerminators::cast(back->getOption(OdDgDimOption::kTerminators).get());
  ASSERT_FALSE(t.isNull());
  EXPECT_TRUE(t->getExtraTerminatorCell().isNull());
  back->prepareForSave();
  EXPECT_EQ(cellRoles(*back).at(8), 0x81u);
  // A copy made before the id is known keeps naming the cell.
  OdSmartPtr<OdDgDimension> copy = OdDgDimension::cast(OdDgDimSizeArrow::desc()->create().get());
  copy->copyRecordFrom(*back);
  copy->prepareForSave();
  EXPECT_EQ(cellRoles(*copy).at(8), 0x81u);
  db->addElement(back.get(), 0x83);
  back->afterLoad();
  t = OdDgDimOptionTerminators::cast(back->getOption(OdDgDimOption::kTerminators).get());
  ASSERT_FALSE(t.isNull());
  EXPECT_EQ(t->getExtraTerminatorCell(), fifth);
  EXPECT_EQ(back->optionChangeCount(), 0u);

  // The cell as read stays named while its type says nothing else; a cell
  // type with another cell replaces it; a symbol type takes it away.
  back->setOpenMode(kDgForWrite);
  back->prepareForSave();
  EXPECT_EQ(cellRoles(*back).at(8), 0x81u);
  struct Step
  {
    OdInt32 type;
    OdDgElementId cell;
    OdUInt64 named; // 0: no role-8 linkage
  };
  const Step steps[] = {{2, other, 0x82}, {3, other, 0x82}, {1, other, 0}, {0, other, 0}};
  for (const Step& s : steps)
  {
    SCOPED_TRACE(s.type);
    t->setExtraTerminatorType(s.type);
    t->setExtraTerminatorCell(s.cell);
    back->prepareForSave();
    const std::map<OdUInt16, OdUInt64> named = cellRoles(*back);
    if (s.named)
      EXPECT_EQ(named.at(8), s.named);
    else
      EXPECT_EQ(named.count(8), 0u);
  }

  // A new fifth cell terminator gets a linkage of its own.
  OdSmartPtr<OdDgDimension> fresh = dimension();
  db->addElement(fresh.get(), 0x84);
  fresh->setOpenMode(kDgForWrite);
  OdSmartPtr<OdDgDimOptionTerminators> mine = OdDgDimOption::createObject(OdDgDimOption::kTerminators);
  mine->setExtraTerminatorType(2);
  mine->setExtraTerminatorCell(fifth);
  fresh->setOption(mine.get());
  fresh->prepareForSave();
  EXPECT_EQ(cellRoles(*fresh), (std::map<OdUInt16, OdUInt64>{{8, 0x81}}));
}
