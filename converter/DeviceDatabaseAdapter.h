/*
 * Puts a drawing database behind the DeviceDatabase interface and shares ownership of the drawing
 * through a smart pointer, so it lives at least as long as the adapter.
 */
#pragma once
// The drawing database as the output devices ask for it (DeviceDatabase.h).

#include "DeviceDatabase.h"
#include "OdDbDatabase.h"

class DeviceDatabaseAdapter : public DeviceDatabase
{
public:
  explicit DeviceDatabaseAdapter(const OdDbDatabasePtr& db) : m_db(db) {}

  bool FindLayer(const OdString& name, DeviceLayerState& state) const override;
  bool ContinuousLineTypeName(OdString& name) const override;
  DevicePoint3 UcsOrigin() const override;
  std::vector<DeviceTextStyle> TextStyles() const override;
  std::vector<DeviceEntity> ModelSpaceEntities() const override;

private:
  // May be null; the queries then give false, an empty list or a default point.
  OdDbDatabasePtr m_db;
};
