// The simulated radio: its answers byte for byte, its state changes, the
// radio-memory frames, and the faults the integration tests rely on.

#include "sim/radio_sim.h"

#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>
#include <QSerialPort>
#include <QTemporaryDir>
#include <QtTest>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <numbers>
#include <memory>

using namespace radiosim;

// Registers FaultRule as a metatype so faultRules_data can give it a data column and faultRules
// can QFETCH it; without this the FaultRule column would not compile.
Q_DECLARE_METATYPE(radiosim::FaultRule)

namespace {

// The answer of a radio in its default state to the PollQuery for channel 001.
const QByteArray kDefaultPollAnswer =
    "PS1;FA014074000;SM0000;PC100;AG0040;RG0255;SC0;IF001014074000+000000200000;LK0;"
    "MT001145500000+0000004100000CALL 2M     ;CN00000;CN01000;NA00;RM6000;RM8194;RM4000;"
    "RM5000;BY00;AG0040;RG0255;MX0;RM6000;RM8194;RM4000;RM5000;TX0;RA00;PA00;BC00;"
    "CO000000;CO011000;NR00;BP00000;BP01100;RL001;IS0+0000;SH014;AC000;SQ0000;NB00;GT06;"
    "EX1411;";

// A port on the simulator's slave, opened the way the program opens it.
struct Port {
    // Only configured by the constructor; open() must succeed before send or ask, and the error
    // handler may close it again at any time.
    QSerialPort serial;
    // Accumulates every byte read since it was last cleared, across any number of readyRead
    // signals; ask clears it, and tests that use send clear it themselves.
    QByteArray received;
    // Non-trivial errors in order of arrival; pulledCableAndPluggedBack looks only at the first
    // one.
    QList<QSerialPort::SerialPortError> errors;

    // The line is 8N1 with no flow control; the default 38400 matches the simulator's own rate,
    // and baudMismatchGivesNoValidAnswer passes 9600 to get garbled bytes.
    explicit Port(const QString& path, int baud = 38400)
    {
        serial.setPortName(path);
        serial.setBaudRate(baud);
        serial.setDataBits(QSerialPort::Data8);
        serial.setParity(QSerialPort::NoParity);
        serial.setStopBits(QSerialPort::OneStop);
        serial.setFlowControl(QSerialPort::NoFlowControl);
        // Both lambdas use the serial port as context object, so the connections end with the Port
        // that owns them.
        QObject::connect(&serial, &QSerialPort::readyRead, &serial,
                         [this] { received += serial.readAll(); });
        QObject::connect(&serial, &QSerialPort::errorOccurred, &serial,
                         [this](QSerialPort::SerialPortError e) {
                             // NoError is skipped so that `errors` holds only real faults.
                             if (e == QSerialPort::NoError)
                                 return;
                             errors.append(e);
                             // A vanished pty reports errors until closed.
                             if (e == QSerialPort::ReadError || e == QSerialPort::ResourceError)
                                 serial.close();
                         });
    }
    // Returns false if the path cannot be opened, which every test checks with QVERIFY before
    // talking to the radio.
    bool open() { return serial.open(QIODevice::ReadWrite); }
    void send(const QByteArray& bytes)
    {
        serial.write(bytes);
        // Blocks up to a second for the bytes to leave but waits for no answer, so a send is
        // followed by QTRY or by ask when the reply matters.
        serial.waitForBytesWritten(1000);
    }
    // Sends and waits until the text received ends with `end`.
    QByteArray ask(const QByteArray& bytes, const QByteArray& end, int timeoutMs = 2000)
    {
        // Clearing first keeps answers left over from earlier sends out of the result, as long as
        // they arrived before this call.
        received.clear();
        send(bytes);
        // On time-out the caller's comparison shows what did arrive.
        (void)QTest::qWaitFor([&] { return received.endsWith(end); }, timeoutMs);
        // Returns whatever has arrived even when the wait timed out.
        return received;
    }
};

// Amplitude of one frequency in float samples (Goertzel).
double amplitude(const float* x, int n, double hz, double rate = 44100)
{
    // Radians per sample of the wanted tone; 1000 Hz at 44100 samples a second gives about 0.1425.
    const double w = 2 * std::numbers::pi * hz / rate;
    double s1 = 0, s2 = 0;
    for (int i = 0; i < n; ++i) {
        // Goertzel recurrence: s0 = x + 2cos(w)·s1 − s2, with the two previous outputs kept in s1
        // and s2.
        const double s0 = x[i] + 2 * std::cos(w) * s1 - s2;
        s2 = s1;
        s1 = s0;
    }
    // The squared magnitude can come out slightly negative from rounding, hence the max with 0.
    // Scaling by 2/n gives the peak amplitude A of a sine that fills whole cycles. For example,
    // 4410 samples of 1000 Hz at 44100 is 100 cycles and returns A; a tone that does not fill
    // whole cycles, such as 88.5 Hz over 8.85 cycles, reads somewhat lower.
    return 2 * std::sqrt(std::max(0.0, s1 * s1 + s2 * s2 - 2 * std::cos(w) * s1 * s2)) / n;
}

// Runs pactl with `args` and returns its trimmed standard output. A start failure, a run longer
// than five seconds, a crash or a nonzero exit all give an empty array, and callers treat empty as
// failure.
QByteArray pactl(const QStringList& args)
{
    QProcess p;
    p.start(QStringLiteral("/usr/bin/pactl"), args);
    if (!p.waitForFinished(5000) || p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0)
        return QByteArray();
    // Trimming drops the trailing newline, so the load-module output can be passed straight back
    // to unload-module.
    return p.readAllStandardOutput().trimmed();
}

// Runs one command on a bare RadioState at simulated time `now` in ms. nullopt means no answer
// (set commands), "?;" means refused, and anything else is the query's answer.
std::optional<QByteArray> run(RadioState& s, const QByteArray& command, qint64 now = 0)
{
    return executeCommand(s, command, now);
}

}  // namespace

// Some slots drive a RadioState directly through run(); the others start a RadioSim and talk to it
// over its pty through Port, so timing, framing and faults are seen as the program would see them.
class TestSim : public QObject {
    Q_OBJECT

private slots:
    void identityAndPollThroughPort();
    void setCommandChangesNextPoll();
    void readShapes_data();
    void readShapes();
    void setCommands_data();
    void setCommands();
    void refusedCommands_data();
    void refusedCommands();
    void memoryChannels();
    void widthKeptPerMode();
    void clockRunsFromWhereItWasSet();
    void swrFollowsItsProfile();
    void receiverSchedules();
    void tunerTuningEnds();
    void radioMemoryRoundTrip();
    void rs232RefusesRadioMemory();
    void radioOff();
    void pulledCableAndPluggedBack();
    void baudMismatchGivesNoValidAnswer();
    void answerFaults();
    void pacedLineCarriesTenBitsAByte();
    void faultRules_data();
    void faultRules();
    void delaySplitAndPullRules();
    void sampleChannelsFillTheMemory();
    void logKeepsOrderAndTime();
    void receivedAudioFollowsTheReceiver();
};

void TestSim::identityAndPollThroughPort()
{
    RadioSim radio;
    // start returns the path of the pty slave, or an empty string on failure, in which case
    // errorString says why.
    const QString path = radio.start();
    QVERIFY2(!path.isEmpty(), qPrintable(radio.errorString()));
    Port port(path);
    QVERIFY(port.open());

    // Both answers come back in the order asked on one stream, so waiting for the last one's text
    // is enough.
    QCOMPARE(port.ask("PS;ID;", "ID0670;"), QByteArray("PS1;ID0670;"));
    // Waits for the last answer of the poll; the default poll answer holds AG and RG twice because
    // the poll asks them twice.
    QCOMPARE(port.ask(pollQuery("001"), ";EX1411;"), kDefaultPollAnswer);
    // 42 answers: every query of the poll but "AI0;".
    QCOMPARE(kDefaultPollAnswer.count(';'), 42);

    // setModel takes effect on the running radio: the next ID answer changes without a restart.
    radio.setModel("0570");
    QCOMPARE(port.ask("ID;", "ID0570;"), QByteArray("ID0570;"));
}

