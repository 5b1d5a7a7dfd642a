/*
 * Starts real servers on the loopback address for the publishing tests: nginx for WebDAV, sshd for
 * SFTP, pure-ftpd for FTPS and s3rver for S3, and a proxy to stand between a client and one of
 * them. A server's constructor lays out folders, keys and configuration under m_dir, takes a free
 * port and starts the program, then waits for the port to answer. The constructors do not look
 * whether their programs exist, so missing() has to be asked first, as serverFor() does; an empty
 * string means they were found. settings() then gives a client what it needs to connect, while
 * file() and files() look into the server's folder directly, past the protocol.
 */
#include "PublishServers.h"

#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QStandardPaths>
#include <QTcpServer>
#include <QTcpSocket>
#include <QThread>
#ifndef Q_OS_WIN
#include <csignal>
#include <sys/prctl.h>
#include <unistd.h>
#endif

namespace {

// Both folders come from macros the build has to define. Below kServers lie the unpacked Debian
// packages (root/) and the node modules; kScripts holds the scripts run by node and python3.
const QString kServers = QStringLiteral(TALFIX_TEST_SERVERS);
const QString kScripts = QStringLiteral(TALFIX_TEST_SCRIPTS);

// The file is closed on return, so a program started next reads the whole content.
void writeFile(const QString& path, const QByteArray& bytes) {
    QFile f(path);
    f.open(QIODevice::WriteOnly);
    f.write(bytes);
}

// Waits for the program to end, a minute at most. One that cannot be started counts as failed,
// like one with an exit code other than 0.
bool run(const QString& program, const QStringList& arguments) {
    QProcess p;
    p.start(program, arguments);
    return p.waitForFinished(60000) && p.exitCode() == 0;
}

// A program of Debian's: installed, or unpacked for the tests by tools/setup.sh.
QString debianProgram(const QString& name, const QStringList& folders) {
    QStringList where;
    for (const QString& folder : folders)
        where << kServers + "/root" + folder << folder;
    // With folders given, findExecutable searches these alone and not the PATH, in order: for
    // "/usr/sbin" first kServers/root/usr/sbin, then /usr/sbin itself.
    return QStandardPaths::findExecutable(name, where);
}

bool isRoot() {
#ifdef Q_OS_WIN
    return false;
#else
    return geteuid() == 0;
#endif
}

#ifdef Q_OS_WIN
const QString kNotHere = QStringLiteral("the test servers are started on the Linux side only");
#endif

} // namespace

namespace {

// A connection made is the whole test; nothing is sent, so it serves for servers with and without
// TLS alike.
bool portAnswers(quint16 port) {
    QTcpSocket s;
    s.connectToHost(QHostAddress::LocalHost, port);
    return s.waitForConnected(100);
}

// A server just started takes a moment before it listens.
void waitForPort(quint16 port) {
    // A refused connection fails at once, so the 250 tries take about 5 seconds; where each one
    // runs into its 100 ms limit, up to 30. Running out is not reported here: answers() tells.
    for (int i = 0; i < 250 && !portAnswers(port); ++i)
        QThread::msleep(20);
}

// A server goes with the test, even when the test is killed.
void endsWithTheTest(QProcess& process) {
#ifdef Q_OS_WIN
    Q_UNUSED(process);
#else
    // Runs in the child between fork and exec, so it has to be set before start(). Linux sends the
    // signal when the thread that started the child ends, not just the process: start servers from
    // a thread that outlives their use.
    process.setChildProcessModifier([] { prctl(PR_SET_PDEATHSIG, SIGKILL); });
#endif
}

} // namespace

// Listening without a port number lets the system choose one. The probe closes on return, which
// frees the port for the server; nothing reserves it in between, so take it shortly before the
// start.
quint16 freePort() {
    QTcpServer probe;
    probe.listen(QHostAddress::LocalHost);
    return probe.serverPort();
}

