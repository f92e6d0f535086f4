// Memory files and the XML import: the file's exact bytes, what a reader
// refuses, the import's conversions and fallbacks, and the file buttons
// with their dialogs.

#include <QtTest>

#include <QApplication>
#include <QTemporaryDir>
#include <memory>

#include "app/forms.h"
#include "app/main_window.h"
#include "memory/memory_file.h"
#include "memory/memory_record.h"
#include "memory/memory_view.h"
#include "support/app_fixture.h"
#include "support/channel_records.h"

namespace {

QStringList emptyModel()
{
    return QStringList(100, memrec::EmptyRecord);
}

// Builds the exact bytes a memory file should hold: each line as Latin-1 followed by the line
// ending, the last line included. The CRLF default is what encodeMemoryFile output is compared
// against further down.
QByteArray fileOf(const QStringList& lines, const char* ending = "\r\n")
{
    QByteArray out;
    for (const QString& l : lines)
        out += l.toLatin1() + ending;
    return out;
}

// Text for the six elements of one XML channel. The defaults form the "repeater" row, which
// imports as channel 001 at 145500000 with mode '4', tone mode '1', shift '2', name "Repeater",
// DCS "000" and CTCSS "008". The frequency is written with comma groups.
struct XmlChannel
{
    QString frequency = QStringLiteral("145,500,000");
    QString mode = QStringLiteral("FM");
    QString ctcss = QStringLiteral("CTCSS ENC/DEC");
    QString offset = QStringLiteral("Minus Shift");
    QString label = QStringLiteral("Repeater");
    QString tone = QStringLiteral("8");
};

// A document of `count` channels, the first one given, the others empty;
// `leaveOut` names an element the first channel lacks.
QByteArray xmlDocument(const XmlChannel& first, int count = 100, const QString& leaveOut = QString())
{
    QString doc = QStringLiteral("<?xml version=\"1.0\"?>\n<MEMORIES>\n");
    for (int i = 0; i < count; ++i) {
        // Every channel after the first carries all six elements, each empty, so the other 99
        // channels import as empty channels.
        const XmlChannel c = i == 0 ? first : XmlChannel{QString(), {}, {}, {}, QString(), QString()};
        doc += QStringLiteral("  <MEMORY>");
        const QList<QPair<QString, QString>> fields = {{"FREQUENCY", c.frequency}, {"MODE", c.mode},
                                                       {"CTCSS", c.ctcss},         {"OFFSET", c.offset},
                                                       {"LABEL", c.label},         {"TONE", c.tone}};
        // Only the first channel can lack an element. The label and other values are HTML-escaped
        // so that a value cannot break the markup.
        for (const auto& [name, value] : fields)
            if (i != 0 || name != leaveOut)
                doc += QStringLiteral("<%1>%2</%1>").arg(name, value.toHtmlEscaped());
        doc += QStringLiteral("</MEMORY>\n");
    }
    return (doc + QStringLiteral("</MEMORIES>\n")).toUtf8();
}

} // namespace

// Lets QTest::addColumn and QFETCH carry XmlChannel in the data-driven xmlImport rows.
Q_DECLARE_METATYPE(XmlChannel)

namespace {

// Reads the full text of every ListBox4 item. The button tests compare it with the lines they
// stored, so the list holds whole records, not names.
QStringList model()
{
    QStringList lines;
    for (int i = 0; i < Form1->ListBox4->count(); ++i)
        lines << Form1->ListBox4->item(i)->text();
    return lines;
}

} // namespace

