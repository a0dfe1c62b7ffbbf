package com.kestrelplay.juicestormgame;

import java.io.ByteArrayOutputStream;
import java.nio.charset.StandardCharsets;
import java.util.ArrayList;
import java.util.Arrays;
import java.util.Base64;
import java.util.HashMap;
import java.util.List;
import java.util.Map;
import java.util.Random;
import java.util.concurrent.CountDownLatch;
import java.util.concurrent.atomic.AtomicInteger;

/**
 * Loads libjuicestorm.so into this JVM and checks what the host sees: the load entry point, the
 * identifier export (also from many threads at once), the game's requests arriving with their
 * strings intact, and the silent no-op when the host class lacks a method.
 *
 * Usage: java -Xcheck:jni -cp CLASSES com.kestrelplay.juicestormgame.JvmHostTest LIBRARY
 */
public final class JvmHostTest {
    private static final String NO_SUCH_ID = "ERROR:OOPS!empty";
    private static final int[] LISTED_IDS = {
        65556, 65557, 65558, 65559, 65560, 65561, 65562, 65572, 65573, 65577};
    // Deciphered lengths follow from the table's Base64 lengths (4 characters hold 3 bytes).
    private static final int[][] CIPHER_BASE64_LENGTHS = {
        {65556, 52}, {65557, 40}, {65562, 120}, {65572, 32}, {65573, 56}, {65577, 16}};


    private JvmHostTest() {}

    public static void main(String[] args) {
        if (args.length != 1) {
            System.err.println("usage: JvmHostTest /path/to/libjuicestorm.so");
            System.exit(2);
        }
        System.load(args[0]);

        Checks.section("load", JvmHostTest::loadChecks);
        Checks.section("identifier export", JvmHostTest::identifierChecks);
        Checks.section("identifier export from many threads", JvmHostTest::concurrentIdentifierChecks);
        Checks.section("bridge requests", JvmHostTest::bridgeChecks);
        Checks.section("request strings", JvmHostTest::stringChecks);
        Checks.section("silent no-op", JvmHostTest::missingMethodChecks);

        Checks.finish();
    }

    // --- checks ---------------------------------------------------------------------------------

    private static void loadChecks() {
        Checks.check("JNI_OnLoad ran once", NativeTestSupport.onLoadCount() == 1,
              "count " + NativeTestSupport.onLoadCount());
        Checks.check("JNI_OnLoad returned JNI 1.4", NativeTestSupport.onLoadResult() == 0x00010004,
              "returned 0x" + Integer.toHexString(NativeTestSupport.onLoadResult()));
        Checks.check("the engine holds this VM", NativeTestSupport.engineHasThisVM(), "");
        Checks.check("requests go through JNI", NativeTestSupport.usesJniHostCalls(), "");
    }

    private static void identifierChecks() {
        Checks.check("65561 is the store identifier", "play".equals(TopActivity.nativeGetID(65561)),
              show(TopActivity.nativeGetID(65561)));
        int[] unlisted = {65555, 65563, 65564, 65571, 65574, 65576, 65578, 0, -1, 1,
                          Integer.MIN_VALUE, Integer.MAX_VALUE};
        for (int id : unlisted) {
            Checks.check("id " + id + " is not listed", NO_SUCH_ID.equals(TopActivity.nativeGetID(id)),
                  show(TopActivity.nativeGetID(id)));
        }
        String word = TopActivity.nativeGetID(65558);
        Checks.check("65558 is a 12-letter word", word != null && word.matches("[a-z]{12}"), show(word));
        for (int id : new int[] {65559, 65560}) {
            String address = TopActivity.nativeGetID(id);
            Checks.check("id " + id + " is a web address",
                  address != null && address.matches("https?://[A-Za-z0-9.-]+(/\\S*)?"),
                  show(address));
        }
        for (int[] entry : CIPHER_BASE64_LENGTHS) {
            int id = entry[0];
            String value = TopActivity.nativeGetID(id);
            String cipher = NativeTestSupport.cipherEntry(id);
            Checks.check("id " + id + " has an enciphered table value",
                  cipher != null && cipher.length() == 1 + entry[1], show(cipher));
            if (cipher == null || value == null) continue;
            char key = cipher.charAt(0);
            String base64 = cipher.substring(1);
            int decoded = Base64.getDecoder().decode(base64).length;
            Checks.check("id " + id + " deciphers to " + decoded + " printable characters",
                  value.length() == decoded && value.matches("[\\x21-\\x7e]*"), show(value));
            // Enciphering the answer again with the same key must give the table's text back.
            Checks.check("id " + id + " enciphers back to its table value",
                  base64.equals(encipher(value, key)), show(value));
        }
    }

