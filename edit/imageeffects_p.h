#pragma once

// Small pixel helpers shared by the effect sources; not part of the engine's interface.

#include "edit/imageeffects.h"

#include <QtGlobal>

#include <cstddef>
#include <memory>
#include <new>

namespace effects_detail {

inline int red(quint32 p)
{
    return int((p >> 16) & 0xff);
}
inline int green(quint32 p)
{
    return int((p >> 8) & 0xff);
}
inline int blue(quint32 p)
{
    return int(p & 0xff);
}
inline int alpha(quint32 p)
{
    return int(p >> 24);
}
// Grey value used by the relief and sketch filters: (11 R + 16 G + 5 B) / 32.
inline int grey(quint32 p)
{
    return (11 * red(p) + 16 * green(p) + 5 * blue(p)) >> 5;
}

inline quint32 argb(int a, int r, int g, int b)
{
    return (quint32(a) << 24) | (quint32(r) << 16) | (quint32(g) << 8) | quint32(b);
}

inline int clamp255(qint64 v)
{
    return v < 0 ? 0 : v > 255 ? 255 : int(v);
}

// Truncates toward zero into 0..255; NaN gives 0.
inline int clampTrunc(double v)
{
    if (!(v > 0))
        return 0;
    return v >= 255 ? 255 : int(v);
}

// An uninitialised array whose size was computed in size_t; null when it does not fit.
template <typename T> std::unique_ptr<T[]> allocate(size_t count)
{
    if (count == 0 || count > size_t(-1) / sizeof(T))
        return nullptr;
    return std::unique_ptr<T[]>(new (std::nothrow) T[count]);
}

} // namespace effects_detail

// Marks the engine busy for one operation and hides the progress bar when it ends. Events are
// processed during some operations, so a second call arriving meanwhile is turned away.
class ImageEffects::Run
{
public:
    explicit Run(ImageEffects *engine) : m_engine(engine), m_ok(!engine->m_busy)
    {
        if (m_ok) {
            m_engine->m_busy = true;
            m_engine->m_status = Status::Applied;
        }
    }
    ~Run()
    {
        if (m_ok) {
            // A run that ran out of memory leaves the picture as it was.
            if (m_engine->m_status == Status::OutOfMemory && m_engine->m_prepared)
                *m_engine->current_image_ptr = *m_engine->base_image_ptr;
            m_engine->m_prepared = false;
            m_engine->hideProgress();
            m_engine->m_busy = false;
        }
    }
    explicit operator bool() const { return m_ok; }

private:
    ImageEffects *m_engine;
    bool m_ok;
};
