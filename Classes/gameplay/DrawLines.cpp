#include "gameplay/DrawLines.h"

#include "engine/node_description.h"

DrawLines* DrawLines::create() {
    return engine::createObject<DrawLines>();
}

bool DrawLines::init() {
    spark = engine::ParticleSystem::create("firestar.plist");
    if (spark) {
        addChild(spark, 10);
        spark->setVisible(false);
    }
    currentPoint = previousPoint = engine::Vec2(0, 0);
    return true;
}

void DrawLines::describe(engine::NodeDescription& out) const {
    LayerColor::describe(out);
    out.fieldBool("touching", touching);
    out.fieldPoint("current", currentPoint);
    out.fieldPoint("previous", previousPoint);
}

void DrawLines::onTouchesBegan(const std::vector<engine::Touch*>& touches, engine::Event*) {
    if (touches.empty()) return;
    const engine::Vec2 p = touches.front()->getLocation();
    currentPoint = previousPoint = p;
    touching = true;
    if (spark) {
        // Hidden until this touch moves, so a tap never shows the spark of an earlier stroke.
        spark->setVisible(false);
        spark->resetSystem();
        spark->setPosition(p);
    }
}

void DrawLines::onTouchesMoved(const std::vector<engine::Touch*>& touches, engine::Event*) {
    if (touches.empty()) return;
    engine::Touch* t = touches.front();
    currentPoint = t->getLocation();
    previousPoint = t->getPreviousLocation();
    touching = true;
    if (spark) {
        spark->setVisible(true);
        spark->setPosition(currentPoint);
    }
}

void DrawLines::onTouchesEnded(const std::vector<engine::Touch*>& touches, engine::Event*) {
    if (touches.empty()) return;
    touching = false;
    previousPoint = touches.front()->getLocation();
    if (spark) spark->stopSystem();
}

void DrawLines::onTouchesCancelled(const std::vector<engine::Touch*>& touches,
                                   engine::Event* event) {
    onTouchesEnded(touches, event);
}
