#include <gtest/gtest.h>

#include <set>

#include "remapping/DgCloneRemap.h"
#include "database/DgDatabase.h"
#include "storage/DgIdMapping.h"
#include "module/DgModule.h"
#include "../dgn_testkit/ElementFixtures.h"
#include "geometry/DgLinearElements.h"

using namespace dgel;

namespace
{
// The data of a dependency linkage after its header.
std::vector<OdUInt8> dependency(OdUInt16 option, OdUInt16 type, std::vector<OdUInt64> handles, OdUInt16 count,
                                std::size_t rootSize)
{
  std::vector<OdUInt8> d(8 + handles.size() * rootSize, 0);
  putU16(d, 0, 10003);
  putU16(d, 4, static_cast<OdUInt16>((option << 8) | (type << 10)));
  putU16(d, 6, count);
  for (std::size_t i = 0; i < handles.size(); ++i)
    putI64(d, 8 + i * rootSize, static_cast<OdInt64>(handles[i]));
  return d;
}

class ReferenceTranslation : public ::testing::Test
{
protected:
  OdDgModuleScope module;
  OdDgHostAppServicesPtr services = odDgCreateHostAppServices();
  OdDgDatabasePtr source = services->createDatabase();
  OdDgDatabasePtr target = services->createDatabase();

  OdDgElementId add(OdDgDatabase* db, OdUInt64 handle)
  {
    OdDgElementPtr e = OdDgElement::cast(OdDgLine2d::desc()->create().get());
    return db->addElement(e.get(), handle);
  }
  static std::vector<OdUInt64> handlesOf(const OdDgLinkageBytes& b, std::size_t rootSize)
  {
    std::vector<OdUInt64> out;
    for (std::size_t at = 12; at + 8 <= b.size(); at += rootSize)
      out.push_back(static_cast<OdUInt64>(getI64(b, at)));
    return out;
  }
};
} // namespace

TEST_F(ReferenceTranslation, HandlesAreCollectedAndMappedAndOptionZeroLinkagesDropped)
{
  const OdDgElementId a = add(source.get(), 0x100), b = add(source.get(), 0x101), c = add(source.get(), 0x102);
  // An element read from a record, so that its linkages are written back.
  const std::vector<OdUInt8> head = graphicRecord(3, 108, 108, 0x200);
  OdDgElementPtr owner = OdDgElement::cast(OdDgLine2d::desc()->create().get());
  {
    OdDgRecordKey key;
    key.read(head.data(), head.size(), 0);
    owner->readRecord(key, head.data(), static_cast<OdUInt32>(head.size()));
  }
  source->addElement(owner.get(), 0x200);
  const struct
  {
    std::vector<OdUInt8> data;
  } linkages[] = {
      {dependency(1, 0, {0x100, 0x101, 0x999}, 3, 8)},  // ids; one the database does not know
      {dependency(0, 0, {0x101}, 1, 8)},                // option 0: dropped from a clone
      {dependency(2, 1, {0x102}, 1, 16)},               // ids with values
      {dependency(1, 0, {0x100}, 200, 8)},              // a count its bytes cannot hold
  };
  for (const auto& l : linkages)
    ASSERT_EQ(owner->addRawLinkage(0x56D0, l.data.data(), l.data.size()), eOk);
  const OdUInt8 other[6] = {1, 0, 0, 1, 0, 0};
  ASSERT_EQ(owner->addRawLinkage(0x56D4, other, sizeof other), eOk);

  std::multiset<OdUInt64> reported;
  owner->collectDependencyReferences([&](const OdDgElementId& id) { reported.insert(id.getHandle()); });
  EXPECT_EQ(reported, (std::multiset<OdUInt64>{0x100, 0x101, 0x102}));
  (void)a;
  (void)b;
  (void)c;

  OdSmartPtr<OdDgIdMapping> mapping = OdDgIdMapping::createObject(11);
  mapping->setOriginDatabase(source.get());
  mapping->setDestinationDatabase(target.get());
  mapping->assign(OdDgIdPair(source->getElementId(0x100), add(target.get(), 0x500), true));
  mapping->assign(OdDgIdPair(source->getElementId(0x102), add(target.get(), 0x502), true));

  const std::vector<const OdDgLinkageBytes*> before = owner->linkages().linkages(0x56D0);
  const OdDgLinkageBytes malformed = *before[3];
  ASSERT_TRUE(owner->translateDependencyReferences(*mapping));
  const std::vector<const OdDgLinkageBytes*> after = owner->linkages().linkages(0x56D0);
  ASSERT_EQ(after.size(), 3u);
  // Into another database an unmapped handle would name a stranger there:
  // it is cleared.
  EXPECT_EQ(handlesOf(*after[0], 8), (std::vector<OdUInt64>{0x500, 0, 0}));
  EXPECT_EQ(handlesOf(*after[1], 16), (std::vector<OdUInt64>{0x502}));
  EXPECT_EQ(*after[2], malformed);
  EXPECT_EQ(owner->linkages().count(0x56D4), 1u);
  // The rebuilt linkages reach the record.
  OdDgByteArray record;
  owner->writeRecord(record);
  OdDgElementPtr reread = OdDgElement::cast(OdDgLine2d::desc()->create().get());
  OdDgRecordKey key;
  key.read(record.data(), record.size(), 0);
  reread->readRecord(key, record.data(), static_cast<OdUInt32>(record.size()));
  ASSERT_EQ(reread->linkages().count(0x56D0), 3u);
  EXPECT_EQ(handlesOf(*reread->linkages().linkages(0x56D0)[0], 8), (std::vector<OdUInt64>{0x500, 0, 0}));

  // A translated element holds the destination's handles, which the
  // mapping (source to destination) cannot read: the clone pass translates
  // each clone once, and a second translation clears them.
  EXPECT_TRUE(owner->translateDependencyReferences(*mapping));
  EXPECT_EQ(handlesOf(*owner->linkages().linkages(0x56D0)[0], 8), (std::vector<OdUInt64>{0, 0, 0}));
}

