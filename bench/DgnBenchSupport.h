#pragma once
// What the DGN benchmark programs share: the library started for the
// program's life, one drawing read from a file, and a drawing context that
// counts warnings instead of printing them (a missing font is told for
// every string a drawing lays).
#include <cstddef>
#include <cstdio>
#include <string>
#include <vector>

#include "database/DgDatabase.h"
#include "database/DgHostAppServices.h"
#include "elements/DgElement.h"
#include "elements/DgGiContextForDgDatabase.h"
#include "module/DgModule.h"
#include "OdError.h"
#include "OdGiBaseVectorizer.h"

// The opened elements of the drawing that `keep` takes, in file order.
template <class Keep> std::vector<OdDgElementPtr> elementsWhere(OdDgDatabase* db, Keep keep)
{
  std::vector<OdDgElementPtr> elements;
  db->forEachStub([&](OdDgElementStub& stub) {
    OdDgElementPtr e = OdDgElementId(&stub).openObject();
    if (!e.isNull() && keep(*e))
      elements.push_back(e);
  });
  return elements;
}

// Draws each element; one the library refuses is passed over, so that the
// others are still timed.
inline void drawEach(OdGiBaseVectorizer& vect, const std::vector<OdDgElementPtr>& elements)
{
  for (const OdDgElementPtr& e : elements)
  {
    try
    {
      vect.draw(e.get());
    }
    catch (const OdError&)
    {
    }
  }
}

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
