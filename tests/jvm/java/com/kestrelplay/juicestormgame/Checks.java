package com.kestrelplay.juicestormgame;

// The JVM tests' bookkeeping: named checks, sections that turn an exception into a failed check,
// and the closing "N passed, N failed" line with the exit status.
final class Checks {
    private static int passed = 0;
    private static int failed = 0;

    private Checks() {}

    interface Section {
        void run() throws Exception;
    }

    static void section(String name, Section body) {
        System.out.println("-- " + name);
        try {
            body.run();
        } catch (Throwable t) {
            check(name + " ran without an exception", false, t.toString());
        }
    }

    static void check(String name, boolean ok, String detail) {
        if (ok) {
            passed++;
            System.out.println("ok   " + name);
        } else {
            failed++;
            System.out.println("FAIL " + name + (detail.isEmpty() ? "" : ": " + detail));
        }
    }

    static int failures() {
        return failed;
    }

    // Prints the closing line and ends the JVM: status 0 when every check passed.
    static void finish() {
        System.out.println(passed + " passed, " + failed + " failed");
        System.exit(failed == 0 ? 0 : 1);
    }
}
