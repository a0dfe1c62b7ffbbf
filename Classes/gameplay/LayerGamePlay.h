// One attempt at a level: the background, the HUD, the three blade trails, the swipe recorder,
// every launched fruit and every cut effect. Built for (theme, level); the target card shows for
// 3.1 s, touches wake after one second, and then the level's launch schedule takes over.
#pragma once

#include <vector>

#include "engine/action.h"
#include "engine/layer.h"
#include "engine/retained.h"
#include "engine/sprite.h"

struct BouncingStream;
struct Column;
struct Curve;
struct LevelResult;
struct RunningLevel;
struct MovingLines;
struct Ring;
struct ScatteredArcs;
struct SideStream;
struct Spray;
struct StartRoutine;
struct StraightFalls;
class AAANumber3;
class AAANumber4;
class Blade;
class ControlLayer;
class DrawLines;
class ProgressView;
class PromptSprite;
class SpriteFruit;

// The tag of a launched object whose flight has ended; the next frame removes it.
constexpr int REMOVE_TAG = 123456;
// The tag of every cut burst's particle system.
constexpr int CUT_PARTICLE_TAG = 1100;
// Where the HUD's three stars sit; a star that is won flies into its slot.
extern const engine::Vec2 kStarSlots[3];
// The tag of the pause control.
constexpr int CONTROL_LAYER_TAG = 216;

enum GameState { kGameStarting = 1, kGamePlaying = 2, kGameOver = 3 };

// A path of a fruit tossed by tossFruit: a jump of one hop or a straight move.
struct TossPath {
    bool jump;
    engine::Vec2 end;
    float height;  // jumps only
};

class LayerGamePlay : public engine::Layer {
public:
    static engine::Scene* scene(int theme, int level);
    static LayerGamePlay* create(int theme, int level);
    bool init() override;
    // Gives up the sheets the level, its pause menu and its result screens do not draw.
    void onEnterTransitionDidFinish() override;
    ~LayerGamePlay() override;
    const char* typeName() const override { return "LayerGamePlay"; }
    void describe(engine::NodeDescription& out) const override;

    // --- set-up and start of play ---
    void createTarget();
    void createTargetSnd(float dt);
    void setBegin(float dt);
    void removePromptSprite(engine::Node* sender);
    void startGame1();
    void startGame2();
    void startGame3();
    void startGame4();

    // --- frame update and slicing ---
    void update(float dt) override;
    void onTouchesBegan(const std::vector<engine::Touch*>& touches, engine::Event* event) override;
    void onTouchesMoved(const std::vector<engine::Touch*>& touches, engine::Event* event) override;
    void onTouchesEnded(const std::vector<engine::Touch*>& touches, engine::Event* event) override;
    // A cancelled touch ends the stroke as a lifted finger does: its trail dims and frees.
    void onTouchesCancelled(const std::vector<engine::Touch*>& touches,
                            engine::Event* event) override;
    void keyBackClicked() override;

    // --- the level clock and the end of the level ---
    void leftTime1(float dt);
    void delayGameOver();
    void gameOver(engine::Node* sender);
    void getBombGameOver();

    // --- hazards and special items ---
    void createBomb(float dt);
    void createTimeClick(float dt);
    void randomCHFruit(float dt);
    void createFruitCaiHong(float dt);
    void createBombAction(float dt);
    void setTagFruitAndStopBombSound(engine::Node* sender, void* data);
    void removeBombAction(engine::Node* sender);
    void removeCaiHong(engine::Node* sender);

    // --- cut effects, combos and score ---
    void createDestorySprite(SpriteFruit* object, engine::Vec2 position);
    void createComboN(engine::Vec2 position, int n);
    void shakeScreen(float amount);
    void setStarNumber();
    void setLevelScore(float dt);
    void removeEffectFruit(engine::Node* node);
    void removePropsFruit(engine::Node* node);
    void removeSpriteComboN(engine::Node* node);

