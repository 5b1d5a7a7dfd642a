#pragma once

#include "UploadTarget.h"

// A folder on an FTP server, over explicit TLS (ftps://, the server's
// certificate checked) or, only where allowed, plain ftp://: each file goes
// up under a temporary name and is then renamed over the old one.
class FtpTarget : public UploadTarget {
public:
    using UploadTarget::UploadTarget;

    UploadResult upload(const PublishedFile& file) const override;
};
