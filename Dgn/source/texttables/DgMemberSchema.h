// What the member schemas of a text table (table data, cells) share: the
// member copies of the ids and header words, which they answer without the
// base, the head of their fixed records, and the hand-over to the base on
// the road of named values.
#pragma once

#include <vector>

#include "extensions/DgXAttributeBytes.h"
#include "texttables/DgElementSchema.h"

template <class Interface>
class OdDgMemberSchemaOver : public OdDgPrototypeBasedSchemaOver<Interface>
{
protected:
  typedef OdDgPrototypeBasedElementSchemaBaseImpl Base;

public:
  OdUInt32 getHeaderWord1() const override { return m_headerWord1; }
  void setHeaderWord1(OdUInt32 w) override { m_headerWord1 = w; }
  OdUInt32 getHeaderWord2() const override { return m_headerWord2; }
  void setHeaderWord2(OdUInt32 w) override { m_headerWord2 = w; }
  OdUInt16 getPrototypeId() const override { return m_protoId; }
  void setPrototypeId(OdUInt16 id) override
  {
    Base::setPrototypeId(id);
    m_protoId = id;
  }
  OdUInt16 getSchemaId() const override { return m_schemaIdCopy; }
  void setSchemaId(OdUInt16 id) override
  {
    Base::setSchemaId(id);
    m_schemaIdCopy = id;
  }
  bool isFixedLayout() const override { return m_fixed; }

protected:
  // The prototype's ids and header words, on the fixed road only for a
  // schema id that is not negative.
  void takeFromPrototype(const OdDgTablePrototypeData& prototype, const OdDgPrototypeSchema& schema,
                         bool withHeaderWords)
  {
    m_protoId = prototype.getPrototypeId();
    m_schemaIdCopy = schema.getId();
    if (withHeaderWords)
    {
      m_headerWord1 = prototype.getHeaderWord1();
      m_headerWord2 = prototype.getHeaderWord2();
    }
  }

  void handIdsToBase()
  {
    Base::setPrototypeId(m_protoId);
    Base::setSchemaId(m_schemaIdCopy);
    Base::setHeaderWord1(m_headerWord1);
    Base::setHeaderWord2(m_headerWord2);
  }

  void takeIdsFromBase()
  {
    m_protoId = Base::getPrototypeId();
    m_schemaIdCopy = Base::getSchemaId();
    m_headerWord1 = Base::getHeaderWord1();
    m_headerWord2 = Base::getHeaderWord2();
  }

  // The base takes over the prototype's header bytes; the record's own
  // header words are put back into them, so a record read and written
  // again keeps them.
  bool conformValues(const OdDgTablePrototypeData* prototype)
  {
    m_fixed = false;
    const bool conformed = Base::applyPrototype(prototype);
    Base::setHeaderWord1(m_headerWord1);
    Base::setHeaderWord2(m_headerWord2);
    return conformed;
  }

  // Bytes 0 to 15 of a fixed record: ids, mark, version, header words.
  void writeFixedHead(std::vector<OdUInt8>& b) const
  {
    dgxattr::putU16(b, m_protoId);
    dgxattr::putU16(b, m_schemaIdCopy);
    dgxattr::putU16(b, 0xECDA);
    dgxattr::putU16(b, 1);
    dgxattr::putU32(b, m_headerWord1);
    dgxattr::putU32(b, m_headerWord2);
  }

  void readFixedHead(OdByteReader& r)
  {
    m_protoId = r.readU16();
    m_schemaIdCopy = r.readU16();
    r.skip(4); // mark and version, not checked
    m_headerWord1 = r.readU32();
    m_headerWord2 = r.readU32();
  }

  static OdBinaryData toBinary(const std::vector<OdUInt8>& b)
  {
    OdBinaryData out;
    for (OdUInt8 c : b)
      out.push_back(c);
    return out;
  }

  OdUInt16 m_protoId = 1;
  OdUInt16 m_schemaIdCopy = 0;
  OdUInt32 m_headerWord1 = 2;
  OdUInt32 m_headerWord2 = 5;
  bool m_fixed = true;
};
