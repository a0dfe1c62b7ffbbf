// The forty levels: the score each needs and the seconds on its clock. Levels come in four ranges
// of ten (1-10, 11-20, 21-30, 31-40) that pick the music, the background and the launch schedule.
#pragma once

constexpr int kLevelCount = 40;
constexpr int kLevelsPerTheme = 10;

extern const int kLevelTargetScore[kLevelCount];
extern const int kLevelSeconds[kLevelCount];

// 1 for levels 1-10 ... 4 for levels 31-40; 0 outside 1..40.
int levelRange(int level);
// The theme that holds a level: (level + 9) / 10.
int themeOfLevel(int level);
bool isValidLevel(int level);