class TestMemoryFile : public QObject
{
    Q_OBJECT

private slots:
    void memoryFileReader_data()
    {
        // A stored record of 57 characters ending in the skip part "_1;". It sits at index 11,
        // which is channel 12.
        const QString stored = testRecord("012", "145500000", '4', '1', '0', "TWELVE", "000", "008", "_1;");
        QStringList lines = emptyModel();
        lines[11] = stored;
        QStringList innerSemicolon = lines;
        innerSemicolon[20] = QStringLiteral("MT021;x;");
        QStringList control = lines;
        // Replaces one character of channel 31 with the control character 0x07.
        control[30] = stored.left(30) + QChar(0x07) + stored.mid(31);
        QStringList blank = lines;
        // An empty line among full ones. The reader refuses it, while the writer turns an empty
        // line into the empty record.
        blank[40] = QString();

        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QString>("error"); // a part of it; empty when loaded
        QTest::newRow("CRLF") << fileOf(lines) << QString();
        QTest::newRow("LF") << fileOf(lines, "\n") << QString();
        // Bare CR endings with the final ending chopped off still load, so the last line needs no
        // terminator.
        QTest::newRow("CR, no ending after the last") << fileOf(lines, "\r").chopped(1) << QString();
        // Dropping the first line leaves 99, and the error names the count.
        QTest::newRow("99 lines") << fileOf(lines.mid(1)) << "99 lines";
        QTest::newRow("101 lines") << fileOf(lines + QStringList{memrec::EmptyRecord}) << "101 lines";
        QTest::newRow("inner ;") << fileOf(innerSemicolon) << "Line 21";
        QTest::newRow("control character") << fileOf(control) << "Line 31";
        QTest::newRow("empty line") << fileOf(blank) << "Line 41";
        // One byte over 64 KiB is refused by size, whatever the bytes are.
        QTest::newRow("over 64 KiB") << QByteArray(64 * 1024 + 1, 'x') << "too large";
    }
    void memoryFileReader()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(QString, error);
        // Each row either loads 100 lines with no error, or fails with an error containing the
        // row's text.
        const memfile::Loaded loaded = memfile::decodeMemoryFile(bytes);
        if (error.isEmpty()) {
            QCOMPARE(loaded.error, QString());
            QCOMPARE(loaded.lines.size(), 100);
            // The stored record keeps all 57 characters.
            QCOMPARE(loaded.lines[11].size(), 57);
            // Re-encoding always yields CRLF endings, whether the file came in with CRLF, LF or
            // CR, because fileOf defaults to "\r\n".
            QCOMPARE(memfile::encodeMemoryFile(loaded.lines), fileOf(loaded.lines));
        } else {
            // The error is matched as a substring. A refused file must also leave the lines empty,
            // so the caller never gets a partial model.
            QVERIFY2(loaded.error.contains(error), qPrintable(loaded.error));
            QVERIFY(loaded.lines.isEmpty());
        }
    }

    // A line the reader would refuse goes into the file with blanks in
    // place of what it cannot keep, so that every file written opens.
    void writerKeepsOnlyWhatTheReaderTakes()
    {
        const QString stored = testRecord("012", "145500000", '4', '1', '0', "TWELVE", "000", "008", "_1;");
        QStringList lines = emptyModel();
        lines[11] = stored;
        QStringList written = lines;
        // Puts character c at position `at` of the stored record on the 1-based `channel`. It also
        // sets the line the writer is expected to produce, with a blank in that place.
        const auto spoil = [&](int channel, int at, QChar c) {
            lines[channel - 1] = stored.left(at) + c + stored.mid(at + 1);
            written[channel - 1] = stored.left(at) + QLatin1Char(' ') + stored.mid(at + 1);
        };
        // Five kinds of characters are replaced here: C0 control 0x01, C1 control 0x85, DEL 0x7F,
        // an inner ';', and 0x0100, which lies outside Latin-1.
        spoil(20, 30, QChar(0x01));
        spoil(21, 31, QChar(0x85));
        spoil(22, 10, QChar(0x7F));
        spoil(23, 32, QLatin1Char(';'));
        spoil(24, 33, QChar(0x0100));
        // An empty line is written as the empty record and is reported as changed, as channel 40.
        lines[39] = QString();
        written[39] = memrec::EmptyRecord;
        lines[49] = stored.left(30) + QChar(0x00E9) + stored.mid(31); // Latin-1 is kept
        written[49] = lines[49];

        QList<int> changed;
        const QByteArray bytes = memfile::encodeMemoryFile(lines, &changed);
        // `changed` lists the 1-based channels the writer altered, in ascending order. Channel 50
        // is absent because its Latin-1 letter was kept.
        QCOMPARE(changed, (QList<int>{20, 21, 22, 23, 24, 40}));
        QCOMPARE(bytes, fileOf(written));
        // Reading the written bytes gives back exactly the adjusted lines with no error.
        const memfile::Loaded loaded = memfile::decodeMemoryFile(bytes);
        QCOMPARE(loaded.error, QString());
        QCOMPARE(loaded.lines, written);
    }

    void xmlImport_data()
    {
        QTest::addColumn<XmlChannel>("channel");
        QTest::addColumn<QString>("record");
        QTest::addColumn<bool>("adjusted");
        // The default channel imports without adjustment. Each following row changes a copy of it.
        const XmlChannel part;
        QTest::newRow("repeater") << part
                                  << testRecord("001", "145500000", '4', '1', '2', "Repeater", "000", "008", ";")
                                  << false;
        XmlChannel seven = part;
        // The value is trimmed and its dots dropped. The seven digits are zero-padded to nine,
        // giving "007074000". USB gives mode '2', "CTCSS ENC" gives tone mode '2', and Simplex
        // gives shift '0'. Padding alone is not counted as an adjustment.
        seven.frequency = QStringLiteral(" 7.074.000 ");
        seven.mode = QStringLiteral("USB");
        seven.ctcss = QStringLiteral("CTCSS ENC");
        seven.offset = QStringLiteral("Simplex");
        QTest::newRow("seven digits, trimmed")
            << seven << testRecord("001", "007074000", '2', '2', '0', "Repeater", "000", "008", ";") << false;
        XmlChannel empty = part;
        // An empty frequency gives the empty record. It is not reported as adjusted.
        empty.frequency = QString();
        QTest::newRow("empty frequency") << empty << memrec::EmptyRecord << false;
        XmlChannel tooLong = part;
        // Ten digits do not fit the nine-digit field, so the channel becomes empty and is
        // reported.
        tooLong.frequency = QStringLiteral("1,450,000,000");
        QTest::newRow("ten digits") << tooLong << memrec::EmptyRecord << true;
        XmlChannel narrow = part;
        narrow.mode = QStringLiteral("FM-N");
        // The ';' and the é each become a blank, and the label is cut to 12 characters, giving "A
        // B C and mo". FM-N gives mode 'B'.
        narrow.label = QStringLiteral("A;B\u00e9C and more");
        QTest::newRow("FM-N, label replaced")
            << narrow << testRecord("001", "145500000", 'B', '1', '2', "A B C and mo", "000", "008", ";") << true;
        // Tone 50 falls outside the CTCSS list and is imported as "000". AM-N gives mode 'D'. An
        // unknown offset gives shift '0', while the tone mode stays '1'.
        XmlChannel badTone = part;
        badTone.tone = QStringLiteral("50");
        badTone.mode = QStringLiteral("AM-N");
        badTone.offset = QStringLiteral("Odd");
        XmlChannel noTone = part;
        // An empty tone also gives index "000" and marks the channel as adjusted.
        noTone.tone = QString();
        QTest::newRow("empty tone: the first, and listed")
            << noTone << testRecord("001", "145500000", '4', '1', '2', "Repeater", "000", "000", ";") << true;
        QTest::newRow("tone out of range, unknown shift")
            << badTone << testRecord("001", "145500000", 'D', '1', '0', "Repeater", "000", "000", ";") << true;
    }
    void xmlImport()
    {
        QFETCH(XmlChannel, channel);
        QFETCH(QString, record);
        QFETCH(bool, adjusted);
        const memfile::Loaded loaded = memfile::importMemoryXml(xmlDocument(channel));
        QCOMPARE(loaded.error, QString());
        QCOMPARE(loaded.lines.size(), 100);
        QCOMPARE(loaded.lines[0], record);
        // Exactly one channel differs from the empty record, unless the first channel itself
        // imported empty.
        QCOMPARE(loaded.lines.count(memrec::EmptyRecord), record == memrec::EmptyRecord ? 100 : 99);
        // `adjusted` holds 1-based channel numbers. Here it is {1} or nothing.
        QCOMPARE(loaded.adjusted, adjusted ? QList<int>{1} : QList<int>{});
        // Every non-empty imported record must pass the strict check the transfers rely on.
        if (record != memrec::EmptyRecord)
            QVERIFY(memrec::isValidRecord(record));
    }

    void xmlRefused_data()
    {
        QTest::addColumn<QByteArray>("document");
        QTest::addColumn<QString>("error");
        // Too few MEMORY children is refused, and the error names the count found.
        QTest::newRow("99 children") << xmlDocument(XmlChannel{}, 99) << "99 channels";
        // A channel missing one of the six elements is refused as a whole, not filled with a
        // default.
        QTest::newRow("no TONE") << xmlDocument(XmlChannel{}, 100, QStringLiteral("TONE")) << "no TONE";
        // A mismatched closing tag makes the document unparseable.
        QTest::newRow("not well formed") << xmlDocument(XmlChannel{}).replace("</MEMORIES>", "</MEM>")
                                         << "not a readable";
    }
    void xmlRefused()
    {
        QFETCH(QByteArray, document);
        QFETCH(QString, error);
        const memfile::Loaded loaded = memfile::importMemoryXml(document);
        QVERIFY2(loaded.error.contains(error), qPrintable(loaded.error));
        QVERIFY(loaded.lines.isEmpty());
    }
};

