#pragma once
// A blob member of a mapped class: bytes that may be null, and that may be
// described only (owner class, member and key) and read on first use
// through a controller.
#include "platform/rtti/typeof.h"
#include <QByteArray>
#include <QString>
#include <memory>

namespace orm {

// Reads a blob's bytes when they are first asked for.
class BlobController {
public:
    virtual ~BlobController();
    virtual QByteArray read() = 0;
};

class TBlob {
public:
    bool isNull() const { return m_loaded && m_null; }
    bool isLoaded() const { return m_loaded; }
    // The bytes, read through the controller first when not loaded.
    QByteArray data();
    void setData(const QByteArray& bytes);
    void setNull();
    // Installs a controller and marks the blob not loaded.
    void setController(std::shared_ptr<BlobController> controller);
    const std::shared_ptr<BlobController>& controller() const { return m_controller; }

private:
    QByteArray m_data;
    bool m_null = true;
    bool m_loaded = true;
    std::shared_ptr<BlobController> m_controller;
};

const rtti::TypeInfo* vornRttiTypeOf(TBlob*);

} // namespace orm
