// The implementations behind OdPsPlotStyles.h, and the table file reader
// and writer the services module runs.
#pragma once

#include "OdPsPlotStyles.h"

// Holds plot styles and their tables in memory and declares the functions that turn a table into
// file bytes and back. A style is a plain record whose setters only assign its own fields and tell
// no table. A table keeps its styles by shared pointer in a name index, a presented list and an
// addition list, so one style object can be reached through several of them. The services object
// makes tables and is referenced by them.
class OdPsPlotStyleImpl : public OdPsPlotStyle
{
public:
  OdString name() const override { return m_name; }
  OdString description() const override { return m_description; }
  void settings(OdPsPlotStyleSettings& settings) const override { settings = m_settings; }
  OdString localizedName() const override { return m_localizedName; }
  // Replaces the whole record, so to change one field, fetch the current settings first, edit that
  // copy and pass it back.
  void setSettings(const OdPsPlotStyleSettings& settings) override { m_settings = settings; }
  void setDescription(const OdString& description) override { m_description = description; }
  void setName(const OdString& name) override { m_name = name; }
  // Tables index styles under this name, and nothing here rekeys them. After a rename the index
  // still holds the old key, while removePlotStyle looks for the new one.
  void setLocalizedName(const OdString& localizedName) override { m_localizedName = localizedName; }

  static OdPsPlotStylePtr createObject();

private:
  OdString m_description;
  OdString m_name;
  OdString m_localizedName;
  OdPsPlotStyleSettings m_settings;
};

class OdPsPlotStyleTableImpl : public OdPsPlotStyleTable
{
public:
  // A new table holding a reference to the services that made it.
  static OdPsPlotStyleTablePtr createObject(OdPsPlotStyleServices* pServices);

  bool applyFactor() const override { return m_applyFactor; }
  OdString description() const override { return m_description; }
  double scaleFactor() const override { return m_scaleFactor; }
  bool customLineweightDisplayUnits() const override { return m_displayUnits; }
  double customLineweight(unsigned int position) const override;
  OdPsPlotStylePtr lookupPlotStyle(const OdString& name) const override;
  OdPsPlotStylePtr plotStyle(unsigned int position) const override;
  unsigned int plotStyleCount() const override { return m_presented.size(); }
  unsigned int customLineweightCount() const override { return m_lineweights.size(); }
  bool aciTableAvailable() const override { return m_aciTable; }
  OdPsPlotStylePtr createPlotStyle(const OdString& name) override;
  OdPsPlotStylePtr removePlotStyle(OdPsPlotStylePtr& style) override;
  void setDescription(const OdString& description) override { m_description = description; }
  void setScaleFactor(double scaleFactor) override { m_scaleFactor = scaleFactor; }
  void setApplyFactor(bool on) override { m_applyFactor = on; }
  void setCustomLineweightDisplayUnits(bool on) override { m_displayUnits = on; }
  void setCustomLineweight(unsigned int position, double value) override;
  // Styles refer to these values by 1-based position, so a shorter list can strand them: with 27
  // values, a style lineweight of 27 reads position 26, but 28 asks for position 27 and raises
  // OdError_InvalidIndex.
  void setCustomLineweights(const OdPsLineweightArray& lineweights) override { m_lineweights = lineweights; }
  void setAciTableAvailable(bool on) override { m_aciTable = on; }
  // Swaps the presented list alone. The name index and addition order keep their contents, so a
  // caller replacing the styles must also call setNameIndex for lookups by name to agree.
  void setPlotStyles(const OdPsPlotStyleArray& styles) override { m_presented = styles; }
  void setNameIndex(const OdPsPlotStyleNameIndex& index) override { m_nameIndex = index; }
  void addPlotStyle(OdPsPlotStyle* pStyle) override;
  void orderPlotStyles(const OdPsNameArray& names) override;
  // The map is a copy, so edits to it reach the table only through setNameIndex, but the styles it
  // points at are the table's own.
  OdPsPlotStyleNameIndex nameIndex() const override { return m_nameIndex; }
  OdPsPlotStyleArray plotStyles() const override { return m_presented; }
  OdPsPlotStyleTablePtr clone() const override;
  void copyFrom(const OdRxObject* pSource) override;

protected:
  OdPsPlotStyleTableImpl();

private:
  OdString m_description;
  double m_scaleFactor = 0.0;
  bool m_applyFactor = false;
  bool m_displayUnits = false;
  bool m_aciTable = false;
  OdPsLineweightArray m_lineweights;
  OdPsPlotStyleNameIndex m_nameIndex;
  OdPsPlotStyleArray m_presented;
  OdPsPlotStyleArray m_added;
  // Counted reference that keeps the services object alive for as long as a table holds it.
  OdPsPlotStyleServicesPtr m_services;
};

class OdPsPlotStyleServicesImpl : public OdPsPlotStyleServices
{
public:
  void initApp() override;
  void uninitApp() override;
  OdPsPlotStyleTablePtr newPlotStyleTable() override;
  OdPsPlotStyleTablePtr readPlotStyleTable(OdStreamBuf* pStream) override;
  void writePlotStyleTable(OdStreamBuf* pStream, const OdPsPlotStyleTable* pTable) override;
};

// The file format (PlotStyleFile.cpp).
OdPsPlotStyleTablePtr odPsReadPlotStyleTable(OdPsPlotStyleServices& services, OdStreamBuf* pStream);
void odPsWritePlotStyleTable(OdStreamBuf* pStream, const OdPsPlotStyleTable& table);

// The 32-bit colour number a style's colour is written as, and the colour
// (with the colour-policy bit 4) a number read back gives.
OdInt32 colorToFileValue(const OdCmEntityColor& color);
void colorFromFileValue(OdInt32 value, OdPsPlotStyleSettings& settings);
