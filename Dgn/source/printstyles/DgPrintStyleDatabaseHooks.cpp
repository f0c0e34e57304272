#include "printstyles/DgPrintStyleDatabaseHooks.h"

#include <memory>

#include "database/DgDatabase.h"
#include "database/DgDatabaseHooks.h"
#include "database/DgTableCast.h"
#include "linkages/DgPlotStyleContainer.h"
#include "printstyles/DgPrintStyleTable.h"

OdDgPrintStyleTablePtr OdDgDatabase::getPrintStyleTable(int)
{
  return odDgCastTable<OdDgPrintStyleTable>(collectionObject(kDgPrintStyles, OdDgPrintStyleTable::desc()));
}

OdDgElementId OdDgDatabase::findPlotStyle(OdDgInternalPlotStyle* style)
{
  OdDgPSTContainer* container = nullptr;
  {
    // Drawings on several threads may ask first at once.
    std::lock_guard<std::mutex> lock(m_plotStylesMutex);
    if (!m_plotStyles)
      m_plotStyles = std::make_shared<OdDgPSTContainer>();
    container = m_plotStyles.get();
  }
  return container->findPlotStyle(style, this);
}

void odDgRegisterPrintStyleDatabaseHooks(std::vector<std::function<void()>>& undo)
{
  OdDgPrintStyleTable::rxInit();
  undo.push_back([] { OdDgPrintStyleTable::rxUninit(); });
  odDgDatabaseHooks().kindClass[kDgPrintStyleTableRecordClass] = &OdDgPrintStyleTableRecord::desc;
}
