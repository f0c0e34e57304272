/*
 * Writes one block per text style: its name, its font file, and its big font file where the style
 * has one. Each file is looked up through the host services, and a miss is marked on the line
 * below the file's name.
 */
#include "FontReport.h"

#include <ostream>

#include "OdDbHostAppServices.h"
#include "OdDbSymbolTable.h"
#include "OdDbSymbolTableRecord.h"
#include "TextConversion.h"

namespace
{
void reportFile(OdDbDatabase* pDb, OdDbHostAppServices* pServices, std::ostream& out, const OdString& fileName)
{
  OdString found;
  // Without services no file can be looked up, so each one is marked as missing.
  if (pServices != nullptr)
    found = pServices->findFile(fileName, pDb, OdDbBaseHostAppServices::kDefault);
  if (found.isEmpty())
    out << "   *** MISSING ***   ";
  out << '\n';
}
} // namespace

void ReportUsedFonts(OdDbDatabase* pDb, OdDbHostAppServices* pServices, std::ostream& out,
                     const std::function<void()>& extFont2Used)
{
  out << "Used Font Files\n===============\n\n";
  // The heading is already written, so a missing database or style table gives a report with no
  // entries.
  if (pDb == nullptr)
    return;
  OdDbTextStyleTablePtr pTable = OdDbTextStyleTable::cast(pDb->getTextStyleTableId().openObject().get());
  if (pTable.isNull())
    return;
  for (OdDbSymbolTableIteratorPtr it = pTable->newIterator(); !it->done(); it->step())
  {
    OdDbTextStyleTableRecordPtr pStyle = OdDbTextStyleTableRecord::cast(it->getRecord().get());
    if (pStyle.isNull())
      continue;
    out << "Font Name:        " << odStringToUtf8(pStyle->getName()) << '\n';
    out << "Filename :        " << odStringToUtf8(pStyle->fileName()) << '\n';
    reportFile(pDb, pServices, out, pStyle->fileName());
    const OdString bigFont = pStyle->bigFontFileName();
    if (!bigFont.isEmpty())
    {
      out << "BigFont Filename: " << odStringToUtf8(bigFont) << '\n';
      reportFile(pDb, pServices, out, bigFont);
      if (bigFont.iCompare(OdString("extfont2")) == 0 && extFont2Used)
        extFont2Used();
    }
    out << '\n';
  }
}
