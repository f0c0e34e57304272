// The font table, text styles and resource font host that drawing a text
// needs, kept per database: loading them for every text would make drawing
// quadratic in the number of texts. The cache follows the database: a change
// to any table forgets it (it is rebuilt on the next use), and the
// database's end removes it.
#pragma once

#include <map>
#include <memory>
#include <mutex>
#include <typeindex>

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

  // What a drawing derives from these tables alone (kit text styles set up
  // from a style and a font entry, say) and keeps with them, one value of
  // each type: it goes when a table change drops the tables, so it never
  // outlives what it was made from. T guards its own contents.
  template <class T> T& derived() const
  {
    std::lock_guard<std::mutex> lock(m_derivedLock);
    std::shared_ptr<void>& slot = m_derived[std::type_index(typeid(T))];
    if (!slot)
      slot = std::make_shared<T>();
    return *static_cast<T*>(slot.get());
  }

private:
  mutable std::mutex m_derivedLock;
  mutable std::map<std::type_index, std::shared_ptr<void>> m_derived;
};

// The tables of the database, loaded on first use; null for no database.
// What is handed out stays valid while held, even when a change makes the
// cache load anew.
std::shared_ptr<const OdDgTextTables> odDgTextTablesOf(OdDgDatabase* db);
// How many databases have tables cached (for tests).
std::size_t odDgTextTablesCached();
