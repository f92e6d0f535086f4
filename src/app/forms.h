#pragma once
// The fourteen windows of the program, kept until the end. All but four are
// created at start in number order; the menu editor (Form5), the equalizer
// (Form9), the SWR sweep (Form13) and the game (Form14) at their first
// opening (app/form_on_demand.h).

#include "app/form_on_demand.h"
#include "app/game_window.h"
#include "app/info_window.h"
#include "app/main_window.h"
#include "app/update_notice.h"
#include "audio/audio_config_window.h"
#include "audio/rx_audio_window.h"
#include "panel/repeater_offset_window.h"
#include "panel/tone_dialog.h"
#include "radio/com_port_window.h"
#include "tools/c4fm_window.h"
#include "tools/date_position_window.h"
#include "tools/equalizer_window.h"
#include "tools/menu_window.h"
#include "tools/swr_window.h"

// Creates the windows made at start, in number order. Form1's creation reads
// the settings.
void createAllForms();
// Deletes them again (tests create and destroy the whole program repeatedly).
void destroyAllForms();
