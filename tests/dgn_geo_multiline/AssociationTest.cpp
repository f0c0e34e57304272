// Multiline vertex associations: the indexed association-point dependency
// linkages they live in, when an edit rewrites those linkages, the reactors
// on the associated elements and the host's recompute of the vertices.
#include <gtest/gtest.h>

#include "../dgn_testkit/DgnV8FilesFixture.h"
#include "../dgn_testkit/ElementFixtures.h"
#include "database/DgDatabase.h"
#include "linkages/DgDependencyKinds.h"
#include "record/DgElementRecord.h"
#include "registry/DgExtensionRegistries.h"
#include "extensions/DgXAttributeCreation.h"
#include "module/DgModule.h"
#include "OdRxObjectImpl.h"
#include "OdGsDevice.h"
#include "geometry/DgLinearElements.h"
#include "geometry/DgMultilineElements.h"
#include "linestyles/DgMultilineStyle.h"

namespace
{
typedef std::vector<OdUInt8> Bytes;

class DgMultilineAssociations : public ::testing::Test
{
protected:
  OdDgModuleScope module;
};

// A 3D multiline of `n` vertices along x with two profile lines, read from
// a record as a file would give it, plus any linkages (whole, with header).
OdDgElementPtr multiline(std::size_t n, const std::vector<Bytes>& linkages = {})
{
  OdDgMultilineData d;
  OdDgMultilineProfile low, high;
  low.distance = -1.0;
  high.distance = 1.0;
  d.profiles = {low, high};
  d.profileWords = {0, 0};
  for (std::size_t i = 0; i < n; ++i)
  {
    OdDgMultilinePoint p;
    p.point = OdGePoint3d(10.0 * static_cast<double>(i), 0, 0);
    d.points.push_back(p);
  }
  const Bytes fields = d.toBytes();
  const OdUInt32 fixed = static_cast<OdUInt32>(108 + fields.size());
  Bytes linkageArea;
  for (const Bytes& l : linkages)
    linkageArea.insert(linkageArea.end(), l.begin(), l.end());
  Bytes r = dgel::graphicRecord(36, static_cast<OdUInt32>(fixed + linkageArea.size()), fixed, 0x44);
  std::copy(fields.begin(), fields.end(), r.begin() + 108);
  std::copy(linkageArea.begin(), linkageArea.end(), r.begin() + fixed);
  dgel::putU16(r, 44, static_cast<OdUInt16>(dgel::getU16(r, 44) | 0x0800));
  OdDgRecordKey key;
  key.read(r.data(), r.size(), 0);
  OdDgElementPtr e = OdDgElement::cast(OdDgMultiline::desc()->create().get());
  e->readRecord(key, r.data(), static_cast<OdUInt32>(r.size()));
  e->setOpenMode(kDgForWrite);
  return e;
}

OdDgMultiline* ml(const OdDgElementPtr& e)
{
  return OdDgMultiline::cast(e.get()).get();
}

OdDgAssocPointRootPtr onElement(OdUInt64 handle, OdUInt16 vertex = 0)
{
  OdSmartPtr<OdDgLinearAssociation> a = OdDgLinearAssociation::createObject();
  a->setElementId(handle);
  a->setVertexIndex(vertex);
  return a;
}

// Gives vertex `i` the association through the public get/set pair.
void associate(OdDgMultiline* m, OdUInt32 i, const OdDgAssocPointRootPtr& a)
{
  OdDgMultilinePoint p;
  ASSERT_EQ(m->getPoint(i, p), eOk);
  p.association = a;
  ASSERT_EQ(m->setPoint(i, p), eOk);
}

std::vector<Bytes> dependencyLinkages(const OdDgElement& e)
{
  std::vector<Bytes> out;
  for (const OdDgLinkageBytes* raw : e.linkages().linkages(0x56D0))
    out.push_back(*raw);
  return out;
}

OdSmartPtr<OdDgDepLinkageAssocPointIImpl> indexed(const Bytes& raw)
{
  return OdDgDepLinkageAssocPointIImpl::cast(odDgCreateLinkage(raw.data(), raw.size()).get());
}

// The stored form of an indexed association linkage with items at `points`.
Bytes indexedLinkage(const std::vector<std::pair<OdUInt32, OdUInt64>>& items)
{
  OdSmartPtr<OdDgDepLinkageAssocPointIImpl> l = OdDgDepLinkageAssocPointIImpl::createObject();
  l->setAppId(10000);
  l->setAppValue(1);
  for (const auto& it : items)
  {
    OdDgDepAssocPointI item;
    item.association = onElement(it.second);
    item.pointIndex = it.first;
    l->append(item);
  }
  return odDgLinkageStoredForm(*l);
}

std::size_t reactorsFor(const OdDgElement& root, const OdDgElementId& multiline)
{
  std::size_t n = 0;
  for (const OdDgElementReactorPtr& r : root.getReactors())
    if (const auto* m = dynamic_cast<const OdDgMLineAssocReactor*>(r.get()))
      n += m->multilineId() == multiline;
  return n;
}

// A host's recompute: counts its calls and moves vertex 0.
class CountingRecompute : public OdDgRecomputeMLinePointsPE
{
public:
  mutable int calls = 0;
  OdResult recomputePoints(OdDgMultiline* m) const override
  {
    ++calls;
    OdDgMultilinePoint p;
    m->getPoint(0, p);
    p.point = OdGePoint3d(-5, -5, 0);
    return m->setPoint(0, p);
  }
};
} // namespace

