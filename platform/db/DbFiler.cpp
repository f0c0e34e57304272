// The filers, object records and the root's filing of what every object
// shares outside its DXF body.

#include "OdDbFiler.h"

#include <cstring>

#include "OdDbAuditInfo.h"
#include "OdDbDatabase.h"
#include "OdError.h"
#include "dwg/DwgBitReader.h"
#include "dwg/DwgBitWriter.h"

// Moves object fields through two carriers: a bit filer held in memory, and a list of DXF groups.
// The bit filer is first written and then turned round by startReading; nothing in its streams
// names a field, so reads must repeat the order of the writes. The DXF filer reads from a group
// list owned by someone else and collects what is written in a list of its own. The root object's
// functions at the end use the first for owner, reactors and extension dictionary, and the second
// for the whole body.
OdDbDwgFiler::~OdDbDwgFiler() = default;

// ---------------------------------------------------------------------------
// The bit filer. References go to a stream of their own, as in DWG objects,
// so that the data stream does not depend on how long the handles are.

namespace
{
// Handle codes of DWG references.
const unsigned kSoftPointer = 4;
const unsigned kHardPointer = 5;
const unsigned kHardOwner = 3;
} // namespace

struct OdDbDwgBitFiler::Impl
{
  OdDbDatabase* pDb = nullptr;
  OdDbAuditInfo* pAudit = nullptr;
  DwgBitWriter data;
  DwgBitWriter refs;
  std::size_t refsWritten = 0;
  // Set by startReading and cleared nowhere here: a filer is written once and then read, as often
  // as startReading is called.
  bool reading = false;
  DwgBitReader dataIn;
  DwgBitReader refsIn;
  std::size_t refsRead = 0;

  // A null id is stored as handle 0 and still takes its place in the stream, so the references
  // after it keep their positions.
  void writeRef(unsigned code, const OdDbObjectId& id)
  {
    if (reading)
      throw OdError(eNotApplicable);
    refs.writeH(code, id.isNull() ? 0 : OdUInt64(id.handle()));
    ++refsWritten;
  }

  // The stored code is not compared with the kind of reference asked for. Handle 0 gives a null
  // id, and without a database so does every other handle, but the reference is consumed and
  // counted all the same.
  OdDbObjectId readRef()
  {
    const DwgHandleRef ref = refsIn.readH();
    ++refsRead;
    const OdUInt64 handle = ref.absolute(0);
    if (handle == 0 || !pDb)
      return OdDbObjectId();
    // A reference may name an object that is read later: its stub is made
    // now and filled when that object arrives.
    return pDb->getOdDbObjectId(OdDbHandle(handle), true);
  }

  // Data writes reach the stream through here, so that writing after startReading throws.
  DwgBitWriter& out()
  {
    if (reading)
      throw OdError(eNotApplicable);
    return data;
  }

  DwgBitReader& in()
  {
    if (!reading)
      throw OdError(eNotApplicable);
    return dataIn;
  }
};

OdDbDwgBitFiler::OdDbDwgBitFiler(OdDbDatabase* pDb) : m_p(new Impl)
{
  m_p->pDb = pDb;
}

OdDbDwgBitFiler::~OdDbDwgBitFiler() = default;

// Calling this again rewinds both streams to their start. Writes throw from here on, so the bytes
// the readers are given no longer change.
void OdDbDwgBitFiler::startReading(OdDbAuditInfo* pAudit)
{
  Impl& p = *m_p;
  p.reading = true;
  p.pAudit = pAudit;
  p.dataIn = DwgBitReader(p.data.bytes().data(), p.data.bytes().size(), DwgVersion::kR2007);
  // The byte count is rounded up: 13 written bits occupy two bytes. The limit keeps the 3 padding
  // bits from being read as data.
  p.dataIn.setBitLimit(p.data.bitPosition());
  p.refsIn = DwgBitReader(p.refs.bytes().data(), p.refs.bytes().size(), DwgVersion::kR2007);
  p.refsIn.setBitLimit(p.refs.bitPosition());
  p.refsRead = 0;
}

