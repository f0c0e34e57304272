#include "database/DgLockFlags.h"

#include "database/DgDatabase.h"

#include <mutex>

#include "OdError.h"
#include "OdRxClass.h"

RX_NO_CONS_DEFINE_MEMBERS(OdDgDatabaseLockFlagsPE, OdRxObject)
RX_NO_CONS_DEFINE_MEMBERS(OdDgDatabaseRecoveryPE, OdRxObject)

namespace
{
struct FlagBit
{
  int word;
  int bit;
};
// Flags 1 to 33 in order.
const FlagBit kFlags[33] = {
  {1, 0},   {1, 1},   {1, 2},   {1, 3},   {1, 4},   {1, 5},   {1, 9},   {1, 10},  {1, 11},  {1, 15},  {2, 0},
  {2, 1},   {2, 3},   {2, 5},   {2, 9},   {2, 10},  {2, 11},  {2, 12},  {2, 13},  {2, 14},  {2, 15},  {2, 20},
  {2, 21},  {2, 22},  {2, 23},  {2, 25},  {2, 26},  {2, 28},  {2, 29},  {2, 30},  {2, 31},  {3, 0},   {3, 1},
};

OdUInt32 readWord(const OdDgHeaderSettings& s, int word)
{
  switch (word)
  {
  case 1:
    return static_cast<OdUInt16>(s.getLockFlagWord1());
  case 2:
    return static_cast<OdUInt32>(s.getLockFlagWord2());
  default:
    return static_cast<OdUInt32>(s.getLockFlagWord3());
  }
}

void writeWord(OdDgHeaderSettings& s, int word, OdUInt32 value)
{
  switch (word)
  {
  case 1:
    s.setLockFlagWord1(static_cast<OdInt16>(value & 0xFFFFu));
    break;
  case 2:
    s.setLockFlagWord2(static_cast<OdInt32>(value));
    break;
  default:
    s.setLockFlagWord3(static_cast<OdInt32>(value));
    break;
  }
}
} // namespace

OdDgDatabaseLockFlagsPE* OdDgDatabaseLockFlagsPE::instance()
{
  static OdDgDatabaseLockFlagsPE s_instance;
  return &s_instance;
}

bool OdDgDatabaseLockFlagsPE::getLockFlag(const OdDgDatabase* db, int n) const
{
  if (!db || n < 1 || n > 33)
    return false;
  const OdDgHeaderSettings s = db->headerSettings();
  if (!s.isValid())
    return false;
  return ((readWord(s, kFlags[n - 1].word) >> kFlags[n - 1].bit) & 1u) != 0;
}

void OdDgDatabaseLockFlagsPE::setLockFlag(OdDgDatabase* db, int n, bool value) const
{
  if (!db || n < 1 || n > 33)
    return;
  OdDgHeaderSettings s = db->headerSettings();
  if (!s.isValid())
    return;
  const FlagBit f = kFlags[n - 1];
  OdUInt32 word = readWord(s, f.word);
  if (value)
    word |= 1u << f.bit;
  else
    word &= ~(1u << f.bit);
  writeWord(s, f.word, word);
}

OdUInt32 OdDgDatabaseLockFlagsPE::getLockValue34(const OdDgDatabase* db) const
{
  if (!db)
    return 0;
  const OdDgHeaderSettings s = db->headerSettings();
  return s.isValid() ? (readWord(s, 2) >> 16) & 3u : 0;
}

void OdDgDatabaseLockFlagsPE::setLockValue34(OdDgDatabase* db, OdUInt32 value) const
{
  if (!db)
    return;
  OdDgHeaderSettings s = db->headerSettings();
  if (!s.isValid())
    return;
  writeWord(s, 2, (readWord(s, 2) & ~(3u << 16)) | ((value & 3u) << 16));
}

namespace
{
std::mutex g_recoveryMutex;
OdSmartPtr<OdDgDatabaseRecoveryPE>& recoveryExtension()
{
  static OdSmartPtr<OdDgDatabaseRecoveryPE> s_extension;
  return s_extension;
}
} // namespace

void OdDgDatabaseRecoveryPE::attach(OdDgDatabaseRecoveryPE* extension)
{
  std::lock_guard<std::mutex> lock(g_recoveryMutex);
  recoveryExtension() = extension;
}

OdSmartPtr<OdDgDatabaseRecoveryPE> OdDgDatabaseRecoveryPE::attached()
{
  std::lock_guard<std::mutex> lock(g_recoveryMutex);
  return recoveryExtension();
}

void odDgRegisterDatabaseExtensions(std::vector<std::function<void()>>& undo)
{
  OdDgDatabaseLockFlagsPE::rxInit();
  undo.push_back([] { OdDgDatabaseLockFlagsPE::rxUninit(); });
  OdDgDatabaseRecoveryPE::rxInit();
  undo.push_back([] { OdDgDatabaseRecoveryPE::rxUninit(); });
  if (!OdDgDatabase::desc())
    return;
  OdDgDatabase::desc()->addX(OdDgDatabaseLockFlagsPE::desc(), OdDgDatabaseLockFlagsPE::instance());
  undo.push_back([] {
    if (OdDgDatabase::desc() && OdDgDatabaseLockFlagsPE::desc())
      OdDgDatabase::desc()->delX(OdDgDatabaseLockFlagsPE::desc());
  });
}

OdSmartPtr<OdDgDatabaseRecoveryPE> OdDgDatabaseRecoveryPE::of(const OdDgDatabase* db)
{
  if (db && desc())
    if (OdSmartPtr<OdDgDatabaseRecoveryPE> own = cast(db))
      return own;
  return attached();
}
