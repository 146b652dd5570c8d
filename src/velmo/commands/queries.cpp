/*
 * Prints the workspace root or a single option. The four option queries differ only in the reader
 * that supplies the file handle, and printValue does the rest. A handle is just a key into the
 * files its context has loaded, so it has to be used with that same context.
 */
#include "velmo/commands/queries.h"

#include "velmo/config/problem_files.h"
#include "velmo/config/workspace_config.h"
#include "velmo/config/workspace_state.h"
#include "velmo/util/console.h"
#include "velmo/util/text_file.h"

namespace velmo::commands {
namespace {

// The value is fetched before printing starts, so a missing section or option leaves as a
// CommandError with nothing printed.
void printValue(config::Context& context, const config::ConfigFileHandle& file,
                const std::string& section, const std::string& key) {
  util::putTextLn(context.getProp<std::string>(file, section, key));
}

}  // namespace

void printRoot(config::Context& context) { util::putTextLn(util::pathToText(context.root())); }

void getopt(config::Context& context, const std::string& section, const std::string& key) {
  printValue(context, config::readVelmoConfig(context), section, key);
}

void getstate(config::Context& context, const std::string& section, const std::string& key) {
  printValue(context, config::readVelmoState(context), section, key);
}

void probgetopt(config::Context& context, const std::string& problemId, const std::string& section,
                const std::string& key) {
  printValue(context, config::readProblemConfig(context, problemId), section, key);
}

void probgetstate(config::Context& context, const std::string& problemId,
                  const std::string& section, const std::string& key) {
  printValue(context, config::readProblemState(context, problemId), section, key);
}

}  // namespace velmo::commands
