// Tags and their hosts: the reactor a host carries for each tag associated
// with it, the transaction reactor that ends a tag's records of its own
// moves, and the tag's answers (moving with the host exactly once, keeping
// its origin on the host, dropping the association when the host goes).
#include <cmath>

#include "database/DgDatabase.h"
#include "database/DgHostAppServices.h"
#include "elements/DgAttributeLinkage.h"
#include "elements/DgElementReactor.h"
#include "elements/DgElementUndo.h"
#include "linkages/DgElementAnchorPoint.h"
#include "tags/DgTagElements.h"
#include "OdError.h"
#include "OdGeMatrix2d.h"

OdGeMatrix3d odDgTagRotationRows(const double q[4]);

namespace
{
constexpr double kZero = 1e-10;

// The reactor a host carries for one tag: each notice opens the tag for
// write (the transform notice not when the tag is erased) and hands it on.
class TagHostReactor : public OdDgTagAssociationReactor
{
public:
  OdDgElementId tag;

  void elementTransformed(const OdDgElement*, const OdGeMatrix3d& xform) override
  {
    withTag(false, [&](OdDgTagElement& t) { t.onHostTransformed(xform); });
  }
  void elementErased(const OdDgElementId& host) override
  {
    withTag(true, [&](OdDgTagElement& t) { t.onHostErased(host); });
  }
  void erased(const OdDgElement* host, bool erasing) override
  {
    if (host && erasing)
      elementErased(host->elementId());
  }
  void closed(const OdDgElementId& host) override
  {
    withTag(true, [&](OdDgTagElement& t) { t.onHostModified(host); });
  }

private:
  // The tag open for write for the one answer, then as it was.
  template <class F> void withTag(bool erasedToo, F answer) const
  {
    if (tag.isNull())
      return;
    OdDgElementPtr e = tag.openObject(erasedToo);
    if (e.isNull())
      return;
    OdDgTagElementPtr t = OdDgTagElement::cast(e.get());
    if (t.isNull())
      throw OdError(eNotThatKindOfClass);
    const OdDgOpenMode mode = t->openMode();
    t->setOpenMode(kDgForWrite);
    try
    {
      t->assertWriteEnabled();
      answer(*t);
    }
    catch (...)
    {
      t->setOpenMode(mode);
      throw;
    }
    t->setOpenMode(mode);
  }
};

// The reactor that tells a tag its transaction ended or was aborted, once:
// it leaves the database's reactors at the first such notice.
class TagTransactionReactor : public OdDgTransactionReactor
{
public:
  OdDgElementId tag;
  OdDgDatabase* db = nullptr;
  // The database keeps no reference: a reactor that goes leaves it.
  ~TagTransactionReactor() override
  {
    if (db)
      db->removeTransactionReactor(this);
  }

