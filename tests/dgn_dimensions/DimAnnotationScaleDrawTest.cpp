// Dimensions drawn at another annotation scale: an annotative dimension
// draws what a plain one with its text sizes, geometry distances and point
// offsets multiplied by the drawing's scale over its own draws, its record keeps
// its sizes, and a dimension that is not annotative draws as it did.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "DimensionDrawSetUp.h"
#include "../dgn_testkit/DgModelDrawFixture.h"
#include "../dgn_testkit/DgRecordingDraw.h"
#include "dimensions/DgDimension.h"
#include "dimensions/DgDimensionRecord.h"
#include "symbology/DgDrawUtilities.h"
#include "symbology/DgGiAuxDataForDgDatabase.h"
#include "OdRxObjectImpl.h"

namespace
{
// Drawing data of annotation scale `scale`; `extra` bit 3 switches
// annotation scaling off.
OdGiAuxiliaryDataPtr drawingData(double scale, OdUInt8 extra = 0)
{
  OdGiAuxDataForDgDatabasePtr a = OdRxObjectImpl<OdGiAuxDataForDgDatabase>::createObject();
  a->setScale(scale);
  a->setExtraSwitches(extra);
  return OdGiAuxiliaryDataPtr(a.get());
}

// A recording draw whose traits carry drawing data, as a view's do.
class ScaledDraw : public dgntest::RecordingDraw
{
public:
  explicit ScaledDraw(OdGiAuxiliaryData* data) { traits.data = data; }
  OdGiSubEntityTraits& subEntityTraits() const override { return traits; }
  mutable dgntest::AuxTraits traits;
};

CDGDimensionPoint point(double x, double y, double offset = 0.0)
{
  CDGDimensionPoint p;
  p.setPoint(OdGePoint3d(x, y, 0.0));
  p.setDimLineOffset(offset);
  return p;
}

struct KindCase
{
  const char* name;
  OdRxClass* (*desc)();
  std::vector<CDGDimensionPoint> points;
  OdUInt32 templateBits;
};

const KindCase kKinds[] = {
  {"size arrow", &OdDgDimSizeArrow::desc, {point(0, 0, 2), point(10, 0)}, 0},
  {"stacked location", &OdDgDimStackedLocation::desc, {point(0, 0, 2), point(10, 0), point(16, 0)}, 1u << 15},
  {"angle size", &OdDgDimAngleSize::desc, {point(0, 0), point(4, 0, 1), point(0, 4)}, 0},
  {"radius", &OdDgDimRadius::desc, {point(0, 0), point(5, 0), point(3, 4)}, 0},
  {"diameter parallel", &OdDgDimDiameterParallel::desc, {point(0, 0), point(5, 0), point(2, 8)}, 1u << 26},
};

class AnnotationScaleDraw : public dgntest::EmptyModelTest
{
protected:
  // A dimension of the kind in the model; its sizes multiplied by `sizes`.
  OdSmartPtr<OdDgDimension> place(const KindCase& k, double sizes)
  {
    // Witness offset and extension, text margin, minimum leader,
    // terminator width and height, stack offset, centre mark size.
    const dimdraw::DimensionSizes base{
        0.5, 0.5, {{0, 0.25}, {1, 0.5}, {3, 0.2}, {4, 1.0}, {5, 0.4}, {6, 0.2}, {7, 0.0}, {8, 0.3}}, false};
    OdSmartPtr<OdDgDimension> dim = dimdraw::makeDimension(
        k.desc(), base,
        [&](EDimension& r) {
          for (const CDGDimensionPoint& p : k.points)
            EXPECT_EQ(r.appendPoint(p), eOk);
          r.setTemplateFlags(r.getTemplateFlags() | k.templateBits);
        },
        [&](EDimension& r) { r.scaleSizes(sizes); });
    db->addElement(dim.get(), 0, model->elementId());
    return dim;
  }

  static std::vector<dgntest::DrawnPrimitive> drawing(const OdDgDimension& dim, OdGiAuxiliaryData* data)
  {
    ScaledDraw wd(data);
    EXPECT_TRUE(dim.worldDraw(&wd));
    return wd.drawn();
  }

  static void expectSame(const std::vector<dgntest::DrawnPrimitive>& a, const std::vector<dgntest::DrawnPrimitive>& b,
                         const char* what)
  {
    SCOPED_TRACE(what);
    ASSERT_EQ(a.size(), b.size());
    for (std::size_t i = 0; i < a.size(); ++i)
    {
      ASSERT_EQ(a[i].kind, b[i].kind) << i;
      ASSERT_EQ(a[i].points.size(), b[i].points.size()) << i;
      for (std::size_t k = 0; k < a[i].points.size(); ++k)
        EXPECT_LE(a[i].points[k].distanceTo(b[i].points[k]), 1e-9) << a[i].kind << " " << i << "." << k;
    }
  }

  static bool differ(const std::vector<dgntest::DrawnPrimitive>& a, const std::vector<dgntest::DrawnPrimitive>& b)
  {
    if (a.size() != b.size())
      return true;
    for (std::size_t i = 0; i < a.size(); ++i)
    {
      if (a[i].kind != b[i].kind || a[i].points.size() != b[i].points.size())
        return true;
      for (std::size_t k = 0; k < a[i].points.size(); ++k)
        if (a[i].points[k].distanceTo(b[i].points[k]) > 1e-9)
          return true;
    }
    return false;
  }
};
} // namespace

