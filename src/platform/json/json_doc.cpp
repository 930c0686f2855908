/*
 * Turns JSON text into the flat arrays of a JDoc and answers queries on them. A parse first walks
 * the escapes of the text; if one is an unpaired surrogate, a marked copy is parsed in place of
 * the text. The parser reports values to a builder, which appends a node for each and gathers
 * child indexes on a stack until their container closes. Handles look values up in those arrays,
 * so a handle or string view must not be used after its document is parsed again or destroyed.
 */
#include "platform/json/json_doc.h"
#include <nlohmann/json.hpp>
#include <cstring>

namespace json {

// The three vectors work as one stack of open containers. For [1,[2,3]] the nodes are numbered 0
// to 4 in text order, and pending holds 1,2,3,4 when the inner array closes. That moves 3,4 to
// m_children and leaves 1,2 for the outer array, so m_children ends as 3,4,1,2 and each child list
// is contiguous.
struct JDocBuilder : nlohmann::json_sax<nlohmann::ordered_json> {
    JDoc& doc;
    std::vector<uint32_t> pending;   // children of the open containers
    std::vector<size_t> openStarts;  // per open container: its start in pending
    std::vector<uint32_t> openNodes;
    // A member's name arrives before its value, so its place in m_strings waits here until add()
    // puts it on the next node and clears the flag. Array elements find the flag clear and keep an
    // empty key.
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
        // The reference lasts until the next node is appended, which may move the array, so
        // callers fill in the value at once.
        JDoc::Node& n = doc.m_nodes.emplace_back();
        n.type = type;
        if (haveKey) {
            n.key = {keyOff, keyLen};
            haveKey = false;
        }
        // With no container open this is the root. A container comes through here before open()
        // pushes it, so it is listed under its parent and not under itself.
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
    bool number_float(number_float_t v, const string_t& text) override
    {
        JDoc::Node& n = add(JType::Float);
        n.n.d = v;
        // Written as a whole number, yet parsed as a float: it is beyond 64 bits.
        n.b = text.find_first_of(".eE") == std::string::npos;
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
    bool parse_error(std::size_t, const std::string& token, const nlohmann::detail::exception& e) override
    {
        // 406: a number beyond the range of a double, told by the member it
        // stands in (an array's element by the array's member).
        if (e.id == 406) {
            doc.m_overflow = JDoc::Overflow{token, {}};
            if (haveKey) {
                doc.m_overflow->member.assign(doc.m_strings, keyOff, keyLen);
            } else {
                // Goes outwards from the innermost container, past arrays without a name. In
                // {"a":[[1e999]]} the inner array has no key and the outer one gives "a"; a root
                // array leaves the member empty.
                for (auto at = openNodes.rbegin(); at != openNodes.rend(); ++at) {
                    const JDoc::Node& n = doc.m_nodes[*at];
                    if (n.type != JType::Array || n.key.len > 0) {
                        doc.m_overflow->member.assign(doc.m_strings, n.key.off, n.key.len);
                        break;
                    }
                }
            }
        }
        return false;
    }
};

namespace {

int hexValue(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

// The code unit of the \u escape at p (p[0] is the backslash), or -1.
int escapedUnit(const char* p, const char* end)
{
    // A p that stands at end is refused before it is read; walkEscapes() relies on this when it
    // looks for the second half of a pair.
    if (end - p < 6 || p[1] != 'u')
        return -1;
    int v = 0;
    for (int i = 2; i < 6; ++i) {
        const int h = hexValue(p[i]);
        if (h < 0)
            return -1;
        v = v * 16 + h;
    }
    return v;
}

bool isHigh(int u) { return u >= 0xD800 && u <= 0xDBFF; }
bool isLow(int u) { return u >= 0xDC00 && u <= 0xDFFF; }

// Walks the escapes of the text; calls onLone(p, unit) for each unpaired
// surrogate escape and onOther(p, length) for every other escape. Returns
// whether there was an unpaired one. A backslash outside a string is not
// JSON; the parser refuses it whatever this makes of it.
template<class Lone, class Other>
bool walkEscapes(const char* begin, const char* end, Lone onLone, Other onOther)
{
    bool lone = false;
    for (const char* p = begin; p < end;) {
        p = static_cast<const char*>(memchr(p, '\\', size_t(end - p)));
        if (!p)
            break;
        const int u = escapedUnit(p, end);
        if (u < 0) {
            const ptrdiff_t n = end - p < 2 ? end - p : 2;
            onOther(p, n);
            p += n;
        } else if (isHigh(u) && isLow(escapedUnit(p + 6, end))) {
            onOther(p, 12);
            p += 12;
        } else if (isHigh(u) || isLow(u)) {
            lone = true;
            onLone(p, u);
            p += 6;
        } else {
            onOther(p, 6);
            p += 6;
        }
    }
    return lone;
}

// The text with unpaired surrogate escapes and U+FFFF marked (see the
// header).
std::string markSurrogates(const char* begin, const char* end)
{
    std::string out;
    out.reserve(size_t(end - begin) + 64);
    // How far the input has been dealt with. Both callbacks copy the plain text up to their
    // escape, write the escape or its marks, then move this past it; the last copyTo(end) brings
    // the tail.
    const char* copied = begin;
    auto copyTo = [&](const char* p) {
        // A raw U+FFFF (EF BF BF) in the copied stretch becomes two marks.
        for (const char* q = copied; q < p; ++q) {
            if (p - q >= 3 && uint8_t(q[0]) == 0xEF && uint8_t(q[1]) == 0xBF && uint8_t(q[2]) == 0xBF) {
                out += "\\uFFFF\\uFFFF";
                q += 2;
            } else {
                out += *q;
            }
        }
        copied = p;
    };
    walkEscapes(
        begin, end,
        [&](const char* p, int u) {
            copyTo(p);
            static const char hex[] = "0123456789ABCDEF";
            const int mark = 0xE000 + (u - 0xD800);
            const char esc[] = {'\\', 'u', 'F', 'F', 'F', 'F', '\\', 'u',
                                hex[(mark >> 12) & 15], hex[(mark >> 8) & 15], hex[(mark >> 4) & 15], hex[mark & 15]};
            out.append(esc, sizeof esc);
            copied = p + 6;
        },
        [&](const char* p, ptrdiff_t n) {
            copyTo(p);
            if (escapedUnit(p, end) == 0xFFFF && n == 6)
                out += "\\uFFFF\\uFFFF";
            else
                out.append(p, size_t(n));
            copied = p + n;
        });
    copyTo(end);
    return out;
}

} // namespace

bool JDoc::parse(const char* begin, const char* end)
{
    m_nodes.clear();
    m_children.clear();
    m_strings.clear();
    m_overflow.reset();
    // A first walk with empty callbacks settles whether marks are needed, so other text is parsed
    // where it lies, without a copy. There U+FFFF is not doubled, which is why a reader must ask
    // markedSurrogates() before it undoes marks.
    m_marked = walkEscapes(begin, end, [](const char*, int) {}, [](const char*, ptrdiff_t) {});
    if (m_marked) {
        const std::string marked = markSurrogates(begin, end);
        return parseText(marked.data(), marked.data() + marked.size());
    }
    return parseText(begin, end);
}

bool JDoc::parseText(const char* begin, const char* end)
{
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

bool JVal::wholeBeyond64Bits() const
{
    const JDoc::Node& n = m_doc->m_nodes[m_index];
    return n.type == JType::Float && n.b;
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

// Zero for scalars, so a loop over the children of a value that is no container does nothing.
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

// The name is kept on the child's node, not on the object, so an array element gives an empty
// name.
std::string_view JVal::keyAt(uint32_t i) const
{
    const JDoc::Node& c = m_doc->m_nodes[m_doc->m_children[m_doc->m_nodes[m_index].n.children.off + i]];
    return std::string_view(m_doc->m_strings).substr(c.key.off, c.key.len);
}

// Searches from the end, so the first match is the last of repeated names. A missing name and a
// value that is no object both give an invalid handle, which the caller must test with valid()
// before using it.
JVal JVal::find(std::string_view key) const
{
    if (!is_object())
        return JVal();
    for (uint32_t i = size(); i-- > 0;)
        if (keyAt(i) == key)
            return at(i);
    return JVal();
}

bool JVal::markedSurrogates() const
{
    return m_doc->m_marked;
}

// Rebuilt from the nodes, so the spacing and number spelling of the source are gone: 1e2 comes
// back as 100.0.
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
