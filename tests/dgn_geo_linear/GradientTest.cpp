// Closed shapes and ellipses with a gradient fill draw it as one coloured
// shell over their area; the outline follows only when the gradient asks
// for it in standard display, and drawing leaves the element as it was.
#include <cmath>

#include "../dgn_testkit/DgRecordingDraw.h"
#include "elements/DgGradientFill.h"
#include "GeoLinearFixtures.h"
#include "geometry/DgArcElements.h"
#include "geometry/DgLinearElements.h"

using namespace geolin;

namespace
{
class ClosedGradient : public Fixture
{
};

OdDgGradientFill twoColours(bool outline)
{
  OdDgGradientFill g;
  g.setKeys({{0.0, 0x0000FF}, {1.0, 0xFF0000}});
  g.setOutlineFlag(outline);
  return g;
}

std::size_t count(const dgntest::RecordingDraw& d, const char* kind)
{
  return d.count(kind);
}

// The area the shell's triangles cover; -1 for a face that is no triangle.
double shellArea(const dgntest::DrawnPrimitive& shell)
{
  double area = 0.0;
  for (std::size_t i = 0; i + 3 < shell.faces.size(); i += 4)
  {
    if (shell.faces[i] != 3)
      return -1.0;
    const OdGePoint3d& a = shell.points[static_cast<std::size_t>(shell.faces[i + 1])];
    const OdGePoint3d& b = shell.points[static_cast<std::size_t>(shell.faces[i + 2])];
    const OdGePoint3d& c = shell.points[static_cast<std::size_t>(shell.faces[i + 3])];
    area += 0.5 * (b - a).crossProduct(c - a).length();
  }
  return area;
}
} // namespace

TEST_F(ClosedGradient, ShapesAndEllipsesFillTheirAreaWithTheGradient)
{
  OdSmartPtr<OdDgShape2d> square = withVertices<OdDgShape2d>(
      std::vector<OdGePoint2d>{{0, 0}, {10, 0}, {10, 10}, {0, 10}, {0, 0}});
  OdSmartPtr<OdDgShape3d> tilted = withVertices<OdDgShape3d>(
      std::vector<OdGePoint3d>{{0, 0, 0}, {4, 0, 4}, {4, 5, 4}, {0, 5, 0}, {0, 0, 0}});
  OdSmartPtr<OdDgEllipse2d> ellipse = make<OdDgEllipse2d>();
  ASSERT_EQ(ellipse->setPrimaryAxis(6.0), eOk);
  ASSERT_EQ(ellipse->setSecondaryAxis(3.0), eOk);
  struct Case
  {
    const char* label;
    OdDgGraphicsElement* element;
    double area;
    double tolerance;
  } cases[] = {
    {"square", square.get(), 100.0, 1e-9},
    {"tilted", tilted.get(), 5.0 * std::sqrt(32.0), 1e-9},
    {"ellipse", ellipse.get(), 3.141592653589793 * 6.0 * 3.0, 0.05},
  };
  for (const Case& c : cases)
  {
    SCOPED_TRACE(c.label);
    ASSERT_TRUE(c.element->setGradientFill(twoColours(false)));
    OdDgByteArray before;
    c.element->writeRecord(before);
    dgntest::RecordingDraw draw;
    c.element->worldDraw(&draw);
    // One shell and nothing else: the outline flag is clear.
    ASSERT_EQ(count(draw, "shell"), 1u);
    EXPECT_EQ(draw.drawn().size(), 1u);
    const dgntest::DrawnPrimitive* shell = nullptr;
    for (const dgntest::DrawnPrimitive& p : draw.drawn())
      if (p.kind == "shell")
        shell = &p;
    ASSERT_NE(shell, nullptr);
    EXPECT_NEAR(shellArea(*shell), c.area, c.area * c.tolerance);
    OdDgByteArray after;
    c.element->writeRecord(after);
    EXPECT_EQ(after, before);

    // With the outline flag the element's own drawing follows in standard
    // display.
    ASSERT_TRUE(c.element->setGradientFill(twoColours(true)));
    dgntest::RecordingDraw outlined;
    c.element->worldDraw(&outlined);
    EXPECT_GT(outlined.drawn().size(), 1u);
  }

  // An outline that crosses itself cannot be cut into triangles: the shape
  // draws as it would without a gradient.
  OdSmartPtr<OdDgShape2d> bow = withVertices<OdDgShape2d>(
      std::vector<OdGePoint2d>{{0, 0}, {10, 10}, {10, 0}, {0, 10}, {0, 0}});
  ASSERT_TRUE(bow->setGradientFill(twoColours(false)));
  dgntest::RecordingDraw crossing;
  bow->worldDraw(&crossing);
  EXPECT_GE(crossing.drawn().size(), 1u);
}
