// Numbers drawn from digit images: one cell (a sprite showing one digit frame) per decimal digit,
// left-aligned from the display's origin. AAANumber3/4/5 differ only in their digit images and
// can count up by two a tick; TypedNumber picks its digit images by a type and never changes.
#pragma once

#include <string>
#include <vector>

#include "engine/node.h"
#include "engine/retained.h"
#include "engine/sprite.h"

// The decimal digits of a number, most significant first; [] for a negative number, [0] for 0.
std::vector<int> getIntArray(int number);

// One digit cell.
class AAANumberSingle : public engine::Sprite {
public:
    bool initWithDigit(int digit, int spacing);
    const char* typeName() const override { return "AAANumberSingle"; }
    // Shows another digit; a digit outside 0..9 or the one shown changes nothing.
    void setNumber(int digit);
    int getDigit() const { return digit_; }
    engine::Sprite* getDigitSprite() const { return digitSprite_; }

protected:
    // The frame name pattern of this cell's digit images ("t%d.png").
    virtual const char* digitFormat() const = 0;
    std::string frameName(int digit) const;

    int spacing_ = 21;
    int digit_ = 0;
    engine::Sprite* digitSprite_ = nullptr;  // a child
};

class AAANumberSingle3 : public AAANumberSingle {
public:
    static AAANumberSingle3* create(int digit, int spacing);
    const char* typeName() const override { return "AAANumberSingle3"; }

protected:
    const char* digitFormat() const override { return "t%d.png"; }
};

class AAANumberSingle4 : public AAANumberSingle {
public:
    static AAANumberSingle4* create(int digit, int spacing);
    const char* typeName() const override { return "AAANumberSingle4"; }

protected:
    const char* digitFormat() const override { return "y%d.png"; }
};

class AAANumberSingle5 : public AAANumberSingle {
public:
    static AAANumberSingle5* create(int digit, int spacing);
    const char* typeName() const override { return "AAANumberSingle5"; }

protected:
    const char* digitFormat() const override { return "g%d.png"; }
};

// What the three counting displays share.
class AAANumberDisplay : public engine::Node {
public:
    void describe(engine::NodeDescription& out) const override;

    // Shows a number at once, reusing the cells it has.
    void setNumber(int number);
    // Counts up to a number by two a tick (1/60 s), or drops to a lower one on the next tick.
    void setNumberWithAnimation(int number);
    void numberUpdate(float dt);

    int getShownNumber() const { return shownNumber_; }
    int getTargetNumber() const { return targetNumber_; }
    int getDigitCount() const { return digitCount_; }
    int getSpacing() const { return spacing_; }
    AAANumberSingle* cell(int i) const { return digits_[static_cast<std::size_t>(i)].get(); }

    bool initWithNumber(int number, int spacing);

protected:
    virtual AAANumberSingle* makeCell(int digit) const = 0;
    void placeCell(AAANumberSingle* cell, int index);

    int shownNumber_ = 0;
    std::vector<engine::Retained<AAANumberSingle>> digits_;
    int spacing_ = 21;
    int digitCount_ = 0;
    int targetNumber_ = 0;
};

class AAANumber3 : public AAANumberDisplay {
public:
    static AAANumber3* create(int number, int spacing);
    const char* typeName() const override { return "AAANumber3"; }

protected:
    AAANumberSingle* makeCell(int digit) const override {
        return AAANumberSingle3::create(digit, spacing_);
    }
};

class AAANumber4 : public AAANumberDisplay {
public:
    static AAANumber4* create(int number, int spacing);
    const char* typeName() const override { return "AAANumber4"; }

protected:
    AAANumberSingle* makeCell(int digit) const override {
        return AAANumberSingle4::create(digit, spacing_);
    }
};

class AAANumber5 : public AAANumberDisplay {
public:
    static AAANumber5* create(int number, int spacing);
    const char* typeName() const override { return "AAANumber5"; }

protected:
    AAANumberSingle* makeCell(int digit) const override {
        return AAANumberSingle5::create(digit, spacing_);
    }
};