TEST_F(DgMultilineAssociations, IndexedAssociationLinkagesReadAndWriteTheirRecords)
{
  OdSmartPtr<OdDgDepLinkageAssocPointIImpl> l = OdDgDepLinkageAssocPointIImpl::createObject();
  OdSmartPtr<OdDgArcAssociation> arc = OdDgArcAssociation::createObject();
  arc->setElementId(0x55);
  arc->setKeyPoint(2);
  OdDgDepAssocPointI item;
  item.association = arc;
  item.pointIndex = 3;
  item.auxValue = 0xABCD;
  l->append(item);
  const Bytes whole = odDgLinkageStoredForm(*l);
  // 12 bytes of fields, a 40-byte record and two words: 60, stored in 64.
  EXPECT_EQ(whole.size(), 64u);
  OdSmartPtr<OdDgDepLinkageAssocPointIImpl> back = indexed(whole);
  ASSERT_FALSE(back.isNull());
  ASSERT_EQ(back->getCount(), 1u);
  const OdDgDepAssocPointI got = back->getItemAt(0);
  EXPECT_EQ(got.pointIndex, 3u);
  EXPECT_EQ(got.auxValue, 0xABCDu);
  const OdDgArcAssociation* gotArc = dynamic_cast<const OdDgArcAssociation*>(got.association.get());
  ASSERT_NE(gotArc, nullptr);
  EXPECT_EQ(gotArc->getElementId(), 0x55u);
  EXPECT_EQ(gotArc->getKeyPoint(), 2u);
  EXPECT_EQ(back->toRawData(), whole);

  // The plain kind holds the records alone.
  OdSmartPtr<OdDgDepLinkageAssocPointImpl> plain = OdDgDepLinkageAssocPointImpl::createObject();
  plain->append(onElement(0x66));
  const Bytes plainWhole = odDgLinkageStoredForm(*plain);
  OdSmartPtr<OdDgDepLinkageAssocPointImpl> plainBack =
      OdDgDepLinkageAssocPointImpl::cast(odDgCreateLinkage(plainWhole.data(), plainWhole.size()).get());
  ASSERT_FALSE(plainBack.isNull());
  EXPECT_EQ(plainBack->getItemAt(0)->getElementId(), 0x66u);

  // An entry without an association has no stored form.
  OdSmartPtr<OdDgDepLinkageAssocPointIImpl> empty = OdDgDepLinkageAssocPointIImpl::createObject();
  empty->append(OdDgDepAssocPointI());
  EXPECT_THROW(odDgLinkageStoredForm(*empty), OdError);

  // A record cut short or a count the bytes cannot hold: the class its
  // root type names, with its bytes as they were.
  // 24 bytes: the fields, then 12 of the 48 bytes one entry needs.
  Bytes cut(whole.begin(), whole.begin() + 24);
  cut[0] = 0x0B;
  cut[1] = 0x10;
  Bytes huge = whole;
  huge[10] = 0xFF;
  huge[11] = 0xFF;
  for (const Bytes& raw : {cut, huge})
  {
    SCOPED_TRACE(raw.size());
    OdDgAttributeLinkagePtr kept = odDgCreateLinkage(raw.data(), raw.size());
    ASSERT_FALSE(kept.isNull());
    EXPECT_TRUE(kept->isKindOf(OdDgDepLinkageAssocPointI::desc()));
    EXPECT_TRUE(indexed(raw).isNull());
    EXPECT_EQ(kept->toRawData(), raw);
  }
}

