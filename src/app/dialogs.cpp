#include "app/dialogs.h"

#include <QApplication>
#include <QDesktopServices>
#include <QFileDialog>
#include <QFileInfo>
#include <QImageWriter>
#include <QSaveFile>

namespace dialogs {

namespace {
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

QString getSaveFileName(QWidget* parent, const QString& title, const QString& fileName, const QString& filter)
{
    if (g_recorder) {
        g_recorder->fileRequests << QStringLiteral("save:") + fileName;
        return g_recorder->fileAnswers.isEmpty() ? QString() : g_recorder->fileAnswers.takeFirst();
    }
    return QFileDialog::getSaveFileName(parent, title, fileName, filter);
}

QString withExtension(const QString& path, const QString& extension)
{
    return QFileInfo(path).suffix().isEmpty() ? path + extension : path;
}

void savePictureAs(QWidget* parent, const QImage& picture, const QString& fileName)
{
    QString path = getSaveFileName(parent, QStringLiteral("Save file"), fileName,
                                   QStringLiteral("Picture (*.JPG *.jpg)"));
    if (path.isEmpty())
        return;
    path = withExtension(path, QStringLiteral(".jpg"));
    QSaveFile file(path);
    QImageWriter writer(&file, QFileInfo(path).suffix().toLower().toLatin1());
    if (file.open(QIODevice::WriteOnly) && writer.write(picture) && file.commit())
        return;
    const QString reason = writer.error() != QImageWriter::UnknownError ? writer.errorString() : file.errorString();
    file.cancelWriting();
    showError(QLatin1String(PictureSaveFailed) + path + QStringLiteral(" (") + reason + QStringLiteral(")"), parent);
}

bool openUrl(const QUrl& url)
{
    if (g_recorder) {
        g_recorder->openedUrls << url;
        return true;
    }
    return QDesktopServices::openUrl(url);
}

} // namespace dialogs
