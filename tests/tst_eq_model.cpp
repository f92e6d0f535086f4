// The transmit equalizer's numbers: gains, tables, the radio's answers and
// wire texts, and the preset files.

#include "tools/eq_model.h"

#include <QTest>

#include <cmath>
#include <optional>

using eq::Setting;

// Lets std::optional<QByteArray> be a column type in wireTexts_data, where an empty optional means
// the builder refused its input.
Q_DECLARE_METATYPE(std::optional<QByteArray>)

namespace {
// Arguments follow eq::Band's field order: level in dB, frequency slider value, width, on.
eq::Band band(int level, int freq, int width, bool on) { return {level, freq, width, on}; }
} // namespace

class TestEqModel : public QObject
{
    Q_OBJECT

private slots:
    void gains_data()
    {
        QTest::addColumn<double>("f");
        QTest::addColumn<double>("expected");
        // EQ1 at 300 Hz, -10 dB, width 1: the bell falls to 1/e at 150 Hz each side.
        QTest::newRow("centre") << 300.0 << -10.0;
        QTest::newRow("150 Hz") << 150.0 << -10.0 / M_E;
        QTest::newRow("450 Hz") << 450.0 << -10.0 / M_E;
        QTest::newRow("far away") << 3000.0 << 0.0;
    }
    void gains()
    {
        QFETCH(double, f);
        QFETCH(double, expected);
        // Only EQ1 is on, and bands that are off add nothing, so the response is EQ1's bell alone.
        // It is checked to within 0.005 dB, with the actual value printed on failure.
        const eq::Bands bands{band(-10, 3, 1, true), band(10, 7, 1, false), band(10, 15, 1, false)};
        QVERIFY2(std::abs(eq::EqResponse(bands, f) - expected) < 0.005, qPrintable(QString::number(eq::EqResponse(bands, f))));
        // EqBandGain takes frequency, width, centre in Hz and level, so this also requires slider
        // value 3 on EQ1 to stand for 300 Hz.
        QCOMPARE(eq::EqBandGain(f, 1, 300, -10), eq::EqResponse(bands, f));
    }

    void bandsAdd()
    {
        // Gains of bands that are on add in dB. EQ1 and EQ2 at slider value 7 both peak at 700 Hz,
        // so two on give 20 there, one gives 10 and none gives 0.
        eq::Bands bands{band(10, 7, 1, true), band(10, 7, 1, true), band(10, 32, 1, false)};
        QCOMPARE(eq::EqResponse(bands, 700), 20.0);
        bands[1].on = false;
        QCOMPARE(eq::EqResponse(bands, 700), 10.0);
        bands[0].on = false;
        QCOMPARE(eq::EqResponse(bands, 700), 0.0);
    }

    void itemsAndTables()
    {
        // Menu items run nine per set from 119, three per band in the order frequency, level,
        // width. Set 1, EQ2, level is 119 + 9 + 3 + 1 = 132; set 0, EQ3, width is 119 + 6 + 2 =
        // 127.
        QCOMPARE(eq::menuItem(0, 0, Setting::Frequency), 119);
        QCOMPARE(eq::menuItem(1, 1, Setting::Level), 132);
        QCOMPARE(eq::menuItem(0, 2, Setting::Width), 127);
        QCOMPARE(eq::setItems(1).front(), 128);
        QCOMPARE(eq::setItems(1).back(), 136);

        // The slider's value, its table position and back again.
        struct Row
        {
            int band;
            int slider;
            int position;
        };
        // Each band's lowest slider value sits at table position 1: 1 for EQ1, 7 for EQ2, 15 for
        // EQ3. frequencyIndex and sliderValueAt must undo each other on every row.
        for (const Row& r : {Row{0, 1, 1}, Row{0, 3, 3}, Row{0, 7, 7}, Row{1, 7, 1}, Row{1, 15, 9}, Row{2, 15, 1},
                             Row{2, 32, 18}}) {
            QCOMPARE(eq::frequencyIndex(r.band, r.slider), r.position);
            QCOMPARE(eq::sliderValueAt(r.band, r.position), std::optional<int>(r.slider));
        }
        QCOMPARE(eq::frequencyIndex(1, 3), 1); // not in the table
        // Position 0 gives slider value 0, the band-off value that frequencyCommand writes as 00.
        QCOMPARE(eq::sliderValueAt(0, 0), std::optional<int>(0));
        // Positions past each band's last (8, 10 and 19), negative ones, and ones too large for an
        // int all give no value.
        for (auto [b, position] : {std::pair{0, 8LL}, {1, 10LL}, {2, 19LL}, {0, -1LL}, {2, 99999999999LL}})
            QVERIFY(!eq::sliderValueAt(b, position));
    }

