#pragma once
// A list in which the user makes a choice that is acted on at once. The
// choice is reported for every selection the user makes, with the mouse
// (a click on the item already chosen included) or with the keyboard
// (arrows, page keys, Home/End, typing), and never for a selection the
// program makes.

#include <QListWidget>

class ChoiceList : public QListWidget
{
    Q_OBJECT
public:
    explicit ChoiceList(QWidget* parent = nullptr);

signals:
    // The row the user chose.
    void chosen(int row);

protected:
    void mousePressEvent(QMouseEvent* e) override;
    void mouseReleaseEvent(QMouseEvent* e) override;
    void keyPressEvent(QKeyEvent* e) override;

private:
    int m_rowAtPress = -1;
};
