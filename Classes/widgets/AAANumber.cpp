#include "widgets/AAANumber.h"

#include <algorithm>
#include <cstdio>

#include "engine/director.h"
#include "engine/node_description.h"
#include "engine/scheduler.h"
#include "engine/sprite_frame_cache.h"

using engine::Vec2;

std::vector<int> getIntArray(int number) {
    std::vector<int> digits;
    if (number < 0) return digits;
    if (number == 0) return {0};
    while (number > 0) {
        digits.push_back(number % 10);
        number /= 10;
    }
    return std::vector<int>(digits.rbegin(), digits.rend());
}

// --- cells ---

std::string AAANumberSingle::frameName(int digit) const {
    char name[32];
    std::snprintf(name, sizeof name, digitFormat(), digit);
    return name;
}

bool AAANumberSingle::initWithDigit(int digit, int spacing) {
    if (!engine::Sprite::init()) return false;
    spacing_ = spacing;
    digit_ = digit;
    digitSprite_ = engine::Sprite::createWithSpriteFrameName(frameName(digit));
    if (!digitSprite_) return false;
    digitSprite_->setAnchorPoint(Vec2(0, 0));
    digitSprite_->setPosition(0, 0);
    addChild(digitSprite_);
    return true;
}

void AAANumberSingle::setNumber(int digit) {
    if (static_cast<unsigned>(digit) > 9u || digit == digit_) return;
    engine::SpriteFrame* frame =
        engine::SpriteFrameCache::getInstance().getSpriteFrameByName(frameName(digit));
    if (!frame) return;
    digit_ = digit;
    digitSprite_->setDisplayFrame(frame);
}

namespace {
template <class T>
T* makeCellOf(int digit, int spacing) {
    auto* cell = new T();
    if (cell->initWithDigit(digit, spacing)) {
        cell->autorelease();
        return cell;
    }
    delete cell;
    return nullptr;
}
}  // namespace

AAANumberSingle3* AAANumberSingle3::create(int digit, int spacing) {
    return makeCellOf<AAANumberSingle3>(digit, spacing);
}
AAANumberSingle4* AAANumberSingle4::create(int digit, int spacing) {
    return makeCellOf<AAANumberSingle4>(digit, spacing);
}
AAANumberSingle5* AAANumberSingle5::create(int digit, int spacing) {
    return makeCellOf<AAANumberSingle5>(digit, spacing);
}

// --- displays ---

void AAANumberDisplay::describe(engine::NodeDescription& out) const {
    Node::describe(out);
    out.fieldInt("shown", shownNumber_);
}

void AAANumberDisplay::placeCell(AAANumberSingle* cell, int index) {
    cell->setAnchorPoint(Vec2(0, 0));
    cell->setPosition(static_cast<float>(index * spacing_), 0);
    addChild(cell);
}

bool AAANumberDisplay::initWithNumber(int number, int spacing) {
    if (!Node::init()) return false;
    spacing_ = spacing;
    shownNumber_ = targetNumber_ = number;
    const std::vector<int> d = getIntArray(number);
    for (std::size_t i = 0; i < d.size(); ++i) {
        AAANumberSingle* cell = makeCell(d[i]);
        if (!cell) return false;
        placeCell(cell, static_cast<int>(i));
        digits_.emplace_back(cell);
    }
    digitCount_ = static_cast<int>(digits_.size());
    return true;
}

void AAANumberDisplay::setNumber(int number) {
    targetNumber_ = shownNumber_ = number;
    const std::vector<int> d = getIntArray(number);
    const int n = static_cast<int>(d.size());
    for (int i = digitCount_; i < n; ++i) {
        AAANumberSingle* cell = makeCell(d[static_cast<std::size_t>(i)]);
        if (!cell) break;
        placeCell(cell, i);
        digits_.insert(digits_.begin() + i, engine::Retained<AAANumberSingle>(cell));
    }
    while (static_cast<int>(digits_.size()) > n) {
        removeChild(digits_.back().get(), true);
        digits_.pop_back();
    }
    digitCount_ = static_cast<int>(digits_.size());
    for (int j = 0; j < digitCount_; ++j) {
        digits_[static_cast<std::size_t>(j)]->setNumber(j < n ? d[static_cast<std::size_t>(j)] : 0);
    }
}

void AAANumberDisplay::setNumberWithAnimation(int number) {
    targetNumber_ = number;
    // On the scheduler directly, so a display that left the scene still finishes its count.
    engine::Director::getInstance()->getScheduler()->schedule(this, &AAANumberDisplay::numberUpdate,
                                                              1.0f / 60.0f);
}

void AAANumberDisplay::numberUpdate(float) {
    if (shownNumber_ < targetNumber_) {
        // Two a tick, but never past the target: an odd distance ends on the target itself.
        const int target = targetNumber_;
        setNumber(std::min(shownNumber_ + 2, target));
        targetNumber_ = target;
    } else if (shownNumber_ > targetNumber_) {
        setNumber(targetNumber_);
        engine::Director::getInstance()->getScheduler()->unschedule(
            this, &AAANumberDisplay::numberUpdate);
    } else {
        engine::Director::getInstance()->getScheduler()->unschedule(
            this, &AAANumberDisplay::numberUpdate);
    }
}

namespace {
template <class T>
T* makeDisplay(int number, int spacing) {
    auto* display = new T();
    if (display->initWithNumber(number, spacing)) {
        display->autorelease();
        return display;
    }
    delete display;
    return nullptr;
}
}  // namespace

AAANumber3* AAANumber3::create(int number, int spacing) {
    return makeDisplay<AAANumber3>(number, spacing);
}
AAANumber4* AAANumber4::create(int number, int spacing) {
    return makeDisplay<AAANumber4>(number, spacing);
}
AAANumber5* AAANumber5::create(int number, int spacing) {
    return makeDisplay<AAANumber5>(number, spacing);
}
