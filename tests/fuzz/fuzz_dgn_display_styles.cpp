// Display style documents and tables over untrusted bytes. The first byte
// chooses the road:
//   0  the rest is the XML text (UTF-8) of a display style document;
//   1  the rest is the stored bytes of a display style X-attribute;
//   2  the rest is the X-attributes of a display style table element, as
//      runs of a kind byte (document, type filter, legend, azimuth and
//      altitude, extended type), a 16-bit id, a 16-bit length and the bytes;
//   3  the rest is a whole DGN file, whose styles go the road of 1 and whose
//      table goes the road of 2.
// A document is read into a record and written; the written document, read
// into a fresh record and written again, must give the same bytes. A table
// is loaded and stored; its stored X-attributes, loaded by the table of
// another database and stored again, must be the same. Every style of a
// table is found by its name and by its index, becomes a visual style and
// is applied to a view.
#include <cstddef>
#include <cstdint>
#include <algorithm>
#include <cstdlib>
#include <string>
#include <vector>

#include "FuzzDgnSmallDrawings.h"
#include "database/DgDatabase.h"
#include "database/DgHostAppServices.h"
#include "displaystyles/DgDisplayStyleTable.h"
#include "extensions/DgExtensionClasses.h"
#include "models/DgViewRecord.h"
#include "module/DgModule.h"
#include "record/DgXAttributes.h"
#include "storage/DgElementIterator.h"
#include "xml/DgProcessedXml.h"
#include "OdError.h"
#include "OdMemoryStream.h"

