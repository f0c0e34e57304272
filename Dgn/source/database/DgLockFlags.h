// The lock flags of a drawing: single bits of the three lock words of its
// design file header, read and changed as booleans. A change goes straight
// into the header: no undo, no modified mark, no notification.
#pragma once

#include <functional>
#include <vector>

#include "OdPlatformTypes.h"
#include "OdRxObject.h"
#include "OdSmartPtr.h"

class OdDgDatabase;

class OdDgDatabaseLockFlagsPE : public OdRxObject
{
  RX_DECLARE_MEMBERS(OdDgDatabaseLockFlagsPE);

public:
  // The one instance of the process; never deleted.
  static OdDgDatabaseLockFlagsPE* instance();
  void addRef() override {}
  void release() override {}

  // Flag n (1 to 33): false for a null database, a database without a
  // design file header or an n out of range. The setter then does nothing.
  bool getLockFlag(const OdDgDatabase* db, int n) const;
  void setLockFlag(OdDgDatabase* db, int n, bool value) const;
  // Bits 16 and 17 of the second word as one value 0 to 3; the setter keeps
  // the two low bits of `value`.
  OdUInt32 getLockValue34(const OdDgDatabase* db) const;
  void setLockValue34(OdDgDatabase* db, OdUInt32 value) const;

#define DG_LOCK_FLAG(N)                                                                            \
  bool getLockFlag##N(const OdDgDatabase* db) const { return getLockFlag(db, N); }                 \
  void setLockFlag##N(OdDgDatabase* db, bool value) const { setLockFlag(db, N, value); }
  DG_LOCK_FLAG(1) DG_LOCK_FLAG(2) DG_LOCK_FLAG(3) DG_LOCK_FLAG(4) DG_LOCK_FLAG(5) DG_LOCK_FLAG(6)
  DG_LOCK_FLAG(7) DG_LOCK_FLAG(8) DG_LOCK_FLAG(9) DG_LOCK_FLAG(10) DG_LOCK_FLAG(11) DG_LOCK_FLAG(12)
  DG_LOCK_FLAG(13) DG_LOCK_FLAG(14) DG_LOCK_FLAG(15) DG_LOCK_FLAG(16) DG_LOCK_FLAG(17) DG_LOCK_FLAG(18)
  DG_LOCK_FLAG(19) DG_LOCK_FLAG(20) DG_LOCK_FLAG(21) DG_LOCK_FLAG(22) DG_LOCK_FLAG(23) DG_LOCK_FLAG(24)
  DG_LOCK_FLAG(25) DG_LOCK_FLAG(26) DG_LOCK_FLAG(27) DG_LOCK_FLAG(28) DG_LOCK_FLAG(29) DG_LOCK_FLAG(30)
  DG_LOCK_FLAG(31) DG_LOCK_FLAG(32) DG_LOCK_FLAG(33)
#undef DG_LOCK_FLAG
};

// What a host may do to a database after it was read. The library holds
// no implementation; a host attaches its own to every database (a reference
// is kept; null takes it away again), and readFile runs it after a complete
// read, once the reactors were told the load completed: after a read of a
// file that was not partial, and after every read from a stream.
class OdDgDatabaseRecoveryPE : public OdRxObject
{
  RX_DECLARE_MEMBERS(OdDgDatabaseRecoveryPE);

public:
  virtual void afterRead(OdDgDatabase* db) = 0;

  static void attach(OdDgDatabaseRecoveryPE* extension);
  static OdSmartPtr<OdDgDatabaseRecoveryPE> attached();
  // The extension a read runs: the one the database class carries as its
  // protocol extension, else the attached one; null when neither exists.
  static OdSmartPtr<OdDgDatabaseRecoveryPE> of(const OdDgDatabase* db);
};

// Registers both classes and attaches the one lock flags object to the
// database class; `undo` takes both back when the module stops.
void odDgRegisterDatabaseExtensions(std::vector<std::function<void()>>& undo);
