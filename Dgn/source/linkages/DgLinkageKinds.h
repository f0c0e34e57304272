// Typed linkage objects over the registered linkage classes. Each kind
// here derives from the class the module registers for its primary id, so
// that the factory's objects answer that class, and adds the fields the
// kind's bytes hold.
//
// A linkage read from a file writes back its own bytes until one of its
// setters runs: files keep what they hold (their padding, forms this
// system would write differently) when nothing was changed. After an edit
// the object writes the form this system writes (`getCanonicalData`).
//
// Reading never goes past the bytes given: a linkage too short for what it
// announces is refused and the factory keeps it as a proxy with its bytes.
#pragma once

#include <cstring>
#include <new>

#include "extensions/DgExtensionClasses.h"
#include "OdByteReader.h"
#include "OdError.h"
#include "OdRxObjectImpl.h"

class OdDgElement;

namespace OdDgLinkageIo
{
// A double whose exponent field is all zeros or all ones (zero, subnormal,
// infinite, not a number) reads as 0.0: such values in linkages are junk.
double readSaneDouble(OdByteReader& r);
double saneDouble(OdUInt64 bits);

void putU16(OdDgLinkageBytes& out, OdUInt16 v);
void putU32(OdDgLinkageBytes& out, OdUInt32 v);
void putU64(OdDgLinkageBytes& out, OdUInt64 v);
void putDouble(OdDgLinkageBytes& out, double v);

// The header word of a linkage of `size` bytes (header included) with the
// user-data flag: below 256 bytes the size is rounded up to whole 8 bytes
// and counted in words; from 256 bytes on it is a count of at most 255
// units of 2 << exponent, the smallest exponent that reaches. Flags 13 and
// 15 of `flags` are kept. OdError(eInvalidInput) beyond what a header says.
OdUInt16 sizeWord(OdUInt32 size, OdUInt16 flags);

// A new typed object of a kind; its public class must be registered (the
// module started), else OdError(eNotInitializedYet).
template <class Impl, class Public>
OdSmartPtr<Impl> makeImpl()
{
  if (!Public::desc())
    throw OdError(eNotInitializedYet);
  return OdRxObjectImpl<Impl>::createObject();
}
} // namespace OdDgLinkageIo

// The typed part every kind shares: the kept-bytes rule above. Whether the
// object changed is told by its written form, so that changes made through
// shared parts (a pattern handed out by its linkage) count as well.
template <class Public>
class OdDgTypedLinkage : public Public
{
public:
  // The data are made aside and handed over whole, so that a caller's array
  // is either filled or left as it was; no memory for them is eOutOfMemory.
  void getData(OdDgLinkageBytes& data) const override
  {
    try
    {
      OdDgLinkageBytes made;
      if (!isEdited())
        Public::getData(made);
      else
        writeTyped(made);
      data.swap(made);
    }
    catch (const std::bad_alloc&)
    {
      throw OdError(eOutOfMemory);
    }
  }
  // The form this system writes, whatever was read.
  void getCanonicalData(OdDgLinkageBytes& data) const
  {
    data.clear();
    writeTyped(data);
  }
  // True for a new object and for one read whose values changed since.
  bool isEdited() const
  {
    if (!this->m_read)
      return true;
    OdDgLinkageBytes now;
    getCanonicalData(now);
    return now != m_readForm;
  }

protected:
  // Reads the kind's fields; throws OdError(eEndOfFile) from the reader
  // when the bytes end early, any other OdError when they are malformed.
  virtual void readTyped(OdByteReader& r) = 0;
  virtual void writeTyped(OdDgLinkageBytes& out) const = 0;

  bool readFields(const OdUInt8* data, std::size_t size, std::size_t& used) override
  {
    try
    {
      OdByteReader r(data, size);
      readTyped(r);
      m_readForm.clear();
      writeTyped(m_readForm);
    }
    catch (const OdError&)
    {
      return false;
    }
    // Every byte stays kept: the unedited write gives them back as read.
    used = 0;
    return true;
  }
  void writeFields(OdDgLinkageBytes&) const override {}

private:
  OdDgLinkageBytes m_readForm;
};

// Store-back: an edited linkage object reaches its element's record.
//
// Replaces the n-th linkage of the object's primary id on the element (open
// for write) with the object's stored form. An unedited object whose data
// still fit its header keeps that header; otherwise the header is sized for
// the data (zero fill after them). eInvalidInput when the element has no
// such linkage or the data do not fit any header.
OdResult odDgStoreLinkage(OdDgElement& element, std::size_t n, const OdDgAttributeLinkage& linkage);
// Adds the object as a new linkage after the others of its id.
OdResult odDgAppendLinkage(OdDgElement& element, const OdDgAttributeLinkage& linkage);
// Appends a linkage of that primary id in its whole stored form (as
// odDgLinkageStoredForm gives it), for one stored form put on many
// elements; eInvalidInput for a form too short for its head.
OdResult odDgAppendStoredLinkage(OdDgElement& element, OdUInt16 primaryId, const OdDgLinkageBytes& whole);
// The whole stored form (header, data, zero fill) of a linkage object.
OdDgLinkageBytes odDgLinkageStoredForm(const OdDgAttributeLinkage& linkage);
// The object for the n-th linkage of `id` on the element (null when none).
OdDgAttributeLinkagePtr odDgLinkageAt(const OdDgElement& element, OdUInt16 id, std::size_t n);

// The registered class's own reading of a linkage (its bytes kept as they
// are), used where the typed reading finds the bytes malformed: the object
// still answers the class its id names. Null when even that fails.
// OdError(eNotInitializedYet) while the class is not registered.
OdDgAttributeLinkagePtr odDgReadGenericLinkage(OdRxClass* cls, const OdUInt8* bytes, std::size_t size);

// Reads a typed kind; a malformed one falls back to the generic reading.
template <class Impl, class Public>
OdDgAttributeLinkagePtr odDgReadTypedLinkage(const OdUInt8* bytes, std::size_t size)
{
  OdSmartPtr<Impl> l = Impl::createObject();
  if (l->setFromRawData(bytes, size))
    return OdDgAttributeLinkagePtr(l.get());
  return odDgReadGenericLinkage(Public::desc(), bytes, size);
}

// Enters the creators of the typed kinds in the running module's creator
// registry, over the generic ones (the module calls it after the others).
void odDgFillTypedLinkageCreators();
// Which primary ids those creators serve.
std::vector<OdUInt16> odDgTypedLinkageIds();