namespace
{
constexpr OdUInt32 kDocument = OdDgDisplayStyleTableRecord::kDocumentHandler;

OdSmartPtr<OdDgProcessedXmlXAttribute> newDocument()
{
  OdSmartPtr<OdDgProcessedXmlXAttribute> doc =
    OdDgProcessedXmlXAttribute::cast(OdDgDisplayStyleExtXAttribute::desc()->create().get());
  if (doc.isNull())
    std::abort();
  return doc;
}

OdDgDisplayStyleTableRecordPtr newRecord()
{
  return OdDgDisplayStyleTableRecord::cast(OdDgDisplayStyleTableRecord::desc()->create().get());
}

// What a style gives its users: the visual style, a view's settings and
// every getter the import reads.
void use(const OdDgDisplayStyleTableRecord& r)
{
  OdGiVisualStyle style;
  r.buildVisualStyle(style);
  CDGView view;
  r.applyToView(&view);
  double red, green, blue;
  r.getGroundPlaneColor(red, green, blue);
  if (!(red >= 0.0 && red <= 1.0 && green >= 0.0 && green <= 1.0 && blue >= 0.0 && blue <= 1.0))
    std::abort();
  const double t = r.getTransparency();
  if (!(t >= 0.0 && t <= 1.0))
    std::abort();
  (void)r.getTransparencyAlpha();
  for (OdUInt32 i = 0; i < r.getXmlItemCount() && i < 64; ++i)
    (void)r.getXmlItem(i);
}

// Read, write, read into a fresh record, write: the two writes agree.
void roundTrip(const OdDgProcessedXmlXAttribute& document, OdUInt32 id)
{
  OdDgDisplayStyleTableRecordPtr first = newRecord();
  first->readFromXAttribute(document, id);
  use(*first);
  OdSmartPtr<OdDgProcessedXmlXAttribute> written = newDocument();
  first->writeToXAttribute(*written);
  if (written->getXAttributeId() != id)
    std::abort();
  // The written document travels as its bytes, as in a file.
  OdSmartPtr<OdDgProcessedXmlXAttribute> stored = newDocument();
  stored->setData(written->getData());
  OdDgDisplayStyleTableRecordPtr second = newRecord();
  second->readFromXAttribute(*stored, id);
  OdSmartPtr<OdDgProcessedXmlXAttribute> again = newDocument();
  second->writeToXAttribute(*again);
  if (again->getData() != written->getData())
    std::abort();
  if (second->getName() != first->getName() || second->getIndex() != first->getIndex() ||
      second->getXmlItemCount() != first->getXmlItemCount())
    std::abort();
  // The kept items can be edited and removed.
  if (second->getXmlItemCount() > 0)
  {
    if (!second->setXmlItem(0, second->getXmlItem(second->getXmlItemCount() - 1)) || !second->removeXmlItem(0))
      std::abort();
  }
  if (second->removeXmlItem(second->getXmlItemCount()))
    std::abort();
}

// The first styles of the table found by their name and their index, and
// used (each lookup walks the table: all of them would make the run's own
// work grow with the square of a long table).
void survey(const OdDgDisplayStyleTablePtr& table)
{
  int left = 64;
  for (OdDgElementIteratorPtr it = table->createIterator(); !it->done() && left-- > 0; it->step())
  {
    OdDgDisplayStyleTableRecordPtr r = OdDgDisplayStyleTableRecord::cast(it->item().openObject().get());
    if (r.isNull())
      std::abort();
    use(*r);
    OdDgDisplayStyleTableRecordPtr byName = OdDgDisplayStyleTableRecord::cast(table->getAt(r->getName()).openObject().get());
    OdDgDisplayStyleTableRecordPtr byIndex =
      OdDgDisplayStyleTableRecord::cast(table->getAtIndex(r->getIndex()).openObject().get());
    if (byName.isNull() || byName->getName() != r->getName() || byIndex.isNull() || byIndex->getIndex() != r->getIndex())
      std::abort();
  }
}

// Loaded and stored; loaded by another database's table and stored again:
// the same X-attributes.
void tableRoundTrip(OdDgDatabase& db, const OdDgDisplayStyleTablePtr& table)
{
  table->loadRecordsFromXAttributes(db);
  survey(table);
  // A style added by name takes an index no style holds.
  OdDgDisplayStyleTableRecordPtr added = newRecord();
  added->setName(OdString(L"\x4E2D fuzz"));
  try
  {
    table->add(added.get(), true);
    if (table->getAtIndex(added->getIndex()) != added->elementId())
      std::abort();
  }
  catch (const OdError&)
  {
    // A file may hold that name already.
  }
  table->storeRecordsAsXAttributes();
  const std::vector<OdDgXAttributeEntry> first = table->getAllXAttributes();
  OdDgDatabasePtr other = services()->createDatabase();
  OdDgDisplayStyleTablePtr copy = other->getDisplayStyleTable(kDgOpenForWrite);
  copy->setXAttributeSet(table->xAttributeSet());
  copy->loadRecordsFromXAttributes(*other);
  copy->storeRecordsAsXAttributes();
  // The same X-attributes in the same order (the set's owner is the
  // other table).
  const std::vector<OdDgXAttributeEntry> second = copy->getAllXAttributes();
  bool same = first.size() == second.size();
  for (std::size_t i = 0; same && i < first.size(); ++i)
    same = first[i].handlerId == second[i].handlerId && first[i].xAttributeId == second[i].xAttributeId &&
           first[i].data == second[i].data;
  if (!same)
    std::abort();
}

void table(const std::uint8_t* data, std::size_t size)
{
  static const OdUInt32 kinds[] = {kDocument, 0x58EA1000, 0x58EA1001, 0x58EA1003, 0x56EC0000};
  OdDgDatabasePtr db = services()->createDatabase();
  OdDgDisplayStyleTablePtr t = db->getDisplayStyleTable(kDgOpenForWrite);
  OdDgRawXAttributeSet set;
  set.setOwnerHandle(t->elementId().getHandle());
  // A few hundred X-attributes make every kind of table; the work per
  // style keeps the run short.
  std::size_t at = 0;
  for (int count = 0; at + 5 <= size && count < 256; ++count)
  {
    OdDgXAttributeEntry e;
    e.handlerId = kinds[data[at] % 5];
    e.xAttributeId = static_cast<OdUInt32>(data[at + 1] | (data[at + 2] << 8));
    const std::size_t length = std::min<std::size_t>(static_cast<std::size_t>(data[at + 3] | (data[at + 4] << 8)), size - at - 5);
    e.data.assign(data + at + 5, data + at + 5 + length);
    set.append(e);
    at += 5 + length;
  }
  t->setXAttributeSet(set.toBytes());
  tableRoundTrip(*db, t);
}

void file(const std::uint8_t* data, std::size_t size)
{
  OdDgDatabasePtr db = readDgnFile(data, size);
  if (db.isNull())
    return;
  OdDgDisplayStyleTablePtr t = db->getDisplayStyleTable(kDgOpenForWrite);
  if (t.isNull())
    return;
  for (OdDgElementIteratorPtr it = t->createIterator(); !it->done(); it->step())
  {
    OdDgElementPtr r = it->item().openObject();
    for (const OdDgXAttributeEntry& x : r->getXAttributes(kDocument))
    {
      OdSmartPtr<OdDgProcessedXmlXAttribute> doc = newDocument();
      doc->setData(std::vector<OdUInt8>(x.data.begin(), x.data.end()));
      roundTrip(*doc, x.xAttributeId);
    }
  }
  tableRoundTrip(*db, t);
}
// Seeds of road 3: small drawings of the display style tables of the real
// drawings.
void extractSeeds(const char* folder, int argc, char** argv)
{
  OdDgSeedPlan plan;
  plan.outsideClasses = true;
  plan.groupOf = dgnClassGroup;
  plan.seedsPerGroup = 2;
  plan.prefix = "\x03";
  plan.keepNonModel = [](OdDgElement& e) { return e.isKindOf(OdDgDisplayStyleTable::desc()); };
  extractSmallDgnDrawings(services(), folder, argc, argv, plan);
}
} // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv)
{
  extractFuzzSeedsWhenAsked(*argc, *argv, extractSeeds);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
  const WarningsDropped dropped(services());
  if (size < 1)
    return 0;
  const std::uint8_t road = data[0] % 4;
  ++data;
  --size;
  if (road == 0)
  {
    OdSmartPtr<OdDgProcessedXmlXAttribute> doc = newDocument();
    doc->setXmlString(OdString(reinterpret_cast<const char*>(data), static_cast<int>(size), CP_UTF_8));
    // Parsed from its stored form, as a file gives it.
    doc->setData(std::vector<OdUInt8>(doc->getData()));
    roundTrip(*doc, size ? data[0] : 0);
  }
  else if (road == 1)
  {
    OdSmartPtr<OdDgProcessedXmlXAttribute> doc = newDocument();
    doc->setData(std::vector<OdUInt8>(data, data + size));
    roundTrip(*doc, 7);
  }
  else if (road == 2)
    table(data, size);
  else
    file(data, size);
  return 0;
}
