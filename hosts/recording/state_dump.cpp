#include "state_dump.h"

#include "LayerGamePlay.h"
#include "SpriteFruit.h"
#include "engine/audio_recorder.h"
#include "engine/director.h"
#include "engine/host_calls.h"
#include "engine/key_value_store.h"
#include "engine/layer.h"
#include "engine/node_description.h"

namespace sim {
namespace {

using json = nlohmann::ordered_json;

json pointJson(const engine::Vec2& p) {
    return json::array({p.x, p.y});
}

// Receives a node's fields through callbacks and writes each under its name into an object it does
// not own, which must outlive it. A name reported twice keeps the last value.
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
            // The comparison is exact: (2, 2) is written as 2, while (2, 1) stays [2, 1]. Readers
            // of the dump must accept both forms.
            out_[name] = value.x;
            return;
        }
        out_[name] = pointJson(value);
    }

private:
    json& out_;
};

}  // namespace

// Looks at the scene's direct children only and takes the first match; a layer nested deeper is
// not found.
LayerGamePlay* runningGameplay() {
    engine::Scene* scene = engine::Director::getInstance()->getCurrentScene();
    if (!scene) return nullptr;
    for (engine::Node* child : scene->getChildren()) {
        if (auto* layer = dynamic_cast<LayerGamePlay*>(child)) return layer;
    }
    return nullptr;
}

// Writes the node's own fields, then its children depth first in their list order. A leaf still
// gets an empty "children" array, so the key is there for every node.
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

json makeDump(double t, uint64_t frame, engine::RecordingAudio& audio) {
    engine::Director* director = engine::Director::getInstance();
    json dump = json::object();
    dump["t"] = t;
    dump["frame"] = frame;
    engine::Scene* scene = director->getCurrentScene();
    std::string screen;
    if (scene && !scene->getChildren().empty()) screen = scene->getChildren().front()->typeName();
    dump["scene"] = screen;
    dump["paused"] = director->isPaused();
    dump["tree"] = scene ? describeTree(*scene) : json(nullptr);

    if (LayerGamePlay* game = runningGameplay()) {
        json g = json::object();
        g["score"] = game->score;
        g["stars"] = game->stars;
        g["timeLeft"] = game->timeLeft;
        g["gameState"] = game->gameState;
        g["targetScore"] = game->targetScore;
        g["level"] = game->level;
        g["theme"] = game->theme;
        g["swipeCuts"] = game->swipeCuts;
        g["pendingCombo"] = game->pendingCombo;
        g["waveSize"] = game->waveSize;
        json fruits = json::array();
        for (const auto& f : game->fruits) {
            fruits.push_back(
                json{{"type", f->getFruitType()}, {"pos", pointJson(f->getPosition())}});
        }
        g["fruits"] = std::move(fruits);
        dump["game"] = std::move(g);
    }

    json sounds = json::array();
    for (const auto& e : audio.takeEvents()) {
        json s{{"op", e.op}};
        if (!e.file.empty()) s["file"] = e.file;
        if (e.op == "effect" || e.op == "stopEffect") s["id"] = e.id;
        if (e.op == "music") s["loop"] = e.loop;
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

    json store = json::object();
    for (const auto& kv : engine::UserDefault::getInstance().values()) {
        if (kv.second.kind == engine::StoredValue::Kind::Bool) {
            store[kv.first] = kv.second.value != 0;
        } else {
            store[kv.first] = kv.second.value;
        }
    }
    dump["store"] = std::move(store);
    return dump;
}

}  // namespace sim
