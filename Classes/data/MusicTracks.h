// The game's music tracks by id; the ids are what the store keeps as the playing track.
#pragma once

enum MusicTrack {
    kTrackNone = 0,
    kTrackMenu = 1,
    kTrackLevels1To10 = 2,
    kTrackLevels11To20 = 3,
    kTrackLevels21To30 = 4,
    kTrackLevels31To40 = 5,
};
