// Parsing and rendering shortcuts for the tests of the XML editing layer and
// the edits built on it.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <string_view>

#include "velmo/codelite/xml_parser.h"
#include "velmo/codelite/xml_printer.h"
#include "velmo/templates/builtin_templates.h"

namespace velmo::codelite::test_support {

/// The document of well-formed text; fails the test otherwise.
inline XmlDocument parse(std::string_view text) {
  Result<XmlDocument> document = parseXmlDocument(text);
  EXPECT_TRUE(document.ok()) << (document.ok() ? "" : document.error()) << "\n" << text;
  return document.ok() ? std::move(document).value() : XmlDocument{};
}

inline std::string builtinText(std::string_view name) {
  const templates::BuiltinTemplate* entry = templates::findBuiltinTemplate(name);
  EXPECT_NE(entry, nullptr) << name;
  return entry ? std::string(entry->text) : std::string();
}

/// The built-in project template as the printer writes it back.
inline std::string renderedProjectTemplate() {
  return renderXmlDocument(parse(builtinText("codelite_project_template.project")));
}

/// The text with the first occurrence of `from` replaced; fails the test when
/// it does not occur.
inline std::string replaced(std::string text, std::string_view from, std::string_view to) {
  const std::size_t at = text.find(from);
  EXPECT_NE(at, std::string::npos) << "no " << from;
  if (at != std::string::npos) text.replace(at, from.size(), to);
  return text;
}

}  // namespace velmo::codelite::test_support
