// The texts materials travel in, over untrusted bytes. The first byte
// chooses the road:
//   0: palette text of version 1, read entry by entry; each material read
//      is written and read back, which must give a whole entry of the same
//      name that writes the same text;
//   1: the same for palette text of version 0 (read only; the written
//      form is version 1);
//   2: a material XML document (UTF-8): read into a record, written, read
//      into a second record and written again, which must give the same
//      text; every map's own document the same way; then the record's
//      drawing traits, colours and a save into its X-attribute;
//   3: a whole DGN file: every material's definition read from its
//      X-attribute, written and read back the same way, and saved.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "FuzzDgnSmallDrawings.h"
#include "elements/DgOwnRecordElements.h"
#include "extensions/DgExtensionClasses.h"
#include "materials/DgMaterialPalette.h"
#include "OdGiMaterialTraits.h"
#include "OdMemoryStream.h"

namespace
{
typedef OdSmartPtr<OdDgMaterialTableRecord> MaterialPtr;

OdString paletteText(const OdDgMaterialTableRecord& m)
{
  OdMemoryStreamPtr out = OdMemoryStream::create();
  OdDgMaterialPalette::writePaletteEntry(m, *out);
  const OdUInt64 n = out->length();
  std::string bytes(static_cast<std::size_t>(n), '\0');
  out->rewind();
  if (n)
    out->getBytes(&bytes[0], static_cast<OdUInt32>(n));
  return OdString(bytes, CP_UTF_8);
}

// A map of two layers is written in the flat form of a tiled map, from
// its first layer (whose switches and state a read gives back otherwise),
// and a layer of no known kind is not written at all.
bool writtenInPart(const OdDgMaterialTableRecord& m)
{
  for (const OdDgMaterialPatternPtr& map : {m.getPatternMap(), m.getBumpMap()})
  {
    if (map.isNull())
      continue;
    if (map->getLayerCount() == 2)
      return true;
    for (OdUInt32 i = 0; i < map->getLayerCount(); ++i)
    {
      const OdDgMaterialLayerPatternPtr layer = map->getLayer(i);
      if (layer.isNull() || layer->getLayerKind() == OdDgMaterialLayerPattern::kNone)
        return true;
    }
  }
  return false;
}

void palette(const uint8_t* data, size_t size, bool version1)
{
  OdMemoryStreamPtr in = OdMemoryStream::create();
  if (size)
    in->putBytes(data, size);
  in->rewind();
  // Each entry takes at least one line, so the count is bounded by the
  // input.
  for (int entries = 0; entries < 64 && !in->isEof(); ++entries)
  {
    MaterialPtr m = OdDgMaterialTableRecord::createObject();
    const OdUInt64 before = in->tell();
    const bool ended = OdDgMaterialPalette::readPaletteEntry(*m, *in, version1);
    const OdString first = paletteText(*m);
    OdMemoryStreamPtr again = OdMemoryStream::create();
    const std::string utf8 = first.toUtf8();
    again->putBytes(utf8.data(), static_cast<OdUInt32>(utf8.size()));
    again->rewind();
    // A written entry reads back whole, under its own name, and writes the
    // same text again, unless one of its maps is of a shape the format
    // writes only in part.
    MaterialPtr back = OdDgMaterialTableRecord::createObject();
    if (!OdDgMaterialPalette::readPaletteEntry(*back, *again, true) || back->getName() != m->getName())
      std::abort();
    if (!writtenInPart(*m) && paletteText(*back) != first)
      std::abort();
    if (!ended || in->tell() == before)
      break;
  }
}

void drawAndSave(OdDgMaterialTableRecord& m)
{
  OdGiMaterialTraitsKeeperOf<OdGiDummyTraitsOf<OdGiMaterialTraits>> traits;
  m.setAttributes(static_cast<OdGiDrawableTraits*>(&traits));
  OdGiMaterialColor colour;
  double gloss = 0.0;
  m.getSpecular(colour, gloss);
  (void)m.getFinishFactor();
  (void)m.getSpecularColorType();
  try
  {
    m.prepareForSave();
  }
  catch (const OdError&)
  {
  }
}

// Written, read into a fresh record and written again: the same text.
void roundTrip(const OdDgMaterialTableRecord& m)
{
  const OdString first = m.writeXml();
  MaterialPtr back = OdDgMaterialTableRecord::createObject();
  back->readXml(first);
  if (back->writeXml() != first)
    std::abort();
  for (OdUInt32 i = 0; i < m.getMapCount(); ++i)
  {
    OdDgMaterialPatternPtr map = m.getMap(i);
    if (map.isNull())
      continue;
    const OdString text = map->getXmlText();
    OdDgMaterialPatternPtr copy = OdDgMaterialPattern::createObject();
    if (!copy->readXmlText(text) || copy->getXmlText() != text)
      std::abort();
  }
}

void document(const uint8_t* data, size_t size)
{
  const OdString text(std::string(reinterpret_cast<const char*>(data), size), CP_UTF_8);
  MaterialPtr m = OdDgMaterialTableRecord::createObject();
  m->readXml(text);
  roundTrip(*m);
  // The same text from an X-attribute, as a read gives it.
  MaterialPtr stored = OdDgMaterialTableRecord::createObject();
  OdSmartPtr<OdDgMaterialXAttribute> x = OdDgMaterialXAttribute::createObject();
  x->setXmlString(text);
  stored->addXAttribute(*x);
  if (stored->writeXml() != m->writeXml())
    std::abort();
  drawAndSave(*stored);
}

void file(const uint8_t* data, size_t size)
{
  OdDgDatabasePtr db = readDgnFile(data, size);
  if (db.isNull())
    return;
  for (const OdDgElementId& id : elementIds(db.get()))
  {
    try
    {
      OdDgElementPtr e = id.openObject();
      OdDgMaterialTableRecord* m = dynamic_cast<OdDgMaterialTableRecord*>(e.get());
      if (!m)
        continue;
      roundTrip(*m);
      drawAndSave(*m);
    }
    catch (const OdError&)
    {
    }
  }
}
// Seeds of road 3: small drawings of the material tables of the real
// drawings, and of the elements that name materials.
void extractSeeds(const char* folder, int argc, char** argv)
{
  OdDgSeedPlan plan;
  plan.outsideClasses = true;
  plan.groupOf = dgnClassGroup;
  plan.seedsPerGroup = 2;
  plan.prefix = "\x03";
  plan.addTable(kDgMaterialTable);
  plan.addTable(kDgSecondMaterialTable);
  extractSmallDgnDrawings(services(), folder, argc, argv, plan);
}
} // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv)
{
  extractFuzzSeedsWhenAsked(*argc, *argv, extractSeeds);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
  const WarningsDropped dropped(services());
  if (size == 0)
    return 0;
  const uint8_t road = data[0] % 4;
  ++data;
  --size;
  try
  {
    switch (road)
    {
    case 0: palette(data, size, true); break;
    case 1: palette(data, size, false); break;
    case 2: document(data, size); break;
    default: file(data, size); break;
    }
  }
  catch (const OdError&)
  {
  }
  return 0;
}