    private static void concurrentIdentifierChecks() throws InterruptedException {
        Map<Integer, String> expected = new HashMap<>();
        for (int id = 65550; id <= 65580; ++id) expected.put(id, TopActivity.nativeGetID(id));
        final int threads = 8;
        final int rounds = 400;
        CountDownLatch start = new CountDownLatch(1);
        AtomicInteger mismatches = new AtomicInteger();
        AtomicInteger calls = new AtomicInteger();
        List<Thread> workers = new ArrayList<>();
        for (int t = 0; t < threads; ++t) {
            Thread worker = new Thread(() -> {
                try {
                    start.await();
                } catch (InterruptedException e) {
                    return;
                }
                for (int r = 0; r < rounds; ++r) {
                    for (Map.Entry<Integer, String> e : expected.entrySet()) {
                        calls.incrementAndGet();
                        if (!e.getValue().equals(TopActivity.nativeGetID(e.getKey())))
                            mismatches.incrementAndGet();
                    }
                }
            });
            workers.add(worker);
            worker.start();
        }
        start.countDown();
        for (Thread worker : workers) worker.join();
        Checks.check(threads + " threads get the same identifiers", mismatches.get() == 0,
              mismatches.get() + " of " + calls.get() + " calls differed");
        Checks.check("every threaded call ran", calls.get() == threads * rounds * expected.size(),
              calls.get() + " calls");
    }

    private static void bridgeChecks() {
        TopActivity.takeCalls();
        NativeTestSupport.startBanner();
        NativeTestSupport.showBanner();
        NativeTestSupport.hideBanner();
        NativeTestSupport.showOfferWall();
        NativeTestSupport.showMoreGames(utf8("com.kestrelplay.bubblereef"));
        List<String> calls = TopActivity.takeCalls();
        Checks.check("the five requests arrive in order",
              calls.equals(Arrays.asList("CPP_startBanner", "CPP_showBanner", "CPP_hideBanner",
                                         "CPP_showOfferWall",
                                         "CPP_showMoreGames(com.kestrelplay.bubblereef)")),
              calls.toString());

        NativeTestSupport.showMoreGamesFromNativeThread(utf8("com.kestrelplay.näher"));
        calls = TopActivity.takeCalls();
        Checks.check("a request from a native thread arrives",
              calls.equals(Arrays.asList("CPP_showMoreGames(com.kestrelplay.näher)")),
              show(calls.toString()));

        // A host method that throws must not reach the game, and the next request still works.
        TopActivity.throwOnNextCall();
        NativeTestSupport.showOfferWall();
        NativeTestSupport.showBanner();
        calls = TopActivity.takeCalls();
        Checks.check("a throwing host method is survived",
              calls.equals(Arrays.asList("CPP_showOfferWall", "CPP_showBanner")),
              calls.toString());
    }

