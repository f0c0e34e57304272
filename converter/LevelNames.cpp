#include "LevelNames.h"

#include <vector>

#include "MessageLog.h"
#include "OdDbSymbolTable.h"
#include "OdDbSymbolTableRecord.h"

namespace
{
// The first occurrence of the pattern ends exactly where the name ends.
bool firstOccurrenceEndsName(const OdString& name, const OdString& pattern)
{
  int at = name.find(pattern.c_str());
  return at >= 0 && at + pattern.getLength() == name.getLength();
}

std::vector<OdString> splitList(const OdString& list)
{
  std::vector<OdString> items;
  int start = 0;
  for (;;)
  {
    int semicolon = list.find(L';', start);
    if (semicolon < 0)
    {
      items.push_back(list.mid(start));
      break;
    }
    items.push_back(list.mid(start, semicolon - start));
    start = semicolon + 1;
  }
  return items;
}
} // namespace

int MapLevelNames(OdDbDatabase* pDb, OdString& layerList)
{
  if (layerList.isEmpty())
    return 0;
  const std::vector<OdString> items = splitList(layerList);
  layerList.empty();
  if (pDb == nullptr)
    return 1;
  OdDbLayerTablePtr pTable = OdDbLayerTable::cast(pDb->getLayerTableId().openObject(OdDb::kForWrite).get());
  if (pTable.isNull())
    return 1;
  pTable->generateUsageData();
  std::vector<OdString> usedNames;
  for (OdDbSymbolTableIteratorPtr it = pTable->newIterator(); !it->done(); it->step())
  {
    OdDbLayerTableRecordPtr pLayer = OdDbLayerTableRecord::cast(it->getRecord().get());
    if (!pLayer.isNull() && pLayer->isInUse())
      usedNames.push_back(pLayer->getName());
  }
  for (const OdString& item : items)
  {
    OdString first, second;
    if (item.iCompare(OdString("0")) == 0)
    {
      first = OdString("0");
      second = OdString("_0");
    }
    else
    {
      first = OdString("Level ") + item;
      second = OdString("_Level ") + item;
    }
    for (const OdString& name : usedNames)
      if (firstOccurrenceEndsName(name, first) || firstOccurrenceEndsName(name, second))
      {
        if (!layerList.isEmpty())
          layerList += L';';
        layerList += name;
      }
  }
  if (isDebugMode())
    logMessageOdString("Layers", layerList);
  return 1;
}
