/*
 * Joins string lists into one delimited text and parses such text back into items. Both functions
 * share the blank test, so in non-strict mode whatever the splitter would treat as a separator
 * makes the joiner add quotes. Callers must pass the same delimiter, quote and strict flag both
 * ways to get their items back.
 */
#include "platform/rtl/delimited.h"

namespace rtl {

namespace {

// Blanks and control characters, which separate delimited items.
bool isBlank(QChar c) { return c.unicode() >= 1 && c.unicode() <= 32; }

} // namespace

QString JoinDelimited(const QStringList& items, QChar delimiter, QChar quote, bool strict)
{
    // Joined plainly, this list would give an empty text, which splits into no items at all.
    if (items.size() == 1 && items[0].isEmpty())
        return QString(2, quote);
    QString text;
    for (qsizetype i = 0; i < items.size(); ++i) {
        const QString& s = items[i];
        bool quoted = false;
        for (QChar c : s)
            if ((!strict && isBlank(c)) || c == quote || c == delimiter) {
                quoted = true;
                break;
            }
        if (i > 0)
            text += delimiter;
        if (quoted) {
            QString doubled = s;
            doubled.replace(quote, QString(2, quote));
            text += quote + doubled + quote;
        } else {
            text += s;
        }
    }
    return text;
}

QStringList SplitDelimited(const QString& text, QChar delimiter, QChar quote, bool strict)
{
    QStringList items;
    const qsizetype nul = text.indexOf(QChar(0));
    const QStringView t = nul < 0 ? QStringView(text) : QStringView(text).left(nul);
    const qsizetype n = t.size();
    qsizetype i = 0;
    auto skipBlanks = [&] {
        while (!strict && i < n && isBlank(t[i]))
            ++i;
    };
    skipBlanks();
    // Each pass takes one item and then at most one delimiter, so "a,,b" gives "a", an empty item
    // and "b".
    while (i < n) {
        QString item;
        if (t[i] == quote) {
            // Up to the closing quote (or the end), doubled quotes as one.
            ++i;
            while (i < n) {
                if (t[i] == quote) {
                    // A doubled quote stays inside the item: "x""y" in quotes reads as x"y.
                    if (i + 1 < n && t[i + 1] == quote) {
                        item += quote;
                        i += 2;
                        continue;
                    }
                    ++i;
                    break;
                }
                item += t[i++];
            }
        } else {
            const qsizetype start = i;
            while (i < n && (strict || t[i].unicode() > 32) && t[i] != delimiter)
                ++i;
            item = t.mid(start, i - start).toString();
        }
        items << item;
        skipBlanks();
        if (i < n && t[i] == delimiter) {
            // The loop ends after this delimiter, so the empty last item must be added here.
            if (i + 1 == n)
                items << QString();
            ++i;
            skipBlanks();
        }
    }
    return items;
}

} // namespace rtl
