/*
 * Holds actions that do their work in a single update and ignore the fraction: two switch a node's
 * visibility, and CallFunc calls back into other code.
 */
#include "engine/actions_instant.h"

#include "engine/node.h"

namespace engine {

Hide* Hide::create() {
    return createObject<Hide>();
}
void Hide::update(float) {
    if (target_) target_->setVisible(false);
}

Show* Show::create() {
    return createObject<Show>();
}
void Show::update(float) {
    if (target_) target_->setVisible(true);
}

CallFunc* CallFunc::make(Ref* target, CallFuncSelector plain, CallFuncNSelector withNode,
                         CallFuncNDSelector withData, void* data) {
    auto* action = new CallFunc();
    action->callee_ = target;
    action->plain_ = plain;
    action->withNode_ = withNode;
    action->withData_ = withData;
    action->data_ = data;
    // The creation reference is handed to autorelease, so whoever runs the action must retain it,
    // as ActionManager::addAction does.
    action->autorelease();
    return action;
}

CallFunc* CallFunc::create(std::function<void()> fn) {
    auto* action = new CallFunc();
    action->function_ = std::move(fn);
    action->autorelease();
    return action;
}

void CallFunc::update(float) {
    Node* node = target_;
    // The call may end this action (and its node); keep both alive until it returns.
    Retained<Ref> self(this);
    Retained<Ref> callee(callee_.get());
    Retained<Node> keep(node);
    // A stored function wins over the selectors. Otherwise each selector that was set is called on
    // the callee, in this order, and with no callee nothing happens.
    if (function_) {
        function_();
    } else if (Ref* c = callee.get()) {
        if (plain_) (c->*plain_)();
        if (withNode_) (c->*withNode_)(node);
        if (withData_) (c->*withData_)(node, data_);
    }
}

}  // namespace engine
