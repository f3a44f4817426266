/*
 * Answers GET and HEAD requests on the loopback interface with files from one folder, or with an
 * answer set beforehand for a path. Each connection collects its request until the blank line that
 * ends the headers, then the path is recorded, looked up among the set answers and, failing that,
 * read from disk. Everything runs on signals, so the event loop must turn while a client waits.
 */
#include "loopbackhttpserver.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTcpSocket>
#include <QUrl>

LoopbackHttpServer::LoopbackHttpServer(const QString& rootFolder, QObject* parent)
    : QObject(parent)
    , root_(QDir(rootFolder).absolutePath())
{
    QDir().mkpath(root_);
    connect(&server_, &QTcpServer::newConnection, this, &LoopbackHttpServer::handleConnection);
    // Port 0 lets the system pick a free one, so servers running side by side do not collide. A
    // failure only warns; the object is still built.
    if (!server_.listen(QHostAddress::LocalHost, 0))
        qWarning("loopback server cannot listen: %s", qPrintable(server_.errorString()));
}

QString LoopbackHttpServer::baseUrl() const
{
    return QStringLiteral("http://127.0.0.1:%1").arg(port());
}

QString LoopbackHttpServer::url(const QString& path) const
{
    return baseUrl() + (path.startsWith(QLatin1Char('/')) ? path : QLatin1Char('/') + path);
}

bool LoopbackHttpServer::putFile(const QString& path, const QByteArray& content)
{
    const QString full = root_ + QLatin1Char('/') + path;
    QDir().mkpath(QFileInfo(full).absolutePath());
    QFile file(full);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return false;
    // A short write counts as failure too.
    return file.write(content) == content.size();
}

void LoopbackHttpServer::answerNotFound(const QString& path)
{
    // The key is compared with the decoded request path, which starts with a slash: "/a.bin"
    // matches, "a.bin" does not, unlike in url().
    specials_.insert(path, Special {Special::NotFound, {}, 404, 0});
}

void LoopbackHttpServer::answerRedirect(const QString& path, const QString& location, int status)
{
    specials_.insert(path, Special {Special::Redirect, location, status, 0});
}

void LoopbackHttpServer::answerStall(const QString& path, int bytesBeforeStall)
{
    specials_.insert(path, Special {Special::Stall, {}, 200, bytesBeforeStall});
}

void LoopbackHttpServer::answerNormally(const QString& path)
{
    specials_.remove(path);
}

void LoopbackHttpServer::handleConnection()
{
    // One signal may stand for several waiting connections, so the queue is emptied.
    while (QTcpSocket* socket = server_.nextPendingConnection()) {
        connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
        connect(socket, &QTcpSocket::readyRead, this, [this, socket] { handleRequest(socket); });
    }
}

void LoopbackHttpServer::handleRequest(QTcpSocket* socket)
{
    // A request may arrive in pieces; what came so far is kept on the socket itself, so
    // connections do not mix.
    QByteArray buffer = socket->property("request").toByteArray() + socket->readAll();
    const int end = buffer.indexOf("\r\n\r\n");
    if (end < 0) {
        socket->setProperty("request", buffer);
        return;
    }
    socket->setProperty("request", QByteArray());
    const QList<QByteArray> requestLine = buffer.left(buffer.indexOf("\r\n")).split(' ');
    if (requestLine.size() < 2 || (requestLine[0] != "GET" && requestLine[0] != "HEAD")) {
        reply(socket, 405, "Method Not Allowed", "method not allowed\n");
        return;
    }
    // "/a.bin?x=1" is recorded and looked up as "/a.bin".
    const QString path = QUrl::fromPercentEncoding(requestLine[1]).section(QLatin1Char('?'), 0, 0);
    requests_.append(path);

    const auto special = specials_.constFind(path);
    if (special != specials_.cend()) {
        switch (special->kind) {
        case Special::NotFound:
            reply(socket, 404, "Not Found", "not found\n");
            return;
        case Special::Redirect:
            reply(socket, special->status, "Found", "moved\n",
                  "Location: " + special->location.toUtf8() + "\r\n");
            return;
        case Special::Stall: {
            QFile file(root_ + path);
            const QByteArray body = file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray(1024, 'x');
            QByteArray head = "HTTP/1.1 200 OK\r\nContent-Type: application/octet-stream\r\nContent-Length: "
                + QByteArray::number(body.size()) + "\r\nConnection: close\r\n\r\n";
            // At least one byte of the announced length is held back: of 1000 bytes with
            // stallAfter 5000, 999 are sent. The socket stays open, so the client goes on waiting.
            socket->write(head + body.left(qMin(special->stallAfter, body.size() - 1)));
            socket->flush();
            return; // the rest never comes
        }
        }
    }

    const QString clean = QDir::cleanPath(root_ + path);
    if (!clean.startsWith(root_)) {
        reply(socket, 403, "Forbidden", "forbidden\n");
        return;
    }
    QFile file(clean);
    if (QFileInfo(clean).isDir() || !file.open(QIODevice::ReadOnly)) {
        reply(socket, 404, "Not Found", "not found\n");
        return;
    }
    reply(socket, 200, "OK", requestLine[0] == "HEAD" ? QByteArray() : file.readAll());
}

void LoopbackHttpServer::reply(QTcpSocket* socket, int status, const QByteArray& reason, const QByteArray& body,
                               const QByteArray& extraHeaders)
{
    // Each extra header must bring its own line end, since the blank line follows directly.
    QByteArray head = "HTTP/1.1 " + QByteArray::number(status) + ' ' + reason + "\r\n"
        + "Content-Type: application/octet-stream\r\nContent-Length: " + QByteArray::number(body.size())
        + "\r\nConnection: close\r\n" + extraHeaders + "\r\n";
    socket->write(head + body);
    socket->flush();
    // Closes once the pending bytes are written; the disconnected signal then deletes the socket.
    socket->disconnectFromHost();
}
