#include "widgets/choice_list.h"

#include <QKeyEvent>
#include <QMouseEvent>

ChoiceList::ChoiceList(QWidget* parent) : QListWidget(parent)
{
    setSelectionMode(QAbstractItemView::SingleSelection);
}

void ChoiceList::mousePressEvent(QMouseEvent* e)
{
    m_rowAtPress = currentRow();
    QListWidget::mousePressEvent(e);
}

void ChoiceList::mouseReleaseEvent(QMouseEvent* e)
{
    QListWidget::mouseReleaseEvent(e);
    if (e->button() != Qt::LeftButton || currentRow() < 0)
        return;
    // A click on an item chooses it again; a drag that ends beside the
    // items still chose the item it left selected.
    if (itemAt(e->position().toPoint()) || currentRow() != m_rowAtPress)
        emit chosen(currentRow());
}

void ChoiceList::keyPressEvent(QKeyEvent* e)
{
    const int before = currentRow();
    QListWidget::keyPressEvent(e);
    if (currentRow() >= 0 && currentRow() != before)
        emit chosen(currentRow());
}
