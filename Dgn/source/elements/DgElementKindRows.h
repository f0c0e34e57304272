// Declares the classes of the element vocabulary (DgElementClasses.def)
// that have no members of their own, under the parents the including header
// names. A header that declares a parent defines DG_KINDS_UNDER_<Parent> as
// `~, 1` before including this file and undefines it after; the rows under
// that parent are declared there and nowhere else, so a file that uses a
// kind includes its family's header, not every kind. Dimension kinds are
// named by OdDgDimension, raster classes by their second base OdDgRaster.
// Included once per family, so it has no include guard.
//
// Each such class is an element whose fields stay in its record until the
// element core gives it readers of its own. Abstract bases make nothing
// through their descriptors; a new element of a concrete class carries its
// element type, and a graphic one a display block (3D for the 3D classes).

#include <type_traits>

#include "registry/DgClassRowSelect.h"

#define DG_KIND_WHEN(Parent) DG_ROW_WHEN(DG_KINDS_UNDER_, Parent)

#define DG_ABSTRACT_CLASS(Name, Parent)                                                           \
  DG_KIND_WHEN(Parent)(class Name : public Parent { DG_DECLARE_ELEMENT_MEMBERS(Name); };)
#define DG_ELEMENT_CLASS(Name, Parent, Type, Column)                                              \
  DG_KIND_WHEN(Parent)(class Name : public Parent {                                               \
    DG_DECLARE_ELEMENT_MEMBERS(Name);                                                                     \
                                                                                                  \
  public:                                                                                         \
    Name() { initNewRecord(Type, Column, std::is_base_of<OdDgGraphicsElement, Name>::value); }    \
  };)
#define DG_OWN_ELEMENT_CLASS(Name, Parent, Type, Column)
#define DG_OWN_ABSTRACT_CLASS(Name, Parent)
#define DG_OWN_UNTYPED_CLASS(Name, Parent)
// A dimension kind: its tool works on the template of the dimension part,
// which is built before the tool part.
#define DG_DIM_KIND_CLASS(Name, Tool, Type, Column)                                               \
  DG_KIND_WHEN(OdDgDimension)(class Name : public OdDgDimension, public Tool {                    \
    DG_DECLARE_ELEMENT_MEMBERS(Name);                                                                     \
                                                                                                  \
  public:                                                                                         \
    Name() : Tool(Column, dimTemplate(), &OdDgDimension::templateChanged, static_cast<OdDgDimension*>(this)) \
    {                                                                                             \
      initNewRecord(Type, Column, true);                                                          \
      /* A new dimension is drawn in the dimension class. */                                      \
      m_disp.setElementClass(3);                                                                  \
      syncHeaderBytes();                                                                          \
      initKindTemplate(Column);                                                                   \
      initKindSettings();                                                                         \
    }                                                                                             \
  };)
#define DG_RASTER_CLASS(Name, Parent, Type, Column)                                               \
  DG_KIND_WHEN(OdDgRaster)(class Name : public Parent, public OdDgRaster {                        \
    DG_DECLARE_ELEMENT_MEMBERS(Name);                                                                     \
                                                                                                  \
  public:                                                                                         \
    Name() { initNewRecord(Type, Column, std::is_base_of<OdDgGraphicsElement, Name>::value); }    \
  };)
#define DG_UNTYPED_CLASS(Name, Parent) DG_ABSTRACT_CLASS(Name, Parent)
#include "registry/DgElementClasses.def"
#undef DG_UNTYPED_CLASS
#undef DG_RASTER_CLASS
#undef DG_DIM_KIND_CLASS
#undef DG_OWN_UNTYPED_CLASS
#undef DG_OWN_ABSTRACT_CLASS
#undef DG_OWN_ELEMENT_CLASS
#undef DG_ELEMENT_CLASS
#undef DG_ABSTRACT_CLASS
#undef DG_KIND_WHEN
