/*
 * Registers the modeler geometry creators as a service, keeps the render parameters for bodies,
 * and recognises SAT data by its first bytes. The parameters live in two program-wide copies,
 * which a CallRenderParams object overrides on its own thread while it exists;
 * effectiveRenderParams picks between them. odDgRecogniseModelerData peeks at a stream and passes
 * a text release on to odDgSatVersionFromKitWord, which makes the version word. Modules are
 * registered by name first, and initApp and uninitApp mirror each other in order.
 */
#include "solids/DgModelerGeometry.h"

#include <cstring>

#include "OdRxClass.h"
#include "OdRxDictionary.h"
#include "OdRxDynamicLinker.h"
#include "OdRxObjectImpl.h"
#include "OdStreamBuf.h"

RX_CONS_DEFINE_MEMBERS(OdDgModelerGeometryCreatorImpl, OdDgModelerGeometryCreator,
                       OdDgModelerGeometryCreatorImpl)
RX_CONS_DEFINE_MEMBERS(OdDgModelerGeometryCreatorABImpl, OdDgModelerGeometryCreatorImpl,
                       OdDgModelerGeometryCreatorABImpl)

namespace
{
// DgElementToMesh.cpp loads the module by the same text, so the two must stay equal.
const OdChar* const kModuleName = L"TG_ModelerGeometry";
const OdChar* const kServiceName = L"OdDgModelerGeometryCreator";

// Both copies live as long as the program; a renderer reads its own kind.
OdDgModelerRenderParams g_satParams;
OdDgModelerRenderParams g_xtParams;

// The innermost per-call parameters of this thread.
thread_local const OdDgModelerRenderParams* t_callParams = nullptr;
// Kept beside t_callParams so that a scope can find the one it replaced; the two always change
// together.
thread_local const DgModelerModule::CallRenderParams* t_innermost = nullptr;

// SAT release codes of the version word and the modeler's release numbers.
struct SatRelease
{
  OdUInt32 code;
  OdUInt32 release;
};
// A release missing here, such as 300, yields version word 0.
constexpr SatRelease kSatReleases[] = {{1, 105}, {2, 106}, {3, 107}, {4, 201},
                                         {6, 400}, {7, 500}, {9, 600}, {10, 700}};

// The flags share a word with the release number, which takes the low 24 bits.
constexpr OdUInt32 kKitText = 0x01000000u;
constexpr OdUInt32 kKitBinary = 0x02000000u;
constexpr OdUInt32 kKitHigh = 0x80000000u;
constexpr std::size_t kHeaderLength = 15;
constexpr std::size_t kProbeLength = 16;
// A release number has at most this many digits.
constexpr std::size_t kMaxReleaseDigits = 6;

// The stream goes back to where it was however the caller leaves.
struct RestorePosition
{
  OdStreamBuf* stream;
  OdUInt64 at;
  ~RestorePosition() { stream->seek(OdInt64(at), OdDb::kSeekFromStart); }
};
} // namespace

bool OdDgModelerRenderParams::operator==(const OdDgModelerRenderParams& o) const
{
  return gridLineLimit == o.gridLineLimit && maxEdgeLength == o.maxEdgeLength &&
         angleTolerance == o.angleTolerance && deviation == o.deviation && secondTolerance == o.secondTolerance &&
         smallSetting == o.smallSetting && countSetting == o.countSetting &&
         deviationFromContext == o.deviationFromContext && extraFlag == o.extraFlag &&
         useForShading == o.useForShading;
}

void DgModelerModule::initApp()
{
  // The classes of bodies come with a modeler kit; without one only the
  // creators are registered.
  OdDgModelerGeometryCreatorImpl::rxInit();
  // If the second registration throws, the first is taken back, so a failed start leaves neither
  // class behind.
  try
  {
    OdDgModelerGeometryCreatorABImpl::rxInit();
  }
  catch (...)
  {
    OdDgModelerGeometryCreatorImpl::rxUninit();
    throw;
  }
  odrxServiceDictionary()->putAt(OdString(kServiceName), OdDgModelerGeometryCreatorABImpl::desc());
}

void DgModelerModule::uninitApp()
{
  // The service entry goes first because it refers to a class description that the next line
  // withdraws; the derived class then goes before its base.
  odrxServiceDictionary()->remove(OdString(kServiceName));
  OdDgModelerGeometryCreatorABImpl::rxUninit();
  OdDgModelerGeometryCreatorImpl::rxUninit();
}

OdResult DgModelerModule::setRenderParams(const OdDgModelerRenderParams* params)
{
  // Null changes nothing and still counts as success.
  if (!params)
    return eOk;
  g_satParams = *params;
  g_xtParams = *params;
  return eOk;
}

void DgModelerModule::getRenderParams(OdDgModelerRenderParams& params) const
{
  // Answers the stored copy, even while a per-call override is active on this thread.
  params = g_xtParams;
}

void DgModelerModule::getSatRenderParams(OdDgModelerRenderParams& params) const
{
  params = g_satParams;
}

OdDgModelerRenderParams DgModelerModule::effectiveRenderParams(bool sat)
{
  // An override applies to both kinds of body, whatever sat says.
  if (t_callParams)
    return *t_callParams;
  return sat ? g_satParams : g_xtParams;
}

