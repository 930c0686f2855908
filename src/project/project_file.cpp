// The project file: one JSON object in the JSON model writer's form (the
// transfer object TProjectDTO: nine lists of key-value pairs, the program's
// tables and value lists, texts and flags), written straight from the
// project's maps and read straight into new maps. The file is written and
// read a block at a time: neither side builds the transfer object or a
// JSON document, and a large project is never held twice in memory.
#include "domain/models/global_properties.h"
#include "platform/files/atomic_write.h"
#include "platform/json/json_model.h"
#include "platform/rtl/numbers.h"
#include "platform/rtti/typeof.h"
#include "libraries/strutils_routines.h"
#include "project/project.h"
#include "project/text_files.h"
#include <QFile>
#include <charconv>
#include <cstdlib>
#include <new>
#include <sys/mman.h>
#include <deque>
#include <cmath>
#include <limits>
#include <memory>
#include <string>
#include <unordered_map>

namespace {

// The flags stored under the same names in project and file, in file order.
#define VORN_PROJECT_FLAGS(X)                                                                  \
    X(importBasicFileData) X(importCompleteFileData) X(isJSONResult) X(evaluateOnAddToArea)     \
    X(evaluateOnItemInfoButton) X(evaluateOnItemInfoClose) X(evaluateOnItemInfoOpen)            \
    X(evaluateOnProposalCalculation) X(evaluateOnItemInfoPropertyChange)                        \
    X(evaluateOnIsCompleteQuery) X(evaluateOnBeforeItemDeleting) X(showExistingItem)

#define VORN_PROJECT_FT_FLAGS(X)                                                               \
    X(evaluateOnFTSiteAssessmentData) X(evaluateOnFTProposalData)                               \
    X(evaluateOnFTInstallationData) X(evaluateOnFTVerificationData)                             \
    X(evaluateOnFTSiteAssessmentDataNoTransformations)                                          \
    X(evaluateOnFTInstallationDataNoTransformations)                                            \
    X(evaluateOnFTVerificationDataNoTransformations) X(evaluateOnFTCallbackNoTransformations)

constexpr qsizetype kBlock = 1 << 20;
constexpr qsizetype kChunk = 1 << 16;  // characters of a long text written at once

// ---- writing ----------------------------------------------------------------

// The text as it is made, handed to the file a block at a time (or kept
// whole when there is no file).
class Output {
public:
    explicit Output(files::AtomicWriter* file) : m_file(file) { m_text.reserve(file ? kBlock + 4096 : 4096); }

