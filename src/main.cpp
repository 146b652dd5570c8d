/*
 * Hands the process arguments to velmoMain and returns its status.
 */
#include "velmo/cli/velmo_main.h"

int main(int argc, char* argv[]) { return velmo::cli::velmoMain(argc, argv); }
