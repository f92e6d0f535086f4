/*
 * Paints item-view cells. Each cell is filled with the highlight or base brush, then its text is
 * drawn at a 2-pixel top-left inset, in a font fitted to that box, with the pen chosen by the
 * subclass.
 */
#include "widgets/fitted_cell_delegate.h"

#include "widgets/text_fit.h"

#include <QPainter>

QRect FittedCellDelegate::textBox(const QRect& cell)
{
    return cell.adjusted(2, 2, 0, 0);
}

int FittedCellDelegate::textFlags()
{
    return Qt::AlignLeft | Qt::AlignTop | Qt::TextSingleLine;
}

QFont FittedCellDelegate::shownFont(const QFont& font, const QRect& cell, const QString& text)
{
    return textfit::fitted(font, textBox(cell), textFlags(), text);
}

void FittedCellDelegate::paint(QPainter* p, const QStyleOptionViewItem& option, const QModelIndex& index) const
{
    const bool selected = option.state & QStyle::State_Selected;
    const QString text = index.data().toString();
    p->save();
    p->fillRect(option.rect, selected ? option.palette.highlight() : option.palette.base());
    p->setPen(textColour(option));
    // Clipping keeps text that still overflows out of neighbouring cells. save and restore hand
    // the painter back as the view gave it.
    p->setClipRect(option.rect);
    p->setFont(shownFont(option.font, option.rect, text));
    p->drawText(textBox(option.rect), textFlags(), text);
    p->restore();
}
