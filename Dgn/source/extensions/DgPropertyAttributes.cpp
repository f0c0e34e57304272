/*
 * Turns an element id value into what a property list shows for it: the hierarchy level the
 * element stands on and a line of display text. Both attributes first resolve the value through
 * elementOfValue; the level then comes from the element's class, and the text from two members
 * found by name through the member query engine. The level of a reference attachment also needs
 * the attached database, which a lookup shared by the whole process can supply. Registration has
 * to come before createObject, and it queues the matching removals for the module's stop.
 */
#include "extensions/DgPropertyAttributes.h"

#include "database/DgDatabase.h"
#include "elements/DgElement.h"
#include "extensions/DgPropertyTypes.h"
#include "references/DgReferencedFiles.h"
#include "cells/DgSharedCellElements.h"
#include "OdError.h"
#include "OdRxDictionary.h"
#include "OdRxProperty.h"
#include "elements/DgRecordOnlyElements.h"
#include "references/DgReferenceAttachment.h"

RX_CONS_DEFINE_MEMBERS(OdDgRxHierarchyLevelAttribute, OdRxHierarchyLevelAttribute, OdDgRxHierarchyLevelAttribute)
RX_CONS_DEFINE_MEMBERS(OdDgRxDisplayAsAttribute, OdRxDisplayAsAttribute, OdDgRxDisplayAsAttribute)

namespace
{
OdDgReferencedDatabaseLookup& referencedDatabaseLookup()
{
  static OdDgReferencedDatabaseLookup s_lookup;
  return s_lookup;
}

// The element of an element id value, erased elements included (a property
// list may still show what an undo would bring back); null for anything
// else.
OdDgElementPtr elementOfValue(const OdRxValue& value)
{
  // Value types are told apart by address. The call also makes the id type if nothing has
  // requested it yet.
  if (&value.type() != odDgElementIdValueType())
    return OdDgElementPtr();
  const OdDgElementId* id = static_cast<const OdDgElementId*>(value.instance());
  if (!id || id->isNull())
    return OdDgElementPtr();
  if (!id->isErased())
    return id->openObject();
  OdDgElementStub* stub = id->stub();
  // An erased element is taken straight from its stub instead of being opened. The cast gives null
  // when the stub holds no object or one that is no OdDgElement.
  return OdDgElementPtr(dynamic_cast<OdDgElement*>(stub->object.get()));
}

} // namespace

void odDgSetReferencedDatabaseLookup(const OdDgReferencedDatabaseLookup& lookup)
{
  // Setting an empty function brings back the attachment's own resolution, because levelOfValue
  // tests the lookup before calling it.
  referencedDatabaseLookup() = lookup;
}

// ---------------------------------------------------------------------------

void OdDgRxHierarchyLevelAttribute::registerRxClass()
{
  rxInit();
}

void OdDgRxHierarchyLevelAttribute::registerRxClass(AppNameChangeFuncPtr appNameChange)
{
  rxInit(appNameChange);
}

void OdDgRxHierarchyLevelAttribute::unregisterRxClass()
{
  rxUninit();
}

OdString OdDgRxHierarchyLevelAttribute::levelOfValue(const OdRxValue& value) const
{
  OdString level = OdRxHierarchyLevelAttribute::levelOfValue(value);
  OdDgElementPtr element = elementOfValue(value);
  if (element.isNull())
    return level;
  if (element->isKindOf(OdDgModel::desc()))
    return OdString("Model");
  if (element->isKindOf(OdDgSharedCellReference::desc()))
    return OdString("BlockReference");
  if (element->isKindOf(OdDgSharedCellDefinition::desc()))
    return OdString("Block");
  if (element->isKindOf(OdDgReferenceAttachmentHeader::desc()))
  {
    const OdDgReferencedDatabaseLookup& lookup = referencedDatabaseLookup();
    // The registry of the host keeps what it loaded, so the pointer stays
    // good after the lookup's own reference goes.
    OdRxObject* referenced = lookup ? lookup(*element) : odDgReferenceGetReferencedDatabase(*element).get();
    if (!referenced)
      return OdString("Entity");
    OdDgDatabase* db = dynamic_cast<OdDgDatabase*>(referenced);
    if (!db)
      throw OdError(eNotThatKindOfClass);
    // An attachment that refers to the database it lies in acts like a block of that file, so it
    // gives "Block"; one that refers to another database gives "Database".
    return OdString(db == element->database() ? "Block" : "Database");
  }
  return OdString("Entity");
}

