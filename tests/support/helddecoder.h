#pragma once

// A read-ahead decoder the test holds back (ReadAhead::set_decoder): each decode announces itself
// and waits for one gate ticket, so a test decides when a decode ends without timing anything.

#include "viewer/readahead.h"
#include "viewer/viewdecode.h"

#include <QImageReader>
#include <QList>
#include <QMutex>
#include <QSemaphore>
#include <QStringList>
#include <QThread>

#include <memory>

// Each decode announces itself and waits for one gate ticket.
struct HeldDecoder
{
    QSemaphore started, gate;
    QMutex mutex;
    QList<ViewDecodeRequest> requests;
    QList<QThread *> threads;
    bool readFiles = false;

    ReadAhead::Decoder decoder()
    {
        return [this](const ViewDecodeRequest &r) {
            {
                QMutexLocker lock(&mutex);
                requests << r;
                threads << QThread::currentThread();
            }
            started.release();
            gate.acquire();
            ViewDecodeResult result;
            if (readFiles) {
                QImageReader reader;
                result = viewdecode::decode(reader, r);
            } else {
                result.image = QImage(QSize(7, 5), QImage::Format_RGB32);
                result.text = r.path;
            }
            return result;
        };
    }
    QStringList decoded()
    {
        QMutexLocker lock(&mutex);
        QStringList paths;
        for (const ViewDecodeRequest &r : qAsConst(requests))
            paths << r.path;
        return paths;
    }
    QList<ViewDecodeRequest> decodedRequests()
    {
        QMutexLocker lock(&mutex);
        return requests;
    }
};

// The same, for a decode the test leaves behind: the worker's copy of the decoder keeps `held`
// alive until the worker is done with it.
inline ReadAhead::Decoder keptDecoder(const std::shared_ptr<HeldDecoder> &held)
{
    return [held, decode = held->decoder()](const ViewDecodeRequest &r) { return decode(r); };
}

// Holds every decode of a read-ahead, reading the files once let go. Whatever the test does, at
// its end every held decode goes through and the workers are idle again, so that no worker is
// left waiting on a decoder that is gone.
struct HeldReads
{
    HeldDecoder held;
    ReadAhead *readAhead;

    explicit HeldReads(ReadAhead *ra) : readAhead(ra)
    {
        held.readFiles = true;
        readAhead->set_decoder(held.decoder());
    }
    ~HeldReads()
    {
        held.gate.release(1000);
        readAhead->wait_idle();
        readAhead->set_decoder({});
    }
    HeldReads(const HeldReads &) = delete;
    HeldReads &operator=(const HeldReads &) = delete;
};
