// The extension objects the module attaches at start count the references
// taken to them but never free themselves: they live until the module's
// stop, one object for every class they are attached to.
#include <gtest/gtest.h>

#include <vector>

#include "cells/DgCellBoundaryClip.h"
#include "cells/DgCellHeaderElements.h"
#include "cells/DgSharedCellElements.h"
#include "elements/DgGraphicsElementPE.h"
#include "elements/DgLinkNodes.h"
#include "geometry/DgCurveElement.h"
#include "module/DgModule.h"
#include "OdRxClass.h"

namespace
{
struct Attached
{
  const char* what;
  OdRxClass* (*extension)();
  std::vector<OdRxClass* (*)()> hosts;
};

std::vector<Attached> attachedExtensions()
{
  return {
    {"range", &OdDgGraphicsElementPE::desc, {&OdDgGraphicsElement::desc}},
    {"2D/3D conversion", &OdDg2d3dConversionGraphicsElementPE::desc, {&OdDgGraphicsElement::desc}},
    {"display style", &OdDgDisplayStyleGraphicsElementPE::desc, {&OdDgGraphicsElement::desc}},
    {"line-style data", &OdDgLineStyleDataElementPE::desc,
     {&OdDgCurveElement2d::desc, &OdDgCurveElement3d::desc, &OdDgSharedCellReference::desc}},
    {"cell boundary clip", &OdDgCellBoundaryClipPE::desc,
     {&OdDgCellHeader2d::desc, &OdDgCellHeader3d::desc, &OdDgSharedCellReference::desc}},
    {"link nodes", &OdDgLinkNodeElementPE::desc, {&OdDgElement::desc}},
  };
}

// A loose object of the class: its last reference going does not free it
// (freeing a local would crash), and a release too many keeps the count 0.
template <class T>
void looseObjectOutlivesItsReferences()
{
  T loose;
  {
    OdRxObjectPtr a(&loose), b(&loose);
    EXPECT_EQ(loose.numRefs(), 2);
  }
  EXPECT_EQ(loose.numRefs(), 0);
  loose.release();
  EXPECT_EQ(loose.numRefs(), 0);
  EXPECT_EQ(loose.isA(), T::desc());
}
} // namespace

TEST(DgModuleExtensions, OneObjectPerExtensionCountsReferencesAndOutlivesThem)
{
  OdDgModuleScope module;
  for (const Attached& a : attachedExtensions())
  {
    SCOPED_TRACE(a.what);
    OdRxObject* first = nullptr;
    for (OdRxClass* (*host)() : a.hosts)
    {
      ASSERT_NE(host(), nullptr);
      OdRxObject* object = host()->getX(a.extension()).get();
      ASSERT_NE(object, nullptr);
      if (!first)
        first = object;
      EXPECT_EQ(object, first) << "one object serves every host";
    }
    const long base = first->numRefs();
    {
      std::vector<OdRxObjectPtr> held(5, OdRxObjectPtr(first));
      EXPECT_EQ(first->numRefs(), base + 5);
    }
    EXPECT_EQ(first->numRefs(), base);
    // Still the live object of its class after every reference went.
    EXPECT_EQ(first->isA(), a.extension());
    EXPECT_EQ(a.hosts.front()()->getX(a.extension()).get(), first);
  }
}

TEST(DgModuleExtensions, ALooseObjectIsNeverFreedByItsReferences)
{
  OdDgModuleScope module;
  looseObjectOutlivesItsReferences<OdDgGraphicsElementPE>();
  looseObjectOutlivesItsReferences<OdDg2d3dConversionGraphicsElementPE>();
  looseObjectOutlivesItsReferences<OdDgDisplayStyleGraphicsElementPE>();
  looseObjectOutlivesItsReferences<OdDgLineStyleDataElementPE>();
  looseObjectOutlivesItsReferences<OdDgCellBoundaryClipPE>();
  looseObjectOutlivesItsReferences<OdDgLinkNodeElementPE>();
}
