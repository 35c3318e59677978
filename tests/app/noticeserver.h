#pragma once

// A tiny HTTP server on 127.0.0.1 for the notice panel's tests: fixed answers by path, and the
// list of paths asked for.

#include <QHash>
#include <QPointer>
#include <QStringList>
#include <QTcpServer>
#include <QTcpSocket>

class NoticeServer : public QObject
{
public:
    struct Answer
    {
        int status = 200;
        QByteArray body;
        // Without a length the body ends when the connection closes.
        bool send_length = true;
        // Never answers; the request stays open.
        bool silent = false;
    };

    NoticeServer()
    {
        server.listen(QHostAddress::LocalHost, 0);
        connect(&server, &QTcpServer::newConnection, this, &NoticeServer::accept);
    }

    QString address() const { return QStringLiteral("http://127.0.0.1:%1").arg(server.serverPort()); }

    void set(const QString &path, const Answer &answer) { answers.insert(path, answer); }
    void set(const QString &path, const QByteArray &body) { set(path, Answer{200, body, true, false}); }
    // The same answer for the ten pages of a stem, whichever the button picks.
    void setPages(const QString &stem, const QString &suffix, const Answer &answer)
    {
        for (int k = 0; k < 10; ++k)
            set(stem + QString::number(k) + suffix, answer);
    }
    void setPages(const QString &stem, const QString &suffix, const QByteArray &body)
    {
        setPages(stem, suffix, Answer{200, body, true, false});
    }

    QStringList requests;
    QList<QPointer<QTcpSocket>> open_sockets;

private:
    void accept()
    {
        while (QTcpSocket *socket = server.nextPendingConnection()) {
            open_sockets << socket;
            connect(socket, &QTcpSocket::readyRead, this, [this, socket] { read(socket); });
            connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
        }
    }

    void read(QTcpSocket *socket)
    {
        QByteArray &buffer = buffers[socket];
        buffer += socket->readAll();
        if (!buffer.contains("\r\n\r\n"))
            return;
        const QList<QByteArray> words = buffer.left(buffer.indexOf("\r\n")).split(' ');
        buffers.remove(socket);
        const QString path = words.size() > 1 ? QString::fromLatin1(words.at(1)) : QString();
        requests << path;
        const Answer answer = answers.value(path, Answer{404, QByteArray("missing"), true, false});
        if (answer.silent)
            return;
        QByteArray reply = "HTTP/1.1 " + QByteArray::number(answer.status) + " X\r\nConnection: close\r\n";
        if (answer.send_length)
            reply += "Content-Length: " + QByteArray::number(answer.body.size()) + "\r\n";
        reply += "\r\n" + answer.body;
        socket->write(reply);
        socket->disconnectFromHost();
    }

    QTcpServer server;
    QHash<QString, Answer> answers;
    QHash<QTcpSocket *, QByteArray> buffers;
};
