#pragma once

#include "UploadTarget.h"

// A folder on a web server that speaks WebDAV (a club's web space, nginx,
// Apache): each file goes up under a temporary name and is then moved over
// the old one, so that a reader gets the old file or the new one.
class WebDavTarget : public UploadTarget {
public:
    // The address is the folder, with or without its "/"; http only when plain is allowed.
    using UploadTarget::UploadTarget;

    UploadResult upload(const PublishedFile& file) const override;
};
