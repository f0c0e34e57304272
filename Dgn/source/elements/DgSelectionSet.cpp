#include "elements/DgSelectionSet.h"

#include <algorithm>
#include <cmath>
#include <new>
#include <set>

#include "database/DgDatabase.h"
#include "elements/DgRecordOnlyElements.h"
#include "OdError.h"
#include "OdGsDevice.h"
#include "OdRxObjectImpl.h"

RX_NO_CONS_DEFINE_MEMBERS(OdDgSelectionSet, OdSelectionSet)
RX_NO_CONS_DEFINE_MEMBERS(OdDgSelectionSetIterator, OdSelectionSetIterator)
RX_NO_CONS_DEFINE_MEMBERS(OdDgSelectionFilter, OdRxObject)
RX_NO_CONS_DEFINE_MEMBERS(OdEdDgSSetTracker, OdEdInputTracker)

OdDbBaseFullSubentPath odDgGenericPath(const OdDgSubentityPath& path)
{
  OdDbBaseFullSubentPath generic;
  generic.ids.reserve(path.ids.size());
  for (const OdDgElementId& id : path.ids)
    generic.ids.push_back(odDgGenericId(id));
  generic.type = path.type;
  generic.index = path.index;
  return generic;
}

OdDgSubentityPath odDgSubentityPathOf(const OdDbBaseFullSubentPath& generic)
{
  OdDgSubentityPath path;
  path.ids.reserve(generic.ids.size());
  for (OdDbStub* id : generic.ids)
    path.ids.push_back(odDgElementIdOf(id));
  path.type = generic.type;
  path.index = generic.index;
  return path;
}

// ---------------------------------------------------------------------------
// The generic forms, forwarding to the typed ones.

OdDbBaseDatabase* OdDgSelectionSet::baseDatabase() const
{
  return database();
}

void OdDgSelectionSet::append(OdDbStub* id, OdRxObject* how)
{
  append(odDgElementIdOf(id), how);
}

void OdDgSelectionSet::append(const OdDbBaseFullSubentPath& path, OdRxObject* how)
{
  append(odDgSubentityPathOf(path), how);
}

void OdDgSelectionSet::remove(OdDbStub* id)
{
  remove(odDgElementIdOf(id));
}

void OdDgSelectionSet::remove(const OdDbBaseFullSubentPath& path)
{
  remove(odDgSubentityPathOf(path));
}

bool OdDgSelectionSet::isMember(OdDbStub* id) const
{
  return isMember(odDgElementIdOf(id));
}

bool OdDgSelectionSet::isMember(const OdDbBaseFullSubentPath& path) const
{
  return isMember(odDgSubentityPathOf(path));
}

OdRxObjectPtr OdDgSelectionSet::method(OdDbStub* id) const
{
  return method(odDgElementIdOf(id));
}

bool OdDgSelectionSetIterator::getSubentity(OdUInt32 index, OdDbBaseFullSubentPath& generic) const
{
  OdDgSubentityPath path;
  if (!getSubentity(index, path))
    return false;
  generic = odDgGenericPath(path);
  return true;
}

// ---------------------------------------------------------------------------
// The interface's own forms, in terms of the single-member operations.

void OdDgSelectionSet::append(const std::vector<OdDgElementId>& ids, OdRxObject* how)
{
  for (const OdDgElementId& id : ids)
    append(id, how);
}

void OdDgSelectionSet::append(const OdSelectionSet* other)
{
  if (!other)
    return;
  // The generic forms, so that a set of any kind can be taken in.
  for (OdSelectionSetIteratorPtr it = other->newIterator(); !it->done(); it->next())
  {
    OdDbStub* id = it->objectId();
    OdRxObjectPtr how = it->method();
    append(id, how.get());
    OdDbBaseFullSubentPath path;
    for (OdUInt32 i = 0; it->getSubentity(i, path); ++i)
      append(path, how.get());
  }
}

