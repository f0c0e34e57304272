// Element objects that hold much are taken apart whole by their last
// release: a face-loop mesh with faces, points and the optional arrays in
// use, and a shared cell definition that knows many references.
#include <gtest/gtest.h>

#include "database/DgDatabase.h"
#include "elements/DgElement.h"
#include "database/DgHostAppServices.h"
#include "geometry/DgMeshElements.h"
#include "module/DgModule.h"
#include "cells/DgSharedCellElements.h"
#include "OdRxObjectImpl.h"
#include "geometry/DgLinearElements.h"

namespace
{
// A reactor whose count shows whether the element that holds it let go.
class HeldReactor : public OdDgElementReactor
{
};
} // namespace

TEST(DgElementTeardown, AFilledFaceLoopMeshIsTakenApartByItsLastRelease)
{
  OdDgModuleScope module;
  OdSmartPtr<HeldReactor> reactor(new OdRxObjectImpl<HeldReactor>(), kOdRxAttach);
  OdSmartPtr<OdDgMeshFaceLoops> mesh = OdDgMeshFaceLoops::createObject();
  mesh->setUseColorIndices(true);
  mesh->setUseNormals(true);
  mesh->setUseParameters(true);
  for (int i = 0; i < 300; ++i)
    mesh->addPoint(OdGePoint3d(i, i % 7, 0));
  for (OdUInt32 f = 0; f < 100; ++f)
  {
    std::vector<OdDgMeshFaceLoops::VertexData> face(3);
    for (OdUInt32 k = 0; k < 3; ++k)
      face[k].pointIndex = static_cast<OdInt32>(3 * f + k);
    mesh->addFace(face);
  }
  ASSERT_EQ(100u, mesh->getFacesCount());
  mesh->addReactor(reactor.get());
  ASSERT_EQ(2u, reactor->numRefs());
  EXPECT_EQ(1u, mesh->numRefs());
  mesh.release();
  EXPECT_EQ(1u, reactor->numRefs());
}

TEST(DgElementTeardown, ASharedCellDefinitionForgetsEveryReferenceWithItself)
{
  OdDgModuleScope module;
  OdDgHostAppServicesPtr services = odDgCreateHostAppServices();
  OdDgDatabasePtr db = services->createDatabase();
  db->initialize();
  std::vector<OdDgElementPtr> lines;
  OdSmartPtr<OdDgSharedCellDefinition> def = OdDgSharedCellDefinition::createObject();
  for (int i = 0; i < 500; ++i)
  {
    OdDgElementPtr line = OdDgLine3d::createObject();
    const OdDgElementId id = db->addElement(line.get(), 0);
    ASSERT_FALSE(id.isNull());
    def->addReference(id);
    lines.push_back(line);
  }
  ASSERT_EQ(500u, def->referenceIds().size());
  OdSmartPtr<HeldReactor> reactor(new OdRxObjectImpl<HeldReactor>(), kOdRxAttach);
  def->addReactor(reactor.get());
  def.release();
  EXPECT_EQ(1u, reactor->numRefs());
  // The references themselves are the database's and live on.
  for (const OdDgElementPtr& line : lines)
  {
    EXPECT_FALSE(line->elementId().isNull());
    EXPECT_EQ(line.get(), line->elementId().openObject().get());
  }
}