// The file buttons with the dialogs answered.
class TestMemoryFileButtons : public QObject
{
    Q_OBJECT

    std::unique_ptr<AppFixture> fx;
    // Holds every file these tests write. The directory and its contents are removed when the test
    // object is destroyed.
    QTemporaryDir dir;

    QString path(const char* name) const { return dir.filePath(QLatin1String(name)); }

    // Replaces the whole model the way the application does, with listItemText giving each name
    // item's text.
    void setModel(const QStringList& lines)
    {
        memview::replaceModel(Form1, lines, [](const QString& r) { return memrec::listItemText(r); });
    }

private slots:
    // A single fixture, started once, serves every slot in this class.
    void initTestCase()
    {
        fx = std::make_unique<AppFixture>();
        fx->start();
    }
    void cleanupTestCase() { fx.reset(); }
    // Clears the dialog answers and the recorded messages so that a queued answer a test left
    // unused does not feed the next test. SpeedButton53a is disabled so that each test can see
    // whether loading enabled it.
    void init()
    {
        fx->recorder.shown.clear();
        fx->recorder.fileAnswers.clear();
        fx->recorder.filterAnswers.clear();
        fx->recorder.fileRequests.clear();
        Form1->SpeedButton53a->setEnabled(false);
    }

    void saveAndLoadGiveBackTheSameModel()
    {
        QStringList lines = emptyModel();
        lines[11] = testRecord("012", "145500000", '4', '1', '0', "", "000", "008", "_1;");
        setModel(lines);
        // Typed without an extension, the name gets the one the open dialog shows.
        fx->recorder.fileAnswers << path("one");
        // The answer has no extension. The save writes "one.M9A" and does not create "one".
        Form1->SpeedButton51a->click();
        QVERIFY(!QFile::exists(path("one")));
        QFile file(path("one.M9A"));
        QVERIFY(file.open(QIODevice::ReadOnly));
        QCOMPARE(file.readAll(), fileOf(lines));

        // The model is cleared before loading, so that a matching model proves the load filled it.
        setModel(emptyModel());
        fx->recorder.fileAnswers << path("one.M9A");
        Form1->SpeedButton52a->click();
        QCOMPARE(model(), lines);
        // A blank name from a file shows as it stands.
        QCOMPARE(memview::nameItem(Form1, 12)->text(), QString(12, QLatin1Char(' ')));
        // Channel 11 is the empty record and shows no text.
        QCOMPARE(memview::nameItem(Form1, 11)->text(), QString());
        QVERIFY(Form1->SpeedButton53a->isEnabled());
        // A successful save and load show no message.
        QCOMPARE(fx->recorder.shown, QStringList());
    }