void OdDgSelectionSet::remove(const std::vector<OdDgElementId>& ids)
{
  for (const OdDgElementId& id : ids)
    remove(id);
}

void OdDgSelectionSet::remove(const OdSelectionSet* other)
{
  if (!other)
    return;
  // Taken first: `other` may be this very set.
  std::vector<std::pair<OdDbStub*, std::vector<OdDbBaseFullSubentPath>>> members;
  for (OdSelectionSetIteratorPtr it = other->newIterator(); !it->done(); it->next())
  {
    members.emplace_back(it->objectId(), std::vector<OdDbBaseFullSubentPath>());
    OdDbBaseFullSubentPath path;
    for (OdUInt32 i = 0; it->getSubentity(i, path); ++i)
      members.back().second.push_back(path);
  }
  for (const auto& m : members)
  {
    for (const OdDbBaseFullSubentPath& p : m.second)
      remove(p);
    const OdDgElementId id = odDgElementIdOf(m.first);
    if (isMember(id) && subentCount(id) == 0)
      remove(id);
  }
}

std::vector<OdDgElementId> OdDgSelectionSet::objectIdArray() const
{
  std::vector<OdDgElementId> ids;
  for (OdDgSelectionSetIteratorPtr it = newIterator(); !it->done(); it->next())
    ids.push_back(it->elementId());
  return ids;
}

OdDgSelectionSetPtr OdDgSelectionSet::createObject(OdDgDatabase* database)
{
  return OdDgSelectionSetImpl::createObject(database);
}

OdDgSelectionSetPtr OdDgSelectionSet::createObject(const OdDgElementId& id)
{
  // Only to learn that the id names an element; what the open refuses is
  // the caller's error.
  id.safeOpenObject();
  return createObject(id.database());
}

// ---------------------------------------------------------------------------

OdSmartPtr<OdDgSelectionSetImpl> OdDgSelectionSetImpl::createObject(OdDgDatabase* database)
{
  if (!database)
    throw OdError(eNoDatabase);
  OdSmartPtr<OdDgSelectionSetImpl> set(new OdRxObjectImpl<OdDgSelectionSetImpl>(), kOdRxAttach);
  set->m_database = database;
  return set;
}

OdSelectionSetIteratorPtr OdDgSelectionSetImpl::newIterator() const
{
  OdDgSelectionSetIteratorPtr it = OdDgSelectionSetIteratorImpl::createObject(
    OdSmartPtr<OdDgSelectionSetImpl>(const_cast<OdDgSelectionSetImpl*>(this)));
  // Viewed through the run-time classes, as any holder of the generic
  // iterator will view it.
  OdSelectionSetIteratorPtr generic = OdSelectionSetIterator::cast(it.get());
  if (generic.isNull())
    throw OdError(eNotThatKindOfClass);
  return generic;
}

void OdDgSelectionSetImpl::addMember(const OdDgElementId& id, Member&& m)
{
  try
  {
    // Room in the order first: a failure then leaves no record without its
    // place in the order.
    if (m_order.size() == m_order.capacity())
      m_order.reserve(std::max<std::size_t>(8, m_order.size() * 2));
    m_members.emplace(id, std::move(m));
    m_order.push_back(id);
  }
  catch (const std::bad_alloc&)
  {
    throw OdError(eOutOfMemory);
  }
}

void OdDgSelectionSetImpl::append(const OdDgElementId& id, OdRxObject* how)
{
  if (m_members.count(id))
    return;
  Member m;
  m.method = how;
  addMember(id, std::move(m));
}

void OdDgSelectionSetImpl::append(const OdDgSubentityPath& path, OdRxObject* how)
{
  if (path.ids.empty())
    return;
  const OdDgElementId id = path.ids.back();
  auto it = m_members.find(id);
  if (it == m_members.end())
  {
    Member m;
    m.method = how;
    try
    {
      m.paths.push_back(path);
    }
    catch (const std::bad_alloc&)
    {
      throw OdError(eOutOfMemory);
    }
    addMember(id, std::move(m));
    return;
  }
  auto& paths = it->second.paths;
  if (std::find(paths.begin(), paths.end(), path) != paths.end())
    return;
  try
  {
    paths.push_back(path);
  }
  catch (const std::bad_alloc&)
  {
    throw OdError(eOutOfMemory);
  }
}