TEST_F(ReferenceTranslation, NothingToTranslateLeavesTheRecordAlone)
{
  OdDgElementPtr plain = OdDgElement::cast(OdDgLine2d::desc()->create().get());
  source->addElement(plain.get(), 0x300);
  plain->setModified(false);
  OdSmartPtr<OdDgIdMapping> mapping = OdDgIdMapping::createObject(11);
  mapping->setOriginDatabase(source.get());
  EXPECT_FALSE(plain->translateDependencyReferences(*mapping));
  EXPECT_FALSE(plain->isModified());

  // Roots without clones and a mapping without origin change nothing.
  const std::vector<OdUInt8> d = dependency(1, 0, {0x300}, 1, 8);
  ASSERT_EQ(plain->addRawLinkage(0x56D0, d.data(), d.size()), eOk);
  const OdDgLinkageBytes stored = *plain->linkages().linkages(0x56D0)[0];
  EXPECT_FALSE(plain->translateDependencyReferences(*mapping));
  OdSmartPtr<OdDgIdMapping> noOrigin = OdDgIdMapping::createObject(11);
  EXPECT_FALSE(plain->translateDependencyReferences(*noOrigin));
  EXPECT_EQ(*plain->linkages().linkages(0x56D0)[0], stored);
}

TEST_F(ReferenceTranslation, FarRootsReportTheAttachmentNotTheRemoteElement)
{
  add(source.get(), 0x100);
  add(source.get(), 0x101);
  add(source.get(), 0x180);  // a reference attachment
  OdDgElementPtr owner = OdDgElement::cast(OdDgLine2d::desc()->create().get());
  source->addElement(owner.get(), 0x200);
  // Pairs of (element, attachment): a local root, then a root inside the
  // attachment, whose element handle belongs to the attached file.
  const std::vector<OdUInt8> d = dependency(1, 4, {0x100, 0, 0x101, 0x180}, 2, 8);
  ASSERT_EQ(owner->addRawLinkage(0x56D0, d.data(), d.size()), eOk);
  // A far linkage whose count its bytes cannot hold is left alone.
  const std::vector<OdUInt8> shortFar = dependency(1, 4, {0x100, 0, 0x101}, 2, 8);
  ASSERT_EQ(owner->addRawLinkage(0x56D0, shortFar.data(), shortFar.size()), eOk);

  std::multiset<OdUInt64> reported;
  owner->collectDependencyReferences([&](const OdDgElementId& id) { reported.insert(id.getHandle()); });
  EXPECT_EQ(reported, (std::multiset<OdUInt64>{0x100, 0x180}));

  OdSmartPtr<OdDgIdMapping> mapping = OdDgIdMapping::createObject(11);
  mapping->setOriginDatabase(source.get());
  mapping->setDestinationDatabase(target.get());
  mapping->assign(OdDgIdPair(source->getElementId(0x100), add(target.get(), 0x500), true));
  mapping->assign(OdDgIdPair(source->getElementId(0x180), add(target.get(), 0x580), true));
  // The remote element's handle is the attached file's: even a local
  // element of that handle with a clone does not change it.
  mapping->assign(OdDgIdPair(source->getElementId(0x101), add(target.get(), 0x501), true));
  const OdDgLinkageBytes malformed = *owner->linkages().linkages(0x56D0)[1];
  ASSERT_TRUE(owner->translateDependencyReferences(*mapping));
  const std::vector<const OdDgLinkageBytes*> after = owner->linkages().linkages(0x56D0);
  ASSERT_EQ(after.size(), 2u);
  // The local element and the attachment are mapped; the remote one stays.
  EXPECT_EQ(handlesOf(*after[0], 8), (std::vector<OdUInt64>{0x500, 0, 0x101, 0x580}));
  EXPECT_EQ(*after[1], malformed);
}

