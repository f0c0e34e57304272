// The drawing order of a shared cell definition is worked out once and kept
// until a child changes: later walks reuse it, and a change to a child, its
// erasure or a transform of the definition brings the new order.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "../dgn_testkit/DgRecordingDraw.h"
#include "../dgn_testkit/DgSharedCellBuild.h"
#include "cells/DgSharedCellElements.h"
#include "database/DgDatabase.h"
#include "database/DgHostAppServices.h"
#include "elements/DgElement.h"
#include "geometry/DgLinearElements.h"
#include "module/DgModule.h"
#include "OdGeMatrix3d.h"

namespace
{
// Writes a priority into a child's record, as a file holds it.
void setPriority(OdDgElement& child, OdInt32 priority)
{
  OdDgByteArray bytes;
  child.writeRecord(bytes);
  std::memcpy(bytes.data() + 40, &priority, 4);
  OdDgRecordKey key;
  key.read(bytes.data(), bytes.size(), 0);
  child.readRecord(key, bytes.data(), static_cast<OdUInt32>(bytes.size()));
}

std::vector<double> drawnEnds(const OdDgSharedCellDefinition& def)
{
  std::vector<double> ends;
  dgntest::RecordingDraw draw;
  EXPECT_TRUE(def.worldDraw(&draw));
  for (const dgntest::DrawnPrimitive& p : draw.drawn())
    ends.push_back(p.points.back().x);
  return ends;
}
} // namespace

TEST(SharedCellOrderCache, OrderIsKeptUntilTheDefinitionOrAChildChanges)
{
  OdDgModuleScope module;
  OdDgHostAppServicesPtr services = odDgCreateHostAppServices();
  OdDgDatabasePtr db = services->createDatabase();
  db->initialize();
  OdDgSharedCellDefinitionPtr def = dgntest::addSharedCellDefinition(*db, "ORDER");
  for (double end : {1.0, 2.0, 3.0})
  {
    OdSmartPtr<OdDgLine3d> line = OdDgLine3d::createObject();
    line->setEndPoint(OdGePoint3d(end, 0, 0));
    def->add(line.get());
  }
  std::vector<OdDgElementPtr> kids;
  for (const OdDgElementId& id : def->childIds())
    kids.push_back(id.openObject());
  ASSERT_EQ(kids.size(), 3u);
  const OdInt32 priorities[3] = {5, -1, 3};
  for (int i = 0; i < 3; ++i)
    setPriority(*kids[i], priorities[i]);
  EXPECT_EQ(drawnEnds(*def), (std::vector<double>{2, 3, 1}));

  // Bytes read into a child behind the definition's back leave the kept
  // order as it is: walks do not sort the children again.
  setPriority(*kids[0], -7);
  EXPECT_EQ(drawnEnds(*def), (std::vector<double>{2, 3, 1}));
  // Told through the owner's extents hook, the next walk takes the new
  // priority.
  odDgInvalidateOwnerExtents(def->elementId());
  EXPECT_EQ(drawnEnds(*def), (std::vector<double>{1, 2, 3}));

  // A transform of the definition moves its children, and the order is
  // worked out again with them.
  OdDgSharedCellDefinitionPtr writable = def;
  writable->transformBy(OdGeMatrix3d::translation(OdGeVector3d(10, 0, 0)));
  EXPECT_EQ(drawnEnds(*def), (std::vector<double>{11, 12, 13}));
}
