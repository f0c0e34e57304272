#include "registry/DgRegistryClasses.h"

#include "OdError.h"
#include "OdRxDictionary.h"
#include "OdRxObjectImpl.h"

#define DG_REG_ABSTRACT(Name, Parent) RX_NO_CONS_DEFINE_MEMBERS(Name, Parent)
#define DG_REG_CLASS(Name, Parent) RX_CONS_DEFINE_MEMBERS(Name, Parent, Name)
#define DG_REG_OWN(Name, Parent)
#define DG_REG_OWN_ABSTRACT(Name, Parent)
#include "registry/DgRegistryClasses.def"
#undef DG_REG_OWN_ABSTRACT
#undef DG_REG_OWN
#undef DG_REG_CLASS
#undef DG_REG_ABSTRACT

RX_DEFINE_CLASS_MEMBERS(OdDgXAttributeSet, OdRxObject, "OdDgXAttributeSet", true)
OdRxObjectPtr OdDgXAttributeSet::pseudoConstructor()
{
  return OdRxObjectPtr(OdRxObjectImpl<OdDgXAttributeSet>::createObject());
}
// Made through the registered class, so that a set asked for before the
// module starts, or a class replaced by one of another kind, is an error
// and not an object of the wrong kind.
OdSmartPtr<OdDgXAttributeSet> OdDgXAttributeSet::createObject()
{
  if (!desc())
    throw OdError(eNotInitializedYet);
  OdRxObjectPtr made = desc()->create();
  OdDgXAttributeSetPtr set = OdDgXAttributeSet::cast(made.get());
  if (set.isNull())
    throw OdError(eNotThatKindOfClass);
  return set;
}
RX_NO_CONS_DEFINE_MEMBERS(OdDgEditor, OdDgRxEvent)
RX_NO_CONS_DEFINE_MEMBERS(OdDgRxEventImpl, OdDgEditor)
RX_CONS_DEFINE_MEMBERS(OdDgEditorImpl, OdDgRxEventImpl, OdDgEditorImpl)

namespace
{
OdRxClass* registeredClass(const char* name)
{
  OdRxObjectPtr found = odrxClassDictionary()->getAt(OdString(name));
  return found ? static_cast<OdRxClass*>(found.get()) : nullptr;
}

template <class T>
void registerOne(std::vector<std::function<void()>>& undo)
{
  T::rxInit();
  undo.push_back([] { T::rxUninit(); });
}
} // namespace

void OdDgNamedClass::rxInit()
{
  if (m_desc)
    throw OdError(eExtendedError);
  OdRxClass* parent = registeredClass(m_parent);
  if (!parent)
    parent = OdRxObject::desc();
  m_desc = ::odrxCreateClass(OdString(m_name), parent, m_make, 0, 0, 0, OdString(), OdString(), nullptr, 0,
                             nullptr, nullptr);
}

void OdDgNamedClass::rxUninit()
{
  if (!m_desc)
    throw OdError(eNotInitializedYet);
  ::odrxDeleteClass(m_desc);
  m_desc = nullptr;
}

OdDgEditorPtr odDgEditor()
{
  OdRxDictionaryPtr registry = odrxSysRegistry();
  if (registry.isNull() || !OdDgEditor::desc())
    return OdDgEditorPtr();
  OdRxObjectPtr service = registry->getAt(OdString("OdDgEditor"));
  return service.isNull() ? OdDgEditorPtr() : OdDgEditor::cast(service.get());
}

void odDgRegisterEditorClasses(std::vector<std::function<void()>>& undo)
{
  registerOne<OdDgEditor>(undo);
  registerOne<OdDgRxEventImpl>(undo);
  registerOne<OdDgEditorImpl>(undo);
}

int odDgDatabaseSideClassCount()
{
  int n = 1;
#define DG_REG_ABSTRACT(Name, Parent) ++n;
#define DG_REG_CLASS(Name, Parent) ++n;
#define DG_REG_NAMED(Name, Parent) ++n;
#include "registry/DgRegistryClasses.def"
#undef DG_REG_NAMED
#undef DG_REG_CLASS
#undef DG_REG_ABSTRACT
  return n;
}