bool OdDbDwgBitFiler::isReading() const { return m_p->reading; }

OdUInt64 OdDbDwgBitFiler::dataBitPosition() const
{
  return m_p->reading ? m_p->dataIn.bitPosition() : m_p->data.bitPosition();
}

// Counts references, not bits: after three are written it gives 3, and 0 once startReading has
// run.
std::size_t OdDbDwgBitFiler::referencePosition() const
{
  return m_p->reading ? m_p->refsRead : m_p->refsWritten;
}

OdDbDatabase* OdDbDwgBitFiler::database() const { return m_p->pDb; }
OdDbAuditInfo* OdDbDwgBitFiler::auditInfo() const { return m_p->pAudit; }

// Covers the data stream only; the references left are not included.
OdUInt64 OdDbDwgBitFiler::bitsRemaining() const
{
  return m_p->reading ? m_p->dataIn.bitsRemaining() : 0;
}

bool OdDbDwgBitFiler::rdBool() { return m_p->in().readB(); }
OdInt16 OdDbDwgBitFiler::rdInt16() { return m_p->in().readBS(); }
OdInt32 OdDbDwgBitFiler::rdInt32() { return m_p->in().readBL(); }
double OdDbDwgBitFiler::rdDouble() { return m_p->in().readBD(); }
OdString OdDbDwgBitFiler::rdString() { return m_p->in().readTU(); }

// The bytes arrive in a string first, so a read that throws leaves the caller's buffer untouched.
// With size 0 the buffer is not touched and may be null.
void OdDbDwgBitFiler::rdBytes(void* pBytes, OdUInt32 size)
{
  const std::string bytes = m_p->in().readBytes(size);
  if (size)
    std::memcpy(pBytes, bytes.data(), size);
}

OdDbObjectId OdDbDwgBitFiler::rdHardPointerId()
{
  // Called only for its check of the mode, which readRef does not make itself.
  m_p->in();
  return m_p->readRef();
}

OdDbObjectId OdDbDwgBitFiler::rdSoftPointerId()
{
  m_p->in();
  return m_p->readRef();
}

OdDbObjectId OdDbDwgBitFiler::rdHardOwnershipId()
{
  m_p->in();
  return m_p->readRef();
}

void OdDbDwgBitFiler::wrBool(bool value) { m_p->out().writeB(value); }
void OdDbDwgBitFiler::wrInt16(OdInt16 value) { m_p->out().writeBS(value); }
void OdDbDwgBitFiler::wrInt32(OdInt32 value) { m_p->out().writeBL(value); }
void OdDbDwgBitFiler::wrDouble(double value) { m_p->out().writeBD(value); }
void OdDbDwgBitFiler::wrString(const OdString& value) { m_p->out().writeTU(value); }

void OdDbDwgBitFiler::wrBytes(const void* pBytes, OdUInt32 size)
{
  // Fetched before the size is tested, so even an empty write throws while reading.
  DwgBitWriter& out = m_p->out();
  if (size)
    out.writeBytes(pBytes, size);
}

void OdDbDwgBitFiler::wrHardPointerId(const OdDbObjectId& id) { m_p->writeRef(kHardPointer, id); }
void OdDbDwgBitFiler::wrSoftPointerId(const OdDbObjectId& id) { m_p->writeRef(kSoftPointer, id); }
void OdDbDwgBitFiler::wrHardOwnershipId(const OdDbObjectId& id) { m_p->writeRef(kHardOwner, id); }

// ---------------------------------------------------------------------------
// The DXF filer

OdDbDxfFiler::OdDbDxfFiler() = default;

// Keeps a pointer to the groups, not a copy: they must outlive the filer. The offset has to be the
// start of a group; one past the end is pulled back to the end.
OdDbDxfFiler::OdDbDxfFiler(const OdDbDxfGroups& groups, std::size_t offset)
  : m_pSource(&groups), m_position(offset < groups.byteSize() ? offset : groups.byteSize())
{
}