namespace
{
// Raw root bytes built field by field.
struct RootBytes
{
  std::vector<OdUInt8> b;
  RootBytes& u8(OdUInt8 v) { b.push_back(v); return *this; }
  RootBytes& u32(OdUInt32 v) { for (int i = 0; i < 4; ++i) b.push_back(static_cast<OdUInt8>(v >> (8 * i))); return *this; }
  RootBytes& u64(OdUInt64 v) { for (int i = 0; i < 8; ++i) b.push_back(static_cast<OdUInt8>(v >> (8 * i))); return *this; }
  RootBytes& zeros(std::size_t n) { b.insert(b.end(), n, 0); return *this; }
};

// An association record: kind, 7 small bytes, element, attachment, then
// the kind's 16 (20 for kind 13) bytes, whose first two handles are given.
RootBytes& assoc(RootBytes& r, OdUInt8 kind, OdUInt64 e, OdUInt64 a, OdUInt64 e2 = 0, OdUInt64 a2 = 0)
{
  r.u8(kind).zeros(7).u64(e).u64(a).u64(e2).u64(a2);
  if (kind == 13)
    r.zeros(4);
  return r;
}

std::vector<OdUInt8> dependencyOf(OdUInt16 type, OdUInt16 count, const RootBytes& roots)
{
  std::vector<OdUInt8> d(8, 0);
  putU16(d, 0, 10003);
  putU16(d, 4, static_cast<OdUInt16>((1 << 8) | (type << 10)));
  putU16(d, 6, count);
  d.insert(d.end(), roots.b.begin(), roots.b.end());
  return d;
}
} // namespace

TEST_F(ReferenceTranslation, EveryRootFormReportsAndMapsItsLocalHandles)
{
  for (OdUInt64 h : {0x100, 0x101, 0x102, 0x180, 0x181})
    add(source.get(), h);
  OdSmartPtr<OdDgIdMapping> mapping = OdDgIdMapping::createObject(11);
  mapping->setOriginDatabase(source.get());
  mapping->setDestinationDatabase(target.get());
  for (OdUInt64 h : {0x100, 0x101, 0x102, 0x180, 0x181})
    mapping->assign(OdDgIdPair(source->getElementId(h), add(target.get(), h + 0x400), true));

  RootBytes farV, path, points, pointsI, shortPath, emptyPath;
  farV.u64(0x100).u64(0x3FF0000000000000ull).u64(0).u64(0x101).u64(0).u64(0x180);
  path.u32(3).u32(0).u64(0).u64(0x102).u64(0x100).u64(0x101);
  emptyPath.u32(0).u32(0).u64(0);
  shortPath.u32(1000).u32(0).u64(0).u64(0x102);
  // A point on a local element, an intersection of a local element with one
  // in attachment 0x181, a surface point (44 bytes) on a remote element.
  assoc(points, 1, 0x100, 0);
  assoc(points, 2, 0x101, 0, 0x102, 0x181);
  assoc(points, 13, 0x100, 0x180);
  assoc(pointsI, 5, 0x102, 0).u32(7).u32(8);
  const struct
  {
    const char* name;
    std::vector<OdUInt8> data;
    std::multiset<OdUInt64> reported;
    std::vector<std::pair<std::size_t, OdUInt64>> after;  // (byte offset of a handle, its value)
  } cases[] = {
      {"far with values", dependencyOf(5, 2, farV), {0x100, 0x180},
       {{12, 0x500}, {28, 0}, {36, 0x101}, {52, 0x580}}},
      {"path", dependencyOf(6, 1, path), {0x102}, {{28, 0x502}, {36, 0x100}, {44, 0x101}}},
      {"empty path", dependencyOf(6, 1, emptyPath), {}, {}},
      {"path longer than its bytes", dependencyOf(6, 1, shortPath), {}, {{28, 0x102}}},
      {"association points", dependencyOf(2, 3, points), {0x100, 0x101, 0x181, 0x180},
       {{20, 0x500}, {28, 0}, {60, 0x501}, {68, 0}, {76, 0x102}, {84, 0x581}, {100, 0x100}, {108, 0x580}}},
      {"indexed association point", dependencyOf(3, 1, pointsI), {0x102}, {{20, 0x502}}},
      {"points beyond their bytes", dependencyOf(2, 4, points), {}, {{20, 0x100}}},
  };
  OdUInt64 handle = 0x200;
  for (const auto& c : cases)
  {
    SCOPED_TRACE(c.name);
    OdDgElementPtr owner = OdDgElement::cast(OdDgLine2d::desc()->create().get());
    source->addElement(owner.get(), handle++);
    ASSERT_EQ(owner->addRawLinkage(0x56D0, c.data.data(), c.data.size()), eOk);
    std::multiset<OdUInt64> reported;
    owner->collectDependencyReferences([&](const OdDgElementId& id) { reported.insert(id.getHandle()); });
    EXPECT_EQ(reported, c.reported);
    const OdDgLinkageBytes before = *owner->linkages().linkages(0x56D0)[0];
    EXPECT_EQ(owner->translateDependencyReferences(*mapping), !c.reported.empty());
    const OdDgLinkageBytes now = *owner->linkages().linkages(0x56D0)[0];
    ASSERT_EQ(now.size(), before.size());
    for (const auto& h : c.after)
      EXPECT_EQ(static_cast<OdUInt64>(getI64(now, h.first)), h.second) << "at " << h.first;
    // Only handles changed: the other bytes are as they were.
    std::size_t differing = 0;
    for (std::size_t i = 0; i < now.size(); ++i)
      differing += now[i] != before[i];
    EXPECT_LE(differing, 8 * c.reported.size());
  }
}

