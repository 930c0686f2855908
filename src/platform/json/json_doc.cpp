#include "platform/json/json_doc.h"
#include <nlohmann/json.hpp>

namespace json {

struct JDocBuilder : nlohmann::json_sax<nlohmann::ordered_json> {
    JDoc& doc;
    std::vector<uint32_t> pending;   // children of the open containers
    std::vector<size_t> openStarts;  // per open container: its start in pending
    std::vector<uint32_t> openNodes;
    bool haveKey = false;
    uint32_t keyOff = 0, keyLen = 0;
    bool haveRoot = false;

    explicit JDocBuilder(JDoc& d) : doc(d) {}

    uint32_t addString(const std::string& s)
    {
        const uint32_t off = static_cast<uint32_t>(doc.m_strings.size());
        doc.m_strings.append(s);
        return off;
    }
    JDoc::Node& add(JType type)
    {
        const uint32_t index = static_cast<uint32_t>(doc.m_nodes.size());
        JDoc::Node& n = doc.m_nodes.emplace_back();
        n.type = type;
        if (haveKey) {
            n.key = {keyOff, keyLen};
            haveKey = false;
        }
        if (openNodes.empty()) {
            doc.m_root = index;
            haveRoot = true;
        } else {
            pending.push_back(index);
        }
        return n;
    }
    bool null() override
    {
        add(JType::Null);
        return true;
    }
    bool boolean(bool v) override
    {
        add(JType::Boolean).b = v;
        return true;
    }
    bool number_integer(number_integer_t v) override
    {
        add(JType::Integer).n.i = v;
        return true;
    }
    bool number_unsigned(number_unsigned_t v) override
    {
        add(JType::Unsigned).n.u = v;
        return true;
    }
    bool number_float(number_float_t v, const string_t&) override
    {
        add(JType::Float).n.d = v;
        return true;
    }
    bool string(string_t& v) override
    {
        const uint32_t off = addString(v);
        add(JType::String).n.str = {off, static_cast<uint32_t>(v.size())};
        return true;
    }
    bool binary(binary_t&) override { return false; }
    bool open(JType type)
    {
        add(type);
        openNodes.push_back(static_cast<uint32_t>(doc.m_nodes.size() - 1));
        openStarts.push_back(pending.size());
        return true;
    }
    bool close()
    {
        JDoc::Node& n = doc.m_nodes[openNodes.back()];
        const size_t start = openStarts.back();
        n.n.children = {static_cast<uint32_t>(doc.m_children.size()), static_cast<uint32_t>(pending.size() - start)};
        doc.m_children.insert(doc.m_children.end(), pending.begin() + static_cast<std::ptrdiff_t>(start), pending.end());
        pending.resize(start);
        openNodes.pop_back();
        openStarts.pop_back();
        return true;
    }
    bool start_object(std::size_t) override { return open(JType::Object); }
    bool end_object() override { return close(); }
    bool start_array(std::size_t) override { return open(JType::Array); }
    bool end_array() override { return close(); }
    bool key(string_t& v) override
    {
        keyOff = addString(v);
        keyLen = static_cast<uint32_t>(v.size());
        haveKey = true;
        return true;
    }
    bool parse_error(std::size_t, const std::string&, const nlohmann::detail::exception&) override { return false; }
};

bool JDoc::parse(const char* begin, const char* end)
{
    m_nodes.clear();
    m_children.clear();
    m_strings.clear();
    // A value takes at least a few bytes of text: room for all of them at
    // once saves copying while the arrays grow.
    const size_t bytes = static_cast<size_t>(end - begin);
    m_nodes.reserve(bytes / 16 + 16);
    m_children.reserve(bytes / 16 + 16);
    m_strings.reserve(bytes / 2 + 16);
    JDocBuilder builder(*this);
    const bool ok = nlohmann::ordered_json::sax_parse(begin, end, &builder);
    return ok && builder.haveRoot && builder.openNodes.empty();
}

JType JVal::type() const
{
    return m_doc->m_nodes[m_index].type;
}

bool JVal::boolean() const
{
    return m_doc->m_nodes[m_index].b;
}

int64_t JVal::integer() const
{
    const JDoc::Node& n = m_doc->m_nodes[m_index];
    return n.type == JType::Unsigned ? static_cast<int64_t>(n.n.u) : n.type == JType::Float ? static_cast<int64_t>(n.n.d) : n.n.i;
}

uint64_t JVal::unsignedInteger() const
{
    const JDoc::Node& n = m_doc->m_nodes[m_index];
    return n.type == JType::Integer ? static_cast<uint64_t>(n.n.i) : n.n.u;
}

double JVal::number() const
{
    const JDoc::Node& n = m_doc->m_nodes[m_index];
    switch (n.type) {
    case JType::Integer: return static_cast<double>(n.n.i);
    case JType::Unsigned: return static_cast<double>(n.n.u);
    case JType::Float: return n.n.d;
    default: return 0;
    }
}

std::string_view JVal::string() const
{
    const JDoc::Node& n = m_doc->m_nodes[m_index];
    return std::string_view(m_doc->m_strings).substr(n.n.str.off, n.n.str.len);
}

uint32_t JVal::size() const
{
    const JDoc::Node& n = m_doc->m_nodes[m_index];
    return n.type == JType::Array || n.type == JType::Object ? n.n.children.len : 0;
}

JVal JVal::at(uint32_t i) const
{
    const JDoc::Node& n = m_doc->m_nodes[m_index];
    return JVal(m_doc, m_doc->m_children[n.n.children.off + i]);
}

std::string_view JVal::keyAt(uint32_t i) const
{
    const JDoc::Node& c = m_doc->m_nodes[m_doc->m_children[m_doc->m_nodes[m_index].n.children.off + i]];
    return std::string_view(m_doc->m_strings).substr(c.key.off, c.key.len);
}

JVal JVal::find(std::string_view key) const
{
    if (!is_object())
        return JVal();
    for (uint32_t i = size(); i-- > 0;)
        if (keyAt(i) == key)
            return at(i);
    return JVal();
}

std::string JVal::dump() const
{
    switch (type()) {
    case JType::Null: return "null";
    case JType::Boolean: return boolean() ? "true" : "false";
    case JType::Integer: return std::to_string(integer());
    case JType::Unsigned: return std::to_string(unsignedInteger());
    case JType::Float: return nlohmann::ordered_json(number()).dump();
    case JType::String: return nlohmann::ordered_json(std::string(string())).dump();
    case JType::Array: {
        std::string r = "[";
        for (uint32_t i = 0; i < size(); ++i) {
            if (i)
                r += ',';
            r += at(i).dump();
        }
        return r + "]";
    }
    case JType::Object: {
        std::string r = "{";
        for (uint32_t i = 0; i < size(); ++i) {
            if (i)
                r += ',';
            r += nlohmann::ordered_json(std::string(keyAt(i))).dump();
            r += ':';
            r += at(i).dump();
        }
        return r + "}";
    }
    }
    return "null";
}

} // namespace json
