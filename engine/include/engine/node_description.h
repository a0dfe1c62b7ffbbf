// What a node reports of itself in a state dump: the basic node fields, then each class adds its
// own through Node::describe, so new classes show up in dumps without the dumper knowing them.
#pragma once

#include <cstdint>
#include <string>

#include "engine/geometry.h"

namespace engine {

class Node;

class NodeDescription {
public:
    virtual ~NodeDescription() = default;
    virtual void fieldInt(const char* name, int64_t value) = 0;
    virtual void fieldFloat(const char* name, double value) = 0;
    virtual void fieldBool(const char* name, bool value) = 0;
    virtual void fieldString(const char* name, const std::string& value) = 0;
    virtual void fieldPoint(const char* name, const Vec2& value) = 0;

    // type, tag, z, pos, scale, rot, visible, opacity.
    void describeNodeBasics(const Node& node);
};

}  // namespace engine
