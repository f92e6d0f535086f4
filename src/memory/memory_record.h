#pragma once
// One memory channel as one line of text, the way the program keeps, stores
// and exchanges it. An empty channel is "?;". A stored channel is
//
//   MT ccc fffffffff +000000 m 1 t 00 s 0 nnnnnnnnnnnn CN01ddd CN00ttt _ k ;
//   1  3   6         15      22  24   27  29           41      48      55 56 57
//
// (positions counted from 1, blanks added here only for reading): channel,
// frequency in Hz, clarifier part, mode pair, tone mode, shift, 12-character
// name, DCS command with its code index, CTCSS command with its tone index,
// and the skip flag. Positions 1-40 are the radio's channel command; the two
// tone parts are its CN commands without their ";". Records from the XML
// import stop after the CTCSS part (55 characters, no skip part).
//
// A ";" may only ever stand at the end: the radio's command ends at the
// first one and the stored model is split at it.
//
// Pure code: the lists, the editor row, the transfers and the files all
// read and build records through here.

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringView>

#include <array>
#include <optional>

namespace memrec {

inline constexpr int ChannelCount = 100;
inline constexpr int RecordLength = 57;       // with the skip part
inline constexpr int ImportRecordLength = 55; // without it
// Shorter records are shown as an empty channel by the editor row.
inline constexpr int ShownLength = 54;
inline constexpr int NameLength = 12;

inline const QString EmptyRecord = QStringLiteral("?;");
inline const QString EmptyNameItem = QStringLiteral("[Empty name]");

// Mode code (position 22) and the editor's mode list, index for index.
struct ModeCodeRow
{
    char code;
    const char* caption;
};
inline constexpr std::array<ModeCodeRow, 8> ModeCodes{{
    {'1', "LSB"},
    {'2', "USB"},
    {'3', "CW"},
    {'4', "FM"},
    {'5', "AM"},
    {'E', "C4FM"},
    {'B', "FM-N"},
    {'D', "AM-N"},
}};
// The editor's list index of a mode code, or -1 for the radio's other codes.
int modeIndex(QChar code);
// The code of a list index, or 0 outside the list.
char modeCode(int index);

// Tone modes (position 24): 0 off, 1 CTCSS Tx/Rx, 2 CTCSS Tx, 3 DCS Tx/Rx,
// 4 DCS Tx. The first two use the CTCSS index, the last two the DCS index.
inline constexpr int ToneModeCount = 5;
inline constexpr int ShiftCount = 3; // simplex, plus, minus
inline bool usesDcs(int toneMode) { return toneMode == 3 || toneMode == 4; }
inline bool usesCtcss(int toneMode) { return toneMode == 1 || toneMode == 2; }

// "001" .. "100".
QString channelText(int channel);

bool isEmptyChannel(QStringView record);

// A message about some channels: `one` when there is a single one, else
// `many`, with %1 their numbers ("5, 9, 12").
QString aboutChannels(const QList<int>& channels, const QString& one, const QString& many);

// The character after the first "_" behind the name field (position 41 or
// later); '0' when there is none.
QChar skipFlag(QStringView record);
bool isSkipped(QStringView record);

// Positions 29-40 as they stand (fewer characters when the record is
// shorter, none when it ends before them).
QString nameField(QStringView record);
// A name list's item for a record: the empty text for "?;", "[Empty name]"
// for a blank name, else the 12-character name field.
QString listItemText(QStringView record);
// The item for a name as typed: "[Empty name]" when it is blank, else the
// name padded to 12 characters.
QString listItemForName(const QString& name);

inline bool isPrintableAscii(QChar c) { return c.unicode() >= 0x20 && c.unicode() <= 0x7E; }
// Names the radio takes: at most 12 printable ASCII characters, no ";".
bool isValidName(QStringView name);

// The record moved to another channel: positions 3-5 replaced. A record
// without a channel field ("?;" and anything not starting "MT") stays as it is.
QString withChannel(QStringView record, int channel);

// True for a stored record the radio can be given as it stands: 57 or 55
// characters, every field in its range and its fixed text in place, a name
// of printable ASCII without ";", and ";" only at the end.
bool isValidRecord(QStringView record);

// The three commands of a record: positions 1-40, 41-47 and 48-54, each with
// its ";". Empty for a record shorter than the CTCSS part.
QByteArray channelCommand(QStringView record);
QByteArray dcsCommand(QStringView record);
QByteArray ctcssCommand(QStringView record);

// What the editor row shows and what it holds. An index of -1 is "no
// selection".
struct EditorValues
{
    QString frequency;  // Edit4: digits
    int shift = -1;     // ComboBox1
    int mode = -1;      // ComboBox2
    int toneMode = -1;  // ComboBox3
    int toneIndex = -1; // ComboBox4: CTCSS index or DCS index by the tone mode
    QString name;       // Edit5, trailing blanks removed
    bool skip = false;  // CheckBox1

    bool operator==(const EditorValues&) const = default;
};

// The row for a record, or nothing when the row is to be cleared: an empty,
// short or malformed record (frequency not nine digits, a shift or tone-mode
// digit outside its list, a tone index the tone mode needs that is not a
// number inside its list). A mode code outside the editor's list leaves the
// mode unselected; a non-digit shift or tone mode leaves that unselected.
std::optional<EditorValues> editorValues(QStringView record);

// Every field of a channel the program writes itself. The clarifier part is
// "+000000" and the mode pair's second character "1".
struct ChannelFields
{
    int channel = 0;          // 1..100
    long long frequency = 0;  // Hz, 0..999,999,999
    char modeCode = '1';      // one of ModeCodes
    int toneMode = 0;         // 0..4
    int shift = 0;            // 0..2
    QString name;             // isValidName; padded to 12
    int dcsIndex = 0;         // 0..103
    int ctcssIndex = 0;       // 0..49
};
enum class SkipPart { None, NotSkipped, Skipped };
// The record, or nothing when a field is outside its range. With
// SkipPart::None the record has 55 characters (as the XML import builds it).
std::optional<QString> buildRecord(const ChannelFields& fields, SkipPart skip);

enum class EditorError {
    None,
    MissingFields, // no frequency, shift, mode or tone mode; tone mode on without a tone value
    InvalidName,   // a name the radio cannot take
    InvalidChannel,
};
struct EditorRecord
{
    EditorError error = EditorError::None;
    QString record;   // 57 characters, skip part from the check box
    QString listItem; // the name list's item for it
};
// The record "Save selected" writes for the editor row: the tone index goes
// to the tone mode's part, the other tone part gets index 0.
EditorRecord recordFromEditor(int channel, const EditorValues& values);

// Height and top of the memory area's button panel, by whether the view is
// on, whether the main window is enlarged and by its enlarged width.
struct PanelPlace
{
    int height;
    int top;
    bool operator==(const PanelPlace&) const = default;
};
PanelPlace memoryPanelPlace(bool viewOn, bool enlarged, int scaledWidth);

} // namespace memrec
