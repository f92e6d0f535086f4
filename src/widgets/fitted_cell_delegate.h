#pragma once
// Grid cells that show their text on one line from the cell's top left, in
// a smaller font where the text would not fit its cell (widgets/text_fit.h).
// The colours are the owner's: a subclass chooses the text's pen.

#include <QColor>
#include <QStyledItemDelegate>

class FittedCellDelegate : public QStyledItemDelegate
{
    Q_OBJECT
public:
    using QStyledItemDelegate::QStyledItemDelegate;

    // Where a cell's text is drawn, and how.
    static QRect textBox(const QRect& cell);
    static int textFlags();
    // The font a cell's text is drawn with.
    static QFont shownFont(const QFont& font, const QRect& cell, const QString& text);

    void paint(QPainter* p, const QStyleOptionViewItem& option, const QModelIndex& index) const override;

protected:
    virtual QColor textColour(const QStyleOptionViewItem& option) const = 0;
};
