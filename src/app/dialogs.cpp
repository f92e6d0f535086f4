/*
 * Wraps message boxes, file dialogs and URL opening. While a test Recorder is installed, nothing
 * is shown: texts and requests are appended to it, and answers are taken from the front of its
 * queues. Without a recorder, each call builds a Qt dialog titled with appTitle, using plain-text
 * format, and blocks in exec. getSaveFileName adds the kind's extension through withExtension and
 * asks again before replacing a file the dialog did not ask about. savePictureAs builds on
 * getSaveFileName.
 */
#include "app/dialogs.h"

#include <QApplication>
#include <QDesktopServices>
#include <QFileDialog>
#include <QFileInfo>
#include <QImageWriter>
#include <QSaveFile>

namespace dialogs {

namespace {
// Not owned: installRecorder only stores the pointer, so the recorder must outlive its
// installation.
Recorder* g_recorder = nullptr;

// The program's title, on every message box. (Not the application display
// name: Qt would append that to every window caption.)
QString appTitle()
{
    return QStringLiteral("Corvane 3.04");
}
} // namespace

void installRecorder(Recorder* r) { g_recorder = r; }
Recorder* recorder() { return g_recorder; }

namespace {
void record(const QString& text)
{
    // Called only after the callers have checked that g_recorder is set.
    g_recorder->shown << text;
    if (g_recorder->onShown)
        g_recorder->onShown(text);
}
} // namespace

void showMessage(const QString& text, QWidget* parent)
{
    if (g_recorder) {
        record(text);
        return;
    }
    QMessageBox box(QMessageBox::Information, appTitle(), text, QMessageBox::Ok, parent);
    // Plain text, so a message containing < or & shows those characters as typed rather than as
    // rich text.
    box.setTextFormat(Qt::PlainText);
    box.exec();
}

void showError(const QString& text, QWidget* parent)
{
    if (g_recorder) {
        record(text);
        return;
    }
    QMessageBox box(QMessageBox::Warning, appTitle(), text, QMessageBox::Ok, parent);
    box.setTextFormat(Qt::PlainText);
    box.exec();
}

bool askYesNo(const QString& text, QWidget* parent, const QString& title)
{
    if (g_recorder) {
        record(text);
        // An empty queue answers no.
        return g_recorder->yesNoAnswers.isEmpty() ? false : g_recorder->yesNoAnswers.takeFirst();
    }
    QMessageBox box(QMessageBox::Question, title.isEmpty() ? appTitle() : title, text,
                    QMessageBox::Yes | QMessageBox::No, parent);
    box.setTextFormat(Qt::PlainText);
    return box.exec() == QMessageBox::Yes;
}

QString getOpenFileName(QWidget* parent, const QString& title, const QString& dir, const QString& filter,
                        QString* selectedFilter)
{
    if (g_recorder) {
        g_recorder->fileRequests << QStringLiteral("open:") + title;
        if (selectedFilter)
            *selectedFilter = g_recorder->filterAnswers.isEmpty() ? filter.section(QStringLiteral(";;"), 0, 0)
                                                                  : g_recorder->filterAnswers.takeFirst();
        return g_recorder->fileAnswers.isEmpty() ? QString() : g_recorder->fileAnswers.takeFirst();
    }
    return QFileDialog::getOpenFileName(parent, title, dir, filter, selectedFilter);
}

QString getSaveFileName(QWidget* parent, const QString& title, const QString& fileName, const QString& filter,
                        const QString& extension)
{
    QString chosen;
    if (g_recorder) {
        g_recorder->fileRequests << QStringLiteral("save:") + fileName;
        chosen = g_recorder->fileAnswers.isEmpty() ? QString() : g_recorder->fileAnswers.takeFirst();
    } else {
        // Qt's own dialog rather than the desktop's: it adds the default
        // suffix before its "replace?" question, so the question is about
        // the file that will really be written.
        QFileDialog dialog(parent, title, fileName, filter);
        dialog.setAcceptMode(QFileDialog::AcceptSave);
        dialog.setFileMode(QFileDialog::AnyFile);
        dialog.setOption(QFileDialog::DontUseNativeDialog);
        // mid(1) drops the leading dot: ".jpg" becomes "jpg", the form setDefaultSuffix takes.
        dialog.setDefaultSuffix(extension.mid(1));
        if (dialog.exec() == QDialog::Accepted)
            chosen = dialog.selectedFiles().value(0);
    }
    if (chosen.isEmpty())
        return QString();
    const QString path = withExtension(chosen, extension);
    // The dialog leaves a name with a dot ("name.") as typed and asked only
    // about that name; the file written is another one, so ask again.
    if (path != chosen && QFileInfo::exists(path)
        && !askYesNo(QStringLiteral("%1 already exists.\nDo you want to replace it?").arg(QFileInfo(path).fileName()),
                     parent, title))
        return QString();
    return path;
}

QString withExtension(const QString& path, const QString& extension)
{
    if (extension.isEmpty() || !QFileInfo(path).suffix().isEmpty())
        return path;
    // Examples with ".M9A": "log" and "log." both become "log.M9A", while "log.txt" is returned
    // unchanged. Any path is returned unchanged when the extension is empty.
    return (path.endsWith(QLatin1Char('.')) ? path.chopped(1) : path) + extension;
}

void savePictureAs(QWidget* parent, const QImage& picture, const QString& fileName)
{
    const QString path = getSaveFileName(parent, QStringLiteral("Save file"), fileName,
                                         QStringLiteral("Picture (*.JPG *.jpg)"), QStringLiteral(".jpg"));
    if (path.isEmpty())
        return;
    QSaveFile file(path);
    // The format comes from the final path's suffix, lowercased, so a typed "x.png" is written as
    // PNG and "x" is written as "x.jpg" in JPEG.
    QImageWriter writer(&file, QFileInfo(path).suffix().toLower().toLatin1());
    // commit moves the temporary file into place only after a whole write, and the chain stops at
    // the first step that fails.
    if (file.open(QIODevice::WriteOnly) && writer.write(picture) && file.commit())
        return;
    // The writer's own message is used when it has one; otherwise the failure was in opening or
    // committing the file.
    const QString reason = writer.error() != QImageWriter::UnknownError ? writer.errorString() : file.errorString();
    // Discards the temporary file, so an existing file under that name stays as it was.
    file.cancelWriting();
    showError(QLatin1String(PictureSaveFailed) + path + QStringLiteral(" (") + reason + QStringLiteral(")"), parent);
}

bool openUrl(const QUrl& url)
{
    if (g_recorder) {
        // A recorded open always reports success.
        g_recorder->openedUrls << url;
        return true;
    }
    return QDesktopServices::openUrl(url);
}

} // namespace dialogs
