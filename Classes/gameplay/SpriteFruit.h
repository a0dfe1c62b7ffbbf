// Everything launched across the play area that can be cut: the fifteen fruit, the bomb, the
// rainbow fruit and the time bonus. The type code picks the picture and what a cut does.
#pragma once

#include "engine/sprite.h"

// The launched objects' type codes.
enum FruitType {
    kFruitFirst = 1,
    kFruitLast = 15,
    kFruitBomb = 101,
    kFruitRainbow = 102,
    kFruitTimeBonus = 103,
};

class SpriteFruit : public engine::Sprite {
public:
    static SpriteFruit* create(int type);
    bool init() override;
    const char* typeName() const override { return "SpriteFruit"; }
    void describe(engine::NodeDescription& out) const override;

    int getFruitType() const { return fruitType_; }
    // Stores a new code; the picture stays.
    void setFruitType(int type) { fruitType_ = type; }
    // The picture's frame name for a type code, or "" when the code has none.
    static std::string frameNameFor(int type);

private:
    int fruitType_ = 1;
};
