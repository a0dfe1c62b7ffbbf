// Runs every node's timed actions. Actions of one node run in the order they were started; nodes
// are stepped in the order their first action started. A node's actions pause while it is out of
// the running scene and end with its cleanup.
#pragma once

#include <cstddef>
#include <cstdint>
#include <unordered_map>
#include <vector>

namespace engine {

class Action;
class Node;

class ActionManager {
public:
    ActionManager();
    ~ActionManager();
    ActionManager(const ActionManager&) = delete;
    ActionManager& operator=(const ActionManager&) = delete;

    void addAction(Action* action, Node* target, bool paused);
    void removeAction(Action* action);
    void removeActionByTag(int tag, Node* target);
    void removeAllActionsFromTarget(Node* target);
    void removeAllActions();
    Action* getActionByTag(int tag, const Node* target) const;
    std::size_t numberOfRunningActionsInTarget(const Node* target) const;
    void pauseTarget(Node* target);
    void resumeTarget(Node* target);

    // Steps every action by dt; actions started during the step begin in the next one.
    void update(float dt);
    std::size_t actionCount() const;

private:
    friend class FrameCheck;
    struct Entry {
        Node* target = nullptr;        // retained while it has actions
        std::vector<Action*> actions;  // retained; null slots while stepping
        bool paused = false;
        bool dead = false;
        // Actions appended during step `freshStep` sit at freshFrom and after; they wait.
        uint64_t freshStep = 0;
        std::size_t freshFrom = 0;
    };
    Entry* find(const Node* target) const;
    void compact();

    std::vector<Entry*> entries_;
    std::unordered_map<const Node*, Entry*> byTarget_;
    bool updating_ = false;
    bool needsCompact_ = false;
    uint64_t step_ = 0;
};

}  // namespace engine
