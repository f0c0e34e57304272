// The X-attribute kinds with binary layouts of their own over untrusted
// bytes. The first byte picks the kind and the X-attribute id (which picks
// the item of a constraints X-attribute); the rest is its stored data. The
// stored bytes must stay as they came, and the data written from the
// fields must read back into fields that write the same data again.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <functional>
#include <vector>

#include "elements/DgElement.h"
#include "registry/DgExtensionRegistries.h"
#include "extensions/DgXAttributeCreation.h"
#include "module/DgModule.h"
#include "extensions/DgXAttributesClip.h"
#include "extensions/DgXAttributesConstraints.h"
#include "extensions/DgXAttributesDisplayStyle.h"
#include "extensions/DgXAttributesMaterialTable.h"
#include "extensions/DgXAttributesRaster.h"
#include "extensions/DgXAttributesRelationship.h"
#include "extensions/DgXAttributesTerrain.h"
#include "extensions/DgXAttributesTerrainSettings.h"
#include "extensions/DgXAttributesTextStyle.h"
#include "OdError.h"
#include "linkages/DgLinkNodeXAttribute.h"

namespace
{
typedef std::vector<OdUInt8> Bytes;

// The function-local static is built on the first call and lives until the process ends, so all
// inputs share one module and only the first pays for starting it.
void ensureModule()
{
  static OdDgModuleScope module;
}

// One row of the table in kinds(): the handler id goes unchanged to both creations in a run, while
// the rewrite is applied to the first object only.
struct Kind
{
  OdUInt32 handler;
  // Writes the object's data from its fields.
  std::function<void(OdDgXAttribute*)> rewrite;
};

// Gives the object as the class its table row expects and aborts when the factory made some other
// class for that handler. The raw pointer owns nothing, so it is good only while the caller's
// smart pointer holds the object.
template <class T>
T* as(OdDgXAttribute* x)
{
  T* t = T::cast(x).get();
  if (!t)
    std::abort();
  return t;
}

// A row's position decides which first bytes reach it, so a row added anywhere but at the end, or
// moved, gives saved inputs another kind. Even one at the end changes the divisor and with it the
// mapping of larger bytes.
const std::vector<Kind>& kinds()
{
  static const std::vector<Kind> all = {
      {0x570B0000,
       [](OdDgXAttribute* x) {
         OdDgRasterClipXAttribute* r = as<OdDgRasterClipXAttribute>(x);
         // The clips are read for the sake of reading them, before the edits below change the
         // list.
         for (OdUInt32 i = 0; i < r->getClipCount(); ++i)
           (void)r->getClip(i);
         r->removeClip(0xFFFFFFFFu);
         OdDgRasterClipEntry none;
         none.id = 0xFFFFFFFFu;
         r->addClip(none);
       }},
      {0x570B0007,
       [](OdDgXAttribute* x) {
         OdDgPdfLayerVisibilityDifXAttribute* p = as<OdDgPdfLayerVisibilityDifXAttribute>(x);
         // No count is checked first, so data that yields no layers has to take both calls too.
         p->removeLayer(0);
         p->setLayerVisibility(0, true);
       }},
      {0x570A0000, [](OdDgXAttribute* x) { as<OdDgMaterialTableExtXAttribute>(x)->setName(OdString("n")); }},
      {0x58010001,
       [](OdDgXAttribute* x) {
         OdDgTextStyleDataXAttribute* t = as<OdDgTextStyleDataXAttribute>(x);
         // Putting back the value just read leaves the field as it was; the setter is called for
         // the data it writes.
         t->setTextStyleId(t->getTextStyleId());
       }},
      {0x58620000, [](OdDgXAttribute* x) { as<OdDgClipVolumeSettingsXAttribute>(x)->setStyleId(1, 2); }},
      {0x006D0001,
       [](OdDgXAttribute* x) {
         OdDgSectionClipDataExtXAttribute* s = as<OdDgSectionClipDataExtXAttribute>(x);
         s->setExtVector1(s->getExtVector1());
       }},
      {0x006D0000,
       [](OdDgXAttribute* x) {
         OdDgSectionClipDataXAttribute* s = as<OdDgSectionClipDataXAttribute>(x);
         s->setFlagWord(s->getFlagWord());
       }},
      {0x57000000, [](OdDgXAttribute* x) { as<OdDgDetailingSymbolXAttribute>(x)->writeData(); }},
      {0x58EA1000,
       [](OdDgXAttribute* x) {
         OdDgDisplayStyleTypeFilterXAttribute* f = as<OdDgDisplayStyleTypeFilterXAttribute>(x);
         // The cast keeps the sum in 16 bits: a word of 0xFFFF becomes 0.
         f->setFilterWord(static_cast<OdUInt16>(f->getFilterWord() + 1));
       }},
      {0x58EC0136, [](OdDgXAttribute* x) { as<OdDgTerrainGraphicsSettingsXAttribute>(x)->writeData(); }},
      {0x58EC012E, [](OdDgXAttribute* x) { as<OdDgTerrainVertexCoordinatesXAttribute>(x)->append(OdGePoint3d()); }},
      {0x58EC012F,
       [](OdDgXAttribute* x) {
         as<OdDgTerrainVertexTopologyXAttribute>(x)->append(OdDgTerrainVertexTopologyRecord());
       }},
      {0x58EC0130, [](OdDgXAttribute* x) { as<OdDgTerrainEdgesXAttribute>(x)->append(OdDgTerrainEdgeRecord()); }},
      {0x58EC0131,
       [](OdDgXAttribute* x) {
         as<OdDgTerrainFeatureTopologyXAttribute>(x)->append(OdDgTerrainFeatureTopologyRecord());
       }},
      {0x58EC012D,
       [](OdDgXAttribute* x) {
         as<OdDgTerrainFeatureDescriptionXAttribute>(x)->append(OdDgTerrainFeatureDescriptionRecord());
       }},
      {0x56DA0001, [](OdDgXAttribute* x) { as<OdDgConstraintsXAttribute>(x)->writeData(); }},
      {0x57160001,
       [](OdDgXAttribute* x) {
         OdDgECRelationshipXAttribute* r = as<OdDgECRelationshipXAttribute>(x);
         // Each node is also written by itself with the flags of the whole record, and the bytes
         // are dropped.
         for (OdUInt32 i = 0; i < r->getNodeCount(); ++i)
           (void)r->getNode(i)->getBinaryData(r->getFlags());
         r->writeData();
       }},
      {0x56F50000,
       [](OdDgXAttribute* x) {
         OdDgDgnLinkNodeXAttribute* n = as<OdDgDgnLinkNodeXAttribute>(x);
         // Child 0 is asked for without a look at the count, so data with no children takes this
         // path as well.
         n->addChildAttrId(n->getChildAttrId(0) + 1);
         n->deleteChildAttrId(0);
         n->setParentAttrId(n->getParentAttrId());
       }},
      {0x586B0001,
       [](OdDgXAttribute* x) {
         OdDgDefaultTextStyleXAttribute* d = as<OdDgDefaultTextStyleXAttribute>(x);
         // With a null default style nothing is set, and the second object is made from the bytes
         // as they came.
         if (!d->getDefaultTextStyle().isNull())
           d->setDefaultTextStyle(d->getDefaultTextStyle());
       }},
  };
  return all;
}
} // namespace

// No OdError is caught here, so one thrown while reading or rewriting ends the run as a crash:
// these kinds have to take damaged bytes without throwing.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
  // A single byte is enough: the data is then empty, and the kind has to accept a length of zero.
  if (size < 1)
    return 0;
  ensureModule();
  const Kind& kind = kinds()[data[0] % kinds().size()];
  const Bytes in(data + 1, data + size);
  // The quotient varies the id independently of the kind. With the 19 rows above, byte 200 gives
  // row 10 (200 % 19) and id 2, as 200 / 19 is 10 and 10 % 8 is 2.
  const OdUInt32 id = (data[0] / kinds().size()) % 8;
  OdDgXAttributePtr x = odDgCreateXAttribute(kind.handler, id, in.data(), in.size());
  // This has to come before the rewrite, which may change the bytes.
  if (x.isNull() || x->getData() != in)
    std::abort();
  kind.rewrite(x.get());
  const Bytes once = x->getData();
  OdDgXAttributePtr y = odDgCreateXAttribute(kind.handler, id, once.data(), once.size());
  // The second object is compared as created, with no rewrite of its own.
  if (y.isNull() || y->getData() != once)
    std::abort();
  return 0;
}
