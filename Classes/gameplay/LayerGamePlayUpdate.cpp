// Every frame: the trail shortens, the latest swipe step is tested against every launched object,
// cuts score and play their effects, finished objects leave. Touches feed the trails and award a
// pending combo when the finger pauses.
#include <algorithm>

#include "engine/random.h"
#include "gameplay/Blade.h"
#include "gameplay/DrawLines.h"
#include "gameplay/LayerGamePlay.h"
#include "gameplay/SliceGeometry.h"
#include "gameplay/SpriteFruit.h"
#include "services/GameSound.h"
#include "widgets/ProgressView.h"

using engine::Vec2;

void LayerGamePlay::update(float dt) {
    if (currentBlade && currentBlade->getPath()->count() > 3) {
        currentBlade->pop(static_cast<int>(dt * 60 * 1.1f + 0.5f));
    }

    // Objects cut this frame, in the order they were cut.
    std::vector<engine::Retained<SpriteFruit>> cut;
    if (drawLines && drawLines->isTouching()) {
        const segment swipe{drawLines->getCurrentPoint(), drawLines->getPreviousPoint()};
        // Indices: a cut effect may launch nothing, but keep the walk independent of the array.
        for (std::size_t i = 0; i < fruits.size(); ++i) {
            SpriteFruit* fruit = fruits[i].get();
            const engine::Rect box = getRect(fruit, fruit->getScale());
            const Vec2 lowerLeft = box.origin;
            const Vec2 upperRight(box.origin.x + box.size.width, box.origin.y + box.size.height);
            if (!segmentRectCollision(lowerLeft, upperRight, swipe)) continue;
            ++score;
            ++swipeCuts;
            if (swipeCuts >= 3) {
                pendingCombo = swipeCuts;
            } else if (swipeCuts == 1 && pendingCombo > 2) {
                pendingCombo = 0;  // a combo not awarded before a new run of cuts is lost
            }
            if (progressBar) {
                progressBar->setCurrentProgress(
                    static_cast<float>(static_cast<int>(score * 100.0 / targetScore)));
            }
            createDestorySprite(fruit, fruit->getPosition());
            cut.emplace_back(fruit);
        }
    }

    for (const auto& fruit : cut) {
        // The cut bomb stays on the layer, hidden and stopped by its own effect.
        if (fruit->getFruitType() != kFruitBomb) removeChild(fruit.get(), true);
        fruits.erase(std::remove(fruits.begin(), fruits.end(), fruit), fruits.end());
    }

    std::vector<engine::Retained<SpriteFruit>> finished;
    for (const auto& fruit : fruits) {
        if (fruit->getTag() == REMOVE_TAG) finished.push_back(fruit);
    }
    for (const auto& fruit : finished) {
        removeChild(fruit.get(), true);
        fruits.erase(std::remove(fruits.begin(), fruits.end(), fruit), fruits.end());
    }

    setStarNumber();
}

void LayerGamePlay::onTouchesBegan(const std::vector<engine::Touch*>& touches, engine::Event*) {
    swipeCuts = 0;
    playSound("sounds/opensword.mp3");
    for (engine::Touch* touch : touches) {
        const Vec2 p = touch->getLocation();
        swipeAnchor = swipePoint = p;
        for (const auto& blade : blades) {
            if (blade->getPath()->count() == 0) {
                currentBlade = blade.get();
                currentBlade->push(p);
                break;
            }
        }
    }
}

void LayerGamePlay::onTouchesMoved(const std::vector<engine::Touch*>& touches, engine::Event*) {
    for (engine::Touch* touch : touches) {
        const Vec2 p = touch->getLocation();
        swipePoint = p;
        if (swipeAnchor.distance(swipePoint) <= 5.0f) {
            // The finger has paused: the run of cuts ends and a pending combo is paid.
            swipeCuts = 0;
            if (pendingCombo > 2) {
                const int r = static_cast<int>(
                    static_cast<double>(engine::nextRandom()) / 2147483648.0 * 200 + 1.0);
                createComboN(
                    Vec2(visibleSize.width * 0.5f - 100 + r, visibleSize.height * 0.5f - 100 + r),
                    pendingCombo);
                score += pendingCombo;
                pendingCombo = 0;
            }
        }
        if (swipeAnchor.distanceSquared(swipePoint) > 25.0f) swipeAnchor = swipePoint;
        if (currentBlade) currentBlade->push(p);
    }
}

void LayerGamePlay::onTouchesEnded(const std::vector<engine::Touch*>&, engine::Event*) {
    if (currentBlade) currentBlade->dim(true);
}

void LayerGamePlay::onTouchesCancelled(const std::vector<engine::Touch*>& touches,
                                       engine::Event* event) {
    onTouchesEnded(touches, event);
}
