// The design file header settings the database passes through
// (DgDatabaseSettings.def).
#include "database/DgDatabase.h"

// Each plain entry of the .def list becomes a getter and a setter. The setter writes through
// headerForWrite, which throws when there is no usable header, and it tells no reactor.
#define DG_DB_SETTING(Name, Type, Arg)                                                              \
  Type OdDgDatabase::get##Name() const { return headerSettings().get##Name(); }                      \
  void OdDgDatabase::set##Name(Arg value) { headerForWrite().set##Name(value); }
// For entries that are only read: the cast turns what the header settings return into the type the
// database declares.
#define DG_DB_GETTER(Name, Type)                                                                    \
  Type OdDgDatabase::get##Name() const { return static_cast<Type>(headerSettings().get##Name()); }
// The notice follows the write, so a reactor that reads the setting back gets the new value.
#define DG_DB_NOTIFYING(Name, Type, Arg, Kind)                                                      \
  Type OdDgDatabase::get##Name() const { return headerSettings().get##Name(); }                      \
  void OdDgDatabase::set##Name(Arg value)                                                           \
  {                                                                                                 \
    headerForWrite().set##Name(value);                                                              \
    notifySettingChanged(Kind);                                                                     \
  }
#include "database/DgDatabaseSettings.def"
#undef DG_DB_SETTING
#undef DG_DB_GETTER
#undef DG_DB_NOTIFYING

// The second name of the text at 0x0F0E: the same field, told as it is.
OdString OdDgDatabase::getTextF0EAlt() const { return getTextF0E(); }
// Goes through setTextF0E, so reactors hear of it with kind 10.
void OdDgDatabase::setTextF0EAlt(const OdString& text) { setTextF0E(text); }