    QByteArray& text() { return m_text; }
    void operator+=(const char* s) { m_text += s; }
    // A long text goes to the file a block at a time as it is written, as
    // many short ones do.
    void string(const QString& s)
    {
        if (s.size() <= kChunk)
            return json::appendAscii(m_text, s);
        m_text += '"';
        for (qsizetype at = 0; at < s.size(); at += kChunk) {
            json::appendAsciiText(m_text, QStringView(s).mid(at, kChunk));
            spill();
        }
        m_text += '"';
    }
    void number(double d) { m_text += std::isfinite(d) ? json::numberText(d) : QByteArrayLiteral("null"); }
    void boolean(bool b) { m_text += b ? "true" : "false"; }
    // Called between elements: a full block goes to the file.
    void spill()
    {
        if (m_file && m_text.size() >= kBlock) {
            m_file->write(m_text.constData(), m_text.size());
            m_text.truncate(0);
        }
    }
    void finish()
    {
        if (m_file)
            m_file->write(m_text.constData(), m_text.size());
    }

private:
    files::AtomicWriter* m_file;
    QByteArray m_text;
};

// The names of TResultDatatype's values, in order.
const char* const kResultTypes[] = {"rdtDouble", "rdtBoolean", "rdtString", "rdtError"};

void writeResult(Output& out, const TResult* r)
{
    if (!r) {
        out += "null";
        return;
    }
    const int type = int(r->dataType);
    out += "{\"dataType\":";
    out += "\"";
    out += kResultTypes[type >= 0 && type < 4 ? type : 0];
    out += "\"";
    out += ",\"valueDouble\":";
    out.number(r->valueDouble);
    out += ",\"valueBoolean\":";
    out.boolean(r->valueBoolean);
    out += ",\"valueString\":";
    out.string(r->valueString);
    out += ",\"valueError\":";
    out.string(r->valueError);
    out += "}";
}

// An object list in the writer's form, one element each.
template<class Range, class F>
void writeList(Output& out, const Range& range, F&& element)
{
    out += "{\"ownsObjects\":true,\"listHelper\":[";
    bool first = true;
    for (const auto& e : range) {
        if (!first)
            out += ",";
        first = false;
        element(e);
        out.spill();
    }
    out += "]}";
}

void writePairs(Output& out, const TResultMap& map)
{
    writeList(out, map, [&](const auto& entry) {
        out += "{\"key\":";
        out.string(entry.first);
        out += ",\"value\":";
        writeResult(out, entry.second.get());
        out += "}";
    });
}

void writeGuidMap(Output& out, const TGuidResultMap& map)
{
    writeList(out, map, [&](const auto& entry) {
        out += "{\"key\":";
        out.string(GuidText(entry.first));
        out += ",\"value\":";
        writePairs(out, entry.second);
        out += "}";
    });
}

void writeProject(const TProject& p, Output& out)
{
    out += "{\"defaultFileData\":";
    writePairs(out, p.defaultFileData);
    out += ",\"basicFileData\":";
    writePairs(out, p.basicFileData);
    out += ",\"completeFileData\":";
    writePairs(out, p.completeFileData);
    out += ",\"areaData\":";
    writePairs(out, p.areaData);
    out += ",\"areaItemData\":";
    writePairs(out, p.areaItemData);
    out += ",\"existingAreaItemData\":";
    writePairs(out, p.existingAreaItemData);
    out += ",\"areasData\":";
    writeGuidMap(out, p.areasData);
    out += ",\"areaItemsData\":";
    writeGuidMap(out, p.areaItemsData);
    out += ",\"existingAreaItemsData\":";
    writeGuidMap(out, p.existingAreaItemsData);
    out += ",\"programTables\":";
    writeList(out, p.programLookupTables, [&](const auto& table) {
        out += "{\"key\":";
        out.string(table.first);
        out += ",\"value\":";
        writeList(out, table.second, [&](const auto& row) {
            out += "{\"key\":";
            out.string(row.first);
            out += ",\"value\":";
            out.string(row.second);
            out += "}";
        });
        out += "}";
    });
    out += ",\"valueLists\":";
    writeList(out, p.valueLists, [&](const auto& list) {
        out += "{\"name\":";
        out.string(list->name);
        out += ",\"values\":[";
        for (qsizetype i = 0; i < list->values.size(); ++i) {
            if (i)
                out += ",";
            out.string(list->values[i]);
        }
        out += "]}";
    });
    out += ",\"clientCompanyName\":";
    out.string(p.clientCompanyName);
    out += ",\"buildingType\":";
    out.string(p.buildingType);
    out += ",\"selectedProgramName\":";
    out.string(p.selectedProgramName);
    out += ",\"comment\":";
    out.string(p.comment);
#define X(flag)                  \
    out += ",\"" #flag "\":";    \
    out.boolean(p.flag);
    VORN_PROJECT_FLAGS(X)
    out += ",\"currentScript\":";
    out.string(p.currentScript);
    VORN_PROJECT_FT_FLAGS(X)
#undef X
    out += ",\"globalProperties\":";
    out.string(p.FGlobalScriptProperties ? p.FGlobalScriptProperties->ToJSONString() : QString());
    out += "}";
}

// A value that is NaN or infinite has no JSON number: it is written as
// null (read back as NaN) and the log says which, so that the rest of the
// project, the script above all, is still saved.
void logNonFinite(const TProject& p)
{
    if (!p.FOnLog)
        return;
    auto check = [&](const TResultMap& map) {
        for (const auto& [key, value] : map)
            if (value && !std::isfinite(value->valueDouble))
                p.FOnLog(const_cast<TProject*>(&p),
                         QStringLiteral("Warning: the value of %1 (%2) is not a finite number; it is saved as null")
                             .arg(key, rtl::FloatToStr(value->valueDouble)));
    };
    for (const TResultMap* map : {&p.defaultFileData, &p.basicFileData, &p.completeFileData, &p.areaData,
                                  &p.areaItemData, &p.existingAreaItemData})
        check(*map);
    for (const TGuidResultMap* map : {&p.areasData, &p.areaItemsData, &p.existingAreaItemsData})
        for (const auto& [id, inner] : *map)
            check(inner);
}

// ---- reading ----------------------------------------------------------------

constexpr int MaxDepth = 512;

[[noreturn]] void notAnObject()
{
    throw EConversionError(QStringLiteral("The input value is not a valid Object"));
}

[[noreturn]] void duplicate()
{
    throw EListError(QStringLiteral("Duplicates not allowed"));
}

[[noreturn]] void conversionError(const QString& member, const QString& what)
{
    throw EConversionError(QStringLiteral("Conversion error on member '%1': %2").arg(member, what));
}

// The file's bytes a block at a time, or a whole text at once.
class Source {
public:
    Source(const QString& path, QFile& file) : m_path(path), m_file(&file) {}
    explicit Source(QByteArray whole) : m_block(std::move(whole))
    {
        m_at = m_block.constData();
        m_end = m_at + m_block.size();
    }