// The three sets are sent without waiting because set commands give no answer; the poll that
// follows must already reflect them.
void TestSim::setCommandChangesNextPoll()
{
    RadioSim radio;
    Port port(radio.start());
    QVERIFY(port.open());
    port.send("FA007074000;MD01;AG0100;");
    const QByteArray answer = port.ask(pollQuery("001"), ";EX1411;");
    QVERIFY2(answer.contains(";FA007074000;"), answer.constData());
    // The mode set by MD01 shows inside the IF answer too, where the default's 2 becomes 1 next to
    // the new frequency.
    QVERIFY2(answer.contains(";IF001007074000+000000100000;"), answer.constData());
    // AG appears twice in the poll, so both copies must carry the new 0100.
    QCOMPARE(answer.count("AG0100;"), 2);
    QCOMPARE(radio.state().vfoA.frequency, 7074000);
}

void TestSim::readShapes_data()
{
    QTest::addColumn<QByteArray>("model");
    QTest::addColumn<QByteArray>("query");
    QTest::addColumn<QString>("shape");  // the whole answer
    // Shared body pattern for the IF, MR, OI and MT answers, so those four shapes stay in step.
    const QString info = QStringLiteral("\\d{3}\\d{9}[+-]\\d{4}[01][01][1-9A-E][0-2][0-4]00[0-2]");
    // Each query is paired with a pattern for its whole answer; the patterns are anchored when
    // used.
    const struct {
        const char* query;
        QString shape;
    } rows[] = {
        {"AC;", "AC00[0-2];"},  {"AG0;", "AG0\\d{3};"},   {"AI;", "AI[01];"},
        {"BI;", "BI[01];"},     {"BP00;", "BP00\\d{3};"}, {"BP01;", "BP01\\d{3};"},
        {"BY;", "BY[01]0;"},    {"CN00;", "CN00\\d{3};"}, {"CN01;", "CN01\\d{3};"},
        {"CO00;", "CO00\\d{4};"}, {"CO01;", "CO01\\d{4};"}, {"CO02;", "CO02\\d{4};"},
        {"CO03;", "CO03\\d{4};"}, {"CS;", "CS[01];"},     {"CT0;", "CT0[0-4];"},
        {"DA;", "DA00\\d{4};"},   {"DT0;", "DT020\\d{6};"}, {"DT1;", "DT1[0-2]\\d[0-5]\\d[0-5]\\d;"},
        {"DT2;", "DT2[+-]\\d{4};"}, {"EX001;", "EX001\\d{4};"}, {"FA;", "FA\\d{9};"},
        {"FB;", "FB\\d{9};"},     {"FS;", "FS[01];"},     {"FT;", "FT[01];"},
        {"GT0;", "GT0[0-6];"},  {"IF;", "IF" + info + ";"}, {"IS0;", "IS0[+-]\\d{4};"},
        {"KM1;", "KM1[ -:<-~]*;"}, {"KP;", "KP\\d{2};"}, {"KR;", "KR[01];"},
        {"KS;", "KS\\d{3};"},     {"LK;", "LK[01];"},     {"MC;", "MC\\d{3};"},
        {"MD0;", "MD0[1-9A-E];"}, {"MG;", "MG\\d{3};"},  {"ML0;", "ML00{2}[01];"},
        {"ML1;", "ML1\\d{3};"},   {"MR001;", "MR" + info + ";"}, {"MS;", "MS[0-5];"},
        {"MT001;", "MT" + info + "0.{12};"}, {"MX;", "MX[01];"}, {"NA0;", "NA0[01];"},
        {"NB0;", "NB0[01];"},   {"NL0;", "NL0\\d{3};"},   {"NR0;", "NR0[01];"},
        {"OI;", "OI" + info + ";"}, {"OS0;", "OS0[0-2];"}, {"PA0;", "PA0[0-2];"},
        {"PB0;", "PB0[0-5];"},  {"PC;", "PC\\d{3};"},     {"PL;", "PL\\d{3};"},
        {"PR0;", "PR0[01];"},   {"PR1;", "PR1[01];"},   {"PS;", "PS1;"},
        {"RA0;", "RA0[01];"},   {"RG0;", "RG0\\d{3};"},   {"RI0;", "RI0[01];"},
        {"RL0;", "RL0\\d{2};"},   {"RM1;", "RM1\\d{3};"},   {"RM6;", "RM6\\d{3};"},
        {"RM8;", "RM8\\d{3};"},   {"RS;", "RS[01];"},     {"RT;", "RT[01];"},
        {"SC;", "SC[0-2];"},    {"SD;", "SD\\d{4};"},     {"SH0;", "SH0\\d{2};"},
        {"SM0;", "SM0\\d{3};"},   {"SQ0;", "SQ0\\d{3};"},   {"ST;", "ST[01];"},
        {"TS;", "TS[01];"},     {"TX;", "TX[0-2];"},    {"UL;", "UL0;"},
        {"VD;", "VD\\d{4};"},     {"VG;", "VG\\d{3};"},     {"VS;", "VS[01];"},
        {"VX;", "VX[01];"},     {"XT;", "XT[01];"},
    };
    // Every row is added once per model, so each query is checked against both; only the ID row
    // depends on the model.
    for (const QByteArray& model : {QByteArray("0670"), QByteArray("0570")}) {
        // Row names read like "0570 ID", and the ID shape is built from the model, so "0570" must
        // answer "ID0570;".
        QTest::addRow("%s ID", model.constData()) << model << QByteArray("ID;") << QString("ID" + model + ";");
        for (const auto& r : rows)
            QTest::addRow("%s %s", model.constData(), r.query) << model << QByteArray(r.query) << r.shape;
    }
}

// Each row starts from a fresh default RadioState with only the model changed.
void TestSim::readShapes()
{
    QFETCH(QByteArray, model);
    QFETCH(QByteArray, query);
    QFETCH(QString, shape);
    RadioState s;
    s.model = model;
    // Both reads run at the same simulated instant, 5000 ms, so time-dependent answers such as the
    // clock, meters and schedules repeat exactly.
    const std::optional<QByteArray> answer = run(s, query, 5000);
    QVERIFY(answer);
    // anchoredPattern makes the whole answer match, not just a substring of it.
    const QRegularExpression re(QRegularExpression::anchoredPattern(shape));
    // Answers are bytes, so they are read as Latin-1. In the KM shape the ranges space-to-colon
    // and "<"-to-"~" leave out ";" (0x3B), so a name can never hold a terminator.
    QVERIFY2(re.match(QString::fromLatin1(*answer)).hasMatch(), answer->constData());
    // A read changes nothing the next read would show.
    QCOMPARE(run(s, query, 5000), answer);
}

