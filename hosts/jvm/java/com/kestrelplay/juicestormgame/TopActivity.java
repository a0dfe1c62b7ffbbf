package com.kestrelplay.juicestormgame;

import java.util.ArrayList;
import java.util.List;

/**
 * The host activity as the JVM tests see it: the five static methods the game calls record what
 * they receive, and nativeGetID is the library's identifier export. (On a phone this class is
 * the Android activity that owns the banner, the offer wall and the store pages.)
 */
public final class TopActivity {
    private static final List<String> calls = new ArrayList<>();
    private static boolean throwOnNextCall = false;

    private TopActivity() {}

    public static native String nativeGetID(int id);

    public static void CPP_startBanner() { record("CPP_startBanner", null); }

    public static void CPP_showBanner() { record("CPP_showBanner", null); }

    public static void CPP_hideBanner() { record("CPP_hideBanner", null); }

    public static void CPP_showOfferWall() { record("CPP_showOfferWall", null); }

    public static void CPP_showMoreGames(String packageId) {
        record("CPP_showMoreGames", packageId);
    }

    /** Makes the next call throw after recording it, as a failing ad service might. */
    public static synchronized void throwOnNextCall() { throwOnNextCall = true; }

    /** Hands over what was recorded since the last call: "method" or "method(argument)". */
    public static synchronized List<String> takeCalls() {
        List<String> taken = new ArrayList<>(calls);
        calls.clear();
        return taken;
    }

    /** The argument of the last CPP_showMoreGames call taken with takeCalls, kept exactly. */
    static String argumentOf(String call) {
        int open = call.indexOf('(');
        return open < 0 ? null : call.substring(open + 1, call.length() - 1);
    }

    private static synchronized void record(String method, String argument) {
        calls.add(argument == null ? method : method + "(" + argument + ")");
        if (throwOnNextCall) {
            throwOnNextCall = false;
            throw new IllegalStateException("the host failed on purpose");
        }
    }
}
