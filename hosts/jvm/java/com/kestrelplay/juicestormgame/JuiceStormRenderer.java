package com.kestrelplay.juicestormgame;

/**
 * The host's renderer as the JVM tests see it: the natives of libjuicestorm.so that the GL thread
 * calls. (On a phone this class is the GLSurfaceView.Renderer of TopActivity: onSurfaceCreated
 * calls nativeInit with the surface size, onDrawFrame calls nativeRender, and the activity queues
 * its touches, keys, onPause and onResume onto the GL thread.)
 */
public final class JuiceStormRenderer {
    /** Android's key codes of the two hardware keys the game listens to. */
    public static final int KEYCODE_BACK = 4;
    public static final int KEYCODE_MENU = 82;

    /** The GL surface exists, width x height pixels: the first call starts the game, later ones
     *  bring its GL resources back into the new context. */
    public native void nativeInit(int width, int height);

    /** One frame. False once the game has asked to end (the host then finishes the activity). */
    public native boolean nativeRender();

    /** Touch events with every finger that changed, in view pixels (origin top left). */
    public native void nativeTouchesBegin(int[] ids, float[] xs, float[] ys);

    public native void nativeTouchesMove(int[] ids, float[] xs, float[] ys);

    public native void nativeTouchesEnd(int[] ids, float[] xs, float[] ys);

    public native void nativeTouchesCancel(int[] ids, float[] xs, float[] ys);

    /** True when the game takes the key (back and menu); others stay with the system. */
    public native boolean nativeKeyDown(int keyCode);

    public native void nativeOnPause();

    public native void nativeOnResume();

    /** The folder holding the game's asset files (a phone host unpacks them there first). */
    public native void nativeSetAssetRoot(String folder);
    // Where the settings file lives; call it before the first nativeInit.
    public native void nativeSetDataDir(String folder);
}
