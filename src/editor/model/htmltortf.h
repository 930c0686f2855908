#pragma once
// Converts a small HTML dialect into calls on an RTF engine: text runs,
// bold/italic/underline/strike-out, fonts, links, bullet lists, line breaks
// and numbered images taken from an image source.
#include "editor/model/colors.h"

#include <QString>

namespace editor {

class TImageSource;
class TRTFEngine;

void HTMLToRTF(const QString& html, const TImageSource* images, const TFontSpec& baseFont,
               TRTFEngine& engine);

} // namespace editor
