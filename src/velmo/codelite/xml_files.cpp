/*
 * Moves XML documents between text and the tree: both readers obtain text, from the template store
 * or from disk, and share one parse step that puts the path in front of a parser error, while the
 * writer renders the whole tree before the file helper is called.
 */
#include "velmo/codelite/xml_files.h"

#include <string>

#include "velmo/codelite/xml_parser.h"
#include "velmo/codelite/xml_printer.h"
#include "velmo/config/context.h"
#include "velmo/templates/template_store.h"
#include "velmo/util/text_file.h"

namespace velmo::codelite {
namespace {

Result<XmlDocument> parseNamed(const std::filesystem::path& path, std::string_view text) {
  Result<XmlDocument> document = parseXmlDocument(text);
  if (!document)
    return unexpected("Couldn't parse " + util::pathToText(path) + ": " + document.error());
  return document;
}

}  // namespace

Result<XmlDocument> parseTemplate(config::Context& context, std::string_view name) {
  const std::string text = templates::getTemplate(context, name);
  // The path only labels a parse error; the text parsed is what getTemplate gave.
  return parseNamed(context.root() / "templates" / name, text);
}

Result<XmlDocument> readXmlFile(const std::filesystem::path& path) {
  Result<std::string> text = util::readTextFile(path);
  if (!text) return unexpected("Couldn't parse " + util::pathToText(path) + ": " + text.error());
  return parseNamed(path, *text);
}

void writeXmlFile(const std::filesystem::path& path, const XmlDocument& document) {
  util::writeTextFile(path, renderXmlDocument(document));
}

}  // namespace velmo::codelite
