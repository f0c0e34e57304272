// What the curve and polyline import tests share: a DGN database whose
// default model takes the elements made in a test, a drawing whose model
// space is the owner the importers fill, and an import running with its
// own importer, so that what the importers record can be read back.
#pragma once

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <vector>

#include "OdDbBlockTableRecord.h"
#include "OdDbCore.h"
#include "OdDbDatabase.h"
#include "OdDbEntities.h"
#include "OdError.h"
#include "OdVariant.h"
#include "context/DgnImportContext.h"
#include "context/DgnImportScopes.h"
#include "database/DgDatabase.h"
#include "database/DgHostAppServices.h"
#include "elements/DgElement.h"
#include "importer/DgnImporter.h"
#include "module/DgModule.h"

namespace curvestest
{
constexpr double kPi = 3.14159265358979323846;

class ImportFixture : public ::testing::Test
{
protected:
  void SetUp() override
  {
    dgn = services->createDatabase();
    dgn->initialize();
    model = dgn->getDefaultModelId();
    owner = drawing->getModelSpaceId().safeOpenObject(OdDb::kForWrite);
  }

  // The element in the DGN database, in its default model, open for
  // write as a new element is.
  template <class T> OdSmartPtr<T> add(const OdSmartPtr<T>& element)
  {
    dgn->addElement(element.get(), nextHandle++, model);
    return element;
  }

  // What the owner holds now, erased entities left out.
  std::vector<OdDbEntityPtr> entities() const
  {
    std::vector<OdDbEntityPtr> result;
    for (OdDbObjectIteratorPtr it = owner->newIterator(); !it->done(); it->step())
      result.push_back(it->entity());
    return result;
  }

  template <class T> std::vector<OdSmartPtr<T>> entitiesOf() const
  {
    std::vector<OdSmartPtr<T>> result;
    for (const OdDbEntityPtr& e : entities())
    {
      if (T* typed = T::cast(e.get()))
        result.push_back(OdSmartPtr<T>(typed));
    }
    return result;
  }

  // The drawing object the importer recorded for the element.
  OdDbObjectId recordedFor(const OdDgElement* element) const { return importer.getImportedObjectId(element->elementId()); }

  void setMode(const char* property, int value)
  {
    importer.properties()->putAt(OdString(property), OdRxVariant::createObject(OdVariant(OdInt8(value))).get());
    TD_DGN_IMPORT::invalidateImportModes();
  }

  OdDgModuleScope module;
  OdDgHostAppServicesPtr services = odDgCreateHostAppServices();
  OdDgDatabasePtr dgn;
  OdDgElementId model;
  OdUInt64 nextHandle = 0x7000;
  OdDbDatabasePtr drawing = OdDbDatabase::createObject();
  OdDbBlockTableRecordPtr owner;
  TD_DGN_IMPORT::DgnImporter importer;
  TD_DGN_IMPORT::DgnImportContextScope scope{&importer, false};
};

inline OdResult errorOf(const std::function<void()>& action)
{
  try
  {
    action();
  }
  catch (const OdError& e)
  {
    return e.code();
  }
  return eOk;
}

// An angle brought into [0, 2 pi), as the drawing's arcs keep them.
inline double turned(double angle)
{
  angle = std::fmod(angle, 2 * kPi);
  return angle < 0.0 ? angle + 2 * kPi : angle;
}

// Whether two angles name one direction.
inline bool sameAngle(double a, double b, double tol = 1e-9)
{
  const double d = std::fabs(turned(a) - turned(b));
  return d < tol || std::fabs(d - 2 * kPi) < tol;
}
} // namespace curvestest
