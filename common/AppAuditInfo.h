#pragma once
// The audit sink of a recover pass: the drawing is repaired while it is read
// and nothing the audit reports reaches the output.

#include "OdDbAuditInfo.h"

class OdDbHostAppServices;

class CAppAuditInfo : public OdDbAuditInfo
{
public:
  CAppAuditInfo();
  ~CAppAuditInfo() override;

  // The last message is kept by the base as it is.
  const MsgInfo& getLastInfo() override;
  void setLastInfo(MsgInfo& lastInfo) override;

  // Reports of the converter's own; both are dropped.
  virtual void reportError(const OdString& name, const OdString& value, const OdString& validation,
                           const OdString& defaultValue);
  virtual void reportInfo(const OdString& info);

  // The converter's host services; kept for the recover call, not consulted
  // by any report.
  void setHostServices(OdDbHostAppServices* pServices);
  OdDbHostAppServices* hostServices() const;

private:
  OdDbHostAppServices* m_pHostServices = nullptr;
};
