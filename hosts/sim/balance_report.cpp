// The balance report: a Markdown table per level and skill, the answers it gives, and a chart
// drawn with the engine's PNG writer (bars of the median score against the target, win rates as
// dots), labelled with a small built-in pixel font.
#include <sys/stat.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <sstream>

#include "bot.h"
#include "bot_runs.h"
#include "data/LevelTable.h"
#include "engine/formats/image.h"

namespace sim {
namespace {

// What the measuring runs found of a level: the ceiling of each seed and the blind sweep's wins.
struct Allows {
    std::vector<int> ceilings;
    int sweeps = 0, sweepWins = 0;
    int bombed = 0;  // measuring games a bomb ended all the same, left out
    int median() const {
        if (ceilings.empty()) return 0;
        std::vector<int> c = ceilings;
        std::sort(c.begin(), c.end());
        return c[c.size() / 2];
    }
    int highest() const {
        return ceilings.empty() ? 0 : *std::max_element(ceilings.begin(), ceilings.end());
    }
    int lowest() const {
        return ceilings.empty() ? 0 : *std::min_element(ceilings.begin(), ceilings.end());
    }
};

// The verdicts on a level, plainly: no seed launches enough for its target; its target needs
// more than 90 % of what a perfect player reaches; a blind sweep wins most of its games.
bool cannotBeWon(const Allows& a, int target) {
    return !a.ceilings.empty() && a.highest() < target;
}
bool barelyWinnable(const Allows& a, int target) {
    return !a.ceilings.empty() && !cannotBeWon(a, target) && target > 0.9 * a.median();
}
bool trivial(const Allows& a) {
    return a.sweeps > 0 && a.sweepWins * 2 > a.sweeps;
}

std::string levelList(const std::vector<int>& levels) {
    if (levels.empty()) return "none";
    std::string out = levels.size() > 1 ? "levels " : "level ";
    for (std::size_t i = 0; i < levels.size(); ++i)
        out += (i ? ", " : "") + std::to_string(levels[i]);
    return out;
}

// The tally of one skill on one level, filled game by game in writeBalanceReport and read by both
// the chart and the table. A cell without games stays at zero, and its methods return 0 for it
// instead of dividing by zero.
struct Cell {
    int games = 0, wins = 0;
    int stars[4] = {0, 0, 0, 0};
    std::vector<int> scores;
    int target = 0, bombs = 0, combos = 0;
    // Sorts a copy, so the scores keep their order and the method can stay const. An odd count
    // gives the middle score; an even one the mean of the middle two, where dividing by 2.0 keeps
    // the half: scores 400, 100, 301, 200 sort to a middle pair of 200 and 301 and give 250.5.
    double medianScore() const {
        if (scores.empty()) return 0;
        std::vector<int> s = scores;
        std::sort(s.begin(), s.end());
        const std::size_t n = s.size();
        return n % 2 ? s[n / 2] : (s[n / 2 - 1] + s[n / 2]) / 2.0;
    }
    // The median as a multiple of the target: a median of 1500 against a target of 1000 is 1.5.
    // Without a target it is 0, which the search for breaks in difficulty skips.
    double ratio() const { return target > 0 ? medianScore() / target : 0; }
    double winRate() const { return games ? static_cast<double>(wins) / games : 0; }
};

// Digits, the point and a few letters, 3 x 5 pixels a glyph.
const char* glyph(char c) {
    switch (c) {
        case '0':
            return "111101101101111";
        case '1':
            return "010110010010111";
        case '2':
            return "111001111100111";
        case '3':
            return "111001111001111";
        case '4':
            return "101101111001001";
        case '5':
            return "111100111001111";
        case '6':
            return "111100111101111";
        case '7':
            return "111001001001001";
        case '8':
            return "111101111101111";
        case '9':
            return "111101111001111";
        case '.':
            return "000000000000010";
        case 'x':
            return "000101010101000";
        case '%':
            return "101001010100101";
        // A character without a glyph is drawn as a blank that still takes up its place in the
        // line.
        default:
            return "000000000000000";
    }
}

// A picture of four bytes a pixel, red, green, blue and alpha, that starts out white and opaque.
// Later drawing covers earlier drawing, so the order of the calls decides what stays visible.
class Canvas {
public:
    Canvas(int w, int h) {
        image.width = w;
        image.height = h;
        image.rgba.assign(static_cast<std::size_t>(w * h * 4), 255);
    }
    // Fills the rectangle from x0, y0 up to but not including x1, y1, so neighbours that share an
    // edge don't overlap. The loop bounds are clipped to the image, which drops what lies outside;
    // a rectangle with x1 <= x0 or y1 <= y0 draws nothing. The colour is 0xRRGGBB.
    void fill(int x0, int y0, int x1, int y1, uint32_t rgb) {
        for (int y = std::max(0, y0); y < std::min(image.height, y1); ++y) {
            for (int x = std::max(0, x0); x < std::min(image.width, x1); ++x) {
                uint8_t* p = &image.rgba[static_cast<std::size_t>((y * image.width + x) * 4)];
                p[0] = static_cast<uint8_t>(rgb >> 16);
                p[1] = static_cast<uint8_t>(rgb >> 8);
                p[2] = static_cast<uint8_t>(rgb);
                p[3] = 255;
            }
        }
    }
    void text(int x, int y, const std::string& s, int scale, uint32_t rgb) {
        for (char c : s) {
            const char* g = glyph(c);
            for (int r = 0; r < 5; ++r) {
                for (int q = 0; q < 3; ++q) {
                    if (g[r * 3 + q] == '1')
                        fill(x + q * scale, y + r * scale, x + (q + 1) * scale, y + (r + 1) * scale,
                             rgb);
                }
            }
            // Three columns of glyph and one of space: at scale 2 each character moves the pen 8
            // pixels.
            x += 4 * scale;
        }
    }
    engine::Image image;
};

// Formats with a set number of decimals, rounding the last: 1.256 with 2 digits becomes 1.26. Both
// the chart's legend and the report's text use it.
std::string fixed(double v, int digits) {
    char b[32];
    std::snprintf(b, sizeof b, "%.*f", digits, v);
    return b;
}

const uint32_t kSkillColours[] = {0xE8743B, 0x2E86C1, 0x27AE60, 0x8E44AD, 0xC0392B};

// Draws in layers: the grid first, then for each level a group of bars, one for each skill, with
// the win rate marks on top. The cells are indexed by skill, then by level - 1, and need one row
// for each skill with kLevelCount entries.
bool drawChart(const std::vector<std::vector<Cell>>& cells, const std::vector<double>& skills,
               const std::string& path, std::string& error) {
    const int left = 60, top = 40, plotH = 420, groupW = 30, w = left + groupW * kLevelCount + 20;
    Canvas c(w, top + plotH + 80);
    const double maxRatio = 3.0;
    // Turns a multiple of the target into a row of the image, where y grows downwards: 0 is at
    // 460, the foot of the plot, 1 at 320 and 3 at 40. Larger values stop at 3, so a very high bar
    // ends at the top of the plot instead of running out of it.
    const auto yOf = [&](double r) {
        return top + plotH - static_cast<int>(std::min(r, maxRatio) / maxRatio * plotH);
    };
    // Grid lines at 1x, 2x and 3x the target; the target line is darker.
    for (int r = 0; r <= 3; ++r) {
        c.fill(left, yOf(r), left + groupW * kLevelCount, yOf(r) + (r == 1 ? 2 : 1),
               r == 1 ? 0x333333 : 0xCCCCCC);
        c.text(left - 30, yOf(r) - 5, std::to_string(r) + "x", 2, 0x333333);
    }
    const int bars = static_cast<int>(skills.size());
    // The group's 30 pixels less a gap of 6 are shared among the skills: three skills get 8 pixels
    // each, of which the bar fills 7 and leaves 1 free. The inner max avoids a division by zero
    // when there are no skills.
    const int barW = std::max(2, (groupW - 6) / std::max(1, bars));
    for (int l = 0; l < kLevelCount; ++l) {
        const int gx = left + l * groupW + 3;
        for (int s = 0; s < bars; ++s) {
            const Cell& cell = cells[static_cast<std::size_t>(s)][static_cast<std::size_t>(l)];
            // The colours repeat after the fifth skill; the legend uses the same index, so swatch
            // and bar agree.
            const uint32_t colour = kSkillColours[s % 5];
            const int x = gx + s * barW;
            c.fill(x, yOf(cell.ratio()), x + barW - 1, yOf(0), colour);
            // The win rate as a dot on a 0..1 scale drawn over the same height as 0..1x.
            const int wy = yOf(cell.winRate());
            // A win rate of 0.5 lands on row 390, and the mark covers rows 388 to 391. It is drawn
            // after the bar, which would hide it otherwise.
            c.fill(x, wy - 2, x + barW - 1, wy + 2, 0x000000);
        }
        // Labels level 1 and then every fifth level, as a number under each 30 pixel group would
        // be crowded.
        if ((l + 1) % 5 == 0 || l == 0)
            c.text(gx, top + plotH + 8, std::to_string(l + 1), 2, 0x333333);
    }
    // Legend: a swatch and the skill.
    for (int s = 0; s < bars; ++s) {
        const int x = left + s * 110, y = top + plotH + 40;
        c.fill(x, y, x + 20, y + 14, kSkillColours[s % 5]);
        c.text(x + 28, y + 2, fixed(skills[static_cast<std::size_t>(s)], 1), 2, 0x333333);
    }
    c.text(left, 12, "x", 2, 0x333333);
    return engine::writePng(path, c.image, error);
}

}  // namespace

bool writeBalanceReport(const std::vector<Outcome>& outcomes, const std::vector<double>& skills,
                        long firstSeed, int seeds, const std::string& dir, double seconds, int jobs,
                        std::string& error) {
    std::vector<std::vector<Cell>> cells(skills.size(), std::vector<Cell>(kLevelCount));
    std::vector<Allows> allows(kLevelCount);
    std::size_t botGames = 0;
    for (const Outcome& o : outcomes) {
        if (o.level < 1 || o.level > kLevelCount) continue;
        Allows& a = allows[static_cast<std::size_t>(o.level - 1)];
        if (o.kind == Outcome::Ceiling) {
            if (o.finished) {
                a.ceilings.push_back(o.ceiling);
            } else {
                ++a.bombed;
            }
            continue;
        }
        if (o.kind == Outcome::Sweep) {
            ++a.sweeps;
            if (o.won) ++a.sweepWins;
            continue;
        }
        ++botGames;
        const auto s = std::find(skills.begin(), skills.end(), o.skill) - skills.begin();
        if (s >= static_cast<long>(skills.size()) || o.level < 1 || o.level > kLevelCount) continue;
        Cell& cell = cells[static_cast<std::size_t>(s)][static_cast<std::size_t>(o.level - 1)];
        ++cell.games;
        if (o.won) ++cell.wins;
        ++cell.stars[std::max(0, std::min(3, o.won ? o.stars : 0))];
        cell.scores.push_back(o.score);
        cell.target = o.target;
        cell.bombs += o.bombsCut;
        cell.combos += o.combos;
    }
    mkdir(dir.c_str(), 0755);
    mkdir((dir + "/pictures").c_str(), 0755);
    if (!drawChart(cells, skills, dir + "/pictures/balance.png", error)) return false;

    std::ostringstream md;
    md << "# Level balance\n\n"
       << "The auto-player (`juicestorm-sim --bot`) played every level " << seeds
       << " times at each skill (seeds " << firstSeed << " to " << firstSeed + seeds - 1
       << "), and two measuring players played the same seeds of every level (below), all in "
          "one run made with `juicestorm-sim --balance --seeds "
       << seeds;
    if (firstSeed != 1) md << " --seed " << firstSeed;
    md << " --skills ";
    for (std::size_t s = 0; s < skills.size(); ++s)
        md << (s ? "," : "") << fixed(skills[s], 1);
    md << "`: " << botGames << " bot games and " << outcomes.size() - botGames
       << " measuring games in " << fixed(seconds, 1) << " s on " << jobs << " cores.\n\n";
    md << "What a skill stands for (`bot::Skill::of`):\n\n";
    for (double skill : skills) {
        const bot::Skill k = bot::Skill::of(skill);
        md << "- " << fixed(skill, 1) << (skill < 0.5 ? ", a casual player" : ", a strong player")
           << ": reacts to what it saw " << std::lround(k.reactionFrames * 1000.0 / 60)
           << " ms ago, aims within " << std::lround(k.aimError) << " units (one standard "
           << "deviation; a fruit is about 110 wide), strings up to " << k.maxTargets
           << " fruit into a stroke with at most " << std::lround(k.reach)
           << " units between two, notices " << std::lround(k.noticeChance * 100)
           << " % of the bombs and passes those " << std::lround(k.bombClearance)
           << " units or more from their box, lifts for a bomb drifting into its stroke "
           << std::lround(k.abortChance * 100) << " % of the time and cashes "
           << std::lround(k.cashChance * 100) << " % of its combos.\n";
    }
    md << "\n![median score against the target per level and skill; the black marks are the win "
          "rates on the same scale, 1x = every game won](pictures/balance.png)\n\n"
       << "Per level and skill: the games won, the stars of the games (a lost game counts as "
          "none: 0/1/2/3), the median score as a multiple of the target, the bombs cut (a bomb "
          "ends the level) and the combos paid, both over all games.\n\n";
    md << "| Level | Target |";
    for (double s : skills)
        md << " won " << fixed(s, 1) << " | stars " << fixed(s, 1) << " | score " << fixed(s, 1)
           << " | bombs | combos |";
    md << "\n|---|---|";
    for (std::size_t s = 0; s < skills.size(); ++s)
        md << "---|---|---|---|---|";
    md << "\n";
    for (int l = 0; l < kLevelCount; ++l) {
        md << "| " << l + 1 << " | " << kLevelTargetScore[l] << " |";
        for (std::size_t s = 0; s < skills.size(); ++s) {
            const Cell& c = cells[s][static_cast<std::size_t>(l)];
            md << " " << c.wins << "/" << c.games << " | " << c.stars[0] << "/" << c.stars[1] << "/"
               << c.stars[2] << "/" << c.stars[3] << " | " << fixed(c.ratio(), 2) << "x | "
               << c.bombs << " | " << c.combos << " |";
        }
        md << "\n";
    }

    md << "\n## Answers\n\n";
    for (std::size_t s = 0; s < skills.size(); ++s) {
        std::vector<int> never, threeStar;
        for (int l = 0; l < kLevelCount; ++l) {
            const Cell& c = cells[s][static_cast<std::size_t>(l)];
            if (c.wins == 0) never.push_back(l + 1);
            if (c.stars[3] > 0) threeStar.push_back(l + 1);
        }
        md << "- Skill " << fixed(skills[s], 1) << ": won at least once on "
           << kLevelCount - static_cast<int>(never.size()) << " of " << kLevelCount << " levels";
        if (!never.empty()) {
            md << "; never won on level";
            if (never.size() > 1) md << "s";
            for (std::size_t i = 0; i < never.size(); ++i)
                md << (i ? ", " : " ") << never[i];
        }
        md << ". Three stars on " << threeStar.size() << " levels.\n";
    }
    // A smooth rise: the strongest player's margin over the target shrinks from level to level
    // within a theme. A level well above its predecessor is a dip in difficulty, one well below
    // a spike.
    const std::size_t strong =
        static_cast<std::size_t>(std::max_element(skills.begin(), skills.end()) - skills.begin());
    md << "- Breaks in the rise of difficulty (skill " << fixed(skills[strong], 1)
       << ", the median score's multiple of the target against the level before, a change of more "
          "than a quarter):";
    int breaks = 0;
    for (int l = 1; l < kLevelCount; ++l) {
        const double prev = cells[strong][static_cast<std::size_t>(l - 1)].ratio();
        const double here = cells[strong][static_cast<std::size_t>(l)].ratio();
        if (prev <= 0) continue;
        if (here > prev * 1.25 || here < prev * 0.75) {
            md << (breaks++ ? "," : "") << " level " << l + 1 << " ("
               << (here > prev ? "easier" : "harder") << ", " << fixed(prev, 2) << "x to "
               << fixed(here, 2) << "x" << (l % 10 == 0 ? ", the first of a theme" : "") << ")";
        }
    }
    if (breaks == 0) md << " none";
    md << ".\n";

    md << "\n## What each level allows\n\n"
       << "The ceiling is the score of a perfect player on the objects the level really "
          "launches, measured on each seed: a player who cuts every time bonus and rainbow fruit "
          "the moment it shows (which brings the extra time and the frenzy's fruit) and no bomb, "
          "with every object that shows counted as cut (1 each) and every formation of three or "
          "more fruit cut in one stroke and cashed as a combo (its size again). The sweep is a "
          "finger crossing the screen row after row without looking, bombs and all. A level "
          "whose ceiling is below its target on every seed **cannot be won**; one whose target "
          "needs more than 90 % of its median ceiling is **barely winnable**; one the sweep wins "
          "in most of its games is **trivial**. The level table is left as it is.\n\n"
       << "| Level | Target | Ceiling (median) | lowest-highest | Target / ceiling | Sweep won | "
          "Verdict |\n|---|---|---|---|---|---|---|\n";
    std::vector<int> unwinnable, barely, easy;
    for (int l = 0; l < kLevelCount; ++l) {
        const Allows& a = allows[static_cast<std::size_t>(l)];
        const int target = kLevelTargetScore[l];
        std::string verdict;
        if (cannotBeWon(a, target)) {
            verdict = "**cannot be won**";
            unwinnable.push_back(l + 1);
        } else if (barelyWinnable(a, target)) {
            verdict = "**barely winnable**";
            barely.push_back(l + 1);
        }
        if (trivial(a)) {
            verdict += std::string(verdict.empty() ? "" : ", ") + "**trivial**";
            easy.push_back(l + 1);
        }
        md << "| " << l + 1 << " | " << target << " | " << a.median() << " | " << a.lowest() << "-"
           << a.highest() << " | "
           << (a.median() > 0 ? std::to_string(std::lround(100.0 * target / a.median())) + " %"
                              : std::string("-"))
           << " | " << a.sweepWins << "/" << a.sweeps << " | " << verdict << " |\n";
    }
    std::vector<int> bombedLevels;
    for (int l = 0; l < kLevelCount; ++l) {
        if (allows[static_cast<std::size_t>(l)].bombed > 0) bombedLevels.push_back(l + 1);
    }
    md << "\n- Measuring games a bomb ended all the same (left out of the ceiling): "
       << levelList(bombedLevels) << ".\n";
    md << "- Cannot be won: " << levelList(unwinnable) << ".\n"
       << "- Barely winnable: " << levelList(barely) << ".\n"
       << "- Trivial: " << levelList(easy) << ".\n";

    std::ofstream out(dir + "/balance.md", std::ios::trunc);
    out << md.str();
    if (!out) {
        error = "cannot write " + dir + "/balance.md";
        return false;
    }
    return true;
}

}  // namespace sim
