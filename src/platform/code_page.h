#pragma once

#include <QByteArray>
#include <QString>

// Language texts are stored as single-byte text in the code page that the language's font
// charset names. These helpers translate between that charset number and Unicode with our own
// tables, so the result does not depend on which legacy codecs the system happens to carry.

// Windows code page for a font charset number: 0 and 1 -> 1252, 238 -> 1250, 204 -> 1251,
// 186 -> 1257, 161 -> 1253, 162 -> 1254, 222 -> 874, 177 -> 1255, 178 -> 1256, 163 -> 1258.
// An unknown charset falls back to 1252.
int code_page_of_charset(int charset);

// True when the charset number names a code page we have a table for.
bool charset_is_known(int charset);

// Bytes in the charset's code page -> Unicode. Bytes the code page leaves undefined become
// U+FFFD. A NUL byte ends nothing here: the caller cuts its strings before decoding.
QString decode_code_page(const QByteArray& bytes, int charset);

// Unicode -> bytes in the charset's code page; characters the page cannot hold become '?'.
QByteArray encode_code_page(const QString& text, int charset);