    // The next byte (-1 at the end), not taken.
    int peek()
    {
        if (m_at == m_end && !refill())
            return -1;
        return static_cast<unsigned char>(*m_at);
    }
    int get()
    {
        const int c = peek();
        if (c >= 0)
            ++m_at;
        return c;
    }
    // The bytes at hand (at least one unless at the end).
    bool fill() { return m_at != m_end || refill(); }
    const char* m_at = nullptr;
    const char* m_end = nullptr;

private:
    bool refill()
    {
        if (!m_file)
            return false;
        m_block.resize(kBlock);
        const qint64 n = m_file->read(m_block.data(), kBlock);
        if (n < 0)
            throw EInOutError(QStringLiteral("Cannot read file \"%1\". %2").arg(m_path, m_file->errorString()), 100);
        m_block.resize(n);
        m_at = m_block.constData();
        m_end = m_at + n;
        return n > 0;
    }

    QString m_path;
    QFile* m_file = nullptr;
    QByteArray m_block;
};

// What a value is, by its first byte.
enum class Kind { Null, Boolean, Number, String, Object, Array, End };

QString kindText(Kind k)
{
    switch (k) {
    case Kind::Null: return QStringLiteral("null");
    case Kind::Object: return QStringLiteral("an object");
    case Kind::Array: return QStringLiteral("an array");
    case Kind::String: return QStringLiteral("a string");
    case Kind::Boolean: return QStringLiteral("a Boolean");
    default: return QStringLiteral("a number");
    }
}

// A JSON reader over the file's bytes. Bytes beyond ASCII inside strings
// are UTF-8 after a UTF-8 byte-order mark and the ANSI code page without
// one, as the file's text is decoded elsewhere.
class Reader {
public:
    Reader(Source& in, bool utf8) : m_in(in), m_utf8(utf8) {}

