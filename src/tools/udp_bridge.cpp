/*
 * Turns one bridge datagram into a Command and checks the listen address and port, with no socket
 * involved. parse first rejects oversized or non-printable datagrams, then upper-cases the text
 * and matches the fixed read commands whole. Only MD1n and FA with nine digits carry a value: the
 * mode character is resolved through modeRow, and the digits are checked as digits. Anything
 * unmatched yields a default Command, whose verb is None. infoLines is the help text that the Info
 * button shows.
 */
#include "tools/udp_bridge.h"

#include "app/util.h"

namespace udpbridge {

// Linear search of ModeButtons by the fourth character of each row's command; it returns the first
// matching row, or nullptr when none matches.
const modeband::ModeButtonRow* modeRow(char code)
{
    for (const modeband::ModeButtonRow& row : modeband::ModeButtons)
        if (modeCode(row) == code)
            return &row;
    return nullptr;
}

Command parse(const QByteArray& datagram)
{
    // Checked before the byte scan; 12 is the size of a frequency write, for example FA, nine
    // digits and a semicolon.
    if (datagram.size() > MaxDatagramBytes)
        return {};
    // Any byte outside 0x20..0x7E rejects the whole datagram; where char is signed, bytes above
    // 0x7F are negative and fail the first test.
    for (const char c : datagram)
        if (c < 0x20 || c > 0x7E)
            return {};
    // Upper-casing makes matching case-blind, so fa; matches FA;, and the mode character is looked
    // up in its upper-case form.
    const QByteArray text = datagram.toUpper();

    if (text == "FA;")
        return {Verb::ReadFrequency, {}, nullptr, false};
    if (text == "MD0;")
        return {Verb::ReadMode, {}, nullptr, false};
    if (text == "ID;")
        return {Verb::ReadId, {}, nullptr, false};
    if (text == "PS;")
        return {Verb::ReadPower, {}, nullptr, false};
    // keyed is true only for TX1;, so TX0; yields a Ptt command that releases.
    if (text == "TX1;" || text == "TX0;")
        return {Verb::Ptt, {}, nullptr, text == "TX1;"};
    // MD1n; is exactly five bytes with n at index 3; an unknown n returns None here and is not
    // tried as a frequency.
    if (text.size() == 5 && text.startsWith("MD1") && text.endsWith(';')) {
        if (const modeband::ModeButtonRow* row = modeRow(text[3]))
            return {Verb::SetMode, {}, row, false};
        return {};
    }
    // For example, FA145525000; gives the digits 145525000 through mid(2, 9); a 12-byte FA with a
    // non-digit falls through to None.
    if (text.size() == 12 && text.startsWith("FA") && text.endsWith(';')) {
        const QByteArray digits = text.mid(2, 9);
        if (util::isDigits(digits, 9))
            return {Verb::WriteFrequency, digits, nullptr, false};
    }
    return {};
}

std::optional<QHostAddress> listenAddress(const QString& text)
{
    QHostAddress address;
    // Text that parses as an address but is not loopback, such as a LAN address, is refused like
    // unparsable text.
    if (!address.setAddress(text.trimmed()) || !address.isLoopback())
        return std::nullopt;
    return address;
}

std::optional<quint16> listenPort(const QString& text)
{
    // parseInt bounds the value to 1..65535, so the cast to quint16 cannot wrap; 0 or 70000 gives
    // nullopt.
    const auto port = util::parseInt(QStringView(text), 1, 65535);
    if (!port)
        return std::nullopt;
    return static_cast<quint16>(*port);
}

QStringList infoLines()
{
    // The empty QString entries become blank lines when the caller joins the list with newlines.
    return {
        QStringLiteral("Available commands:"),
        QString(),
        QStringLiteral("PS; - Reading the radio power state."),
        QStringLiteral("Responses:"),
        QStringLiteral("PS0; - radio is off"),
        QStringLiteral("PS1; - radio is on"),
        QString(),
        QStringLiteral("ID; - Reading the radio model."),
        QStringLiteral("Responses:"),
        QStringLiteral("ID0570; - FT991"),
        QStringLiteral("ID0670; - FT991A"),
        QStringLiteral("ID1; - other models"),
        QString(),
        QStringLiteral("FA; - Reading the radio frequency."),
        QStringLiteral("Response:"),
        QStringLiteral("FA145525000; - 9 digits frequency"),
        QString(),
        QStringLiteral("FA145525000; - Writing frequency to the radio."),
        QStringLiteral("Response:"),
        QStringLiteral("FA145525000; - 9 digits frequency"),
        QString(),
        QStringLiteral("MD0;/MD1n; - Reading/Writing the modulation mode (n - mode)."),
        QStringLiteral("Responses:"),
        QStringLiteral("MD01;/MD11; - LSB"),
        QStringLiteral("MD02;/MD12; - USB"),
        QStringLiteral("MD03;/MD13; - CW-U"),
        QStringLiteral("MD04;/MD14; - FM"),
        QStringLiteral("MD05;/MD15; - AM"),
        QStringLiteral("MD07;/MD17; - CW-L"),
        QStringLiteral("MD08;/MD18; - DATA-LSB"),
        QStringLiteral("MD0A;/MD1A; - DATA-FM"),
        QStringLiteral("MD0C;/MD1C; - DATA-USB"),
        QStringLiteral("MD0E;/MD1E; - C4FM"),
        QString(),
        QStringLiteral("TXn; - Writing the radio PTT state (n=0 PTT OFF, n=1 PTT ON)."),
        QStringLiteral("Responses:"),
        QStringLiteral("TX0; - PTT is off"),
        QStringLiteral("TX1; - PTT is on"),
    };
}

} // namespace udpbridge
