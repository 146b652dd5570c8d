// Writing the editing layer's tree back to text, compactly: no white space is
// added inside the document, so a parsed file keeps its layout.
#pragma once

#include <string>
#include <string_view>

#include "velmo/codelite/xml_tree.h"

namespace velmo::codelite {

/// Each top-level node followed by a line feed, with everything before the
/// first "<" dropped. An element is "<name", its attributes as ` name="value"`
/// in list order, then " />" when it has no children (" ?>" for the XML
/// declaration) or ">", its children and "</name>". Text and attribute values
/// escape & < > " ' as &amp; &lt; &gt; &quot; &#39;; attribute values also
/// write tab, line feed and carriage return as &#9; &#10; &#13; and text a
/// carriage return as &#13;, so each reads back as it was. A character XML
/// cannot hold (most control characters, bytes that are not UTF-8) becomes
/// U+FFFD. An entity reference the reader kept (listed in the attribute's or
/// text's references) is written as it stands. CDATA is written as
/// "<![CDATA[" text "]]>", raw text unchanged. Any depth of tree is printed.
std::string renderXmlDocument(const XmlDocument& document);

/// Whether the text is UTF-8 made only of characters XML can hold, so that it
/// is printed as it is.
bool isXmlCharacterData(std::string_view text);

}  // namespace velmo::codelite
