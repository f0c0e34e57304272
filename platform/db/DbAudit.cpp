// Audit information: state and the silent report hooks.

#include "OdDbAuditInfo.h"

#include "OdDbObject.h"
#include "OdRxClass.h"

// Keeps the running state of an audit (error and fix counts, a fix flag, the last message) and
// offers report hooks whose bodies here are empty. A report about an object is first reduced to a
// name string and then handed to the overload that takes four strings. Reporting and counting are
// separate: no print method here touches the counts.
OdAuditInfo::OdAuditInfo() = default;

OdAuditInfo::~OdAuditInfo() = default;

void OdAuditInfo::printError(const OdString&, const OdString&, const OdString&, const OdString&)
{
}

void OdAuditInfo::printError(const OdRxObject* pObject, const OdString& value, const OdString& validation,
                             const OdString& defaultValue)
{
  OdString name;
  if (pObject && pObject->isA())
    name = pObject->isA()->name();
  printError(name, value, validation, defaultValue);
}

void OdAuditInfo::printInfo(const OdString&)
{
}

const OdAuditInfo::MsgInfo& OdAuditInfo::getLastInfo()
{
  return m_lastInfo;
}

void OdAuditInfo::setLastInfo(MsgInfo& lastInfo)
{
  m_lastInfo = lastInfo;
}

bool OdAuditInfo::fixErrors() const
{
  return m_fixErrors;
}

void OdAuditInfo::setFixErrors(bool fixErrors)
{
  m_fixErrors = fixErrors;
}

int OdAuditInfo::numErrors() const
{
  return m_numErrors;
}

int OdAuditInfo::numFixes() const
{
  return m_numFixes;
}

void OdAuditInfo::errorsFound(int count)
{
  // Zero and negative counts are ignored, so the total can't fall: a call with 3 and then one with
  // -1 raises it by 3.
  if (count > 0)
    m_numErrors += count;
}

void OdAuditInfo::errorsFixed(int count)
{
  if (count > 0)
    m_numFixes += count;
}

OdDbAuditInfo::OdDbAuditInfo() = default;

OdDbAuditInfo::~OdDbAuditInfo() = default;

void OdDbAuditInfo::printError(const OdRxObject* pObject, const OdString& value, const OdString& validation,
                               const OdString& defaultValue)
{
  OdString name;
  if (pObject && pObject->isA())
    name = pObject->isA()->name();
  // A database object is told apart from others of its class by its handle, added in parentheses
  // after the class name. Any other object keeps the bare class name, and null leaves the name
  // empty.
  if (pObject && pObject->isKindOf(OdDbObject::desc()))
  {
    const OdDbObject* pDbObject = static_cast<const OdDbObject*>(pObject);
    name += OdString(L"(") + pDbObject->getDbHandle().ascii() + OdString(L")");
  }
  printError(name, value, validation, defaultValue);
}
