// Complexity tags: the protocol extension through which the conversion
// appends a converted component to its converted owner without knowing the
// owner's class. One tag is attached to each V8 class that takes components
// while the V7 module is loaded; an owner without one gets no components.
#pragma once

#include "OdRxObject.h"
#include "OdRxObjectImpl.h"
#include "elements/DgElement.h"

class Complexity_extension : public OdRxObject
{
public:
  RX_DECLARE_MEMBERS(Complexity_extension);

  // Appends `child` to `owner`.
  virtual void addComponent(OdDgElement* owner, const OdDgElementPtr& child) const = 0;
};
typedef OdSmartPtr<Complexity_extension> Complexity_extensionPtr;

// The tag of one V8 owner class; the object lives in the module and counts
// no references (it is never freed through them).
class Complexity_tag : public Complexity_extension
{
public:
  void addRef() override {}
  void release() override {}
  long numRefs() const override { return 1; }
};

#define ISFF_COMPLEXITY_TAG(Name)                                                                  \
  class Name : public Complexity_tag                                                               \
  {                                                                                                \
  public:                                                                                          \
    void addComponent(OdDgElement* owner, const OdDgElementPtr& child) const override;             \
  };
ISFF_COMPLEXITY_TAG(Complexity_solid)
ISFF_COMPLEXITY_TAG(Complexity_surface)
ISFF_COMPLEXITY_TAG(Complexity_model)
ISFF_COMPLEXITY_TAG(Complexity_cell2d)
ISFF_COMPLEXITY_TAG(Complexity_cell3d)
ISFF_COMPLEXITY_TAG(Complexity_complexShape)
ISFF_COMPLEXITY_TAG(Complexity_complexString)
ISFF_COMPLEXITY_TAG(Complexity_textNode2d)
ISFF_COMPLEXITY_TAG(Complexity_textNode3d)
ISFF_COMPLEXITY_TAG(Complexity_sharedCellDefinition)
ISFF_COMPLEXITY_TAG(Complexity_rasterHeader2d)
ISFF_COMPLEXITY_TAG(Complexity_rasterHeader3d)
#undef ISFF_COMPLEXITY_TAG

// The tag attached to an owner's class (or an ancestor's), null when none.
const Complexity_extension* odIsffComplexityOf(const OdDgElement* owner);
