/*
 * Checks how evaluateTestDirectory turns a finished run into final results. It takes the tests
 * from testList.txt, looks each one up in report.txt, compares output with expected output where
 * the report says "ran", then rewrites the report and prints a summary. Errors and failures make
 * it throw a CommandError listing them. Most cases are Scenario values run by one parameterized
 * test; the tests at the end cover unreadable input and the lookup done by evaluateTest.
 */
#include "velmo/sample_tests/test_evaluation.h"

#include <gtest/gtest.h>

#include <map>
#include <stdexcept>
#include <string>

#include "printers.h"
#include "support/stdout_capture.h"
#include "support/temp_dir.h"
#include "velmo/config/config_error.h"
#include "velmo/util/io_error.h"

namespace velmo::sample_tests {
namespace {

using test_support::TempDir;

const types::ProblemType kStream = types::Stream{types::StdIn{}, types::StdOut{}};

// Builds a problem type whose method returns the given type. A dimension of 1 stands for a list
// such as {1, 2}, and 0 for a plain value such as "x".
types::ProblemType topcoderReturning(types::TopcoderType type, std::int64_t dimension) {
  types::Topcoder topcoder;
  topcoder.descriptor.tcMethod = {"method", type, dimension};
  return topcoder;
}

// Puts the fixed heading around the expected rows. With no tests the rows are empty, and the
// heading is followed by just the closing line feed.
std::string summary(const std::string& table) {
  return "Results summary\n_______________\nOutcome\tCount\n" + table + "\n";
}

// One run of the command: the files it starts from and the three things it must produce, namely
// the report, the summary rows and the failure text.
struct Scenario {
  const char* name;
  /// Files of the test directory before the run.
  std::map<std::string, std::string> files;
  // Contents of report.txt after the run. It follows the test list and not the old report: an
  // entry for an unlisted test is dropped, and a test listed twice gets two lines, both from the
  // first entry with its name.
  std::string report;
  // Rows of the summary, sorted by outcome name. An outcome that did not occur has no row.
  std::string table;
  /// Empty when the command succeeds.
  std::string failure;
  // Comes last with a default, so that only the scenarios on Topcoder values need to give it.
  types::ProblemType type = kStream;
};

// GoogleTest finds this overload by argument-dependent lookup and shows the scenario's name when a
// case fails.
void PrintTo(const Scenario& s, std::ostream* os) { *os << s.name; }

class EvaluateTestDirectoryTest : public ::testing::TestWithParam<Scenario> {};

// The report and the summary are checked even when the command fails, since both must be produced
// before the error is thrown.
TEST_P(EvaluateTestDirectoryTest, WritesReportPrintsSummaryAndFails) {
  const Scenario& s = GetParam();
  TempDir dir;
  for (const auto& [name, text] : s.files) dir.write(name, text);
  std::string failure;
  // The exception is caught inside the captured function, so the printed text still comes back.
  // Any other kind of exception is not caught here and fails the test.
  std::string out = test_support::capturedStdout([&] {
    try {
      evaluateTestDirectory(dir.path(), {1e-6, s.type});
    } catch (const config::CommandError& error) {
      failure = error.error().text;
    }
  });
  EXPECT_EQ(out, summary(s.table));
  EXPECT_EQ(failure, s.failure);
  EXPECT_EQ(dir.read("report.txt"), s.report);
}

// Only tests reported as "ran" are compared: k stays OK although its files hold 1 and 2. A
// mismatch found by comparing is an Error, while Failed comes from the report itself. A missing
// output is checked before a missing expected output, so "none", which lacks both, is an error,
// whereas no_etalon becomes "unknown" and does not fail the command. For undecodable files the
// order is the reverse: "both" names the expected output. Line ends do not matter, as "1
// 2\r\n3\r\n" matches "1 2\n3\n".
INSTANTIATE_TEST_SUITE_P(
    Scenarios, EvaluateTestDirectoryTest,
    ::testing::Values(
        Scenario{"nothing_there", {}, "", "", ""},
        Scenario{"one_test_not_run",
                 {{"testList.txt", "case1 Run\ncase2 Run\ncase3 Run\n"},
                  {"report.txt", "case1 OK\ncase2 OK\n"}},
                 "case1 OK\ncase2 OK\ncase3 error Test was not run\n",
                 "Error\t1\nSuccess\t2\n",
                 "case3: Test was not run\n"},
        Scenario{"compares_ran_tests",
                 {{"testList.txt", "a Run\nb Run\n"},
                  {"report.txt", "a ran\nb ran\n"},
                  {"a.etalon", "1 2\n3\n"},
                  {"a.out", "1 2\r\n3\r\n"},
                  {"b.etalon", "1\n2\n"},
                  {"b.out", "1\n5\n"}},
                 "a OK\nb error Line 2: Token 1: Expected 2, found 5\n",
                 "Error\t1\nSuccess\t1\n",
                 "b: Line 2: Token 1: Expected 2, found 5\n"},
        Scenario{"missing_files",
                 {{"testList.txt", "none Run\nno_out Run\nno_etalon Run\nout_is_dir Run\n"},
                  {"report.txt", "none ran\nno_out ran\nno_etalon ran\nout_is_dir ran\n"},
                  {"no_out.etalon", "1"},
                  {"no_etalon.out", "1"},
                  {"out_is_dir.etalon", "1"},
                  {"out_is_dir.out/x", ""}},
                 "none error Output file is missing\nno_out error Output file is missing\n"
                 "no_etalon unknown\nout_is_dir error Output file is missing\n",
                 "Error\t3\nEtalonUnknown\t1\n",
                 "none: Output file is missing\nno_out: Output file is missing\n"
                 "out_is_dir: Output file is missing\n"},
        Scenario{
            "reported_statuses_stand",
            {{"testList.txt", "s Skip\nf Run\ne Run\nk Run\nu Run\n"},
             {"report.txt", "s skipped\nf failed wrong answer\ne error crashed\nk OK\nu unknown\n"},
             {"k.etalon", "1"},
             {"k.out", "2"}},
            "s skipped\nf failed wrong answer\ne error crashed\nk OK\nu unknown\n",
            "Error\t1\nEtalonUnknown\t1\nFailed\t1\nSkipped\t1\nSuccess\t1\n",
            "f: failed: wrong answer\ne: crashed\n"},
        Scenario{"a_failed_test_alone_fails_the_command",
                 {{"testList.txt", "f Run\nok Run\ng Run\n"},
                  {"report.txt", "f failed\nok OK\ng failed threw\n"}},
                 "f failed \nok OK\ng failed threw\n",
                 "Failed\t2\nSuccess\t1\n",
                 "f: failed: \ng: failed: threw\n"},
        Scenario{"report_follows_the_list",
                 {{"testList.txt", "a Run\nb Skip\na Run\n"},
                  {"report.txt", "gone OK\na OK\na error second\nb skipped\n"}},
                 "a OK\nb skipped\na OK\n",
                 "Skipped\t1\nSuccess\t2\n",
                 ""},
        Scenario{"listed_twice_in_error",
                 {{"testList.txt", "x Run\nx Run\n"}},
                 "x error Test was not run\nx error Test was not run\n",
                 "Error\t2\n",
                 "x: Test was not run\nx: Test was not run\n"},
        Scenario{"dotted_name_uses_base_name_for_the_report",
                 {{"testList.txt", "a.b Run\n"},
                  {"report.txt", "a ran\na.b error x\n"},
                  {"a.b.etalon", "7"},
                  {"a.b.out", "7"}},
                 "a.b OK\n",
                 "Success\t1\n",
                 ""},
        Scenario{"corrupted_report_line",
                 {{"testList.txt", "a Run\n"}, {"report.txt", "a\n"}},
                 "a error Corrupted report file\n",
                 "Error\t1\n",
                 "a: Corrupted report file\n"},
        Scenario{"topcoder_values",
                 {{"testList.txt", "a Run\nb Run\n"},
                  {"report.txt", "a ran\nb ran\n"},
                  {"a.etalon", "{1, 2}"},
                  {"a.out", "{1,2}\n"},
                  {"b.etalon", "{1, 2}"},
                  {"b.out", "{1,3}"}},
                 "a OK\nb error Elements 2 differ: Expected \"2\", got \"3\"\n",
                 "Error\t1\nSuccess\t1\n",
                 "b: Elements 2 differ: Expected \"2\", got \"3\"\n",
                 topcoderReturning(types::TopcoderType::TCInt, 1)},
        Scenario{"undecodable_files_are_their_tests_errors",
                 {{"testList.txt", "out Run\netalon Run\nboth Run\nfine Run\n"},
                  {"report.txt", "out ran\netalon ran\nboth ran\nfine ran\n"},
                  {"out.etalon", "caf\xC3\xA9"},
                  {"out.out", "1\ncaf\xE9\n"},
                  {"etalon.etalon", "\xFF"},
                  {"etalon.out", "1"},
                  {"both.etalon", "x \xC0\xAF"},
                  {"both.out", "\xFE"},
                  {"fine.etalon", "1"},
                  {"fine.out", "1"}},
                 "out error Output is not valid UTF-8: byte 0xE9 at offset 5\n"
                 "etalon error Expected output is not valid UTF-8: byte 0xFF at offset 0\n"
                 "both error Expected output is not valid UTF-8: byte 0xC0 at offset 2\n"
                 "fine OK\n",
                 "Error\t3\nSuccess\t1\n",
                 "out: Output is not valid UTF-8: byte 0xE9 at offset 5\n"
                 "etalon: Expected output is not valid UTF-8: byte 0xFF at offset 0\n"
                 "both: Expected output is not valid UTF-8: byte 0xC0 at offset 2\n"},
        Scenario{"undecodable_topcoder_value",
                 {{"testList.txt", "a Run\n"},
                  {"report.txt", "a ran\n"},
                  {"a.etalon", "\"x\""},
                  {"a.out", "\"\x80\""}},
                 "a error Output is not valid UTF-8: byte 0x80 at offset 1\n",
                 "Error\t1\n",
                 "a: Output is not valid UTF-8: byte 0x80 at offset 1\n",
                 topcoderReturning(types::TopcoderType::TCString, 0)}),
    [](const auto& info) { return std::string(info.param.name); });

// Three words on a line make the list unreadable. The exception must come before the report is
// rewritten, so the old results survive.
TEST(EvaluateTestDirectoryFailureTest, CorruptedTestListWritesNothing) {
  TempDir dir;
  dir.write("testList.txt", "a Run extra\n");
  dir.write("report.txt", "a OK\n");
  EXPECT_THROW(evaluateTestDirectory(dir.path(), {0, kStream}), std::runtime_error);
  EXPECT_EQ(dir.read("report.txt"), "a OK\n");
}

// An existing but empty directory is a valid run without tests, as in nothing_there; a directory
// that does not exist is an error.
TEST(EvaluateTestDirectoryFailureTest, MissingTestDirectoryIsAnIoFailure) {
  TempDir dir;
  EXPECT_THROW(evaluateTestDirectory(dir.path() / "absent", {0, kStream}), util::IoError);
}

TEST(EvaluateTestTest, LooksUpTheFirstEntryUnderTheBaseName) {
  TempDir dir;
  // Two entries share the name t, and the first one, skipped, must win over the later success.
  TestReport report{{"t", ComparisonResult::skipped()}, {"t", ComparisonResult::success()}};
  ComparisonSettings settings{0, kStream};
  EXPECT_EQ(evaluateTest("t", report, settings, dir.path()), ComparisonResult::skipped());
  // The report is searched for the base name, so t.x.y finds t. The files to compare go by the
  // full name instead: in the dotted_name scenario a.b uses the entry of a but reads a.b.out.
  EXPECT_EQ(evaluateTest("t.x.y", report, settings, dir.path()), ComparisonResult::skipped());
  // Names are case-sensitive, so T has no entry, which counts as a test that was not run.
  EXPECT_EQ(evaluateTest("T", report, settings, dir.path()),
            ComparisonResult::error("Test was not run"));
  // A leading dot belongs to the base name: .hidden.1 is looked up as .hidden and not as an empty
  // name.
  TestReport dotted{{".hidden", ComparisonResult::success()}};
  EXPECT_EQ(evaluateTest(".hidden.1", dotted, settings, dir.path()), ComparisonResult::success());
}

}  // namespace
}  // namespace velmo::sample_tests
