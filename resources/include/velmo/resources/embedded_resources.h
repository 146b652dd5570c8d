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
#define VELMO_BUILTIN_TEMPLATE(symbol, file) extern const velmo::resources::EmbeddedFile symbol;
#include "velmo/resources/builtin_template_list.inc"
#undef VELMO_BUILTIN_TEMPLATE
}
