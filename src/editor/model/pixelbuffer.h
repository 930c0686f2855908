#pragma once
// A picture as plain pixels: rows from top to bottom, each pixel 0xAARRGGBB.
#include <QtGlobal>
#include <vector>

namespace editor {

struct TPixelBuffer {
    int Width = 0;
    int Height = 0;
    std::vector<quint32> Pixels;  // Width * Height entries

    TPixelBuffer() = default;
    TPixelBuffer(int width, int height, quint32 fill = 0xFFFFFFFFu)
        : Width(width), Height(height), Pixels(size_t(qMax(0, width) * qMax(0, height)), fill) {}
    bool IsEmpty() const { return Width <= 0 || Height <= 0; }
    quint32 Pixel(int x, int y) const { return Pixels[size_t(y) * size_t(Width) + size_t(x)]; }
    void SetPixel(int x, int y, quint32 argb) { Pixels[size_t(y) * size_t(Width) + size_t(x)] = argb; }
};

// Numbered pictures for the HTML converter's image tags.
class TImageSource {
public:
    virtual ~TImageSource() = default;
    virtual int Count() const = 0;
    virtual TPixelBuffer Image(int index) const = 0;
};

} // namespace editor
