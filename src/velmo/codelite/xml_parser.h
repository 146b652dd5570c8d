// Reading XML text into the editing layer's tree.
#pragma once

#include <string_view>

#include "velmo/codelite/xml_tree.h"
#include "velmo/types/result.h"

namespace velmo::codelite {

/// The forest of the text, of any depth: an XML declaration becomes the
/// element "?xml", references are decoded as decodeXmlReferences says (those
/// it keeps are listed, and printed back as written), white space in attribute
/// values is kept as it is (not turned into spaces), CDATA sections (empty
/// ones too) stay CDATA, white space inside elements stays as text, and
/// comments, processing instructions
/// and the document type declaration become raw text. White space between
/// top-level nodes is not kept (the printer puts a line feed after each). A
/// text without an element gives the nodes it holds, possibly none. Malformed
/// XML gives the parser's description and where it stopped, as in
/// "Start-end tags mismatch at line 3, column 8".
Result<XmlDocument> parseXmlDocument(std::string_view text);

}  // namespace velmo::codelite
