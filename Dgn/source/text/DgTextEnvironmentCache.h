// The font table, text styles and resource font host that drawing a text
// needs, kept per database: loading them for every text would make drawing
// quadratic in the number of texts. The cache follows the database: a change
// to any table forgets it (it is rebuilt on the next use), and the
// database's end removes it.
#pragma once

#include <memory>

#include "rsc/DgRscFontMap.h"
#include "text/DgTextFonts.h"
#include "text/DgTextLayout.h"
#include "text/DgTextStyleTable.h"

class OdDgDatabase;

struct OdDgTextTables
{
  explicit OdDgTextTables(const OdDgHostAppServices* services) : host(services) {}
  CDGFontTable fonts;
  CDGTextStyleTable styles;
  OdDgRscFontHost host;

  OdDgTextEnvironment environment(const OdGiContext* context) const
  {
    return OdDgTextEnvironment{&fonts, &styles, &host, context};
  }
};

// The tables of the database, loaded on first use; null for no database.
// What is handed out stays valid while held, even when a change makes the
// cache load anew.
std::shared_ptr<const OdDgTextTables> odDgTextTablesOf(OdDgDatabase* db);
// How many databases have tables cached (for tests).
std::size_t odDgTextTablesCached();
