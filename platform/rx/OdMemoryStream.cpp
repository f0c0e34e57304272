// Memory streams: the flat stream over borrowed bytes and the paged stream.

#include "OdMemoryStream.h"

#include <algorithm>
#include <cstring>
#include <limits>
#include <memory>
#include <new>
#include <vector>

#include "OdError.h"
#include "OdFlatMemStream.h"
#include "OdRxObjectImpl.h"

// ---------------------------------------------------------------------------
// OdFlatMemStream

OdSmartPtr<OdFlatMemStream> OdFlatMemStream::create(void* pMemory, OdUInt64 size, OdUInt64 curPos)
{
  OdSmartPtr<OdFlatMemStream> pStream = OdRxObjectImpl<OdFlatMemStream>::createObject();
  pStream->init(pMemory, size, curPos);
  return pStream;
}

OdSmartPtr<OdFlatMemStream> OdFlatMemStream::create(const void* pMemory, OdUInt64 size, OdUInt64 curPos)
{
  OdSmartPtr<OdFlatMemStream> pStream = OdRxObjectImpl<OdFlatMemStream>::createObject();
  pStream->init(pMemory, size, curPos);
  return pStream;
}

void OdFlatMemStream::init(void* pMemory, OdUInt64 size, OdUInt64 curPos)
{
  // The const overload runs the checks and marks the stream read-only, so the flag is cleared
  // after it; in the other order a writable stream would refuse writes.
  init(static_cast<const void*>(pMemory), size, curPos);
  m_bReadOnly = false;
}

void OdFlatMemStream::init(const void* pMemory, OdUInt64 size, OdUInt64 curPos)
{
  // Null memory is accepted only with a size of 0. curPos may equal size, which starts the stream
  // at its end. The check gives m_pos <= m_size, which getBytes and putBytes need when they
  // subtract the two.
  if ((!pMemory && size) || curPos > size)
    throw OdError(eInvalidInput);
  // No copy is taken, so the memory must outlive the stream. The const is cast away so that one
  // field serves both kinds of stream; from here on only m_bReadOnly keeps putBytes out of
  // constant memory.
  m_pData = static_cast<OdUInt8*>(const_cast<void*>(pMemory));
  m_size = size;
  m_pos = curPos;
  m_bReadOnly = true;
}

bool OdFlatMemStream::isEof() { return m_pos >= m_size; }
OdUInt64 OdFlatMemStream::tell() { return m_pos; }
OdUInt64 OdFlatMemStream::length() { return m_size; }

OdUInt64 OdFlatMemStream::seek(OdInt64 offset, OdDb::FilerSeekType seekType)
{
  m_pos = odStreamSeekTarget(m_pos, m_size, m_size, offset, seekType);
  return m_pos;
}

OdUInt8 OdFlatMemStream::getByte()
{
  if (m_pos >= m_size)
    throw OdError(eEndOfFile);
  return m_pData[m_pos++];
}

void OdFlatMemStream::getBytes(void* buffer, OdUInt64 numBytes)
{
  if (!numBytes)
    return;
  // Compared with the bytes left rather than by adding to m_pos, so a huge count cannot wrap
  // round. With size 10 and position 8, a request for 3 fails because 3 > 2.
  if (numBytes > m_size - m_pos)
  {
    // A read that fails still moves the position to the end, but copies nothing into the buffer.
    m_pos = m_size;
    throw OdError(eEndOfFile);
  }
  if (!buffer)
    throw OdError(eInvalidInput);
  std::memcpy(buffer, m_pData + m_pos, static_cast<size_t>(numBytes));
  m_pos += numBytes;
}

void OdFlatMemStream::putByte(OdUInt8 value)
{
  putBytes(&value, 1);
}

void OdFlatMemStream::putBytes(const void* buffer, OdUInt64 numBytes)
{
  // Tested before the count, so even an empty write to a read-only stream throws.
  if (m_bReadOnly)
    throw OdError(eNotApplicable);
  if (!numBytes)
    return;
  // The borrowed memory cannot grow. A write that does not fit stores nothing and, unlike a failed
  // read, leaves the position alone.
  if (numBytes > m_size - m_pos)
    throw OdError(eEndOfFile);
  if (!buffer)
    throw OdError(eInvalidInput);
  // memmove, because the source may overlap the stream's own memory.
  std::memmove(m_pData + m_pos, buffer, static_cast<size_t>(numBytes));
  m_pos += numBytes;
}

// ---------------------------------------------------------------------------
// Paged memory stream

namespace
{
// Byte p lives in page p / m_pageSize at offset p % m_pageSize: with pages of 8192, byte 10000 is
// in page 1 at offset 1808. Pages may reach beyond m_length, which alone marks the end of the
// data.
class PagedMemoryStream : public OdMemoryStream
{
  std::vector<std::unique_ptr<OdUInt8[]>> m_pages;
  OdUInt32 m_pageSize = kDefaultPageSize;
  OdUInt64 m_length = 0;
  OdUInt64 m_pos = 0;

