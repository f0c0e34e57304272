// A run-time class object standing in for a class this system does not know:
// it carries that class's name, its application name and its proxy flags,
// creates nothing, and ranks in the class tree as a plain element does, so
// code asking "is this an element class?" gets the answer it expects.
#pragma once

#include "OdRxClass.h"

class OdDgProxyClass : public OdRxClass
{
  RX_DECLARE_MEMBERS(OdDgProxyClass)

public:
  OdString name() const override { return m_name; }
  // The application name of the class stood in for.
  OdString secondName() const { return m_secondName; }
  OdUInt32 flagWord() const { return m_flags; }
  // A proxy has no extra name of its own.
  OdString extraName() const { return OdString(); }

  // Takes over the name, application name and proxy flags of a run-time
  // class object; OdError(eBadObjType), with nothing changed, for anything
  // else (a null source included).
  void copyFrom(const OdRxObject* pSource) override;
  // A proxy class creates nothing: always a null object.
  OdRxObjectPtr create() const override { return OdRxObjectPtr(); }
  // The element base class's answer for pClass.
  bool isDerivedFrom(const OdRxClass* pClass) const override;

protected:
  OdDgProxyClass() = default;

private:
  OdString m_name;
  OdString m_secondName;
  OdUInt32 m_flags = 0;
};

typedef OdSmartPtr<OdDgProxyClass> OdDgProxyClassPtr;
