// Any bytes as a PDF: the import must finish with a result, never a crash,
// a hang or an unbounded allocation in our translation of the page; and
// what it gives a drawing database must be something the drawing and its
// DXF writer take.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "OdDbDatabase.h"
#include "OdImportDatabaseSink.h"
#include "OdImportRecordingSink.h"
#include "OdMemoryStream.h"
#include "OdPdfImport.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
  if (size == 0)
    return 0;
  // The first byte switches the settings that change the translation, and
  // picks the sink.
  const uint8_t mode = data[0];
  OdSmartPtr<OdImportProperties> props = odPdfImportDefaultProperties();
  const char* switches[] = {"JoinLineAndArcSegments", "ConvertSolidsToHatches", "ImportTrueTypeTextAsGeometry",
                            "ImportGradientFills", "ImportAsBlock", "UseGeometryOptimization"};
  for (int i = 0; i < 6; ++i)
    props->putAt(OdString(switches[i]), OdRxVariant::createObject(OdVariant((mode >> i & 1) != 0)).get());
  std::vector<std::string> messages;
  if (mode & 0x40)
  {
    OdDbDatabasePtr pDb = OdDbDatabase::createObject();
    OdImportDatabaseSinkPtr sink = OdImportDatabaseSink::createObject(pDb.get());
    odPdfImportFromMemory(data + 1, size - 1, *props, *sink, messages);
    OdSmartPtr<OdMemoryStream> out = OdMemoryStream::create();
    pDb->writeFile(out.get(), OdDb::kDxf, OdDb::vAC32);
    odImportDiscardImageFiles();
    return 0;
  }
  OdSmartPtr<OdImportRecordingSink> sink = OdImportRecordingSink::createObject();
  odPdfImportFromMemory(data + 1, size - 1, *props, *sink, messages);
  return 0;
}
