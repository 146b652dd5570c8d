// Reading the Codelite files and their templates as XML documents, and
// writing documents back.
#pragma once

#include <filesystem>
#include <string_view>

#include "velmo/codelite/xml_tree.h"
#include "velmo/types/result.h"

namespace velmo::config {
class Context;
}

namespace velmo::codelite {

/// The template's text (templates::getTemplate) parsed. Only the user's copy
/// can be malformed, so the error names it: "Couldn't parse
/// <root>/templates/<name>: <parser's description>".
Result<XmlDocument> parseTemplate(config::Context& context, std::string_view name);

/// The file's UTF-8 text parsed; text that is not UTF-8 or not XML is an error
/// naming the file ("Couldn't parse <path>: ..."). A file that cannot be read
/// throws util::IoError.
Result<XmlDocument> readXmlFile(const std::filesystem::path& path);

/// Replaces the file atomically with the rendered document. Throws util::IoError.
void writeXmlFile(const std::filesystem::path& path, const XmlDocument& document);

}  // namespace velmo::codelite
