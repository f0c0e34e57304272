/*
 * Edits the header word of records, keeps the linkage list of displayable ones and takes in the
 * raw bytes of unknown ones. readAttributes fills m_attribs, the association and fill accessors
 * search or change that same list, and the destructor frees what it holds.
 */
#include "v7io/IsffRecord.h"

#include "OdError.h"
#include "v7io/IsffInStream.h"
#include "v7io/linkages/IsffLinkages.h"

void CRecHeader::setUndeleted(bool undeleted)
{
  m_header = undeleted ? static_cast<OdUInt16>(m_header & 0x7FFF) : static_cast<OdUInt16>(m_header | 0x8000);
}

void CRecHeader::setLevel(OdUInt16 level)
{
  // Only six bits are taken, so level 70 is stored as 6 and cannot spill into the complex flag or
  // the type.
  m_header = static_cast<OdUInt16>((m_header & ~0x3F) | (level & 0x3F));
}

CDispHeader::~CDispHeader()
{
  freeLinkages(m_attribs);
}

bool CDispHeader::getAssocId(OdUInt32& id) const
{
  const CAssocAttrib* assoc = dynamic_cast<const CAssocAttrib*>(findLinkage(m_attribs, kIsffAssociationLinkage));
  // Null also when the linkage under this id is held as another class.
  if (!assoc)
    return false;
  id = assoc->getAssocId();
  return true;
}

OdUInt32 CDispHeader::getFillColor() const
{
  const CFillAttrib* fill = dynamic_cast<const CFillAttrib*>(findLinkage(m_attribs, kIsffFillLinkage));
  return fill ? OdUInt32(fill->getFillColor()) : 0xFFFFFFFFu;
}

void CDispHeader::setAssocId(OdUInt32 id)
{
  m_properties = static_cast<OdUInt16>(m_properties | 0x0800);
  setAssociationLinkage(m_attribs, id);
}

void CDispHeader::setFillColor(OdUInt8 color)
{
  m_properties = static_cast<OdUInt16>(m_properties | 0x0800);
  setFillLinkage(m_attribs, color);
}

void CDispHeader::readAttributes(CIsffInStream& in, OdUInt32 length)
{
  // The area's bytes as they are, then the same bytes split into linkages.
  const OdUInt64 start = in.position();
  // Later changes to m_attribs through the setters do not reach this copy.
  m_rawLinkages = in.readBytes(length);
  in.seek(start);
  readLinkages(in, m_attribs, start + length);
}

const OdUInt8* CIsffUnknown::getData(OdUInt32& length) const
{
  // Set before the check, so the caller's length is 0 when this throws.
  length = m_bytes.size();
  if (m_bytes.isEmpty())
    throw OdError(eInvalidIndex);
  return m_bytes.getPtr();
}

CIsffInStream& readUnknown(CIsffInStream& in, CIsffUnknown* record)
{
  if (!record)
    throw OdError(eInvalidInput);
  // Up to the next element: an element the file cuts short throws here
  // and is dropped, rather than kept with a part of its bytes.
  const OdUInt64 end = in.nextPosition();
  const OdUInt64 at = in.position();
  // The positions are unsigned: with end 100 and at 104 a plain difference would wrap to a huge
  // count, so zero bytes are asked for.
  record->bytes() = in.readBytes(end > at ? end - at : 0);
  return in;
}

void odIsffEnsureDatabaseLinkage(CRecHeader* record)
{
  CDispHeader* display = dynamic_cast<CDispHeader*>(record);
  if (!display)
    return;
  for (const CBaseAttrib* attrib : display->getAttributes())
    if (attrib && attrib->isDatabaseLinkage())
      return;
  // The record owns the new linkage from here on.
  display->attributes().insertAt(0, new CDMRSAttrib());
}
