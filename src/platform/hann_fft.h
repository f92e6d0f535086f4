#pragma once
// Magnitudes of a Hann-windowed 8192-point FFT, scaled so that a sine of
// amplitude A centred on a bin reads A there: |X[k]|·2/Σw for k < 4096.
// Non-finite results read 0. One plan serves any number of threads, each
// with its own Work.

#include <fftw3.h>
#include <vector>

class HannFft
{
public:
    static constexpr int Size = 8192;
    static constexpr int Bins = Size / 2;

    // Buffers of one caller (aligned as the plan expects).
    class Work
    {
    public:
        Work();
        ~Work();
        Work(const Work&) = delete;
        Work& operator=(const Work&) = delete;
        // The Size samples to transform, oldest first; overwritten by magnitudes().
        float* samples() { return m_in; }

    private:
        friend class HannFft;
        float* m_in = nullptr;
        fftwf_complex* m_out = nullptr;
    };

    // Plans with FFTW_ESTIMATE (a measured plan costs a quarter of a second).
    HannFft();
    ~HannFft();
    HannFft(const HannFft&) = delete;
    HannFft& operator=(const HannFft&) = delete;

    // Transforms work.samples() into Bins magnitudes.
    void magnitudes(Work& work, float* out) const;

private:
    fftwf_plan m_plan = nullptr;
    std::vector<float> m_window;
    float m_scale = 0.0f;
};
