// The run-time members (descriptor, registration, pseudo-constructor and
// creator) of the rows of the element vocabulary (DgElementClasses.def),
// emitted by the file of each family for the rows of its own family, so
// that a class's members sit on the floor of the header that declares it.
//
// A family's file includes the headers that declare its classes, defines
// DG_CLASS_FAMILY_<family> as `~, 1` (one or more families) and includes
// this file: only the rows naming a selected family expand. Included once
// per family file, so it has no include guard; it takes back its macros
// and DG_CLASS_CUSTOM_FLAGS (the selectors are the includer's).
//
// Every class of the vocabulary is registered with its custom flags in the
// descriptor: those of DgClassCustomFlags.h, unless the family's file
// defines DG_CLASS_CUSTOM_FLAGS(Name) before including this header (shared
// cell definitions and the raster attachment components differ).
#include <type_traits>

#include "registry/DgClassCustomFlags.h"
#include "registry/DgClassRowSelect.h"
#include "registry/DgElementTypeTable.h"
#include "OdError.h"
#include "OdRxClass.h"
#include "OdRxObject.h"

#ifndef DG_CLASS_CUSTOM_FLAGS
#define DG_CLASS_CUSTOM_FLAGS(Name) odDgVocabularyCustomFlags(#Name)
#endif

// An element class enters its descriptor in the running module's element
// type table as it registers and takes the entry out as it leaves, so the
// entry always names the class's current descriptor; the bases and the
// classes without a type pass 0xFFFF, which the table ignores. The class
// answers the same pair read as signed numbers of their widths: 66/239 is
// 66/-17, and the bases' and untyped classes' 0xFFFF/0xFF is -1/-1.
#define DG_DEFINE_CLASS_MEMBERS(ClassName, ParentName, Type, Column)                              \
  OdRxClass* ClassName::g_pDesc = nullptr;                                                        \
  OdRxClass* ClassName::desc() { return g_pDesc; }                                                \
  void ClassName::rxInit()                                                                        \
  {                                                                                               \
    if (g_pDesc)                                                                                  \
      throw OdError(eExtendedError);                                                              \
    OdRxClass* pParentClass = ParentName::desc();                                                 \
    const OdString className(#ClassName);                                                         \
    g_pDesc = ::odrxCreateClass(className, pParentClass, &ClassName::pseudoConstructor, 0, 0, 0, OdString(), \
                                OdString(), nullptr, DG_CLASS_CUSTOM_FLAGS(ClassName), nullptr,   \
                                nullptr);                                                         \
    odDgEnterElementClass(Type, Column, g_pDesc);                                                 \
  }                                                                                               \
  void ClassName::rxUninit()                                                                      \
  {                                                                                               \
    if (!g_pDesc)                                                                                 \
      throw OdError(eNotInitializedYet);                                                          \
    odDgLeaveElementClass(Type, Column, g_pDesc);                                                 \
    ::odrxDeleteClass(g_pDesc);                                                                   \
    g_pDesc = nullptr;                                                                            \
  }                                                                                               \
  RX_DEFINE_RTTI_MEMBERS(ClassName, ParentName)                                                   \
  OdInt32 ClassName::getElementType() const { return static_cast<OdInt16>(static_cast<OdUInt16>(Type)); } \
  OdInt32 ClassName::getElementSubType() const { return static_cast<OdInt8>(static_cast<OdUInt8>(Column)); }

// Abstract bases answer an empty object rather than an error, so that a
// caller creating by descriptor can fall back without a catch. The bases
// declared by hand are defined the same way.
#define DG_ABSTRACT_CLASS(Name, Parent)                                                           \
  DG_DEFINE_CLASS_MEMBERS(Name, Parent, 0xFFFF, 0xFF)                                             \
  OdRxObjectPtr Name::pseudoConstructor() { return OdRxObjectPtr(); }                             \
  OdSmartPtr<Name> Name::createObject()                                                           \
  {                                                                                               \
    if (!g_pDesc)                                                                                 \
      throw OdError(eNotInitializedYet);                                                          \
    return OdSmartPtr<Name>();                                                                    \
  }
#define DG_OWN_ABSTRACT_CLASS(Name, Parent) DG_ABSTRACT_CLASS(Name, Parent)
// Own classes are defined like the others; their constructors are in their
// family's sources. A new object is made through the class's descriptor, so
// a class the running module has not registered (or none runs) makes none:
// OdError(eNotInitializedYet).
#define DG_ELEMENT_CLASS(Name, Parent, Type, Column)                                              \
  DG_DEFINE_CLASS_MEMBERS(Name, Parent, Type, Column)                                             \
  OdRxObjectPtr Name::pseudoConstructor() { return OdRxObjectPtr(OdRxObjectImpl<Name, Name>::createObject()); } \
  OdSmartPtr<Name> Name::createObject()                                                           \
  {                                                                                               \
    if (!g_pDesc)                                                                                 \
      throw OdError(eNotInitializedYet);                                                          \
    return OdSmartPtr<Name>(g_pDesc->create());                                                   \
  }
#define DG_UNTYPED_CLASS(Name, Parent) DG_ELEMENT_CLASS(Name, Parent, 0xFFFF, 0xFF)
#define DG_FAMILY(Family, ...) DG_ROW_WHEN(DG_CLASS_FAMILY_, Family)(__VA_ARGS__)
#include "registry/DgElementClasses.def"
#undef DG_FAMILY
#undef DG_UNTYPED_CLASS
#undef DG_ELEMENT_CLASS
#undef DG_OWN_ABSTRACT_CLASS
#undef DG_ABSTRACT_CLASS
#undef DG_DEFINE_CLASS_MEMBERS
#undef DG_CLASS_CUSTOM_FLAGS