TEST_F(DgMultilineAssociations, AssociatedVerticesWriteOneLinkageInVertexOrder)
{
  OdDgElementPtr e = multiline(5);
  OdDgMultiline* m = ml(e);
  EXPECT_TRUE(m->isFreeOfAssociations());
  associate(m, 2, onElement(0x202));
  associate(m, 0, onElement(0x200));
  EXPECT_FALSE(m->isFreeOfAssociations());

  const std::vector<Bytes> stored = dependencyLinkages(*e);
  ASSERT_EQ(stored.size(), 1u);
  OdSmartPtr<OdDgDepLinkageAssocPointIImpl> l = indexed(stored[0]);
  ASSERT_FALSE(l.isNull());
  EXPECT_EQ(l->getAppId(), 10000);
  EXPECT_EQ(l->getAppValue(), 1);
  ASSERT_EQ(l->getCount(), 2u);
  EXPECT_EQ(l->getItemAt(0).pointIndex, 0u);
  EXPECT_EQ(l->getItemAt(0).association->getElementId(), 0x200u);
  EXPECT_EQ(l->getItemAt(1).pointIndex, 2u);
  EXPECT_EQ(l->getItemAt(1).association->getElementId(), 0x202u);

  // Read back from the written record, the vertices carry them.
  OdDgByteArray written;
  e->writeRecord(written);
  OdDgRecordKey key;
  key.read(written.data(), written.size(), 0);
  OdDgElementPtr again = OdDgElement::cast(OdDgMultiline::desc()->create().get());
  again->readRecord(key, written.data(), static_cast<OdUInt32>(written.size()));
  OdDgMultilinePoint p;
  ASSERT_EQ(ml(again)->getPoint(2, p), eOk);
  ASSERT_FALSE(p.association.isNull());
  EXPECT_EQ(p.association->getElementId(), 0x202u);
  ASSERT_EQ(ml(again)->getPoint(1, p), eOk);
  EXPECT_TRUE(p.association.isNull());

  // Setting what is there rewrites nothing; another association does.
  associate(m, 2, onElement(0x202));
  EXPECT_EQ(dependencyLinkages(*e), stored);
  associate(m, 2, onElement(0x203));
  ASSERT_EQ(dependencyLinkages(*e).size(), 1u);
  EXPECT_EQ(indexed(dependencyLinkages(*e)[0])->getItemAt(1).association->getElementId(), 0x203u);

  // Taking them all away leaves no association linkage.
  EXPECT_EQ(m->removeAssociations(), 5u);
  EXPECT_TRUE(dependencyLinkages(*e).empty());
  EXPECT_TRUE(m->isFreeOfAssociations());
}

