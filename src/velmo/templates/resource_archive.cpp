#include "velmo/templates/resource_archive.h"

#include "velmo/resources/embedded_resources.h"
#include "velmo/util/io_error.h"
#include "velmo/util/zip_archive.h"

namespace velmo::templates {
namespace {

// Parsed on first use only, so commands other than init never pay for it.
const util::ZipArchive& resourceArchive() {
  static const util::ZipArchive archive = [] {
    auto parsed = util::ZipArchive::parse(velmo_resource_archive.bytes());
    if (!parsed) throw util::IoError("Corrupt resource archive: " + parsed.error());
    return std::move(parsed).value();
  }();
  return archive;
}

}  // namespace

void extractResourceArchive(const std::filesystem::path& root) {
  resourceArchive().extractTo(root);
}

}  // namespace velmo::templates
