/*
 * Builds property values with or without an id and registers five run-time classes. Each
 * registration pushes its matching uninit onto a shared undo list, so running that list newest
 * first takes the classes down in reverse order.
 */
#include "elements/DgSummaryInfo.h"

#include "database/DgDatabaseReactor.h"
#include "database/DgSummaryInformation.h"
#include "elements/DgElementReactor.h"
#include "OdRxClass.h"
#include "OdRxObjectImpl.h"

RX_NO_CONS_DEFINE_MEMBERS(OdDgDatabaseReactor, OdRxObject)
RX_NO_CONS_DEFINE_MEMBERS(OdDgPropertyValue, OdRxObject)

namespace
{
template <class T>
void registerOne(std::vector<std::function<void()>>& undo)
{
  T::rxInit();
  // Pushed only after rxInit has returned, so the list never holds an undo for a class whose
  // registration threw.
  undo.push_back([] { T::rxUninit(); });
}
} // namespace

OdDgPropertyValuePtr makePropertyValue(OdUInt32 id, OdUInt16 type, const OdVariant& value)
{
  // Attaching adopts the reference the new object starts with; adding another would keep it from
  // ever being freed.
  OdDgPropertyValuePtr made(new OdRxObjectImpl<OdDgPropertyValue>(), kOdRxAttach);
  made->setId(id);
  made->setType(type);
  made->setValue(value);
  return made;
}

OdDgPropertyValuePtr createPropertyValue(OdUInt16 type, const OdVariant& value)
{
  return makePropertyValue(OdDgPropertyValue::kNoId, type, value);
}

OdRxClass* odDgSummaryInformationClass()
{
  return OdDgSummaryInformation::desc();
}

OdRxClass* odDgDocumentSummaryInformationClass()
{
  return OdDgDocumentSummaryInformation::desc();
}

void odDgRegisterReactorAndSummaryClasses(std::vector<std::function<void()>>& undo)
{
  registerOne<OdDgDatabaseReactor>(undo);
  registerOne<OdDgElementReactor>(undo);
  registerOne<OdDgSummaryInformation>(undo);
  registerOne<OdDgDocumentSummaryInformation>(undo);
  registerOne<OdDgPropertyValue>(undo);
}
