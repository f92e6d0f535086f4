#pragma once
// The receive notification's texts: the channel and frequency as a title,
// and when the signal came.

#include <QDateTime>
#include <QString>

namespace notification {

// The nine displayed digits (Hz, leading zeros) as the user reads them:
// "145.500 MHz", "14.0745 MHz" from 1 MHz up (at least three decimals);
// "475.5 kHz", "075 kHz" below (the three kHz digits as they stand). Text
// that is not nine digits is returned unchanged.
QString frequencyText(const QString& nineDigits);
// "[" + channel name + "]  " + frequency text.
QString title(const QString& channelName, const QString& nineDigits);
// "Received on yyyy-mm-dd at hh:nn".
QString text(const QDateTime& when);

// How long a notification stays, and the balloon's own time-out.
inline constexpr int ShownMs = 3000;
inline constexpr int BalloonMs = 2000;

} // namespace notification
