#pragma once

// Real servers for the publishing tests, each started by the test on a free
// loopback port in a folder of its own and stopped with it: nothing is left
// running, and no service of the system is touched. Each says why it cannot
// run here, if it cannot.

#include "publish/UploadTarget.h"

#include <QProcess>
#include <QStringList>
#include <QTemporaryDir>
#include <memory>

quint16 freePort();

// A certificate authority made for the test, and a certificate it signed for 127.0.0.1.
class TestCa {
public:
    TestCa();
    QString caFile() const { return m_dir.filePath("ca.pem"); }
    QString certFile() const { return m_dir.filePath("server.pem"); }
    QString keyFile() const { return m_dir.filePath("server.key"); }

private:
    QTemporaryDir m_dir;
};

class TestServer {
public:
    virtual ~TestServer();
    // Where publishing goes, with the right login.
    virtual PublishSettings settings() const = 0;
    // The published folder on the server's side.
    virtual QString folder() const = 0;
    virtual QByteArray file(const QString& name) const;
    virtual QStringList files() const; // hidden ones too
    bool answers() const;
    quint16 port() const { return m_port; }

protected:
    void start(const QString& program, const QStringList& arguments);

    QTemporaryDir m_dir;
    quint16 m_port = 0;
    QProcess m_process;
};

// nginx with WebDAV over TLS, the folder behind a login (verein, geheim).
class WebDavServer : public TestServer {
public:
    static QString missing();
    // On a free port, or on `port` with the certificate of `ca` (a link that comes back).
    explicit WebDavServer(quint16 port = 0, std::shared_ptr<TestCa> ca = nullptr);
    std::shared_ptr<TestCa> ca() const { return m_ca; }
    PublishSettings settings() const override;
    QString folder() const override { return m_dir.filePath("site/results"); }
    // A folder that takes files but will not move them, one that takes none.
    PublishSettings settingsFor(const QString& location) const;
    QStringList filesIn(const QString& location) const;

private:
    std::shared_ptr<TestCa> m_ca;
};

// OpenSSH's sshd, SFTP only, the test's own key as the login. Run as the
// user the test runs as; under root as nobody, which sshd needs no own
// account for.
class SftpServer : public TestServer {
public:
    static QString missing();
    SftpServer();
    PublishSettings settings() const override;
    QString folder() const override { return m_dir.filePath("site"); }
    QString home() const { return m_dir.filePath("home"); } // $HOME with the test's key
    QString hostKeyFingerprint() const;
};

// pure-ftpd with explicit TLS required, one user with a password.
class FtpsServer : public TestServer {
public:
    static QString missing();
    FtpsServer();
    PublishSettings settings() const override;
    QString folder() const override { return m_dir.filePath("site"); }

private:
    TestCa m_ca;
};

// An S3-compatible store (s3rver from npm), which checks each request's
// AWS Signature V4 itself; or, `checked`, behind our own stricter check of
// it, with a key of the test's own.
class S3Server : public TestServer {
public:
    // Unlike the other servers, the store is always installed with the tests
    // (tools/setup.sh): missing, it fails the test rather than skipping it.
    static QString missing();
    explicit S3Server(bool checked = true);
    ~S3Server() override;
    PublishSettings settings() const override;
    QString folder() const override { return m_dir.filePath("data/talfix/rennen"); }
    // The store keeps an object as "<name>._S3rver_object", beside its metadata.
    QByteArray file(const QString& name) const override;
    QStringList files() const override;

private:
    bool m_checked;
    quint16 m_storePort = 0;
    QProcess m_store;
};

// Between the program and a server: passes, cuts (connections closed, new
// ones refused), stalls (connections taken, nothing goes through) or slows
// the link to a trickle.
class FaultProxy {
public:
    static QString missing();
    explicit FaultProxy(quint16 target);
    ~FaultProxy();
    quint16 port() const { return m_port; }
    void pass() { command("pass"); }
    void cut() { command("cut"); }
    void stall() { command("stall"); }
    void trickle() { command("trickle"); } // two bytes a second each way

private:
    void command(const QByteArray& mode);

    quint16 m_port = 0;
    QProcess m_process;
};

// The kinds of server behind every test of them (serverFor() knows "S3
// (s3rver)" too: the store without our check in front).
const QStringList& serverKinds();
// One of the servers by its kind ("WebDAV", "SFTP", "FTPS", "S3", "S3
// (s3rver)"), or none and why; for SFTP, $HOME holds the test's key from then on.
std::unique_ptr<TestServer> serverFor(const QString& kind, QString& missing);
// A server that is not there skips the test, where it may be missing; else fails it.
#define SKIP_OR_FAIL(missing)                                                                      \
    do {                                                                                           \
        if (mustBeThere(missing))                                                                  \
            QFAIL(qPrintable(missing));                                                            \
        QSKIP(qPrintable(missing));                                                                \
    } while (false)
bool mustBeThere(const QString& missing);
// The settings a server wants, its SSH host key confirmed where it has one.
PublishSettings trusted(const TestServer& server);
// The server's settings, its host key confirmed, reached through the link.
PublishSettings behind(const FaultProxy& link, const TestServer& server);
// Results with only a title, and the title in a results.json.
Standings titled(const QString& title);
QString titleIn(const QByteArray& json);
