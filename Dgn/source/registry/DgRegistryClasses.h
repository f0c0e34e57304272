// The run-time classes of DgRegistryClasses.def and the X-attribute set as
// a counted object.
#pragma once

#include <functional>
#include <vector>

#include "database/DgRxEvent.h"
#include "record/DgXAttributes.h"
#include "OdRxClass.h"
#include "OdRxModule.h"
#include "OdRxObject.h"

#define DG_REG_ABSTRACT(Name, Parent)                                                               \
  class Name : public Parent                                                                       \
  {                                                                                                \
    RX_DECLARE_MEMBERS(Name);                                                                      \
  };
#define DG_REG_CLASS(Name, Parent) DG_REG_ABSTRACT(Name, Parent)
#define DG_REG_OWN(Name, Parent) class Name;
#define DG_REG_OWN_ABSTRACT(Name, Parent) class Name;
#include "registry/DgRegistryClasses.def"
#undef DG_REG_OWN_ABSTRACT
#undef DG_REG_OWN
#undef DG_REG_CLASS
#undef DG_REG_ABSTRACT

// The X-attribute set of an element record as a counted object: the
// owner's handle and the raw entries, in the stored form of DgXAttributes.h.
class OdDgXAttributeSet : public OdRxObject, public OdDgRawXAttributeSet
{
  RX_DECLARE_MEMBERS(OdDgXAttributeSet);
};
typedef OdSmartPtr<OdDgXAttributeSet> OdDgXAttributeSetPtr;

// The editor service: the event service under the editor's interfaces.
// The module puts one OdDgEditorImpl in the system registry under both
// "OdDgEditor" and "OdDgRxEvent".
class OdDgEditor : public OdDgRxEvent
{
  RX_DECLARE_MEMBERS(OdDgEditor);
};
typedef OdSmartPtr<OdDgEditor> OdDgEditorPtr;
// The service under "OdDgEditor" in the system registry, or null (before
// the DGN module starts, after it stops, or when the name holds no editor).
OdDgEditorPtr odDgEditor();
// Reactors written for the editor: the event reactor's notifications, which
// an editor reactor hears through the same service.
class OdDgEditorReactor : public OdDgRxEventReactor
{
public:
  void fileRead(OdDgDatabase*, const OdString&) override {}
  // The editor's own notifications 26 to 67: nothing here obtains the
  // service under "OdDgEditor" to send them, so they are slots only.
  virtual void notification26() {}
  virtual void notification27() {}
  virtual void notification28() {}
  virtual void notification29() {}
  virtual void notification30() {}
  virtual void notification31() {}
  virtual void notification32() {}
  virtual void notification33() {}
  virtual void notification34() {}
  virtual void notification35() {}
  virtual void notification36() {}
  virtual void notification37() {}
  virtual void notification38() {}
  virtual void notification39() {}
  virtual void notification40() {}
  virtual void notification41() {}
  virtual void notification42() {}
  virtual void notification43() {}
  virtual void notification44() {}
  virtual void notification45() {}
  virtual void notification46() {}
  virtual void notification47() {}
  virtual void notification48() {}
  virtual void notification49() {}
  virtual void notification50() {}
  virtual void notification51() {}
  virtual void notification52() {}
  virtual void notification53() {}
  virtual void notification54() {}
  virtual void notification55() {}
  virtual void notification56() {}
  virtual void notification57() {}
  virtual void notification58() {}
  virtual void notification59() {}
  virtual void notification60() {}
  virtual void notification61() {}
  virtual void notification62() {}
  virtual void notification63() {}
  virtual void notification64() {}
  virtual void notification65() {}
  virtual void notification66() {}
  virtual void notification67() {}
};
typedef OdSmartPtr<OdDgEditorReactor> OdDgEditorReactorPtr;
class OdDgDatabase;
class OdDgIdMapping;
class OdDgRxEventImpl : public OdDgEditor
{
  RX_DECLARE_MEMBERS(OdDgRxEventImpl);

public:
  // The five notifications of a clone operation, sent to every DGN event
  // reactor registered when they fire (a snapshot taken under the service's
  // lock; reactors removed meanwhile are skipped). Nothing happens while the
  // DGN module is not running.
  static void fireWblockStarting(OdDgDatabase* source, OdDgIdMapping* mapping);
  static void fireCloneStarting(OdDgDatabase* destination, OdDgIdMapping* mapping);
  static void fireTranslationStarting(OdDgIdMapping* mapping);
  static void fireCloneAborted(OdDgIdMapping* mapping);
  static void fireCloneEnded(OdDgIdMapping* mapping);
};
class OdDgEditorImpl : public OdDgRxEventImpl
{
  RX_DECLARE_MEMBERS(OdDgEditorImpl);
};
// Registers the three editor classes (after OdDgRxEvent) and records the
// unregistrations in `undo`.
void odDgRegisterEditorClasses(std::vector<std::function<void()>>& undo);

// How many classes the module registers of DgRegistryClasses.def (its rows
// and the X-attribute set; module/DgDatabaseSideClasses.h).
int odDgDatabaseSideClassCount();