    void aLineTheReaderRefusesIsSavedWithBlanks()
    {
        QStringList lines = emptyModel();
        lines[30] = testRecord("031", "145500000", '4', '0', '0', "AB", "000", "000", "_0;");
        QStringList blanked = lines;
        // Index 29 of channel 31's record becomes the control character 0x01, which the saved file
        // must hold as a blank.
        lines[30][29] = QChar(0x01);
        blanked[30][29] = QLatin1Char(' ');
        setModel(lines);
        fx->recorder.fileAnswers << path("noisy.M9A");
        Form1->SpeedButton51Click();
        // The save goes ahead and shows one notice naming the affected channel.
        QCOMPARE(fx->recorder.shown, QStringList{"Channel 31 held characters a memory file cannot keep; they "
                                                 "were saved as blanks."});
        setModel(emptyModel());
        fx->recorder.fileAnswers << path("noisy.M9A");
        Form1->SpeedButton52Click();
        QCOMPARE(model(), blanked);
        // Loading the blanked file adds no further message.
        QCOMPARE(fx->recorder.shown.size(), 1);
    }

    void nothingToSaveWritesNoFile()
    {
        // An all-empty model writes no file and shows a single message instead.
        setModel(emptyModel());
        fx->recorder.fileAnswers << path("none.M9A");
        Form1->SpeedButton51Click();
        QVERIFY(!QFile::exists(path("none.M9A")));
        QCOMPARE(fx->recorder.shown.size(), 1);
    }

