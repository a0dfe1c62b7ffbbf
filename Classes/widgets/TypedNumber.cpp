#include "widgets/TypedNumber.h"

#include "engine/log.h"
#include "engine/node_description.h"

namespace {
// The digit images of each type, 1 to 9.
const char* const kTypedFormats[] = {"y%d.png",    "num%d.png",  "gp%d.png",
                                     "numb%d.png", "numj%d.png", "cb%d.png",
                                     "nn%d.png",   "gd%d.png",   "numd%d.png"};
}  // namespace

const char* TypedNumberSingle::digitFormat() const {
    if (digitType_ < 1 || digitType_ > 9) return kTypedFormats[0];
    return kTypedFormats[digitType_ - 1];
}

TypedNumberSingle* TypedNumberSingle::create(int digit, int spacing, int type) {
    auto* cell = new TypedNumberSingle();
    cell->digitType_ = type;
    if (cell->initWithDigit(digit, spacing)) {
        cell->autorelease();
        return cell;
    }
    delete cell;
    return nullptr;
}

TypedNumber* TypedNumber::create(int number, int spacing, int type) {
    return engine::createObject<TypedNumber>(number, spacing, type);
}

bool TypedNumber::init(int number, int spacing, int type) {
    if (!Node::init()) return false;
    if (type < 1 || type > 9) {
        // Only types 1 to 9 have digit images; anything else would show nothing the player can
        // read.
        engine::logWarning("a typed number was asked for digit type %d; using type 1", type);
        type = 1;
    }
    spacing_ = spacing;
    digitType_ = type;
    shownNumber_ = targetNumber_ = number;
    const std::vector<int> d = getIntArray(number);
    for (std::size_t i = 0; i < d.size(); ++i) {
        TypedNumberSingle* cell = TypedNumberSingle::create(d[i], spacing, type);
        if (!cell) return false;
        cell->setAnchorPoint(engine::Vec2(0, 0));
        cell->setPosition(static_cast<float>(static_cast<int>(i) * spacing), 0);
        addChild(cell);
        digits_.emplace_back(cell);
    }
    digitCount_ = static_cast<int>(digits_.size());
    return true;
}

void TypedNumber::describe(engine::NodeDescription& out) const {
    Node::describe(out);
    out.fieldInt("shown", shownNumber_);
}
