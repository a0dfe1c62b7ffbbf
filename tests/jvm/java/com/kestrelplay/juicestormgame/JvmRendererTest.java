package com.kestrelplay.juicestormgame;

import java.awt.image.BufferedImage;
import java.io.File;
import java.io.IOException;
import java.util.ArrayList;
import java.util.Collections;
import java.util.List;
import javax.imageio.ImageIO;

/**
 * Runs the game in this JVM the way a phone's GL thread does: an offscreen GL context stands in
 * for the surface, JuiceStormRenderer's natives start the game, draw frames at 60 a second and
 * deliver touches and keys, and the frames are read back. Level 1's gameplay scene must be drawn
 * with its background and HUD; after the context is destroyed and made again the same picture
 * must come back with its textures, without a second application object or a second banner
 * start; pausing must stop the frame loop and resuming must not fast-forward the time away.
 *
 * Usage: java -Xcheck:jni -cp CLASSES com.kestrelplay.juicestormgame.JvmRendererTest LIBRARY
 *        ASSETS [FOLDER-FOR-FRAME-PICTURES]
 */
public final class JvmRendererTest {
    // Not the design size, so the stretch of the design area over the surface is part of it.
    private static final int WIDTH = 960;
    private static final int HEIGHT = 540;
    private static final int DESIGN_WIDTH = 1280;
    private static final int DESIGN_HEIGHT = 720;
    private static final long FRAME_NANOS = 1_000_000_000L / 60;
    private static final float LONGEST_STEP = 0.1f;
    private static final int GAME_PLAYING = 2;
    // Per channel: the GL filters the background while stretching it, which blurs its detail.
    private static final int PIXEL_TOLERANCE = 32;
    // Fruit, trails, the target card and effects may cover part of the play area; the background
    // shows elsewhere. How much they cover depends on the moment of the level a frame shows, and
    // the frames follow the clock, so a busy machine shows another moment (0.849 was seen): the bar
    // is well under the usual 0.9 and far above a frame without its background.
    private static final double BACKGROUND_SHARE = 0.75;
    private static final int MEAN_TOLERANCE = 12;

    /** A HUD picture of level 1's gameplay scene: where the game puts it, at which scale, and a
     *  design rectangle (bottom-left origin) inside it that nothing else covers. */
    private static final class Hud {
        final String name;
        final double x, y, scale;
        final double left, bottom, right, top;

        Hud(String name, double x, double y, double scale,
            double left, double bottom, double right, double top) {
            this.name = name;
            this.x = x;
            this.y = y;
            this.scale = scale;
            this.left = left;
            this.bottom = bottom;
            this.right = right;
            this.top = top;
        }
    }

    private static final Hud[] LEVEL_HUD = {
        new Hud("kttag.png", 33, 677, 1.0, 8, 656, 56, 700),
        new Hud("ktclock.png", 1182, 677, 1.0, 1160, 668, 1196, 700),
    };

    private static JuiceStormRenderer renderer;
    private static Picture background;
    private static final List<String> hostCalls = new ArrayList<>();
    private static final StringBuilder log = new StringBuilder();
    private static String dumpFolder = null;

    private JvmRendererTest() {}

    /** A frame or asset picture: 0xAARRGGBB, premultiplied, top row first. */
    private static final class Picture {
        final int width, height;
        final int[] argb;

        Picture(int[] raw) {
            width = raw[0];
            height = raw[1];
            argb = new int[width * height];
            System.arraycopy(raw, 2, argb, 0, argb.length);
        }

        int at(int x, int y) { return argb[y * width + x]; }
    }

