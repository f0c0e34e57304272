/*
 * Passes reads, writes, seeks and copies straight to one wrapped stream; with no buffer or
 * position of its own, moving either one moves both.
 */
#include "support/DgnImportSupport.h"

namespace TD_DGN_IMPORT
{
// The smart pointer holds a reference, so the stream lives at least as long as this wrapper; it
// must not be null, since the forwarding calls use it unchecked.
_tmpStream::_tmpStream(OdStreamBuf* stream, OdUInt64 initFlags) : m_stream(stream), m_initFlags(initFlags) {}
// The handle is taken as a number once, here: handle 2A (hexadecimal) gives 42.
_tmpStream::_tmpStream(OdStreamBuf* stream, const OdDbObjectId& frameId)
    : m_stream(stream), m_initFlags(OdUInt64(frameId.handle())), m_frameId(frameId)
{
}
_tmpStream::~_tmpStream() = default;
OdString _tmpStream::fileName() { return m_stream->fileName(); }
bool _tmpStream::isEof() { return m_stream->isEof(); }
OdUInt64 _tmpStream::tell() { return m_stream->tell(); }
OdUInt64 _tmpStream::length() { return m_stream->length(); }
OdUInt64 _tmpStream::seek(OdInt64 offset, OdDb::FilerSeekType seekType) { return m_stream->seek(offset, seekType); }
OdUInt8 _tmpStream::getByte() { return m_stream->getByte(); }
void _tmpStream::getBytes(void* buffer, OdUInt64 numBytes) { m_stream->getBytes(buffer, numBytes); }
void _tmpStream::putByte(OdUInt8 value) { m_stream->putByte(value); }
void _tmpStream::putBytes(const void* buffer, OdUInt64 numBytes) { m_stream->putBytes(buffer, numBytes); }
void _tmpStream::truncate() { m_stream->truncate(); }
void _tmpStream::rewind() { m_stream->rewind(); }
void _tmpStream::copyDataTo(OdStreamBuf* destination) { m_stream->copyDataTo(destination); }
// Offsets need no shift, because positions here are the wrapped stream's own.
void _tmpStream::copyDataTo(OdStreamBuf* destination, OdUInt64 sourceStart, OdUInt64 sourceEnd)
{
  m_stream->copyDataTo(destination, sourceStart, sourceEnd);
}
// Fixed at construction; asking for it does not touch the stream.
OdUInt64 _tmpStream::getInitFlags() const { return m_initFlags; }
} // namespace TD_DGN_IMPORT