    void answers_data()
    {
        QTest::addColumn<QByteArray>("command");
        QTest::addColumn<QByteArray>("answer");
        QTest::addColumn<QByteArray>("value");
        // replyValue needs the answer to start with the command's text without its ';'. It returns
        // what follows the two letters (and, for EX, the three-digit item) up to the ';'. So
        // EX120-05; gives -05, and PR01; gives 01, keeping the switch digit.
        QTest::newRow("frequency") << QByteArray("EX119;") << QByteArray("EX11903;") << QByteArray("03");
        QTest::newRow("negative level") << QByteArray("EX120;") << QByteArray("EX120-05;") << QByteArray("-05");
        QTest::newRow("width item 110") << QByteArray("EX110;") << QByteArray("EX1103;") << QByteArray("3");
        QTest::newRow("processor") << QByteArray("PR0;") << QByteArray("PR01;") << QByteArray("01");
        QTest::newRow("mic eq") << QByteArray("PR1;") << QByteArray("PR10;") << QByteArray("10");
        QTest::newRow("mic gain") << QByteArray("MG;") << QByteArray("MG050;") << QByteArray("050");
        QTest::newRow("processor level") << QByteArray("PL;") << QByteArray("PL100;") << QByteArray("100");
        // Anything but exactly one answer to the command sent is no value.
        QTest::newRow("no answer") << QByteArray("MG;") << QByteArray() << QByteArray();
        QTest::newRow("refused") << QByteArray("EX119;") << QByteArray("?;") << QByteArray();
        QTest::newRow("late answer of the item before") << QByteArray("EX120;") << QByteArray("EX11903;") << QByteArray();
        QTest::newRow("late answer and own") << QByteArray("EX120;") << QByteArray("EX11903;EX120-05;") << QByteArray();
        // PR00; answers switch 0, not the switch 1 that PR1; asked about.
        QTest::newRow("other switch") << QByteArray("PR1;") << QByteArray("PR00;") << QByteArray();
        QTest::newRow("cut short") << QByteArray("MG;") << QByteArray("MG05") << QByteArray();
    }
    void answers()
    {
        QFETCH(QByteArray, command);
        QFETCH(QByteArray, answer);
        QFETCH(QByteArray, value);
        QCOMPARE(eq::replyValue(command, answer), value);
    }

    void answerValueShapes()
    {
        // answerValue works on the answer alone: after EX it skips three item digits, while after
        // PR it keeps both digits.
        QCOMPARE(eq::answerValue("EX1103;"), QByteArray("3"));
        QCOMPARE(eq::answerValue("PR01;"), QByteArray("01"));
        QCOMPARE(eq::answerValue(";"), QByteArray());
        QCOMPARE(eq::answerValue(QByteArray()), QByteArray());
    }

    void wireTexts_data()
    {
        QTest::addColumn<std::optional<QByteArray>>("built");
        QTest::addColumn<std::optional<QByteArray>>("expected");
        using B = std::optional<QByteArray>;
        // Levels are written with a sign and two digits, only from -20 to +10. Widths use two
        // digits with 0 refused, and frequencies are positions 00 to 18. Out-of-range input gives
        // no command rather than a clamped one.
        QTest::newRow("level -5") << eq::levelCommand(132, -5) << B("EX132-05;");
        QTest::newRow("level 0") << eq::levelCommand(132, 0) << B("EX132+00;");
        QTest::newRow("level 10") << eq::levelCommand(120, 10) << B("EX120+10;");
        QTest::newRow("level -20") << eq::levelCommand(129, -20) << B("EX129-20;");
        QTest::newRow("level 11") << eq::levelCommand(120, 11) << B();
        QTest::newRow("level -21") << eq::levelCommand(120, -21) << B();
        QTest::newRow("width 10") << eq::widthCommand(127, 10) << B("EX12710;");
        QTest::newRow("width 5") << eq::widthCommand(121, 5) << B("EX12105;");
        QTest::newRow("width 0") << eq::widthCommand(121, 0) << B();
        QTest::newRow("frequency 700 Hz on EQ2") << eq::frequencyCommand(122, 1) << B("EX12201;");
        QTest::newRow("frequency 3200 Hz on EQ3") << eq::frequencyCommand(125, 18) << B("EX12518;");
        QTest::newRow("band off") << eq::frequencyCommand(119, 0) << B("EX11900;");
        QTest::newRow("position 19") << eq::frequencyCommand(125, 19) << B();
        // SSB width is a single digit on item 110, and 5 is refused. Mic gain and processor level
        // take three digits, so 5 becomes 005; 101 and -1 are refused.
        QTest::newRow("ssb width") << eq::ssbWidthCommand(3) << B("EX1103;");
        QTest::newRow("ssb width 5") << eq::ssbWidthCommand(5) << B();
        QTest::newRow("mic gain") << eq::micGainCommand(5) << B("MG005;");
        QTest::newRow("mic gain 101") << eq::micGainCommand(101) << B();
        QTest::newRow("processor level") << eq::processorLevelCommand(100) << B("PL100;");
        QTest::newRow("processor level -1") << eq::processorLevelCommand(-1) << B();
    }
    void wireTexts()
    {
        QFETCH(std::optional<QByteArray>, built);
        QFETCH(std::optional<QByteArray>, expected);
        QCOMPARE(built, expected);
    }

