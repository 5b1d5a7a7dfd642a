#pragma once

#include "PublishedFiles.h"

#include <QString>
#include <QUrl>
#include <atomic>
#include <functional>
#include <memory>

class CurlTransfer;

// Where the results go up and how to log in there.
struct PublishSettings {
    // https://…/folder/ (WebDAV), sftp://host/folder/, ftps://…/ (explicit
    // TLS), ftp://…/, s3://bucket/prefix; empty: publishing is off.
    QUrl address;
    QString user;              // the login, or an object store's access key
    QString secret;            // the password (or the SSH key's passphrase), or the secret key
    bool plainAllowed = false; // http:// and ftp:// without encryption
    QString caFile;            // trusted besides the system's certificates
    QString s3Endpoint;        // an object store's address; empty: Amazon's in s3Region
    QString s3Region;
    QString knownHosts;      // the SSH servers' keys known, one file
    QString acceptedHostKey; // an SSH server's fingerprint the operator confirmed
    bool resultListPdf = false;
    int spacingSeconds = 2;
    bool hasSecret = false; // a secret was given: asked for where the system cannot keep it

    bool isOn() const { return !address.isEmpty(); }
    bool operator==(const PublishSettings&) const = default;
};

// How an upload ended: a hard failure (a password refused, no room, a
// certificate not trusted) is not tried again until the settings change.
struct UploadResult {
    bool ok = true;
    bool hard = false;
    QString reason; // in German, without the password
    // An SSH server not known yet: its key's fingerprint, for the operator to confirm.
    QString unknownHostKey;
};

// What ends a transfer under way, checked while it runs: the program
// ending, or the settings changed since the target was made for them
// (`settings` now holds another number than `mine`). `meanwhile` is called
// about twice a second while a transfer runs, for the status to follow.
struct TransferControl {
    TransferControl(const std::atomic<bool>* ending = nullptr) // NOLINT: a flag is enough
        : ending(ending) {}
    TransferControl(const std::atomic<bool>* ending, const std::atomic<unsigned>* settings,
                    unsigned mine, std::function<void()> meanwhile)
        : ending(ending)
        , settings(settings)
        , mine(mine)
        , meanwhile(std::move(meanwhile)) {}
    bool stopped() const {
        return (ending && ending->load()) || (settings && settings->load() != mine);
    }

    const std::atomic<bool>* ending = nullptr;
    const std::atomic<unsigned>* settings = nullptr;
    unsigned mine = 0;
    std::function<void()> meanwhile;
};

// A place the published files go to. Blocking, through libcurl: for the
// publishing thread. Each file replaces the old one whole, or, where the
// server cannot do that, is missing for a moment, but never half there.
class UploadTarget {
public:
    // A transfer under way ends soon after `control` says so.
    explicit UploadTarget(PublishSettings settings, TransferControl control = {})
        : m_settings(std::move(settings))
        , m_control(std::move(control)) {}
    virtual ~UploadTarget();
    virtual UploadResult upload(const PublishedFile& file) const = 0;

protected:
    // The address as a folder, ending in "/".
    QUrl folder() const;
    // A transfer to `url` (its password left out; the login is set apart).
    std::unique_ptr<CurlTransfer> transfer(const QUrl& url) const;

    PublishSettings m_settings;
    TransferControl m_control;
};

// The target the address names. An address this program cannot publish to
// yields a target whose every upload fails hard with the reason.
// A transfer under way ends soon after `control` says so.
std::unique_ptr<UploadTarget> makeUploadTarget(const PublishSettings& settings,
                                               const TransferControl& control = {});

// The address as the operator may see it: never with a password.
QString shownAddress(const QUrl& address);
// The name the system's credential store keeps the secret under: with the
// port where the address names one, so two servers of one host keep theirs.
QString secretAccount(const PublishSettings& settings);
// The name earlier versions kept it under (without the port), read where
// the other has none.
QString formerSecretAccount(const PublishSettings& settings);