  void afterTransactionEnd(OdDgDatabase* db) override { finish(db); }
  void afterTransactionAbort(OdDgDatabase* db) override { finish(db); }

private:
  void finish(OdDgDatabase* told)
  {
    OdSmartPtr<TagTransactionReactor> keep(this);
    if (told)
      told->removeTransactionReactor(this);
    db = nullptr;
    if (OdDgTagElementPtr t = OdDgTagElement::cast(tag.openObject().get()))
      t->onTransactionEnd();
  }
};

OdRxObjectPtr createTransactionReactor(OdDgDatabase* db, const OdDgElementId& tag)
{
  if (!db || tag.isNull())
    return OdRxObjectPtr();
  OdSmartPtr<TagTransactionReactor> r = OdRxObjectImpl<TagTransactionReactor>::createObject();
  r->tag = tag;
  r->db = db;
  db->addTransactionReactor(r.get());
  return OdRxObjectPtr(r.get());
}

// The host's reactors for `tag`.
bool carriesReactorFor(const OdDgElement& host, const OdDgElementId& tag)
{
  std::vector<OdDgElementReactorPtr> reactors;
  host.getReactors(reactors);
  for (const OdDgElementReactorPtr& r : reactors)
    if (const TagHostReactor* t = dynamic_cast<const TagHostReactor*>(r.get()))
      if (t->tag == tag)
        return true;
  return false;
}

void removeReactorsFor(OdDgElement& host, const OdDgElementId& tag)
{
  std::vector<OdDgElementReactorPtr> reactors;
  host.getReactors(reactors);
  for (const OdDgElementReactorPtr& r : reactors)
    if (const TagHostReactor* t = dynamic_cast<const TagHostReactor*>(r.get()))
      if (t->tag == tag)
        host.removeReactor(r.get());
}

void attachTo(const OdDgElementId& hostId, const OdDgElementId& tag)
{
  if (hostId.isNull() || tag.isNull())
    return;
  OdDgElementPtr host = hostId.openObject(true);
  if (host.isNull() || carriesReactorFor(*host, tag))
    return;
  OdSmartPtr<TagHostReactor> r = OdRxObjectImpl<TagHostReactor>::createObject();
  r->tag = tag;
  host->addReactor(r.get());
}

void moveReactor(const OdDgElementId& oldHost, const OdDgElementId& newHost, const OdDgElementId& tag)
{
  if (oldHost == newHost)
    return;
  if (!oldHost.isNull())
    if (OdDgElementPtr host = oldHost.openObject(true))
      removeReactorsFor(*host, tag);
  attachTo(newHost, tag);
}

// The quaternion of a rotation matrix's rows.
void rowsQuaternion(const OdGeVector3d& x, const OdGeVector3d& y, const OdGeVector3d& z, double q[4])
{
  const double m[3][3] = {{x.x, x.y, x.z}, {y.x, y.y, y.z}, {z.x, z.y, z.z}};
  const double t = m[0][0] + m[1][1] + m[2][2];
  if (t > 0)
  {
    const double s = std::sqrt(t + 1.0) * 2;
    q[0] = 0.25 * s;
    q[1] = (m[2][1] - m[1][2]) / s;
    q[2] = (m[0][2] - m[2][0]) / s;
    q[3] = (m[1][0] - m[0][1]) / s;
  }
  else if (m[0][0] > m[1][1] && m[0][0] > m[2][2])
  {
    const double s = std::sqrt(1.0 + m[0][0] - m[1][1] - m[2][2]) * 2;
    q[0] = (m[2][1] - m[1][2]) / s;
    q[1] = 0.25 * s;
    q[2] = (m[0][1] + m[1][0]) / s;
    q[3] = (m[0][2] + m[2][0]) / s;
  }
  else if (m[1][1] > m[2][2])
  {
    const double s = std::sqrt(1.0 + m[1][1] - m[0][0] - m[2][2]) * 2;
    q[0] = (m[0][2] - m[2][0]) / s;
    q[1] = (m[0][1] + m[1][0]) / s;
    q[2] = 0.25 * s;
    q[3] = (m[1][2] + m[2][1]) / s;
  }
  else
  {
    const double s = std::sqrt(1.0 + m[2][2] - m[0][0] - m[1][1]) * 2;
    q[0] = (m[1][0] - m[0][1]) / s;
    q[1] = (m[0][2] + m[2][0]) / s;
    q[2] = (m[1][2] + m[2][1]) / s;
    q[3] = 0.25 * s;
  }
}

OdGeVector3d unit(const OdGeVector3d& v) { return v.length() > kZero ? v / v.length() : v; }
} // namespace

bool OdDgTagElement::followsHost() const
{
  OdDgDatabase* db = database();
  return db && db->activeTransactionCount() > 0 && db->appServices() && db->appServices()->getAssociationUpdateFlag();
}

void OdDgTagElement::attachAssociationReactor() const { attachTo(getAssociationId(), elementId()); }

void OdDgTagElement::setAssociation(const OdDgElementId& host)
{
  const OdDgElementId old = database() ? getAssociationId() : OdDgElementId();
  setAssociationId(host);
  if (database())
    moveReactor(old, getAssociationId(), elementId());
}

void OdDgTagElement::setAssociatedElement(const OdDgElementId& host, bool keepPosition)
{
  setAssociation(host);
  if (!keepPosition || host.isNull())
    return;
  OdDgElementPtr e = host.openObject();
  if (e.isNull())
    throw OdError(eNotThatKindOfClass);
  pinOriginToHost(*e);
}

void OdDgTagElement::pinOriginToHost(const OdDgElement& host)
{
  // The origin goes to the host's anchor; the offset takes the difference,
  // so the text stays where it was drawn.
  change([&host](Fields& f) {
    const OdGePoint3d drawnAt = (f.tagFlags & 2) ? f.origin + f.offset : f.origin;
    const OdGePoint3d anchor = odDgGetElementAnchorPoint(&host, f.origin);
    if (anchor.isEqualTo(f.origin, OdGeTol(0.0)))
      return;
    f.origin = anchor;
    f.offset = drawnAt - anchor;
    f.tagFlags |= 2;
  });
}


