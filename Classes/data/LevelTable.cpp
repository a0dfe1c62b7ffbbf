#include "data/LevelTable.h"

const int kLevelTargetScore[kLevelCount] = {
    86,  100, 120, 130, 140, 150, 180, 250, 300, 320,   // 1-10
    200, 220, 200, 150, 240, 320, 280, 340, 380, 400,   // 11-20
    300, 350, 320, 400, 360, 400, 350, 460, 430, 460,   // 21-30
    140, 220, 250, 280, 200, 350, 420, 450, 460, 2000,  // 31-40
};

const int kLevelSeconds[kLevelCount] = {
    42, 48, 54, 58, 60, 64, 66, 70, 72, 75,  // 1-10
    50, 50, 55, 55, 60, 60, 65, 65, 70, 70,  // 11-20
    45, 45, 50, 50, 55, 55, 60, 60, 65, 65,  // 21-30
    50, 50, 55, 55, 60, 60, 65, 65, 70, 99,  // 31-40
};

bool isValidLevel(int level) {
    return level >= 1 && level <= kLevelCount;
}

int levelRange(int level) {
    if (!isValidLevel(level)) return 0;
    return (level - 1) / kLevelsPerTheme + 1;
}

int themeOfLevel(int level) {
    return (level + 9) / 10;
}
