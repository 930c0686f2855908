#pragma once
// Dynamic visibilities of the mapped properties of a classified entity:
// per property whether it is shown and its background colour.
#include <QList>
#include <QString>
#include <memory>
#include <vector>

class JSONDynamicVisibility {
public:
    QString mappedPropertyName;
    bool isVisible = false;
    quint32 backgroundColor = 0;
};

class JSONDynamicVisibilities {
public:
    JSONDynamicVisibilities() = default;
    JSONDynamicVisibilities(const JSONDynamicVisibilities&) = delete;
    JSONDynamicVisibilities& operator=(const JSONDynamicVisibilities&) = delete;

    // Changing operations take the last entry of the name, reading ones the
    // first; names compare lower-cased.
    void AddOrModify(const QString& name, bool isVisible);
    void AddOrModifyColor(const QString& name, quint32 color);
    bool IsVisible(const QString& name) const;
    quint32 GetBackgroundColor(const QString& name) const;
    bool HasItem(const QString& name) const;

    std::vector<std::unique_ptr<JSONDynamicVisibility>> items;

private:
    JSONDynamicVisibility* first(const QString& name) const;
    JSONDynamicVisibility* last(const QString& name) const;
};
