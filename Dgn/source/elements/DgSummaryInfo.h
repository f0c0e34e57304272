// The run-time classes of the reactor interfaces and of the document
// properties of a DGN file. None makes objects through its descriptor:
// reactors are made by the code that implements them, the summary objects
// by the database, and property values by the summary objects.
//
// The two summary classes are values that the database keeps (and copies)
// as members (database/DgSummaryInformation.h); they are known to the class
// dictionary by name only.
#pragma once

#include <functional>
#include <vector>

#include "OdRxObject.h"
#include "OdSmartPtr.h"
#include "OdString.h"
#include "OdVariant.h"

// A property of a property set as hosts pass it: its id, its type code on
// file (how it is written) and its value (how it is held: the two are
// independent), and its name from the section's dictionary.
class OdDgPropertyValue : public OdRxObject
{
  RX_DECLARE_MEMBERS(OdDgPropertyValue);

public:
  // All bits set: made without an id.
  static constexpr OdUInt32 kNoId = 0xFFFFFFFFu;

  virtual OdUInt32 getId() const { return m_id; }
  virtual void setId(OdUInt32 id) { m_id = id; }
  virtual OdUInt16 getType() const { return m_type; }
  virtual void setType(OdUInt16 type) { m_type = type; }
  virtual const OdVariant& getValue() const { return m_value; }
  virtual void setValue(const OdVariant& value) { m_value = value; }
  virtual OdString getName() const { return m_name; }
  virtual void setName(const OdString& name) { m_name = name; }

private:
  OdUInt32 m_id = kNoId;
  OdUInt16 m_type = 0;
  OdVariant m_value;
  OdString m_name;
};
typedef OdSmartPtr<OdDgPropertyValue> OdDgPropertyValuePtr;

// A new property value without an id (all bits set), of that type and a
// copy of the value, with no name.
OdDgPropertyValuePtr createPropertyValue(OdUInt16 type, const OdVariant& value);
// The same with the id given.
OdDgPropertyValuePtr makePropertyValue(OdUInt32 id, OdUInt16 type, const OdVariant& value);

// The descriptors of the two summary classes; null while not registered.
OdRxClass* odDgSummaryInformationClass();
OdRxClass* odDgDocumentSummaryInformationClass();

// Registers, in this order, OdDgDatabaseReactor, OdDgElementReactor, the
// two summary classes and OdDgPropertyValue, and records the
// unregistrations in `undo` (run newest first). The model reactor is the
// models' (models/DgModelReactor.h).
void odDgRegisterReactorAndSummaryClasses(std::vector<std::function<void()>>& undo);
