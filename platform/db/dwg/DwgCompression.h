// The two compressions of DWG pages and the Reed-Solomon interleaving of the
// 2007 format.
//
// Both decompressors write into a buffer of the size the page header
// promises, which the caller caps before calling: a stream that asks to write
// beyond it, copies from before the start of the output or ends inside an
// instruction is an error (OdError(eDwgObjectImproperlyRead)), never a
// longer buffer. Every instruction consumes input, so the work is bounded by
// the input and output sizes.
#pragma once

#include <cstddef>
#include <cstring>
#include <vector>

#include "OdPlatformTypes.h"

// The LZ77 variant of 2004, 2010, 2013 and 2018 pages. Returns the number of
// bytes written (at most outputSize; a shorter page leaves the rest zero).
std::size_t dwgDecompressR2004(const OdUInt8* input, std::size_t inputSize, OdUInt8* output,
                               std::size_t outputSize);
// The same LZ77 variant written: the page's bytes as the decompressor above
// reads them back. A page of 1 to 3 bytes cannot be written in this form
// (its shortest literal run is 4 bytes): OdError(eInvalidInput) for those;
// an empty page is the end mark alone.
std::vector<OdUInt8> dwgCompressR2004(const OdUInt8* input, std::size_t inputSize);
// The variant of 2007 files (literal runs stored in reversed groups).
std::size_t dwgDecompressR2007(const OdUInt8* input, std::size_t inputSize, OdUInt8* output,
                               std::size_t outputSize);

// 2007 pages store `blockCount` code words of 255 bytes interleaved byte by
// byte; each word holds `dataPerBlock` bytes of data (239 for system pages,
// 251 for data pages) and the parity. Returns the data bytes in order (the
// parity is not checked: the page checksums are). The input must hold
// blockCount * 255 bytes.
std::vector<OdUInt8> dwgDeinterleaveR2007(const OdUInt8* input, std::size_t inputSize,
                                          std::size_t blockCount, std::size_t dataPerBlock);

// Checksums of 2004 page headers and 2007 pages (the Adler-like sum
// seeded by the caller), and the CRC-8 style 16-bit CRC of R13-R2000
// sections and objects.
OdUInt32 dwgPageChecksum(OdUInt32 seed, const OdUInt8* data, std::size_t size);
OdUInt16 dwgCrc16(OdUInt16 seed, const OdUInt8* data, std::size_t size);

// memcpy that accepts an empty copy from or to an empty buffer (whose data
// pointer may be null, which memcpy itself does not allow).
inline void dwgCopyBytes(void* destination, const void* source, std::size_t n)
{
  if (n != 0)
    std::memcpy(destination, source, n);
}
