#pragma once
// Every message box and file dialog of the program goes through here, so the
// tests can record what would have been shown and answer for the user
// instead of blocking on a modal window.

#include <QMessageBox>
#include <QString>
#include <QStringList>
#include <QUrl>
#include <functional>

class QImage;
class QWidget;

namespace dialogs {

// Shows an information message with an OK button.
void showMessage(const QString& text, QWidget* parent = nullptr);
// Shows a warning / error message with an OK button.
void showError(const QString& text, QWidget* parent = nullptr);
// Asks a yes/no question; returns true for yes.
bool askYesNo(const QString& text, QWidget* parent = nullptr, const QString& title = QString());
// File dialogs; an empty string means cancelled. filter uses Qt's syntax.
// With selectedFilter the open dialog also tells which filter the user left
// selected (the first one unless the user changed it).
QString getOpenFileName(QWidget* parent, const QString& title, const QString& dir, const QString& filter,
                        QString* selectedFilter = nullptr);
// The save dialog takes the kind's `extension` (".M9A"; empty: the name as
// typed) and gives the path to write: a name typed without an extension gets
// it, and an existing file under the name that will be written is replaced
// only when the user says yes.
QString getSaveFileName(QWidget* parent, const QString& title, const QString& fileName, const QString& filter,
                        const QString& extension);
// A saved file's path with `extension` (".M9A") added when the name was
// typed without one ("name." counts as without), so that the open dialog's
// filter shows the file.
QString withExtension(const QString& path, const QString& extension);
// Asks where to save a picture (fileName is the name offered, the filter
// offers JPG) and writes it there in the format its suffix names, ".jpg"
// added when none is typed. The file is written aside and moved into place
// only when whole, so a failed save leaves an old file as it was; a failure
// is reported in one message starting with PictureSaveFailed.
void savePictureAs(QWidget* parent, const QImage& picture, const QString& fileName);
inline constexpr const char* PictureSaveFailed = "The picture could not be saved: ";
// Opens a web page, a "mailto:" address or a local folder with the desktop's
// own program; false when none could.
bool openUrl(const QUrl& url);

// The test seam. While a recorder is installed nothing is shown: each call
// is appended to `shown` and answered from the queues (empty queue: "no" and
// "cancelled").
struct Recorder
{
    QStringList shown;          // message texts, in order
    QList<bool> yesNoAnswers;   // answers for askYesNo, first is used first
    QStringList fileAnswers;    // answers for the file dialogs
    QStringList filterAnswers;  // the open dialog's selected filter (empty queue: the first)
    QStringList fileRequests;   // "open:<title>" / "save:<fileName>"
    // Called with each message text as it is recorded (when set), so a test
    // can see what had happened by the time the user would have seen it.
    std::function<void(const QString&)> onShown;
    QList<QUrl> openedUrls;     // what openUrl was asked to open
};
void installRecorder(Recorder* recorder); // nullptr removes it
Recorder* recorder();

} // namespace dialogs
