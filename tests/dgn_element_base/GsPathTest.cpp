#include <gtest/gtest.h>

#include "database/DgDatabase.h"
#include "database/DgHostAppServices.h"

#include <deque>

#include "elements/DgGsPath.h"
#include "module/DgModule.h"
#include "OdError.h"
#include "OdGsDevice.h"
#include "OdRxObjectImpl.h"
#include "OdSelectionSet.h"
#include "geometry/DgLinearElements.h"

namespace
{
class GsPath : public ::testing::Test
{
protected:
  OdDgModuleScope module;
  std::deque<OdDgElementStub> stubs;

  OdDgElementId make(const OdDgElementId& owner = OdDgElementId())
  {
    stubs.emplace_back();
    OdDgElementStub& s = stubs.back();
    s.handle = stubs.size() + 0x100;
    OdDgElementPtr e = OdDgElement::cast(OdDgLine2d::desc()->create().get());
    e->setElementId(OdDgElementId(&s));
    e->storeOwnerId(owner);
    s.object = e.get();
    return OdDgElementId(&s);
  }
  void TearDown() override
  {
    for (OdDgElementStub& s : stubs)
      s.object.release();
  }
  static OdResult codeOf(const std::function<void()>& f)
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
};
} // namespace

TEST_F(GsPath, IdsRunFromTheLeafWithTheMarkerUpToTheFirstOwner)
{
  const OdDgElementId owner = make();
  const OdDgElementId a = make(owner), b = make(), c = make();
  OdDgGsPath path;
  path.setFromIds({a, b, c}, 77);
  ASSERT_EQ(path.size(), 4u);
  const OdDgGsPath::Node* n = path.leafNode();
  const struct
  {
    OdDgElementId id;
    OdInt64 marker;
  } expected[] = {{c, 77}, {b, 0}, {a, 0}, {owner, 0}};
  for (const auto& x : expected)
  {
    ASSERT_NE(n, nullptr);
    EXPECT_EQ(n->elementId(), x.id);
    EXPECT_EQ(n->selectionMarker(), x.marker);
    EXPECT_EQ(n->transientDrawable(), nullptr);
    n = n->parent();
  }
  EXPECT_EQ(n, nullptr);

  // The graphics system reads the same chain through its node interface:
  // the stubs as persistent ids, the marker, no placement of the nodes' own.
  const OdGiPathNode* g = path.leafNode();
  for (const auto& x : expected)
  {
    ASSERT_NE(g, nullptr);
    EXPECT_EQ(g->persistentDrawableId(), reinterpret_cast<OdDbStub*>(x.id.stub()));
    EXPECT_EQ(g->selectionMarker(), x.marker);
    EXPECT_EQ(g->transform(), nullptr);
    g = g->parentNode();
  }
  EXPECT_EQ(g, nullptr);

  // Setting again starts from an empty path.
  path.setFromIds({b}, 1);
  EXPECT_EQ(path.size(), 2u);
}

TEST_F(GsPath, BadIdsAreErrorsAndLeaveAnEmptyPath)
{
  const OdDgElementId a = make(), gone = make();
  gone.stub()->setFlag(OdDgStubFlags::kErased);
  OdDgGsPath path;
  path.addId(a, 0);
  EXPECT_EQ(codeOf([&] { path.setFromIds({}, 0); }), eInvalidInput);
  EXPECT_EQ(path.size(), 0u);
  EXPECT_EQ(codeOf([&] { path.setFromIds({OdDgElementId(), a}, 0); }), eNullObjectId);
  EXPECT_EQ(codeOf([&] { path.setFromIds({gone, a}, 0); }), eWasErased);
  EXPECT_EQ(path.leafNode(), nullptr);
}