// `query` may hold several queries joined by ";"; their answers are concatenated, and "(none)"
// stands for a query that gave no answer.
void TestSim::setCommands_data()
{
    QTest::addColumn<QByteArray>("command");
    QTest::addColumn<QByteArray>("query");
    QTest::addColumn<QByteArray>("answer");
    QTest::newRow("PC") << QByteArray("PC050;") << QByteArray("PC;") << QByteArray("PC050;");
    QTest::newRow("RG") << QByteArray("RG0128;") << QByteArray("RG0;") << QByteArray("RG0128;");
    QTest::newRow("SQ") << QByteArray("SQ0050;") << QByteArray("SQ0;") << QByteArray("SQ0050;");
    QTest::newRow("RA") << QByteArray("RA01;") << QByteArray("RA0;") << QByteArray("RA01;");
    QTest::newRow("PA") << QByteArray("PA02;") << QByteArray("PA0;") << QByteArray("PA02;");
    QTest::newRow("BC") << QByteArray("BC01;") << QByteArray("BC0;") << QByteArray("BC01;");
    QTest::newRow("NB") << QByteArray("NB01;") << QByteArray("NB0;") << QByteArray("NB01;");
    QTest::newRow("NA") << QByteArray("NA01;") << QByteArray("NA0;") << QByteArray("NA01;");
    QTest::newRow("NR") << QByteArray("NR01;") << QByteArray("NR0;") << QByteArray("NR01;");
    QTest::newRow("RL") << QByteArray("RL015;") << QByteArray("RL0;") << QByteArray("RL015;");
    QTest::newRow("CO on") << QByteArray("CO000001;") << QByteArray("CO00;") << QByteArray("CO000001;");
    QTest::newRow("CO freq") << QByteArray("CO013200;") << QByteArray("CO01;") << QByteArray("CO013200;");
    QTest::newRow("BP on") << QByteArray("BP00001;") << QByteArray("BP00;") << QByteArray("BP00001;");
    QTest::newRow("BP freq") << QByteArray("BP01320;") << QByteArray("BP01;") << QByteArray("BP01320;");
    QTest::newRow("IS") << QByteArray("IS0-0120;") << QByteArray("IS0;") << QByteArray("IS0-0120;");
    QTest::newRow("SH") << QByteArray("SH021;") << QByteArray("SH0;") << QByteArray("SH021;");
    QTest::newRow("GT fast") << QByteArray("GT01;") << QByteArray("GT0;") << QByteArray("GT01;");
    QTest::newRow("LK") << QByteArray("LK1;") << QByteArray("LK;") << QByteArray("LK1;");
    QTest::newRow("SC") << QByteArray("SC1;") << QByteArray("SC;") << QByteArray("SC1;");
    QTest::newRow("AC") << QByteArray("AC001;") << QByteArray("AC;") << QByteArray("AC001;");
    QTest::newRow("EX141") << QByteArray("EX1412;") << QByteArray("EX141;") << QByteArray("EX1412;");
    QTest::newRow("CN00") << QByteArray("CN00049;") << QByteArray("CN00;") << QByteArray("CN00049;");
    QTest::newRow("CN01") << QByteArray("CN01103;") << QByteArray("CN01;") << QByteArray("CN01103;");
    // A CAT TX1 reads back as TX1 with MX0, while MX1 reads as TX2 with MX1, so the two ways of
    // transmitting stay distinguishable.
    QTest::newRow("CAT TX") << QByteArray("TX1;") << QByteArray("TX;MX;") << QByteArray("TX1;MX0;");
    QTest::newRow("MOX") << QByteArray("MX1;") << QByteArray("TX;MX;") << QByteArray("TX2;MX1;");
    QTest::newRow("CT") << QByteArray("CT03;") << QByteArray("IF;")
                        << QByteArray("IF001014074000+000000203000;");
    QTest::newRow("OS") << QByteArray("OS02;") << QByteArray("IF;")
                        << QByteArray("IF001014074000+000000200002;");
    // Band select sets frequency and mode together: FA and MD both change.
    QTest::newRow("BS 2m") << QByteArray("BS15;") << QByteArray("FA;MD0;")
                           << QByteArray("FA145000000;MD04;");
    QTest::newRow("EX031") << QByteArray("EX0311;") << QByteArray("EX031;") << QByteArray("EX0311;");
    QTest::newRow("FB") << QByteArray("FB007030000;") << QByteArray("FB;OI;")
                        << QByteArray("FB007030000;OI001007030000+000000100000;");
    QTest::newRow("FT split") << QByteArray("FT3;") << QByteArray("FT;ST;") << QByteArray("FT1;ST1;");
    // ST2 turns split on and puts VFO-B at 14079000, 5 kHz above the default VFO-A of 14074000.
    QTest::newRow("ST quick split") << QByteArray("ST2;") << QByteArray("FT;FB;")
                                    << QByteArray("FT1;FB014079000;");
    // AB copies VFO-A into VFO-B, so FB reads the default 14074000.
    QTest::newRow("AB") << QByteArray("AB;") << QByteArray("FB;") << QByteArray("FB014074000;");
    // SV swaps the VFOs: the default VFO-B (7074000 in mode 1) becomes VFO-A, and 14074000 moves
    // to B.
    QTest::newRow("SV") << QByteArray("SV;") << QByteArray("FA;FB;MD0;")
                        << QByteArray("FA007074000;FB014074000;MD01;");
    QTest::newRow("PR proc") << QByteArray("PR01;") << QByteArray("PR0;PR1;") << QByteArray("PR01;PR10;");
    QTest::newRow("PR mic eq") << QByteArray("PR11;") << QByteArray("PR0;PR1;") << QByteArray("PR00;PR11;");
    QTest::newRow("MG") << QByteArray("MG100;") << QByteArray("MG;") << QByteArray("MG100;");
    QTest::newRow("PL") << QByteArray("PL000;") << QByteArray("PL;") << QByteArray("PL000;");
    QTest::newRow("CO APF") << QByteArray("CO030050;") << QByteArray("CO03;") << QByteArray("CO030050;");
    QTest::newRow("ML level") << QByteArray("ML1100;") << QByteArray("ML1;ML0;") << QByteArray("ML1100;ML0000;");
    QTest::newRow("KS") << QByteArray("KS004;") << QByteArray("KS;") << QByteArray("KS004;");
    QTest::newRow("VD") << QByteArray("VD3000;") << QByteArray("VD;") << QByteArray("VD3000;");
    QTest::newRow("KM") << QByteArray("KM3CQ CQ DE TEST;") << QByteArray("KM3;") << QByteArray("KM3CQ CQ DE TEST;");
    QTest::newRow("DA") << QByteArray("DA000115;") << QByteArray("DA;") << QByteArray("DA000115;");
    QTest::newRow("DT2 is menu 027") << QByteArray("DT2+0530;") << QByteArray("DT2;EX027;")
                                     << QByteArray("DT2+0530;EX027+0530;");
    // RU0150 moves the clarifier up 150 and RD0200 down 200, leaving −50; after RT1 and XT1 the IF
    // answer shows "-0050" and both flags set. All four sets are silent.
    QTest::newRow("clarifier") << QByteArray("RU0150;") << QByteArray("RT1;RD0200;XT1;IF;")
                               << QByteArray("(none)(none)(none)IF001014074000-005011200000;");
    // RC clears the offset back to +0000.
    QTest::newRow("RC") << QByteArray("RU0150;") << QByteArray("RC;IF;")
                        << QByteArray("(none)IF001014074000+000000200000;");
    // MW replaces channel 001's frequency and mode, but the MT answer still carries the old name.
    QTest::newRow("MW keeps the name") << QByteArray("MW001145525000+000000400000;") << QByteArray("MT001;")
                                       << QByteArray("MT001145525000+0000004000000CALL 2M     ;");
    // After AM, channel 001 reads back with VFO-A's frequency and mode.
    QTest::newRow("AM") << QByteArray("AM;") << QByteArray("MR001;") << QByteArray("MR001014074000+000000210000;");
    // ZI, UP, DN, QI, EU and KY with LM are accepted and give no answer at all.
    QTest::newRow("plain") << QByteArray("ZI;") << QByteArray("UP;DN;QI;EU005;KY1;LM01;")
                           << QByteArray("(none)(none)(none)(none)(none)(none)");
}

// Each row uses a fresh state, so one row's set cannot leak into another.
void TestSim::setCommands()
{
    QFETCH(QByteArray, command);
    QFETCH(QByteArray, query);
    QFETCH(QByteArray, answer);
    RadioState s;
    // Every command in the table must be silent; a query here would fail this check.
    QCOMPARE(run(s, command), std::nullopt);  // set commands are silent
    QByteArray got;
    // Splitting on ";" leaves an empty last piece, which is skipped; each other piece gets its ";"
    // back.
    for (const QByteArray& q : query.split(';'))
        if (!q.isEmpty())
            got += run(s, q + ';').value_or("(none)");
    QCOMPARE(got, answer);
}