// A read finds each tag's host on the calling thread, once the elements
// are in (the host may be read after its tag): not while the records are
// settled, which may happen on worker threads.
void OdDgTagElement::afterLoad()
{
  OdDgGraphicsElement::afterLoad();
  attachAssociationReactor();
}

void OdDgTagElement::setLevelFromModel(bool attach, bool children, const OdDgElementId* modelId)
{
  OdDgGraphicsElement::setLevelFromModel(attach, children, modelId);
  OdDgDatabase* db = elementId().database();
  if (attach && db && !db->isLoading())
    attachAssociationReactor();
}

OdResult OdDgTagElement::transformRecord(const OdGeMatrix3d& m)
{
  Fields f;
  if (!readFields(f))
    return eNotApplicable;
  const OdDgElementId host = getAssociationId();
  if (!host.isNull() && followsHost())
  {
    if (m_transactionReactor.isNull())
      m_transactionReactor = createTransactionReactor(database(), elementId());
    if (m_skipNextTransform)
    {
      // The host's move already took the tag along.
      m_skipNextTransform = false;
      return eOk;
    }
    if (!m_applyingHostTransform)
      m_pending.push_back({m, f.origin, f.offset, (f.tagFlags & 2) != 0});
  }
  const bool threeD = is3d() || getPropertyBit11();
  OdGeVector3d x, y, z;
  if (threeD)
  {
    const OdGeMatrix3d r = odDgTagRotationRows(f.rotation);
    x = OdGeVector3d(r.entry[0][0], r.entry[0][1], r.entry[0][2]);
    y = OdGeVector3d(r.entry[1][0], r.entry[1][1], r.entry[1][2]);
    z = OdGeVector3d(r.entry[2][0], r.entry[2][1], r.entry[2][2]);
  }
  else
  {
    const double a = f.rotation[0];
    x = OdGeVector3d(std::cos(a), std::sin(a), 0);
    y = OdGeVector3d(-std::sin(a), std::cos(a), 0);
    z = OdGeVector3d::kZAxis;
  }
  x.transformBy(m);
  y.transformBy(m);
  z.transformBy(m);
  const double lx = x.length(), ly = y.length();
  f.offset.transformBy(m);
  if (threeD)
  {
    rowsQuaternion(unit(x), unit(y), unit(z), f.rotation);
    f.lengthMultiplier *= lx;
    f.characterSpacing *= lx;
    f.heightMultiplier *= ly;
    f.underlineSpacing *= ly;
  }
  else
  {
    OdGeMatrix2d m2;
    m2.entry[0][0] = m.entry[0][0];
    m2.entry[0][1] = m.entry[0][1];
    m2.entry[0][2] = m.entry[0][3];
    m2.entry[1][0] = m.entry[1][0];
    m2.entry[1][1] = m.entry[1][1];
    m2.entry[1][2] = m.entry[1][3];
    const double c = m2.scale();
    f.lengthMultiplier *= c;
    f.heightMultiplier *= c;
    f.characterSpacing *= c;
    f.underlineSpacing *= c;
    const double a = f.rotation[0];
    const double dx = m.entry[0][0] * std::cos(a) + m.entry[0][1] * std::sin(a);
    const double dy = m.entry[1][0] * std::cos(a) + m.entry[1][1] * std::sin(a);
    f.rotation[0] = std::atan2(dy, dx);
    f.rotation[1] = f.rotation[2] = f.rotation[3] = 0;
  }
  OdGePoint3d moved = f.origin;
  moved.transformBy(m);
  if (host.isNull() || m_applyingHostTransform)
    f.origin = moved;
  else if (f.tagFlags & 2)
    f.offset += moved - f.origin;
  else
  {
    // The text goes where the move takes it while the origin stays pinned
    // to the host, at the host's anchor for it.
    f.offset = moved - f.origin;
    f.tagFlags |= 2;
    if (OdDgElementPtr anchorHost = host.openObject())
    {
      const OdGePoint3d anchor = odDgGetElementAnchorPoint(anchorHost.get(), f.origin);
      f.offset += f.origin - anchor;
      f.origin = anchor;
    }
  }
  return rebuildOwnFields(displayHeader().size(), odDgTagFieldBytes(f));
}