// Makes an authority that signs itself, then a server key with a request, then the certificate the
// authority signs for it. The last step reads files of both earlier ones, so the order is fixed.
TestCa::TestCa() {
    const QString d = m_dir.path() + '/';
    // Clients compare the address they connect to with this entry. It is handed over again when
    // signing, since openssl does not by itself take extensions over from a request.
    writeFile(d + "san.ext", "subjectAltName=IP:127.0.0.1\n");
    // -nodes leaves the keys unencrypted; a server would otherwise ask for a passphrase at its
    // start.
    const QStringList ec = {"-newkey", "ec", "-pkeyopt", "ec_paramgen_curve:prime256v1", "-nodes"};
    run("openssl", QStringList{"req", "-x509"} + ec +
                       QStringList{"-keyout", d + "ca.key", "-out", d + "ca.pem", "-days", "2",
                                   "-subj", "/CN=Talfix Test-CA"});
    run("openssl", QStringList{"req"} + ec +
                       QStringList{"-keyout", d + "server.key", "-out", d + "server.csr", "-subj",
                                   "/CN=127.0.0.1"});
    run("openssl",
        {"x509", "-req", "-in", d + "server.csr", "-CA", d + "ca.pem", "-CAkey", d + "ca.key",
         "-CAcreateserial", "-out", d + "server.pem", "-days", "2", "-extfile", d + "san.ext"});
}

// Waiting after the kill makes sure that the process is gone and its port released before the
// object is.
TestServer::~TestServer() {
    m_process.kill();
    m_process.waitForFinished();
}

// m_port must be set before, and be the port the program is told to use, since the wait at the end
// polls it.
void TestServer::start(const QString& program, const QStringList& arguments) {
    // Its log beside it, for a failure to be looked into.
    m_process.setStandardOutputFile(QProcess::nullDevice());
    m_process.setStandardErrorFile(m_dir.filePath("server.log"));
    endsWithTheTest(m_process);
    m_process.start(program, arguments);
    m_process.waitForStarted();
    waitForPort(m_port);
}

bool TestServer::answers() const {
    return portAnswers(m_port);
}

