// Saving over an existing file through the real file dialog: whatever the
// user types, the question before a file is replaced names the file that
// will be written, for every kind of file the program saves.

#include <QtTest>

#include <QAction>
#include <QApplication>
#include <QFileDialog>
#include <QLineEdit>
#include <QMessageBox>
#include <QTemporaryDir>
#include <functional>
#include <memory>

#include "app/dialogs.h"
#include "app/form_on_demand.h"
#include "app/forms.h"
#include "app/main_window.h"
#include "memory/memory_record.h"
#include "memory/memory_view.h"
#include "support/app_fixture.h"
#include "support/channel_records.h"
#include "tools/equalizer_window.h"
#include "tools/menu_window.h"
#include "widgets/speed_button.h"

// What opens a save dialog: a window's control or handler.
using Press = std::function<void()>;
Q_DECLARE_METATYPE(Press)

namespace {

// The user at the save dialog opened by `press`: types `typed` into the
// name box of the folder `dir`, presses Return, and answers every question
// with `answer`; a file dialog still open after that (Qt's stays open after
// a No) is cancelled, and so is one that waits too long, so a test fails
// rather than hangs. Returns the questions asked, in order.
QStringList saveTyping(const Press& press, const QString& dir, const QString& typed,
                       QMessageBox::StandardButton answer)
{
    QStringList questions;
    bool typedIn = false;
    QDeadlineTimer bound(20000);
    QTimer user;
    user.setInterval(10);
    QObject::connect(&user, &QTimer::timeout, [&] {
        QWidget* modal = QApplication::activeModalWidget();
        if (auto* box = qobject_cast<QMessageBox*>(modal)) {
            questions << box->text();
            if (QAbstractButton* button = box->button(answer))
                button->click();
            else
                box->reject();
        } else if (auto* dialog = qobject_cast<QFileDialog*>(modal)) {
            if (typedIn || bound.hasExpired()) {
                dialog->reject();
                return;
            }
            typedIn = true;
            dialog->setDirectory(dir);
            auto* name = dialog->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
            QVERIFY(name);
            name->setText(typed);
            // From the event loop, not from here: the question it may ask
            // waits for this timer to answer it.
            QMetaObject::invokeMethod(
                name, [name] { QTest::keyClick(name, Qt::Key_Return); }, Qt::QueuedConnection);
        }
    });
    user.start();
    press();
    return questions;
}

QByteArray contents(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

} // namespace

class TestSaveDialogs : public QObject
{
    Q_OBJECT

    std::unique_ptr<AppFixture> fx;

private slots:
    void initTestCase()
    {
        fx = std::make_unique<AppFixture>();
        fx->start();
        QStringList channels(100, memrec::EmptyRecord);
        channels[0] = testRecord("001", "145500000", '4', '0', '0', "CLUB", "000", "000");
        memview::replaceModel(Form1, channels, [](const QString& r) { return memrec::listItemText(r); });
        Form1->RadioId = QStringLiteral("0670");
        QVERIFY(formOnDemand(Form5) && formOnDemand(Form9));
    }
    void cleanupTestCase() { fx.reset(); }

    void extensionOfATypedName_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("written");
        QTest::newRow("none") << "/tmp/club" << "/tmp/club.M9A";
        QTest::newRow("a dot and nothing after it") << "/tmp/club." << "/tmp/club.M9A";
        QTest::newRow("one of its own") << "/tmp/club.txt" << "/tmp/club.txt";
        QTest::newRow("a dot in the folder only") << "/tmp/my.files/club" << "/tmp/my.files/club.M9A";
    }
    void extensionOfATypedName()
    {
        QFETCH(QString, typed);
        QFETCH(QString, written);
        QCOMPARE(dialogs::withExtension(typed, QStringLiteral(".M9A")), written);
    }

    void anExistingFileIsReplacedOnlyWhenTheUserSaysYes_data()
    {
        QTest::addColumn<QString>("extension");
        QTest::addColumn<Press>("press");
        QTest::newRow("memory file") << ".M9A" << Press([] { Form1->SpeedButton51a->click(); });
        QTest::newRow("preset") << ".P9A" << Press([] { Form9->SpeedButton13->click(); });
        QTest::newRow("menu file") << ".F9A" << Press([] { Form5->SpeedButton4Click(); });
        QTest::newRow("picture") << ".jpg" << Press([] { Form9->MenuItem1->trigger(); });
    }
    void anExistingFileIsReplacedOnlyWhenTheUserSaysYes()
    {
        QFETCH(QString, extension);
        QFETCH(Press, press);
        QTemporaryDir dir;
        const QString target = dir.filePath(QStringLiteral("club") + extension);
        dialogs::installRecorder(nullptr);
        const auto restore = qScopeGuard([this] { dialogs::installRecorder(&fx->recorder); });
        // "club" is completed by the dialog before it asks; "club." only
        // after it has closed.
        for (const QString& typed : {QStringLiteral("club"), QStringLiteral("club.")}) {
            for (const QMessageBox::StandardButton answer : {QMessageBox::No, QMessageBox::Yes}) {
                QFile old(target);
                QVERIFY(old.open(QIODevice::WriteOnly | QIODevice::Truncate) && old.write("old") == 3);
                old.close();
                const QStringList asked = saveTyping(press, dir.path(), typed, answer);
                QCOMPARE(asked.size(), 1);
                QVERIFY2(asked[0].contains(QStringLiteral("club") + extension), qPrintable(asked[0]));
                QCOMPARE(contents(target) == "old", answer == QMessageBox::No);
                QCOMPARE(QDir(dir.path()).entryList(QDir::Files), QStringList{QStringLiteral("club") + extension});
            }
        }
    }
};

QTEST_MAIN(TestSaveDialogs)
#include "tst_save_dialogs.moc"