    private static void stringChecks() {
        Object[][] cases = {
            {"non-ASCII package id", utf8("com.kestrelplay.fruchtsäfte.日本"),
             "com.kestrelplay.fruchtsäfte.日本"},
            {"embedded zero", utf8("com.a\u0000b"), "com.a\u0000b"},
            {"supplementary character", utf8("com.x\uD83D\uDE00y"), "com.x\uD83D\uDE00y"},
            {"empty", new byte[0], ""},
            {"stray byte", bytes('a', 0xFF, 'b'), "a\uFFFDb"},
            {"lone continuation bytes", bytes(0x80, 0xBF), "\uFFFD\uFFFD"},
            {"cut-off sequence at the end", bytes('a', 0xE6, 0x97), "a\uFFFD"},
            {"cut-off sequence in the middle", bytes(0xF0, 0x9F, 0x98, 'z'), "\uFFFDz"},
            {"over-long form of '/'", bytes(0xC0, 0xAF), "\uFFFD\uFFFD"},
            {"over-long three-byte form", bytes(0xE0, 0x80, 0xAF), "\uFFFD\uFFFD\uFFFD"},
            {"encoded surrogate", bytes(0xED, 0xA0, 0x80), "\uFFFD\uFFFD\uFFFD"},
            {"above U+10FFFF", bytes(0xF4, 0x90, 0x80, 0x80), "\uFFFD\uFFFD\uFFFD\uFFFD"},
            {"highest character", bytes(0xF4, 0x8F, 0xBF, 0xBF), "\uDBFF\uDFFF"},
        };
        for (Object[] c : cases) {
            String got = moreGamesArgument((byte[]) c[1]);
            Checks.check("showMoreGames: " + c[0], c[2].equals(got),
                  "got " + show(got) + ", want " + show((String) c[2]));
        }

        StringBuilder longText = new StringBuilder();
        while (longText.length() < 300000) longText.append("com.ä日\uD83D\uDE00\u0000x.");
        String want = longText.toString();
        Checks.check("showMoreGames: over-long string", want.equals(moreGamesArgument(utf8(want))),
              "a string of " + want.length() + " characters came back different");

        // Random bytes, checked against a decoder written from Unicode's table of well-formed
        // sequences. (The JDK's own decoder is no reference: it treats a cut-off encoded
        // surrogate such as ED BD as one ill-formed part where Unicode's practice makes two.)
        Random random = new Random(20240601);
        int differences = 0;
        String firstDifference = "";
        for (int i = 0; i < 3000; ++i) {
            byte[] raw = new byte[random.nextInt(24)];
            for (int b = 0; b < raw.length; ++b) {
                // Mostly bytes that start or continue sequences, so that ill-formed input is common.
                int pick = random.nextInt(10);
                raw[b] = (byte) (pick < 3 ? 'a' + random.nextInt(26)
                                          : pick < 6 ? 0x80 + random.nextInt(64)
                                                     : 0xC0 + random.nextInt(64));
            }
            String got = moreGamesArgument(raw);
            String expect = referenceDecode(raw);
            if (!expect.equals(got)) {
                if (differences++ == 0)
                    firstDifference = hex(raw) + ": got " + show(got) + ", want " + show(expect);
            }
        }
        Checks.check("showMoreGames: random bytes, one U+FFFD per maximal ill-formed part",
              differences == 0, differences + " differed, first " + firstDifference);
    }

    // Unicode's well-formed UTF-8 byte sequences: for each lead byte range, the ranges of the
    // bytes that follow it.
    private static final int[][] WELL_FORMED = {
        {0x00, 0x7F},
        {0xC2, 0xDF, 0x80, 0xBF},
        {0xE0, 0xE0, 0xA0, 0xBF, 0x80, 0xBF},
        {0xE1, 0xEC, 0x80, 0xBF, 0x80, 0xBF},
        {0xED, 0xED, 0x80, 0x9F, 0x80, 0xBF},
        {0xEE, 0xEF, 0x80, 0xBF, 0x80, 0xBF},
        {0xF0, 0xF0, 0x90, 0xBF, 0x80, 0xBF, 0x80, 0xBF},
        {0xF1, 0xF3, 0x80, 0xBF, 0x80, 0xBF, 0x80, 0xBF},
        {0xF4, 0xF4, 0x80, 0x8F, 0x80, 0xBF, 0x80, 0xBF},
    };

