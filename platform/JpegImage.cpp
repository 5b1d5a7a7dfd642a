#include "JpegImage.h"

#include "AppError.h"

#include <csetjmp>
#include <cstdio>
#include <jpeglib.h>

namespace {

struct ErrorManager {
    jpeg_error_mgr base;
    std::jmp_buf jump;
    char message[JMSG_LENGTH_MAX];
};

// libjpeg must not return after an error: back to the decoder's setjmp.
void onError(j_common_ptr info) {
    auto* errors = reinterpret_cast<ErrorManager*>(info->err);
    (*info->err->format_message)(info, errors->message);
    std::longjmp(errors->jump, 1);
}

// Fills `image` (already sized) with the scanlines; no C++ objects with
// destructors live in this frame, so the longjmp of an error is safe here.
bool decodeInto(const QByteArray& data, jpeg_decompress_struct& info, ErrorManager& errors,
                QImage* image, int* width, int* height) {
    if (setjmp(errors.jump)) {
        jpeg_destroy_decompress(&info);
        return false;
    }
    jpeg_create_decompress(&info);
    jpeg_mem_src(&info, reinterpret_cast<const unsigned char*>(data.constData()),
                 static_cast<unsigned long>(data.size()));
    jpeg_read_header(&info, TRUE);
    info.out_color_space = JCS_RGB;
    jpeg_start_decompress(&info);
    *width = int(info.output_width);
    *height = int(info.output_height);
    if (image->isNull()) {
        // First pass only learns the size; the caller allocates and calls again.
        jpeg_abort_decompress(&info);
        jpeg_destroy_decompress(&info);
        return true;
    }
    while (info.output_scanline < info.output_height) {
        JSAMPROW row = image->scanLine(int(info.output_scanline));
        jpeg_read_scanlines(&info, &row, 1);
    }
    jpeg_finish_decompress(&info);
    jpeg_destroy_decompress(&info);
    return true;
}

} // namespace

QImage decodeJpeg(const QByteArray& data) {
    jpeg_decompress_struct info;
    ErrorManager errors;
    info.err = jpeg_std_error(&errors.base);
    errors.base.error_exit = onError;
    errors.base.output_message = [](j_common_ptr) {}; // warnings of damaged data: not on stderr
    errors.message[0] = 0;
    QImage image;
    int width = 0, height = 0;
    if (decodeInto(data, info, errors, &image, &width, &height) && width > 0 && height > 0) {
        image = QImage(width, height, QImage::Format_RGB888);
        if (decodeInto(data, info, errors, &image, &width, &height))
            return image;
    }
    throw AppError(QStringLiteral("Das Bild kann nicht gelesen werden: %1")
                       .arg(QString::fromLocal8Bit(errors.message)));
}