TEST_F(DgMultilineAssociations, ItemsPastTheVerticesAreIgnoredAndKeptUntilARewrite)
{
  // Items for vertices 1 and 7 of a five-vertex multiline, after a
  // dependency linkage of another kind.
  OdSmartPtr<OdDgDepLinkageElementIdImpl> other = OdDgDepLinkageElementIdImpl::createObject();
  other->append(0x999);
  const Bytes otherWhole = odDgLinkageStoredForm(*other);
  const Bytes items = indexedLinkage({{1, 0x301}, {7, 0x307}});
  OdDgElementPtr e = multiline(5, {otherWhole, items});
  OdDgMultiline* m = ml(e);
  const OdDgMultilineData d = m->data();
  ASSERT_EQ(d.points.size(), 5u);
  ASSERT_FALSE(d.points[1].association.isNull());
  EXPECT_EQ(d.points[1].association->getElementId(), 0x301u);
  for (std::size_t i : {0u, 2u, 3u, 4u})
    EXPECT_TRUE(d.points[i].association.isNull()) << i;

  // An edit that changes no association leaves both linkages as stored,
  // item 7 included.
  ASSERT_EQ(m->setOriginCapAngle(1.0), eOk);
  EXPECT_EQ(dependencyLinkages(*e), (std::vector<Bytes>{otherWhole, items}));

  // A changed association rebuilds its linkage behind the other one.
  associate(m, 3, onElement(0x303));
  const std::vector<Bytes> now = dependencyLinkages(*e);
  ASSERT_EQ(now.size(), 2u);
  EXPECT_EQ(now[0], otherWhole);
  OdSmartPtr<OdDgDepLinkageAssocPointIImpl> rebuilt = indexed(now[1]);
  ASSERT_FALSE(rebuilt.isNull());
  ASSERT_EQ(rebuilt->getCount(), 2u);
  EXPECT_EQ(rebuilt->getItemAt(0).pointIndex, 1u);
  EXPECT_EQ(rebuilt->getItemAt(1).pointIndex, 3u);

  // A later item for a vertex wins over an earlier one.
  OdDgElementPtr twice = multiline(2, {indexedLinkage({{0, 0x400}, {0, 0x401}})});
  OdDgMultilinePoint p;
  ASSERT_EQ(ml(twice)->getPoint(0, p), eOk);
  EXPECT_EQ(p.association->getElementId(), 0x401u);
}

TEST_F(DgMultilineAssociations, RootsCarryOneReactorWhileAnyVertexFollowsThem)
{
  OdDgHostAppServicesPtr services = odDgCreateHostAppServices();
  OdDgDatabasePtr db = services->createDatabase();
  OdSmartPtr<OdDgLine3d> a = OdDgLine3d::createObject();
  OdSmartPtr<OdDgLine3d> b = OdDgLine3d::createObject();
  db->addElement(a.get(), 0x500);
  db->addElement(b.get(), 0x501);
  OdDgElementPtr e = multiline(3);
  db->addElement(e.get(), 0x502);
  e->setOpenMode(kDgForWrite);
  OdDgMultiline* m = ml(e);

  // Two vertices on the same root, the same association set twice: one
  // reactor.
  associate(m, 0, onElement(0x500));
  associate(m, 1, onElement(0x500, 1));
  associate(m, 1, onElement(0x500, 1));
  m->attachAllAssociationReactors();
  EXPECT_EQ(reactorsFor(*a, e->elementId()), 1u);
  // Moving one of them elsewhere keeps the reactor the other still needs.
  associate(m, 1, onElement(0x501));
  EXPECT_EQ(reactorsFor(*a, e->elementId()), 1u);
  EXPECT_EQ(reactorsFor(*b, e->elementId()), 1u);
  // The last one gone, the reactor goes.
  associate(m, 0, OdDgAssocPointRootPtr());
  EXPECT_EQ(reactorsFor(*a, e->elementId()), 0u);
  // Removing every vertex takes the remaining reactor off.
  m->removeAllPoints();
  EXPECT_EQ(reactorsFor(*b, e->elementId()), 0u);

  // Outside a database nothing is attached.
  OdDgElementPtr loose = multiline(2);
  associate(ml(loose), 0, onElement(0x501));
  EXPECT_TRUE(b->getReactors().empty());
}

