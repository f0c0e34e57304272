#include <algorithm>
#include <iostream>
#include <string>

#include "HelpTable.h"
#include "TextConversion.h"

namespace {

const std::size_t kNameField = 19;
const std::string kTitleIndent(24, ' ');
const std::string kRule(75, '=');
const std::size_t kMaxUnderline = 78;

// Every line is flushed: the listing may be interleaved with other output of
// the run, and a reader of a pipe should see it complete at once.
void line(std::ostream& out, const std::string& text)
{
  out << text << std::endl;
}

} // namespace

int PrintHelp()
{
  return PrintHelp(std::cout);
}

int PrintHelp(std::ostream& out)
{
  line(out, kTitleIndent + "Parameters");
  line(out, kRule);
  for (const HelpRow& row : helpTable) {
    if (row.name.empty()) {
      line(out, "");
      line(out, kTitleIndent + row.description);
      line(out, kTitleIndent + std::string(std::min(row.description.size(), kMaxUnderline), '-'));
      continue;
    }
    std::string name = row.name;
    toUpperCase(name);
    if (name.size() < kNameField)
      line(out, name + std::string(kNameField - name.size(), ' ') + row.marker + "  " + row.description);
    else
      line(out, name + "  " + row.marker + "  " + row.description);
    if (name == "Z") {
      line(out, "");
      line(out, "");
      break;
    }
  }
  line(out, "");
  line(out, "                            License Notices");
  line(out, kRule);
  line(out, "This software uses the FreeImage open source image library for image");
  line(out, "manipulation, version V3.18.0. The source code of that version can be");
  line(out, "downloaded from https://freeimage.sourceforge.io/download.html");
  line(out, "FreeImage is used under the FreeImage Public License - Version 1.0,");
  line(out, "see https://freeimage.sourceforge.io/freeimage-license.txt");
  line(out, "Your use of this software remains governed by the license terms under");
  line(out, "which you received it.");
  line(out, "");
  line(out, "Portions of this software are copyright (C) 2008-2018 The FreeType");
  line(out, "Project (www.freetype.org). All rights reserved.");
  line(out, kRule);
  line(out, "");
  return 0;
}
