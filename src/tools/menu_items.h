#pragma once
// The radio's 153 menu items: names and range texts of both models, the
// kind of editor each range calls for, and the fixed value texts the table
// items choose from. Pure data, no port and no window.

#include <QList>
#include <QString>
#include <QStringList>

#include <optional>
#include <utility>

namespace menu {

inline constexpr int ItemCount = 153;

struct MenuItem
{
    int number = 0;   // 1..153, sent as three digits
    QString name;
    QString range;    // as the radio's menu shows it; decides the kind
};

// True for the two models the program knows: "0670" FT-991A, "0570" FT-991.
bool knownModel(const QString& radioId);
// The model's items in order; any other RadioId gets a single item whose
// name and range read "Unsupported radio model".
QList<MenuItem> MenuItemTable(const QString& radioId);

enum class Kind { Option, ReadOnly, Table, Signed, Plain };
Kind MenuValueKind(int number, const QString& range);

// The options of an option range, blanks around each dropped.
QStringList rangeOptions(const QString& range);

// The value-text table a table item chooses from; empty for other items.
const QStringList& valueTextTable(int number);

// The lowest and highest number written in a range text ("–20kHz~+20kHz"
// gives -20 and 20; the en dash counts as a minus); nothing without numbers.
std::optional<std::pair<long long, long long>> rangeBounds(const QString& range);

// "001".."153".
QString itemText(int number);

} // namespace menu
