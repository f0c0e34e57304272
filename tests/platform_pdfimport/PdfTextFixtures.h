// PDF files written as text by the tests that need them: small documents
// whose structures say what a test needs, down to claims their bytes
// cannot hold.
#pragma once

#include <cstdio>
#include <string>
#include <vector>

namespace pdftest
{
// A document of the given objects (numbered from 1, the first the
// catalog), with its cross-reference table and trailer.
inline std::string pdfOfObjects(const std::vector<std::string>& objects)
{
  std::string pdf = "%PDF-1.4\n";
  std::vector<std::size_t> offsets;
  for (std::size_t i = 0; i < objects.size(); ++i)
  {
    offsets.push_back(pdf.size());
    pdf += std::to_string(i + 1) + " 0 obj\n" + objects[i] + "\nendobj\n";
  }
  const std::size_t xref = pdf.size();
  pdf += "xref\n0 " + std::to_string(objects.size() + 1) + "\n0000000000 65535 f \n";
  for (std::size_t at : offsets)
  {
    char entry[32];
    std::snprintf(entry, sizeof entry, "%010zu 00000 n \n", at);
    pdf += entry;
  }
  pdf += "trailer\n<< /Size " + std::to_string(objects.size() + 1) + " /Root 1 0 R >>\nstartxref\n" +
         std::to_string(xref) + "\n%%EOF\n";
  return pdf;
}

// A one-page document whose page tree claims `count` pages.
inline std::string pdfClaimingPages(const std::string& count)
{
  return pdfOfObjects({
    "<< /Type /Catalog /Pages 2 0 R >>",
    "<< /Type /Pages /Kids [3 0 R] /Count " + count + " >>",
    "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 200 200] /Contents 4 0 R >>",
    "<< /Length 17 >>\nstream\n0 0 m 100 100 l S\nendstream",
  });
}
} // namespace pdftest
