// Reactors of elements. A transient reactor is an object attached to an
// element; a persistent reactor is another element whose id the element
// lists. Both hear the same thirteen events, which one broadcast delivers.
#pragma once

#include "OdRxObject.h"
#include "OdSmartPtr.h"

class OdDgElement;
class OdDgElementId;

// The events in the reactors' order.
enum OdDgElementEvent
{
  kDgEventNotificationA = 1,
  kDgEventErased,
  kDgEventBeingDeleted,
  kDgEventOpenedForModify,
  kDgEventModified,
  kDgEventModifiedGraphics,
  kDgEventGraphicsChanged,
  kDgEventModifiedLinkages,
  kDgEventNotificationB,
  kDgEventModifyUndone,
  kDgEventUnappended,
  kDgEventReappended,
  kDgEventClosed
};

class OdDgElementReactor : public OdRxObject
{
  RX_DECLARE_MEMBERS(OdDgElementReactor);

public:
  virtual void notificationA(const OdDgElement*) {}
  virtual void erased(const OdDgElement*, bool /*erasing*/) {}
  virtual void beingDeleted(const OdDgElement*) {}
  virtual void openedForModify(const OdDgElement*) {}
  virtual void modified(const OdDgElement*) {}
  virtual void modifiedGraphics(const OdDgElement*) {}
  virtual void graphicsChanged(const OdDgElement*) {}
  virtual void modifiedLinkages(const OdDgElement*) {}
  virtual void notificationB(const OdDgElement*) {}
  virtual void modifyUndone(const OdDgElement*) {}
  virtual void unappended(const OdDgElement*) {}
  virtual void reappended(const OdDgElement*) {}
  virtual void closed(const OdDgElementId&) {}
};
typedef OdSmartPtr<OdDgElementReactor> OdDgElementReactorPtr;

// The reactor by which tags follow the element they are associated with:
// the tag subsystem derives from it. The element tells it of
// transformations made inside a transaction (when the host asks for it,
// OdDgHostAppServices::getAssociationUpdateFlag) and of its erasure.
class OdGeMatrix3d;
class OdDgTagAssociationReactor : public OdDgElementReactor
{
public:
  virtual void elementTransformed(const OdDgElement* element, const OdGeMatrix3d& xform)
  {
    (void)element;
    (void)xform;
  }
  virtual void elementErased(const OdDgElementId& id) { (void)id; }
};

// Delivers one event to the element's transient reactors (those attached
// when it starts and still attached at their turn) and then to its
// persistent reactors (each opened, skipping the element itself and ids
// that do not open). The element is marked as notifying for the duration;
// the mark goes on every way out, a reactor's error included (which ends
// the broadcast and passes on).
void OdDgElementEventBroadcast(OdDgElement& element, OdDgElementEvent event, bool erasing = false);
// Tells the transient reactors only (the element's persistent reactors are
// ids that nobody opens for an object about to go) that the element is
// deleted, with the element marked as notifying.
void OdDgElementBeingDeletedBroadcast(OdDgElement& element);
