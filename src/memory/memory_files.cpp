// The file buttons of the memory area: the model saved to a memory file,
// and loaded back from one or imported from another program's XML list.
// Loading replaces the model only once every line has been read, and makes
// the loaded channels ready to be sent with "Save to Trx".

#include <QFile>
#include <QSaveFile>

#include "app/dialogs.h"
#include "app/main_window.h"
#include "memory/memory_file.h"
#include "memory/memory_record.h"
#include "memory/memory_view.h"

namespace {

const QString MemoryFileFilter = QStringLiteral("FT991A Memory File (*.M9A)");
const QString XmlFilter = QStringLiteral("Win4Yaesu Memory (*.xml)");

} // namespace

void TForm1::SpeedButton51Click()
{
    QStringList lines;
    for (int i = 0; i < ListBox4->count(); ++i)
        lines << ListBox4->item(i)->text();
    if (memfile::allEmpty(lines)) {
        dialogs::showMessage(QStringLiteral("All memory channels are empty: there is nothing to save."), this);
        return;
    }
    const QString path = dialogs::getSaveFileName(this, QStringLiteral("Save file"), QString(), MemoryFileFilter,
                                                  QStringLiteral(".M9A"));
    if (path.isEmpty())
        return;
    // What the file cannot keep goes as blanks: a line that Open would
    // refuse would lose every channel of the file.
    QList<int> blanked;
    const QByteArray bytes = memfile::encodeMemoryFile(lines, &blanked);
    // Written aside and put in place whole: a failed write leaves the old file.
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size() || !file.commit()) {
        dialogs::showError(
            QStringLiteral("The memory file %1 could not be written: %2").arg(path, file.errorString()), this);
        return;
    }
    if (!blanked.isEmpty())
        dialogs::showMessage(
            memrec::aboutChannels(
                blanked,
                QStringLiteral("Channel %1 held characters a memory file cannot keep; they were saved as blanks."),
                QStringLiteral("Channels %1 held characters a memory file cannot keep; they were saved as blanks.")),
            this);
}

void TForm1::SpeedButton52Click()
{
    if (!Memory_progress->isHidden())
        return;
    QString filter;
    const QString path = dialogs::getOpenFileName(this, QStringLiteral("Open file"), QString(),
                                                  MemoryFileFilter + QStringLiteral(";;") + XmlFilter, &filter);
    if (path.isEmpty() || !Memory_progress->isHidden())
        return;
    // The filter left selected decides how the file is read, not its name.
    const bool xml = filter == XmlFilter;
    const qint64 limit = xml ? memfile::MaxXmlFileBytes : memfile::MaxMemoryFileBytes;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        dialogs::showError(QStringLiteral("The file %1 could not be read: %2").arg(path, file.errorString()), this);
        return;
    }
    const QByteArray bytes = file.read(limit + 1);
    const memfile::Loaded loaded = xml ? memfile::importMemoryXml(bytes) : memfile::decodeMemoryFile(bytes);
    if (!loaded.error.isEmpty()) {
        dialogs::showError(loaded.error, this);
        return;
    }
    memview::replaceModel(this, loaded.lines, [](const QString& line) { return memfile::loadedName(line); });
    SpeedButton53a->setEnabled(true);
    if (!loaded.adjusted.isEmpty())
        dialogs::showMessage(
            memrec::aboutChannels(loaded.adjusted,
                                  QStringLiteral("Channel %1 held values the radio cannot take; it was imported with "
                                                 "blanks, default values or as an empty channel."),
                                  QStringLiteral("Channels %1 held values the radio cannot take; they were imported "
                                                 "with blanks, default values or as empty channels.")),
            this);
}
