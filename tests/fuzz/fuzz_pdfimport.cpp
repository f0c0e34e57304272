// Any bytes as a PDF: the import must finish with a result, never a crash,
// a hang or an unbounded allocation in our translation of the page.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "OdImportRecordingSink.h"
#include "OdPdfImport.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
  if (size == 0)
    return 0;
  OdSmartPtr<OdImportRecordingSink> sink = OdImportRecordingSink::createObject();
  // The first byte switches the settings that change the translation.
  const uint8_t mode = data[0];
  OdSmartPtr<OdImportProperties> props = odPdfImportDefaultProperties();
  const char* switches[] = {"JoinLineAndArcSegments", "ConvertSolidsToHatches", "ImportTrueTypeTextAsGeometry",
                            "ImportGradientFills", "ImportAsBlock", "UseGeometryOptimization"};
  for (int i = 0; i < 6; ++i)
    props->putAt(OdString(switches[i]), OdRxVariant::createObject(OdVariant((mode >> i & 1) != 0)).get());
  std::vector<std::string> messages;
  odPdfImportFromMemory(data + 1, size - 1, *props, *sink, messages);
  return 0;
}
