#pragma once

// Generated photo-like JPEG folders for the benches.

#include <QDir>
#include <QImage>
#include <QSize>
#include <QString>
#include <QThread>

#include <atomic>
#include <cmath>
#include <memory>
#include <vector>

namespace benchpictures {

// Plasma (a few sine waves of the seed's own frequencies), a gradient and grain: each picture of a
// folder differs and compresses like a photograph, not like one flat test card.
inline QImage photoLike(const QSize &size, quint32 seed)
{
    QImage image(size, QImage::Format_RGB32);
    quint32 state = seed * 2654435761u + 1;
    const double f1 = 0.003 + 0.0007 * (seed % 7), f2 = 0.005 + 0.0005 * (seed % 5);
    const double f3 = 0.0021 + 0.0003 * (seed % 11), phase = seed * 0.7;
    std::vector<double> waveX(size_t(size.width())), waveY(size_t(size.height()));
    for (int x = 0; x < size.width(); ++x)
        waveX[size_t(x)] = std::sin(x * f1 + phase);
    for (int y = 0; y < size.height(); ++y)
        waveY[size_t(y)] = std::sin(y * f2 - phase);
    for (int y = 0; y < size.height(); ++y) {
        auto *line = reinterpret_cast<QRgb *>(image.scanLine(y));
        for (int x = 0; x < size.width(); ++x) {
            state = state * 1664525u + 1013904223u;
            const int grain = int(state >> 27) - 16;
            const double plasma = waveX[size_t(x)] + waveY[size_t(y)] + std::sin((x + y) * f3);
            const int p = int(plasma * 40);
            const int r = qBound(0, x * 160 / size.width() + 60 + p + grain, 255);
            const int g = qBound(0, y * 140 / size.height() + 50 - p / 2 + grain, 255);
            const int b = qBound(0, 120 + p + int(seed % 9) * 10 + grain, 255);
            line[x] = qRgb(r, g, b);
        }
    }
    return image;
}

// `count` pictures IMG_0001.jpg ... in `dir`, made on every core.
inline bool generate(const QString &dir, int count, const QSize &size, int quality)
{
    if (!QDir().mkpath(dir))
        return false;
    std::atomic<int> next{0};
    std::atomic<bool> ok{true};
    std::vector<std::unique_ptr<QThread>> threads;
    for (int t = 0; t < std::max(1, QThread::idealThreadCount()); ++t) {
        threads.emplace_back(QThread::create([&] {
            for (int i = next++; i < count; i = next++) {
                const QString path =
                    QStringLiteral("%1/IMG_%2.jpg").arg(dir).arg(i + 1, 4, 10, QLatin1Char('0'));
                if (!photoLike(size, quint32(i)).save(path, "JPG", quality))
                    ok = false;
            }
        }));
        threads.back()->start();
    }
    for (auto &t : threads)
        t->wait();
    return ok;
}

} // namespace benchpictures
