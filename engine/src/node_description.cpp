/*
 * Reports a node's common properties as named fields; Node::describe passes itself in, and the two
 * scale factors go out together as one point.
 */
#include "engine/node_description.h"

#include "engine/node.h"

namespace engine {

void NodeDescription::describeNodeBasics(const Node& node) {
    fieldString("type", node.typeName());
    fieldInt("tag", node.getTag());
    fieldInt("z", node.getLocalZOrder());
    fieldPoint("pos", node.getPosition());
    fieldPoint("scale", Vec2(node.getScaleX(), node.getScaleY()));
    fieldFloat("rot", node.getRotation());
    fieldBool("visible", node.isVisible());
    fieldInt("opacity", node.getOpacity());
}

}  // namespace engine
