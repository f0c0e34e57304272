/*
 * Creates the filer over a small scratch stream and forwards each id that is not null to the
 * callback.
 */
#include "storage/DgReportingFiler.h"

#include <utility>

#include "OdMemoryStream.h"
#include "OdRxObjectImpl.h"

OdDgReportingFilerPtr OdDgReportingFiler::createObject(OdDgDatabase* database, Report report)
{
  OdDgReportingFilerPtr f(new OdRxObjectImpl<OdDgReportingFiler>(), kOdRxAttach);
  OdMemoryStreamPtr stream = OdMemoryStream::create(64);
  f->init(stream.get(), database);
  f->m_report = std::move(report);
  return f;
}

void OdDgReportingFiler::pass(const OdDgElementId& id)
{
  // Calling an empty std::function would throw, so a missing callback is tested for.
  if (!id.isNull() && m_report)
    m_report(id);
}
