// The plot style services module, loaded the way the program loads it, and
// plot style table files made from their text.
#pragma once

#include <zlib.h>

#include <cstdint>
#include <string>
#include <vector>

#include "OdMemoryStream.h"
#include "OdPsPlotStyles.h"
#include "OdRxDynamicLinker.h"

namespace ps
{
inline OdPsPlotStyleServicesPtr services()
{
  static bool registered = false;
  if (!registered)
  {
    odrxDynamicLinker()->registerStaticModule(OdString(L"PlotStyleServices"), odPsCreatePlotStyleServicesModule);
    registered = true;
  }
  OdRxModulePtr module = odrxDynamicLinker()->loadModule(OdString(L"PlotStyleServices"));
  return OdPsPlotStyleServicesPtr(module.get());
}

typedef std::vector<std::uint8_t> Bytes;

inline void u32(Bytes& b, std::uint32_t v)
{
  for (int i = 0; i < 4; ++i)
    b.push_back(std::uint8_t((v >> (8 * i)) & 0xFF));
}

// A table file holding `text`; lengths may be overridden to damage it.
inline Bytes file(const std::string& text, bool ctb = true, long textLength = -1, long compressedLength = -1)
{
  uLongf size = compressBound(uLong(text.size()));
  Bytes z(size);
  compress(z.data(), &size, reinterpret_cast<const Bytef*>(text.data()), uLong(text.size()));
  z.resize(size);
  const std::string head = ctb ? "PIAFILEVERSION_2.0,CTBVER1,compress\r\npmzlibcodec"
                               : "PIAFILEVERSION_2.0,STBVER1,compress\r\npmzlibcodec";
  Bytes b(head.begin(), head.end());
  u32(b, std::uint32_t(adler32(adler32(0, Z_NULL, 0), z.data(), uInt(z.size()))));
  u32(b, std::uint32_t(textLength < 0 ? long(text.size()) : textLength));
  u32(b, std::uint32_t(compressedLength < 0 ? long(z.size()) : compressedLength));
  b.insert(b.end(), z.begin(), z.end());
  return b;
}

inline OdStreamBufPtr stream(const Bytes& b)
{
  OdSmartPtr<OdMemoryStream> s = OdMemoryStream::create();
  if (!b.empty())
    s->putBytes(b.data(), b.size());
  s->rewind();
  return OdStreamBufPtr(s.get());
}

inline OdPsPlotStyleTablePtr read(const Bytes& b)
{
  OdStreamBufPtr s = stream(b);
  return services()->readPlotStyleTable(s.get());
}

inline Bytes bytesOf(OdStreamBuf* s)
{
  Bytes b(std::size_t(s->length()));
  s->seek(0, OdDb::kSeekFromStart);
  if (!b.empty())
    s->getBytes(b.data(), b.size());
  return b;
}

// The text inside a table file.
inline std::string textOf(const Bytes& b)
{
  const std::uint32_t L = b[52] | (b[53] << 8) | (b[54] << 16) | (std::uint32_t(b[55]) << 24);
  std::string out(L, '\0');
  uLongf size = L;
  uncompress(reinterpret_cast<Bytef*>(&out[0]), &size, b.data() + 60, uLong(b.size() - 60));
  out.resize(size);
  return out;
}

inline Bytes write(const OdPsPlotStyleTable* table)
{
  OdSmartPtr<OdMemoryStream> s = OdMemoryStream::create();
  services()->writePlotStyleTable(s.get(), table);
  return bytesOf(s.get());
}

inline OdPsPlotStyleSettings settingsOf(const OdPsPlotStylePtr& style)
{
  OdPsPlotStyleSettings s;
  style->settings(s);
  return s;
}
} // namespace ps
