// A terrain control element loaded from untrusted X-attribute bytes. The
// input is a run of parts, each a kind byte (which handler), a part index
// byte, a 16-bit length and that many bytes (cut to what is left). The
// element is then asked for everything it derives: triangles, features,
// boundary, normals, low, high and source points; every triangle it gives
// must name vertices it has.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "FuzzDgnFile.h"
#include "elements/DgElement.h"
#include "terrain/DgTerrainElements.h"
#include "OdError.h"

namespace
{
const OdUInt32 kHandlers[] = {0x58EC012C, 0x58EC012D, 0x58EC012E, 0x58EC012F, 0x58EC0130,
                              0x58EC0131, 0x58EC0140, 0x58EC014E, 0x587A0000};
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
  const WarningsDropped dropped(services());
  OdDgDatabasePtr db = services()->createDatabase();
  db->initialize();
  OdDgModelPtr model = db->models().front();
  model->setOpenMode(kDgForWrite);
  OdDgTerrainControlElementPtr c = OdDgTerrainControlElement::createObject();
  c->setOpenMode(kDgForWrite);
  model->addElement(c.get());
  std::size_t at = 0;
  while (at + 4 <= size)
  {
    const OdUInt32 handler = kHandlers[data[at] % (sizeof kHandlers / sizeof kHandlers[0])];
    const OdUInt32 part = data[at + 1];
    std::size_t length = data[at + 2] | (static_cast<std::size_t>(data[at + 3]) << 8);
    at += 4;
    if (length > size - at)
      length = size - at;
    c->addXAttribute(handler, part, OdDgByteArray(data + at, data + at + length));
    at += length;
  }
  try
  {
    const OdUInt32 vertexCount = c->vertices().size();
    for (OdUInt32 i = 0; i < c->getTriangleCount(); ++i)
    {
      const OdDgTerrainTriangle t = c->getTriangle(i);
      if (t.vertex0 >= vertexCount || t.vertex1 >= vertexCount || t.vertex2 >= vertexCount)
        std::abort();
    }
    for (OdUInt32 i = 0; i < c->getFeatureCount(); ++i)
      (void)c->getFeature(i);
    (void)c->getBoundary();
    OdGeVector3dArray normals;
    c->getVertexNormals(normals);
    if (normals.size() != vertexCount)
      std::abort();
    (void)c->getHighPoints();
    (void)c->getLowPoints(0.5);
    (void)c->getSourceVertices();
    (void)c->getTransformation();
    (void)c->getTerrainString();
    (void)c->getTerrainId();
  }
  catch (const OdError&)
  {
  }
  return 0;
}
