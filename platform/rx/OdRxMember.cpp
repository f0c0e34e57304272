#include "OdRxMember.h"

#include "OdError.h"
#include "OdRxClass.h"
#include "OdRxValueType.h"

RX_DEFINE_BUILTIN_MEMBERS(OdRxMember, OdRxObject, nullptr)

OdRxMember::OdRxMember() = default;
OdRxMember::~OdRxMember() = default;

void OdRxMember::init(const OdString& name, const OdRxValueType* type, const OdRxObject* owner)
{
  m_name = name;
  m_type = type;
  m_owner = owner;
}

const OdRxValueType& OdRxMember::type() const
{
  if (!m_type)
    throw OdError(eNotInitializedYet);
  return *m_type;
}

void OdRxMember::subChildren(OdRxMemberPtrArray&) const {}

OdRxMember* OdRxMemberCollection::getAt(int index) const
{
  if (index < 0 || index >= count())
    throw OdError_InvalidIndex();
  return m_members[static_cast<std::size_t>(index)].get();
}

OdRxMember* OdRxMemberCollection::find(const OdString& name) const
{
  for (const OdRxMemberPtr& m : m_members)
    if (m->name() == name)
      return m.get();
  return nullptr;
}

void OdRxMembersBuilder::add(OdRxMember* member)
{
  if (member)
    m_collection.m_members.push_back(OdRxMemberPtr(member));
}

OdRxMemberCollection* odrxBuildMemberCollection(const OdRxClass* owner, void (*constructor)(OdRxMembersBuilder&, void*),
                                                void* userData)
{
  OdRxMemberCollection* collection = new OdRxMemberCollection;
  try
  {
    OdRxMembersBuilder builder(owner, *collection);
    constructor(builder, userData);
  }
  catch (...)
  {
    delete collection;
    throw;
  }
  return collection;
}

void odrxDeleteMemberCollection(OdRxMemberCollection* collection)
{
  delete collection;
}

OdRxMemberQueryEngine* OdRxMemberQueryEngine::theEngine()
{
  static OdRxMemberQueryEngine s_engine;
  return &s_engine;
}

OdRxMemberPtr OdRxMemberQueryEngine::find(const OdRxObject* object, const OdString& name,
                                          const OdRxMemberQueryContext*, bool) const
{
  if (!object)
    return OdRxMemberPtr();
  OdRxBoxedValuePtr box = OdRxBoxedValue::cast(object);
  // A boxed value's context answers class queries for it, so the box test
  // looks at the object itself, not at what its query reaches.
  if (box.get() == object)
  {
    const OdRxMemberCollection* members = box->value()->type().members();
    return OdRxMemberPtr(members ? members->find(name) : nullptr);
  }
  for (const OdRxClass* cls = object->isA(); cls; cls = cls->myParent())
  {
    const OdRxMemberCollection* members = cls->members();
    if (!members)
      continue;
    if (OdRxMember* found = members->find(name))
      return OdRxMemberPtr(found);
  }
  return OdRxMemberPtr();
}
