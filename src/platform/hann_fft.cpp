#include "platform/hann_fft.h"

#include <algorithm>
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

HannFft::Work::Work(int size)
    : m_size(size), m_in(fftwf_alloc_real(std::size_t(size))), m_out(fftwf_alloc_complex(std::size_t(size / 2 + 1)))
{
    std::fill_n(m_in, size, 0.0f);
}

HannFft::Work::~Work()
{
    fftwf_free(m_in);
    fftwf_free(m_out);
}

HannFft::HannFft(int size) : m_size(size), m_window(std::size_t(size))
{
    double sum = 0.0;
    for (int i = 0; i < size; ++i) {
        // The periodic form: a sine centred on a bin leaks into no bin but its two neighbours.
        m_window[std::size_t(i)] = float(0.5 - 0.5 * std::cos(2.0 * M_PI * i / size));
        sum += m_window[std::size_t(i)];
    }
    m_scale = float(2.0 / sum);
    Work scratch(size);
    std::lock_guard lock(plannerMutex());
    m_plan = fftwf_plan_dft_r2c_1d(size, scratch.m_in, scratch.m_out, FFTW_ESTIMATE);
}

HannFft::~HannFft()
{
    std::lock_guard lock(plannerMutex());
    if (m_plan)
        fftwf_destroy_plan(m_plan);
}

void HannFft::magnitudes(Work& work, float* out, int count) const
{
    count = std::min(count, m_size / 2);
    // A work area of another size does not fit the plan.
    if (work.m_size != m_size) {
        std::fill_n(out, count, 0.0f);
        return;
    }
    for (int i = 0; i < m_size; ++i)
        work.m_in[i] *= m_window[std::size_t(i)];
    fftwf_execute_dft_r2c(m_plan, work.m_in, work.m_out);
    for (int k = 0; k < count; ++k) {
        const float m = std::hypot(work.m_out[k][0], work.m_out[k][1]) * m_scale;
        out[k] = std::isfinite(m) ? m : 0.0f;
    }
}
