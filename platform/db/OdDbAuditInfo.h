// Audit information: what an audit or a recover pass of a drawing hands its
// findings to. It carries the fix-errors switch, counts of errors found and
// fixed, and the last message; the report operations are hooks that print
// nothing here. A caller that wants the messages derives and overrides them.
//
// The virtual operations keep this order: destructor, printError (texts),
// printError (object), printInfo, getLastInfo, setLastInfo.
#pragma once

#include "OdRxObject.h"
#include "OdString.h"

class OdAuditInfo
{
public:
  // The last message: the item, its value, what the check expected, the
  // default it falls back to, and whether it was an error.
  struct MsgInfo
  {
    OdString strName;
    OdString strValue;
    OdString strValidation;
    OdString strDefaultValue;
    bool bIsError = false;
  };

  OdAuditInfo();
  virtual ~OdAuditInfo();

  // An error about an item. Nothing happens here.
  virtual void printError(const OdString& name, const OdString& value, const OdString& validation,
                          const OdString& defaultValue);
  // An error about an object: passes the object's description (its class
  // name) as the name to the operation above.
  virtual void printError(const OdRxObject* pObject, const OdString& value, const OdString& validation,
                          const OdString& defaultValue);
  // An information line. Nothing happens here.
  virtual void printInfo(const OdString& info);
  virtual const MsgInfo& getLastInfo();
  virtual void setLastInfo(MsgInfo& lastInfo);

  // Whether the audit repairs what it finds (off by default).
  bool fixErrors() const;
  void setFixErrors(bool fixErrors);
  int numErrors() const;
  int numFixes() const;
  // Counters raised by the audit; negative counts are ignored.
  void errorsFound(int count);
  void errorsFixed(int count);

private:
  bool m_fixErrors = false;
  int m_numErrors = 0;
  int m_numFixes = 0;
  MsgInfo m_lastInfo;
};

class OdDbAuditInfo : public OdAuditInfo
{
public:
  OdDbAuditInfo();
  ~OdDbAuditInfo() override;

  // Describes a database object with its handle as well,
  // "OdDbLayerTableRecord(1A)", then passes on like the base.
  void printError(const OdRxObject* pObject, const OdString& value, const OdString& validation,
                  const OdString& defaultValue) override;
  using OdAuditInfo::printError;
};
