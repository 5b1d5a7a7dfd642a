#pragma once

#include "UploadTarget.h"

// A bucket of an object store that speaks S3 (Amazon, or any compatible one
// at the endpoint given): s3://bucket/prefix. Each file is one PUT, signed
// with AWS Signature V4; an object is replaced whole, so a reader gets the
// old one or the new one.
class S3Target : public UploadTarget {
public:
    using UploadTarget::UploadTarget;

    UploadResult upload(const PublishedFile& file) const override;
    // Where an object goes: Amazon's own address for the bucket, or the
    // bucket in the path of another store's endpoint.
    QUrl objectUrl(const QString& name) const;
};
