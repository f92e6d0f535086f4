#include "platform/hann_fft.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <mutex>

#include <dlfcn.h>

namespace {

// FFTW is loaded with the first plan, not with the program: a run that
// never switches audio on does not carry it (some 280 KB resident).
struct Fftw
{
    decltype(&fftwf_plan_dft_r2c_1d) plan = nullptr;
    decltype(&fftwf_execute_dft_r2c) execute = nullptr;
    decltype(&fftwf_destroy_plan) destroy = nullptr;
};

const Fftw& fftw()
{
    static const Fftw loaded = [] {
        Fftw f;
        // Kept loaded for the rest of the run, as a linked library would be.
        void* handle = dlopen("libfftw3f.so.3", RTLD_NOW | RTLD_LOCAL);
        if (!handle)
            return f;
        f.plan = reinterpret_cast<decltype(f.plan)>(dlsym(handle, "fftwf_plan_dft_r2c_1d"));
        f.execute = reinterpret_cast<decltype(f.execute)>(dlsym(handle, "fftwf_execute_dft_r2c"));
        f.destroy = reinterpret_cast<decltype(f.destroy)>(dlsym(handle, "fftwf_destroy_plan"));
        if (!f.plan || !f.execute || !f.destroy)
            f = Fftw{};
        return f;
    }();
    return loaded;
}

// FFTW's planner is not thread-safe; executing a plan is.
std::mutex& plannerMutex()
{
    static std::mutex m;
    return m;
}

// Every work area has the same alignment, as a plan executed on other
// arrays than its own requires (and more than SIMD code needs).
constexpr std::size_t Alignment = 64;

template <typename T>
T* alignedArray(std::size_t count)
{
    const std::size_t bytes = (count * sizeof(T) + Alignment - 1) / Alignment * Alignment;
    return static_cast<T*>(std::aligned_alloc(Alignment, bytes));
}

} // namespace

HannFft::Work::Work(int size)
    : m_size(size), m_in(alignedArray<float>(std::size_t(size))),
      m_out(alignedArray<fftwf_complex>(std::size_t(size / 2 + 1)))
{
    std::fill_n(m_in, size, 0.0f);
}

HannFft::Work::~Work()
{
    std::free(m_in);
    std::free(m_out);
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
    if (!fftw().plan)
        return;
    Work scratch(size);
    std::lock_guard lock(plannerMutex());
    m_plan = fftw().plan(size, scratch.m_in, scratch.m_out, FFTW_ESTIMATE);
}

HannFft::~HannFft()
{
    std::lock_guard lock(plannerMutex());
    if (m_plan)
        fftw().destroy(m_plan);
}

void HannFft::magnitudes(Work& work, float* out, int count) const
{
    count = std::min(count, m_size / 2);
    // A work area of another size does not fit the plan.
    if (!m_plan || work.m_size != m_size) {
        std::fill_n(out, count, 0.0f);
        return;
    }
    for (int i = 0; i < m_size; ++i)
        work.m_in[i] *= m_window[std::size_t(i)];
    fftw().execute(m_plan, work.m_in, work.m_out);
    for (int k = 0; k < count; ++k) {
        const float m = std::hypot(work.m_out[k][0], work.m_out[k][1]) * m_scale;
        out[k] = std::isfinite(m) ? m : 0.0f;
    }
}
