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

    // --- the renderer test ---

    /** Makes a new offscreen GL context (ending the old one) that nativeInit and nativeRender
     *  draw into, as a phone's surface. Null on success, else the reason. */
    static native String createGLContext(int width, int height);

    /** Ends the GL context with everything in it, as a lost surface does. */
    static native void destroyGLContext();

    /** The last frame: {width, height, 0xAARRGGBB...} top row first, colour premultiplied. */
    static native int[] readFrame();

    /** A sheet frame or image file as the game shows it unscaled, in readFrame's layout. */
    static native int[] picture(String name);

    static native void setStartLevel(int level, int theme);

    static native void setFixedSeed(long seed);

    static native void watchForegroundNotifications();

    /** {posts of "event_come_to_foreground", posts of it that carried an object}. */
    static native int[] foregroundNotifications();

    static native void watchKeys();

    /** The keys the game's keypad dispatch delivered since the last call: "back,menu,...". */
    static native String takeKeys();

    static native void captureLog();

    /** Warnings and errors the library logged since the last call, one a line. */
    static native String takeLog();

    static native long applicationId();

    static native long runningSceneId();

    static native boolean isAnimating();

    static native long totalFrames();

    /** The time step in seconds the last nativeRender ran the game with. */
    static native float lastFrameStep();

    /** Fingers the engine holds as down. */
    static native int activeTouches();

    /** A field of the running gameplay layer ("level", "gameState", "swipeX", "bladePoints",
     *  ...); Integer.MIN_VALUE when no gameplay scene runs. */
    static native int gamePlayField(String name);
}
