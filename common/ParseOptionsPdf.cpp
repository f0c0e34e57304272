// Options for the PDF document fields, passwords, access restrictions, the
// stamp placement and the tolerance.

#include "OptionTable.h"
#include "ParseCommandLine.h"
#include "PdfPermissions.h"

OptionFamily pdfOptions()
{
  OptionFamily family;
  family.mainNames = {
    {{"DENY"}, [](OptionContext& c) { setPdfRestrictionsFromText(c.p, c.value); }},
    {{"AUTHOR"}, [](OptionContext& c) { c.p.Author = c.narrow(); }},
    {{"SUBJECT"}, [](OptionContext& c) { c.p.Subject = c.narrow(); }},
    {{"KEYWORDS"}, [](OptionContext& c) { c.p.Keywords = c.narrow(); }},
    {{"TITLE"}, [](OptionContext& c) { c.p.Title = c.narrow(); }},
    {{"STSZ"}, [](OptionContext& c) { c.takeDecimal(c.p.StampSize, false); }},
    {{"STX"}, [](OptionContext& c) { c.takeNumber(c.p.StampX); }},
    {{"STY"}, [](OptionContext& c) { c.takeNumber(c.p.StampY); }},
    {{"TOL"}, [](OptionContext& c) {
       c.takeDecimal(c.p.Tolerance, false);
       c.p.ToleranceSet = true;
     }},
  };
  family.twoLetterNames = {
    {{"UP"}, [](OptionContext& c) { c.p.UserPassword = c.narrow(); }},
    {{"MP"}, [](OptionContext& c) { c.p.MasterPassword = c.narrow(); }},
  };
  return family;
}