// Every row must be refused with "?;" and must change nothing the IF answer shows.
void TestSim::refusedCommands_data()
{
    QTest::addColumn<QByteArray>("command");
    QTest::newRow("short frequency") << QByteArray("FA1407400;");
    QTest::newRow("frequency out of coverage") << QByteArray("FA070000000;");
    QTest::newRow("letter in digits") << QByteArray("FA01407A000;");
    QTest::newRow("unknown mode") << QByteArray("MD0F;");
    QTest::newRow("unknown command") << QByteArray("XX;");
    QTest::newRow("small letters") << QByteArray("fa;");
    QTest::newRow("power above range") << QByteArray("PC101;");
    QTest::newRow("DNR level 16") << QByteArray("RL016;");
    QTest::newRow("shift above 1200") << QByteArray("IS0+1210;");
    QTest::newRow("no sign") << QByteArray("IS001200;");
    QTest::newRow("tuner 3") << QByteArray("AC003;");
    QTest::newRow("menu item unknown") << QByteArray("EX999;");
    QTest::newRow("tuner select 5") << QByteArray("EX1415;");
    QTest::newRow("empty channel") << QByteArray("MC050;");
    QTest::newRow("channel 101") << QByteArray("MT101;");
    QTest::newRow("CTCSS 50") << QByteArray("CN00050;");
    QTest::newRow("TX2") << QByteArray("TX2;");
    QTest::newRow("bare semicolon") << QByteArray(";");
    QTest::newRow("PR2") << QByteArray("PR02;");
    QTest::newRow("MG over 100") << QByteArray("MG101;");
    QTest::newRow("PL two digits") << QByteArray("PL50;");
    // 2023 is not a leap year; clockRunsFromWhereItWasSet shows that 29 February 2024 is accepted.
    QTest::newRow("29 February 2023") << QByteArray("DT020230229;");
    QTest::newRow("time 24:00") << QByteArray("DT1240000;");
    QTest::newRow("time letters") << QByteArray("DT112a000;");
    QTest::newRow("zone beyond +14") << QByteArray("DT2+1430;");
    QTest::newRow("zone beyond -12") << QByteArray("DT2-1230;");
    QTest::newRow("zone no sign") << QByteArray("DT21200;");
    QTest::newRow("DT3") << QByteArray("DT3;");
    QTest::newRow("SSB width 8 with WIDE") << QByteArray("SH008;");
    QTest::newRow("width 22") << QByteArray("SH022;");
    QTest::newRow("key speed 3") << QByteArray("KS003;");
    QTest::newRow("FT4") << QByteArray("FT4;");
    QTest::newRow("FB out of coverage") << QByteArray("FB070000000;");
    QTest::newRow("keyer memory 6") << QByteArray("KM6;");
    QTest::newRow("MR empty channel") << QByteArray("MR050;");
    QTest::newRow("RI9") << QByteArray("RI9;");
    QTest::newRow("ZI with parameter") << QByteArray("ZI1;");
}

// A refused command must leave the state as the IF answer shows it unchanged.
void TestSim::refusedCommands()
{
    QFETCH(QByteArray, command);
    RadioState s;
    // ifAnswer builds the IF text straight from the state, without going through a command.
    const QByteArray before = ifAnswer(s);
    QCOMPARE(run(s, command), std::optional<QByteArray>("?;"));
    // Compared after the refusal; any field that the refusal altered would break the equality.
    QCOMPARE(ifAnswer(s), before);
}

void TestSim::memoryChannels()
{
    RadioState s;
    // Auto-information off; the set gives no answer.
    QCOMPARE(run(s, "AI0;"), std::nullopt);

    // Recall as the MEMORY button does it.
    QCOMPARE(run(s, "MC002;"), std::nullopt);
    QCOMPARE(run(s, "QR;"), std::nullopt);
    QCOMPARE(run(s, "MC002;"), std::nullopt);
    // After the MC, QR, MC sequence the radio is on channel 002 at 145600000.
    QCOMPARE(run(s, "IF;"), std::optional<QByteArray>("IF002145600000+000000412002;"));
    QCOMPARE(run(s, "CN00;"), std::optional<QByteArray>("CN00008;"));
    // Tone sets and queries act on the channel shown, and it keeps them.
    QCOMPARE(run(s, "CN00012;"), std::nullopt);
    // Channel 001 has tone 000, so the 012 just set belongs to channel 002 alone, and switching
    // back shows it again.
    run(s, "MC001;");
    QCOMPARE(run(s, "CN00;"), std::optional<QByteArray>("CN00000;"));
    run(s, "MC002;");
    QCOMPARE(run(s, "CN00;"), std::optional<QByteArray>("CN00012;"));
    // Puts channel 002's tone back to 008 so the MT002 answer below equals the stored record.
    QCOMPARE(run(s, "CN00008;"), std::nullopt);
    QCOMPARE(run(s, "MT002;"),
             std::optional<QByteArray>("MT002145600000+0000004120020REPEATER    ;"));

    // Tuning a channel works on a copy; "VM;" goes back to the channel, then to VFO-A.
    QCOMPARE(run(s, "FA145000000;"), std::nullopt);
    // FA while on a channel changes only the working copy: IF still names channel 002 but shows
    // 145000000.
    QVERIFY(run(s, "IF;")->startsWith("IF002145000000+0000004220"));
    run(s, "VM;");
    QVERIFY(run(s, "IF;")->startsWith("IF002145600000+0000004120"));
    run(s, "VM;");
    QVERIFY(run(s, "IF;")->startsWith("IF002014074000"));

    // Channel step skips empty channels and wraps.
    run(s, "VM;");
    // From channel 002, CH0 steps up to 003 at 433500000; the next CH0 wraps to 001, so nothing
    // after 003 is in use, and CH1 from 001 wraps down to 003.
    run(s, "CH0;");
    QVERIFY(run(s, "IF;")->startsWith("IF003433500000"));
    run(s, "CH0;");
    QVERIFY(run(s, "IF;")->startsWith("IF001145500000"));
    run(s, "CH1;");
    QVERIFY(run(s, "IF;")->startsWith("IF003"));
    // MA copies the channel into VFO-A and leaves memory mode, so FA reads 433500000 and
    // memoryMode is Vfo.
    run(s, "MA;");
    QCOMPARE(run(s, "FA;"), std::optional<QByteArray>("FA433500000;"));
    QCOMPARE(s.memoryMode, MemoryMode::Vfo);

    // Writing a channel, then clearing its in-use bit in radio memory empties it.
    const QByteArray body = "042014074000+0000002100000FT8 20M     ";
    // An MT set writes the whole record, name included, and gives no answer.
    QCOMPARE(run(s, "MT" + body + ';'), std::nullopt);
    QCOMPARE(run(s, "MT042;"), std::optional<QByteArray>("MT" + body + ';'));
    // A ";" inside the name ends the command early, so the rest is malformed and refused.
    QCOMPARE(run(s, "MT042014074000+0000002100000FT8;20M     ;"), std::optional<QByteArray>("?;"));
    // Channel 42 is bit 41 of the in-use bitmap, because channels count from 1: byte 41/8 = 5 past
    // the start, bit 41 % 8 = 1.
    const int address = kChannelBitmapAddress + 41 / 8;
    const char byte = s.memoryImage.at(address);
    QVERIFY(byte & (1 << (41 % 8)));
    // The request writes two bytes; the second is written back unchanged so only channel 42's bit
    // clears. "A;" acknowledges the write.
    QCOMPARE(run(s, memoryWriteRequest(address, char(byte & ~(1 << (41 % 8))),
                                       s.memoryImage.at(address + 1))),
             std::optional<QByteArray>("A;"));
    // With the in-use bit clear the channel is empty, so reading it is refused.
    QCOMPARE(run(s, "MT042;"), std::optional<QByteArray>("?;"));
}