    public static void main(String[] args) {
        if (args.length < 2) {
            System.err.println("usage: JvmRendererTest /path/to/libjuicestorm.so ASSETS [DUMP]");
            System.exit(2);
        }
        System.load(args[0]);
        if (args.length > 2) dumpFolder = args[2];
        NativeTestSupport.captureLog();
        NativeTestSupport.watchForegroundNotifications();
        NativeTestSupport.watchKeys();
        NativeTestSupport.setStartLevel(1, 0);
        NativeTestSupport.setFixedSeed(20240607);
        renderer = new JuiceStormRenderer();
        renderer.nativeSetAssetRoot(args[1]);

        Checks.section("start", JvmRendererTest::startChecks);
        Checks.section("first frames", JvmRendererTest::firstFrameChecks);
        Checks.section("touches", JvmRendererTest::touchChecks);
        Checks.section("pause and resume", JvmRendererTest::pauseChecks);
        Checks.section("lost context", () -> lostContextChecks(WIDTH, HEIGHT, 1, "after-loss"));
        Checks.section("lost context at another size", () -> lostContextChecks(640, 480, 2, "resized"));
        Checks.section("keys", JvmRendererTest::keyChecks);
        Checks.section("whole run", JvmRendererTest::wholeRunChecks);

        Checks.finish();
    }

    // --- checks ---------------------------------------------------------------------------------

    private static void startChecks() {
        Checks.check("no frame runs before the surface exists", renderer.nativeRender()
              && NativeTestSupport.totalFrames() == 0, "frames " + NativeTestSupport.totalFrames());
        String error = NativeTestSupport.createGLContext(WIDTH, HEIGHT);
        Checks.check("an offscreen GL context is made", error == null, String.valueOf(error));
        if (error != null) throw new IllegalStateException("no GL, nothing else can be checked");
        renderer.nativeInit(WIDTH, HEIGHT);
        takeHostCalls();
        Checks.check("one application object exists", NativeTestSupport.applicationId() != 0, "");
        Checks.check("the game asked for its banner once",
              Collections.frequency(hostCalls, "CPP_startBanner") == 1, hostCalls.toString());
        Checks.check("the scene starts with the first frame", NativeTestSupport.runningSceneId() == 0, "");
        renderFrames(1);
        Checks.check("the first scene is level 1's gameplay",
              NativeTestSupport.gamePlayField("level") == 1, fieldText("level"));
        int[] background = NativeTestSupport.picture("ktgamebg1.png");
        Checks.check("level 1's background frame is in its sheet", background != null, "");
        if (background != null) JvmRendererTest.background = new Picture(background);
    }

    private static void firstFrameChecks() {
        // 240 frames at 60 a second reach the play, 3.1 s in, after the target card has gone.
        renderFrames(240);
        long deadline = System.nanoTime() + 10_000_000_000L;
        while (NativeTestSupport.gamePlayField("gameState") != GAME_PLAYING
               && System.nanoTime() < deadline) {
            renderFrames(10);
        }
        Checks.check("240 frames were drawn", NativeTestSupport.totalFrames() >= 240,
              "frames " + NativeTestSupport.totalFrames());
        Checks.check("level 1 is being played", NativeTestSupport.gamePlayField("gameState") == GAME_PLAYING,
              fieldText("gameState"));
        Picture frame = readFrame("first");
        checkGamePlayPicture("first frames", frame, WIDTH, HEIGHT);
    }

