// The game's requests to the host activity (banner, offer wall, store pages) and the identifier
// strings the host asks the game for. Every request returns at once; a host that lacks one of the
// methods simply does not react.
#pragma once

#include <cstdint>
#include <string>

class AAABridge {
public:
    // Host static methods "CPP_startBanner", "CPP_showBanner", "CPP_hideBanner",
    // "CPP_showOfferWall" (all "()V") and "CPP_showMoreGames" ("(Ljava/lang/String;)V").
    static void startBanner();
    static void showBanner();
    static void hideBanner();
    static void showOfferWall();
    // Opens the store page of the app with this package identifier.
    static void showMoreGames(const std::string& packageId);

    // The identifier string for `id` (65556 to 65577, as the build's table lists them), built on
    // each call from constant data, so any thread may ask. Ids the table does not list give
    // "ERROR:OOPS!empty". Where the table has an Amazon value and another, the store identifier
    // (id 65561) decides which one is returned.
    static std::string getID(int32_t id);
};
