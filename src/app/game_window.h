#pragma once
// TForm14, the meteor game's window (caption ":)"): borderless, 1200 x 640,
// never zoomed. It holds the pictures and the labels, drives the game
// (src/app/meteor_game.h) with its 50 ms timer and draws each frame.

#include <QDialog>
#include <QImage>

#include "app/meteor_game.h"

class QTimer;
class ImageBox;
class Label;

class TForm14 : public QDialog
{
    Q_OBJECT
public:
    explicit TForm14(QWidget* parent = nullptr, game::Random random = {});

    ImageBox* BackgroundImage = nullptr;
    ImageBox* Image1 = nullptr; // the game field: every frame goes here
    ImageBox* Image2 = nullptr; // meteor picture, hidden
    ImageBox* Image3 = nullptr; // ship picture, hidden
    ImageBox* Image4 = nullptr; // hit ship picture, hidden
    Label* Label75 = nullptr;   // "Missed meteors: n"
    Label* Label76 = nullptr;   // "Close"
    Label* Label77 = nullptr;   // how to pause
    Label* Label78 = nullptr;   // "Game over"
    Label* Label79 = nullptr;   // "Click to start again"
    QTimer* Timer1 = nullptr;

    void FormCreate();
    void FormShow();
    void FormClose();
    // Space pauses, the arrow keys move the ship; key is set to 0 when used.
    void FormKeyDown(int& key);
    void Timer1Timer();
    void Image1DblClick();
    void Image1MouseDown(Qt::MouseButton button);
    void Image1MouseMove(int x);
    void Image1MouseUp();
    void Image1Click() {}
    void Label76Click();
    void Label79Click();
    void UpdateMissedLabel();

    game::MeteorGame& game() { return Game; }
    bool gameOverShown() const;

    void done(int result) override;

protected:
    void showEvent(QShowEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void setPictures();

    game::MeteorGame Game;
    QImage Frame;
    QString SavedLabelText;
    bool Closing = false;
    bool PicturesSet = false;
};

extern TForm14* Form14;