    private static void touchChecks() {
        // Well past the first second, when the game starts listening to touches.
        float y = 300;
        float[] xs = {200, 260, 320, 380, 440, 500, 560, 620, 680, 700};
        renderer.nativeTouchesBegin(new int[] {0}, new float[] {xs[0]}, new float[] {y});
        renderFrames(1);
        Checks.check("a finger is down", NativeTestSupport.activeTouches() == 1,
              "touches " + NativeTestSupport.activeTouches());
        Checks.check("the swipe recorder is touching", NativeTestSupport.gamePlayField("touching") == 1,
              fieldText("touching"));
        for (int i = 1; i < xs.length; ++i) {
            renderer.nativeTouchesMove(new int[] {0}, new float[] {xs[i]}, new float[] {y});
            renderFrames(1);
        }
        // View pixels (origin top left) arrive in design units (origin bottom left).
        int wantX = Math.round(xs[xs.length - 1] * DESIGN_WIDTH / WIDTH);
        int wantY = Math.round(DESIGN_HEIGHT - y * DESIGN_HEIGHT / HEIGHT);
        int gotX = NativeTestSupport.gamePlayField("swipeX");
        int gotY = NativeTestSupport.gamePlayField("swipeY");
        Checks.check("the swipe point is the finger in design units",
              Math.abs(gotX - wantX) <= 1 && Math.abs(gotY - wantY) <= 1,
              "got (" + gotX + ", " + gotY + "), want (" + wantX + ", " + wantY + ")");
        Checks.check("a blade follows the finger", NativeTestSupport.gamePlayField("bladePoints") >= 2,
              fieldText("bladePoints"));
        Picture frame = readFrame("swipe");
        if (frame != null && background != null) {
            // The trail's newest part lies along the finger's last steps.
            double changed = trailShare(frame, 560, 680, y);
            Checks.check("the blade trail is drawn under the finger", changed > 0.5,
                  String.format("%.2f of the pixels along the swipe differ from the background",
                                changed));
        }
        renderer.nativeTouchesEnd(new int[] {0}, new float[] {xs[xs.length - 1]}, new float[] {y});
        renderFrames(1);
        Checks.check("lifting the finger ends the swipe",
              NativeTestSupport.activeTouches() == 0 && NativeTestSupport.gamePlayField("touching") == 0,
              "touches " + NativeTestSupport.activeTouches() + ", " + fieldText("touching"));
        renderFrames(60);
        Checks.check("the trail fades once the finger is up",
              NativeTestSupport.gamePlayField("bladePoints") == 0, fieldText("bladePoints"));

        // Two fingers in one event, then the system takes them both away.
        renderer.nativeTouchesBegin(new int[] {3, 7}, new float[] {100, 800}, new float[] {100, 400});
        Checks.check("two fingers in one event are both down", NativeTestSupport.activeTouches() == 2,
              "touches " + NativeTestSupport.activeTouches());
        renderer.nativeTouchesCancel(new int[] {3, 7}, new float[] {100, 800}, new float[] {100, 400});
        Checks.check("a cancelled event lifts them", NativeTestSupport.activeTouches() == 0,
              "touches " + NativeTestSupport.activeTouches());
        // Arrays of different lengths: the fingers the shortest one describes.
        renderer.nativeTouchesBegin(new int[] {1, 2, 4}, new float[] {10, 20}, new float[] {30, 40, 50});
        Checks.check("only fully described fingers go down", NativeTestSupport.activeTouches() == 2,
              "touches " + NativeTestSupport.activeTouches());
        renderer.nativeTouchesEnd(new int[] {1, 2}, new float[] {10, 20}, new float[] {30, 40});
        renderer.nativeTouchesBegin(null, new float[] {1}, new float[] {1});
        renderer.nativeTouchesBegin(new int[0], new float[0], new float[0]);
        Checks.check("empty and missing arrays are ignored", NativeTestSupport.activeTouches() == 0,
              "touches " + NativeTestSupport.activeTouches());
        renderFrames(30);
    }

    private static void pauseChecks() throws InterruptedException {
        long frames = NativeTestSupport.totalFrames();
        renderer.nativeOnPause();
        Checks.check("going to the background stops the frame loop", !NativeTestSupport.isAnimating(), "");
        boolean keepGoing = true;
        for (int i = 0; i < 30; ++i) keepGoing &= renderer.nativeRender();
        Checks.check("no frame runs while stopped",
              keepGoing && NativeTestSupport.totalFrames() == frames,
              (NativeTestSupport.totalFrames() - frames) + " frames ran");
        Thread.sleep(500);
        renderer.nativeOnResume();
        Checks.check("coming back starts the frame loop", NativeTestSupport.isAnimating(), "");
        renderer.nativeRender();
        Checks.check("the first frame back runs", NativeTestSupport.totalFrames() == frames + 1,
              (NativeTestSupport.totalFrames() - frames) + " frames ran");
        Checks.check("the time away is not played: the first frame back steps one interval",
              Math.abs(NativeTestSupport.lastFrameStep() - 1.0f / 60.0f) < 1e-6f,
              "step " + NativeTestSupport.lastFrameStep());
        Thread.sleep(20);
        renderer.nativeRender();
        float step = NativeTestSupport.lastFrameStep();
        Checks.check("the next frame steps by the time since the last",
              step >= 0.019f && step <= LONGEST_STEP, "step " + step);
        Thread.sleep(250);
        renderer.nativeRender();
        Checks.check("a long stall steps by at most 0.1 s",
              NativeTestSupport.lastFrameStep() == LONGEST_STEP,
              "step " + NativeTestSupport.lastFrameStep());
        renderFrames(30);
    }