// The dimension's annotation switch and scale decide: an annotative one of
// a model that allows annotation draws at the drawing's scale.
TEST_F(AnnotationScaleDraw, UsesAnnotationScaleReadsTheDimension)
{
  OdSmartPtr<OdDgDimension> dim = place(kKinds[0], 1.0);
  model->setAnnotationScale(1.0);
  db->setAuxData(drawingData(2.0).get());
  EXPECT_FALSE(OdDgGraphicsElement::hasAnnotationFlag(dim.get()));
  EXPECT_FALSE(OdDgGraphicsElement::usesAnnotationScale(dim.get(), nullptr));
  dim->setAnnotative(true);
  ASSERT_TRUE(dim->getUseAnnotationScale());
  EXPECT_TRUE(OdDgGraphicsElement::hasAnnotationFlag(dim.get()));
  EXPECT_DOUBLE_EQ(dim->getAnnotationScale(), 1.0);
  EXPECT_TRUE(OdDgGraphicsElement::usesAnnotationScale(dim.get(), nullptr));
  // The drawing's scale equal to the dimension's own: nothing to switch.
  db->setAuxData(drawingData(1.0).get());
  EXPECT_FALSE(OdDgGraphicsElement::usesAnnotationScale(dim.get(), nullptr));
  // Scaling switched off, no drawing data, a model that turns annotation off.
  db->setAuxData(drawingData(2.0, 0x8).get());
  EXPECT_FALSE(OdDgGraphicsElement::usesAnnotationScale(dim.get(), nullptr));
  db->setAuxData(nullptr);
  EXPECT_FALSE(OdDgGraphicsElement::usesAnnotationScale(dim.get(), nullptr));
  db->setAuxData(drawingData(2.0).get());
  model->setFlagBit12(true);
  EXPECT_FALSE(OdDgGraphicsElement::hasAnnotationFlag(dim.get()));
  EXPECT_FALSE(OdDgGraphicsElement::usesAnnotationScale(dim.get(), nullptr));
  model->setFlagBit12(false);
  EXPECT_TRUE(OdDgGraphicsElement::usesAnnotationScale(dim.get(), nullptr));
  dim->setAnnotative(false);
  EXPECT_FALSE(OdDgGraphicsElement::usesAnnotationScale(dim.get(), nullptr));
  // A dimension outside any model never draws annotative.
  OdSmartPtr<OdDgDimension> loose = OdDgDimension::cast(OdDgDimSizeArrow::desc()->create().get());
  loose->setAnnotative(true);
  EXPECT_FALSE(OdDgGraphicsElement::hasAnnotationFlag(loose.get()));
  EXPECT_FALSE(OdDgGraphicsElement::usesAnnotationScale(loose.get(), nullptr));
}

// Each drawing family: annotative at twice its own scale, it draws what a
// plain dimension with doubled sizes and point offsets draws, and differs from its own plain
// drawing; drawn again without annotation scaling it draws that plain
// drawing (its texts are not taken from the scaled drawing), and its
// record keeps its sizes. A dimension that is not annotative draws the
// same with and without the drawing's scale.
TEST_F(AnnotationScaleDraw, AnnotativeDimensionsDrawScaledOthersUnchanged)
{
  model->setAnnotationScale(1.0);
  const OdGiAuxiliaryDataPtr twice = drawingData(2.0);
  const OdGiAuxiliaryDataPtr off = drawingData(2.0, 0x8);
  for (const KindCase& k : kKinds)
  {
    SCOPED_TRACE(k.name);
    OdSmartPtr<OdDgDimension> annotative = place(k, 1.0);
    annotative->setAnnotative(true);
    ASSERT_TRUE(annotative->getUseAnnotationScale());
    ASSERT_DOUBLE_EQ(annotative->getAnnotationScale(), 1.0);
    const EDimension before = annotative->dimensionRecord();
    OdSmartPtr<OdDgDimension> doubled = place(k, 2.0);
    OdSmartPtr<OdDgDimension> plain = place(k, 1.0);

    const auto scaled = drawing(*annotative, twice.get());
    ASSERT_FALSE(scaled.empty());
    expectSame(scaled, drawing(*doubled, twice.get()), "scaled as doubled");
    const auto unscaled = drawing(*plain, off.get());
    EXPECT_TRUE(differ(scaled, unscaled));
    expectSame(drawing(*annotative, off.get()), unscaled, "drawn again unscaled");
    expectSame(drawing(*plain, twice.get()), unscaled, "plain at the drawing's scale");

    const EDimension after = annotative->dimensionRecord();
    EXPECT_EQ(after.fixedPart().textHeight, before.fixedPart().textHeight);
    EXPECT_EQ(after.fixedPart().textWidth, before.fixedPart().textWidth);
    for (int i = 0; i < 9; ++i)
      EXPECT_EQ(after.fixedPart().geometryDistances[i], before.fixedPart().geometryDistances[i]) << i;
    for (std::size_t i = 0; i < after.points().size(); ++i)
      EXPECT_EQ(after.points()[i]->getDimLineOffset(), before.points()[i]->getDimLineOffset()) << i;
  }
}
