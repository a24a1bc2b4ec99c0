#pragma once
// The FluidSynth functions that the melody player calls, opened at the first melody rather than
// at start-up (the library and what it loads — audio servers, codecs — cost the menu a third of
// its start). Private to the player and its tests.
#include <fluidsynth.h>

#define LUMIRAL_FLUID_FUNCTIONS(X)                                                                     \
    X(fluid_set_log_function)                                                                          \
    X(new_fluid_settings)                                                                              \
    X(delete_fluid_settings)                                                                           \
    X(fluid_settings_setnum)                                                                           \
    X(fluid_settings_setstr)                                                                           \
    X(fluid_settings_setint)                                                                           \
    X(new_fluid_synth)                                                                                 \
    X(delete_fluid_synth)                                                                              \
    X(fluid_synth_sfload)                                                                              \
    X(fluid_synth_get_reverb_group_level)                                                              \
    X(fluid_synth_get_chorus_group_level)                                                              \
    X(fluid_synth_set_reverb_group_level)                                                              \
    X(fluid_synth_set_chorus_group_level)                                                              \
    X(fluid_synth_all_sounds_off)                                                                      \
    X(fluid_synth_all_notes_off)                                                                       \
    X(fluid_synth_process)                                                                             \
    X(fluid_synth_write_s16)                                                                           \
    X(new_fluid_player)                                                                                \
    X(delete_fluid_player)                                                                             \
    X(fluid_player_add_mem)                                                                            \
    X(fluid_player_play)                                                                               \
    X(fluid_player_stop)                                                                               \
    X(fluid_player_get_status)                                                                         \
    X(fluid_player_get_current_tick)                                                                   \
    X(new_fluid_audio_driver2)                                                                         \
    X(delete_fluid_audio_driver)

struct FluidApi {
#define LUMIRAL_FLUID_MEMBER(f) decltype(&::f) f = nullptr;
    LUMIRAL_FLUID_FUNCTIONS(LUMIRAL_FLUID_MEMBER)
#undef LUMIRAL_FLUID_MEMBER
};

// libfluidsynth.so.3's functions, opened at the first call; later calls return the same table.
// Throws Error (in Portuguese, naming the library and its package) when the library is missing;
// a later call tries again. Tests may replace a function of the table.
FluidApi& fluidApi();