    Kind kind()
    {
        switch (next()) {
        case 'n': return Kind::Null;
        case 't':
        case 'f': return Kind::Boolean;
        case '"': return Kind::String;
        case '{': return Kind::Object;
        case '[': return Kind::Array;
        case -1: return Kind::End;
        default: return Kind::Number;
        }
    }
    // The next byte after white space, not taken.
    int next()
    {
        for (;;) {
            while (m_in.m_at != m_in.m_end) {
                const char c = *m_in.m_at;
                if (c != ' ' && c != '\t' && c != '\n' && c != '\r')
                    return static_cast<unsigned char>(c);
                ++m_in.m_at;
            }
            if (!m_in.fill())
                return -1;
        }
    }
    void expect(char c)
    {
        if (next() != static_cast<unsigned char>(c))
            notAnObject();
        ++m_in.m_at;
    }
    bool take(char c)
    {
        if (next() != static_cast<unsigned char>(c))
            return false;
        ++m_in.m_at;
        return true;
    }
    void null() { word("null"); }
    bool boolean()
    {
        if (next() == 't') {
            word("true");
            return true;
        }
        word("false");
        return false;
    }
    // A string's text; the view lasts until the next string is read.
    std::u16string_view string() { return string(m_text); }
    // A string's text in text. With long, a text that outgrows a block's
    // worth of characters moves on into long as it is read, so a long text
    // is held once; text keeps what follows the last move.
    std::u16string_view string(std::u16string& text, QString* long_ = nullptr)
    {
        expect('"');
        text.clear();
        for (;;) {
            if (long_ && text.size() >= size_t(kChunk)) {
                long_->append(reinterpret_cast<const QChar*>(text.data()), qsizetype(text.size()));
                text.clear();
            }
            if (!m_in.fill())
                notAnObject();
            // A run of plain ASCII goes in at once.
            const char* p = m_in.m_at;
            while (p != m_in.m_end) {
                const unsigned char c = static_cast<unsigned char>(*p);
                if (c == '"' || c == '\\' || c < 0x20 || c >= 0x80)
                    break;
                ++p;
            }
            const size_t at = text.size();
            text.resize(at + size_t(p - m_in.m_at));
            std::copy(m_in.m_at, p, text.begin() + qsizetype(at));
            m_in.m_at = p;
            if (p == m_in.m_end)
                continue;
            const unsigned char c = static_cast<unsigned char>(*m_in.m_at++);
            if (c == '"')
                return text;
            if (c < 0x20)
                notAnObject();
            if (c == '\\')
                escape(text);
            else
                raw(c, text);
        }
    }
    // A string value: a short one copied once at its size, a long one
    // gathered where it stays (a long text costs per character what short
    // ones cost, in time and memory).
    QString stringValue()
    {
        QString whole;
        const std::u16string_view rest = string(m_text, &whole);
        if (whole.isEmpty())
            return QString(reinterpret_cast<const QChar*>(rest.data()), qsizetype(rest.size()));
        whole.append(reinterpret_cast<const QChar*>(rest.data()), qsizetype(rest.size()));
        whole.squeeze();
        return whole;
    }
    double number()
    {
        char text[400];
        size_t n = 0;
        auto put = [&](int c) {
            if (n == sizeof text)
                notAnObject();
            text[n++] = char(c);
        };
        auto digits = [&] {
            size_t count = 0;
            for (int c = m_in.peek(); c >= '0' && c <= '9'; c = m_in.peek(), ++count)
                put(m_in.get());
            return count;
        };
        next();
        if (m_in.peek() == '-')
            put(m_in.get());
        if (m_in.peek() == '0')
            put(m_in.get());
        else if (!digits())
            notAnObject();
        if (m_in.peek() == '.') {
            put(m_in.get());
            if (!digits())
                notAnObject();
        }
        if (m_in.peek() == 'e' || m_in.peek() == 'E') {
            put(m_in.get());
            if (m_in.peek() == '+' || m_in.peek() == '-')
                put(m_in.get());
            if (!digits())
                notAnObject();
        }
        double d = 0;
        const auto r = std::from_chars(text, text + n, d);
        if (r.ec == std::errc::result_out_of_range) {
            // Too small reads as the nearest value (zero); too large has no
            // double and is refused.
            const std::string_view t(text, n);
            if (t.find("e-") == t.npos && t.find("E-") == t.npos)
                notAnObject();
            return text[0] == '-' ? -0.0 : 0.0;
        }
        if (r.ec != std::errc() || r.ptr != text + n)
            notAnObject();
        return d;
    }
    // Passes over one value of any kind, however deep (up to the limit).
    void skip()
    {
        int depth = 0;
        do {
            switch (kind()) {
            case Kind::Null: null(); break;
            case Kind::Boolean: boolean(); break;
            case Kind::String: string(); break;
            case Kind::Number: number(); break;
            case Kind::End: notAnObject();
            case Kind::Object:
            case Kind::Array: {
                const char close = next() == '{' ? '}' : ']';
                ++m_in.m_at;
                if (++depth > MaxDepth)
                    throw EConversionError(QStringLiteral("JSON nesting deeper than %1 levels").arg(MaxDepth));
                m_closers.push_back(close);
                if (close == '}' && next() != '}') {
                    string();
                    expect(':');
                }
                if (next() != static_cast<unsigned char>(close))
                    continue;
                break;
            }
            }
            // After a value: close what ends here, or go on to the next element.
            while (depth > 0) {
                const char close = m_closers.back();
                if (take(close)) {
                    m_closers.pop_back();
                    --depth;
                    continue;
                }
                expect(',');
                if (close == '}') {
                    string();
                    expect(':');
                }
                break;
            }
        } while (depth > 0);
    }
    // The members of an object: member(name) reads or skips each value.
    template<class F>
    void object(F&& member)
    {
        expect('{');
        if (take('}'))
            return;
        // A buffer for the names of each depth, kept from object to object.
        if (m_names.size() == m_depth)
            m_names.emplace_back();
        std::u16string& name = m_names[m_depth++];
        do {
            string(name);
            expect(':');
            member(std::u16string_view(name));
        } while (take(','));
        --m_depth;
        expect('}');
    }
    template<class F>
    void array(F&& element)
    {
        expect('[');
        if (take(']'))
            return;
        do
            element();
        while (take(','));
        expect(']');
    }
    // Only white space may follow the document.
    void end()
    {
        if (next() != -1)
            notAnObject();
    }

private:
    void word(const char* w)
    {
        for (; *w; ++w)
            if (m_in.get() != static_cast<unsigned char>(*w))
                notAnObject();
    }
    int hexDigit()
    {
        const int c = m_in.get();
        if (c >= '0' && c <= '9')
            return c - '0';
        if (c >= 'a' && c <= 'f')
            return c - 'a' + 10;
        if (c >= 'A' && c <= 'F')
            return c - 'A' + 10;
        notAnObject();
    }
    void escape(std::u16string& text)
    {
        switch (m_in.get()) {
        case '"': text += u'"'; break;
        case '\\': text += u'\\'; break;
        case '/': text += u'/'; break;
        case 'b': text += u'\b'; break;
        case 'f': text += u'\f'; break;
        case 'n': text += u'\n'; break;
        case 'r': text += u'\r'; break;
        case 't': text += u'\t'; break;
        case 'u': {
            // A code unit as written: an unpaired surrogate stays as it is.
            int unit = 0;
            for (int i = 0; i < 4; ++i)
                unit = unit * 16 + hexDigit();
            text += char16_t(unit);
            break;
        }
        default: notAnObject();
        }
    }
    // A run of bytes beyond ASCII, starting with c.
    void raw(unsigned char c, std::u16string& text)
    {
        QByteArray bytes(1, char(c));
        while (m_in.fill() && static_cast<unsigned char>(*m_in.m_at) >= 0x80)
            bytes += *m_in.m_at++;
        const QString decoded = m_utf8 ? QString::fromUtf8(bytes) : strutils::FromAnsi(bytes);
        text.append(reinterpret_cast<const char16_t*>(decoded.utf16()), size_t(decoded.size()));
    }

