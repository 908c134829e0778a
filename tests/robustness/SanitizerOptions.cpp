// Default options of the sanitizer runtimes for the test binary, so a plain run of
// the tests (ctest, or the binary by hand) stops at the first report and uses the
// project's suppression files. Options given in the environment still win.

#if defined(QUARN_SANITIZER_SUPPRESSIONS)
extern "C"
{
// The runtimes look these up by name before main; they must not be instrumented.
__attribute__ ((visibility ("default"), no_sanitize_address, used)) const char* __asan_default_options()
{
    return "detect_leaks=1:abort_on_error=1:strict_string_checks=1";
}

__attribute__ ((visibility ("default"), used)) const char* __ubsan_default_options()
{
    return "print_stacktrace=1:halt_on_error=1:suppressions=" QUARN_SANITIZER_SUPPRESSIONS "/ubsan.supp";
}

__attribute__ ((visibility ("default"), no_sanitize_thread, used)) const char* __tsan_default_options()
{
    return "halt_on_error=1:second_deadlock_stack=1:suppressions=" QUARN_SANITIZER_SUPPRESSIONS "/tsan.supp";
}
}
#endif
