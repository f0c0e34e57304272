#include <gtest/gtest.h>

#include "cells/DgAnnotationCells.h"
#include "elements/DgGraphicsElementPE.h"
#include "module/DgModule.h"
#include "OdAnsiString.h"
#include "cells/DgCellHeaderElements.h"
#include "geometry/DgLinearElements.h"
#include "elements/DgRecordOnlyElements.h"
#include "solids/DgSurfaceSolid.h"
#include "cells/DgSharedCellElements.h"
#include "geometry/DgMultilineElements.h"
#include "geometry/DgCurveElement.h"
#include "text/DgTextElements.h"

namespace
{
class GraphicsElementPE : public ::testing::Test
{
protected:
  OdDgModuleScope module;
  static OdDgElementPtr make(OdRxClass* cls) { return OdDgElement::cast(cls->create().get()); }
};
} // namespace

TEST_F(GraphicsElementPE, EveryGraphicClassFindsTheDefaultExtensions)
{
  OdDgElementPtr line = make(OdDgLine2d::desc());
  for (OdRxClass* pe : {OdDgGraphicsElementPE::desc(), OdDg2d3dConversionGraphicsElementPE::desc(),
                        OdDgDisplayStyleGraphicsElementPE::desc()})
  {
    ASSERT_NE(pe, nullptr);
    EXPECT_EQ(pe->myParent(), OdRxObject::desc());
    // queryX hands out a reference of its own.
    OdRxObjectPtr found(line->queryX(pe), kOdRxAttach);
    EXPECT_TRUE(found.get()) << OdAnsiString(pe->name()).c_str();
  }
  EXPECT_EQ(OdDgPropertiesOverrule::desc()->myParent(), OdRxOverrule::desc());
  // Records that are not graphic do not have them.
  OdDgElementPtr appData = make(OdDgApplicationData::desc());
  EXPECT_FALSE(OdDgGraphicsElementPE::cast(appData.get()).get());
}

TEST_F(GraphicsElementPE, LineStyleDataAndAnnotationAnswerOnlyOnTheirHosts)
{
  ASSERT_NE(OdDgLineStyleDataElementPE::desc(), nullptr);
  ASSERT_NE(OdDgAnnotativeObjectPE::desc(), nullptr);
  // class, whether it keeps line-style data, whether it can be annotative
  const struct
  {
    OdRxClass* cls;
    bool lineStyleData;
    bool annotative;
  } rows[] = {
      {OdDgLine2d::desc(), true, false},
      {OdDgLine3d::desc(), true, false},
      {OdDgMultiline::desc(), true, false},
      {OdDgSharedCellReference::desc(), true, true},
      {OdDgCellHeader3d::desc(), false, false},
      {OdDgText2d::desc(), false, true},
      {OdDgAnnotationCellHeader3d::desc(), false, true},
  };
  OdRxObject* curves = OdDgCurveElement2d::desc()->getX(OdDgLineStyleDataElementPE::desc()).get();
  ASSERT_NE(curves, nullptr);
  for (const auto& r : rows)
  {
    ASSERT_NE(r.cls, nullptr);
    SCOPED_TRACE(OdAnsiString(r.cls->name()).c_str());
    OdDgElementPtr e = make(r.cls);
    ASSERT_TRUE(e.get());
    // queryX hands out a reference of its own.
    const OdRxObjectPtr data(e->queryX(OdDgLineStyleDataElementPE::desc()), kOdRxAttach);
    EXPECT_EQ(!data.isNull(), r.lineStyleData);
    // One object serves every host.
    if (!data.isNull())
      EXPECT_EQ(data.get(), curves);
    const OdRxObjectPtr annotative(e->queryX(OdDgAnnotativeObjectPE::desc()), kOdRxAttach);
    EXPECT_EQ(!annotative.isNull(), r.annotative);
  }
}

TEST_F(GraphicsElementPE, ConversionsCopyTheElementOrHaveNothingToGive)
{
  OdDg2d3dConversionGraphicsElementPEPtr pe = OdDg2d3dConversionGraphicsElementPE::cast(make(OdDgCellHeader3d::desc()).get());
  ASSERT_TRUE(pe.get());
  OdDgElementPtr flat = make(OdDgCellHeader2d::desc()), solid = make(OdDgCellHeader3d::desc());
  OdDgElementPtr appData = make(OdDgApplicationData::desc());
  EXPECT_TRUE(pe->is3d(nullptr));
  EXPECT_TRUE(pe->is3d(appData.get()));
  EXPECT_FALSE(pe->is3d(flat.get()));
  EXPECT_TRUE(pe->is3d(solid.get()));

  // An element of the asked dimension comes back as a copy; no element
  // gives nothing.
  const struct
  {
    OdDgElement* element;
    bool to3d;
    bool copied;
  } cases[] = {{solid.get(), true, true}, {flat.get(), false, true}, {nullptr, true, false}, {nullptr, false, false}};
  for (const auto& c : cases)
  {
    SCOPED_TRACE(std::to_string(c.to3d) + (c.element ? OdAnsiString(c.element->isA()->name()).c_str() : "null"));
    OdDgElementPtr r = c.to3d ? pe->convertTo3d(c.element) : pe->convertTo2d(c.element);
    EXPECT_EQ(r.get() != nullptr, c.copied);
    if (r.get())
    {
      EXPECT_NE(r.get(), c.element);
      EXPECT_EQ(r->isA(), c.element->isA());
      EXPECT_EQ(r->recordBytes(), c.element->recordBytes());
      EXPECT_EQ(r->is3d(), c.element->is3d());
    }
  }
  // A cell of the other dimension converts into a cell of the asked one.
  OdDgElementPtr up = pe->convertTo3d(flat.get());
  ASSERT_TRUE(up.get());
  EXPECT_EQ(up->isA(), OdDgCellHeader3d::desc());
  OdDgElementPtr down = pe->convertTo2d(solid.get());
  ASSERT_TRUE(down.get());
  EXPECT_EQ(down->isA(), OdDgCellHeader2d::desc());
  EXPECT_FALSE(down->is3d());
}

TEST_F(GraphicsElementPE, RangeOfTheDefaultExtension)
{
  OdDgGraphicsElementPEPtr pe = OdDgGraphicsElementPE::cast(make(OdDgSolid::desc()).get());
  ASSERT_TRUE(pe.get());
  OdGeExtents3d ext;
  EXPECT_EQ(pe->getRange(nullptr, ext), eInvalidExtents);
  OdDgElementPtr line = make(OdDgSolid::desc());
  const OdInt64 inverted[6] = {10, 10, 10, -5, 0, 0};
  line->setRange(inverted, false);
  EXPECT_EQ(pe->getRange(line.get(), ext), eInvalidExtents);
  const OdInt64 box[6] = {1, 2, 3, 4, 5, 6};
  ASSERT_EQ(line->setRange(box, false), eOk);
  // A solid measured without drawing answers its stored range.
  OdGeExtents3d own;
  ASSERT_EQ(line->getExtentsWithoutDrawing(own), eOk);
  ASSERT_EQ(pe->getRange(line.get(), ext), eOk);
  EXPECT_EQ(ext.minPoint(), OdGePoint3d(1, 2, 3));
  EXPECT_EQ(ext.maxPoint(), OdGePoint3d(5, 7, 9));
  EXPECT_EQ(ext.minPoint(), own.minPoint());
  EXPECT_EQ(ext.maxPoint(), own.maxPoint());
}
