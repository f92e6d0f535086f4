#pragma once
// Themed check box and radio button: the standard controls with a font
// colour that the theme colouring can set like a label's.

#include <QCheckBox>
#include <QColor>
#include <QRadioButton>

class ThemeCheckBox : public QCheckBox {
    Q_OBJECT
public:
    explicit ThemeCheckBox(QWidget* parent = nullptr);
    explicit ThemeCheckBox(const QString& text, QWidget* parent = nullptr);
    void setFontColour(const QColor& colour);
    QColor fontColour() const { return m_fontColour; }

private:
    QColor m_fontColour;
};

class ThemeRadioButton : public QRadioButton {
    Q_OBJECT
public:
    explicit ThemeRadioButton(QWidget* parent = nullptr);
    explicit ThemeRadioButton(const QString& text, QWidget* parent = nullptr);
    void setFontColour(const QColor& colour);
    QColor fontColour() const { return m_fontColour; }

private:
    QColor m_fontColour;
};