void OdDgTagElement::onHostTransformed(const OdGeMatrix3d& xform)
{
  if (!m_pending.empty())
  {
    // The tag moved on its own in this operation before its host: that
    // move is taken back first.
    const PendingTransform last = m_pending.back();
    m_pending.pop_back();
    m_applyingHostTransform = true;
    try
    {
      transformBy(last.xform.inverse());
    }
    catch (...)
    {
      m_applyingHostTransform = false;
      throw;
    }
    change([&](Fields& f) {
      f.offset = last.offset;
      f.origin = last.origin;
      f.tagFlags = static_cast<OdUInt16>(last.offsetUsed ? (f.tagFlags | 2) : (f.tagFlags & ~2u));
    });
  }
  m_skipNextTransform = false;
  m_applyingHostTransform = true;
  OdResult res = eOk;
  try
  {
    res = transformBy(xform);
  }
  catch (...)
  {
    m_applyingHostTransform = false;
    throw;
  }
  m_applyingHostTransform = false;
  // A move of the tag's own later in the same operation is the host's.
  m_skipNextTransform = true;
  m_movedWithHost = true;
  (void)res;
}

void OdDgTagElement::onHostModified(const OdDgElementId& host)
{
  // A host moved in this operation took the tag along already.
  if (m_movedWithHost || !followsHost())
    return;
  OdDgElementPtr e = host.openObject(true);
  if (e.isNull())
    return;
  // The origin follows the host's anchor and the text follows the origin:
  // the offset stays.
  const OdGePoint3d anchor = odDgGetElementAnchorPoint(e.get(), getOrigin());
  if (!anchor.isEqualTo(getOrigin(), OdGeTol(0.0)))
    change([&anchor](Fields& f) { f.origin = anchor; });
}

void OdDgTagElement::onHostErased(const OdDgElementId& host)
{
  // A tag left naming an erased host would keep a dependency on nothing
  // and its reactor on the erased element. The erasure's undo (its
  // transaction, or the recorder that keeps it) takes the change back with
  // it: the tag gets its association and its host the reactor again.
  if (host.isNull() || getAssociationId() != host)
    return;
  if (OdDgUndoRecorder* undo = OdDgUndoRecorder::announcing())
    undo->recordChange(*this);
  setAssociation(OdDgElementId());
}

void OdDgTagElement::onTransactionEnd()
{
  m_transactionReactor = OdRxObjectPtr();
  m_pending.clear();
  m_skipNextTransform = false;
  m_movedWithHost = false;
}

void OdDgTagElement::followHostChange(const OdDgElementId& before)
{
  if (database())
    moveReactor(before, getAssociationId(), elementId());
}

OdResult OdDgTagElement::addRawLinkage(OdUInt16 id, const OdUInt8* data, std::size_t size)
{
  const OdDgElementId before = getAssociationId();
  const OdResult res = OdDgGraphicsElement::addRawLinkage(id, data, size);
  followHostChange(before);
  return res;
}

std::size_t OdDgTagElement::removeLinkages(OdUInt16 id)
{
  const OdDgElementId before = getAssociationId();
  const std::size_t removed = OdDgGraphicsElement::removeLinkages(id);
  followHostChange(before);
  return removed;
}

OdResult OdDgTagElement::addLinkage(OdUInt16 primaryId, const OdDgAttributeLinkage* linkage, bool notify)
{
  const OdDgElementId before = getAssociationId();
  const OdResult res = OdDgGraphicsElement::addLinkage(primaryId, linkage, notify);
  followHostChange(before);
  return res;
}

OdResult OdDgTagElement::setLinkages(OdUInt16 primaryId, const std::vector<OdDgAttributeLinkagePtr>& linkages)
{
  assertWriteEnabled();
  const OdDgElementId before = getAssociationId();
  OdDgGraphicsElement::removeLinkages(primaryId);
  OdResult res = eOk;
  for (const OdDgAttributeLinkagePtr& l : linkages)
  {
    if (l.isNull())
      continue;
    res = OdDgGraphicsElement::addLinkage(primaryId, l.get(), true);
    if (res != eOk)
      break;
  }
  followHostChange(before);
  return res;
}

void OdDgTagElement::copyRecordFrom(const OdDgElement& other)
{
  // Only a tag in its database carries a reactor: a copy being made has
  // no host to leave.
  const bool resident = !elementId().isNull();
  const OdDgElementId before = resident ? getAssociationId() : OdDgElementId();
  OdDgGraphicsElement::copyRecordFrom(other);
  if (resident)
    followHostChange(before);
}

void OdDgTagElement::dependencyReferencesTranslated()
{
  OdDgGraphicsElement::dependencyReferencesTranslated();
  attachAssociationReactor();
}