void OdDgSelectionSetImpl::remove(const OdDgElementId& id)
{
  if (!m_members.erase(id))
    return;
  auto at = std::find(m_order.begin(), m_order.end(), id);
  if (at != m_order.end())
    m_order.erase(at);
}

void OdDgSelectionSetImpl::remove(const OdDgSubentityPath& path)
{
  if (path.ids.empty())
    return;
  const OdDgElementId id = path.ids.back();
  auto it = m_members.find(id);
  if (it == m_members.end())
    return;
  auto& paths = it->second.paths;
  // A member selected whole goes with any path that ends at it.
  if (paths.empty())
  {
    remove(id);
    return;
  }
  auto at = std::find(paths.begin(), paths.end(), path);
  if (at == paths.end())
    return;
  paths.erase(at);
  if (paths.empty())
    remove(id);
}

bool OdDgSelectionSetImpl::isMember(const OdDgSubentityPath& path) const
{
  if (path.ids.empty())
    return false;
  auto it = m_members.find(path.ids.back());
  if (it == m_members.end())
    return false;
  const auto& paths = it->second.paths;
  return std::find(paths.begin(), paths.end(), path) != paths.end();
}

OdRxObjectPtr OdDgSelectionSetImpl::method(const OdDgElementId& id) const
{
  auto it = m_members.find(id);
  return it == m_members.end() ? OdRxObjectPtr() : it->second.method;
}

void OdDgSelectionSetImpl::clear()
{
  m_members.clear();
  m_order.clear();
}

OdUInt32 OdDgSelectionSetImpl::subentCount(const OdDgElementId& id) const
{
  auto it = m_members.find(id);
  return it == m_members.end() ? 0 : static_cast<OdUInt32>(it->second.paths.size());
}

bool OdDgSelectionSetImpl::getSubentity(const OdDgElementId& id, OdUInt32 index, OdDgSubentityPath& path) const
{
  auto it = m_members.find(id);
  if (it == m_members.end() || index >= it->second.paths.size())
    return false;
  path = it->second.paths[index];
  return true;
}

// ---------------------------------------------------------------------------

OdDgSelectionSetIteratorPtr OdDgSelectionSetIteratorImpl::createObject(const OdSmartPtr<OdDgSelectionSetImpl>& set)
{
  OdSmartPtr<OdDgSelectionSetIteratorImpl> it(new OdRxObjectImpl<OdDgSelectionSetIteratorImpl>(), kOdRxAttach);
  it->m_set = set;
  it->m_order = set->order();
  return OdDgSelectionSetIteratorPtr(it.get());
}

bool OdDgSelectionSetIteratorImpl::next()
{
  if (done())
    return false;
  ++m_pos;
  return !done();
}

OdDgElementId OdDgSelectionSetIteratorImpl::elementId() const
{
  return done() ? OdDgElementId() : m_order[m_pos];
}

OdRxObjectPtr OdDgSelectionSetIteratorImpl::method() const
{
  return done() ? OdRxObjectPtr() : m_set->method(m_order[m_pos]);
}

OdUInt32 OdDgSelectionSetIteratorImpl::subentCount() const
{
  return done() ? 0 : m_set->subentCount(m_order[m_pos]);
}

bool OdDgSelectionSetIteratorImpl::getSubentity(OdUInt32 index, OdDgSubentityPath& path) const
{
  return !done() && m_set->getSubentity(m_order[m_pos], index, path);
}

// ---------------------------------------------------------------------------
// Picking.

