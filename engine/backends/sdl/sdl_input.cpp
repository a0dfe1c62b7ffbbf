#include "engine_sdl/sdl_input.h"

#include <algorithm>

#include "engine/director.h"
#include "engine/keypad.h"

namespace engine {
namespace sdl {

void InputTranslator::deliver(TouchPhase phase, int id, float x, float y) {
    Director::getInstance()->getTouchDispatcher()->handleTouches(phase, 1, &id, &x, &y);
}

void InputTranslator::hold(TouchPhase phase, int id, float x, float y) {
    if (!held_.ids.empty() && held_.phase != phase) flush();
    held_.phase = phase;
    held_.ids.push_back(id);
    held_.xs.push_back(x);
    held_.ys.push_back(y);
}

void InputTranslator::flush() {
    if (held_.ids.empty()) return;
    Held set;
    std::swap(set, held_);
    Director::getInstance()->getTouchDispatcher()->handleTouches(
        set.phase, static_cast<int>(set.ids.size()), set.ids.data(), set.xs.data(), set.ys.data());
}

InputTranslator::Finger* InputTranslator::finger(SDL_FingerID sdlId, bool create) {
    auto it = fingers_.find(sdlId);
    if (it != fingers_.end()) return &it->second;
    if (!create) return nullptr;
    // The smallest free id, so ids stay small however many fingers came and went.
    int id = 1;
    while (std::any_of(fingers_.begin(), fingers_.end(),
                       [id](const auto& entry) { return entry.second.id == id; })) {
        ++id;
    }
    return &(fingers_[sdlId] = Finger{id, Vec2()});
}

bool InputTranslator::handle(const SDL_Event& event, const Size& window) {
    switch (event.type) {
        case SDL_FINGERDOWN:
        case SDL_FINGERMOTION:
        case SDL_FINGERUP: {
            const SDL_TouchFingerEvent& f = event.tfinger;
            const bool down = event.type == SDL_FINGERDOWN;
            Finger* known = finger(f.fingerId, down);
            if (!known) return true;  // a finger that went down before we looked
            known->at = Vec2(f.x * window.width, f.y * window.height);
            const int id = known->id;
            const Vec2 at = known->at;
            if (event.type == SDL_FINGERUP) {
                fingers_.erase(f.fingerId);
                hold(TouchPhase::Ended, id, at.x, at.y);
            } else {
                hold(down ? TouchPhase::Began : TouchPhase::Moved, id, at.x, at.y);
            }
            return true;
        }
        case SDL_MOUSEBUTTONDOWN:
        case SDL_MOUSEBUTTONUP:
        case SDL_MOUSEMOTION:
            // Touch screens also move the pointer; those events are already fingers.
            if ((event.type == SDL_MOUSEMOTION ? event.motion.which : event.button.which) ==
                SDL_TOUCH_MOUSEID) {
                return true;
            }
            flush();
            if (event.type == SDL_MOUSEMOTION) {
                if (!mouseDown_) return true;
                mouse_ =
                    Vec2(static_cast<float>(event.motion.x), static_cast<float>(event.motion.y));
                deliver(TouchPhase::Moved, 0, mouse_.x, mouse_.y);
                mouseSent_ = true;
                return true;
            }
            if (event.button.button != SDL_BUTTON_LEFT) return true;
            mouse_ = Vec2(static_cast<float>(event.button.x), static_cast<float>(event.button.y));
            if (event.type == SDL_MOUSEBUTTONDOWN && !mouseDown_) {
                mouseDown_ = true;
                mouseSent_ = true;
                deliver(TouchPhase::Began, 0, mouse_.x, mouse_.y);
            } else if (event.type == SDL_MOUSEBUTTONUP && mouseDown_) {
                mouseDown_ = false;
                deliver(TouchPhase::Ended, 0, mouse_.x, mouse_.y);
            }
            return true;
        case SDL_KEYDOWN: {
            if (event.key.repeat) return true;
            const SDL_Keycode key = event.key.keysym.sym;
            KeypadDispatcher* keypad = Director::getInstance()->getKeypadDispatcher();
            if (key == SDLK_ESCAPE || key == SDLK_BACKSPACE || key == SDLK_AC_BACK) {
                flush();
                keypad->dispatchKey(KeyCode::Back);
                return true;
            }
            if (key == SDLK_F1 || key == SDLK_MENU || key == SDLK_APPLICATION) {
                flush();
                keypad->dispatchKey(KeyCode::Menu);
                return true;
            }
            return false;
        }
        default:
            return false;
    }
}

void InputTranslator::finishRound() {
    flush();
    if (mouseDown_ && !mouseSent_) deliver(TouchPhase::Moved, 0, mouse_.x, mouse_.y);
    mouseSent_ = false;
}

void InputTranslator::cancelAll() {
    flush();
    for (const auto& entry : fingers_)
        hold(TouchPhase::Cancelled, entry.second.id, entry.second.at.x, entry.second.at.y);
    fingers_.clear();
    flush();
    if (mouseDown_) {
        mouseDown_ = false;
        deliver(TouchPhase::Cancelled, 0, mouse_.x, mouse_.y);
    }
}

}  // namespace sdl
}  // namespace engine