TEST_F(GsPath, ElementsWithoutIdAreHeldAsDrawablesUntilThePathIsCleared)
{
  OdDgElementPtr loose = OdDgElement::cast(OdDgLine2d::desc()->create().get());
  const OdDgElementId a = make();
  {
    OdDgGsPath path;
    path.addElement(loose.get(), 5);
    path.addElement(static_cast<OdDgElement*>(a.stub()->object.get()), 6);
    ASSERT_EQ(path.size(), 2u);
    EXPECT_EQ(path.leafNode()->transientDrawable(), nullptr);
    EXPECT_EQ(path.leafNode()->elementId(), a);
    EXPECT_EQ(path.leafNode()->parent()->transientDrawable(), loose.get());
    EXPECT_TRUE(path.leafNode()->parent()->elementId().isNull());
    std::vector<OdDgElementId> ids = {a, a};
    auto it = ids.cbegin();
    path.addElementAndDefinition(it);
    EXPECT_EQ(it, ids.cbegin() + 1);
    EXPECT_EQ(path.size(), 3u);
  }
  // The path let go of its reference: this one is the last.
  EXPECT_EQ(loose->numRefs(), 1);

  // A long path is freed without recursion.
  OdDgGsPath longPath;
  for (int i = 0; i < 200000; ++i)
    longPath.addId(a, i);
  EXPECT_EQ(longPath.size(), 200000u);
  longPath.clear();
  EXPECT_EQ(longPath.size(), 0u);
}

namespace
{
// A graphics model that keeps each highlight it is asked for: the ids of
// the path from the root down to the leaf, and on or off.
class HighlightModel : public OdGsModel
{
public:
  std::vector<std::vector<OdDbStub*>> paths;
  std::vector<bool> states;
  void onModified(OdGiDrawable*, OdGiDrawable*) override {}
  void highlight(const OdGiPathNode& path, bool on, OdIntPtr marker, const OdRxObject* view) override
  {
    EXPECT_EQ(marker, 0);
    EXPECT_EQ(view, nullptr);
    std::vector<OdDbStub*> ids;
    for (const OdGiPathNode* n = &path; n; n = n->parentNode())
      ids.insert(ids.begin(), n->persistentDrawableId());
    paths.push_back(ids);
    states.push_back(on);
  }
};

class HighlightNode : public OdGsCache
{
public:
  OdGsModel* owner = nullptr;
  OdGsModel* model() const override { return owner; }
};
} // namespace

TEST_F(GsPath, HighlightingHandsTheNodesModelThePathFromTheOwnerDownToTheElement)
{
  OdSmartPtr<HighlightModel> model = OdRxObjectImpl<HighlightModel>::createObject();
  OdSmartPtr<HighlightNode> node = OdRxObjectImpl<HighlightNode>::createObject();
  node->owner = model.get();
  const OdDgElementId owner = make();
  const struct
  {
    const char* what;
    OdDgElementId owner;
    std::size_t pathLength;
  } cases[] = {{"owned", owner, 2}, {"top", OdDgElementId(), 1}};
  for (const auto& c : cases)
  {
    SCOPED_TRACE(c.what);
    model->paths.clear();
    model->states.clear();
    const OdDgElementId id = make(c.owner);
    OdDgElement* e = static_cast<OdDgElement*>(id.stub()->object.get());
    e->setGsNode(node.get());
    e->highlight(true);
    e->highlight(false);
    ASSERT_EQ(model->paths.size(), 2u);
    std::vector<OdDbStub*> expected;
    if (!c.owner.isNull())
      expected.push_back(reinterpret_cast<OdDbStub*>(c.owner.stub()));
    expected.push_back(reinterpret_cast<OdDbStub*>(id.stub()));
    ASSERT_EQ(expected.size(), c.pathLength);
    EXPECT_EQ(model->paths[0], expected);
    EXPECT_EQ(model->paths[1], expected);
    EXPECT_EQ(model->states, (std::vector<bool>{true, false}));
    // A part of the element is not asked for.
    OdDbBaseFullSubentPath part;
    e->highlight(true, &part);
    EXPECT_EQ(model->paths.size(), 2u);
    // Without a node the element is closed first and asks nobody; one
    // outside any database (these stubs have none) has nothing to close
    // and keeps its write access.
    e->setGsNode(nullptr);
    e->setOpenMode(kDgForWrite);
    e->highlight(true);
    EXPECT_EQ(e->openMode(), kDgForWrite);
    EXPECT_EQ(model->paths.size(), 2u);
  }
}

TEST_F(GsPath, HighlightingAResidentElementWithoutANodeEndsItsWriteAccess)
{
  OdDgHostAppServicesPtr services = odDgCreateHostAppServices();
  OdDgDatabasePtr db = services->createDatabase();
  db->initialize();
  OdDgElementPtr line = OdDgElement::cast(OdDgLine2d::desc()->create().get());
  ASSERT_FALSE(db->addElement(line.get(), 0).isNull());
  line->setGsNode(nullptr);
  line->setOpenMode(kDgForWrite);
  line->highlight(true);
  EXPECT_EQ(line->openMode(), kDgForRead);
}