namespace
{
// Owner chains of real files nest a few levels; anything deeper is damage.
constexpr int kMaxOwnerDepth = 64;

OdInt64 toDevice(double v)
{
  const double rounded = v < 0 ? -std::floor(-v + 0.5) : std::floor(v + 0.5);
  // 2^63 itself does not fit.
  if (!std::isfinite(v) || std::fabs(v) + 0.5 > 9223372036854775808.0 || std::fabs(rounded) >= 9223372036854775808.0)
    throw OdError(eArithmeticOverflow);
  return static_cast<OdInt64>(rounded);
}

// Erased owners still name their elements while the stub holds them.
OdDgElementPtr openIncludingErased(const OdDgElementId& id)
{
  if (id.isNull())
    return OdDgElementPtr();
  if (!id.isErased())
    return id.openObject();
  return OdDgElementPtr(dynamic_cast<OdDgElement*>(id.stub()->object.get()));
}

OdDgElementPtr openElementStrict(const OdDgElementId& id)
{
  OdDgElementPtr e = openIncludingErased(id);
  if (!e.get())
    throw OdError(eNotThatKindOfClass);
  return e;
}
} // namespace

int OdDgSelectionSet::viewSelectionMode(int mode, const std::vector<OdGePoint3d>& worldPoints,
                                        const OdGeMatrix3d& viewing)
{
  switch (mode)
  {
  case kPoint:
    return 16;
  case kWindow:
    return 0;
  case kFence:
    return 2;
  case kWPoly:
    return 3;
  case kCPoly:
    return 4;
  case kBox:
  {
    if (worldPoints.size() != 2)
      throw OdError(eInvalidInput);
    // Drawn to the right it is a window, to the left a crossing.
    const OdGePoint3d a = viewing * worldPoints[0];
    const OdGePoint3d b = viewing * worldPoints[1];
    return b.x > a.x ? 0 : 1;
  }
  default:
    return 1;
  }
}

namespace
{
// Views name a database drawable by its stub; a DGN element is also known
// by its own id.
OdDgElementId idOfDrawable(const OdGiDrawable* drawable)
{
  if (!drawable)
    return OdDgElementId();
  if (const OdDgElement* e = dynamic_cast<const OdDgElement*>(drawable))
    return e->elementId();
  return odDgElementIdOf(drawable->id());
}

OdDgElementId idOfDesc(const OdGiDrawableDesc& desc)
{
  if (desc.persistId)
    return odDgElementIdOf(desc.persistId);
  return idOfDrawable(desc.pTransientDrawable);
}

// Nesting that deep is a chain that loops.
constexpr int kMaxPickDepth = 1024;

// Takes what the view picks into the set: the element just below the root
// that holds the picked drawable.
class SelectionReactor : public OdGsSelectionReactor
{
public:
  SelectionReactor(OdDgSelectionFilter* filter, const OdDgElementId& root, OdDgSelectionSet* set, int mode,
                   int subentMode, std::vector<OdGsDCPoint> devicePoints)
    : m_filter(filter), m_root(root), m_set(set), m_mode(mode), m_subentMode(subentMode),
      m_devicePoints(std::move(devicePoints))
  {
  }

  bool selected(const OdGiDrawableDesc& desc) override
  {
    if (!desc.pParent)
    {
      if (idOfDesc(desc) == m_root)
      {
        mark(desc);
        m_set->append(m_root);
      }
      return false;
    }
    const OdGiDrawableDesc* node = &desc;
    for (int depth = 0; node->pParent->pParent; ++depth)
    {
      if (depth >= kMaxPickDepth)
        return true;
      node = node->pParent;
    }
    const OdDgElementId picked = idOfDesc(*node);
    if (picked.isNull() || idOfDesc(*node->pParent) != m_root)
      return true;
    mark(*node);
    OdDgElementPtr element = openElementStrict(picked);
    OdDgElementId member = picked;
    // Up to the element directly below the root; a looping owner chain
    // stops at the first repeat.
    OdDgElementIdSet seen{member};
    for (int depth = 0; depth < kMaxOwnerDepth; ++depth)
    {
      const OdDgElementId owner = element->storedOwnerId();
      if (owner.isNull() || owner == m_root || !seen.insert(owner).second)
        break;
      OdDgElementPtr up = openIncludingErased(owner);
      if (!up.get())
        break;
      element = up;
      member = owner;
    }
    m_set->append(member);
    return true;
  }

