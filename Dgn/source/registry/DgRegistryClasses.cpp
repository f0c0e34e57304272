/*
 * Expands the rows of DgRegistryClasses.def into run-time class definitions, adds the X-attribute
 * set and the editor classes by hand, and looks up the editor service. A null desc() means the
 * class is not registered, so createObject() and odDgEditor() test it first.
 */
#include "registry/DgRegistryClasses.h"

#include "OdError.h"
#include "OdRxDictionary.h"
#include "OdRxObjectImpl.h"

#define DG_REG_ABSTRACT(Name, Parent) RX_NO_CONS_DEFINE_MEMBERS(Name, Parent)
#define DG_REG_CLASS(Name, Parent) RX_CONS_DEFINE_MEMBERS(Name, Parent, Name)
// The header only forward-declares the classes of these rows, so no members are defined for them
// here.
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
template <class T>
void registerOne(std::vector<std::function<void()>>& undo)
{
  // The undo step is recorded after rxInit() returns, so a class whose registration throws gets no
  // rxUninit().
  T::rxInit();
  undo.push_back([] { T::rxUninit(); });
}
} // namespace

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
  // Base before derived, as each class names its parent; running undo from the back unregisters
  // them in the opposite order.
  registerOne<OdDgEditor>(undo);
  registerOne<OdDgRxEventImpl>(undo);
  registerOne<OdDgEditorImpl>(undo);
}

int odDgDatabaseSideClassCount()
{
  // Starts at 1 for OdDgXAttributeSet, which is defined by hand; two counted rows would then give
  // 3.
  int n = 1;
#define DG_REG_ABSTRACT(Name, Parent) ++n;
#define DG_REG_CLASS(Name, Parent) ++n;
#include "registry/DgRegistryClasses.def"
#undef DG_REG_CLASS
#undef DG_REG_ABSTRACT
  return n;
}