    Source& m_in;
    bool m_utf8;
    std::u16string m_text;
    std::deque<std::u16string> m_names;  // by depth; a deque keeps them in place as it grows
    size_t m_depth = 0;
    std::vector<char> m_closers;
};

// A member name of the file matched as the model reader matches it: the
// same name without regard to (ASCII) case.
template<size_t N>
bool is(std::u16string_view name, const char (&model)[N])
{
    if (name.size() != N - 1)
        return false;
    for (size_t i = 0; i + 1 < N; ++i) {
        char16_t a = name[i];
        char b = model[i];
        if (a >= u'A' && a <= u'Z')
            a = char16_t(a + 32);
        if (b >= 'A' && b <= 'Z')
            b = char(b + 32);
        if (a != char16_t(b))
            return false;
    }
    return true;
}
bool is(std::u16string_view name, const char* model)
{
    const size_t n = std::char_traits<char>::length(model);
    return name.size() == n
           && std::equal(name.begin(), name.end(), model, [](char16_t a, char b) {
                  return (a >= u'A' && a <= u'Z' ? char16_t(a + 32) : a)
                         == char16_t(b >= 'A' && b <= 'Z' ? b + 32 : b);
              });
}

// The name of a member of the file ("areasData.value.valueString"), made
// only when an error names it.
struct Path {
    const char* parts[3] = {};
    Path(const char* a, const char* b = nullptr, const char* c = nullptr) : parts{a, b, c} {}
    Path operator/(const char* next) const
    {
        Path p = *this;
        for (const char*& part : p.parts)
            if (!part) {
                part = next;
                break;
            }
        return p;
    }
    QString text() const
    {
        QString t;
        for (const char* part : parts)
            if (part)
                t += (t.isEmpty() ? QString() : QStringLiteral(".")) + QLatin1String(part);
        return t;
    }
};

// The values of one load live in blocks that every map entry shares (an
// aliasing pointer into the blocks): no allocation per value, and the
// blocks go when the last value read from them is gone. Blocks grow to
// 2 MB, which are asked for as huge pages: a large project then costs a
// page fault per 2 MB, not per 4 KB (on a virtual machine a fault can
// cost more than reading the values).
class ResultBlocks {
public:
    ResultBlocks() = default;
    ResultBlocks(const ResultBlocks&) = delete;
    ResultBlocks& operator=(const ResultBlocks&) = delete;
    ~ResultBlocks()
    {
        for (const Block& b : m_blocks) {
            for (size_t i = 0; i < b.used; ++i)
                b.values[i].~TResult();
            std::free(b.values);
        }
    }
    TResult* make()
    {
        if (m_blocks.empty() || m_blocks.back().used == m_blocks.back().size)
            grow();
        Block& b = m_blocks.back();
        return new (b.values + b.used++) TResult;
    }

private:
    static constexpr size_t kLarge = size_t(2) << 20;
    struct Block {
        TResult* values;
        size_t used, size;
    };
    void grow()
    {
        const size_t size = m_blocks.empty() ? 64 : std::min(m_blocks.back().size * 2, kLarge / sizeof(TResult));
        void* memory = nullptr;
        if (size == kLarge / sizeof(TResult)) {
            memory = std::aligned_alloc(kLarge, kLarge);
            if (memory)
                madvise(memory, kLarge, MADV_HUGEPAGE);
        } else {
            memory = std::malloc(size * sizeof(TResult));
        }
        if (!memory)
            throw std::bad_alloc();
        m_blocks.push_back({static_cast<TResult*>(memory), 0, size});
    }
    std::vector<Block> m_blocks;
};

// What one load builds before anything of the project is replaced.
struct Loaded {
    TResultMap maps[6];  // default, complete, basic, area, areaItem, existingAreaItem
    TGuidResultMap guidMaps[3];
    TLookupTables tables;
    std::vector<std::unique_ptr<TProjectProgramValueList>> lists;
    QString texts[4];  // clientCompanyName, buildingType, selectedProgramName, comment
    QString currentScript;
    QString globalProperties;
#define X(flag) bool flag = false;
    VORN_PROJECT_FLAGS(X)
    VORN_PROJECT_FT_FLAGS(X)
#undef X
};

class ProjectReader {
public:
    ProjectReader(Reader& r) : m_r(r), m_values(std::make_shared<ResultBlocks>()) {}

