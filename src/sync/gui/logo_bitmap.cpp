/*
 * Turns the bytes that GetLogoData finds for a utility into an image.
 */
#include "sync/gui/logo_bitmap.h"
#include "sync/logo_helper.h"

QImage GetLogoBitmap(const TLogoHelper& logos, const QString& utilityName)
{
    const QByteArray data = logos.GetLogoData(utilityName);
    return data.isEmpty() ? QImage() : QImage::fromData(data);
}
