#pragma once
// Helpers around the main window's memory lists, for the code that fills
// them (start-up, transfers, files) as well as the lists' own handlers.

#include <QString>
#include <QStringList>

class QListWidget;
class QListWidgetItem;
class TForm1;

namespace memview {

// Channel of row 0 of a name list column (0..4): 1, 21, 41, 61, 81.
inline int columnBase(int column) { return 1 + 20 * column; }
// The column (0..4) of a name list, or -1.
int columnOf(const TForm1* f, const QListWidget* list);
// The list's selected row, or -1 when nothing is selected.
int selectedRow(const QListWidget* list);

// The name list item of channel 1..100, or nullptr.
QListWidgetItem* nameItem(const TForm1* f, int channel);
// The model becomes `lines` (line i is channel i + 1) and each name list
// item the text itemText gives for its line; no list Click runs meanwhile.
void replaceModel(TForm1* f, const QStringList& lines, QString (*itemText)(const QString&));

// Selection changes made while one of these lives run no list Click: for
// code that selects, clears or refills the name lists itself.
class QuietMemoryLists
{
public:
    explicit QuietMemoryLists(TForm1* form);
    ~QuietMemoryLists();
    QuietMemoryLists(const QuietMemoryLists&) = delete;
    QuietMemoryLists& operator=(const QuietMemoryLists&) = delete;

private:
    TForm1* m_form;
    bool m_was;
};

} // namespace memview
