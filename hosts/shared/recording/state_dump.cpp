#include "state_dump.h"

#include <algorithm>
#include <cmath>

#include "engine/director.h"
#include "engine/host/audio_recorder.h"
#include "engine/host_calls.h"
#include "engine/key_value_store.h"
#include "engine/layer.h"
#include "engine/node_description.h"
#include "gameplay/RunningLevel.h"
#include "gameplay/SpriteFruit.h"

namespace recording {
namespace {

using json = nlohmann::ordered_json;

json pointJson(const engine::Vec2& p) {
    return json::array({p.x, p.y});
}

class JsonDescription : public engine::NodeDescription {
public:
    explicit JsonDescription(json& out) : out_(out) {}
    void fieldInt(const char* name, int64_t value) override { out_[name] = value; }
    void fieldFloat(const char* name, double value) override { out_[name] = value; }
    void fieldBool(const char* name, bool value) override { out_[name] = value; }
    void fieldString(const char* name, const std::string& value) override { out_[name] = value; }
    void fieldPoint(const char* name, const engine::Vec2& value) override {
        // A uniform scale reads as one number.
        if (std::string(name) == "scale" && value.x == value.y) {
            out_[name] = value.x;
            return;
        }
        out_[name] = pointJson(value);
    }

private:
    json& out_;
};

}  // namespace

LayerGamePlay* runningGameplay() {
    return findRunningLevel(engine::Director::getInstance()->getCurrentScene());
}

json describeTree(const engine::Node& node) {
    json out = json::object();
    JsonDescription description(out);
    node.describe(description);
    json children = json::array();
    for (const engine::Node* child : node.getChildren())
        children.push_back(describeTree(*child));
    out["children"] = std::move(children);
    return out;
}

GameView viewGame() {
    GameView view;
    engine::Director* director = engine::Director::getInstance();
    engine::Scene* scene = director->getCurrentScene();
    if (scene && !scene->getChildren().empty())
        view.scene = scene->getChildren().front()->typeName();
    view.paused = director->isPaused();
    if (const std::optional<RunningLevel> game = viewRunningLevel(scene)) {
        view.inLevel = true;
        view.pauseMenu = game->pauseMenu;
        view.score = game->score;
        view.stars = game->stars;
        view.timeLeft = game->timeLeft;
        view.gameState = game->gameState;
        view.targetScore = game->targetScore;
        view.level = game->level;
        view.theme = game->theme;
        view.swipeCuts = game->swipeCuts;
        view.pendingCombo = game->pendingCombo;
        view.waveSize = game->waveSize;
        view.fruits.reserve(game->fruits.size());
        for (const SpriteFruit* f : game->fruits) {
            const engine::Vec2 p = f->getPosition();
            const engine::Size size = f->getContentSize();
            const float scale = f->getScale();
            view.fruits.push_back(SeenObject{f->getFruitType(), p.x, p.y, -size.width / 2,
                                             -size.height / 2, size.width * (scale - 0.5f),
                                             size.height * (scale - 0.5f)});
        }
        if (const engine::Node* item = game->pauseButton) {
            const engine::Rect r = item->getBoundingBox();
            const engine::Vec2 a = item->getParent()->convertToWorldSpace(r.origin);
            const engine::Vec2 b =
                item->getParent()->convertToWorldSpace(engine::Vec2(r.maxX(), r.maxY()));
            view.buttons.push_back(Box{std::min(a.x, b.x), std::min(a.y, b.y), std::max(a.x, b.x),
                                       std::max(a.y, b.y)});
        }
    }
    return view;
}

json screenState() {
    engine::Scene* scene = engine::Director::getInstance()->getCurrentScene();
    const GameView view = viewGame();
    json dump = json::object();
    dump["scene"] = view.scene;
    dump["paused"] = view.paused;
    dump["tree"] = scene ? describeTree(*scene) : json(nullptr);

    if (view.inLevel) {
        json g = json::object();
        g["score"] = view.score;
        g["stars"] = view.stars;
        g["timeLeft"] = view.timeLeft;
        g["gameState"] = view.gameState;
        g["targetScore"] = view.targetScore;
        g["level"] = view.level;
        g["theme"] = view.theme;
        g["swipeCuts"] = view.swipeCuts;
        g["pendingCombo"] = view.pendingCombo;
        g["waveSize"] = view.waveSize;
        json fruits = json::array();
        for (const SeenObject& f : view.fruits)
            fruits.push_back(json{{"type", f.type}, {"pos", json::array({f.x, f.y})}});
        g["fruits"] = std::move(fruits);
        dump["game"] = std::move(g);
    }

    dump["store"] = storeJson(engine::UserDefault::getInstance().values());
    return dump;
}

json storeJson(const std::map<std::string, engine::StoredValue>& store) {
    json out = json::object();
    // The keys come sorted and unique from the map: appended as they are, with no lookup.
    auto& entries = static_cast<json::object_t::Container&>(out.get_ref<json::object_t&>());
    entries.reserve(store.size());
    for (const auto& kv : store) {
        if (kv.second.kind == engine::StoredValue::Kind::Bool) {
            entries.emplace_back(kv.first, json(kv.second.value != 0));
        } else {
            entries.emplace_back(kv.first, json(kv.second.value));
        }
    }
    return out;
}

json makeDump(double t, uint64_t frame, engine::RecordingAudio& audio) {
    json state = screenState();
    json dump = json::object();
    dump["t"] = t;
    dump["frame"] = frame;
    for (const char* key : {"scene", "paused", "tree", "game"}) {
        if (state.contains(key)) dump[key] = std::move(state[key]);
    }

    json sounds = json::array();
    for (const auto& e : audio.takeEvents()) {
        json s{{"op", e.op}};
        if (!e.file.empty()) s["file"] = e.file;
        if (e.op == "effect" || e.op == "stopEffect") s["id"] = e.id;
        if (e.op == "music") s["loop"] = e.loop;
        // A varied replay or a second copy in one frame; to four places, as a listener could tell.
        if (e.op == "effect" && e.gain != 1.0f) s["gain"] = std::round(e.gain * 1e4) / 1e4;
        sounds.push_back(std::move(s));
    }
    dump["audio"] = std::move(sounds);

    json host = json::array();
    for (const auto& r : engine::nativeHostStandIn().takeRequests()) {
        json h{{"method", r.method}};
        if (r.hasArgument) h["arg"] = r.argument;
        host.push_back(std::move(h));
    }
    dump["host"] = std::move(host);
    dump["store"] = std::move(state["store"]);
    return dump;
}

}  // namespace recording
