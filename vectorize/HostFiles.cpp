/*
 * Goes from a drawing context to its database and that database's host services, and turns any gap
 * or failure on the way into an empty result.
 */
#include "HostFiles.h"

#include "DbGiContext.h"
#include "OdDbDatabase.h"
#include "OdDbHostAppServices.h"

OdDbDatabase* contextDatabase(const OdGiContext* context)
{
  // The cast gives null for a null context too, so callers need not test it first.
  const auto* drawing = dynamic_cast<const OdGiContextForDbDatabase*>(context);
  return drawing ? drawing->getDatabase() : nullptr;
}

OdString hostFindFile(const OdGiContext* context, const OdString& fileName)
{
  OdDbDatabase* db = contextDatabase(context);
  OdDbHostAppServices* services = db ? db->appServices() : nullptr;
  if (services == nullptr || fileName.isEmpty())
    return OdString();
  try
  {
    return services->findFile(fileName, nullptr, OdDbBaseHostAppServices::kDefault);
  }
  catch (...)
  {
    // A search that fails finds nothing; the other candidates still count.
    return OdString();
  }
}
