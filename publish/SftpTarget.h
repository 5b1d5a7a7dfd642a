#pragma once

#include "UploadTarget.h"

// A folder on an SSH server (sftp://host/folder/, or sftp://host/~/folder/
// within the login's home): each file goes up under a temporary name and is
// then renamed into place. The server's key is checked against the known
// hosts; one not known yet is accepted only once the operator has confirmed
// its fingerprint. The login is the password, or the user's own SSH key
// (~/.ssh/id_ed25519, id_ecdsa or id_rsa, the password its passphrase).
class SftpTarget : public UploadTarget {
public:
    using UploadTarget::UploadTarget;

    UploadResult upload(const PublishedFile& file) const override;
};

// An SSH key as OpenSSH shows it: "SHA256:" and the digest in Base64.
QString sshFingerprint(const QByteArray& key);