TEST_F(DgMultilineAssociations, AChangedRootRecomputesTheVerticesThroughTheHostsExtension)
{
  // Outside a database: 138 whatever is attached.
  OdDgElementPtr loose = multiline(2);
  EXPECT_EQ(ml(loose)->recomputePoints(), eNotInDatabase);

  OdDgHostAppServicesPtr services = odDgCreateHostAppServices();
  OdDgDatabasePtr db = services->createDatabase();
  OdSmartPtr<OdDgLine3d> root = OdDgLine3d::createObject();
  db->addElement(root.get(), 0x600);
  OdDgElementPtr e = multiline(2);
  db->addElement(e.get(), 0x601);
  e->setOpenMode(kDgForWrite);
  OdDgMultiline* m = ml(e);
  associate(m, 0, onElement(0x600));
  // No host extension: nothing to recompute with.
  EXPECT_EQ(m->recomputePoints(), eNotImplementedYet);

  OdSmartPtr<CountingRecompute> host = OdRxObjectImpl<CountingRecompute>::createObject();
  OdDgMultiline::desc()->addX(OdDgRecomputeMLinePointsPE::desc(), host.get());
  struct Detach
  {
    ~Detach() { OdDgMultiline::desc()->delX(OdDgRecomputeMLinePointsPE::desc()); }
  } detach;
  EXPECT_EQ(ml(loose)->recomputePoints(), eNotInDatabase);
  EXPECT_EQ(host->calls, 0);

  // A root whose graphics did not change moves nothing.
  root->setRecordFlags(OdDgRecordFlags::kGraphicsChanged, false);
  OdDgElementEventBroadcast(*root, kDgEventModified);
  EXPECT_EQ(host->calls, 0);
  // Nor does a geometry change while the host keeps associations still.
  root->setRecordFlags(OdDgRecordFlags::kGraphicsChanged, true);
  services->setRecomputeAssociations(false);
  OdDgElementEventBroadcast(*root, kDgEventModified);
  EXPECT_EQ(host->calls, 0);
  services->setRecomputeAssociations(true);
  // Otherwise a geometry change does, and the association stays.
  OdDgElementEventBroadcast(*root, kDgEventModified);
  EXPECT_EQ(host->calls, 1);
  OdDgMultilinePoint p;
  ASSERT_EQ(m->getPoint(0, p), eOk);
  EXPECT_EQ(p.point, OdGePoint3d(-5, -5, 0));
  ASSERT_FALSE(p.association.isNull());
  EXPECT_EQ(p.association->getElementId(), 0x600u);
  // An erased multiline is left alone.
  db->eraseElement(e->elementId(), true);
  OdDgElementEventBroadcast(*root, kDgEventModified);
  EXPECT_EQ(host->calls, 1);
}

namespace
{
class NoticeModel : public OdGsModel
{
public:
  std::vector<std::pair<const OdGiDrawable*, const OdGiDrawable*>> modified;
  void onModified(OdGiDrawable* d, OdGiDrawable* parent) override { modified.push_back({d, parent}); }
};

class NoticeNode : public OdGsCache
{
public:
  OdGsModel* owner = nullptr;
  OdGsModel* model() const override { return owner; }
};

// A host's recompute that refuses.
class RefusingRecompute : public OdDgRecomputeMLinePointsPE
{
public:
  OdResult recomputePoints(OdDgMultiline*) const override { return eInvalidInput; }
};
} // namespace

