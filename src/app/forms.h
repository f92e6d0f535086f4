#pragma once
// The fourteen windows of the program, kept until the end. All but four are
// created at start in number order; the menu editor (Form5), the equalizer
// (Form9), the SWR sweep (Form13) and the game (Form14) at their first
// opening (app/form_on_demand.h).

#include "app/tform1.h"
#include "panel/tform2.h"
#include "audio/tform3.h"
#include "panel/tform4.h"
#include "tools/tform5.h"
#include "tools/tform6.h"
#include "app/tform7.h"
#include "radio/tform8.h"
#include "tools/tform9.h"
#include "audio/tform10.h"
#include "tools/tform11.h"
#include "app/tform12.h"
#include "tools/tform13.h"
#include "app/tform14.h"
#include "app/form_on_demand.h"

// Creates the windows made at start, in number order. Form1's creation reads
// the settings.
void createAllForms();
// Deletes them again (tests create and destroy the whole program repeatedly).
void destroyAllForms();
