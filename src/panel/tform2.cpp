/*
 * Lays out the "Encoder options" dialog: two lists filled from the tone tables, six mode buttons,
 * two centred result labels and a Close button. No signals are connected here, so none of these
 * controls acts on its own.
 */
#include "panel/tform2.h"

#include <QListWidget>
#include <QPushButton>

#include "panel/tone_tables.h"
#include "widgets/label.h"
#include "widgets/speed_button.h"

TForm2* Form2 = nullptr;

namespace {

// Sets the object name and geometry and returns the same pointer typed as W, so creation,
// placement and assignment to a field fit on one line.
template <typename W>
W* place(W* w, const char* name, int x, int y, int width, int height)
{
    w->setObjectName(QLatin1String(name));
    w->setGeometry(x, y, width, height);
    return w;
}

} // namespace

TForm2::TForm2(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("Form2"));
    setWindowTitle(QStringLiteral("Encoder options"));
    setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint
                   | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint);
    setFixedSize(222, 344);

    Label1 = place(new Label(QStringLiteral("CTCSS"), this), "Label1", 10, 6, 96, 18);
    Label2 = place(new Label(QStringLiteral("DCS"), this), "Label2", 116, 6, 96, 18);
    ListBox1 = place(new QListWidget(this), "ListBox1", 10, 26, 96, 200);
    // Row n holds the table's nth entry, so a row index can stand for the radio's tone number.
    ListBox1->addItems(tones::ctcssItems());
    ListBox2 = place(new QListWidget(this), "ListBox2", 116, 26, 96, 200);
    ListBox2->addItems(tones::dcsItems());

    SpeedButton1 = place(new SpeedButton(QStringLiteral("CTCSS"), this), "SpeedButton1", 10, 232, 96, 24);
    SpeedButton3 = place(new SpeedButton(QStringLiteral("TX"), this), "SpeedButton3", 10, 260, 46, 24);
    SpeedButton4 = place(new SpeedButton(QStringLiteral("TX/RX"), this), "SpeedButton4", 60, 260, 46, 24);
    SpeedButton2 = place(new SpeedButton(QStringLiteral("DCS"), this), "SpeedButton2", 116, 232, 96, 24);
    SpeedButton6 = place(new SpeedButton(QStringLiteral("TX"), this), "SpeedButton6", 116, 260, 46, 24);
    SpeedButton5 = place(new SpeedButton(QStringLiteral("TX/RX"), this), "SpeedButton5", 166, 260, 46, 24);

    Label3 = place(new Label(this), "Label3", 10, 288, 96, 18);
    Label4 = place(new Label(this), "Label4", 116, 288, 96, 18);
    // Centred under their lists, these labels are left empty here until the decoding fills them.
    Label3->setAlignment(Qt::AlignCenter);
    Label4->setAlignment(Qt::AlignCenter);

    // A plain push button with no handler connected in this file.
    Button1 = place(new QPushButton(QStringLiteral("Close"), this), "Button1", 71, 312, 80, 26);
}
