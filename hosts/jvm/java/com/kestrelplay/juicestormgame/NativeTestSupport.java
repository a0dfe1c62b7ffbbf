package com.kestrelplay.juicestormgame;

/** Test-only native entry points of libjuicestorm.so (jni/TestSupport.cpp). */
final class NativeTestSupport {
    private NativeTestSupport() {}

    static native int onLoadCount();

    static native int onLoadResult();

    static native boolean engineHasThisVM();

    static native boolean usesJniHostCalls();

    static native void startBanner();

    static native void showBanner();

    static native void hideBanner();

    static native void showOfferWall();

    static native void showMoreGames(byte[] utf8);

    static native void showMoreGamesFromNativeThread(byte[] utf8);

    /** Points the game's requests at another class ("a/b/C"); null or "" restores TopActivity. */
    static native void setHostClass(String classPath);

    /** The key character and Base64 text behind an enciphered identifier, or null. */
    static native String cipherEntry(int id);
}
