#include "page_state.h"

#include <emscripten.h>

#include <cmath>
#include <cstdio>
#include <string>

#include "engine/director.h"
#include "engine/key_value_store.h"
#include "engine/layer.h"
#include "engine/menu.h"
#include "engine_web/web_page.h"
#include "gameplay/ControlLayer.h"
#include "gameplay/RunningLevel.h"
#include "gameplay/SpriteFruit.h"
#include "services/AAAUserDefaultManager.h"

namespace webhost {
namespace {

// Borrowed, never deleted here: the page must outlive every later snapshot, or be replaced by null
// first.
const engine::web::Page* gPage = nullptr;

// Bytes from 0x80 up pass through unchanged, so UTF-8 text stays intact. The unsigned cast matters
// where char is signed: such bytes would be negative and count as control characters.
std::string quoted(const std::string& text) {
    std::string out = "\"";
    for (const char c : text) {
        if (c == '"' || c == '\\') {
            out += '\\';
            out += c;
        } else if (static_cast<unsigned char>(c) < 0x20) {
            char escape[8];
            std::snprintf(escape, sizeof escape, "\\u%04x", static_cast<unsigned char>(c));
            out += escape;
        } else {
            out += c;
        }
    }
    return out + "\"";
}

// JSON has no NaN or infinity, so those become null; 640 becomes 640.00.
std::string number(double value) {
    if (!std::isfinite(value)) return "null";
    char text[32];
    std::snprintf(text, sizeof text, "%.2f", value);
    return text;
}

const char* boolean(bool value) {
    return value ? "true" : "false";
}

// Whether the node and every parent up to the scene show.
bool shown(const engine::Node* node) {
    for (; node; node = node->getParent()) {
        if (!node->isVisible()) return false;
    }
    return true;
}

// The centre of every shown menu item, in design units: where a tap presses it.
void collectButtons(const engine::Node& node, std::string& out) {
    if (dynamic_cast<const engine::MenuItem*>(&node) && shown(&node)) {
        const engine::Size size = node.getContentSize();
        // Half the size is a point in the item's own space: a 100x40 item gives (50, 20) before
        // the conversion applies its position.
        const engine::Vec2 centre =
            node.convertToWorldSpace(engine::Vec2(size.width / 2, size.height / 2));
        // The caller starts the text with "[", so a length above 1 means an entry is already
        // there.
        if (out.size() > 1) out += ',';
        // The screen part a button belongs to: its first parent that is not menu machinery.
        const engine::Node* owner = node.getParent();
        while (owner && (dynamic_cast<const engine::Menu*>(owner) ||
                         dynamic_cast<const engine::MenuItem*>(owner)))
            owner = owner->getParent();
        out += "[" + number(centre.x) + "," + number(centre.y) + "," +
               quoted(owner ? owner->typeName() : "") + "]";
    }
    // Children are visited even under a hidden node; each item checks its own parents.
    for (const engine::Node* child : node.getChildren())
        collectButtons(*child, out);
}

}  // namespace

void setPage(const engine::web::Page* page) {
    gPage = page;
}

}  // namespace webhost

extern "C" EMSCRIPTEN_KEEPALIVE const char* juicestorm_state() {
    using namespace webhost;
    static std::string out;
    engine::Director* director = engine::Director::getInstance();
    engine::Scene* scene = director->getRunningScene();
    out = "{\"frames\":" + std::to_string(gPage ? gPage->framesDrawn() : 0);
    const engine::Size view = gPage ? gPage->viewSize() : engine::Size();
    out += ",\"view\":[" + number(view.width) + "," + number(view.height) + "]";
    std::string screen;
    if (scene && !scene->getChildren().empty()) screen = scene->getChildren().front()->typeName();
    out += ",\"scene\":" + quoted(screen);
    out += std::string(",\"paused\":") + boolean(director->isPaused());
    out += ",\"level\":";
    if (const std::optional<RunningLevel> game = viewRunningLevel(scene)) {
        out += "{\"level\":" + std::to_string(game->level) +
               ",\"theme\":" + std::to_string(game->theme) +
               ",\"score\":" + std::to_string(game->score) +
               ",\"timeLeft\":" + std::to_string(game->timeLeft) +
               ",\"gameState\":" + std::to_string(game->gameState);
        out += std::string(",\"pauseMenu\":") + boolean(game->pauseMenu);
        out += ",\"fruits\":[";
        bool first = true;
        for (const SpriteFruit* fruit : game->fruits) {
            const engine::Vec2 at =
                fruit->getParent() ? fruit->getParent()->convertToWorldSpace(fruit->getPosition())
                                   : fruit->getPosition();
            if (!first) out += ',';
            first = false;
            out += "[" + number(at.x) + "," + number(at.y) + "," +
                   std::to_string(fruit->getFruitType()) + "]";
        }
        out += "]}";
    } else {
        out += "null";
    }
    std::string buttons = "[";
    if (scene) collectButtons(*scene, buttons);
    out += ",\"buttons\":" + buttons + "]";
    AAAUserDefaultManager* settings = AAAUserDefaultManager::sharedAAAUserDefaultManager();
    out += std::string(",\"soundEnabled\":") + boolean(settings->soundEnabled);
    out += std::string(",\"musicEnabled\":") + boolean(settings->musicEnabled);
    out += ",\"unlockedLevel\":" + std::to_string(settings->unlockedLevel);
    out += ",\"store\":{";
    bool first = true;
    for (const auto& entry : engine::UserDefault::getInstance().values()) {
        if (!first) out += ',';
        first = false;
        out += quoted(entry.first) + ":" + std::to_string(entry.second.value);
    }
    out += "}}";
    return out.c_str();
}
