/*
 * Reads plot style table files into pen tables and presents a pen table to the drawing context as
 * a plot style table. The loader takes in the whole file, has the text parser fill a new pen table
 * line by line, and wraps the result in an adapter that answers pen queries from it. A file that
 * cannot be opened and text that cannot be parsed both come back as a null table, and the loader
 * drops the parser's message. The registration function enters the module under its name so that
 * the dynamic linker can create it.
 */
#include "module/DgPlotStyleServices.h"

#include <cmath>
#include <fstream>
#include <sstream>

#include "registry/DgRegistryClasses.h"
#include "OdRxDynamicLinker.h"
#include "OdRxObjectImpl.h"

namespace
{
// Answers from the pen table at the moment of the call, so later changes to that pen table show
// through. init must come first: the other methods use the pointer without a test.
class PenTableEntries : public OdDgPsPlotStyleTable
{
public:
  void init(const OdDgPsPlotStyle* penTable) { m_penTable = const_cast<OdDgPsPlotStyle*>(penTable); }
  bool hasPenEntries() const override { return m_penTable->hasColorMappings(); }
  // When the pen has no mapping the result is false and entry stays as the caller passed it.
  bool penEntry(OdInt32 pen, OdDgPsTableEntry& entry) const override
  {
    OdDgPsColorMapping mapping;
    if (!m_penTable->getColorMapping(pen, mapping))
      return false;
    entry.enabled = mapping.getEnabled();
    entry.passThrough = mapping.isDefault();
    entry.hasColor = mapping.getUseColor();
    entry.rgb = mapping.getColor();
    entry.keep = mapping.getGrayscale();
    entry.screening = mapping.getScreening();
    entry.lineWeight = mapping.getWidth();
    entry.lineWeightUnit = mapping.getWidthUnit();
    return true;
  }

private:
  OdDgPsPlotStylePtr m_penTable;
};

bool readNumber(std::istringstream& in, double& value)
{
  // False for a missing word, a word that is not a number, and a value that is not finite.
  return static_cast<bool>(in >> value) && std::isfinite(value);
}

class PlotStyleServices : public OdDgPsPlotStyleServices, public OdDgPsPlotStyleTableLoader
{
public:
  void initApp() override {}
  void uninitApp() override {}
  OdDgPsPlotStyleTablePtr loadPlotStyleTable(const OdString& fileName) override
  {
    std::ifstream file(odStringToFileName(fileName), std::ios::binary);
    if (!file)
      return OdDgPsPlotStyleTablePtr();
    std::ostringstream text;
    text << file.rdbuf();
    OdDgPsPlotStylePtr penTable = OdDgPsPlotStyle::desc()->create();
    OdString error;
    if (penTable.isNull() || !odDgReadPlotStyleTableText(text.str(), *penTable, error))
      return OdDgPsPlotStyleTablePtr();
    return odDgPlotStyleTableFromPenTable(penTable.get());
  }
};
} // namespace

OdDgPsPlotStyleTablePtr odDgPlotStyleTableFromPenTable(const OdDgPsPlotStyle* penTable)
{
  if (!penTable)
    return OdDgPsPlotStyleTablePtr();
  OdSmartPtr<OdRxObjectImpl<PenTableEntries>> table = OdRxObjectImpl<PenTableEntries>::createObject();
  table->init(penTable);
  return OdDgPsPlotStyleTablePtr(table.get());
}

bool odDgReadPlotStyleTableText(const std::string& text, OdDgPsPlotStyle& penTable, OdString& error)
{
  std::istringstream lines(text);
  std::string line;
  int lineNumber = 0;
  const auto fail = [&](const char* what) {
    error = OdString((std::string("line ") + std::to_string(lineNumber) + ": " + what).c_str());
    return false;
  };
  while (std::getline(lines, line))
  {
    ++lineNumber;
    const std::size_t hash = line.find('#');
    if (hash != std::string::npos)
      line.erase(hash);
    std::istringstream in(line);
    std::string word;
    if (!(in >> word))
      continue;
    if (word != "pen")
      return fail("a pen line starts with \"pen\"");
    double number = 0;
    // A whole number may be written with a zero fraction: 7.0 is pen 7, 7.5 is refused.
    if (!readNumber(in, number) || number < 0 || number > 255 || number != std::floor(number))
      return fail("a pen number is 0 to 255");
    OdDgPsColorMapping mapping;
    while (in >> word)
    {
      if (word == "enabled")
        mapping.setEnabled(true);
      else if (word == "gray")
        mapping.setGrayscale(true);
      else if (word == "color")
      {
        double rgb[3];
        for (double& c : rgb)
          if (!readNumber(in, c) || c < 0 || c > 255)
            return fail("a colour part is 0 to 255");
        // Red takes the low byte and fractions are cut off: 255 128 0 packs to 0x0080FF.
        mapping.setColor(static_cast<OdUInt32>(rgb[0]) | (static_cast<OdUInt32>(rgb[1]) << 8) |
                         (static_cast<OdUInt32>(rgb[2]) << 16));
      }
      else if (word == "screening")
      {
        double s = 0;
        if (!readNumber(in, s) || s < 0 || s > 100)
          return fail("a screening is 0 to 100");
        mapping.setScreening(s);
      }
      else if (word == "width")
      {
        double w = 0;
        std::string unit;
        if (!readNumber(in, w) || w < 0 || !(in >> unit) || (unit != "mm" && unit != "in"))
          return fail("a width is a value that is not negative and mm or in");
        mapping.setWidthUnit(unit == "in" ? 1 : 0);
        mapping.setWidth(w);
      }
      else
        return fail("unknown pen setting");
    }
    // Each pen is set as soon as its line is read, so a bad line further down leaves the earlier
    // pens in penTable.
    penTable.setColorMapping(mapping, static_cast<OdInt32>(number));
  }
  return true;
}

void odDgRegisterPlotStyleServicesModule(bool replace)
{
  const OdString name(kOdDgPlotStyleServicesModule);
  if (replace || !odrxDynamicLinker()->isStaticModule(name))
    odrxDynamicLinker()->registerStaticModule(name, &OdRxStaticModule<PlotStyleServices>::createModule);
}
