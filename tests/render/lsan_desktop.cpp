// The leak checker's suppressions for the desktop tests, built in: what SDL's D-Bus connection and
// Mesa's driver keep for the process (see lsan_desktop.supp, which the desktop program's tests
// pass on the command line).
extern "C" const char* __lsan_default_suppressions();
extern "C" const char* __lsan_default_suppressions() {
    return "leak:libdbus-1.so\n"
           "leak:swrast_dri.so\n";
}