TEST_F(DgMultilineAssociations, ARecomputeThatMovedTheVerticesTellsTheGraphicsModelOfTheNode)
{
  OdDgHostAppServicesPtr services = odDgCreateHostAppServices();
  OdDgDatabasePtr db = services->createDatabase();
  OdDgElementPtr e = multiline(2);
  db->addElement(e.get(), 0x611);
  e->setOpenMode(kDgForWrite);
  OdDgMultiline* m = ml(e);
  OdSmartPtr<NoticeModel> model = OdRxObjectImpl<NoticeModel>::createObject();
  OdSmartPtr<NoticeNode> node = OdRxObjectImpl<NoticeNode>::createObject();
  node->owner = model.get();
  e->setGsNode(node.get());
  struct Unhook
  {
    OdDgElement* e;
    ~Unhook() { e->setGsNode(nullptr); }
  } unhook{e.get()};

  OdSmartPtr<CountingRecompute> host = OdRxObjectImpl<CountingRecompute>::createObject();
  OdDgMultiline::desc()->addX(OdDgRecomputeMLinePointsPE::desc(), host.get());
  {
    struct Detach
    {
      ~Detach() { OdDgMultiline::desc()->delX(OdDgRecomputeMLinePointsPE::desc()); }
    } detach;
    ASSERT_EQ(m->recomputePoints(), eOk);
    ASSERT_EQ(model->modified.size(), 1u);
    EXPECT_EQ(model->modified[0].first, e.get());
    // A model's own element has no owner to name.
    EXPECT_EQ(model->modified[0].second, nullptr);
    // Without a model behind the node nobody is told.
    node->owner = nullptr;
    ASSERT_EQ(m->recomputePoints(), eOk);
    node->owner = model.get();
    EXPECT_EQ(model->modified.size(), 1u);
  }
  // A recompute that fails tells nobody.
  OdSmartPtr<RefusingRecompute> refusing = OdRxObjectImpl<RefusingRecompute>::createObject();
  OdDgMultiline::desc()->addX(OdDgRecomputeMLinePointsPE::desc(), refusing.get());
  struct Detach
  {
    ~Detach() { OdDgMultiline::desc()->delX(OdDgRecomputeMLinePointsPE::desc()); }
  } detach;
  EXPECT_EQ(m->recomputePoints(), eInvalidInput);
  EXPECT_EQ(model->modified.size(), 1u);
}

TEST_F(DgMultilineAssociations, AVertexTakesAnotherNumberOfBreaksAndTheRecordIsRebuilt)
{
  OdDgElementPtr e = multiline(3, {indexedLinkage({{2, 0x700}})});
  OdDgMultiline* m = ml(e);
  OdDgMultilinePoint p;
  ASSERT_EQ(m->getPoint(1, p), eOk);
  OdDgMultilineBreak br;
  br.linesMask = 1;
  br.offset = 2;
  br.length = 3;
  p.breaks = {br, br};
  ASSERT_EQ(m->setPoint(1, p), eOk);
  const OdDgMultilineData d = m->data();
  ASSERT_EQ(d.points.size(), 3u);
  EXPECT_EQ(d.points[1].breaks.size(), 2u);
  EXPECT_EQ(d.points[1].breaks[1].length, 3.0);
  EXPECT_TRUE(d.points[0].breaks.empty());
  // The linkages follow the rebuilt fields; the association stays.
  ASSERT_FALSE(d.points[2].association.isNull());
  EXPECT_EQ(d.points[2].association->getElementId(), 0x700u);
  // Back to none: the record shrinks again.
  p.breaks.clear();
  ASSERT_EQ(m->setPoint(1, p), eOk);
  EXPECT_TRUE(m->data().points[1].breaks.empty());

  // More breaks than the record's one-byte total can count: refused, and
  // nothing changes.
  OdDgByteArray before;
  e->writeRecord(before);
  p.breaks.assign(256, br);
  EXPECT_EQ(m->setPoint(1, p), eInvalidInput);
  OdDgByteArray after;
  e->writeRecord(after);
  EXPECT_EQ(after, before);
  // And an index past the vertices: an index fault, not a refusal.
  try
  {
    m->setPoint(3, p);
    ADD_FAILURE() << "a vertex past the count was replaced";
  }
  catch (const OdError& err)
  {
    EXPECT_EQ(err.code(), eInvalidIndex);
  }
  e->writeRecord(after);
  EXPECT_EQ(after, before);
}

