// Attributes for properties whose values are element ids: the level of the
// hierarchy the element stands for, and the text under which it is shown.
#pragma once

#include <functional>
#include <vector>

#include "OdRxAttribute.h"
#include "OdRxClass.h"
#include "OdRxValueType.h"

class OdDgDatabase;
class OdDgElement;

class OdDgRxHierarchyLevelAttribute : public OdRxHierarchyLevelAttribute
{
  RX_DECLARE_MEMBERS(OdDgRxHierarchyLevelAttribute);

public:
  static void registerRxClass();
  static void registerRxClass(AppNameChangeFuncPtr appNameChange);
  static void unregisterRxClass();

  // "Model", "BlockReference", "Block", "Database" or "Entity" for the
  // element of a non-null element id value; the attribute's own text for
  // anything else, and for an id whose element does not open.
  OdString levelOfValue(const OdRxValue& value) const override;
};

class OdDgRxDisplayAsAttribute : public OdRxDisplayAsAttribute
{
  RX_DECLARE_MEMBERS(OdDgRxDisplayAsAttribute);

public:
  static void registerRxClass();
  static void registerRxClass(AppNameChangeFuncPtr appNameChange);
  static void unregisterRxClass();

  // A new attribute with both flags given. OdError(eNotInitializedYet)
  // while the class is not registered.
  static OdSmartPtr<OdRxAttribute> createObject(bool showIndex, bool showName);

  bool showIndex() const { return m_showIndex; }
  bool showName() const { return m_showName; }
  void setShowIndex(bool on) { m_showIndex = on; }
  void setShowName(bool on) { m_showName = on; }

  // The element's "Index" and "Name" members joined by " - " (as the flags
  // allow and the members exist), else its class name; empty for a value
  // that is no usable element id.
  OdString displayTextOfValue(const OdRxValue& value, bool withDynamicMembers) const override;

private:
  // An attribute made through its class shows both.
  bool m_showIndex = true;
  bool m_showName = true;
};

// The database a reference attachment refers to, for the hierarchy level of
// attachments: a lookup set here answers instead of the attachment's own
// resolution (DgReferencedFiles.h); with none it is that resolution. An
// attachment without a database stands at the "Entity" level.
typedef std::function<OdRxObject*(const OdDgElement& attachment)> OdDgReferencedDatabaseLookup;
void odDgSetReferencedDatabaseLookup(const OdDgReferencedDatabaseLookup& lookup);

// Module start: registers the two attribute classes and queues what the
// stop undoes (the classes, then every property value type made since).
void odDgRegisterPropertyClasses(std::vector<std::function<void()>>& undo);