  // Picks are taken by drawable only.
  OdUInt32 selected(const OdGiPathNode&, const OdGiViewport&) override { return kNotImplemented; }

private:
  void mark(const OdGiDrawableDesc& desc) const
  {
    desc.nDrawableFlags |= m_mode == OdDgSelectionSet::kPoint ? 0x21 : 0x01;
  }

  OdDgSelectionFilter* m_filter;
  OdDgElementId m_root;
  OdDgSelectionSet* m_set;
  int m_mode;
  // Kept for the view's sake; subentities are not picked.
  int m_subentMode;
  std::vector<OdGsDCPoint> m_devicePoints;
};
} // namespace

OdDgSelectionSetPtr OdDgSelectionSet::select(OdDgDatabase* database, OdGsView* view,
                                             const std::vector<OdGePoint3d>& worldPoints, int mode, int subentMode,
                                             OdRxObject* filter)
{
  static_assert(sizeof(long) >= sizeof(OdInt64), "device points hold 64-bit coordinates");
  if (!view)
    return OdDgSelectionSetPtr();
  if (!database)
    throw OdError(eNoDatabase);
  const OdGeMatrix3d toDeviceXform = view->worldToDeviceMatrix();
  const int viewMode = viewSelectionMode(mode, worldPoints, view->viewingMatrix());

  std::vector<OdGsDCPoint> device;
  const std::size_t n = worldPoints.size();
  auto transformAll = [&] {
    for (const OdGePoint3d& p : worldPoints)
    {
      const OdGePoint3d d = toDeviceXform * p;
      device.emplace_back(toDevice(d.x), toDevice(d.y));
    }
  };
  if (n > 2 || mode > kCrossing)
    transformAll();
  else if (n == 1)
  {
    const OdInt64 pickBox = database->appServices() ? database->appServices()->getPICKBOX() : 3;
    const OdGePoint3d d = toDeviceXform * worldPoints[0];
    const OdInt64 x = toDevice(d.x), y = toDevice(d.y);
    device.emplace_back(x - pickBox, y - pickBox);
    device.emplace_back(x + pickBox, y + pickBox);
  }
  else if (n == 2)
    transformAll();

  OdDgSelectionSetPtr set = createObject(database);
  // A fence needs two points, a polygon three.
  if ((mode > kCrossing && n <= 1) || (mode > kFence && n < 3))
    return set;
  OdDgSelectionFilter* typedFilter = nullptr;
  if (filter)
  {
    typedFilter = OdDgSelectionFilter::cast(filter).get();
    if (!typedFilter)
      throw OdError(eNotThatKindOfClass);
  }

  OdDgElementId root = view->numDrawables() ? idOfDrawable(view->drawableAt(0)) : OdDgElementId();
  if (root.isNull())
    root = database->getActiveModelId();

  SelectionReactor reactor(typedFilter, root, set.get(), mode, subentMode, device);
  view->select(device.data(), static_cast<int>(device.size()), &reactor,
               static_cast<OdGsView::SelectionMode>(viewMode));

  if (root != database->getActiveModelId() && set->numEntities() != 0)
  {
    OdDgElementPtr rootElement = openElementStrict(root);
    // A reference's own view draws its layout, which carries the
    // attachment: the pick is of the attachment.
    OdRxClass* layoutClass = OdDgReferenceLayout::desc();
    if (layoutClass && rootElement->isKindOf(layoutClass))
      if (const OdDgReferenceLayout* layout = dynamic_cast<const OdDgReferenceLayout*>(rootElement.get()))
        root = layout->getReferencedId();
    set->clear();
    set->append(root);
  }
  return set;
}