    // --- launch primitives ---
    void CreateFruitDemo(engine::Vec2 start, engine::Vec2 apex, float d, int type);
    void CreateFruitDemoX_Y(engine::Vec2 start, engine::Vec2 end, float d, int type, float delay);
    void CreateFruitDemoY_X(engine::Vec2 start, engine::Vec2 end, float d, int type, float delay);
    void createLuan(engine::Vec2 start, engine::Vec2 end, int type, float d, int h);
    void createTop(engine::Vec2 start, engine::Vec2 end, int type, float d);
    void creatLeftLeftOne(engine::Vec2 start, engine::Vec2 end, int h, float d, float delay,
                          int type);
    void createYuanOne(engine::Vec2 start, engine::Vec2 ring, engine::Vec2 exit, float a, float b,
                       float c, int type);
    void tossFruit(int type, engine::Vec2 start, const TossPath& path, float d, float spin);
    void randomOneFruit(float t);
    void createCloud(float x0, float y0, float x1, float y1, int duration, int delay);
    void setTagFruit(engine::Node* sender, void* data);

    // A fresh random fruit type, 1 .. fruitTypeCount.
    int randomFruitType();

    // --- the launch schedule: three pattern pools, each running one formation per tick ---
    void randomCreateFruits1_10(float t);
    void randomCreateFruits10_20(float t);
    void randomCreateFruits20_30(float t);

    // --- formations thrown with the primitives: letters spelt at the top of their flight ---
    void AAA(float t);
    void BBB(float t);
    void CCC(float t);
    void DDD(float t);
    void EEE(float t);
    void FFF(float t);
    void GGG(float t);
    void HHH(float t);
    void III(float t);
    void JJJ(float t);
    void KKK(float t);
    void LLL(float t);
    void MMM(float t);
    void NNN(float t);
    void OOO(float t);
    void PPP(float t);
    void QQQ(float t);
    void RRR(float t);
    void SSS(float t);
    void TTT(float t);
    void UUU(float t);
    void VVV(float t);
    void WWW(float t);
    void XXX(float t);
    void YYY(float t);
    void ZZZ(float t);
    // scattered arcs, from below and from above
    void creatLuan5(float t);
    void createLuan4(float t);
    void createLuanTop5(float t);
    void createLuanTop4(float t);
    // straight falls from the top edge
    void createTop5(float t);
    void createTop4(float t);
    void createTop3(float t);
    // side streams, the circle, the bouncing streams
    void creatLeftLeft(float t);
    void creatRightRight(float t);
    void createYuan(float t);
    void createRightAndLeft(float t);
    void createLeftAndRight(float t);
    void createRightAndLeft_Top(float t);
    void createLeftAndRight_Top(float t);

    // --- tossed formations: rings and random sprays ---
    void createEightFruitRound(float t);
    void createFourFruitRound(float t);
    void randomCreateFourFruit(float t);
    void randomCreateFiveFruit(float t);
    void randomCreateSixFruit(float t);
    // curves tossed straight up
    void randomCreateSixFruitHJ(float t);
    void randomCreateSevenFruitHJ(float t);
    void randomCreateSevenXiaFruitHJ(float t);
    // diagonal lines
    void randomCreateSevenMovetoFruitHJ(float t);
    void randomCreateSevenMovetoXFruitHJ(float t);
    void randomCreateSevenMovetoShangFruitHJ(float t);
    void randomCreateSevenMovetoXShangFruitHJ(float t);
    // columns
    void randomCreateSevenMovetoZuoShangDaoXiaFruitHJ(float t);
    void randomCreateSevenMovetoZuoXiaDaoShangFruitHJ(float t);
    void randomCreateSevenMovetoYouXiaDaoShangFruitHJ(float t);
    void randomCreateSevenMovetoYouShangDaoXiaFruitHJ(float t);
    // rows, crossing rows and the four-way cross
    void randomCreateSevenMovetoZuoDaoYouFruitHJ(float t);
    void randomCreateSevenMovetoYouDaoZuoFruitHJ(float t);
    void randomCreateSevenMovetoZuoYouJiaoChaFruitHJ(float t);
    void randomCreateSevenMovetoYouZuoJiaoChaFruitHJ(float t);
    void randomCreateSevenMovetoFourFourChaFruitHJ(float t);

    // --- what the rest of the game asks of a running level ---
    // The level as it is seen from outside (gameplay/RunningLevel.h).
    RunningLevel view() const;
    // The pause control, for the application to pause the level when it goes to the background.
    ControlLayer* pauseControl() const { return controlLayer; }
    // The level has ended: won, lost or blown up.
    bool isOver() const { return gameState == kGameOver; }
    // Holds the target card where it is, so that play never starts and nothing is launched but
    // what the caller launches (the formation atlas, the benchmarks, the tests).
    void holdTargetCard();

private:
    // The tests set up cases and look at outcomes through it (tests/support).
    friend struct LayerGamePlayTestAccess;