    private static String referenceDecode(byte[] raw) {
        StringBuilder out = new StringBuilder();
        int i = 0;
        while (i < raw.length) {
            int matched = 0;
            int length = 1;
            for (int[] row : WELL_FORMED) {
                length = row.length / 2;
                matched = 0;
                while (matched < length && i + matched < raw.length
                       && (raw[i + matched] & 0xFF) >= row[2 * matched]
                       && (raw[i + matched] & 0xFF) <= row[2 * matched + 1])
                    ++matched;
                if (matched > 0) break;
            }
            if (matched > 0 && matched == length) {
                String one = new String(raw, i, matched, StandardCharsets.UTF_8);
                out.append(one);
                i += matched;
            } else {
                out.append('\uFFFD');
                i += Math.max(1, matched);
            }
        }
        return out.toString();
    }

    private static void missingMethodChecks() {
        TopActivity.takeCalls();
        PartialActivity.takeCalls();
        NativeTestSupport.setHostClass("com/kestrelplay/juicestormgame/PartialActivity");
        makeEveryRequest();
        List<String> partial = PartialActivity.takeCalls();
        Checks.check("only the method the class has is called",
              partial.equals(Arrays.asList("CPP_showBanner")), partial.toString());

        NativeTestSupport.setHostClass("com/kestrelplay/juicestormgame/NoSuchActivity");
        makeEveryRequest();

        NativeTestSupport.setHostClass(null);
        Checks.check("nothing reached TopActivity meanwhile", TopActivity.takeCalls().isEmpty(), "");
        NativeTestSupport.showBanner();
        Checks.check("requests reach TopActivity again",
              TopActivity.takeCalls().equals(Arrays.asList("CPP_showBanner")), "");
    }

    // --- helpers --------------------------------------------------------------------------------

    private static void makeEveryRequest() {
        NativeTestSupport.startBanner();
        NativeTestSupport.showBanner();
        NativeTestSupport.hideBanner();
        NativeTestSupport.showOfferWall();
        NativeTestSupport.showMoreGames(utf8("com.kestrelplay.skyferry"));
        NativeTestSupport.showMoreGamesFromNativeThread(utf8("com.kestrelplay.skyferry"));
    }

    private static String moreGamesArgument(byte[] raw) {
        TopActivity.takeCalls();
        NativeTestSupport.showMoreGames(raw);
        List<String> calls = TopActivity.takeCalls();
        if (calls.size() != 1 || !calls.get(0).startsWith("CPP_showMoreGames(")) return null;
        return TopActivity.argumentOf(calls.get(0));
    }

    private static String encipher(String plain, char key) {
        byte[] raw = plain.getBytes(StandardCharsets.UTF_8);
        for (int i = 0; i < raw.length; ++i) raw[i] = (byte) (raw[i] ^ ((key + i) % 255));
        return Base64.getEncoder().encodeToString(raw);
    }

    private static byte[] utf8(String text) {
        // String.getBytes would turn the embedded zero into 0x00 too, which is what we want.
        return text.getBytes(StandardCharsets.UTF_8);
    }

    private static byte[] bytes(int... values) {
        ByteArrayOutputStream out = new ByteArrayOutputStream();
        for (int v : values) out.write(v);
        return out.toByteArray();
    }

    private static String hex(byte[] raw) {
        StringBuilder s = new StringBuilder();
        for (byte b : raw) s.append(String.format("%02x", b & 0xFF));
        return s.toString();
    }

    private static String show(String text) {
        if (text == null) return "null";
        StringBuilder s = new StringBuilder("\"");
        int shown = 0;
        for (char c : text.toCharArray()) {
            if (shown++ == 80) {
                s.append("...(").append(text.length()).append(" chars)");
                break;
            }
            if (c >= 0x20 && c < 0x7F) s.append(c);
            else s.append(String.format("\\u%04X", (int) c));
        }
        return s.append('"').toString();
    }
}
