// The smaller readers of element data from untrusted bytes: the texts of
// string linkages in a linkage area, a matrix double-data field section, a
// link-node tree whose X-attributes (ids, kinds, child ids) come from the
// input, cycles and dangling children included, and whole colour book and
// dimension records with the book's entries.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "elements/DgElement.h"
#include "storage/DgFiler.h"
#include "elements/DgLinkNodes.h"
#include "elements/DgMatrixDoubleData.h"
#include "module/DgModule.h"
#include "OdError.h"
#include "OdFlatMemStream.h"
#include "levels/DgColorBookEntry.h"
#include "geometry/DgLinearElements.h"
#include "elements/DgOwnRecordElements.h"
#include "text/DgTextElements.h"
#include "levels/DgColorBookElement.h"
#include "dimensions/DgDimension.h"
#include "linestyles/DgTableRecordClasses.h"

namespace
{
class LeafNode : public OdDgLinkNode
{
public:
  int getType() const override { return 9; }
  OdDgLinkNodePtr copy() const override { return std::make_shared<LeafNode>(*this); }
};

// Data: kind byte (1 folder), child count byte, 16-bit child ids.
class BytesCodec : public OdDgLinkNodeXAttributeCodec
{
public:
  bool decode(const OdDgByteArray& d, OdDgLinkNodePtr& node, std::vector<OdInt32>& ids) const override
  {
    if (d.size() < 2 || d.size() < 2u + 2u * d[1])
      return false;
    node = d[0] == 1 ? OdDgLinkNodePtr(std::make_shared<OdDgFolderLinkNode>()) : std::make_shared<LeafNode>();
    ids.clear();
    for (std::size_t i = 0; i < d[1]; ++i)
      ids.push_back(d[2 + 2 * i] | (d[3 + 2 * i] << 8));
    return true;
  }
  OdDgByteArray encode(const OdDgLinkNode& node, const std::vector<OdInt32>& ids) const override
  {
    OdDgByteArray d{static_cast<OdUInt8>(node.getType()), static_cast<OdUInt8>(ids.size() & 0xFF)};
    for (std::size_t i = 0; i < (ids.size() & 0xFF); ++i)
    {
      d.push_back(static_cast<OdUInt8>(ids[i]));
      d.push_back(static_cast<OdUInt8>(ids[i] >> 8));
    }
    return d;
  }
};
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
  static OdDgModuleScope module;
  static BytesCodec codec;
  odDgSetLinkNodeXAttributeCodec(&codec);
  try
  {
    OdDgElementPtr e = OdDgElement::cast(OdDgLine2d::desc()->create().get());
    // The input as string linkages: each key's text, then a rewrite.
    OdDgLinkageMultimap area;
    area.fromRawArea(data, size);
    for (const OdDgLinkageBytes* b : area.linkages(0x56D2))
      e->addRawLinkage(0x56D2, b->data() + 4, b->size() - 4);
    // Keys first: rewriting changes the store.
    std::vector<OdUInt32> keys;
    for (const OdDgLinkageBytes* b : e->linkages().linkages(0x56D2))
      if (b->size() >= 8)
        keys.push_back(static_cast<OdUInt32>(b->at(4) | (b->at(5) << 8) | (b->at(6) << 16)) |
                       (static_cast<OdUInt32>(b->at(7)) << 24));
    for (OdUInt32 key : keys)
    {
      const OdString text = e->getStringLinkageText(key);
      e->setStringLinkageText(key, text);
      // A text survives its rewrite, each character cut to 16 bits.
      const OdString back = e->getStringLinkageText(key);
      if (back.getLength() != text.getLength())
        __builtin_trap();
      for (int i = 0; i < text.getLength(); ++i)
        if (static_cast<OdUInt32>(back.getAt(i)) != (static_cast<OdUInt32>(text.getAt(i)) & 0xFFFF))
          __builtin_trap();
    }

    // The input as a matrix field section.
    OdStreamBufPtr stream = OdFlatMemStream::create(data, size);
    OdDgFileFilerPtr filer = OdDgFileFiler::createObject(stream.get(), nullptr);
    try
    {
      EMatrixDoubleData m;
      m.readFields(*filer);
      if (m.values().size() * 8 > size)
        __builtin_trap();
      m.transformBy(OdGeMatrix3d::scaling(2.0));
    }
    catch (const OdError&)
    {
    }

    // The input as link-node X-attributes of 8 bytes each: the id, then
    // the data.
    for (std::size_t at = 0; at + 8 <= size; at += 8)
    {
      const OdUInt32 id = data[at] % 16;
      e->addXAttribute(OdDgLinkNodeElementPE::kHandlerId, id ? id : 16,
                       OdDgByteArray(data + at + 1, data + at + 8));
    }
    OdSmartPtr<OdDgLinkNodeElementPE> pe = OdDgLinkNodeElementPE::cast(e.get());
    if (pe.isNull())
      __builtin_trap();
    const OdUInt32 n = pe->getLinkNodeCount(e.get());
    for (OdUInt32 i = 0; i < n && i < 8; ++i)
    {
      OdDgLinkNodePtr node;
      pe->getLinkNodeAt(e.get(), i, node);
    }
    pe->addLinkNode(e.get(), std::make_shared<LeafNode>());
    if (n)
      pe->removeLinkNodeAt(e.get(), 0);

    // The input as a whole record of a colour book and of a dimension:
    // read, the values their fields give, and written back unchanged.
    if (size >= CDGDispHeader::kHeaderSize)
    {
      OdDgRecordKey key;
      key.read(data, size, 0);
      OdSmartPtr<OdDgColorBook> book = OdDgColorBook::createObject();
      try
      {
        book->readRecord(key, data, static_cast<OdUInt32>(size));
        // The input also as the book's entries.
        book->addXAttribute(OdDgColorBook::kEntriesHandlerId, 0, OdDgByteArray(data, data + size));
        const OdUInt32 count = book->getEntryCount();
        if (count > size)
          __builtin_trap();
        OdDgByteArray out;
        book->writeRecord(out);
        if (out != book->recordBytes())
          __builtin_trap();
        OdDgColorBookEntry entry;
        entry.color = count;
        book->addEntry(entry);
        book->prepareForSave();
        OdSmartPtr<OdDgColorBook> again = OdDgColorBook::createObject();
        again->setXAttributeSet(book->xAttributeSet());
        if (again->getEntryCount() != count + 1)
          __builtin_trap();
      }
      catch (const OdError&)
      {
      }
      OdSmartPtr<OdDgDimension> dim = OdDgDimension::cast(OdDgDimSizeArrow::desc()->create().get());
      try
      {
        dim->readRecord(key, data, static_cast<OdUInt32>(size));
        OdDgByteArray out;
        dim->writeRecord(out);
        if (out != dim->recordBytes())
          __builtin_trap();
        computeDimensionCheckSum(dim.get());
      }
      catch (const OdError&)
      {
      }
    }
  }
  catch (const OdError&)
  {
    // Refusing foreign data is the expected answer.
  }
  return 0;
}