TEST_F(DgMultilineAssociations, ANewMultilineHoldsDefaultFieldsAndTakesVertices)
{
  OdSmartPtr<OdDgMultiline> m = OdDgMultiline::cast(OdDgMultiline::desc()->create().get());
  ASSERT_FALSE(m.isNull());
  EXPECT_EQ(m->getPointsCount(), 0u);
  EXPECT_EQ(m->getProfilesCount(), 0u);
  EXPECT_EQ(m->getZVector(), OdGeVector3d::kZAxis);
  OdDgMultilinePoint p;
  p.point = OdGePoint3d(1, 2, 0);
  m->addPoint(p);
  OdDgMultilineProfile line;
  line.distance = 0.5;
  m->addProfile(line);
  OdDgByteArray written;
  m->writeRecord(written);
  OdDgRecordKey key;
  key.read(written.data(), written.size(), 0);
  OdDgElementPtr back = OdDgElement::cast(OdDgMultiline::desc()->create().get());
  back->readRecord(key, written.data(), static_cast<OdUInt32>(written.size()));
  ASSERT_EQ(ml(back)->getPointsCount(), 1u);
  EXPECT_EQ(ml(back)->data().points[0].point, OdGePoint3d(1, 2, 0));
  EXPECT_EQ(ml(back)->data().profiles[0].distance, 0.5);
}

namespace
{
class AssociationFiles : public DgnV8FilesFixture
{
};
} // namespace

// Association-point dependency linkages of the drawings: each reads as its
// typed kind with every record, and an unedited one writes back as stored.
// The root type and item count come from the raw bytes, not the reader.
TEST_F(AssociationFiles, StoredAssociationLinkagesReadWholeAndWriteBackAsStored)
{
  std::size_t seen = 0;
  for (const std::string& path : dgntest::v8TestFiles())
  {
    SCOPED_TRACE(path);
    OdDgDatabasePtr db = services->createDatabase();
    db->readFile(OdString(path));
    db->forEachStub([&](OdDgElementStub& stub) {
      OdDgElementPtr e = OdDgElementId(&stub).openObject();
      if (e.isNull())
        return;
      for (const OdDgLinkageBytes* raw : e->linkages().linkages(0x56D0))
      {
        if (!raw || raw->size() < 12)
          continue;
        const unsigned type = (((*raw)[8] | ((*raw)[9] << 8)) >> 10) & 0xFu;
        const unsigned count = (*raw)[10] | ((*raw)[11] << 8);
        if (type != 2 && type != 3)
          continue;
        ++seen;
        OdDgAttributeLinkagePtr l = odDgCreateLinkage(raw->data(), raw->size());
        ASSERT_FALSE(l.isNull());
        if (type == 3)
        {
          OdSmartPtr<OdDgDepLinkageAssocPointIImpl> typed = OdDgDepLinkageAssocPointIImpl::cast(l.get());
          ASSERT_FALSE(typed.isNull());
          EXPECT_EQ(typed->getCount(), count);
        }
        else
        {
          OdSmartPtr<OdDgDepLinkageAssocPointImpl> typed = OdDgDepLinkageAssocPointImpl::cast(l.get());
          ASSERT_FALSE(typed.isNull());
          EXPECT_EQ(typed->getCount(), count);
        }
        EXPECT_EQ(l->toRawData(), *raw);
      }
    });
  }
  RecordProperty("linkages", static_cast<int>(seen));
  if (seen == 0)
    GTEST_SKIP() << "the drawings hold no association-point dependency linkages";
}
