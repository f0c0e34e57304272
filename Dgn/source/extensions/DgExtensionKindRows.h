// Declares the classes of the extension table (DgExtensionClasses.def) that
// have no members of their own, under the parents the including header
// names. A header that declares a parent defines DG_EXT_KINDS_UNDER_<Parent>
// as `~, 1` before including this file and undefines it after; the rows
// under that parent are declared there and nowhere else. Included once per
// family, so it has no include guard.
//
// Such a class keeps what it was read from (a linkage its data bytes, an
// X-attribute its data) and answers its family's constant (primary id,
// handler id, option type, pattern type).

#include "registry/DgClassRowSelect.h"
#include "extensions/DgExtensionBase.h"

#define DG_EXT_KIND_WHEN(Parent) DG_ROW_WHEN(DG_EXT_KINDS_UNDER_, Parent)
#define DG_EXT_ABSTRACT(Name, Parent)                                                              \
  DG_EXT_KIND_WHEN(Parent)(class Name : public OdDgExtCppBase<Parent>::type {                      \
    RX_DECLARE_MEMBERS(Name);                                                                      \
  };)
#define DG_EXT_CLASS(Name, Parent, Value)                                                          \
  DG_EXT_KIND_WHEN(Parent)(class Name : public OdDgExtCppBase<Parent>::type {                      \
    RX_DECLARE_MEMBERS(Name);                                                                      \
                                                                                                   \
  public:                                                                                          \
    Name() { this->setClassValue(Value); }                                                         \
  };)
#define DG_EXT_OWN_ABSTRACT(Name, Parent)
#define DG_EXT_OWN_CLASS(Name, Parent, Value)
#include "extensions/DgExtensionClasses.def"
#undef DG_EXT_OWN_CLASS
#undef DG_EXT_OWN_ABSTRACT
#undef DG_EXT_CLASS
#undef DG_EXT_ABSTRACT
#undef DG_EXT_KIND_WHEN