// ---------------------------------------------------------------------------

void OdDgRxDisplayAsAttribute::registerRxClass()
{
  rxInit();
}

void OdDgRxDisplayAsAttribute::registerRxClass(AppNameChangeFuncPtr appNameChange)
{
  rxInit(appNameChange);
}

void OdDgRxDisplayAsAttribute::unregisterRxClass()
{
  rxUninit();
}

OdSmartPtr<OdRxAttribute> OdDgRxDisplayAsAttribute::createObject(bool showIndex, bool showName)
{
  // The object is made through the class description, which exists only between registration and
  // removal.
  if (!desc())
    throw OdError(eNotInitializedYet);
  OdRxObjectPtr made = desc()->create();
  OdSmartPtr<OdDgRxDisplayAsAttribute> attribute = OdDgRxDisplayAsAttribute::cast(made.get());
  if (attribute.isNull())
    throw OdError_NotThatKindOfClass(made.isNull() ? nullptr : made->isA(), desc());
  attribute->setShowIndex(showIndex);
  attribute->setShowName(showName);
  return OdSmartPtr<OdRxAttribute>(attribute.get());
}

namespace
{
// The property `name` of the element, or null when it has none; a member of
// that name that is no property is an error.
OdRxPropertyPtr findProperty(const OdDgElement& element, const char* name, bool withDynamicMembers)
{
  OdRxMemberPtr member =
    OdRxMemberQueryEngine::theEngine()->find(&element, OdString(name), nullptr, withDynamicMembers);
  if (member.isNull())
    return OdRxPropertyPtr();
  OdRxPropertyPtr property = OdRxProperty::cast(member.get());
  // A member can be something other than a property, so finding the name is not enough. The error
  // carries the class actually found.
  if (property.isNull())
    throw OdError_NotThatKindOfClass(member->isA(), OdRxProperty::desc());
  return property;
}

// The property's value on the element; the empty value when the read fails.
OdRxValue readValue(const OdRxProperty& property, const OdDgElement& element)
{
  OdRxValue value;
  // A failed read may have left something in the local value, so a fresh empty one is returned
  // instead.
  if (property.getValue(&element, value) != eOk)
    return OdRxValue();
  return value;
}
} // namespace

OdString OdDgRxDisplayAsAttribute::displayTextOfValue(const OdRxValue& value, bool withDynamicMembers) const
{
  OdString text;
  OdDgElementPtr element = elementOfValue(value);
  if (element.isNull())
    return text;
  // Both members are looked up before the flags are tested, so a non-property member called
  // "Index" raises the error even when the index is not shown.
  OdRxPropertyPtr index = findProperty(*element, "Index", withDynamicMembers);
  OdRxPropertyPtr name = findProperty(*element, "Name", withDynamicMembers);
  if (!index.isNull() && m_showIndex)
  {
    const OdRxValue v = readValue(*index, *element);
    if (v != OdRxValue::empty())
      text = v.toString();
  }
  if (!name.isNull() && m_showName)
  {
    const OdRxValue v = readValue(*name, *element);
    // With index 3 and name "Walls" the text is "3 - Walls". With no index text it is just
    // "Walls", without a leading separator.
    if (v != OdRxValue::empty())
      text = text.isEmpty() ? v.toString() : text + OdString(" - ") + v.toString();
  }
  if (text.isEmpty())
    text = element->isA()->name();
  return text;
}

// ---------------------------------------------------------------------------

void odDgRegisterPropertyClasses(std::vector<std::function<void()>>& undo)
{
  // Queued first, so that it runs after everything else the stop undoes.
  undo.push_back([] { odDgReleasePropertyValueTypes(); });
  // Each removal is queued only after its registration has returned, so the queue names no class
  // that failed to register. Run from the back, it removes the classes in reverse order and the
  // value types last.
  OdDgRxDisplayAsAttribute::registerRxClass();
  undo.push_back([] { OdDgRxDisplayAsAttribute::unregisterRxClass(); });
  OdDgRxHierarchyLevelAttribute::registerRxClass();
  undo.push_back([] { OdDgRxHierarchyLevelAttribute::unregisterRxClass(); });
}
