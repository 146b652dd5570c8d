// The `problem` command: brings one problem into the workspace from a judge's
// page, from a saved page, or as a new empty problem.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "velmo/import/feature_registry.h"
#include "velmo/import/parser_registry.h"
#include "velmo/types/operations.h"
#include "velmo/types/result.h"

namespace velmo::config {
class Context;
}

namespace velmo::commands {

/// The tables the command looks parsers and features up in.
struct ImportTables {
  import::HtmlParserTable htmlParsers = import::htmlParsers();
  import::ProblemParserTable problemParsers = import::problemParsers();
  import::FeatureTable features = import::featureRegistry();
};

/// With fromFile: the page parser for the URL ("File parser for URL <url> not
/// found") reads the file. Otherwise a problem parser that accepts the URL
/// downloads and parses it, or else the argument becomes a new empty problem
/// of the type typeText ("Incorrect problem type: <text>", then the identifier
/// rule), whose folder must not exist (an IoError otherwise); it is activated
/// and "Problem successfully created in folder <id>" printed. A parse failure
/// stops with "Encountered a problem while parsing:\n<error>\n". Finally, with
/// a language, the scaffold step runs again in it.
void parseProblem(config::Context& context, const std::string& urlOrName,
                  const std::string& typeText, const std::optional<std::string>& lang,
                  const std::optional<std::string>& fromFile, const ImportTables& tables = {});

}  // namespace velmo::commands
