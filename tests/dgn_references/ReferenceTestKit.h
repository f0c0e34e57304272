// What the reference and raster tests make their drawings with: named
// models, fresh databases, a folder of the test's own, an attachment of
// another file, and a viewport draw whose eye axes the test chooses.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "OdGiDrawable.h"
#include "OdGiWorldDrawDummy.h"
#include "database/DgDatabase.h"
#include "database/DgHostAppServices.h"
#include "models/DgModelOperations.h"
#include "models/DgModelRecord.h"
#include "module/DgModule.h"
#include "references/DgReferenceAttachment.h"

namespace reftest
{
// A model of that name added to the database's model table.
inline OdDgModelPtr addNamedModel(OdDgDatabase* db, const char* name)
{
  OdDgModelPtr m = OdDgModel::createObject();
  CDGModel record;
  record.setName(OdString(name));
  m->setHeaderData(record.toStreamAsIs());
  odDgModelTableAdd(db, m.get(), false);
  return m;
}

// An attachment of the named file at the origin, added to the model.
inline OdDgReferenceAttachmentHeaderPtr attachFile(OdDgModel* model, const char* file)
{
  OdDgReferenceAttachmentHeaderPtr a = OdDgReferenceAttachmentHeader::createObject();
  a->setFileName(OdString(file));
  a->setMasterOrigin(OdGePoint3d(0, 0, 0));
  model->addElement(a.get());
  return a;
}

// The module, host services and a fresh database whose first model hosts
// what the test attaches.
class HostTest : public ::testing::Test
{
protected:
  OdDgModuleScope module;
  OdDgHostAppServicesPtr services = odDgCreateHostAppServices();
  OdDgDatabasePtr db;
  OdDgModelPtr host;

  void SetUp() override
  {
    // A three-dimensional host, as the lines the tests draw are.
    db = services->createDatabase();
    db->initialize(true);
    ASSERT_FALSE(db->models().empty());
    host = db->models().front();
  }

  OdDgModelPtr addModel(const char* name) { return addNamedModel(db.get(), name); }
};

// The module, host services and an empty folder named after the test (so
// that parallel runs and repeated tests never share one); the folder goes
// when the test ends.
class FileTest : public ::testing::Test
{
protected:
  explicit FileTest(const char* prefix) : m_prefix(prefix) {}

  OdDgModuleScope module;
  OdDgHostAppServicesPtr services = odDgCreateHostAppServices();
  std::filesystem::path dir;

  void SetUp() override
  {
    const ::testing::UnitTest* unit = ::testing::UnitTest::GetInstance();
    dir = std::filesystem::temp_directory_path() /
          (m_prefix + std::to_string(unit->random_seed()) + "_" + unit->current_test_info()->name());
    std::filesystem::remove_all(dir);
    std::filesystem::create_directories(dir);
  }
  void TearDown() override { std::filesystem::remove_all(dir); }

  OdDgDatabasePtr newDatabase()
  {
    // Three-dimensional, as the lines the tests draw are.
    OdDgDatabasePtr db = services->createDatabase();
    db->initialize(true);
    return db;
  }

  static OdDgModelPtr addModel(OdDgDatabase* db, const char* name) { return addNamedModel(db, name); }

private:
  std::string m_prefix;
};

// A viewport draw whose eye axes the test chooses (with a scale, as a
// device transformation has); it draws nothing itself.
class EyeView : public OdGiViewportDraw, public OdGiViewportGeometry, public OdGiViewport
{
public:
  OdGeMatrix3d eyeToWorld;
  mutable OdGiDummyTraitsOf<OdGiSubEntityTraits> traits;

  OdGiViewport& viewport() const override { return const_cast<EyeView&>(*this); }
  OdGiViewportGeometry& geometry() const override { return const_cast<EyeView&>(*this); }
  OdGiGeometry& rawGeometry() const override { return const_cast<EyeView&>(*this); }
  OdGiRegenType regenType() const override { return kOdGiStandardDisplay; }
  OdGiSubEntityTraits& subEntityTraits() const override { return traits; }
  void polyline(OdInt32, const OdGePoint3d*, const OdGeVector3d*, const OdGeVector3d*, OdGiSelectionMarker) override {}
  void circularArc(const OdGePoint3d&, const OdGePoint3d&, const OdGePoint3d&, OdGiArcType,
                   const OdGeVector3d*) override
  {
  }
  void circle(const OdGePoint3d&, double, const OdGeVector3d&, const OdGeVector3d*) override {}
  OdGeMatrix3d getModelToEyeTransform() const override { return eyeToWorld.inverse(); }
  OdGeMatrix3d getEyeToModelTransform() const override { return eyeToWorld; }
  OdGeMatrix3d getWorldToEyeTransform() const override { return eyeToWorld.inverse(); }
  OdGeMatrix3d getEyeToWorldTransform() const override { return eyeToWorld; }
  OdGePoint3d getCameraLocation() const override { return OdGePoint3d(0, 0, 1); }
  OdGePoint3d getCameraTarget() const override { return OdGePoint3d::kOrigin; }
  OdGeVector3d getCameraUpVector() const override { return OdGeVector3d::kYAxis; }
  OdUInt32 viewportId() const override { return 1; }
  void getNumPixelsInUnitSquare(const OdGePoint3d&, OdGePoint2d& area) const override { area.set(1, 1); }
};
} // namespace reftest
