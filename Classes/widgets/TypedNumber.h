// A number drawn from one of nine digit-image sets chosen by type; its value is fixed when made
// (the best score in play, the target on the level card).
#pragma once

#include <vector>

#include "widgets/AAANumber.h"

class TypedNumberSingle : public AAANumberSingle {
public:
    static TypedNumberSingle* create(int digit, int spacing, int type);
    const char* typeName() const override { return "TypedNumberSingle"; }
    int getDigitType() const { return digitType_; }

protected:
    const char* digitFormat() const override;

private:
    int digitType_ = 1;
};

class TypedNumber : public engine::Node {
public:
    static TypedNumber* create(int number, int spacing, int type);
    using Node::init;
    bool init(int number, int spacing, int type);
    const char* typeName() const override { return "TypedNumber"; }
    void describe(engine::NodeDescription& out) const override;
    int getShownNumber() const { return shownNumber_; }
    int getDigitCount() const { return digitCount_; }

private:
    std::vector<engine::Retained<TypedNumberSingle>> digits_;
    int spacing_ = 21;
    int digitCount_ = 0;
    int shownNumber_ = 0;
    int targetNumber_ = 0;
    int digitType_ = 1;
};