  // Makes sure pages exist for the bytes [0, end).
  void ensureCapacity(OdUInt64 end)
  {
    // Rounds up without adding to end, which could overflow. With pages of 8192, 8192 bytes need 1
    // page and 8193 need 2.
    const OdUInt64 pagesNeeded = end / m_pageSize + (end % m_pageSize ? 1 : 0);
    if (pagesNeeded > std::numeric_limits<size_t>::max() / sizeof(m_pages[0]))
      throw OdError(eOutOfMemory);
    try
    {
      // Room for all the page pointers comes first, so emplace_back never has to grow the vector
      // and a page fresh from new cannot leak. Pages added before a failure stay allocated.
      m_pages.reserve(static_cast<size_t>(pagesNeeded));
      while (m_pages.size() < pagesNeeded)
        m_pages.emplace_back(new OdUInt8[m_pageSize]);
    }
    catch (const std::bad_alloc&)
    {
      throw OdError(eOutOfMemory);
    }
  }

public:
  // Does not look for existing pages, unlike setPageDataSize, so it may be called only on a fresh
  // stream, as create() does.
  void setPageSizeInternal(OdUInt32 pageSize)
  {
    if (!pageSize)
      throw OdError(eInvalidInput);
    m_pageSize = pageSize;
  }

  OdUInt32 pageDataSize() const override { return m_pageSize; }

  void setPageDataSize(OdUInt32 pageSize) override
  {
    if (!pageSize)
      throw OdError(eInvalidInput);
    // Existing pages have the old size, and a new one would send positions to wrong places. Pages
    // from reserve() block the change even while the length is 0; truncating at position 0 frees
    // them and allows it again.
    if (m_length || !m_pages.empty())
      throw OdError(eNotApplicable);
    m_pageSize = pageSize;
  }

  // Length and position stay as they are: reserve(20000) on an empty default stream gives 3 pages
  // and a length of 0.
  void reserve(OdUInt64 size) override { ensureCapacity(size); }
  OdUInt64 numPages() const override { return m_pages.size(); }

  bool isEof() override { return m_pos >= m_length; }
  OdUInt64 tell() override { return m_pos; }
  OdUInt64 length() override { return m_length; }

  OdUInt64 seek(OdInt64 offset, OdDb::FilerSeekType seekType) override
  {
    m_pos = odStreamSeekTarget(m_pos, m_length, m_length, offset, seekType);
    return m_pos;
  }

  OdUInt8 getByte() override
  {
    if (m_pos >= m_length)
      throw OdError(eEndOfFile);
    const OdUInt8 value = m_pages[static_cast<size_t>(m_pos / m_pageSize)][m_pos % m_pageSize];
    ++m_pos;
    return value;
  }

  void getBytes(void* buffer, OdUInt64 numBytes) override
  {
    if (!numBytes)
      return;
    if (numBytes > m_length - m_pos)
    {
      m_pos = m_length;
      throw OdError(eEndOfFile);
    }
    if (!buffer)
      throw OdError(eInvalidInput);
    OdUInt8* pOut = static_cast<OdUInt8*>(buffer);
    while (numBytes)
    {
      const OdUInt64 offsetInPage = m_pos % m_pageSize;
      // Stops at the page's end. With pages of 8192, reading 5 bytes at 8190 takes 2 from page 0,
      // then 3 from page 1.
      const OdUInt64 n = std::min<OdUInt64>(numBytes, m_pageSize - offsetInPage);
      std::memcpy(pOut, m_pages[static_cast<size_t>(m_pos / m_pageSize)].get() + offsetInPage,
                  static_cast<size_t>(n));
      pOut += n;
      m_pos += n;
      numBytes -= n;
    }
  }

  void putByte(OdUInt8 value) override { putBytes(&value, 1); }

  void putBytes(const void* buffer, OdUInt64 numBytes) override
  {
    if (!numBytes)
      return;
    if (!buffer)
      throw OdError(eInvalidInput);
    // A wrapped sum would make ensureCapacity allocate too little, and the loop below would run
    // off the page list.
    if (numBytes > std::numeric_limits<OdUInt64>::max() - m_pos)
      throw OdError(eOutOfMemory);
    // All pages exist before the first byte is copied, so running out of memory leaves contents,
    // length and position unchanged.
    ensureCapacity(m_pos + numBytes);
    const OdUInt8* pIn = static_cast<const OdUInt8*>(buffer);
    while (numBytes)
    {
      const OdUInt64 offsetInPage = m_pos % m_pageSize;
      const OdUInt64 n = std::min<OdUInt64>(numBytes, m_pageSize - offsetInPage);
      std::memcpy(m_pages[static_cast<size_t>(m_pos / m_pageSize)].get() + offsetInPage, pIn,
                  static_cast<size_t>(n));
      pIn += n;
      m_pos += n;
      numBytes -= n;
    }
    // Overwriting bytes inside the stream must not shorten it.
    if (m_pos > m_length)
      m_length = m_pos;
  }

  // Pages wholly behind the new end are given back.
  void truncate() override
  {
    // The current position becomes the end, so callers seek there first. Pages that were only
    // reserved behind it go too.
    m_length = m_pos;
    const OdUInt64 pagesKept = m_length / m_pageSize + (m_length % m_pageSize ? 1 : 0);
    if (pagesKept < m_pages.size())
      m_pages.resize(static_cast<size_t>(pagesKept));
  }
};
} // namespace

OdSmartPtr<OdMemoryStream> OdMemoryStream::create(OdUInt32 pageDataSize)
{
  if (!pageDataSize)
    throw OdError(eInvalidInput);
  OdSmartPtr<OdMemoryStream> pStream = OdRxObjectImpl<PagedMemoryStream, OdMemoryStream>::createObject();
  // The cast holds because the object was made as a PagedMemoryStream just above.
  static_cast<PagedMemoryStream*>(pStream.get())->setPageSizeInternal(pageDataSize);
  return pStream;
}
