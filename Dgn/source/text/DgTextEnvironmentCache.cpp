/*
 * Keeps one loaded set of text tables per database and drops it when the database reports a change
 * to a table element. odDgTextTablesOf finds or creates the database's Holder, a reactor that
 * loads the tables on request and shares them out. Its element callbacks reset the pointer so that
 * the next request loads again, and goodbye ends the holder itself. g_mutex guards the map, while
 * each holder's m_mutex guards its own tables.
 */
#include "text/DgTextEnvironmentCache.h"

#include <map>
#include <mutex>

#include "database/DgDatabase.h"
#include "OdRxObjectImpl.h"

namespace
{
class Holder;
std::mutex g_mutex;
std::map<const OdDgDatabase*, Holder*> g_holders;

// Table records and tables are element types 95 and 96.
bool isTableElement(const OdDgElement* e)
{
  return e && (e->recordType() == 95 || e->recordType() == 96);
}

class Holder : public OdDgDatabaseReactor
{
public:
  explicit Holder(OdDgDatabase* db) : m_db(db) {}

  std::shared_ptr<const OdDgTextTables> tables()
  {
    // Held through the load, so callers arriving together wait and share one result instead of
    // each loading.
    std::lock_guard<std::mutex> lock(m_mutex);
    if (!m_tables)
    {
      auto t = std::make_shared<OdDgTextTables>(m_db->appServices());
      t->fonts = odDgLoadFontTable(m_db);
      t->styles = odDgLoadTextStyles(m_db);
      // Stored only after both loads return: one that throws leaves the cache empty, and the next
      // call tries again.
      m_tables = std::move(t);
    }
    return m_tables;
  }

  void elementAppended(const OdDgDatabase*, const OdDgElement* e) override { forgetIfTable(e); }
  void elementModified(const OdDgDatabase*, const OdDgElement* e) override { forgetIfTable(e); }
  void elementErased(const OdDgDatabase*, const OdDgElement* e, bool) override { forgetIfTable(e); }
  void elementUnappended(const OdDgDatabase*, const OdDgElement* e) override { forgetIfTable(e); }
  void elementReappended(const OdDgDatabase*, const OdDgElement* e) override { forgetIfTable(e); }

  void goodbye(const OdDgDatabase* db) override
  {
    {
      std::lock_guard<std::mutex> lock(g_mutex);
      g_holders.erase(db);
    }
    // The inner scope has already released g_mutex, and the map no longer names this holder.
    delete this;
  }

private:
  void forgetIfTable(const OdDgElement* e)
  {
    if (!isTableElement(e))
      return;
    std::lock_guard<std::mutex> lock(m_mutex);
    m_tables.reset();
  }

  OdDgDatabase* m_db;
  std::mutex m_mutex;
  std::shared_ptr<const OdDgTextTables> m_tables;
};
} // namespace

std::shared_ptr<const OdDgTextTables> odDgTextTablesOf(OdDgDatabase* db)
{
  if (!db)
    return nullptr;
  Holder* holder = nullptr;
  {
    std::lock_guard<std::mutex> lock(g_mutex);
    auto it = g_holders.find(db);
    if (it == g_holders.end())
    {
      holder = new OdStaticRxObject<Holder>(db);
      g_holders.emplace(db, holder);
      db->addReactor(holder);
    }
    else
      holder = it->second;
  }
  return holder->tables();
}

std::size_t odDgTextTablesCached()
{
  std::lock_guard<std::mutex> lock(g_mutex);
  return g_holders.size();
}
