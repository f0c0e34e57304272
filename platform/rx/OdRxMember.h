// Members of run-time classes and value types: named parts (properties,
// collections, enumeration tags) that generic code lists, reads and writes
// by name without knowing the class behind them.
//
// A class (or value type) made with a member constructor gets its members on
// first use: the constructor is handed an OdRxMembersBuilder and adds them;
// the collection that results belongs to the class and lives as long as it.
// A member knows its owner (the class or property that lists it) without
// counting it, since the owner holds the member.
#ifndef OD_RX_MEMBER_H
#define OD_RX_MEMBER_H

#include <vector>

#include "OdPlatformTypes.h"
#include "OdRxAttribute.h"
#include "OdRxObject.h"
#include "OdSmartPtr.h"
#include "OdString.h"

class OdRxClass;
class OdRxValueType;
class OdRxMember;
typedef OdSmartPtr<OdRxMember> OdRxMemberPtr;
typedef std::vector<OdRxMemberPtr> OdRxMemberPtrArray;

class OdRxMember : public OdRxObject
{
  RX_DECLARE_BUILTIN_MEMBERS(OdRxMember)

public:
  ~OdRxMember() override;

  // Gives the member its name, value type and owner. A member created
  // through its class starts without them; callers initialise it once,
  // before listing it anywhere.
  void init(const OdString& name, const OdRxValueType* type, const OdRxObject* owner);

  const OdString& name() const { return m_name; }
  // The type of the member's values. OdError(eNotInitializedYet) for a
  // member that was never initialised.
  const OdRxValueType& type() const;
  // The class, value type or collection property that lists the member.
  const OdRxObject* owner() const { return m_owner; }

  const OdRxAttributeCollection& attributes() const { return m_attributes; }
  OdRxAttributeCollection& attributes() { return m_attributes; }

  // Members of each element of a collection (for example the fields of a
  // key of a list of keys), appended to `children`. Nothing by default.
  void children(OdRxMemberPtrArray& children) const { subChildren(children); }

protected:
  OdRxMember();
  virtual void subChildren(OdRxMemberPtrArray& children) const;

private:
  OdString m_name;
  const OdRxValueType* m_type = nullptr;
  const OdRxObject* m_owner = nullptr;
  OdRxAttributeCollection m_attributes;
};

// The members of one class, in the order the member constructor added them.
class OdRxMemberCollection
{
public:
  int count() const { return static_cast<int>(m_members.size()); }
  // OdError_InvalidIndex outside [0, count).
  OdRxMember* getAt(int index) const;
  // The first member of that name (exact comparison), or null.
  OdRxMember* find(const OdString& name) const;

private:
  friend class OdRxMembersBuilder;
  OdRxMemberPtrArray m_members;
};

// Handed to a member constructor: collects the members of one class.
class OdRxMembersBuilder
{
public:
  explicit OdRxMembersBuilder(const OdRxClass* owner, OdRxMemberCollection& collection)
    : m_owner(owner), m_collection(collection)
  {
  }
  // The class whose members are being built.
  const OdRxClass* owner() const { return m_owner; }
  // Keeps one reference to the member; a null member is ignored.
  void add(OdRxMember* member);

private:
  const OdRxClass* m_owner;
  OdRxMemberCollection& m_collection;
};

// Used by OdRxClass: runs a member constructor into a new collection (its
// exceptions propagate and nothing is kept), and frees a collection.
OdRxMemberCollection* odrxBuildMemberCollection(const OdRxClass* owner, void (*constructor)(OdRxMembersBuilder&, void*),
                                                void* userData);
void odrxDeleteMemberCollection(OdRxMemberCollection* collection);

// Where a lookup takes place; the default engine needs none.
class OdRxMemberQueryContext
{
public:
  virtual ~OdRxMemberQueryContext() = default;
};

// Finds members of an object by name. A boxed value (OdRxValueType.h) shows
// the members of its value's type; any other object those of its class and
// then of each ancestor, nearest first.
class OdRxMemberQueryEngine
{
public:
  static OdRxMemberQueryEngine* theEngine();

  // The member, or null. `withDynamicMembers` asks for members that objects
  // add at run time as well; this engine knows none, so it changes nothing.
  OdRxMemberPtr find(const OdRxObject* object, const OdString& name, const OdRxMemberQueryContext* context = nullptr,
                     bool withDynamicMembers = false) const;
};

#endif // OD_RX_MEMBER_H