#include "elements/DgElementCopy.h"
#include "elements/DgItemTypes.h"

namespace
{
// Item-type X-attributes of the test: the library handle as 8 bytes, then
// the class name.
class HandleCodec : public OdDgItemTypeXAttributeCodec
{
public:
  bool decode(const std::vector<OdUInt8>& d, OdDgItemTypeXAttributeData& out) const override
  {
    if (d.size() < 8)
      return false;
    out.libraryHandle = static_cast<OdUInt64>(getI64(d, 0));
    out.className = OdString(std::string(d.begin() + 8, d.end()).c_str());
    return true;
  }
  std::vector<OdUInt8> encode(const OdDgItemTypeXAttributeData& in) const override
  {
    std::vector<OdUInt8> d(8);
    putI64(d, 0, static_cast<OdInt64>(in.libraryHandle));
    for (int i = 0; i < in.className.getLength(); ++i)
      d.push_back(static_cast<OdUInt8>(in.className.getAt(i)));
    return d;
  }
};
} // namespace

TEST_F(ReferenceTranslation, WblockClonesTakeReferencedElementsAlongAndPointAtThem)
{
  HandleCodec codec;
  odDgSetItemTypeXAttributeCodec(&codec);
  // In the source: a line naming two others through a dependency linkage
  // and a library through an item type; the two others name each other.
  auto line = [&](OdUInt64 handle) {
    OdDgElementPtr e = OdDgElement::cast(OdDgLine2d::desc()->create().get());
    source->addElement(e.get(), handle);
    return e;
  };
  OdDgElementPtr head = line(0x200), a = line(0x201), b = line(0x202), library = line(0x203);
  const std::vector<OdUInt8> both = dependency(1, 0, {0x201, 0x202}, 2, 8);
  ASSERT_EQ(head->addRawLinkage(0x56D0, both.data(), both.size()), eOk);
  const std::vector<OdUInt8> toB = dependency(1, 0, {0x202}, 1, 8);
  const std::vector<OdUInt8> toA = dependency(1, 0, {0x201}, 1, 8);
  ASSERT_EQ(a->addRawLinkage(0x56D0, toB.data(), toB.size()), eOk);
  ASSERT_EQ(b->addRawLinkage(0x56D0, toA.data(), toA.size()), eOk);
  std::vector<OdUInt8> item(8);
  putI64(item, 0, 0x203);
  item.push_back('T');
  head->addXAttribute(OdDgItemTypeCache::kHandlerId, 1, item);

  // The destination already uses the handles of a and of the library.
  add(target.get(), 0x201);
  add(target.get(), 0x203);
  OdDgCloneIdMap map(target.get());
  OdDgElementPtr clone = odDgWblockClone(*head, map);
  ASSERT_TRUE(clone.get());
  // Head, a, b and the library, each once in spite of the loop a <-> b.
  EXPECT_EQ(map.size(), 4u);
  const OdUInt64 aClone = map.lookup(a->elementId()).getHandle();
  const OdUInt64 bClone = map.lookup(b->elementId()).getHandle();
  const OdUInt64 libClone = map.lookup(library->elementId()).getHandle();
  EXPECT_NE(aClone, 0x201u);
  EXPECT_NE(libClone, 0x203u);
  EXPECT_EQ(handlesOf(*clone->linkages().linkages(0x56D0)[0], 8), (std::vector<OdUInt64>{aClone, bClone}));
  OdDgElementPtr bc = map.lookup(b->elementId()).openObject();
  EXPECT_EQ(handlesOf(*bc->linkages().linkages(0x56D0)[0], 8), (std::vector<OdUInt64>{aClone}));
  const auto xattrs = clone->getXAttributes(OdDgItemTypeCache::kHandlerId);
  ASSERT_EQ(xattrs.size(), 1u);
  EXPECT_EQ(static_cast<OdUInt64>(getI64(xattrs[0].data, 0)), libClone);
  EXPECT_EQ(xattrs[0].xAttributeId, 1u);
  // The source keeps its own handles.
  EXPECT_EQ(static_cast<OdUInt64>(getI64(head->getXAttributes(OdDgItemTypeCache::kHandlerId)[0].data, 0)), 0x203u);
  odDgSetItemTypeXAttributeCodec(nullptr);
}

