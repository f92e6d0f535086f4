/*
 * Both classes store a font colour and write it into their own palette's WindowText and ButtonText
 * for the Active and Inactive groups. An invalid colour copies those roles from the parent's
 * palette, or from a default palette when there is no parent. Both take focus by Tab only, not by
 * click.
 */
#include "widgets/theme_boxes.h"

namespace {

void applyTextColour(QWidget* w, const QColor& colour)
{
    QPalette p = w->palette();
    const QPalette base = w->parentWidget() ? w->parentWidget()->palette() : QPalette();
    // The Disabled group is left alone, so disabled boxes keep their greyed text.
    for (auto group : {QPalette::Active, QPalette::Inactive}) {
        const QColor c = colour.isValid() ? colour : base.color(group, QPalette::WindowText);
        p.setColor(group, QPalette::WindowText, c);
        p.setColor(group, QPalette::ButtonText, colour.isValid() ? colour : base.color(group, QPalette::ButtonText));
    }
    w->setPalette(p);
}

} // namespace

ThemeCheckBox::ThemeCheckBox(QWidget* parent) : QCheckBox(parent) { setFocusPolicy(Qt::TabFocus); }
ThemeCheckBox::ThemeCheckBox(const QString& text, QWidget* parent) : QCheckBox(text, parent)
{
    setFocusPolicy(Qt::TabFocus);
}

void ThemeCheckBox::setFontColour(const QColor& colour)
{
    m_fontColour = colour;
    applyTextColour(this, colour);
}

ThemeRadioButton::ThemeRadioButton(QWidget* parent) : QRadioButton(parent) { setFocusPolicy(Qt::TabFocus); }
ThemeRadioButton::ThemeRadioButton(const QString& text, QWidget* parent) : QRadioButton(text, parent)
{
    setFocusPolicy(Qt::TabFocus);
}

void ThemeRadioButton::setFontColour(const QColor& colour)
{
    m_fontColour = colour;
    applyTextColour(this, colour);
}
