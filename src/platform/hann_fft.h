#pragma once
// Magnitudes of a Hann-windowed real FFT, scaled so that a sine of
// amplitude A centred on a bin reads A there: |X[k]|·2/Σw for k < size/2.
// Non-finite results read 0. One plan serves any number of threads, each
// with its own Work of the plan's size.

#include <fftw3.h>
#include <vector>

class HannFft
{
public:
    // The size the spectrum is measured with (at 22,050 Hz); twice that at
    // twice the rate gives the same bins over the same stretch of time.
    static constexpr int Size = 8192;
    static constexpr int Bins = Size / 2;

    // Buffers of one caller (aligned as the plan expects).
    class Work
    {
    public:
        explicit Work(int size = Size);
        ~Work();
        Work(const Work&) = delete;
        Work& operator=(const Work&) = delete;
        // The samples to transform, oldest first; overwritten by magnitudes().
        float* samples() { return m_in; }
        int size() const { return m_size; }

    private:
        friend class HannFft;
        int m_size = 0;
        float* m_in = nullptr;
        fftwf_complex* m_out = nullptr;
    };

    // Plans with FFTW_ESTIMATE (a measured plan costs a quarter of a second).
    explicit HannFft(int size = Size);
    ~HannFft();
    HannFft(const HannFft&) = delete;
    HannFft& operator=(const HannFft&) = delete;

    int size() const { return m_size; }
    // False when FFTW could not be loaded: every magnitude then reads 0.
    bool valid() const { return m_plan != nullptr; }
    // Transforms work.samples() (a Work of this size) into the first
    // `count` magnitudes, at most size / 2.
    void magnitudes(Work& work, float* out, int count) const;
    void magnitudes(Work& work, float* out) const { magnitudes(work, out, m_size / 2); }

private:
    int m_size = 0;
    fftwf_plan m_plan = nullptr;
    std::vector<float> m_window;
    float m_scale = 0.0f;
};