TEST_F(ReferenceTranslation, OneDependencyLinkageIsCollectedAndMappedOnItsOwn)
{
  add(source.get(), 0x100);
  add(source.get(), 0x101);
  OdDgElementPtr owner = OdDgElement::cast(OdDgLine2d::desc()->create().get());
  source->addElement(owner.get(), 0x200);
  const std::vector<OdUInt8> ids = dependency(1, 0, {0x100, 0x101}, 2, 8);
  const std::vector<OdUInt8> dropped = dependency(0, 0, {0x100}, 1, 8);
  ASSERT_EQ(owner->addRawLinkage(0x56D0, ids.data(), ids.size()), eOk);
  ASSERT_EQ(owner->addRawLinkage(0x56D0, dropped.data(), dropped.size()), eOk);
  OdDgLinkageBytes first = *owner->linkages().linkages(0x56D0)[0];
  OdDgLinkageBytes second = *owner->linkages().linkages(0x56D0)[1];

  std::vector<OdUInt64> reported;
  const auto collect = [&](const OdDgLinkageBytes& b, OdDgDatabase* db) {
    reported.clear();
    odDgCollectDependencyLinkageIds(b, db, [&](const OdDgElementId& id) { reported.push_back(id.getHandle()); });
    return reported;
  };
  EXPECT_EQ(collect(first, source.get()), (std::vector<OdUInt64>{0x100, 0x101}));
  EXPECT_TRUE(collect(second, source.get()).empty());
  EXPECT_TRUE(collect(first, nullptr).empty());

  OdSmartPtr<OdDgIdMapping> mapping = OdDgIdMapping::createObject(11);
  mapping->setOriginDatabase(source.get());
  mapping->assign(OdDgIdPair(source->getElementId(0x101), add(source.get(), 0x501), true));
  bool keep = false;
  EXPECT_TRUE(odDgTranslateDependencyLinkageIds(first, *mapping, keep));
  EXPECT_TRUE(keep);
  // Inside one database an unmapped handle still names what it named.
  EXPECT_EQ(handlesOf(first, 8), (std::vector<OdUInt64>{0x100, 0x501}));
  EXPECT_FALSE(odDgTranslateDependencyLinkageIds(first, *mapping, keep));
  EXPECT_TRUE(keep);
  const OdDgLinkageBytes unchanged = second;
  EXPECT_TRUE(odDgTranslateDependencyLinkageIds(second, *mapping, keep));
  EXPECT_FALSE(keep);
  EXPECT_EQ(second, unchanged);
  OdSmartPtr<OdDgIdMapping> noOrigin = OdDgIdMapping::createObject(11);
  EXPECT_FALSE(odDgTranslateDependencyLinkageIds(second, *noOrigin, keep));
  EXPECT_TRUE(keep);
}
