#pragma once
// What the DGN benchmark programs share: the library started for the
// program's life, one drawing read from a file, and a drawing context that
// counts warnings instead of printing them (a missing font is told for
// every string a drawing lays).
#include <cstddef>
#include <cstdio>
#include <string>

#include "database/DgDatabase.h"
#include "database/DgHostAppServices.h"
#include "elements/DgGiContextForDgDatabase.h"
#include "module/DgModule.h"
#include "OdError.h"

struct QuietDgContext : OdGiContextForDgDatabase
{
  mutable std::size_t warnings = 0;
  void reportWarning(const OdString&) const override { ++warnings; }
};

class DgnBench
{
public:
  // Reads `file`; on failure prints "cannot read <file>" and leaves `db`
  // empty, so that main can return 1.
  bool open(const std::string& file)
  {
    db = services->createDatabase();
    try
    {
      db->readFile(OdString(file.c_str()));
      return true;
    }
    catch (const OdError&)
    {
      std::fprintf(stderr, "cannot read %s\n", file.c_str());
      db = OdDgDatabasePtr();
      return false;
    }
  }

  OdSmartPtr<QuietDgContext> newContext() const
  {
    OdSmartPtr<QuietDgContext> ctx(new OdRxObjectImpl<QuietDgContext>(), kOdRxAttach);
    ctx->setDatabase(db.get());
    return ctx;
  }

  // The library lives from before the services until after the drawing.
  OdDgModuleScope module;
  OdDgHostAppServicesPtr services = odDgCreateHostAppServices();
  OdDgDatabasePtr db;
};
