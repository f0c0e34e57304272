// One DGN element record from untrusted bytes: its key, its head and
// display block, its linkage area, the symbology setters, extents, and the
// record written back and read again, its linkages as objects, and the
// operations that overrules may take over. The whole input is also split as a
// bare linkage area and as an X-attribute set.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "elements/DgAttributeLinkage.h"
#include "database/DgDatabase.h"
#include "elements/DgElement.h"
#include "storage/DgIdMapping.h"
#include "elements/DgGsPath.h"
#include "elements/DgOverrules.h"
#include "registry/DgElementTypeTable.h"
#include "module/DgModule.h"
#include "elements/DgElementUndo.h"
#include "record/DgXAttributes.h"
#include "OdMemoryStream.h"
#include "OdError.h"

namespace
{
OdDgElementPtr readElement(const OdUInt8* data, std::size_t size)
{
  OdDgRecordKey key;
  key.read(data, size, 0);
  OdRxClass* cls = OdDgElementTypeTable::getInstance()->lookup(
      key.header.type, odDgElementColumn(key.header.type, key.subtype, key.threeD));
  if (!cls)
    cls = OdDgProxyGraphicsElement::desc();
  OdDgElementPtr e = OdDgElement::cast(cls->create().get());
  e->readRecord(key, data, static_cast<OdUInt32>(size));
  return e;
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
  static OdDgModuleScope module;
  OdDgLinkageMultimap bare;
  bare.fromRawArea(data, size);
  OdDgByteArray area;
  bare.toRawArea(area, true);
  if (area.size() > size)
    __builtin_trap();
  OdDgRawXAttributeSet set;
  if (set.parse(data, size) && set.toBytes().size() > size + 24)
    __builtin_trap();
  try
  {
    OdDgElementPtr e = readElement(data, size);
    OdGeExtents3d ext;
    e->getGeomExtents(ext);
    e->subSetAttributes(nullptr);
    // Linkages handed out as objects give back exactly their stored bytes.
    const std::vector<OdDgAttributeLinkagePtr> objects = e->getLinkageObjects();
    if (objects.size() != e->linkages().size())
      __builtin_trap();
    std::size_t i = 0;
    for (const auto& kv : e->linkages().store())
      if (objects[i++]->toRawData() != kv.second)
        __builtin_trap();
    OdGePoint3dArray grips;
    e->getGripPoints(grips);
    OdDgObjectArray pieces;
    e->explode(pieces);
    e->moveGripPointsAt({0}, OdGeVector3d(1, 0, 0));
    OdDgGsPath path;
    path.addElement(e.get(), size);
    // Dependency roots are walked only as far as the linkage's bytes go.
    static OdDgHostAppServicesPtr services = odDgCreateHostAppServices();
    static OdDgDatabasePtr origin = services->createDatabase();
    OdSmartPtr<OdDgIdMapping> mapping = OdDgIdMapping::createObject(11);
    mapping->setOriginDatabase(origin.get());
    e->translateDependencyReferences(*mapping);
    e->setColorIndex(size > 40 ? data[40] : 1);
    e->setLineWeight(size > 41 ? static_cast<OdInt8>(data[41]) : 0);
    const OdUInt8 six[6] = {1, 2, 3, 4, 5, 6};
    e->addRawLinkage(size > 42 ? static_cast<OdUInt16>(data[42] << 8 | 0x41) : 0x56D4, six, size % 7);
    e->removeLinkages(0x56D2);
    OdDgByteArray out;
    e->writeRecord(out);
    if (out.size() >= 36)
      readElement(out.data(), out.size());
    // The input as a state block read into the element.
    OdMemoryStreamPtr stream = OdMemoryStream::create(1024);
    stream->putBytes(data, size);
    OdDgFileFilerPtr filer = OdDgFileFiler::createObject(stream.get(), nullptr);
    filer->rewind();
    odDgReadAllFields(*e, filer.get());
  }
  catch (const OdError&)
  {
    // Refusing a malformed record is the expected answer.
  }
  return 0;
}
