// The axes a quaternion turns an element's own axes into: what the importers
// of texts and text nodes share, and what the text layout turns vectors by.
#include <gtest/gtest.h>

#include <cmath>

#include "OdGeQuaternion.h"
#include "OdGeVector3d.h"
#include "support/DgnImportSupport.h"
#include "text/DgTextTransform.h"

TEST(QuaternionAxes, TurnVectorsAsTheTextLayoutDoes)
{
  const double h = std::sqrt(0.5);
  struct Case
  {
    const char* name;
    OdGeQuaternion q;
    OdGeVector3d v;
    OdGeVector3d turned;
  };
  const Case cases[] = {
    {"identity", OdGeQuaternion(1.0, 0.0, 0.0, 0.0), OdGeVector3d(1.0, 2.0, 3.0), OdGeVector3d(1.0, 2.0, 3.0)},
    // The stored quaternion of a text turned a quarter about z: its x axis
    // becomes the model's -y (the transpose of the rotation).
    {"quarter about z", OdGeQuaternion(h, 0.0, 0.0, h), OdGeVector3d(1.0, 0.0, 0.0), OdGeVector3d(0.0, -1.0, 0.0)},
    {"half about x", OdGeQuaternion(0.0, 1.0, 0.0, 0.0), OdGeVector3d(0.0, 1.0, 1.0), OdGeVector3d(0.0, -1.0, -1.0)},
  };
  for (const Case& c : cases)
  {
    const OdGeVector3d byMatrix = TD_DGN_IMPORT::quaternionAxes(c.q) * c.v;
    const OdGeVector3d byLayout = odDgRotateByQuaternion(c.q, c.v);
    for (unsigned i = 0; i < 3; ++i)
    {
      EXPECT_NEAR(c.turned[i], byMatrix[i], 1e-12) << c.name << " " << i;
      EXPECT_NEAR(c.turned[i], byLayout[i], 1e-12) << c.name << " " << i;
    }
  }
}