void TestSim::widthKeptPerMode()
{
    RadioState s;
    QCOMPARE(run(s, "SH0;"), std::optional<QByteArray>("SH014;"));  // USB, WIDE: 2400 Hz
    // The 19 set here in USB is seen again when MD02 comes back after CW and FM.
    QCOMPARE(run(s, "SH019;"), std::nullopt);
    run(s, "MD03;");  // CW: its own width
    QCOMPARE(run(s, "SH0;"), std::optional<QByteArray>("SH016;"));
    QCOMPARE(run(s, "SH011;"), std::nullopt);
    run(s, "MD04;");  // FM has no width choice
    QCOMPARE(run(s, "SH0;"), std::optional<QByteArray>("SH000;"));
    run(s, "MD02;");
    QCOMPARE(run(s, "SH0;"), std::optional<QByteArray>("SH019;"));
    // NARROW brings the width into its own range, WIDE back into the wide one.
    run(s, "NA01;");
    // NARROW turns 19 into 9, and after NA00 the 3 set in narrow becomes 14.
    QCOMPARE(run(s, "SH0;"), std::optional<QByteArray>("SH009;"));
    QCOMPARE(run(s, "SH003;"), std::nullopt);
    run(s, "NA00;");
    QCOMPARE(run(s, "SH0;"), std::optional<QByteArray>("SH014;"));
    // Back in CW, the width kept for CW.
    run(s, "MD03;");
    // The 11 set in CW survived the trips through FM, USB and NARROW.
    QCOMPARE(run(s, "SH0;"), std::optional<QByteArray>("SH011;"));
}

void TestSim::clockRunsFromWhereItWasSet()
{
    RadioState s;
    // The date and time are set at simulated 1000 ms; later reads count from there.
    QCOMPARE(run(s, "DT020240229;", 1000), std::nullopt);
    QCOMPARE(run(s, "DT1235958;", 1000), std::nullopt);
    QCOMPARE(run(s, "DT0;", 2500), std::optional<QByteArray>("DT020240229;"));
    // At 2500 ms, 1.5 s have passed, so 23:59:58 reads 23:59:59.
    QCOMPARE(run(s, "DT1;", 2500), std::optional<QByteArray>("DT1235959;"));
    // Past midnight the date moves on.
    QCOMPARE(run(s, "DT1;", 4000), std::optional<QByteArray>("DT1000001;"));
    // At 4000 ms, 3 s have passed: 00:00:01 of the next day, and 2024 being a leap year, 29
    // February is followed by 1 March.
    QCOMPARE(run(s, "DT0;", 4000), std::optional<QByteArray>("DT020240301;"));
}

void TestSim::swrFollowsItsProfile()
{
    RadioState s;
    QCOMPARE(run(s, "RM6;"), std::optional<QByteArray>("RM6000;"));  // receiving
    s.catTx = true;
    QCOMPARE(run(s, "RM6;"), std::optional<QByteArray>("RM6030;"));  // no profile: the fixed reading
    // Points of frequency and SWR reading; between points the reading is interpolated linearly,
    // and beyond the ends it is held.
    s.swrProfile = {{14000000, 100}, {14200000, 20}, {14350000, 60}};
    const struct {
        qint64 hz;
        const char* answer;
    } rows[] = {
        {13900000, "RM6100;"}, {14000000, "RM6100;"}, {14100000, "RM6060;"},
        {14200000, "RM6020;"}, {14275000, "RM6040;"}, {14400000, "RM6060;"},
    };
    // For example, 14100000 is halfway from 100 to 20, giving 60, and 14275000 is halfway from 20
    // to 60, giving 40. 13900000 holds the first point's 100, and 14400000 holds the last point's
    // 60.
    for (const auto& r : rows) {
        s.vfoA.frequency = r.hz;
        QCOMPARE(run(s, "RM6;"), std::optional<QByteArray>(r.answer));
    }
    // In split the transmitter is on VFO-B.
    s.vfoB.frequency = 14200000;
    s.split = true;
    QCOMPARE(run(s, "RM6;"), std::optional<QByteArray>("RM6020;"));
    s.catTx = false;
    QCOMPARE(run(s, "RM6;"), std::optional<QByteArray>("RM6000;"));
}

void TestSim::receiverSchedules()
{
    RadioState s;
    // As the rows show, the receiver is busy with S-meter 170 from 1000 to 1299 ms, quiet to 1999
    // and busy again at 2000, while 900 ms, before the first busy span, is quiet.
    s.busySchedule = {300, 700, 170, 1000};
    const struct {
        qint64 ms;
        const char* by;
        const char* sm;
    } rows[] = {
        {1000, "BY10;", "SM0170;"}, {1299, "BY10;", "SM0170;"}, {1300, "BY00;", "SM0000;"},
        {1999, "BY00;", "SM0000;"}, {2000, "BY10;", "SM0170;"}, {900, "BY00;", "SM0000;"},
    };
    for (const auto& r : rows) {
        QCOMPARE(run(s, "BY;", r.ms), std::optional<QByteArray>(r.by));
        QCOMPARE(run(s, "SM0;", r.ms), std::optional<QByteArray>(r.sm));
        // The RM1 meter reading, after its three-character head, equals the S-meter reading at the
        // same instant.
        QCOMPARE(run(s, "RM1;", r.ms)->mid(3), run(s, "SM0;", r.ms)->mid(3));
    }

    // Band activity: busy and quiet periods, an S-meter that moves while busy.
    RadioState a;
    // Band activity on its own: 120 samples over 30 s at 250 ms steps.
    a.bandActivity = true;
    int busy = 0;
    QSet<QByteArray> readings;
    for (qint64 ms = 0; ms < 30000; ms += 250) {
        if (run(a, "BY;", ms) == std::optional<QByteArray>("BY10;")) {
            ++busy;
            readings.insert(*run(a, "SM0;", ms));
        } else {
            QCOMPARE(run(a, "SM0;", ms), std::optional<QByteArray>("SM0000;"));
        }
    }
    // Between 21 and 99 busy samples means neither always busy nor never busy.
    QVERIFY2(busy > 20 && busy < 100, qPrintable(QString::number(busy)));
    QVERIFY(readings.size() > 10);

    // On the air the receiver hears neither the band nor the schedule's station.
    for (RadioState* r : {&s, &a}) {
        // Pointers to members let one loop set each transmit flag in turn on both states.
        for (const auto key : {&RadioState::catTx, &RadioState::mox, &RadioState::radioTx}) {
            r->*key = true;
            for (qint64 ms = 0; ms < 30000; ms += 250) {
                QCOMPARE(run(*r, "BY;", ms), std::optional<QByteArray>("BY00;"));
                QCOMPARE(run(*r, "SM0;", ms), std::optional<QByteArray>("SM0000;"));
                QCOMPARE(run(*r, "RI8;", ms), std::optional<QByteArray>("RI80;"));
            }
            // Each flag is cleared before the next is set, so each is tested on its own.
            r->*key = false;
        }
    }
}

void TestSim::tunerTuningEnds()
{
    RadioState s;
    s.tuneDurationMs = 500;
    // With tuneDurationMs 500, a tune started at 1000 ms lasts until 1500.
    QCOMPARE(run(s, "AC002;", 1000), std::nullopt);
    QCOMPARE(run(s, "AC;", 1499), std::optional<QByteArray>("AC002;"));
    // At exactly start plus duration the tuner reports 001 again.
    QCOMPARE(run(s, "AC;", 1500), std::optional<QByteArray>("AC001;"));
}

