package com.kestrelplay.juicestormgame;

import java.util.ArrayList;
import java.util.List;

/**
 * A host class that lacks most of the methods the game calls: only CPP_showBanner exists, and
 * CPP_showMoreGames takes the wrong argument. Requests for the others must do nothing.
 */
public final class PartialActivity {
    private static final List<String> calls = new ArrayList<>();

    private PartialActivity() {}

    public static void CPP_showBanner() { record("CPP_showBanner"); }

    public static void CPP_showMoreGames(int notAString) { record("CPP_showMoreGames(int)"); }

    public static synchronized List<String> takeCalls() {
        List<String> taken = new ArrayList<>(calls);
        calls.clear();
        return taken;
    }

    private static synchronized void record(String method) { calls.add(method); }
}
