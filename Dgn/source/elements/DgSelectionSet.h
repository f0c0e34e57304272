// Selection sets of DGN elements for hosts that edit: an ordered set of
// element ids, each optionally refined by subentity paths and tagged with
// how it was picked, and the routine that asks a view for the elements
// under a pick point, box, window, polygon or fence.
#pragma once

#include <map>
#include <vector>

#include "elements/DgElement.h"
#include "OdEdInputTracker.h"
#include "OdGeMatrix3d.h"
#include "OdGePoint3d.h"
#include "OdSelectionSet.h"

class OdDgDatabase;

// A face, edge or vertex of a member, reached through its owners: the ids
// run from the outermost owner down to the member itself.
struct OdDgSubentityPath
{
  enum Type
  {
    kNullSubentType = 0,
    kFaceSubentType = 1,
    kEdgeSubentType = 2,
    kVertexSubentType = 3,
    kMlineSubentCache = 4,
    kClassSubentType = 5
  };
  std::vector<OdDgElementId> ids;
  OdInt32 type = kNullSubentType;
  OdInt64 index = 0;

  bool operator==(const OdDgSubentityPath& o) const { return ids == o.ids && type == o.type && index == o.index; }
};

class OdDgSelectionSetIterator;
typedef OdSmartPtr<OdDgSelectionSetIterator> OdDgSelectionSetIteratorPtr;
class OdDgSelectionSet;
typedef OdSmartPtr<OdDgSelectionSet> OdDgSelectionSetPtr;

// Decides which picked elements a selection keeps; hosts implement it.
class OdDgSelectionFilter : public OdRxObject
{
  RX_DECLARE_MEMBERS(OdDgSelectionFilter);

public:
  virtual bool accept(const OdDgElementId& id) const = 0;
};

// Follows a selection while a host's editor builds it: shows the picked
// elements in the views (the tracker's drawables) and hears what joins and
// leaves the set. Hosts implement it; the library only names it.
class OdEdDgSSetTracker : public OdEdInputTracker
{
  RX_DECLARE_MEMBERS(OdEdDgSSetTracker);

public:
  // False when the tracker refuses the change.
  virtual bool append(const std::vector<OdDgElementId>& ids, OdRxObject* method) = 0;
  virtual bool remove(const std::vector<OdDgElementId>& ids, OdRxObject* method) = 0;
};

class OdGsView;

// The generic forms (ids as their stubs) are those every editor shares; each
// forwards to the typed form, which the implementation supplies.
class OdDgSelectionSet : public OdSelectionSet
{
  RX_DECLARE_MEMBERS(OdDgSelectionSet);

public:
  // Picking modes as callers name them.
  enum Mode
  {
    kPoint = 0,
    kBox = 1,
    kWindow = 2,
    kCrossing = 3,
    kFence = 4,
    kWPoly = 5,
    kCPoly = 6
  };

  // OdError(eNoDatabase) for no database.
  static OdDgSelectionSetPtr createObject(OdDgDatabase* database);
  // The set of the id's database, after the id was opened (its errors
  // propagate).
  static OdDgSelectionSetPtr createObject(const OdDgElementId& id);

  // Asks the view for what the points take. Null for no view. OdError: eNoDatabase, eInvalidInput for a box
  // without exactly two points, eArithmeticOverflow for device coordinates
  // beyond 64 bits, eNotThatKindOfClass for a filter or root of another
  // class. A pick point's square is as large as the host services' pick
  // box (3 without services). A root that is a reference layout stands
  // for the attachment it carries.
  static OdDgSelectionSetPtr select(OdDgDatabase* database, OdGsView* view,
                                    const std::vector<OdGePoint3d>& worldPoints, int mode, int subentMode,
                                    OdRxObject* filter);
  // The view's selection mode for a picking mode (box decides by its
  // direction after the viewing transform).
  static int viewSelectionMode(int mode, const std::vector<OdGePoint3d>& worldPoints, const OdGeMatrix3d& viewing);

  // The generic forms.
  OdDbBaseDatabase* baseDatabase() const override;
  using OdSelectionSet::numEntities;
  // Not counted: always 0.
  OdUInt32 numEntities(OdDbStub*) const override { return 0; }
  void append(OdDbStub* id, OdRxObject* method = nullptr) override;
  void append(const OdDbBaseFullSubentPath& path, OdRxObject* method = nullptr) override;
  // Each member of `other` in its order with its method, then its paths.
  void append(const OdSelectionSet* other) override;
  void remove(OdDbStub* id) override;
  void remove(const OdDbBaseFullSubentPath& path) override;
  // The paths of each member of `other`, then the member itself when it
  // is left here without paths.
  void remove(const OdSelectionSet* other) override;
  bool isMember(OdDbStub* id) const override;
  bool isMember(const OdDbBaseFullSubentPath& path) const override;
  OdRxObjectPtr method(OdDbStub* id) const override;