void TestSim::radioMemoryRoundTrip()
{
    RadioSim radio;
    Port port(radio.start());
    QVERIFY(port.open());

    // Data bytes ";" and NUL at an address whose bytes are ";" too.
    const quint16 address = 0x3B3B;
    // The write frame carries ";" and NUL as data, so the frame cannot be ended by its first ";".
    QCOMPARE(port.ask(memoryWriteRequest(address, ';', '\0'), "A;"), QByteArray("A;"));
    // The read answer is "SPR", two address bytes (";;"), two data bytes (";" and NUL), a check
    // byte over those seven, and ";": 9 bytes in all.
    QByteArray expected = QByteArray("SPR;;;") + '\0';
    expected += char(memoryChecksum(expected));
    expected += ';';
    QCOMPARE(port.ask(memoryReadRequest(address), expected), expected);
    QCOMPARE(expected.size(), 9);

    // The connection-type probe: the first skip-flag block answers with 9 bytes.
    radio.withState([](RadioState& s) { s.setChannelSkipped(1, true); });
    // Skipping channel 1 should show as the high bit of the block's first data byte, which is
    // checked below.
    port.received.clear();
    port.send(memoryReadRequest(0x3249));
    // Waiting on the length alone, since the check byte and data are not known in advance.
    QTRY_COMPARE(port.received.size(), 9);
    QVERIFY(port.received.startsWith("SPR\x32\x49"));
    QVERIFY(quint8(port.received.at(6)) & 0x80);

    // A wrong check byte is refused and changes nothing.
    QByteArray bad = memoryWriteRequest(address, 'x', 'y');
    // The write frame's check byte is made wrong by adding one, so it no longer matches the rest.
    bad[7] = char(bad.at(7) + 1);
    QCOMPARE(port.ask(bad, "?;"), QByteArray("?;"));
    // The memory still holds what the first write put there.
    QCOMPARE(radio.state().memoryImage.mid(address, 2), QByteArray(";") + '\0');
    // And the frame after it is read normally.
    QCOMPARE(port.ask("ID;", "ID0670;"), QByteArray("ID0670;"));
}

void TestSim::rs232RefusesRadioMemory()
{
    RadioSim radio;
    // On an RS-232 connection, radio-memory frames are refused.
    radio.setConnection(Connection::Rs232);
    Port port(radio.start());
    QVERIFY(port.open());
    // The read is refused; the write that follows is refused too, and the PS behind it is still
    // answered, so the refusal does not swallow the next command.
    QCOMPARE(port.ask(memoryReadRequest(0x3249), "?;"), QByteArray("?;"));
    QCOMPARE(port.ask(memoryWriteRequest(0x0151, '\x40', '\0') + "PS;", "PS1;"),
             QByteArray("?;PS1;"));
    // The refused write left the byte at its default of zero.
    QCOMPARE(radio.state().memoryImage.at(0x0151), '\0');
}

void TestSim::radioOff()
{
    RadioSim radio;
    radio.setPower(false);
    Port port(radio.start());
    QVERIFY(port.open());

    // Only "PS;" is answered; the other queries and the set commands are lost.
    QCOMPARE(port.ask("PS;ID;FA;MD01;" + memoryReadRequest(0x3249) + "PS;", "PS0;PS0;"),
             QByteArray("PS0;PS0;"));
    // The MD01 sent while off was lost, so the mode is still the default '2'.
    QCOMPARE(radio.state().vfoA.mode, '2');
    radio.withState([](RadioState& s) { s.offAnswerNul = true; });
    // The five-byte array includes the NUL after "PS0;", which this option appends to the answer
    // while the radio is off.
    QCOMPARE(port.ask("PS;", QByteArray("PS0;", 5)), QByteArray("PS0;", 5));

    port.send("PS1;");
    QCOMPARE(port.ask("PS;ID;", "ID0670;"), QByteArray("PS1;ID0670;"));
    // TX1 then PS0: power goes off and the transmitter is dropped; QTRY is needed because the
    // radio processes the commands on its own.
    port.send("TX1;PS0;");
    QTRY_VERIFY(!radio.state().power);
    QVERIFY(!radio.state().catTx);  // switching off drops the transmitter
}

void TestSim::pulledCableAndPluggedBack()
{
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    // The path the program would open; start makes it a symlink to the current pty.
    const QString link = dir.filePath("ft991");
    RadioSim radio;
    const QString first = radio.start(link);
    QVERIFY2(!first.isEmpty(), qPrintable(radio.errorString()));
    QCOMPARE(QFileInfo(link).symLinkTarget(), first);

    // Held in a unique_ptr so a fresh Port can replace it after the cable comes back.
    auto port = std::make_unique<Port>(link);
    QVERIFY(port->open());
    QCOMPARE(port->ask("ID;", "ID0670;"), QByteArray("ID0670;"));

    // The pty vanishes and the link is removed; Port's error handler then closes the serial port.
    radio.pullCable();
    QTRY_VERIFY(!port->errors.isEmpty());
    QVERIFY(port->errors.first() == QSerialPort::ReadError
            || port->errors.first() == QSerialPort::ResourceError);
    QTRY_VERIFY(!port->serial.isOpen());
    QVERIFY(!QFileInfo(link).isSymLink());
    QVERIFY(!radio.cablePlugged());

    // plugCable makes a new pty with a new path and points the link at it, so the old Port cannot
    // be reused.
    const QString second = radio.plugCable();
    QVERIFY(!second.isEmpty());
    QCOMPARE(QFileInfo(link).symLinkTarget(), second);
    port = std::make_unique<Port>(link);
    QVERIFY(port->open());
    QCOMPARE(port->ask("PS;ID;", "ID0670;"), QByteArray("PS1;ID0670;"));

    // stop removes the link as well.
    radio.stop();
    QVERIFY(!QFileInfo(link).isSymLink());

    // A file that is not a link is never replaced.
    QFile plain(dir.filePath("plain"));
    QVERIFY(plain.open(QIODevice::WriteOnly));
    plain.close();
    RadioSim other;
    // start refuses a path that already exists as a regular file, returns empty and leaves the
    // file in place.
    QVERIFY(other.start(plain.fileName()).isEmpty());
    QVERIFY(QFileInfo(plain.fileName()).isFile());
}

void TestSim::baudMismatchGivesNoValidAnswer()
{
    RadioSim radio;  // CAT RATE 38400
    // The port runs at 9600 against the radio's 38400, so whatever arrives is garbled.
    Port port(radio.start(), 9600);
    QVERIFY(port.open());
    port.send("PS;ID;");
    QTRY_VERIFY(!port.received.isEmpty());
    QVERIFY(!port.received.contains(';'));
    // The simulator marks the last log entry as garbled, so tests can tell noise from a command.
    QVERIFY(radio.log().back().garbled);

    // Matching the radio's rate brings the answers back; so does changing the radio's.
    port.serial.setBaudRate(38400);
    QCOMPARE(port.ask("PS;ID;", "ID0670;"), QByteArray("PS1;ID0670;"));
    port.send("EX0311;");  // CAT RATE 9600
    // The rate change happens on the radio side; QTRY waits until the state shows it.
    QTRY_COMPARE(radio.state().catBaud, 9600);
    port.serial.setBaudRate(9600);
    QCOMPARE(port.ask("PS;ID;", "ID0670;"), QByteArray("PS1;ID0670;"));
}

void TestSim::answerFaults()
{
    RadioSim radio;
    Port port(radio.start());
    QVERIFY(port.open());

    // Pieces: the text arrives in several reads and adds up to the whole answer.
    radio.setFragmentAnswers(true);
    // A second readyRead connection counts reads; it is disconnected afterwards so later asks are
    // not counted.
    int reads = 0;
    const auto counter = QObject::connect(&port.serial, &QSerialPort::readyRead, [&] { ++reads; });
    QCOMPARE(port.ask(pollQuery("001"), ";EX1411;"), kDefaultPollAnswer);
    QVERIFY2(reads > 1, QByteArray::number(reads).constData());
    QObject::disconnect(counter);
    radio.setFragmentAnswers(false);

    // Lost answers: a dropped "FA;" leaves nothing before the next answer.
    radio.setDropAnswers(true);
    // Cleared so the wait below rests only on the log, not on bytes.
    port.received.clear();
    port.send("FA;");
    // Once the log shows "FA;", the command was processed and its answer dropped.
    QTRY_COMPARE(radio.log().back().command, QByteArray("FA;"));
    radio.setDropAnswers(false);
    QCOMPARE(port.ask("ID;", "ID0670;"), QByteArray("ID0670;"));

    radio.setAnswerError(true);
    QCOMPARE(port.ask("FA;", "?;"), QByteArray("?;"));
    radio.setAnswerError(false);

    radio.setGarbleDigits(true);
    const QByteArray garbled = port.ask("FA;", ";");
    radio.setGarbleDigits(false);
    // 12 bytes, the same length as "FA014074000;", but with different content.
    QCOMPARE(garbled.size(), 12);
    QVERIFY2(garbled.startsWith("FA") && garbled != "FA014074000;", garbled.constData());

    // Delay: the answer is written no earlier than the delay after the command.
    radio.setAnswerDelayMs(300);
    QElapsedTimer timer;
    timer.start();
    QCOMPARE(port.ask("ID;", "ID0670;", 3000), QByteArray("ID0670;"));
    // 290 rather than 300 leaves room for timer granularity.
    QVERIFY(timer.elapsed() >= 290);
}

