#include "platform/hann_fft.h"

#include <cmath>
#include <mutex>

namespace {

// FFTW's planner is not thread-safe; executing a plan is.
std::mutex& plannerMutex()
{
    static std::mutex m;
    return m;
}

} // namespace

HannFft::Work::Work()
    : m_in(fftwf_alloc_real(std::size_t(Size))), m_out(fftwf_alloc_complex(std::size_t(Bins + 1)))
{
    std::fill_n(m_in, Size, 0.0f);
}

HannFft::Work::~Work()
{
    fftwf_free(m_in);
    fftwf_free(m_out);
}

HannFft::HannFft() : m_window(std::size_t(Size))
{
    double sum = 0.0;
    for (int i = 0; i < Size; ++i) {
        // The periodic form: a sine centred on a bin leaks into no bin but its two neighbours.
        m_window[std::size_t(i)] = float(0.5 - 0.5 * std::cos(2.0 * M_PI * i / Size));
        sum += m_window[std::size_t(i)];
    }
    m_scale = float(2.0 / sum);
    Work scratch;
    std::lock_guard lock(plannerMutex());
    m_plan = fftwf_plan_dft_r2c_1d(Size, scratch.m_in, scratch.m_out, FFTW_ESTIMATE);
}

HannFft::~HannFft()
{
    std::lock_guard lock(plannerMutex());
    if (m_plan)
        fftwf_destroy_plan(m_plan);
}

void HannFft::magnitudes(Work& work, float* out) const
{
    for (int i = 0; i < Size; ++i)
        work.m_in[i] *= m_window[std::size_t(i)];
    fftwf_execute_dft_r2c(m_plan, work.m_in, work.m_out);
    for (int k = 0; k < Bins; ++k) {
        const float m = std::hypot(work.m_out[k][0], work.m_out[k][1]) * m_scale;
        out[k] = std::isfinite(m) ? m : 0.0f;
    }
}
