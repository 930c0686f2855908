#pragma once
// A read-only JSON document built in one pass by the parser's event
// interface into flat arrays (nodes, child lists, one block of string
// bytes): no allocation per value, and freeing it is three frees. The JSON
// model reader walks it through JVal handles.
//
// Strings are UTF-16 on our side, so the writers put an unpaired surrogate
// as its own \u escape, which the parser would refuse. A text with such an
// escape is parsed with each one (and each U+FFFF) marked: U+FFFF followed
// by U+E000 + (surrogate - 0xD800), U+FFFF itself as two U+FFFF. The
// strings of such a document carry the marks (markedSurrogates()); the
// reader of the text undoes them.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace json {

enum class JType : uint8_t { Null, Boolean, Integer, Unsigned, Float, String, Array, Object };

class JDoc;

// A value of a document; an invalid handle stands for a missing member.
class JVal {
public:
    JVal() = default;
    JVal(const JDoc* doc, uint32_t index) : m_doc(doc), m_index(index) {}

    bool valid() const { return m_doc != nullptr; }
    JType type() const;
    bool is_null() const { return type() == JType::Null; }
    bool is_boolean() const { return type() == JType::Boolean; }
    bool is_string() const { return type() == JType::String; }
    bool is_array() const { return type() == JType::Array; }
    bool is_object() const { return type() == JType::Object; }
    bool is_number_unsigned() const { return type() == JType::Unsigned; }
    bool is_number_integer() const { return type() == JType::Integer || type() == JType::Unsigned; }
    bool is_number_float() const { return type() == JType::Float; }
    bool is_number() const { return is_number_integer() || is_number_float(); }

    bool boolean() const;
    int64_t integer() const;
    uint64_t unsignedInteger() const;
    double number() const;  // any number as a double
    // A number written without fraction or exponent that no 64-bit integer
    // holds (its double may round back into that range).
    bool wholeBeyond64Bits() const;
    std::string_view string() const;

    // Elements of an array, members of an object (in document order).
    uint32_t size() const;
    JVal at(uint32_t i) const;
    std::string_view keyAt(uint32_t i) const;
    // The member of that name (the last one when the name repeats).
    JVal find(std::string_view key) const;
    // The value's JSON text, compact.
    std::string dump() const;
    // True when the document's strings carry surrogate marks (see above).
    bool markedSurrogates() const;

private:
    const JDoc* m_doc = nullptr;
    uint32_t m_index = 0;
};

class JDoc {
public:
    // Parses UTF-8 text; false for text that is not JSON.
    bool parse(const char* begin, const char* end);
    JVal root() const { return JVal(this, m_root); }
    bool markedSurrogates() const { return m_marked; }

    // A parse that failed at a number beyond the range of a double: the
    // number as written and the member it stands in ("" when none).
    struct Overflow {
        std::string number, member;
    };
    const std::optional<Overflow>& overflow() const { return m_overflow; }

    struct Span {
        uint32_t off, len;
    };
    struct Node {
        JType type = JType::Null;
        bool b = false;
        Span key{0, 0};  // the member's name inside an object
        union {
            int64_t i;
            uint64_t u;
            double d;
            Span str;       // string value in m_strings
            Span children;  // elements or members in m_children
        } n{0};
    };

private:
    friend class JVal;
    friend struct JDocBuilder;
    bool parseText(const char* begin, const char* end);
    std::vector<Node> m_nodes;
    std::vector<uint32_t> m_children;
    std::string m_strings;
    uint32_t m_root = 0;
    bool m_marked = false;
    std::optional<Overflow> m_overflow;
};

} // namespace json
