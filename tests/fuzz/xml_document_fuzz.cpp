// The Codelite files' XML reader over arbitrary texts: never crashes, and a
// document it reads is written as a text that reads back and is written the
// same way again, so rewriting a file never drifts.
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "velmo/codelite/xml_parser.h"
#include "velmo/codelite/xml_printer.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace velmo::codelite;
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  const velmo::Result<XmlDocument> document = parseXmlDocument(text);
  if (!document) return 0;
  const std::string written = renderXmlDocument(*document);
  const velmo::Result<XmlDocument> again = parseXmlDocument(written);
  if (!again || renderXmlDocument(*again) != written) std::abort();
  return 0;
}
