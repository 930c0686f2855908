#pragma once
// The IDE's own settings between runs ("configuration.json"): the last
// project file, the rectangles of the main window and six tool windows,
// which tool windows were visible and the width of the main window's tool box.
#include "platform/rtti/object.h"
#include "platform/rtti/types.h"

struct TPoint {
    int32_t X = 0;
    int32_t Y = 0;
};

// A rectangle; in JSON [Left,Top,Right,Bottom,[X,Y],[X,Y]], the two point
// arrays (top-left, bottom-right) written from and read over the same
// corners, so on reading they decide.
struct TRect {
    VORN_RECORD(TRect)
    int32_t Left = 0;
    int32_t Top = 0;
    int32_t Right = 0;
    int32_t Bottom = 0;
    TPoint TopLeft() const { return {Left, Top}; }
    TPoint BottomRight() const { return {Right, Bottom}; }
    friend bool operator==(const TRect&, const TRect&) = default;
};

class TConfiguration : public TObject {
    VORN_CLASS(TConfiguration)
public:
    QString lastProjectPath;
    TRect posClassMapping;
    TRect posProjectView;
    TRect posSelectItem;
    TRect posValueList;
    TRect posViewExpressions;
    TRect posOptions;
    TRect posMain;
    bool visibleClassMapping = false;
    bool visibleProjectView = false;
    bool visibleSelectItem = false;
    bool visibleValueList = false;
    bool visibleViewExpressions = false;
    bool visibleOptions = false;
    // The width of the main window's tool box; 0 (also when a file written
    // before it lacks the member) keeps the design width.
    int32_t toolBoxWidth = 0;

    // A missing file, or one holding no JSON object, gives the defaults.
    // Raises EConversionError for a text that is not an object, and the
    // index error for a rectangle of fewer than six elements.
    static TConfiguration* LoadFromFile(const QString& filename);
    // Replaces the file atomically; a failed write leaves it intact.
    void SaveToFile(const QString& filename) const;
    QString ToJSONString() const;
};
