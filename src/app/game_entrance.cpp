// The game's hidden entrance: the ▼ buttons of the four highest frequency
// digits clicked in order show "Game :)", which opens the game.

#include "app/form_on_demand.h"
#include "app/game_window.h"
#include "app/guarded.h"
#include "app/main_window.h"
#include "widgets/label.h"

void TForm1::setupGameEntrance()
{
    bindGuarded(this, Label84, &Label::clicked, &TForm1::Label84Click);
}

void TForm1::EggSequenceStep(QWidget* button)
{
    if (EggProgress >= 0 && EggProgress < EggSequence.size() && button == EggSequence[EggProgress]) {
        if (++EggProgress == EggSequence.size()) {
            Label84->show();
            EggProgress = 0;
        }
        return;
    }
    // A wrong click starts over; the first button of the sequence is already
    // the start of a new attempt.
    EggProgress = !EggSequence.isEmpty() && button == EggSequence.first() ? 1 : 0;
}

void TForm1::Label84Click()
{
    if ((Form14 && Form14->isVisible()) || closing())
        return;
    if (TForm14* game = formOnDemand(Form14))
        game->exec();
}
