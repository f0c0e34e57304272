/*
 * Passes the last audit message through to the base class, discards the converter's own reports,
 * and holds a host services pointer that is null until set and is not released here.
 */
#include "AppAuditInfo.h"

CAppAuditInfo::CAppAuditInfo() = default;

CAppAuditInfo::~CAppAuditInfo() = default;

const OdAuditInfo::MsgInfo& CAppAuditInfo::getLastInfo()
{
  return OdDbAuditInfo::getLastInfo();
}

void CAppAuditInfo::setLastInfo(MsgInfo& lastInfo)
{
  OdDbAuditInfo::setLastInfo(lastInfo);
}

void CAppAuditInfo::reportError(const OdString&, const OdString&, const OdString&, const OdString&)
{
}

void CAppAuditInfo::reportInfo(const OdString&)
{
}

void CAppAuditInfo::setHostServices(OdDbHostAppServices* pServices)
{
  m_pHostServices = pServices;
}

OdDbHostAppServices* CAppAuditInfo::hostServices() const
{
  return m_pHostServices;
}
