/*
 * Caches a blob's bytes: data() reads through the controller once, while setData and setNull
 * replace the content without reading.
 */
#include "platform/orm/blob.h"

namespace orm {

BlobController::~BlobController() = default;

QByteArray TBlob::data()
{
    if (!m_loaded) {
        m_data = m_controller ? m_controller->read() : QByteArray();
        m_null = false;
        m_loaded = true;
    }
    return m_data;
}

void TBlob::setData(const QByteArray& bytes)
{
    m_data = bytes;
    m_null = false;
    m_loaded = true;
}

void TBlob::setNull()
{
    m_data.clear();
    m_null = true;
    m_loaded = true;
}

void TBlob::setController(std::shared_ptr<BlobController> controller)
{
    m_controller = std::move(controller);
    // Makes the next data() overwrite m_data; isNull() is false from here until setNull() is
    // called.
    m_loaded = false;
}

const rtti::TypeInfo* vornRttiTypeOf(TBlob*)
{
    static const rtti::TypeInfo* const t =
        rtti::detail::newOpaqueType<TBlob>("TBlob", "", rtti::tkRecord);
    return t;
}

} // namespace orm
