#pragma once

#include "PublishedFiles.h"

#include <QString>
#include <QUrl>

// How an upload ended: a hard failure (a password refused, no room, a
// certificate not trusted) is not tried again until the settings change.
struct UploadResult {
    bool ok = true;
    bool hard = false;
    QString reason; // in German, without the password
};

// A folder on a web server that speaks WebDAV (a club's web space, nginx,
// Apache): each file goes up under a temporary name and is then moved over
// the old one, so that a reader never gets half a file. Blocking, through
// libcurl: for the publishing thread.
class WebDavTarget {
public:
    // `folder` ends in "/"; http only when `plainAllowed`. The certificate is
    // checked against the system's store, or `caFile` where one is given.
    WebDavTarget(QUrl folder, QString user, QString password, bool plainAllowed = false,
                 QString caFile = QString());

    UploadResult upload(const PublishedFile& file) const;

private:
    QUrl m_folder;
    QString m_user, m_password;
    bool m_plainAllowed;
    QString m_caFile;
};