// A missing file gives an empty array, as an empty one does; files() tells the two apart.
QByteArray TestServer::file(const QString& name) const {
    QFile f(QDir(folder()).filePath(name));
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

QStringList TestServer::files() const {
    return QDir(folder()).entryList(QDir::Files | QDir::Hidden);
}

// --- WebDAV ---

QString WebDavServer::missing() {
#ifdef Q_OS_WIN
    return kNotHere;
#else
    return debianProgram("nginx", {"/usr/sbin"}).isEmpty()
               ? QStringLiteral("nginx is not there (tools/test-servers.txt)")
               : QString();
#endif
}

WebDavServer::WebDavServer(quint16 port, std::shared_ptr<TestCa> ca)
    : m_ca(ca ? ca : std::make_shared<TestCa>()) {
    // Three places with different rights: results takes PUT, MOVE and DELETE after a login, nomove
    // takes PUT and DELETE but no MOVE, readonly takes none of them. body is for nginx's temporary
    // files.
    for (const char* folder : {"site/results", "site/nomove", "site/readonly", "body"})
        QDir().mkpath(m_dir.filePath(folder));
    m_port = port ? port : freePort();
    QProcess hash;
    hash.start("openssl", {"passwd", "-apr1", "geheim"});
    hash.waitForFinished();
    // The line break that ends openssl's output also ends the user's line.
    writeFile(m_dir.filePath("users"), "verein:" + hash.readAllStandardOutput());
    // Without a daemon or a master process nginx is the very process that m_process holds, so that
    // killing it leaves no worker behind. Each arg() fills the lowest marker left: the folder
    // every %1, the port %2, the last call %3 and %4 together.
    writeFile(
        m_dir.filePath("nginx.conf"),
        QStringLiteral("daemon off; master_process off; pid %1/nginx.pid;\n"
                       "error_log %1/error.log;\n"
                       "events {}\n"
                       // every temporary folder its own: the package's are not made
                       // where nginx is only unpacked
                       "http { access_log off; client_body_temp_path %1/body;\n"
                       "  proxy_temp_path %1/body; fastcgi_temp_path %1/body;\n"
                       "  uwsgi_temp_path %1/body; scgi_temp_path %1/body;\n"
                       "  types { text/html html; text/css css; text/javascript js;\n"
                       "          application/json json; application/pdf pdf; }\n"
                       "  server { listen 127.0.0.1:%2 ssl; root %1/site;\n"
                       "    ssl_certificate %3; ssl_certificate_key %4;\n"
                       "    location /results/ { dav_methods PUT MOVE DELETE; dav_access all:r;\n"
                       "      auth_basic Verein; auth_basic_user_file %1/users; }\n"
                       "    location /nomove/ { dav_methods PUT DELETE; }\n"
                       "    location /readonly/ { } } }\n")
            .arg(m_dir.path())
            .arg(m_port)
            .arg(m_ca->certFile(), m_ca->keyFile())
            .toUtf8());
    // -e names the error log already for the time before the configuration is read; nginx would
    // first try its built-in path, which may not exist or be writable.
    start(debianProgram("nginx", {"/usr/sbin"}),
          {"-c", m_dir.filePath("nginx.conf"), "-e", m_dir.filePath("error.log")});
}

// Carries no login, which only results asks for; settings() adds it.
PublishSettings WebDavServer::settingsFor(const QString& location) const {
    PublishSettings s;
    s.address = QUrl(QStringLiteral("https://127.0.0.1:%1/%2/").arg(m_port).arg(location));
    s.caFile = m_ca->caFile();
    return s;
}

PublishSettings WebDavServer::settings() const {
    PublishSettings s = settingsFor("results");
    s.user = "verein";
    s.secret = "geheim";
    return s;
}

QStringList WebDavServer::filesIn(const QString& location) const {
    return QDir(m_dir.filePath("site/" + location)).entryList(QDir::Files | QDir::Hidden);
}

// --- SFTP ---

QString SftpServer::missing() {
#ifdef Q_OS_WIN
    return kNotHere;
#else
    if (debianProgram("sshd", {"/usr/sbin"}).isEmpty())
        return QStringLiteral("sshd is not there (tools/test-servers.txt)");
    // Looked for in the PATH, unlike sshd, because the constructor starts it by its bare name.
    if (QStandardPaths::findExecutable("ssh-keygen").isEmpty())
        return QStringLiteral("ssh-keygen is not installed");
    return QString();
#endif
}

// Makes one key pair for the host and one for the login, whose public half becomes the list of
// keys let in. The private half lies under home/.ssh by a default name, where a client finds it
// once HOME points there.
SftpServer::SftpServer() {
    const QString d = m_dir.path() + '/';
    QDir().mkpath(d + "site");
    QDir().mkpath(d + "home/.ssh");
    run("ssh-keygen", {"-q", "-t", "ed25519", "-N", "", "-f", d + "host"});
    run("ssh-keygen", {"-q", "-t", "ed25519", "-N", "", "-f", d + "home/.ssh/id_ed25519"});
    QFile::copy(d + "home/.ssh/id_ed25519.pub", d + "authorized");
    m_port = freePort();
    // StrictModes is off because sshd would otherwise refuse the key list over the owner or mode
    // of the folders above it. internal-sftp runs inside sshd, so no separate sftp-server program
    // has to be found.
    writeFile(d + "sshd_config", QStringLiteral("Port %1\nListenAddress 127.0.0.1\n"
                                                "HostKey %2host\nPidFile %2sshd.pid\n"
                                                "AuthorizedKeysFile %2authorized\n"
                                                "StrictModes no\nUsePAM yes\n"
                                                "PasswordAuthentication no\n"
                                                "KbdInteractiveAuthentication no\n"
                                                "Subsystem sftp internal-sftp\n"
                                                "ForceCommand internal-sftp\n")
                                     .arg(m_port)
                                     .arg(d)
                                     .toUtf8());
    const QString sshd = debianProgram("sshd", {"/usr/sbin"});
    // -D keeps sshd in the foreground as the process m_process holds; -e sends its log to the
    // error output, which start() writes to server.log.
    const QStringList arguments = {"-D", "-e", "-f", d + "sshd_config"};
    if (isRoot()) { // sshd started by root wants an account of its own; as nobody it does not
        // Must come before the start: as nobody, sshd could otherwise neither read its host key
        // nor write to the site.
        run("chown", {"-R", "nobody:nogroup", m_dir.path()});
        // Changing the user clears the death signal set by endsWithTheTest(), so setpriv sets it
        // again. It then turns into sshd without a new process, and m_process still holds the
        // server.
        start("setpriv", QStringList{"--reuid=nobody", "--regid=nogroup", "--clear-groups",
                                     "--pdeathsig=KILL", sshd} +
                             arguments);
    } else {
        start(sshd, arguments);
    }
}

// SFTP shows the real file system, so the address carries the folder's full path. The user is the
// one sshd runs as, since without root it can log in no other. Nothing here writes known_hosts, so
// the host key starts out unknown.
PublishSettings SftpServer::settings() const {
    PublishSettings s;
    s.address = QUrl(QStringLiteral("sftp://127.0.0.1:%1%2/").arg(m_port).arg(folder()));
    s.user = isRoot() ? QStringLiteral("nobody") : qEnvironmentVariable("USER");
    s.knownHosts = m_dir.filePath("known_hosts");
    return s;
}

QString SftpServer::hostKeyFingerprint() const {
    QProcess p;
    p.start("ssh-keygen", {"-l", "-E", "sha256", "-f", m_dir.filePath("host.pub")});
    p.waitForFinished();
    // ssh-keygen prints a line such as "256 SHA256:abc name (ED25519)"; the second field,
    // "SHA256:abc", is the fingerprint with its prefix.
    return QString::fromUtf8(p.readAllStandardOutput()).section(' ', 1, 1);
}

// --- FTP with TLS ---

QString FtpsServer::missing() {
#ifdef Q_OS_WIN
    return kNotHere;
#else
    if (debianProgram("pure-ftpd", {"/usr/sbin"}).isEmpty() ||
        debianProgram("pure-pw", {"/usr/bin"}).isEmpty())
        return QStringLiteral("pure-ftpd is not there (tools/test-servers.txt)");
    if (!isRoot()) // its users are shut into their folder, which only root can do
        return QStringLiteral("pure-ftpd runs only under root");
    return QString();
#endif
}

// Creates the user with pure-pw, swaps the password hash in the text file and builds the database
// anew from it, all before the server starts.
FtpsServer::FtpsServer() {
    const QString d = m_dir.path() + '/';
    QDir().mkpath(folder());
    // The FTP user acts as nobody, who must own the folder to write into it.
    run("chown", {"nobody:nogroup", folder()});
    QProcess user;
    user.start(debianProgram("pure-pw", {"/usr/bin"}),
               {"useradd", "talfix", "-u", "nobody", "-g", "nogroup", "-d", folder(), "-f",
                d + "passwd", "-m", "-F", d + "users.pdb"});
    // pure-pw asks for the password twice.
    user.write("geheim\ngeheim\n");
    user.closeWriteChannel();
    user.waitForFinished();
    // pure-pw hashes with Argon2 at a cost of five seconds a login; crypt's SHA-512 does for a
    // test.
    QProcess hash;
    hash.start("openssl", {"passwd", "-6", "geheim"});
    hash.waitForFinished();
    QFile passwd(d + "passwd");
    passwd.open(QIODevice::ReadOnly);
    // One user is one line of fields parted by colons, the hash being the second. Trimming takes
    // the line breaks off the line and off the new hash; one left inside would split the entry.
    // writeFile() gets the final one back.
    QList<QByteArray> fields = passwd.readAll().trimmed().split(':');
    passwd.close();
    fields[1] = hash.readAllStandardOutput().trimmed();
    writeFile(d + "passwd", fields.join(':') + '\n');
    // The server reads users.pdb, not the text file; without this step the old hash would stay in
    // force.
    run(debianProgram("pure-pw", {"/usr/bin"}), {"mkdb", d + "users.pdb", "-f", d + "passwd"});
    m_port = freePort();
    // Explicit TLS only, for control and data; no anonymous login; no names
    // looked up; no syslog.
    start(debianProgram("pure-ftpd", {"/usr/sbin"}),
          {"-S", QStringLiteral("127.0.0.1,%1").arg(m_port), "-l", "puredb:" + d + "users.pdb",
           "-E", "-H", "-Y", "2", "-2", m_ca.certFile() + ',' + m_ca.keyFile(), "-g", d + "pid",
           "-f", "none"});
}

// The path is just the root, as the user is shut into the folder and sees it as such.
PublishSettings FtpsServer::settings() const {
    PublishSettings s;
    s.address = QUrl(QStringLiteral("ftps://127.0.0.1:%1/").arg(m_port));
    s.user = "talfix";
    s.secret = "geheim";
    s.caFile = m_ca.caFile();
    return s;
}

// --- S3 ---

namespace {

const QString kStoreMissing = QStringLiteral(
    "the S3 store (s3rver from npm) is not installed: run tools/setup.sh, which installs it");
const QString kStoreModule = QStringLiteral("/node_modules/@20minutes/s3rver/lib/s3rver.js");

} // namespace

QString S3Server::missing() {
#ifdef Q_OS_WIN
    return kNotHere;
#else
    if (!QFile::exists(kServers + kStoreModule) || QStandardPaths::findExecutable("node").isEmpty())
        return kStoreMissing;
    return QString();
#endif
}

// Compares the text, so S3Server::missing() has to return this very constant. An empty string and
// the other servers' reasons give false.
bool mustBeThere(const QString& missing) {
    return missing == kStoreMissing;
}

// With `checked`, two processes run: the store, and the signature script, which is given both
// ports and the key pair and is the one clients reach. Without it clients talk to the store, and
// the process of the base class is never started.
S3Server::S3Server(bool checked)
    : m_checked(checked) {
    QDir().mkpath(m_dir.filePath("data"));
    m_storePort = freePort();
    m_store.setStandardOutputFile(QProcess::nullDevice());
    m_store.setStandardErrorFile(m_dir.filePath("store.log"));
    endsWithTheTest(m_store);
    m_store.start("node", {kScripts + "/s3_store.mjs", kServers + kStoreModule,
                           QString::number(m_storePort), m_dir.filePath("data")});
    m_store.waitForStarted();
    waitForPort(m_storePort);
    if (!checked) {
        m_port = m_storePort;
        return;
    }
    // Taken only now that the store has been started and waited for, so that the system does not
    // hand out the store's port again.
    m_port = freePort();
    start("/usr/bin/python3", {kScripts + "/s3_signature_check.py", QString::number(m_port),
                               QString::number(m_storePort), "TALFIXKEY", "talfix-geheim"});
}

// Ends the store only; the base class's destructor then ends the script.
S3Server::~S3Server() {
    m_store.kill();
    m_store.waitForFinished();
}

// The address names the bucket and the folder in it, the endpoint the machine. The key pair must
// equal the one given to the script, or be the store's own where nothing is checked. plainAllowed
// is needed because the endpoint is plain http.
PublishSettings S3Server::settings() const {
    PublishSettings s;
    s.address = QUrl("s3://talfix/rennen");
    s.s3Endpoint = QStringLiteral("http://127.0.0.1:%1").arg(m_port);
    s.s3Region = "eu-central-1";
    s.user = m_checked ? "TALFIXKEY" : "S3RVER"; // s3rver's own key
    s.secret = m_checked ? "talfix-geheim" : "S3RVER";
    s.plainAllowed = true;
    return s;
}

QByteArray S3Server::file(const QString& name) const {
    return TestServer::file(name + "._S3rver_object");
}

// s3rver keeps an object's content under its name with this ending and other files beside it,
// which are left out. "a.json._S3rver_object" loses its last 15 characters and gives "a.json".
QStringList S3Server::files() const {
    QStringList names;
    for (const QString& f : TestServer::files())
        if (f.endsWith("._S3rver_object"))
            names << f.chopped(int(strlen("._S3rver_object")));
    return names;
}

// --- the link ---

QString FaultProxy::missing() {
#ifdef Q_OS_WIN
    return kNotHere;
#else
    return QFile::exists("/usr/bin/python3") ? QString()
                                             : QStringLiteral("python3 is not installed");
#endif
}

// `target` is the port of a server already started. Only the error output is thrown away:
// command() reads the replies from the standard output.
FaultProxy::FaultProxy(quint16 target) {
    m_port = freePort();
    m_process.setStandardErrorFile(QProcess::nullDevice());
    endsWithTheTest(m_process);
    m_process.start("/usr/bin/python3", {kScripts + "/fault_proxy.py", QString::number(m_port),
                                         QString::number(target)});
    m_process.waitForStarted();
    waitForPort(m_port);
}

// Closing its input gives the script two seconds to end by itself before it is killed.
FaultProxy::~FaultProxy() {
    m_process.closeWriteChannel();
    if (!m_process.waitForFinished(2000))
        m_process.kill();
    m_process.waitForFinished();
}

// Returns once the proxy has taken the command.
void FaultProxy::command(const QByteArray& mode) {
    m_process.write(mode + '\n');
    m_process.waitForBytesWritten();
    // The answer is one line. Reading it off below keeps the next command from taking it for its
    // own; after 2 seconds without data the wait is given up.
    while (!m_process.canReadLine() && m_process.waitForReadyRead(2000)) {
    }
    m_process.readLine();
}

// --- for the tests ---

const QStringList& serverKinds() {
    static const QStringList kinds = {"WebDAV", "SFTP", "FTPS", "S3"};
    return kinds;
}

// `missing` is set in every case, and empty when a server is returned. A kind not in serverKinds()
// ends up as S3 without the signature check.
std::unique_ptr<TestServer> serverFor(const QString& kind, QString& missing) {
    if (kind == "WebDAV")
        missing = WebDavServer::missing();
    else if (kind == "SFTP")
        missing = SftpServer::missing();
    else if (kind == "FTPS")
        missing = FtpsServer::missing();
    else
        missing = S3Server::missing();
    if (!missing.isEmpty())
        return nullptr;
    if (kind == "WebDAV")
        return std::make_unique<WebDavServer>();
    if (kind == "SFTP") {
        auto sftp = std::make_unique<SftpServer>();
        // Holds for the whole test process from here on, so it has to come before the client looks
        // for its key.
        qputenv("HOME", sftp->home().toLocal8Bit()); // the login is the test's own key
        return sftp;
    }
    if (kind == "FTPS")
        return std::make_unique<FtpsServer>();
    return std::make_unique<S3Server>(kind == "S3");
}

// Only SFTP needs an addition, its host key; the others' settings() already hold what the client
// checks, if anything.
PublishSettings trusted(const TestServer& server) {
    PublishSettings s = server.settings();
    if (const auto* sftp = dynamic_cast<const SftpServer*>(&server))
        s.acceptedHostKey = sftp->hostKeyFingerprint();
    return s;
}

// `link` must have been made for this server's port; only the port a client connects to is
// changed.
PublishSettings behind(const FaultProxy& link, const TestServer& server) {
    PublishSettings s = trusted(server);
    if (s.s3Endpoint.isEmpty()) {
        s.address.setPort(link.port());
    } else { // an object store is reached at its endpoint
        QUrl endpoint(s.s3Endpoint);
        endpoint.setPort(link.port());
        s.s3Endpoint = endpoint.toString();
    }
    return s;
}

Standings titled(const QString& title) {
    Standings s;
    s.title = title;
    return s;
}

// Damaged JSON, a missing title and one that is not a string all give an empty string.
QString titleIn(const QByteArray& json) {
    return QJsonDocument::fromJson(json).object()["title"].toString();
}