    // --- the level's numbers, its fruit and its pause control; others read them through view() ---
    std::vector<engine::Retained<SpriteFruit>> fruits;
    int timeLeft = 0;
    int level = 1;
    int theme = 1;
    int targetScore = 0;
    int stars = 0;
    ControlLayer* controlLayer = nullptr;
    int score = 0;
    int swipeCuts = 0;
    int pendingCombo = 0;
    int gameState = kGameStarting;
    int waveSize = 0;

    // --- the layer's nodes: the HUD, the target card, the blades and the swipe recorder ---
    Blade* currentBlade = nullptr;
    AAANumber3* timeDisplay = nullptr;
    ProgressView* progressBar = nullptr;
    engine::Sprite* rainbowBackdrop = nullptr;
    engine::Sprite* bigStars[3] = {nullptr, nullptr, nullptr};
    PromptSprite* promptSprite = nullptr;
    DrawLines* drawLines = nullptr;
    std::vector<engine::Retained<Blade>> blades;
    engine::Sprite* explosionSprite = nullptr;

    // --- the swipe's last point, the rainbow's ticks, the specials' limits, the fuse sound ---
    engine::Vec2 swipePoint;
    int rainbowTicks = 0;
    int timeBonusLimit = 1;
    int rainbowLimit = 1;
    uint32_t bombSoundId = 0;

    // --- the layer's own state ---
    AAANumber4* scoreDisplay = nullptr;
    AAANumber4* targetDisplay = nullptr;
    engine::Vec2 swipeAnchor;
    engine::Vec2 visibleOrigin;
    engine::Size visibleSize;
    int fruitTypeCount = 15;
    int timeBonusCuts = 0;
    float flightTimeOffset = 0.0f;
    engine::Sprite* promptBackdrop = nullptr;
    engine::Vec2 explosionPoint;
    int timeBonusLaunches = 0;
    int rainbowLaunches = 0;

    void addHud();
    void startMusic();
    // Adds a fresh fruit of `type` at `start` to the layer (z 10); the caller gives it its flight
    // and then appends it with launched().
    SpriteFruit* placeFruit(int type, const engine::Vec2& start);
    void launched(SpriteFruit* fruit);
    // A fruit spinning forever while it runs `path`, then marked for removal.
    void flyFruit(int type, const engine::Vec2& start, float spinSeconds, float spinDegrees,
                  std::vector<engine::FiniteTimeAction*> path);
    void startLevelPlay(const StartRoutine& routine);
    void runPatternPool(int pool, float t);
    // One launching routine per kind of formation, reading its table.
    void launchLetter(char letter, float t);
    void launchScatteredArcs(const ScatteredArcs& arcs, float t);
    void launchStraightFalls(const StraightFalls& falls, float t);
    void launchSideStream(const SideStream& stream, float t);
    void launchBouncingStream(const BouncingStream& stream, float t);
    void launchRing(const Ring& ring, float t);
    void launchSpray(const Spray& spray, float t);
    void launchCurve(const Curve& curve, float t);
    void launchLines(const MovingLines& lines, bool backwards, float t);
    void launchColumn(const Column& column, float t);
    // A draw of the game's generator modulo n (0 when n is not positive, the draw still made).
    int randomBelow(int n);
    void cutFruit(SpriteFruit* fruit, const engine::Vec2& position);
    void cutRainbow(const engine::Vec2& position);
    // On a frenzy level, the launch timers stop and fruit flies from both corners for 10 s.
    void startFrenzy();
    void cutBomb(SpriteFruit* bomb, const engine::Vec2& position);
    void cutTimeBonus(const engine::Vec2& position);
    // The two halves of a cut object falling away from `p` for `d` seconds.
    void dropHalves(const char* halfA, const char* halfB, const engine::Vec2& p, float d);
    // A special object flying across the screen from below and back down, for flightTimeOffset +
    // `flight` seconds, hidden at the end when `hide`, then `landed` with the object as data.
    SpriteFruit* flySpecial(int type, float flight, bool hide,
                            void (LayerGamePlay::*landed)(engine::Node*, void*));
    // Stops every launch timer of a list.
    void unscheduleAll(const std::vector<void (LayerGamePlay::*)(float)>& timers);
    // The five numbers the result screens are made from.
    LevelResult result() const;
    void flyInStar(int index);
};