void TestSim::pacedLineCarriesTenBitsAByte()
{
    RadioSim radio;
    // Ten bits a byte (start, eight data, stop) at 4800 baud is 1/480 s, about 2083 µs.
    radio.setBaud(4800);  // 2083 us a byte
    radio.setPaced(true);
    QVERIFY(radio.paced());
    Port port(radio.start(), 4800);
    QVERIFY(port.open());

    // "PS;ID;FA;" written at once: each command runs when its own last byte is in.
    QElapsedTimer timer;
    timer.start();
    QCOMPARE(port.ask("PS;ID;FA;", "FA014074000;"), QByteArray("PS1;ID0670;FA014074000;"));
    // The 23 answer bytes are "PS1;" 4 + "ID0670;" 7 + "FA014074000;" 12; at 2.083 ms each that is
    // about 47.9 ms, and the first of them waits for "PS;", about 6.25 ms.
    const qint64 took = timer.elapsed();
    const std::vector<LogEntry> log = radio.log();
    // Exactly one log entry per command.
    QCOMPARE(log.size(), size_t(3));
    // "ID;FA;" is six bytes, about 12.5 ms, between the first and last command coming in.
    QVERIFY2(log[2].msSinceStart - log[0].msSinceStart >= 12,  // six more bytes in
             qPrintable(QString::number(log[2].msSinceStart - log[0].msSinceStart)));
    // The 23 answer bytes need 48 ms of line; the first of them leaves after "PS;" is in.
    QVERIFY2(took >= 6 + 47, qPrintable(QString::number(took)));

    // Switched off again, the same exchange is not held back by the line.
    radio.setPaced(false);
    // Cleared so front and back below belong to the unpaced exchange only.
    radio.clearLog();
    QCOMPARE(port.ask("PS;ID;FA;", "FA014074000;"), QByteArray("PS1;ID0670;FA014074000;"));
    // Unpaced, the three commands arrive within 12 ms, so the pacing caused the earlier gap.
    QVERIFY(radio.log().back().msSinceStart - radio.log().front().msSinceStart < 12);
}

void TestSim::faultRules_data()
{
    using A = FaultRule::Action;
    QTest::addColumn<FaultRule>("rule");
    QTest::addColumn<QByteArray>("sent");
    QTest::addColumn<QByteArray>("answer");  // all that arrives
    // Three MT queries give the matching rules several candidates; "ID;" ends each exchange so ask
    // knows when to stop.
    const QByteArray mt = "MT001;MT002;MT003;";
    const QByteArray mt1 = "MT001145500000+0000004100000CALL 2M     ;";
    const QByteArray mt3 = "MT003433500000+0000004100000CALL 70CM   ;";
    // Only the second MT is dropped; the last value 1 limits the rule to one match.
    QTest::newRow("drop the 2nd MT") << FaultRule{"MT0", 2, A::Drop, 0, 1} << mt + "ID;"
                                     << mt1 + mt3 + "ID0670;";
    // With a last value of 0, every match from the second on is dropped, so only MT001 is
    // answered.
    QTest::newRow("drop from the 2nd on") << FaultRule{"MT0", 2, A::Drop, 0, 0} << mt + "ID;"
                                          << mt1 + "ID0670;";
    // The first CN0 command, CN01, is refused; the second, CN00, is answered normally.
    QTest::newRow("refuse the 1st CN0") << FaultRule{"CN0", 1, A::Refuse, 0, 1}
                                        << QByteArray("CN01;CN00;ID;") << QByteArray("?;CN00000;ID0670;");
    // The refused FA set must not run: the FA query afterwards still reads the default.
    QTest::newRow("refused set does not run") << FaultRule{"FA", 1, A::Refuse, 0, 1}
                                              << QByteArray("FA007000000;FA;ID;")
                                              << QByteArray("?;FA014074000;ID0670;");
    // An empty prefix matches every command: from the third on, two are refused, so FA and MD0 get
    // "?;" and the last ID is answered.
    QTest::newRow("any prefix") << FaultRule{"", 3, A::Refuse, 0, 2} << QByteArray("PS;ID;FA;MD0;ID;")
                                << QByteArray("PS1;ID0670;?;?;ID0670;");
    // The extra values put byte 0x85 at index 30 of the second MT answer, the P of REPEATER. The
    // literal is split after "\x85" because a C++ hex escape would otherwise also take the
    // following E.
    QTest::newRow("noise in the 2nd MT's name") << FaultRule{"MT0", 2, A::Noise, 0, 1, 30, '\x85'} << mt + "ID;"
                                               << mt1 + "MT002145600000+0000004120020RE\x85" "EATER    ;" + mt3
                                                      + "ID0670;";
    // A prefix that matches nothing sent leaves every answer intact.
    QTest::newRow("other prefixes untouched") << FaultRule{"SPW", 1, A::Drop, 0, 0} << mt + "ID;"
                                              << mt1 + "MT002145600000+0000004120020REPEATER    ;" + mt3
                                                     + "ID0670;";
}

void TestSim::faultRules()
{
    QFETCH(FaultRule, rule);
    QFETCH(QByteArray, sent);
    QFETCH(QByteArray, answer);
    RadioSim radio;
    Port port(radio.start());
    QVERIFY(port.open());
    // The rule counts from when it is added.
    QCOMPARE(port.ask("MT001;", ";"), QByteArray("MT001145500000+0000004100000CALL 2M     ;"));
    // Added after the MT001 above, so that query is not counted by the rule.
    radio.addFaultRule(rule);
    QCOMPARE(port.ask(sent, "ID0670;"), answer);
    // No refused or dropped command may have changed VFO-A's frequency.
    QCOMPARE(radio.state().vfoA.frequency, 14074000);

    // Cleared, the radio answers everything again.
    radio.clearFaultRules();
    // Without rules, the first answer starts with the first command's two letters; for the FA row
    // the set runs silently and the FA query answers first.
    QVERIFY(port.ask(sent, "ID0670;").startsWith(sent.left(2)));
}

