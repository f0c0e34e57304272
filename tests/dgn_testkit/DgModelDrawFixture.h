// What the model drawing tests share: a new database whose first model
// starts without elements, and element records made from a few bytes.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <vector>

#include "DgRecordingDraw.h"
#include "database/DgDatabase.h"
#include "elements/DgGiContextForDgDatabase.h"
#include "database/DgHostAppServices.h"
#include "module/DgModule.h"
#include "OdError.h"

namespace dgntest
{
// A whole record: the header of `type` (level field and flags as given);
// with the graphic flag (0x1000) a display block of `priority`; then
// `fields`.
inline void loadRecord(OdDgElement& e, OdInt16 type, OdUInt16 flags, OdUInt32 level, const std::vector<OdUInt8>& fields,
                       OdInt32 priority = 0)
{
  std::vector<OdUInt8> bytes(36, 0);
  if (flags & 0x1000)
  {
    std::vector<OdUInt8> block(72, 0);
    std::memcpy(block.data() + 4, &priority, 4);
    bytes.insert(bytes.end(), block.begin(), block.end());
  }
  bytes.insert(bytes.end(), fields.begin(), fields.end());
  if (bytes.size() % 2)
    bytes.push_back(0);
  const OdUInt32 words = static_cast<OdUInt32>((bytes.size() - 4) / 2);
  std::memcpy(bytes.data() + 4, &type, 2);
  std::memcpy(bytes.data() + 6, &flags, 2);
  std::memcpy(bytes.data() + 8, &words, 4);
  std::memcpy(bytes.data() + 12, &words, 4);
  std::memcpy(bytes.data() + 16, &level, 4);
  OdDgRecordKey key;
  key.read(bytes.data(), bytes.size(), 0);
  e.readRecord(key, bytes.data(), static_cast<OdUInt32>(bytes.size()));
}

class AuxTraits : public OdGiDummySubEntityTraits
{
public:
  OdGiAuxiliaryDataPtr data;
  void setAuxData(OdGiAuxiliaryData* d) override { data = d; }
  OdGiAuxiliaryData* auxData() const override { return data.get(); }
};

// Keeps the order in which drawables reach the geometry; can fail or
// cancel on chosen drawables and carry a DGN context and drawing data.
class OrderDraw : public dgntest::RecordingDraw
{
public:
  explicit OrderDraw(OdGiRegenType regen = kOdGiStandardDisplay) : RecordingDraw(regen) {}
  mutable std::vector<const OdGiDrawable*> order;
  const OdGiDrawable* failOn = nullptr;
  const OdGiDrawable* cancelOn = nullptr;
  OdGiContextForDgDatabasePtr dgn;
  mutable AuxTraits traits;
  OdGiContext* context() const override { return dgn.get(); }
  OdGiSubEntityTraits& subEntityTraits() const override { return traits; }
  OdGiWorldGeometry& geometry() const override { return m_geometry; }

private:
  class Geometry : public dgntest::RecordingGeometry
  {
  public:
    explicit Geometry(const OrderDraw* o) : owner(o) {}
    void draw(const OdGiDrawable* d) override
    {
      if (d == owner->cancelOn)
        throw OdEdCancel();
      if (d == owner->failOn)
        throw OdError(eInvalidInput);
      owner->order.push_back(d);
    }
    const OrderDraw* owner;
  };
  mutable Geometry m_geometry{this};
};

class EmptyModelTest : public ::testing::Test
{
protected:
  OdDgModuleScope module;
  OdDgHostAppServicesPtr services = odDgCreateHostAppServices();
  OdDgDatabasePtr db;
  OdDgModelPtr model;

  void SetUp() override
  {
    db = services->createDatabase();
    db->initialize();
    model = db->models().front();
    model->graphicElementIds().clear();
    model->controlElementIds().clear();
  }
  // A graphic element of the model with its own priority, last in the list.
  template <class T> OdSmartPtr<T> add(OdInt32 priority)
  {
    OdSmartPtr<T> e = T::createObject();
    e->setDisplayHeaderValue(priority);
    db->addElement(e.get(), 0, model->elementId());
    auto& list = model->graphicElementIds();
    if (std::find(list.begin(), list.end(), e->elementId()) == list.end())
      list.push_back(e->elementId());
    return e;
  }
};
} // namespace dgntest
