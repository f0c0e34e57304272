// The kit context a DGN font is loaded through: font files are found where
// the database's host services find fonts (TrueType files by their
// extension, every other name as an SHX font), and what the loading
// substitutes is told to the host as a warning. Every drawing of DGN text
// that loads a kit text style itself goes through it.
#pragma once

#include "OdGiDrawable.h"
#include "OdString.h"

class OdDgDatabase;

class OdDgHostFontSearch : public OdGiContext
{
public:
  explicit OdDgHostFontSearch(const OdDgDatabase* db) : m_db(db) {}
  // Empty for a database without host services.
  OdString findFile(const OdString& fileName) const override;
  // To the host's warnings; without host services as the kit tells them.
  void reportWarning(const OdString& message) const override;

private:
  const OdDgDatabase* m_db;
};