// Scopes nest: when an inner one ends, the outer one's parameters apply again, and after the
// outermost the stored copies do. They must end in reverse order, on the thread that made them.
DgModelerModule::CallRenderParams::CallRenderParams(const OdDgModelerRenderParams& params)
  : m_params(params), m_outer(t_innermost)
{
  t_innermost = this;
  t_callParams = &m_params;
}

DgModelerModule::CallRenderParams::~CallRenderParams()
{
  t_innermost = m_outer;
  t_callParams = m_outer ? &m_outer->m_params : nullptr;
}

OdResult OdDgModelerGeometryCreatorImpl::createModelerGeometries(OdDgModelerGeometryPtrArray& /*geometries*/,
                                                                 OdStreamBuf* stream, OdDgDatabase* /*database*/,
                                                                 bool /*satFirst*/)
{
  // Without a modeler no reader takes the data, in either order of
  // attempts: the ACIS reads fail without throwing, which answers as a
  // refused input. The stream is left where it was.
  (void)stream;
  return eInvalidInput;
}

OdDgModelerGeometryCreatorABImpl::OdDgModelerGeometryCreatorABImpl()
  : m_module(desc() ? desc()->module() : nullptr)
{
}

OdDgModelerGeometryCreatorABImpl::~OdDgModelerGeometryCreatorABImpl() = default;

bool OdDgModelerGeometryCreatorABImpl::drawsBodies() const
{
  // The cast gives null for no module and for one of another class, and both answer false.
  const DgModelerModule* module = dynamic_cast<const DgModelerModule*>(m_module.get());
  return module && module->hasModelerKit();
}

OdDgModelerDataKind odDgRecogniseModelerData(OdStreamBuf* stream, OdInt32& versionWord)
{
  // Set before any return, so empty and unrecognised data leave 0 behind.
  versionWord = 0;
  if (!stream)
    return OdDgModelerDataKind::kEmpty;
  const OdUInt64 start = stream->tell();
  // Placed before the first read, so every return below, and an exception, puts the stream back.
  RestorePosition restore{stream, start};
  char probe[kProbeLength] = {};
  std::size_t got = 0;
  while (got < kProbeLength && !stream->isEof())
    probe[got++] = char(stream->getByte());
  if (got == 0)
    return OdDgModelerDataKind::kEmpty;
  if (got >= kHeaderLength && (std::memcmp(probe, "ACIS BinaryFile", kHeaderLength) == 0 ||
                               std::memcmp(probe, "ASM BinaryFile4", kHeaderLength) == 0))
  {
    // The binary form without a release code, since the release is not read from a binary header.
    versionWord = OdInt32(0x20u << 24);
    return OdDgModelerDataKind::kSatBinary;
  }
  std::size_t i = 0;
  while (i < got && (probe[i] == ' ' || probe[i] == '\t' || probe[i] == '\r' || probe[i] == '\n'))
    ++i;
  const std::size_t first = i;
  OdUInt32 release = 0;
  // Six digits stay below 2^24, so the number cannot reach the flag bits. A seventh digit is no
  // separator and makes the data kOther.
  while (i < got && probe[i] >= '0' && probe[i] <= '9' && i - first < kMaxReleaseDigits)
    release = release * 10 + OdUInt32(probe[i++] - '0');
  const bool separated = i < got && (probe[i] == ' ' || probe[i] == '\t' || probe[i] == '\r' || probe[i] == '\n');
  if (i == first || !separated)
    return OdDgModelerDataKind::kOther;
  // Text starting with "400 " gives 0x10000600. An unlisted release gives 0, yet the data still
  // counts as SAT text.
  versionWord = odDgSatVersionFromKitWord(kKitText | release);
  return OdDgModelerDataKind::kSatText;
}

// The top byte holds the form and the second lowest the release code. The text flag is tested
// first and wins if both are set; with neither the answer is 0.
OdInt32 odDgSatVersionFromKitWord(OdUInt32 kitWord)
{
  OdUInt32 form = 0;
  if (kitWord & kKitText)
    form = 0x10;
  else if (kitWord & kKitBinary)
    form = 0x20;
  else
    return 0;
  // The high bit lifts text from 0x10 to 0x30 and binary from 0x20 to 0x40: text release 500 with
  // it gives 0x30000700.
  if (kitWord & kKitHigh)
    form += 0x20;
  const OdUInt32 release = kitWord & 0x00FFFFFFu;
  for (const SatRelease& r : kSatReleases)
  {
    if (r.release == release)
      return OdInt32((form << 24) | (r.code << 8));
  }
  return 0;
}

bool odDgIsSatVersionWord(OdInt32 versionWord)
{
  // Every form value lies in the top four bits, so a bare code such as 0x600 is no SAT version
  // word.
  return (OdUInt32(versionWord) & 0xF0000000u) != 0;
}

void odDgRegisterModelerGeometryModule()
{
  odrxDynamicLinker()->registerStaticModule(OdString(kModuleName), &OdRxStaticModule<DgModelerModule>::createModule);
}
