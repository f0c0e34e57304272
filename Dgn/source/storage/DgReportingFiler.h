// A filer that hands every id written to it to a callback. Records whose
// reference reports go through the database's collect operations (which
// write to an id-collecting filer) use it to serve callers that take the
// references one by one, without the clone machinery above this layer.
#pragma once

#include <functional>

#include "storage/DgFiler.h"

class OdDgReportingFiler : public OdDgFileFiler
{
public:
  using Report = std::function<void(const OdDgElementId&)>;

  // Bytes written go into a scratch memory stream; ids go to `report`
  // (null ids are passed over).
  static OdSmartPtr<OdDgReportingFiler> createObject(OdDgDatabase* database, Report report);

  // It stands where a clone's collecting filer would.
  int filerType() const override { return kWblockCloneFiler; }
  void writeId(const OdDgElementId& id) override { pass(id); }
  void writeIdA(const OdDgElementId& id) override { pass(id); }
  void writeIdB(const OdDgElementId& id) override { pass(id); }
  void writeIdC(const OdDgElementId& id) override { pass(id); }
  void writeIdD(const OdDgElementId& id) override { pass(id); }

private:
  void pass(const OdDgElementId& id);
  Report m_report;
};
typedef OdSmartPtr<OdDgReportingFiler> OdDgReportingFilerPtr;