    private static void lostContextChecks(int width, int height, int expectedPosts, String name) {
        Picture before = readFrame("before-" + name);
        long application = NativeTestSupport.applicationId();
        long scene = NativeTestSupport.runningSceneId();
        takeHostCalls();
        takeLog();

        NativeTestSupport.destroyGLContext();
        String error = NativeTestSupport.createGLContext(width, height);
        Checks.check("a new GL context is made", error == null, String.valueOf(error));
        if (error != null) return;
        renderer.nativeInit(width, height);
        int[] posts = NativeTestSupport.foregroundNotifications();
        Checks.check("\"event_come_to_foreground\" was posted once more, with no object",
              posts[0] == expectedPosts && posts[1] == 0,
              posts[0] + " posts, " + posts[1] + " with an object");
        Checks.check("the application object is the same", NativeTestSupport.applicationId() == application, "");
        Checks.check("the scene is the same", NativeTestSupport.runningSceneId() == scene, "");
        renderFrames(60);
        Checks.check("the scene is still the same after frames", NativeTestSupport.runningSceneId() == scene, "");
        List<String> calls = takeHostCalls();
        Checks.check("the banner is not started again", !calls.contains("CPP_startBanner"), calls.toString());
        String logged = takeLog();
        Checks.check("nothing went wrong bringing the GL back", logged.isEmpty(), logged.trim());

        Picture after = readFrame(name);
        checkGamePlayPicture(name, after, width, height);
        // The middle of the new surface is the middle of the design area.
        renderer.nativeTouchesBegin(new int[] {0}, new float[] {width / 2f}, new float[] {height / 2f});
        int x = NativeTestSupport.gamePlayField("swipeX");
        int y = NativeTestSupport.gamePlayField("swipeY");
        Checks.check(name + ": touches land where the new surface shows them",
              x == DESIGN_WIDTH / 2 && y == DESIGN_HEIGHT / 2, "at (" + x + ", " + y + ")");
        renderer.nativeTouchesEnd(new int[] {0}, new float[] {width / 2f}, new float[] {height / 2f});
        renderFrames(60);
        if (before != null && after != null && before.width == after.width) {
            double same = sameShare(before, after);
            int[] meanBefore = mean(before);
            int[] meanAfter = mean(after);
            Checks.check(name + ": the picture is the one from before",
                  same > BACKGROUND_SHARE && maxDifference(meanBefore, meanAfter) <= 4,
                  String.format("%.3f of the pixels alike, mean %s then %s", same,
                                rgb(meanBefore), rgb(meanAfter)));
        }
    }

    private static void keyChecks() {
        NativeTestSupport.takeKeys();
        boolean back = renderer.nativeKeyDown(JuiceStormRenderer.KEYCODE_BACK);
        boolean menu = renderer.nativeKeyDown(JuiceStormRenderer.KEYCODE_MENU);
        boolean volume = renderer.nativeKeyDown(24);
        String keys = NativeTestSupport.takeKeys();
        Checks.check("back and menu reach the game's keypad handlers, in order",
              keys.equals("back,menu"), "heard \"" + keys + "\"");
        Checks.check("the game takes back and menu and leaves other keys",
              back && menu && !volume, "back " + back + ", menu " + menu + ", volume " + volume);
        renderFrames(10);
        Checks.check("frames go on after the keys", NativeTestSupport.gamePlayField("level") == 1,
              fieldText("level"));
    }

    private static void wholeRunChecks() {
        takeHostCalls();
        Checks.check("CPP_startBanner reached Java exactly once",
              Collections.frequency(hostCalls, "CPP_startBanner") == 1, hostCalls.toString());
        takeLog();
        String logged = log.toString();
        Checks.check("no second application object was made",
              !logged.contains("second application"), logged.trim());
    }

    // --- the picture of the gameplay scene ------------------------------------------------------

