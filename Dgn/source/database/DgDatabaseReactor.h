// What a database tells the objects that follow it. Reactors are kept as
// plain pointers: one that goes away removes itself first.
#pragma once

#include "OdRxObject.h"

class OdDgDatabase;
class OdDgElement;

class OdDgDatabaseReactor : public OdRxObject
{
  // Registered with the reactor classes (elements/DgSummaryInfo.h).
  RX_DECLARE_MEMBERS(OdDgDatabaseReactor);

public:
  virtual void elementAppended(const OdDgDatabase*, const OdDgElement*) {}
  virtual void elementUnappended(const OdDgDatabase*, const OdDgElement*) {}
  virtual void elementReappended(const OdDgDatabase*, const OdDgElement*) {}
  virtual void elementOpenedForModify(const OdDgDatabase*, const OdDgElement*) {}
  virtual void elementModified(const OdDgDatabase*, const OdDgElement*) {}
  virtual void elementErased(const OdDgDatabase*, const OdDgElement*, bool /*erased*/) {}
  // The database is going away.
  virtual void goodbye(const OdDgDatabase*) {}
  virtual void lineStyleScaleChanged(const OdDgDatabase*) {}
  // kind 1: the active model.
  virtual void settingChanged(const OdDgDatabase*, int /*kind*/) {}
};
