#include "velmo/config/text_file_access.h"

#include <gtest/gtest.h>

#include "support/temp_workspace.h"

namespace velmo::config {
namespace {

using TextFileAccessTest = test_support::TempDirTest;

// The same texts as a configuration file that cannot be read: the undecodable
// file stops the command, the malformed INI is only text here.
TEST_F(TextFileAccessTest, UndecodableTextStopsTheCommandAndAnyUtf8TextIsRead) {
  const std::filesystem::path undecodable = write("bad.ini", "[s]\na = \xFF\n");
  EXPECT_EQ(test_support::messageOf([&] { readTextFileOrThrow(undecodable); }),
            "Cannot decode byte '\\xff': decodeUtf8Safe: Invalid UTF-8 stream");
  const std::filesystem::path malformed = write("syntax.ini", "[s]\n[t\n");
  EXPECT_EQ(readTextFileOrThrow(malformed), "[s]\n[t\n");
}

}  // namespace
}  // namespace velmo::config
