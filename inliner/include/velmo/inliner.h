/* The C++ submission builder's one entry. */
#ifndef VELMO_INLINER_H
#define VELMO_INLINER_H

#ifdef __cplusplus
extern "C" {
#endif

/// Builds one self-contained submission from C++ sources: concatenates
/// inputFiles in order, inlines the user's own headers (system headers stay
/// #include lines), removes what the program does not use, and writes
/// outputFile with runs of empty lines cut to maxConsequentEmptyLines
/// (negative: no limit). clangOptions is the clang command line for both
/// parses; preprocessor blocks testing a macro of keepMacros stay. The work
/// files concat.cpp, inlined.cpp and optimized.cpp are left in tempDir.
///
/// The optimized text is parsed once more before it is written. When it
/// does not compile, outputFile gets the inlined program instead (the
/// user's headers inlined, nothing removed), a warning with clang's first
/// error in the optimized text goes to stderr, and the result is still 0.
///
/// cacheDir (null or empty: none) is where precompiled system headers are
/// kept between builds; they change nothing but the time a build takes. It
/// is written only while holding an exclusive flock on lockFile, and never
/// when another holds it.
///
/// Returns 0 on success, 1 when a standard exception ended the build (an
/// unreadable input, errors in the code, a failed write), 2 on any other
/// failure. Prints nothing itself but that warning; clang prints its
/// diagnostics on stderr.
/// On failure outputFile is left as it was. Every string is copied before
/// the build starts; the counts give the array lengths.
int run_cpp_inliner(const char *tempDir, const char *const *clangOptions,
                    int nOptions, const char *const *keepMacros, int nMacros,
                    int maxConsequentEmptyLines, const char *const *inputFiles,
                    int nInputs, const char *outputFile, const char *cacheDir,
                    const char *lockFile);

#ifdef __cplusplus
}
#endif

#endif
