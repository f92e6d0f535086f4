#pragma once
// The spectrum pictures of the received audio: the main window's mini
// spectrum and the Rx Audio window's spectrum, waterfall and export. Pure
// code: a frame of FFT magnitudes and the options in, a picture and the
// search results out, so that every pixel and label can be checked with
// synthetic frames.
//
// A frame holds the 4096 magnitudes of an 8192-sample FFT at 22,050 Hz;
// only bins 0..2047 (0 to about 5.5 kHz) are drawn. The curves place bin i
// at i × 11025 / 4095 Hz and show 0 to 4000 Hz.

#include <QColor>
#include <QImage>
#include <QList>
#include <QPoint>
#include <QRect>
#include <QString>
#include <QStringList>
#include <array>
#include <optional>
#include <utility>

#include "platform/audio_lib.h"

namespace spectrum {

constexpr int FrameBins = AudioLib::FftBinCount;
constexpr int DrawnBins = 2048;
using Frame = std::array<float, FrameBins>;
using Bins = std::array<float, DrawnBins>;

// The latest frame of the capture, published by the spectrum tick (or any
// thread: it waits for nothing but the short copy of a reader); copyFrame
// gives one whole frame, with every non-finite magnitude read as 0.
void publishFrame(const float* bins);
void copyFrame(Frame& out);
void clearFrame();

// A drawing surface of the given size: kept while it has that size,
// otherwise made anew and filled.
QImage& ensureSurface(QImage& canvas, QSize size, const QColor& fill);

// Frequency of bin i on the curves.
inline double binFrequency(int i) { return i * 11025.0 / 4095.0; }
// The FFT bin of a frequency, Round(f / 22050 × 8192).
int FrequencyToBin(double frequency);
// x of a frequency on a picture w pixels wide showing 0..4000 Hz.
int frequencyX(double frequency, int w);

// Moving average over 2 × (width div 2) + 1 bins, fewer at the two ends.
void smooth(const Frame& frame, int width, Bins& out);

// Sub-audible tone search over bins 0..97 of the raw frame: the average of
// those bins divided by `divisor` is the threshold, and the weight falls
// linearly to 0.07 at bin `divisor`. The mini spectrum uses 97, the Rx Audio
// window 195. The first of equal maxima wins; -1 when none is above average.
int toneSearch(const Frame& frame, int divisor);
// The strongest bin of 102..2047 above the average (divided by 2048) of
// those bins; -1 when none, or when that bin is no larger than the one
// below it (no peak of its own).
int peakSearch(const Bins& smoothed);

// The level range (dB) between two frequencies: the largest over the
// smallest value of the bins in between. A silent range gives 0 dB.
double MarkerRangeDb(const Bins& values, double fLow, double fHigh);
// The measured range for the two marker labels' texts: 100..1000 Hz unless
// both hold a number; equal markers measure 5 Hz upwards.
std::pair<double, double> markerRange(const QString& marker1, const QString& marker2);

// The 50 standard CTCSS tones, comma separated.
QString ctcssToneList();
// The nearest standard tone to a tone text ("," taken as "."), as "0.0";
// nothing when the text is not a number.
std::optional<QString> snapCtcssTone(const QString& text, const QString& toneList = ctcssToneList());
// "%.1f" of a found tone bin's frequency when it lies within 50..260 Hz.
std::optional<QString> toneText(int toneIndex);

// --- main window's mini spectrum --------------------------------------
// Where texts lie over the picture (the window's kHz scale and buttons), in
// the picture's pixels: the grid keeps a pixel away from each of them, so
// that no line runs through a text.
using TextAreas = QList<QRect>;

struct MiniOptions
{
    int smoothing = 5;
    bool toneSearch = false;
    bool dark = false;
};
// Scratch space kept by the caller, so a tick allocates nothing.
struct CurveWork
{
    Bins smoothed{};
    std::array<QPoint, DrawnBins> points{};
    // The picture's background with its grid, drawn once for a size, theme
    // and set of texts and copied under each tick's curve.
    QImage background;
    bool backgroundDark = false;
    TextAreas backgroundTexts;
};
// Draws the live picture into image (its size is kept) and returns the tone
// bin found, or -1 (also while the search is off).
int drawMiniSpectrum(QImage& image, const Frame& frame, const MiniOptions& options, CurveWork& work,
                     const TextAreas& texts = {});
void drawEmptySpectrum(QImage& image, bool dark, const TextAreas& texts = {});

// --- Rx Audio window ---------------------------------------------------
struct RxColours
{
    QColor background, majorGrid, minorGrid, curve, frame, peak, tone, marker1, marker2;
};
RxColours rxColours(bool dark);

struct RxOptions
{
    int smoothing = 5;
    int measureSmoothing = 3;
    bool dark = false;
    bool peakSearch = false;
    bool toneSearch = false;
    bool waterfall = false;
    bool filled = false;
    bool linear = false;
    // Marker measurement between fLow and fHigh (both marker buttons on).
    bool measure = false;
    double fLow = 100.0;
    double fHigh = 1000.0;
    // Frequencies of the marker lines; nothing = not drawn.
    std::optional<double> marker1Hz;
    std::optional<double> marker2Hz;
};
struct RxResult
{
    int peakIndex = -1;
    int toneIndex = -1;
    std::optional<double> rangeDb;
};
// Scratch space kept by the caller, so a tick allocates nothing.
struct RxWork : CurveWork
{
    Bins measured{};
    std::array<float, DrawnBins> levels{};
};
RxResult drawRxAudioSpectrum(QImage& image, QImage& waterfall, const Frame& frame, const RxOptions& options,
                             RxWork& work);
void drawRxAudioGrid(QImage& image, bool dark);
// A marker's vertical line at a frequency.
void drawMarkerLine(QImage& image, double frequency, const QColor& colour);
// The waterfall's colour for a level position t (0..1).
QRgb waterfallColour(double t);
// Scrolls the waterfall down one row and draws the newest row on top.
void addWaterfallRow(QImage& waterfall, const Bins& smoothed, std::array<float, DrawnBins>& levels);

// --- export ------------------------------------------------------------
struct ExportLine
{
    QString text;
    QColor colour;
};
struct ExportTexts
{
    std::array<ExportLine, 4> lines; // CTCSS, Fmax, Mark 1, Mark 2
    QColor scaleColour;              // the kHz labels
};
// The spectrum with (when given) the waterfall below it, the frame, the
// four text lines, the program's name and the kHz labels.
QImage composeExport(const QImage& spectrum, const QImage* waterfall, const ExportTexts& texts);
// "OFF" texts are drawn in this colour.
QColor exportOffColour();

} // namespace spectrum
