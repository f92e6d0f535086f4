#pragma once
// How a menu item's value travels: the radio's answer turned into the text
// the editor shows (decode), what the editor offers for that text, and the
// user's choice turned into the command that writes it (encode). Also the
// cutting of menu replies out of what the port delivered.

#include "tools/menu_items.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

namespace menu {

// "EX" + three digits + ";": reads an item.
QByteArray readCommand(int number);

// The value part of a stored answer: the text between "EX" + number and
// the closing ";"; nothing for an answer shorter than 7 characters.
std::optional<QString> answerValue(const QString& answer);

// The value text to show for an answer, or `current` when the answer does
// not give one.
QString DecodeMenuAnswer(const QString& radioId, int number, const QString& range, const QString& answer,
                         const QString& current);

// What the editor offers for an item whose shown value is `shown`.
struct Editor
{
    Kind kind = Kind::Plain;
    // Option and table items: the chooser's entries and the selected one
    // (-1: the shown value matches none).
    QStringList entries;
    int selected = -1;
    // Signed, plain and read-only items: the edit field's text and length limit.
    QString editText;
    int maxLength = 8;
};
Editor prepareEditor(int number, const QString& range, const QString& shown, std::optional<int> valueWidth);

// The write command for the user's choice, or a message why nothing may be
// written. Neither is set when the choice simply writes nothing (read-only
// item, empty plain field, no chosen entry, unknown model).
struct Encoded
{
    std::optional<QByteArray> command;
    QString error;
};
// chosenIndex: the chooser's selection (-1 for none); editText: the edit
// field; valueWidth: how many characters the radio's answer for this item
// carried.
Encoded EncodeMenuValue(const QString& radioId, int number, const QString& range, int chosenIndex,
                        const QString& editText, int valueWidth);

// One reply of the radio to a menu read.
struct Reply
{
    int number = 0;
    QString answer; // whole, "EX" and ";" included
};

// Cuts menu replies out of the bytes the port delivers. A reply counts only
// in its complete form, "EX" + its item + digits with an optional sign (for
// item 087 letters and digits) + ";", and only for the item it names;
// refusals ("?;"), garbled bytes and stray pieces are dropped. The start of
// a reply still arriving is kept for the next call.
class ReplyCutter
{
public:
    QList<Reply> take(const QByteArray& arrival);
    void clear() { m_pending.clear(); }

private:
    QByteArray m_pending;
};

} // namespace menu