bool OdDbDxfFiler::atEOF() const
{
  return !m_pSource || m_position >= m_pSource->byteSize();
}

// At the end both outputs keep their old values. The text is copied, so it does not depend on the
// source afterwards.
bool OdDbDxfFiler::nextItem(int& code, std::string& value)
{
  if (atEOF())
    return false;
  const OdDbDxfGroups::Group g = m_pSource->at(m_position);
  code = g.code;
  value.assign(g.value.data(), g.value.size());
  m_position = m_pSource->next(m_position);
  return true;
}

// Starts at the current position, so groups already taken by nextItem are left out, and a second
// call returns an empty list.
OdDbDxfGroups OdDbDxfFiler::rdRemaining()
{
  OdDbDxfGroups out;
  while (!atEOF())
  {
    out.appendCopy(*m_pSource, m_position);
    m_position = m_pSource->next(m_position);
  }
  return out;
}

void OdDbDxfFiler::wrGroup(int code, std::string_view value)
{
  m_written.append(code, value);
}

void OdDbDxfFiler::wrGroups(const OdDbDxfGroups& groups)
{
  m_written.appendAll(groups);
}

// ---------------------------------------------------------------------------
// Records

OdDbObjectImpl::~OdDbObjectImpl() = default;

void OdDbObjectImpl::onReadFailure(bool)
{
}

// ---------------------------------------------------------------------------
// The root's filing

OdResult OdDbObject::readDwgFields(OdDbDwgFiler* pFiler)
{
  assertWriteEnabled();
  if (!pFiler)
    throw OdError(eNullPtr);
  const OdDbObjectId owner = pFiler->rdSoftPointerId();
  const OdInt32 numReactors = pFiler->rdInt32();
  if (numReactors < 0)
    throw OdError(eDwgObjectImproperlyRead, OdString("negative count of object reactors"));
  // Nothing is reserved for the count: every reactor read takes stored
  // bits, so a count larger than the data ends in the filer's end of data
  // after a list no longer than that data.
  std::vector<OdDbObjectId> reactors;
  for (OdInt32 i = 0; i < numReactors; ++i)
    reactors.push_back(pFiler->rdSoftPointerId());
  const OdDbObjectId xdict = pFiler->rdHardOwnershipId();
  // The members change only after every read has succeeded; a throw above leaves the object's old
  // links whole.
  m_ownerId = owner;
  m_reactors = std::move(reactors);
  m_xdictId = xdict;
  return eOk;
}

// The order must match readDwgFields. With two reactors the data stream gets only the count 2, and
// the reference stream four entries: owner, both reactors and the dictionary, null or not.
void OdDbObject::writeDwgFields(OdDbDwgFiler* pFiler) const
{
  assertReadEnabled();
  if (!pFiler)
    throw OdError(eNullPtr);
  pFiler->wrSoftPointerId(m_ownerId);
  pFiler->wrInt32(OdInt32(m_reactors.size()));
  for (const OdDbObjectId& id : m_reactors)
    pFiler->wrSoftPointerId(id);
  pFiler->wrHardOwnershipId(m_xdictId);
}

OdResult OdDbObject::readDxfFields(OdDbDxfFiler* pFiler)
{
  assertWriteEnabled();
  if (!pFiler)
    throw OdError(eNullPtr);
  m_groups = pFiler->rdRemaining();
  // Comes after the assignment, so that it finds the new groups in place.
  bodyReplaced();
  return eOk;
}

void OdDbObject::writeDxfFields(OdDbDxfFiler* pFiler) const
{
  assertReadEnabled();
  if (!pFiler)
    throw OdError(eNullPtr);
  pFiler->wrGroups(dxfGroups());
}

bool OdDbObject::saveOwnFields(OdDbDwgFiler*) const
{
  return false;
}

OdResult OdDbObject::loadOwnFields(OdDbDwgFiler*)
{
  return eOk;
}