    private static void checkGamePlayPicture(String name, Picture frame, int width, int height) {
        if (frame == null) {
            Checks.check(name + ": a frame was read back", false, "");
            return;
        }
        Checks.check(name + ": the frame has the surface's size",
              frame.width == width && frame.height == height, frame.width + "x" + frame.height);
        int colours = distinctColours(frame);
        Checks.check(name + ": the frame is a picture, not a fill", colours > 500, colours + " colours");
        if (background == null) return;
        double share = backgroundShare(frame);
        Checks.check(name + ": level 1's background fills the play area", share > BACKGROUND_SHARE,
              String.format("%.3f of the play area shows the background", share));
        for (Hud hud : LEVEL_HUD) {
            int[] raw = NativeTestSupport.picture(hud.name);
            if (raw == null) {
                Checks.check(name + ": " + hud.name + " is in its sheet", false, "");
                continue;
            }
            Picture sprite = new Picture(raw);
            int[] drawn = meanOfFrame(frame, hud);
            int[] expected = meanExpected(sprite, hud);
            int[] bare = meanExpected(null, hud);
            Checks.check(name + ": " + hud.name + " is drawn where the HUD has it",
                  maxDifference(drawn, expected) <= MEAN_TOLERANCE
                  && maxDifference(expected, bare) > 2 * MEAN_TOLERANCE,
                  "drawn " + rgb(drawn) + ", expected " + rgb(expected) + ", background alone "
                  + rgb(bare));
        }
    }

    // The share of the play area (below the HUD) whose pixels match the background frame.
    private static double backgroundShare(Picture frame) {
        long matching = 0, total = 0;
        for (int y = 0; y < frame.height; ++y) {
            double fromTop = (y + 0.5) * DESIGN_HEIGHT / frame.height;
            if (fromTop < 140) continue;
            for (int x = 0; x < frame.width; ++x) {
                double designX = (x + 0.5) * DESIGN_WIDTH / frame.width;
                int want = background.at((int) designX, (int) fromTop);
                ++total;
                if (alike(frame.at(x, y), want, PIXEL_TOLERANCE)) ++matching;
            }
        }
        return total == 0 ? 0 : (double) matching / total;
    }

    // Along the finger's path from design x0 to x1 at view row y: the share of frame pixels that
    // are not the background.
    private static double trailShare(Picture frame, float viewX0, float viewX1, float viewY) {
        int changed = 0, total = 0;
        int row = Math.round(viewY * frame.height / HEIGHT);
        for (int x = Math.round(viewX0 * frame.width / WIDTH); x < Math.round(viewX1 * frame.width / WIDTH); ++x) {
            double designX = (x + 0.5) * DESIGN_WIDTH / frame.width;
            double fromTop = (row + 0.5) * DESIGN_HEIGHT / frame.height;
            ++total;
            if (!alike(frame.at(x, row), background.at((int) designX, (int) fromTop), PIXEL_TOLERANCE))
                ++changed;
        }
        return total == 0 ? 0 : (double) changed / total;
    }

    private static int[] meanOfFrame(Picture frame, Hud hud) {
        long[] sum = new long[3];
        long count = 0;
        for (int y = 0; y < frame.height; ++y) {
            double designY = DESIGN_HEIGHT - (y + 0.5) * DESIGN_HEIGHT / frame.height;
            if (designY < hud.bottom || designY >= hud.top) continue;
            for (int x = 0; x < frame.width; ++x) {
                double designX = (x + 0.5) * DESIGN_WIDTH / frame.width;
                if (designX < hud.left || designX >= hud.right) continue;
                add(sum, frame.at(x, y));
                ++count;
            }
        }
        return divide(sum, count);
    }

    // The HUD picture laid over the background (or the background alone for a null sprite), as
    // the premultiplied blend draws it, averaged over the HUD's rectangle.
    private static int[] meanExpected(Picture sprite, Hud hud) {
        long[] sum = new long[3];
        long count = 0;
        for (int dy = (int) (DESIGN_HEIGHT - hud.top); dy < DESIGN_HEIGHT - hud.bottom; ++dy) {
            for (int dx = (int) hud.left; dx < hud.right; ++dx) {
                int under = background.at(dx, dy);
                int colour = under;
                if (sprite != null) {
                    double sx = (dx + 0.5 - (hud.x - sprite.width * hud.scale / 2)) / hud.scale;
                    double sy = (dy + 0.5 - (DESIGN_HEIGHT - hud.y - sprite.height * hud.scale / 2))
                                / hud.scale;
                    if (sx >= 0 && sy >= 0 && sx < sprite.width && sy < sprite.height)
                        colour = over(sprite.at((int) sx, (int) sy), under);
                }
                add(sum, colour);
                ++count;
            }
        }
        return divide(sum, count);
    }

