#pragma once
// The logo of a utility as an image. Apart from the synchronisation core,
// which links no graphics library.
#include <QImage>
#include <QString>

class TLogoHelper;

// The logo file of that utility loaded as an image; a null image when the
// utility has no logo, its file is missing or it is no image.
QImage GetLogoBitmap(const TLogoHelper& logos, const QString& utilityName);
