/*
 * Builds where a recording is saved and what it is called. Every path starts at programFolder,
 * which is the application's directory unless setProgramFolder stored a non-empty override.
 * dayFolder adds a dated folder under "Recordings". fileName joins the name's parts and then
 * cleans the whole result with safeFileNamePart. numberedFileName makes the retry names for a name
 * that is already taken.
 */
#include "audio/recording_name.h"

#include "app/util.h"

#include <QCoreApplication>
#include <QDir>
#include <cmath>

namespace recording {

namespace {

QString& folderOverride()
{
    static QString folder;
    return folder;
}

} // namespace

QString programFolder()
{
    const QString& folder = folderOverride();
    return folder.isEmpty() ? QCoreApplication::applicationDirPath() : folder;
}

void setProgramFolder(const QString& folder) { folderOverride() = folder; }

QString dayFolder(const QDate& day)
{
    // The trailing '/' lets a caller append a file name straight onto the folder string.
    return QDir(programFolder()).filePath(QStringLiteral("Recordings/") + day.toString(QStringLiteral("yyyy-MM-dd")))
           + QLatin1Char('/');
}

QString frequencyText(const QString& f)
{
    // Only exactly nine characters, all digits, are formatted; anything else adds nothing to the
    // name.
    if (f.size() != 9)
        return {};
    for (const QChar c : f)
        if (!c.isDigit())
            return {};
    const util::FrequencyParts parts = util::frequencyParts(f);
    return parts.number + parts.unit;
}

// The bar's 35..130 maps linearly onto 1..9, so 35 gives S1, 130 gives S9, and 83 gives 48/95*8+1
// ≈ 5.04, which becomes S5.
int sLevel(int barValue)
{
    // nearbyint rounds halves to the even neighbour in the default rounding mode.
    return int(std::nearbyint((barValue - 35) / 95.0 * 8.0 + 1.0));
}

QString safeFileNamePart(const QString& text)
{
    QString out = text;
    for (QChar& c : out) {
        const char16_t u = c.unicode();
        if (u < 0x20 || u == 0x7F || QStringView(u"/\\:*?\"<>|").contains(c))
            c = QLatin1Char('_');
    }
    return out;
}

QString fileName(const NameParts& p)
{
    QString name = p.time.toString(QStringLiteral("yyyy-MM-dd_hh-mm-ss"));
    // The separators stay even when a part is empty. Cleaning the whole name afterwards turns a
    // '/' or ':' in the channel text into '_'.
    name += QLatin1Char('_') + p.channel + QLatin1Char('_');
    name += frequencyText(p.frequencyDigits);
    name += p.modeSuffix;
    name += QLatin1Char('_');
    if (p.sMeterBar)
        name += QLatin1Char('S') + QString::number(sLevel(*p.sMeterBar));
    if (p.ctcssTone)
        name += QStringLiteral("_CTC") + *p.ctcssTone + QStringLiteral("Hz");
    return safeFileNamePart(name) + QStringLiteral(".wav");
}

QString numberedFileName(const QString& fileName, int n)
{
    // The first try keeps the plain name. Later tries insert the number, so "a.wav" with n = 3
    // becomes "a_3.wav". A name without ".wav" still gets ".wav" appended.
    if (n <= 1)
        return fileName;
    QString base = fileName;
    if (base.endsWith(QLatin1String(".wav")))
        base.chop(4);
    return base + QLatin1Char('_') + QString::number(n) + QStringLiteral(".wav");
}

} // namespace recording
