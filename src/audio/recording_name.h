#pragma once
// Where a recording goes and what it is called: a folder per day under the
// program's folder, and a name made of the time, the channel, the
// frequency, the mode, the signal strength and a detected CTCSS tone.

#include <QDateTime>
#include <QString>
#include <optional>

namespace recording {

// The folder that holds "Recordings" and the player program: the program's
// own folder unless a test names another.
QString programFolder();
void setProgramFolder(const QString& folder);

// "<program folder>/Recordings/yyyy-mm-dd/" for that day.
QString dayFolder(const QDate& day);

// The frequency of the nine display digits (100 MHz down to 1 Hz):
// "7.074MHz", "14.0745MHz", "145.500MHz", "475.5kHz", "075kHz". Empty when
// the text is not nine digits.
QString frequencyText(const QString& nineDigits);

// S-level of an S-meter bar reading (35..130 is S1..S9), rounded half to even.
int sLevel(int barValue);

// Characters a file name cannot hold (path separators, NUL, control
// characters and those other systems refuse) become "_".
QString safeFileNamePart(const QString& text);

struct NameParts
{
    QDateTime time;
    QString channel;                 // the channel name display
    QString frequencyDigits;         // the nine digits
    QString modeSuffix;              // "_FM", "_CW_USB", ... or empty
    std::optional<int> sMeterBar;    // the bar's value while it is shown
    std::optional<QString> ctcssTone; // the tone label while the tone search runs
};

// "2024-05-01_14-03-22_VFO-A_145.500MHz_FM_S9_CTC88.5Hz.wav"
QString fileName(const NameParts& parts);

// The file name with "_2", "_3", ... before ".wav" for the n-th try (n > 1).
QString numberedFileName(const QString& fileName, int n);

} // namespace recording
