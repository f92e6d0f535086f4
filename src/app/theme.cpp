#include "app/theme.h"

#include <QApplication>
#include <QLabel>
#include <QPainter>
#include <QPalette>
#include <QProxyStyle>
#include <QStyle>
#include <QStyleFactory>
#include <QStyleOption>

#include "app/main_window.h"
#include "app/util.h"
#include "widgets/digit_edit.h"
#include "widgets/label.h"
#include "widgets/panel.h"
#include "widgets/speed_button.h"

namespace theme {
QColor darkLabelColour() { return util::bgr(0xD29F78); }
QColor lightLabelColour() { return util::bgr(0x9E5A00); }
QColor greyButtonColour() { return util::bgr(0x838383); }
QColor whiteButtonColour() { return util::bgr(0xFFFFFF); }
} // namespace theme

namespace {

// A new application palette reaches a window only through its native
// window; the main window is styled while it is being built, before it has
// one, and would otherwise keep the palette it was created with.
void followApplicationPalette()
{
    for (QWidget* w : QApplication::topLevelWidgets()) {
        if (w->windowHandle())
            continue;
        QEvent change(QEvent::ApplicationPaletteChange);
        QCoreApplication::sendEvent(w, &change);
    }
}

// Fusion edges a check box in a shade of the window colour: on the dark
// window that leaves a dark square with no edge to be seen. The dark theme
// draws the edge again in a grey taken from the text colour, dimmer when the
// box is disabled; Fusion's own edge stays where it marks keyboard focus.
class DarkCheckBoxStyle : public QProxyStyle
{
public:
    using QProxyStyle::QProxyStyle;

    void drawPrimitive(PrimitiveElement element, const QStyleOption* option, QPainter* painter,
                       const QWidget* widget) const override
    {
        QProxyStyle::drawPrimitive(element, option, painter, widget);
        if (element != PE_IndicatorCheckBox || !option || !painter)
            return;
        if (option->state.testFlag(State_HasFocus) && option->state.testFlag(State_KeyboardFocusChange))
            return;
        const QPalette::ColorGroup group = option->state.testFlag(State_Enabled) ? QPalette::Active
                                                                                 : QPalette::Disabled;
        painter->save();
        // Fusion's own geometry, so that its edge is covered exactly.
        painter->setRenderHint(QPainter::Antialiasing, true);
        painter->translate(0.5, 0.5);
        painter->setBrush(Qt::NoBrush);
        painter->setPen(QPen(option->palette.color(group, QPalette::Text).darker(160), 1));
        painter->drawRect(option->rect.adjusted(0, 0, -1, -1));
        painter->restore();
    }
};

} // namespace

void applyColourStyle(bool dark)
{
    QStyle* fusion = QStyleFactory::create(QStringLiteral("Fusion"));
    QApplication::setStyle(dark ? new DarkCheckBoxStyle(fusion) : fusion);
    if (!dark) {
        QApplication::setPalette(QApplication::style()->standardPalette());
        followApplicationPalette();
        return;
    }
    QPalette p;
    const QColor window = util::bgr(0x2A2A2A);
    const QColor base = util::bgr(0x1E1E1E);
    const QColor text = util::bgr(0xE0E0E0);
    const QColor dim = util::bgr(0x808080);
    p.setColor(QPalette::Window, window);
    p.setColor(QPalette::WindowText, text);
    p.setColor(QPalette::Base, base);
    p.setColor(QPalette::AlternateBase, window);
    p.setColor(QPalette::ToolTipBase, window);
    p.setColor(QPalette::ToolTipText, text);
    p.setColor(QPalette::Text, text);
    p.setColor(QPalette::Button, util::bgr(0x353535));
    p.setColor(QPalette::ButtonText, text);
    p.setColor(QPalette::BrightText, Qt::red);
    p.setColor(QPalette::Light, util::bgr(0x505050));
    p.setColor(QPalette::Midlight, util::bgr(0x404040));
    p.setColor(QPalette::Mid, util::bgr(0x303030));
    p.setColor(QPalette::Dark, util::bgr(0x202020));
    p.setColor(QPalette::Shadow, util::bgr(0x101010));
    p.setColor(QPalette::Highlight, theme::darkLabelColour());
    p.setColor(QPalette::HighlightedText, Qt::black);
    p.setColor(QPalette::Link, theme::darkLabelColour());
    p.setColor(QPalette::PlaceholderText, dim);
    p.setColor(QPalette::Disabled, QPalette::WindowText, dim);
    p.setColor(QPalette::Disabled, QPalette::Text, dim);
    p.setColor(QPalette::Disabled, QPalette::ButtonText, dim);
    p.setColor(QPalette::Disabled, QPalette::Base, window);
    QApplication::setPalette(p);
    followApplicationPalette();
}

namespace {

// The controls of this window only: the tool windows are children of the
// main window, but their controls are not the main window's.
// The main window, also while it is being built (before Form1 is set).
const TForm1* mainWindowFor(const QWidget* form)
{
    if (const auto* main = qobject_cast<const TForm1*>(form))
        return main;
    return Form1;
}

template<typename T>
QList<T*> ownControls(QWidget* form)
{
    QList<T*> result;
    if (!form)
        return result;
    for (T* w : form->findChildren<T*>())
        if (w->window() == form)
            result << w;
    return result;
}

// The colour is the caption's once a button is enabled again: while it is
// disabled, the button shows the palette's greyed caption whatever its font
// colour (SpeedButton).
void colourDisabledButtons(QWidget* form, const QColor& colour)
{
    const TForm1* main = mainWindowFor(form);
    if (main && main->B_160m && main->B_160m->fontColour() == colour)
        return;
    for (SpeedButton* b : ownControls<SpeedButton>(form)) {
        // The button's own state counts, not a disabled container around it.
        if (!b->isEnabledTo(b->parentWidget()))
            b->setFontColour(colour);
    }
}

} // namespace

void ApplyLabelTheme(QWidget* form)
{
    const TForm1* main = mainWindowFor(form);
    const QColor colour = (main && main->DarkTheme == 1) ? theme::darkLabelColour() : theme::lightLabelColour();
    for (QLabel* l : ownControls<QLabel>(form)) {
        if (qobject_cast<Panel*>(l) || qobject_cast<DigitEdit*>(l))
            continue;
        if (auto* label = qobject_cast<Label*>(l)) {
            label->setFontColour(colour);
        } else {
            QPalette p = l->palette();
            for (auto group : {QPalette::Active, QPalette::Inactive, QPalette::Disabled})
                p.setColor(group, QPalette::WindowText, colour);
            l->setPalette(p);
        }
    }
}

void GreyDisabledButtons(QWidget* form)
{
    colourDisabledButtons(form, theme::greyButtonColour());
}

void WhitenDisabledButtons(QWidget* form)
{
    colourDisabledButtons(form, theme::whiteButtonColour());
}