  // The typed forms.
  virtual void clear() = 0;
  virtual OdDgDatabase* database() const = 0;
  virtual std::vector<OdDgElementId> objectIdArray() const;
  virtual void append(const OdDgElementId& id, OdRxObject* method = nullptr) = 0;
  virtual void append(const std::vector<OdDgElementId>& ids, OdRxObject* method = nullptr);
  virtual void append(const OdDgSubentityPath& path, OdRxObject* method = nullptr) = 0;
  virtual void remove(const OdDgElementId& id) = 0;
  virtual void remove(const std::vector<OdDgElementId>& ids);
  virtual void remove(const OdDgSubentityPath& path) = 0;
  virtual bool isMember(const OdDgElementId& id) const = 0;
  virtual bool isMember(const OdDgSubentityPath& path) const = 0;
  virtual OdRxObjectPtr method(const OdDgElementId& id) const = 0;
  virtual OdUInt32 subentCount(const OdDgElementId&) const { return 0; }
  virtual bool getSubentity(const OdDgElementId&, OdUInt32, OdDgSubentityPath&) const { return false; }
  virtual OdRxObjectPtr method(const OdDgSubentityPath&) const { return OdRxObjectPtr(); }

  void append(const OdDgSelectionSet& other) { append(static_cast<const OdSelectionSet*>(&other)); }
  void remove(const OdDgSelectionSet& other) { remove(static_cast<const OdSelectionSet*>(&other)); }
};

// The generic id of an element is its stub; a DGN stub is only ever given
// out as one and taken back the same way.
inline OdDbStub* odDgGenericId(const OdDgElementId& id) { return reinterpret_cast<OdDbStub*>(id.stub()); }
inline OdDgElementId odDgElementIdOf(OdDbStub* id) { return OdDgElementId(reinterpret_cast<OdDgElementStub*>(id)); }
OdDbBaseFullSubentPath odDgGenericPath(const OdDgSubentityPath& path);
OdDgSubentityPath odDgSubentityPathOf(const OdDbBaseFullSubentPath& path);

class OdDgSelectionSetIterator : public OdSelectionSetIterator
{
  RX_DECLARE_MEMBERS(OdDgSelectionSetIterator);

public:
  // The generic forms.
  OdDbStub* objectId() const override { return odDgGenericId(elementId()); }
  bool getSubentity(OdUInt32 index, OdDbBaseFullSubentPath& path) const override;

  // The typed forms.
  virtual OdDgElementId elementId() const = 0;
  virtual bool getSubentity(OdUInt32 index, OdDgSubentityPath& path) const = 0;
};

class OdDgSelectionSetImpl : public OdDgSelectionSet
{
public:
  static OdSmartPtr<OdDgSelectionSetImpl> createObject(OdDgDatabase* database);
  ~OdDgSelectionSetImpl() override { clear(); }

  OdDgDatabase* database() const override { return m_database; }
  // Handed out as the kit's iterator only once the run-time classes agree
  // that it is one (OdError(eNotThatKindOfClass) otherwise).
  OdSelectionSetIteratorPtr newIterator() const override;
  OdUInt32 numEntities() const override { return static_cast<OdUInt32>(m_order.size()); }
  using OdDgSelectionSet::append;
  using OdDgSelectionSet::remove;
  using OdDgSelectionSet::method;
  using OdDgSelectionSet::isMember;
  using OdDgSelectionSet::numEntities;
  void append(const OdDgElementId& id, OdRxObject* method = nullptr) override;
  void append(const OdDgSubentityPath& path, OdRxObject* method = nullptr) override;
  void remove(const OdDgElementId& id) override;
  void remove(const OdDgSubentityPath& path) override;
  bool isMember(const OdDgElementId& id) const override { return m_members.count(id) != 0; }
  bool isMember(const OdDgSubentityPath& path) const override;
  OdRxObjectPtr method(const OdDgElementId& id) const override;
  void clear() override;
  std::vector<OdDgElementId> objectIdArray() const override { return m_order; }
  OdUInt32 subentCount(const OdDgElementId& id) const override;
  bool getSubentity(const OdDgElementId& id, OdUInt32 index, OdDgSubentityPath& path) const override;

  const std::vector<OdDgElementId>& order() const { return m_order; }

private:
  struct Member
  {
    OdRxObjectPtr method;
    std::vector<OdDgSubentityPath> paths;
  };
  // OdError(eOutOfMemory) when the set cannot grow.
  void addMember(const OdDgElementId& id, Member&& m);

  OdDgDatabase* m_database = nullptr;
  OdDgElementIdMap<Member> m_members;
  std::vector<OdDgElementId> m_order;
};

// Walks the order of the set as it was when the iterator was made.
class OdDgSelectionSetIteratorImpl : public OdDgSelectionSetIterator
{
public:
  static OdDgSelectionSetIteratorPtr createObject(const OdSmartPtr<OdDgSelectionSetImpl>& set);

  using OdDgSelectionSetIterator::getSubentity;
  bool done() const override { return m_pos >= m_order.size(); }
  bool next() override;
  OdDgElementId elementId() const override;
  OdRxObjectPtr method() const override;
  OdUInt32 subentCount() const override;
  bool getSubentity(OdUInt32 index, OdDgSubentityPath& path) const override;

private:
  OdSmartPtr<OdDgSelectionSetImpl> m_set;
  std::vector<OdDgElementId> m_order;
  std::size_t m_pos = 0;
};
