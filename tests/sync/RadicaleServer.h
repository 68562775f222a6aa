// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "sync/DavHttp.h"
#include "sync/DavXml.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <gtest/gtest.h>

// Debian's Radicale on 127.0.0.1 with a storage folder of its own, for the life of the object.
// One user logs in with a plain htpasswd file; with `tls` the server speaks https with a
// self-signed certificate made for the test (caFile()).
class RadicaleServer {
public:
    static constexpr const char* user = "alice";
    static constexpr const char* password = "geheim-Passwort-1";

    // Whether Debian's radicale is installed (tools/setup.sh installs it for the tests).
    static bool installed() {
        return QProcess::execute(QStringLiteral("/usr/bin/python3"),
                                 {QStringLiteral("-c"), QStringLiteral("import radicale")}) == 0;
    }

    explicit RadicaleServer(bool tls = false) : tls_(tls) {
        if (tls && !makeCertificate())
            return;
        // A port free a moment ago may be taken meanwhile: a few tries.
        for (int attempt = 0; attempt < 5 && !started_; ++attempt)
            started_ = start();
    }
    ~RadicaleServer() { stop(); }

    void stop() {
        if (process_.state() == QProcess::NotRunning)
            return;
        process_.terminate();
        if (!process_.waitForFinished(5000))
            process_.kill();
        process_.waitForFinished(2000);
    }

    bool started() const { return started_; }
    QString log() { return QString::fromUtf8(process_.readAllStandardError()); }
    QUrl root() const {
        return QUrl(QStringLiteral("%1://127.0.0.1:%2/")
                        .arg(tls_ ? QStringLiteral("https") : QStringLiteral("http"))
                        .arg(port_));
    }
    QUrl url(const QString& path) const { return root().resolved(QUrl(path)); }
    QString caFile() const { return dir_.filePath(QStringLiteral("cert.pem")); }
    davsync::DavAccount account(const QString& path = {}) const {
        return {path.isEmpty() ? root() : url(path), QString::fromLatin1(user),
                QString::fromLatin1(password), tls_ ? caFile() : QString()};
    }

    // Makes an address book or a calendar (extended MKCOL) under the user's home, e.g.
    // "/alice/book/"; a calendar may be limited to other components than events.
    bool makeAddressBook(const QString& path, const QString& name) {
        return make(path, davsync::davxml::makeAddressBook(name));
    }
    bool makeCalendar(const QString& path, const QString& name, const QString& component = {}) {
        QByteArray body = davsync::davxml::makeCalendar(name);
        if (!component.isEmpty())
            body.replace("name=\"VEVENT\"", "name=\"" + component.toLatin1() + "\"");
        return make(path, body);
    }

private:
    bool start() {
        {
            QTcpServer probe;
            if (!probe.listen(QHostAddress::LocalHost, 0))
                return false;
            port_ = probe.serverPort();
        }
        QFile users(dir_.filePath(QStringLiteral("users")));
        QFile config(dir_.filePath(QStringLiteral("config")));
        if (!users.open(QIODevice::WriteOnly) || !config.open(QIODevice::WriteOnly))
            return false;
        users.write(QByteArray(user) + ':' + password + '\n');
        QString text = QStringLiteral("[server]\nhosts = 127.0.0.1:%1\n").arg(port_);
        if (tls_)
            text += QStringLiteral("ssl = True\ncertificate = %1\nkey = %2\n")
                        .arg(caFile(), dir_.filePath(QStringLiteral("key.pem")));
        text += QStringLiteral("[auth]\ntype = htpasswd\nhtpasswd_filename = %1\n"
                               "htpasswd_encryption = plain\ndelay = 0\n"
                               "[storage]\nfilesystem_folder = %2\n"
                               "[rights]\ntype = owner_only\n[web]\ntype = none\n"
                               "[logging]\nlevel = warning\n")
                    .arg(users.fileName(), dir_.filePath(QStringLiteral("collections")));
        config.write(text.toUtf8());
        users.close();
        config.close();
        process_.start(QStringLiteral("/usr/bin/python3"),
                       {QStringLiteral("-m"), QStringLiteral("radicale"),
                        QStringLiteral("--config"), config.fileName()});
        if (!process_.waitForStarted(10000))
            return false;
        // Ready when it takes connections; a server that ends (port taken) is tried again.
        for (int wait = 0; wait < 300; ++wait) {
            if (process_.waitForFinished(50))
                return false;
            QTcpSocket probe;
            probe.connectToHost(QHostAddress::LocalHost, port_);
            if (probe.waitForConnected(200))
                return true;
        }
        stop();
        return false;
    }

    bool makeCertificate() {
        QProcess openssl;
        openssl.setProcessChannelMode(QProcess::MergedChannels); // its progress dots stay out
        openssl.start(QStringLiteral("openssl"),
                      {QStringLiteral("req"), QStringLiteral("-x509"), QStringLiteral("-newkey"),
                       QStringLiteral("ec"), QStringLiteral("-pkeyopt"),
                       QStringLiteral("ec_paramgen_curve:prime256v1"), QStringLiteral("-nodes"),
                       QStringLiteral("-keyout"), dir_.filePath(QStringLiteral("key.pem")),
                       QStringLiteral("-out"), caFile(), QStringLiteral("-days"),
                       QStringLiteral("2"), QStringLiteral("-subj"),
                       QStringLiteral("/CN=127.0.0.1"), QStringLiteral("-addext"),
                       QStringLiteral("subjectAltName=IP:127.0.0.1")});
        return openssl.waitForFinished(30000) && openssl.exitStatus() == QProcess::NormalExit &&
               openssl.exitCode() == 0;
    }

    bool make(const QString& path, const QByteArray& body) {
        davsync::DavHttp http(account());
        const auto answer =
            http.send({"MKCOL", url(path), body, "application/xml; charset=utf-8", {}, {}, false});
        return answer.ok() && answer.value->status == 201;
    }

    bool tls_;
    bool started_ = false;
    quint16 port_ = 0;
    QTemporaryDir dir_;
    QProcess process_;
};

// A test with a fresh server; skipped where Radicale is not installed.
class RadicaleTest : public ::testing::Test {
protected:
    void SetUp() override {
        if (!RadicaleServer::installed())
            GTEST_SKIP() << "radicale is not installed (tools/setup.sh test installs it)";
        server_ = std::make_unique<RadicaleServer>(tls());
        ASSERT_TRUE(server_->started()) << server_->log().toStdString();
    }
    virtual bool tls() const { return false; }
    RadicaleServer& server() { return *server_; }

private:
    std::unique_ptr<RadicaleServer> server_;
};
