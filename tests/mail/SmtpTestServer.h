// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "support/TestFiles.h"

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QStringList>
#include <QTemporaryDir>
#include <gtest/gtest.h>

// The SMTP server of smtp_server.py (aiosmtpd) on 127.0.0.1, for the life of the object.
class SmtpTestServer {
public:
    // An aggregate, so a test can write {.tls = true, .refuse = {...}} and keep the other
    // defaults. Designated initializers must follow the order of declaration here.
    struct Setup {
        QString user = QStringLiteral("user");
        QString password = QStringLiteral("secret");
        bool tls = false; // STARTTLS with a certificate of a CA made for the test
        QStringList refuse;
        QStringList refuseOnce; // refused the first time only
    };

    // A failed start throws nothing and leaves port() at 0, which is why tests check the port
    // before they connect.
    explicit SmtpTestServer(const Setup& setup) {
        QStringList args{QStringLiteral(MAIL_TEST_DIR "/smtp_server.py"),
                         QStringLiteral("--out"),
                         out_.path(),
                         QStringLiteral("--user"),
                         setup.user,
                         QStringLiteral("--password"),
                         setup.password};
        if (setup.tls) {
            // The files must exist before the process starts, because their paths are handed over
            // on its command line.
            makeCertificates();
            args << QStringLiteral("--cert") << path("server.pem") << QStringLiteral("--key")
                 << path("server.key");
        }
        for (const QString& r : setup.refuse)
            args << QStringLiteral("--refuse") << r;
        for (const QString& r : setup.refuseOnce)
            args << QStringLiteral("--refuse-once") << r;
        // Debian's interpreter: the one on PATH may be another without aiosmtpd.
        process_.start(QStringLiteral("/usr/bin/python3"), args);
        if (!process_.waitForStarted(10000))
            return;
        // The script announces its port on standard output: "READY 2525" gives 2525 once the six
        // leading characters are cut. Each wait lasts up to 20 seconds, and the loop also ends if
        // the process exits without that line.
        while (port_ == 0 && process_.waitForReadyRead(20000)) {
            const QByteArray line = process_.readLine().trimmed();
            if (line.startsWith("READY "))
                port_ = line.mid(6).toInt();
        }
    }
    ~SmtpTestServer() {
        // Closing standard input is the signal to finish; kill follows if the process is still
        // there after five seconds.
        process_.closeWriteChannel();
        if (!process_.waitForFinished(5000))
            process_.kill();
        process_.waitForFinished(2000);
    }

    int port() const { return port_; }
    // The file exists only when Setup::tls was set.
    QString caFile() const { return path("ca.pem"); }
    // What the server accepted, in order.
    QList<QJsonObject> messages() const {
        QList<QJsonObject> found;
        // Reads 1.json, 2.json and so on until a number is missing, so the files must be numbered
        // without a gap.
        for (int n = 1;; ++n) {
            QFile f(QDir(out_.path()).filePath(QStringLiteral("%1.json").arg(n)));
            if (!f.open(QIODevice::ReadOnly))
                return found;
            found << QJsonDocument::fromJson(f.readAll()).object();
        }
    }

    // The bytes of the n-th message accepted (1-based), as they came.
    QByteArray raw(int n) const {
        QFile f(QDir(out_.path()).filePath(QStringLiteral("%1.eml").arg(n)));
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }

    // The MAIL, RCPT, RSET, DATA and AUTH commands the server received, in order.
    QStringList commands() const {
        QFile f(QDir(out_.path()).filePath(QStringLiteral("commands.log")));
        if (!f.open(QIODevice::ReadOnly))
            return {};
        return QString::fromUtf8(f.readAll()).split(u'\n', Qt::SkipEmptyParts);
    }

private:
    QString path(const char* name) const {
        return QDir(certs_.path()).filePath(QString::fromLatin1(name));
    }
    // Runs openssl inside certs_, so the bare file names in the arguments land there. A non-zero
    // exit is reported but does not stop the steps that follow.
    void run(const QStringList& args) {
        QProcess p;
        p.setWorkingDirectory(certs_.path());
        p.start(QStringLiteral("openssl"), args);
        p.waitForFinished(60000);
        EXPECT_EQ(p.exitCode(), 0) << p.readAllStandardError().toStdString();
    }
    // Kept out of the constructor because ASSERT_TRUE returns from the function it is in, which
    // must return void.
    void makeCertificates() {
        QFile ext(path("san.cnf"));
        ASSERT_TRUE(ext.open(QIODevice::WriteOnly));
        ext.write("subjectAltName=IP:127.0.0.1\n");
        // Flushes the text to disk before openssl reads it.
        ext.close();
        // First a self-signed CA, then a key and request for the server, then the CA's signature
        // on that request; each step needs the files of the one before.
        run({"req", "-x509", "-newkey", "rsa:2048", "-nodes", "-keyout", "ca.key", "-out", "ca.pem",
             "-days", "2", "-subj", "/CN=Quelmora Test CA"});
        run({"req", "-newkey", "rsa:2048", "-nodes", "-keyout", "server.key", "-out", "server.csr",
             "-subj", "/CN=127.0.0.1"});
        run({"x509", "-req", "-in", "server.csr", "-CA", "ca.pem", "-CAkey", "ca.key",
             "-CAcreateserial", "-out", "server.pem", "-days", "2", "-extfile", "san.cnf"});
    }

    // Members are destroyed in reverse order, so the process is gone before the directories it
    // uses are deleted.
    QTemporaryDir out_;
    QTemporaryDir certs_;
    QProcess process_;
    int port_ = 0;
};