    void aFailedWriteKeepsTheOldFile()
    {
        QStringList lines = emptyModel();
        lines[0] = testRecord("001", "145500000", '4', '0', '0', "", "000", "000", "_0;");
        setModel(lines);
        QDir(dir.path()).mkdir(QStringLiteral("locked"));
        const QString locked = dir.filePath(QStringLiteral("locked/old.M9A"));
        {
            QFile old(locked);
            QVERIFY(old.open(QIODevice::WriteOnly));
            old.write("old");
        }
        // Removes write permission from the folder so that the save cannot replace old.M9A. The
        // next statement restores it so that the temporary directory can be deleted.
        QFile::setPermissions(dir.filePath(QStringLiteral("locked")), QFile::ReadOwner | QFile::ExeOwner);
        fx->recorder.fileAnswers << locked;
        Form1->SpeedButton51Click();
        QFile::setPermissions(dir.filePath(QStringLiteral("locked")),
                              QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        QFile old(locked);
        QVERIFY(old.open(QIODevice::ReadOnly));
        // If the file changed anyway, the permissions did not stop this user, and the test skips
        // rather than fails.
        if (old.readAll() != "old")
            QSKIP("this user may write into a read-only folder");
        QCOMPARE(fx->recorder.shown.size(), 1);
        QVERIFY(fx->recorder.shown[0].contains(QLatin1String("could not be written")));
    }

    void theSelectedFilterChoosesTheReader()
    {
        QFile xml(path("list.xml"));
        QVERIFY(xml.open(QIODevice::WriteOnly));
        xml.write(xmlDocument(XmlChannel{}));
        xml.close();
        setModel(emptyModel());

        // Read as a memory file under the first filter, and refused.
        fx->recorder.fileAnswers << path("list.xml");
        Form1->SpeedButton52Click();
        QCOMPARE(model(), emptyModel());
        QVERIFY(!Form1->SpeedButton53a->isEnabled());
        QCOMPARE(fx->recorder.shown.size(), 1);
        QVERIFY(fx->recorder.shown[0].contains(QLatin1String("lines")));

        fx->recorder.fileAnswers << path("list.xml");
        // Choosing the XML filter sends the same file to the XML import.
        fx->recorder.filterAnswers << QStringLiteral("Win4Yaesu Memory (*.xml)");
        Form1->SpeedButton52Click();
        QCOMPARE(model()[0], testRecord("001", "145500000", '4', '1', '2', "Repeater", "000", "008", ";"));
        // The name item pads the imported name to 12 characters.
        QCOMPARE(memview::nameItem(Form1, 1)->text(), QStringLiteral("Repeater    "));
        QVERIFY(Form1->SpeedButton53a->isEnabled());
        QCOMPARE(fx->recorder.shown.size(), 1);

        // One channel replaced is one channel in the notice.
        XmlChannel odd;
        // An unknown mode makes channel 1 an adjusted channel.
        odd.mode = QStringLiteral("DV");
        QVERIFY(xml.open(QIODevice::WriteOnly));
        xml.write(xmlDocument(odd));
        xml.close();
        fx->recorder.fileAnswers << path("list.xml");
        fx->recorder.filterAnswers << QStringLiteral("Win4Yaesu Memory (*.xml)");
        Form1->SpeedButton52Click();
        // mid(1) skips the earlier refusal. The successful plain import added no message, so the
        // only new entry is the adjustment notice.
        QCOMPARE(fx->recorder.shown.mid(1), QStringList{"Channel 1 held values the radio cannot take; it was "
                                                        "imported with blanks, default values or as an empty "
                                                        "channel."});
    }

    void loadDoesNothingWhileATransferRuns()
    {
        // A visible Memory_progress marks a running transfer. Load must then not even open the
        // file dialog, so no file request is recorded.
        Form1->Memory_progress->show();
        fx->recorder.fileAnswers << path("one.M9A");
        Form1->SpeedButton52Click();
        Form1->Memory_progress->hide();
        QCOMPARE(fx->recorder.fileRequests, QStringList());
    }
};

// Runs both test classes under one QApplication, which the button fixture needs. The statuses are
// ORed, so any failure gives a non-zero exit.
int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    int status = 0;
    {
        // Each test object is scoped so that it, and with it the fixture, is destroyed before the
        // next class runs.
        TestMemoryFile t;
        status |= QTest::qExec(&t, argc, argv);
    }
    {
        TestMemoryFileButtons t;
        status |= QTest::qExec(&t, argc, argv);
    }
    return status;
}

#include "tst_memory_file.moc"
