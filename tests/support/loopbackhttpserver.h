#pragma once

#include <QByteArray>
#include <QHash>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QTcpServer>

class QTcpSocket;

// A small HTTP/1.1 server on 127.0.0.1 standing in for the maker's download
// server. GET requests are answered from a folder; single paths can be made
// to answer 404, redirect elsewhere, or stall in the middle of the body.
class LoopbackHttpServer : public QObject
{
    Q_OBJECT
public:
    explicit LoopbackHttpServer(const QString& rootFolder, QObject* parent = nullptr);

    bool isListening() const { return server_.isListening(); }
    quint16 port() const { return server_.serverPort(); }
    // "http://127.0.0.1:<port>"
    QString baseUrl() const;
    QString url(const QString& path) const;
    QString rootFolder() const { return root_; }

    // Writes a file under the served folder (folders are made as needed).
    bool putFile(const QString& path, const QByteArray& content);

    void answerNotFound(const QString& path);
    void answerRedirect(const QString& path, const QString& location, int status = 302);
    // Sends the headers (with the full Content-Length) and the first bytes of
    // the body, then nothing more, keeping the connection open.
    void answerStall(const QString& path, int bytesBeforeStall);
    void answerNormally(const QString& path);

    // Paths requested so far, in order.
    QStringList requests() const { return requests_; }

private:
    struct Special
    {
        enum Kind { NotFound, Redirect, Stall } kind = NotFound;
        QString location;
        int status = 302;
        int stallAfter = 0;
    };

    void handleConnection();
    void handleRequest(QTcpSocket* socket);
    void reply(QTcpSocket* socket, int status, const QByteArray& reason, const QByteArray& body,
               const QByteArray& extraHeaders = {});

    QTcpServer server_;
    QString root_;
    QHash<QString, Special> specials_;
    QStringList requests_;
};
