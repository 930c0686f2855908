#pragma once
// The string routines of the script library "StrUtils", as plain functions.
// Texts are UTF-16: lengths and positions count code units. The byte
// routines and SearchBuf work on the text's 8-bit form in the ANSI code
// page, Windows-1252 here (a character it lacks becomes "?").
#include <QByteArray>
#include <QString>
#include <cstdint>

namespace strutils {

// The ANSI code page (Windows-1252).
QByteArray ToAnsi(const QString& text);
QString FromAnsi(const QByteArray& bytes);

// Case-insensitive (Unicode case folding, so A-Z in any case) and
// case-sensitive tests. An empty ASubText is contained in nothing, and
// every text starts and ends with it.
bool ContainsText(const QString& text, const QString& subText);
bool StartsText(const QString& subText, const QString& text);
bool EndsText(const QString& subText, const QString& text);
bool ContainsStr(const QString& text, const QString& subText);
bool StartsStr(const QString& subText, const QString& text);
bool EndsStr(const QString& subText, const QString& text);
// Every occurrence replaced, left to right; an empty fromText changes
// nothing.
QString ReplaceText(const QString& text, const QString& fromText, const QString& toText);
QString ReplaceStr(const QString& text, const QString& fromText, const QString& toText);

QString DupeString(const QString& text, int32_t count);
// Characters in reverse order (a surrogate pair stays one character).
QString ReverseString(const QString& text);
// The first start - 1 characters, subText, then text from start + length;
// start and length are 32-bit unsigned and wrap as such.
QString StuffString(const QString& text, uint32_t start, uint32_t length, const QString& subText);

// The substring rule: count characters from the 1-based start; a start
// below 1 counts as 1, a start past the end or a negative count gives
// nothing, and the count is cut to what remains.
QString Copy(const QString& text, int32_t start, int32_t count);
QByteArray Copy(const QByteArray& bytes, int32_t start, int32_t count);
QString LeftStr(const QString& text, int32_t count);
QString RightStr(const QString& text, int32_t count);
QString MidStr(const QString& text, int32_t start, int32_t count);
// The same on the text's ANSI bytes, decoded back.
QString LeftBStr(const QString& text, int32_t byteCount);
QString RightBStr(const QString& text, int32_t byteCount);
QString MidBStr(const QString& text, int32_t byteStart, int32_t byteCount);

// 1-based position of subStr in s at or after offset; 0 when either text
// is empty, offset is below 1 or there is none.
int32_t PosEx(const QString& subStr, const QString& s, int32_t offset = 1);

// Search options of SearchBuf (bit n for the option of value n).
enum SearchOption : uint8_t { soDown = 1, soMatchCase = 2, soWholeWord = 4 };
// Every byte value except 0-9, A-Z and a-z.
bool IsWordDelimiter(uint8_t byte);
// Searches the first bufLen bytes of buf (never more than buf holds) from
// the selection on, forwards (soDown) or backwards; the text from the match
// to the end of buf, or "" when there is none.
QString SearchBuf(const QString& buf, int32_t bufLen, int32_t selStart, int32_t selLength,
                  const QString& searchString, uint8_t options = soDown);

// Soundex codes: the first character, then the digits of the letters that
// follow, to length characters (padded with "0").
QString Soundex(const QString& text, int32_t length = 4);
int32_t SoundexInt(const QString& text, int32_t length = 4);
QString DecodeSoundexInt(int32_t value);
uint16_t SoundexWord(const QString& text);
QString DecodeSoundexWord(uint16_t value);
bool SoundexSimilar(const QString& text, const QString& other, int32_t length = 4);
// -1, 0 or 1: the locale's case-sensitive order of the two codes.
int32_t SoundexCompare(const QString& text, const QString& other, int32_t length = 4);
bool SoundexProc(const QString& text, const QString& other);
bool ResemblesText(const QString& text, const QString& other);

} // namespace strutils
