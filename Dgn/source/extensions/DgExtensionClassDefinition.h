// The run-time members of the member-less classes of the extension table
// (DgExtensionClasses.def) under the parents the including file names, the
// same way DgExtensionKindRows.h declares them: a file defines
// DG_EXT_KINDS_UNDER_<Parent> as `~, 1` for the parents its family's header
// declares the rows of, includes this file and undefines them after. So the
// members of a row are emitted in the family that declares it. Included once
// per family, so it has no include guard. Rows with members of their own
// are defined by hand beside their members.

#include "registry/DgClassRowSelect.h"
#include "OdRxClass.h"

#define DG_EXT_DEFINE_WHEN(Parent) DG_ROW_WHEN(DG_EXT_KINDS_UNDER_, Parent)
#define DG_EXT_ABSTRACT(Name, Parent) DG_EXT_DEFINE_WHEN(Parent)(RX_NO_CONS_DEFINE_MEMBERS(Name, Parent))
#define DG_EXT_CLASS(Name, Parent, Value) DG_EXT_DEFINE_WHEN(Parent)(RX_CONS_DEFINE_MEMBERS(Name, Parent, Name))
#define DG_EXT_OWN_ABSTRACT(Name, Parent)
#define DG_EXT_OWN_CLASS(Name, Parent, Value)
#include "extensions/DgExtensionClasses.def"
#undef DG_EXT_OWN_CLASS
#undef DG_EXT_OWN_ABSTRACT
#undef DG_EXT_CLASS
#undef DG_EXT_ABSTRACT
#undef DG_EXT_DEFINE_WHEN
