#include <cstdlib>
#include <iomanip>
#include <iostream>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>
#ifndef _WIN32
#include <sys/wait.h>
#endif

using namespace std;

#ifdef VELMO_TOPCODER
#include "topcoder_serialize.h"

template <typename T>
void tcread(istream& in, T& value) {
    value = velmo_tc::Serializer<T>::deserialize(in);
}

template <typename T>
void tcwrite(ostream& out, const T& value) {
    velmo_tc::Serializer<T>::serialize(out, value);
}
#endif

// Set to true to judge the outputs with customChecker instead of comparing
// them with the expected outputs.
static const bool USE_CUSTOM_CHECKER = false;

// Returns whether the user's output is correct; on false, errorMessage says why.
static bool customChecker(istream& input, istream& userOutput, istream& judgeOutput,
                          string& errorMessage) {
#ifdef VELMO_TOPCODER
    VELMO_TC_RETURN_TYPE userResult;
    tcread(userOutput, userResult);
    VELMO_TC_RETURN_TYPE judgeResult;
    tcread(judgeOutput, judgeResult);
    char velmo_char = 0;
    (void)velmo_char;
#define VELMO_TC_PARAM(type, name) type name; input >> velmo_char; tcread(input, name);
    VELMO_TC_PARAM_LIST
#undef VELMO_TC_PARAM
#endif
    errorMessage = "";
    return true;
}

/*
// A place for a test generator: write test files from here and call it from main.
static void generator() {
}
*/

void runTest(const char* inFile, const char* outFile, string& result);

#ifndef VELMO_TOPCODER
void solve(istream& in, ostream& out);

void runTest(const char* inFile, const char* outFile, string& result) {
    ifstream in(inFile);
    ostringstream out;
    solve(in, out);
    result = out.str();
    ofstream outStream(outFile);
    outStream << result;
}
#endif

////////////////////////////////////////////////////////////////////////////////

static bool fileExists(const string& path);
static string quoteForShell(const string& path);
static int exitStatusOf(int systemResult);

int main() {
    string testDir = "./";
    string velmoExeFile = testDir + "velmoExe.txt";
    if (!fileExists(velmoExeFile)) {
        testDir = ".velmoproblem/test/";
        velmoExeFile = testDir + "velmoExe.txt";
        if (!fileExists(velmoExeFile)) {
            cerr << "Test must be run from problem directory" << endl;
            return 9876;
        }
    }

    string velmoPath;
    {
        ifstream pathFile(velmoExeFile.c_str());
        getline(pathFile, velmoPath);
    }
    string velmoExe = quoteForShell(velmoPath);

    int updateStatus = exitStatusOf(system((velmoExe + " update_tests").c_str()));
    if (updateStatus != 0) {
        cerr << "velmo update_tests returned non-zero error code " << updateStatus << endl;
    }

    ostringstream report;
    ifstream testList((testDir + "testList.txt").c_str());
    string testName;
    string testState;
    while (testList >> testName >> testState) {
        if (testState == "Skip") {
            cerr << "Skipping test " << testName << endl;
            report << testName << " skipped\n";
        } else if (testState == "Run") {
            cerr << "Running test " << testName << endl;
            string inFile = testDir + testName + ".in";
            string outFile = testDir + testName + ".out";
            string result;
            try {
                runTest(inFile.c_str(), outFile.c_str(), result);
            } catch (...) {
                cerr << "Test " << testName << " threw an exception" << endl;
                report << testName << " failed\n";
                continue;
            }
            if (USE_CUSTOM_CHECKER) {
                try {
                    ifstream input(inFile.c_str());
                    istringstream userOutput(result);
                    ifstream judgeOutput((testDir + "../../" + testName + ".out").c_str());
                    string errorMessage;
                    if (customChecker(input, userOutput, judgeOutput, errorMessage)) {
                        report << testName << " OK\n";
                    } else {
                        cerr << "FAILED: " << errorMessage << endl;
                        report << testName << " failed " << errorMessage << "\n";
                    }
                } catch (...) {
                    cerr << "Checker for test " << testName << " threw an exception" << endl;
                    report << testName << " error\n";
                    continue;
                }
            } else {
                report << testName << " ran\n";
            }
            if (result.size() > 200) {
                cerr << result.substr(0, 200) << "[...] (output truncated)" << endl;
            } else {
                cerr << result << endl;
            }
        } else {
            report << testName << " error unknown test status\n";
        }
    }

    {
        ofstream reportFile((testDir + "report.txt").c_str());
        reportFile << report.str();
    }

    return exitStatusOf(system((velmoExe + " eval_tests").c_str()));
}

static bool fileExists(const string& path) {
    ifstream file(path.c_str());
    return file.good();
}

// The path as one word for the command processor, whatever characters it holds.
static string quoteForShell(const string& path) {
#ifdef _WIN32
    // cmd.exe drops the outermost pair of quotes of the command line.
    return "\"\"" + path + "\"\"";
#else
    string quoted = "'";
    for (string::size_type i = 0; i < path.size(); ++i) {
        if (path[i] == '\'') {
            quoted += "'\\''";
        } else {
            quoted += path[i];
        }
    }
    return quoted + "'";
#endif
}

// The exit status of a command run by system(): a child that could not be run
// or that was ended by a signal counts as a failure, never as success.
static int exitStatusOf(int systemResult) {
#ifdef _WIN32
    return systemResult;
#else
    if (systemResult == -1) {
        return 1;
    }
    if (WIFEXITED(systemResult)) {
        return WEXITSTATUS(systemResult);
    }
    if (WIFSIGNALED(systemResult)) {
        return 128 + WTERMSIG(systemResult);
    }
    return 1;
#endif
}

#ifdef VELMO_TOPCODER
// The scaffold defines VELMO_TC_RETURN_TYPE as the return type of the Topcoder
// method and VELMO_TC_PARAM_LIST as one VELMO_TC_PARAM(type, name) call for
// each parameter. For example, for the method
//     string equal(string s, string t)
// of a problem whose statement is at
//     https://community.topcoder.com/stat?c=problem_statement&pm=<problem number>
// it writes
//     #define VELMO_TC_RETURN_TYPE string
//     #define VELMO_TC_PARAM_LIST VELMO_TC_PARAM(string, s) VELMO_TC_PARAM(string, t)

// The Topcoder class cannot be declared here, so the solution file defines this
// wrapper around its method. Do not modify the wrapper: it is removed before
// submission. The last parameter only closes the list after the trailing comma.
#define VELMO_TC_PARAM(type, name) type name,
VELMO_TC_RETURN_TYPE solve(VELMO_TC_PARAM_LIST int);
#undef VELMO_TC_PARAM

void solve(istream& in, ostream& out) {
    out << setprecision(12);
    char velmo_char = 0;
    (void)velmo_char;
#define VELMO_TC_PARAM(type, name) type name; in >> velmo_char; tcread(in, name);
    VELMO_TC_PARAM_LIST
#undef VELMO_TC_PARAM
#define VELMO_TC_PARAM(type, name) name,
    VELMO_TC_RETURN_TYPE velmo_result = solve(VELMO_TC_PARAM_LIST 0);
#undef VELMO_TC_PARAM
    tcwrite(out, velmo_result);
}

void runTest(const char* inFile, const char* outFile, string& result) {
    ifstream in(inFile);
    ostringstream out;
    solve(in, out);
    result = out.str();
    ofstream outStream(outFile);
    outStream << result;
}
#endif
