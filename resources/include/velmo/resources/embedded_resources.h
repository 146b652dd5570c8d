// Files compiled into the executable's read-only data (embedded_resources.S).
#pragma once

#include <cstdint>
#include <string_view>

namespace velmo::resources {

/// One embedded file: its bytes stay in the executable and are never copied.
struct EmbeddedFile {
  const char* data;
  std::uint64_t size;

  std::string_view bytes() const { return {data, static_cast<std::size_t>(size)}; }
};

}  // namespace velmo::resources

extern "C" {
/// The ZIP archive that init unpacks into a new workspace.
extern const velmo::resources::EmbeddedFile velmo_resource_archive;

/// The built-in template files, named after their file names.
extern const velmo::resources::EmbeddedFile velmo_codelite_project_template;
extern const velmo::resources::EmbeddedFile velmo_codelite_workspace_template;
extern const velmo::resources::EmbeddedFile velmo_main_template_cs;
extern const velmo::resources::EmbeddedFile velmo_solution_template_cpp;
extern const velmo::resources::EmbeddedFile velmo_solution_template_cs;
extern const velmo::resources::EmbeddedFile velmo_test_template_cs;
extern const velmo::resources::EmbeddedFile velmo_topcoder_serialize_h;
extern const velmo::resources::EmbeddedFile velmo_topcoder_solution_template_cpp;
extern const velmo::resources::EmbeddedFile velmo_topcoder_solution_template_cs;
extern const velmo::resources::EmbeddedFile velmo_vs_common_props;
extern const velmo::resources::EmbeddedFile velmo_main_template_cpp;
extern const velmo::resources::EmbeddedFile velmo_test_template_cpp;
}