void TestSim::delaySplitAndPullRules()
{
    RadioSim radio;
    Port port(radio.start());
    QVERIFY(port.open());

    // A delayed reply comes no earlier than its delay, and the answers behind it wait.
    radio.addFaultRule({"SPR", 1, FaultRule::Action::Delay, 400, 1});
    QElapsedTimer timer;
    timer.start();
    // PS is answered at once; the delayed SPR answer and the ID answer behind it come later.
    port.send("PS;" + memoryReadRequest(0x3249) + "ID;");
    QTRY_VERIFY(port.received.endsWith("ID0670;"));
    QVERIFY2(timer.elapsed() >= 400, qPrintable(QString::number(timer.elapsed())));
    // "PS1;" 4, the memory answer 9 and "ID0670;" 7 bytes, with nothing lost or repeated.
    QCOMPARE(port.received.size(), 4 + 9 + 7);
    QVERIFY(port.received.startsWith("PS1;SPR\x32\x49"));

    // A split reply: its head comes alone, its tail and the answers behind
    // it no earlier than the delay.
    FaultRule split{"MT0", 1, FaultRule::Action::Split, 400, 1};
    // The first five bytes, "MT001", come out at once and the rest after the delay.
    split.splitAt = 5;
    radio.addFaultRule(split);
    port.received.clear();
    timer.restart();
    port.send("MT001;ID;");
    QTRY_COMPARE(port.received, QByteArray("MT001"));
    QTRY_VERIFY(port.received.endsWith("ID0670;"));
    QVERIFY2(timer.elapsed() >= 400, qPrintable(QString::number(timer.elapsed())));
    QCOMPARE(port.received, QByteArray("MT001145500000+0000004100000CALL 2M     ;ID0670;"));

    // The cable comes out at the 2nd matching command, which never runs.
    radio.addFaultRule({"FA", 2, FaultRule::Action::PullCable, 0, 1});
    // The first FA is the first match and is answered normally.
    QCOMPARE(port.ask("FA;", ";"), QByteArray("FA014074000;"));
    radio.clearLog();
    // The FA set is the second match: the cable comes out, the set never runs and the ID behind it
    // is never read.
    port.send("FA007000000;ID;");
    QTRY_VERIFY(!port.serial.isOpen());
    QVERIFY(!radio.cablePlugged());
    // Only the set reached the log; the ID after the pull did not.
    QCOMPARE(radio.loggedCommands(), QList<QByteArray>{"FA007000000;"});
    QCOMPARE(radio.state().vfoA.frequency, 14074000);
}

void TestSim::sampleChannelsFillTheMemory()
{
    RadioState s;
    // Taken before filling, to show that channels already stored are kept.
    const QByteArray first = mtAnswer(s, 1);
    s.storeSampleChannels();
    QCOMPARE(mtAnswer(s, 1), first);  // stored channels stay
    int skipped = 0;
    // Every channel from 1 to kChannelCount is in use after filling.
    for (int ch = 1; ch <= kChannelCount; ++ch) {
        QVERIFY(s.channelInUse(ch));
        skipped += s.channelSkipped(ch) ? 1 : 0;
        // Each record is one the radio itself takes back.
        const QByteArray answer = mtAnswer(s, ch);
        QCOMPARE(answer.size(), 41);
        // Each record is written back to a copy so that s stays as filled for the remaining
        // channels.
        RadioState copy = s;
        QCOMPARE(run(copy, answer), std::nullopt);
        QCOMPARE(mtAnswer(copy, ch), answer);
    }
    // Exactly 20 channels are marked to be skipped.
    QCOMPARE(skipped, 20);
    QVERIFY(s.channels[3].frequency != s.channels[4].frequency);
}

void TestSim::logKeepsOrderAndTime()
{
    RadioSim radio;
    Port port(radio.start());
    QVERIFY(port.open());
    // The increment happens on the radio's thread while the test reads, hence atomic.
    std::atomic<int> seen = 0;  // the observer runs on the radio's thread
    radio.setCommandObserver([&](const LogEntry&) { ++seen; });
    port.ask("PS;ID;", "ID0670;");
    // Written as raw bytes, equal to memoryReadRequest(0x3249), as the third log entry shows.
    port.send("SPR" + QByteArray("\x32\x49\x70;", 4));
    QTRY_COMPARE(radio.log().size(), size_t(3));
    const std::vector<LogEntry> log = radio.log();
    QCOMPARE(log[0].command, QByteArray("PS;"));
    QCOMPARE(log[1].command, QByteArray("ID;"));
    // The log holds each command in the order it arrived, memory frames included.
    QCOMPARE(log[2].command, memoryReadRequest(0x3249));
    QVERIFY(log[0].msSinceStart <= log[2].msSinceStart);
    QVERIFY(log[2].msSinceStart <= radio.msSinceStart());
    // The observer was called once per logged command, possibly after the log already showed them.
    QTRY_COMPARE(seen.load(), 3);
    radio.clearLog();
    QVERIFY(radio.log().empty());
}

void TestSim::receivedAudioFollowsTheReceiver()
{
    if (!QFileInfo::exists(QStringLiteral("/usr/bin/pacat")) || pactl({QStringLiteral("info")}).isEmpty())
        QSKIP("no sound server");
    // A sink of our own on the server, so that nothing else is heard.
    const QString sink = QStringLiteral("corvane_sim_rx_%1").arg(QCoreApplication::applicationPid());
    // The sink name carries the process id so that runs at the same time do not share a sink; the
    // output is the module's index, used to unload it.
    const QByteArray module =
        pactl({QStringLiteral("load-module"), QStringLiteral("module-null-sink"), "sink_name=" + sink});
    QVERIFY(!module.isEmpty());
    // The sink is unloaded on every exit path, failures and skips included.
    const auto unload = qScopeGuard([&] { pactl({QStringLiteral("unload-module"), QString::fromLatin1(module)}); });

    RadioSim radio;
    ReceivedAudioOptions options;
    options.sink = sink;
    options.tonesHz = {1000.0};
    options.ctcssHz = 88.5;
    QVERIFY2(radio.startReceivedAudio(options), qPrintable(radio.errorString()));
    // parec reads the sink's monitor as raw mono float32 at 44100, the same rate amplitude
    // assumes.
    QProcess record;
    record.start(QStringLiteral("/usr/bin/parec"),
                 {"--device=" + sink + ".monitor", QStringLiteral("--raw"), QStringLiteral("--format=float32le"),
                  QStringLiteral("--rate=44100"), QStringLiteral("--channels=1"), QStringLiteral("--latency-msec=20")});
    QVERIFY(record.waitForStarted(5000));
    QByteArray recorded;
    // Waits until `samples` more samples have arrived, at 4 bytes each, up to 15 s, and reports
    // whether they did.
    const auto recordFor = [&](int samples) {
        // For example, 22050 samples is 88200 more bytes, half a second of sound.
        const qsizetype until = recorded.size() + qsizetype(samples) * 4;
        return QTest::qWaitFor([&] {
            recorded += record.readAllStandardOutput();
            return recorded.size() >= until;
        }, 15000);
    };
    // Quiet, busy, quiet: judged by what was recorded, not by the clock.
    QVERIFY(recordFor(22050));
    // Busy for one second of recording, after half a second of quiet, then one more quiet second.
    radio.withState([](RadioState& s) { s.busy = true; });
    QVERIFY(recordFor(44100));
    radio.withState([](RadioState& s) { s.busy = false; });
    QVERIFY(recordFor(44100));
    QVERIFY(radio.receivedAudioRunning());
    radio.stopReceivedAudio();
    record.kill();
    record.waitForFinished(3000);

    const auto* x = reinterpret_cast<const float*>(recorded.constData());
    // Blocks of 4410 samples, a tenth of a second each; about 25 over the 2.5 s recorded.
    const int blocks = int(recorded.size() / 4) / 4410;
    int loud = 0;
    for (int b = 0; b < blocks; ++b) {
        const float* block = x + b * 4410;
        const double tone = amplitude(block, 4410, 1000);
        // A block counts as loud when the 1000 Hz tone exceeds 0.2; it must also carry the CTCSS
        // tone and no 1500 Hz.
        if (tone > 0.2) {
            ++loud;
            QVERIFY2(amplitude(block, 4410, 88.5) > 0.07, "CTCSS tone missing");
            QVERIFY(amplitude(block, 4410, 1500) < 0.02);
        }
    }
    // At least 5 loud blocks, out of the roughly 10 of the busy second.
    QVERIFY2(loud >= 5, qPrintable(QString::number(loud)));
    // Silent before the receiver was busy and after it fell quiet.
    QVERIFY(amplitude(x + 1000, 4410, 1000) < 0.01);
    // The last whole block falls in the final quiet second.
    QVERIFY(amplitude(x + (blocks - 1) * 4410, 4410, 1000) < 0.01);
}

// No widgets are used; the core event loop suffices for QSerialPort, QProcess and the timed waits.
QTEST_GUILESS_MAIN(TestSim)
#include "tst_sim.moc"
