// Default options of the AddressSanitizer run time, linked into every program of a sanitizer
// build (the environment's ASAN_OPTIONS still come after these and win).
//
// intercept_tls_get_addr=0: the run time of GCC 12 (and of clang up to 16) takes a block of a
// loaded library's thread-local storage for one with the header glibc before 2.25 put in front
// of it whenever the block happens to start 16 bytes past a page boundary, and reads the two
// words before it as that block's bounds. The leak check at exit then walks a range that is not
// memory, and its tracer dies with signal 11 ("LeakSanitizer has encountered a fatal error")
// after every test has passed. The programs that load GStreamer's plugins met it at random. The
// leak check still scans every thread's stack and static thread-local storage and the heap; what
// it no longer learns is the bounds of libraries' dynamic thread-local blocks, which can only add
// reports, never hide one.

extern "C" const char* __asan_default_options() { return "intercept_tls_get_addr=0"; }