    void read(Loaded& out)
    {
        if (m_r.kind() != Kind::Object)
            notAnObject();
        m_r.object([&](std::u16string_view name) { topMember(out, name); });
        m_r.end();
    }

private:
    static constexpr const char* kFlat[6] = {"defaultFileData", "completeFileData", "basicFileData",
                                             "areaData",        "areaItemData",     "existingAreaItemData"};
    static constexpr const char* kGuid[3] = {"areasData", "areaItemsData", "existingAreaItemsData"};
    static constexpr const char* kTexts[4] = {"clientCompanyName", "buildingType", "selectedProgramName", "comment"};

    void topMember(Loaded& out, std::u16string_view name)
    {
        for (int i = 0; i < 6; ++i)
            if (is(name, kFlat[i]))
                return pairs(kFlat[i], out.maps[i]);
        for (int i = 0; i < 3; ++i)
            if (is(name, kGuid[i]))
                return list(kGuid[i], [&] { keyValueList(kGuid[i], out.guidMaps[i]); });
        if (is(name, "programTables"))
            return list("programTables", [&] { table(out.tables); });
        if (is(name, "valueLists"))
            return list("valueLists", [&] { valueList(out.lists); });
        for (int i = 0; i < 4; ++i)
            if (is(name, kTexts[i]))
                return text(kTexts[i], out.texts[i]);
        if (is(name, "currentScript"))
            return text("currentScript", out.currentScript);
        if (is(name, "globalProperties"))
            return text("globalProperties", out.globalProperties);
#define X(flag)                        \
    if (is(name, #flag))               \
        return boolean(#flag, out.flag);
        VORN_PROJECT_FLAGS(X)
        VORN_PROJECT_FT_FLAGS(X)
#undef X
        m_r.skip();
    }

    [[noreturn]] void wrongType(const Path& member, Kind k, const rtti::TypeInfo* t)
    {
        conversionError(member.text(), QStringLiteral("%1 cannot be read into type %2").arg(kindText(k), t->name()));
    }
    [[noreturn]] void wrongClass(const Path& member, Kind k, const char* cls)
    {
        conversionError(member.text(), QStringLiteral("%1 cannot be read into class %2").arg(kindText(k), QLatin1String(cls)));
    }

    // A text member: null reads as the empty text.
    void text(const Path& member, QString& out)
    {
        const Kind k = m_r.kind();
        if (k == Kind::Null) {
            m_r.null();
            out.clear();
        } else if (k == Kind::String) {
            out = m_r.stringValue();
        } else {
            wrongType(member, k, rtti::TypeOf<QString>());
        }
    }
    void boolean(const Path& member, bool& out)
    {
        const Kind k = m_r.kind();
        if (k != Kind::Boolean)
            wrongType(member, k, rtti::TypeOf<bool>());
        out = m_r.boolean();
    }

    // An object list {"ownsObjects":true,"listHelper":[...]}: null leaves
    // the list empty; null elements are passed over.
    template<class F>
    void list(const char* member, F&& element)
    {
        const Kind k = m_r.kind();
        if (k == Kind::Null)
            return m_r.null();
        if (k != Kind::Object)
            wrongClass(Path(member), k, "TList");
        m_r.object([&](std::u16string_view name) {
            if (!is(name, "listHelper"))
                return m_r.skip();
            const Kind items = m_r.kind();
            if (items != Kind::Array)
                wrongClass(Path(member), items, "TList");
            m_r.array([&] {
                const Kind e = m_r.kind();
                if (e == Kind::Null)
                    return m_r.null();
                if (e != Kind::Object)
                    wrongClass(Path(member), e, "TObject");
                element();
            });
        });
    }

    // One shared copy of each key text read.
    QString key(std::u16string_view text)
    {
        auto found = m_keys.find(text);
        if (found != m_keys.end())
            return found->second;
        QString k(reinterpret_cast<const QChar*>(text.data()), qsizetype(text.size()));
        m_keys.emplace(std::u16string_view(reinterpret_cast<const char16_t*>(k.utf16()), text.size()), k);
        return k;
    }

    // A list of pairs into a map, which is sized once for them.
    void pairs(const char* member, TResultMap& map)
    {
        m_pairs.clear();
        list(member, [&] { pair(member); });
        map.reserve(size_t(map.size()) + m_pairs.size());
        for (auto& [k, v] : m_pairs)
            if (!map.add(k, std::move(v)))
                duplicate();
        m_pairs.clear();
    }

    // {"key":..., "value":{TResult}}; a missing or null value reads as a
    // new empty value.
    void pair(const char* member)
    {
        QString k;
        TResult* value = nullptr;
        m_r.object([&](std::u16string_view name) {
            if (is(name, "key")) {
                const Kind kd = m_r.kind();
                if (kd == Kind::Null) {
                    m_r.null();
                    k.clear();
                } else if (kd == Kind::String) {
                    k = key(m_r.string());
                } else {
                    wrongType(Path(member, "key"), kd, rtti::TypeOf<QString>());
                }
            } else if (is(name, "value")) {
                const Kind kd = m_r.kind();
                if (kd == Kind::Null)
                    return m_r.null();
                if (kd != Kind::Object)
                    wrongClass(Path(member, "value"), kd, "TResult");
                if (!value)
                    value = m_values->make();
                result(Path(member, "value"), *value);
            } else {
                m_r.skip();
            }
        });
        m_pairs.emplace_back(std::move(k), TResultPtr(m_values, value ? value : m_values->make()));
    }

    void result(const Path& member, TResult& r)
    {
        m_r.object([&](std::u16string_view name) {
            if (is(name, "dataType")) {
                const Kind k = m_r.kind();
                if (k != Kind::String)
                    wrongType(member / "dataType", k, rtti::TypeOf<TResultDatatype>());
                const std::u16string_view type = m_r.string();
                int ord = 0;
                while (ord < 4 && !is(type, kResultTypes[ord]))
                    ++ord;
                if (ord == 4)
                    conversionError((member / "dataType").text(),
                                    QStringLiteral("'%1' is not a value of TResultDatatype")
                                        .arg(QStringView(type.data(), qsizetype(type.size()))));
                r.dataType = TResultDatatype(ord);
            } else if (is(name, "valueDouble")) {
                const Kind k = m_r.kind();
                if (k == Kind::Null) {
                    m_r.null();
                    r.valueDouble = std::numeric_limits<double>::quiet_NaN();
                } else if (k == Kind::Number) {
                    r.valueDouble = m_r.number();
                } else {
                    wrongType(member / "valueDouble", k, rtti::TypeOf<double>());
                }
            } else if (is(name, "valueBoolean")) {
                boolean(member / "valueBoolean", r.valueBoolean);
            } else if (is(name, "valueString")) {
                text(member / "valueString", r.valueString);
            } else if (is(name, "valueError")) {
                text(member / "valueError", r.valueError);
            } else {
                m_r.skip();
            }
        });
    }

    // {"key":"{GUID}","value":{list of pairs}}
    void keyValueList(const char* member, TGuidResultMap& map)
    {
        QString k;
        TResultMap inner;
        m_r.object([&](std::u16string_view name) {
            if (is(name, "key"))
                text(Path(member, "key"), k);
            else if (is(name, "value"))
                pairs(member, inner);
            else
                m_r.skip();
        });
        if (!map.add(bracedGuid(k), std::move(inner)))
            duplicate();
    }

    static QUuid bracedGuid(const QString& text)
    {
        QUuid id(text);
        if (text.size() != 38 || !text.startsWith(u'{') || !text.endsWith(u'}')
            || (id.isNull() && text != QLatin1String("{00000000-0000-0000-0000-000000000000}")))
            throw EConvertError(QStringLiteral("'%1' is not a valid GUID value").arg(text));
        return id;
    }

    // {"key":name,"value":{list of {"key":row key,"value":text}}}
    void table(TLookupTables& tables)
    {
        QString name;
        TLookupTable rows;
        m_r.object([&](std::u16string_view member) {
            if (is(member, "key")) {
                text(Path("programTables", "key"), name);
            } else if (is(member, "value")) {
                list("programTables", [&] {
                    QString k, v;
                    m_r.object([&](std::u16string_view field) {
                        if (is(field, "key"))
                            text(Path("programTables", "key"), k);
                        else if (is(field, "value"))
                            text(Path("programTables", "value"), v);
                        else
                            m_r.skip();
                    });
                    if (!rows.add(k, v))
                        duplicate();
                });
            } else {
                m_r.skip();
            }
        });
        if (!tables.add(name, std::move(rows)))
            duplicate();
    }

    // {"name":..., "values":[texts]}
    void valueList(std::vector<std::unique_ptr<TProjectProgramValueList>>& lists)
    {
        auto v = std::make_unique<TProjectProgramValueList>();
        m_r.object([&](std::u16string_view name) {
            if (is(name, "name")) {
                text(Path("valueLists", "name"), v->name);
            } else if (is(name, "values")) {
                const Kind k = m_r.kind();
                v->values.clear();
                if (k == Kind::Null)
                    return m_r.null();
                if (k != Kind::Array)
                    wrongType(Path("valueLists", "values"), k, rtti::TypeOf<QStringList>());
                m_r.array([&] {
                    QString s;
                    text(Path("valueLists", "values"), s);
                    v->values.append(s);
                });
            } else {
                m_r.skip();
            }
        });
        lists.push_back(std::move(v));
    }

    Reader& m_r;
    std::shared_ptr<ResultBlocks> m_values;
    std::unordered_map<std::u16string_view, QString> m_keys;
    std::vector<std::pair<QString, TResultPtr>> m_pairs;  // of the list being read
};

} // namespace

QString TProject::ToProjectFileText() const
{
    logNonFinite(*this);
    Output out(nullptr);
    writeProject(*this, out);
    return QString::fromLatin1(out.text());
}

void TProject::SaveToDiskFile(const QString& filename)
{
    logNonFinite(*this);
    files::AtomicWriter file(filename);
    Output out(&file);
    writeProject(*this, out);
    out.finish();
    QString error;
    if (!file.commit(&error))
        throw EInOutError(QStringLiteral("Cannot write file \"%1\". %2").arg(filename, error), 101);
    isChanged = false;
}

bool TProject::LoadFromDiskFile(const QString& filename)
{
    QFile file(filename);
    if (!file.open(QIODevice::ReadOnly))
        throw EInOutError(QStringLiteral("Cannot open file \"%1\". %2").arg(filename, file.errorString()), 2);
    // The byte-order mark decides how the bytes beyond ASCII read; a
    // UTF-16 file (never written here) is decoded whole first.
    char mark[3] = {};
    const qint64 marked = file.peek(mark, 3);
    bool utf8 = false;
    std::unique_ptr<Source> source;
    if (marked >= 2 && ((uchar(mark[0]) == 0xFF && uchar(mark[1]) == 0xFE) || (uchar(mark[0]) == 0xFE && uchar(mark[1]) == 0xFF))) {
        file.close();
        source = std::make_unique<Source>(textfiles::ReadAllTextUtf8(filename));
        utf8 = true;
    } else {
        if (marked == 3 && uchar(mark[0]) == 0xEF && uchar(mark[1]) == 0xBB && uchar(mark[2]) == 0xBF) {
            file.skip(3);
            utf8 = true;
        }
        source = std::make_unique<Source>(filename, file);
    }
    Reader reader(*source, utf8);

    // Everything is read into new maps first; the project changes only
    // when the whole file was read. Nothing, white space or null is an
    // empty project.
    Loaded loaded;
    bool empty = false;
    switch (reader.kind()) {
    case Kind::End:
        empty = true;
        break;
    case Kind::Null:
        reader.null();
        reader.end();
        empty = true;
        break;
    default: {
        ProjectReader(reader).read(loaded);
        break;
    }
    }
    auto globals = std::make_unique<GlobalProperties>();
    if (!empty) {
        std::unique_ptr<GlobalProperties> g(GlobalProperties::CreateFromString(loaded.globalProperties));
        globals = std::move(g);
    }

    fileName = filename;
    defaultFileData = std::move(loaded.maps[0]);
    completeFileData = std::move(loaded.maps[1]);
    basicFileData = std::move(loaded.maps[2]);
    areaData = std::move(loaded.maps[3]);
    areaItemData = std::move(loaded.maps[4]);
    existingAreaItemData = std::move(loaded.maps[5]);
    areasData = std::move(loaded.guidMaps[0]);
    areaItemsData = std::move(loaded.guidMaps[1]);
    existingAreaItemsData = std::move(loaded.guidMaps[2]);
    programLookupTables = std::move(loaded.tables);
    valueLists = std::move(loaded.lists);
    FGlobalScriptProperties = std::move(globals);
    if (empty)
        return false;  // an empty file: an empty project, isChanged as it was
    clientCompanyName = loaded.texts[0];
    buildingType = loaded.texts[1];
    selectedProgramName = loaded.texts[2];
    comment = loaded.texts[3];
#define X(flag) flag = loaded.flag;
    VORN_PROJECT_FLAGS(X)
    VORN_PROJECT_FT_FLAGS(X)
#undef X
    currentScript = loaded.currentScript;
    isChanged = false;
    return true;
}

void TProject::ClearTextsFlagsAndScript()
{
    clientCompanyName.clear();
    buildingType.clear();
    selectedProgramName.clear();
    comment.clear();
#define X(flag) flag = false;
    VORN_PROJECT_FLAGS(X)
    VORN_PROJECT_FT_FLAGS(X)
#undef X
    currentScript.clear();
}
