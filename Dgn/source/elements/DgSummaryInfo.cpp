#include "elements/DgSummaryInfo.h"

#include "database/DgDatabaseReactor.h"
#include "elements/DgElementReactor.h"
#include "registry/DgRegistryClasses.h"
#include "OdRxClass.h"
#include "OdRxObjectImpl.h"

RX_NO_CONS_DEFINE_MEMBERS(OdDgDatabaseReactor, OdRxObject)
RX_NO_CONS_DEFINE_MEMBERS(OdDgPropertyValue, OdRxObject)

namespace
{
OdDgNamedClass& summaryClass()
{
  static OdDgNamedClass cls("OdDgSummaryInformation", "OdRxObject");
  return cls;
}

OdDgNamedClass& documentSummaryClass()
{
  static OdDgNamedClass cls("OdDgDocumentSummaryInformation", "OdRxObject");
  return cls;
}

template <class T>
void registerOne(std::vector<std::function<void()>>& undo)
{
  T::rxInit();
  undo.push_back([] { T::rxUninit(); });
}

void registerNamed(OdDgNamedClass& cls, std::vector<std::function<void()>>& undo)
{
  cls.rxInit();
  undo.push_back([&cls] { cls.rxUninit(); });
}
} // namespace

OdDgPropertyValuePtr makePropertyValue(OdUInt32 id, OdUInt16 type, const OdVariant& value)
{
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
  return summaryClass().desc();
}

OdRxClass* odDgDocumentSummaryInformationClass()
{
  return documentSummaryClass().desc();
}

void odDgRegisterReactorAndSummaryClasses(std::vector<std::function<void()>>& undo)
{
  registerOne<OdDgDatabaseReactor>(undo);
  registerOne<OdDgElementReactor>(undo);
  registerNamed(summaryClass(), undo);
  registerNamed(documentSummaryClass(), undo);
  registerOne<OdDgPropertyValue>(undo);
}