    private static int over(int top, int under) {
        int alpha = top >>> 24;
        int out = 0xFF000000;
        for (int shift = 0; shift <= 16; shift += 8) {
            int c = ((top >> shift) & 0xFF) + ((under >> shift) & 0xFF) * (255 - alpha) / 255;
            out |= Math.min(255, c) << shift;
        }
        return out;
    }

    private static double sameShare(Picture a, Picture b) {
        int same = 0;
        for (int i = 0; i < a.argb.length; ++i) if (alike(a.argb[i], b.argb[i], 8)) ++same;
        return (double) same / a.argb.length;
    }

    private static int distinctColours(Picture frame) {
        java.util.HashSet<Integer> seen = new java.util.HashSet<>();
        for (int c : frame.argb) seen.add(c & 0xFFFFFF);
        return seen.size();
    }

    private static int[] mean(Picture frame) {
        long[] sum = new long[3];
        for (int c : frame.argb) add(sum, c);
        return divide(sum, frame.argb.length);
    }

    private static boolean alike(int a, int b, int tolerance) {
        for (int shift = 0; shift <= 16; shift += 8) {
            if (Math.abs(((a >> shift) & 0xFF) - ((b >> shift) & 0xFF)) > tolerance) return false;
        }
        return true;
    }

    private static void add(long[] sum, int colour) {
        sum[0] += (colour >> 16) & 0xFF;
        sum[1] += (colour >> 8) & 0xFF;
        sum[2] += colour & 0xFF;
    }

    private static int[] divide(long[] sum, long count) {
        if (count == 0) return new int[] {-1000, -1000, -1000};
        return new int[] {(int) (sum[0] / count), (int) (sum[1] / count), (int) (sum[2] / count)};
    }

    private static int maxDifference(int[] a, int[] b) {
        int most = 0;
        for (int i = 0; i < 3; ++i) most = Math.max(most, Math.abs(a[i] - b[i]));
        return most;
    }

    private static String rgb(int[] c) { return "(" + c[0] + ", " + c[1] + ", " + c[2] + ")"; }

    // --- helpers --------------------------------------------------------------------------------

    // Frames at 60 a second, as a phone's display paces them; every one must keep the game going.
    private static void renderFrames(int count) {
        long next = System.nanoTime();
        boolean keepGoing = true;
        for (int i = 0; i < count; ++i) {
            long wait = next - System.nanoTime();
            if (wait > 0) {
                try {
                    Thread.sleep(wait / 1_000_000L, (int) (wait % 1_000_000L));
                } catch (InterruptedException e) {
                    Thread.currentThread().interrupt();
                    return;
                }
            }
            next += FRAME_NANOS;
            keepGoing &= renderer.nativeRender();
        }
        if (!keepGoing) Checks.check("the game did not ask to end", false, "");
    }

    private static Picture readFrame(String name) {
        int[] raw = NativeTestSupport.readFrame();
        if (raw == null) return null;
        Picture picture = new Picture(raw);
        if (dumpFolder != null) dump(picture, new File(dumpFolder, "jvm-" + name + ".png"));
        return picture;
    }

    private static void dump(Picture picture, File file) {
        BufferedImage image = new BufferedImage(picture.width, picture.height, BufferedImage.TYPE_INT_RGB);
        image.setRGB(0, 0, picture.width, picture.height, picture.argb, 0, picture.width);
        try {
            ImageIO.write(image, "png", file);
        } catch (IOException e) {
            System.out.println("could not write " + file + ": " + e);
        }
    }

    private static List<String> takeHostCalls() {
        List<String> calls = TopActivity.takeCalls();
        hostCalls.addAll(calls);
        return calls;
    }

    // The library's warnings and errors, also kept for the end of the run.
    private static String takeLog() {
        String text = NativeTestSupport.takeLog();
        log.append(text);
        return text;
    }

    private static String fieldText(String field) {
        int value = NativeTestSupport.gamePlayField(field);
        return value == Integer.MIN_VALUE ? "no gameplay scene runs" : field + " " + value;
    }
}
