// A fresh database with the DGN module running, and helpers to make cells
// and read back what was made.
#pragma once

#include <gtest/gtest.h>

#include <functional>
#include <vector>

#include "database/DgDatabase.h"
#include "database/DgHostAppServices.h"
#include "module/DgModule.h"
#include "OdError.h"

namespace solidstest
{
inline OdResult codeOf(const std::function<void()>& f)
{
  try
  {
    f();
  }
  catch (const OdError& e)
  {
    return e.code();
  }
  return eOk;
}

class FreshDb : public ::testing::Test
{
protected:
  void SetUp() override
  {
    db = services->createDatabase();
    db->initialize();
    model = db->modelAt(0);
    ASSERT_NE(model, nullptr);
  }
  template <class T>
  OdSmartPtr<T> addToModel(OdDgModel* to = nullptr)
  {
    OdDgModel* m = to ? to : model;
    OdSmartPtr<T> e = T::createObject();
    m->database()->addElement(e.get(), 0, m->elementId());
    m->graphicElementIds().push_back(e->elementId());
    return e;
  }
  // The live children of an element, opened.
  static std::vector<OdDgElementPtr> children(const OdDgElement& e)
  {
    std::vector<OdDgElementPtr> out;
    for (const OdDgElementId& id : e.childIds())
      if (!id.isNull() && !id.isErased())
        out.push_back(id.openObject());
    return out;
  }

  OdDgModuleScope module;
  OdDgHostAppServicesPtr services = odDgCreateHostAppServices();
  OdDgDatabasePtr db;
  OdDgModel* model = nullptr;
};
} // namespace solidstest