    void presetFiles_data()
    {
        QTest::addColumn<QByteArray>("data");
        QTest::addColumn<bool>("accepted");
        QTest::addColumn<QList<int>>("numbers"); // -999: left out
        QTest::addColumn<QList<bool>>("states");
        // Seventeen lines: nine numbers, then ON or OFF for the three bands and for five width
        // buttons.
        const QList<QByteArray> lines{"-10", "0", "0", "3", "7", "27", "1", "1", "1", "ON", "OFF", "OFF",
                                      "OFF", "OFF", "OFF", "ON", "OFF"};
        const QList<int> lowCut{-10, 0, 0, 3, 7, 27, 1, 1, 1};
        const QList<bool> lowCutStates{true, false, false, false, false, false, true, false};
        const auto joined = [&](const char* end) { return lines.join(end); };
        // Lines may end in CR LF, LF or CR alone, and the last line end is optional.
        QTest::newRow("CR LF") << joined("\r\n") + "\r\n" << true << lowCut << lowCutStates;
        QTest::newRow("LF, no final line end") << joined("\n") << true << lowCut << lowCutStates;
        QTest::newRow("CR") << joined("\r") + "\r" << true << lowCut << lowCutStates;
        // Only exactly seventeen lines are taken: an extra empty line or one line less is refused,
        // as is an empty file or one padded with 4096 spaces.
        QTest::newRow("an 18th empty line") << joined("\r\n") + "\r\n\r\n" << false << QList<int>() << QList<bool>();
        QTest::newRow("16 lines") << lines.mid(1).join("\r\n") << false << QList<int>() << QList<bool>();
        QTest::newRow("empty") << QByteArray() << false << QList<int>() << QList<bool>();
        QTest::newRow("over 4 KiB") << joined("\r\n") + QByteArray(4096, ' ') << false << QList<int>() << QList<bool>();

        // Fields that do not parse are left out one by one while the file is still accepted.
        // Letters, a number too big and a leading space give no value, and +5 reads as 5. Only an
        // exact ON counts as on, so "on" and "ON " with a trailing space read as off.
        QList<QByteArray> odd = lines;
        odd[0] = "abc";
        odd[1] = "99999999999";
        odd[2] = " 5";
        odd[3] = "+5";
        odd[9] = "on";
        odd[15] = "ON ";
        QTest::newRow("odd values") << odd.join("\r\n") << true << QList<int>{-999, -999, -999, 5, 7, 27, 1, 1, 1}
                                    << QList<bool>{false, false, false, false, false, false, false, false};
    }
    void presetFiles()
    {
        QFETCH(QByteArray, data);
        QFETCH(bool, accepted);
        QFETCH(QList<int>, numbers);
        QFETCH(QList<bool>, states);
        const auto v = eq::readPresetFile(data);
        QCOMPARE(bool(v), accepted);
        if (!v)
            return;
        for (int i = 0; i < 9; ++i)
            QCOMPARE(v->numbers[size_t(i)].value_or(-999), numbers[i]);
        for (int i = 0; i < 3; ++i)
            QCOMPARE(v->bandsOn[size_t(i)], states[i]);
        // The five width switches are compared with states 3 to 7, after the three band switches.
        for (int i = 0; i < 5; ++i)
            QCOMPARE(v->widthsOn[size_t(i)], states[3 + i]);
    }

    void presetFileRoundTrip()
    {
        const eq::Preset& p = eq::Presets[9]; // "High-Boost-B"
        QCOMPARE(QByteArray(p.name), QByteArray("High-Boost-B"));
        const eq::PresetValues v = eq::presetValues(p);
        // The file is built from the preset's own numbers and band switches but the width switches
        // from presetValues. Every line, the last included, ends in CR LF.
        const QByteArray file = eq::writePresetFile(p.numbers, p.bandsOn, v.widthsOn);
        QCOMPARE(file, QByteArray("-1\r\n-3\r\n10\r\n7\r\n12\r\n24\r\n1\r\n2\r\n1\r\nON\r\nON\r\nON\r\n"
                                  "OFF\r\nOFF\r\nOFF\r\nON\r\nOFF\r\n"));
        // Reading the file back must give exactly what presetValues gives, numbers and switches
        // alike.
        const auto back = eq::readPresetFile(file);
        QVERIFY(back);
        for (size_t i = 0; i < 9; ++i)
            QCOMPARE(back->numbers[i], v.numbers[i]);
        QCOMPARE(back->bandsOn, v.bandsOn);
        QCOMPARE(back->widthsOn, v.widthsOn);
    }
};

QTEST_GUILESS_MAIN(TestEqModel)
#include "tst_eq_model.moc"
