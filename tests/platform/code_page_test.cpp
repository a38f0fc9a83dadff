/*
 * Checks the code-page conversion functions against iconv, which serves as an independent
 * reference. For each charset in the table, each of the 256 single bytes must decode to exactly
 * one character equal to iconv's result. Unless that character is undefined, it must also encode
 * back to the same byte. Further tests pin the charset-to-code-page numbers, the fallback of an
 * unknown charset to code page 1252, two sample texts, and the '?' written for characters a page
 * cannot hold.
 */
#include "platform/code_page.h"

#include <gtest/gtest.h>
#include <iconv.h>

#include <cerrno>

namespace {

// Pairs a charset number, as passed to decode_code_page and encode_code_page, with the name
// iconv_open takes for the same page.
struct page_case_t {
    int charset;
    const char* iconv_name;
};

// Charsets 0 and 1 both go to CP1252; 177, 178 and 163 are covered here but not in the
// code-page-number table further down.
const page_case_t pages[] = {
    {0, "CP1252"},   {1, "CP1252"},   {238, "CP1250"}, {204, "CP1251"},
    {186, "CP1257"}, {161, "CP1253"}, {162, "CP1254"}, {222, "CP874"},
    {177, "CP1255"}, {178, "CP1256"}, {163, "CP1258"},
};

// The system's converter as an independent reference: the character one byte stands for, or
// U+FFFD when the code page leaves the byte undefined.
char32_t reference_char(iconv_t cd, unsigned char byte) {
    // Null input and output reset the converter's shift state, so nothing pending from the
    // previous byte carries into this one.
    iconv(cd, nullptr, nullptr, nullptr, nullptr);
    char in[1] = {char(byte)};
    char32_t out[4] = {};
    char* inp = in;
    size_t inleft = 1;
    char* outp = reinterpret_cast<char*>(out);
    size_t outleft = sizeof out;
    // A conversion error, such as a byte the page leaves unmapped, is reported as U+FFFD, the same
    // marker the decoder is expected to give.
    if (iconv(cd, &inp, &inleft, &outp, &outleft) == size_t(-1)) return 0xFFFD;
    iconv(cd, nullptr, nullptr, &outp, &outleft);  // flush a character held back for combining
    // If nothing was written even after the flush, the byte produced no character and also counts
    // as undefined.
    return outleft == sizeof out ? 0xFFFD : out[0];
}

class CodePage : public ::testing::TestWithParam<page_case_t> {};

TEST_P(CodePage, EveryByteDecodesToTheReferenceCharacterAndEncodesBack) {
    const page_case_t p = GetParam();
    iconv_t cd = iconv_open("UTF-32LE", p.iconv_name);
    // Stops only this charset's run when the system converter does not know the page, naming it in
    // the failure.
    ASSERT_NE(cd, iconv_t(-1)) << p.iconv_name;
    for (int b = 0; b < 256; ++b) {
        const QByteArray byte(1, char(b));
        const QString decoded = decode_code_page(byte, p.charset);
        // ASSERT rather than EXPECT, because decoded[0] below would be out of range if the decoder
        // dropped the byte or produced more than one unit.
        ASSERT_EQ(decoded.size(), 1);
        EXPECT_EQ(char32_t(decoded[0].unicode()), reference_char(cd, (unsigned char)b))
            << p.iconv_name << " byte 0x" << std::hex << b;
        // Every undefined byte decodes to the same U+FFFD, so only defined bytes can be expected
        // to round-trip.
        if (decoded[0].unicode() != 0xFFFD) {
            EXPECT_EQ(encode_code_page(decoded, p.charset), byte);
        }
    }
    iconv_close(cd);
}

// Test names must be identifiers, so charset 238, for example, becomes the suffix Charset238.
INSTANTIATE_TEST_SUITE_P(Charsets, CodePage, ::testing::ValuesIn(pages), [](const auto& info) {
    return "Charset" + std::to_string(info.param.charset);
});

TEST(CodePage, NamesTheCodePageOfEachCharset) {
    const std::pair<int, int> table[] = {{0, 1252},   {1, 1252},   {238, 1250}, {204, 1251},
                                         {186, 1257}, {161, 1253}, {162, 1254}, {222, 874}};
    for (auto [charset, cp] : table) EXPECT_EQ(code_page_of_charset(charset), cp) << charset;
}

TEST(CodePage, UnknownCharsetFallsBackToWestern) {
    // Charset 128 is not known, so it falls back to code page 1252, in which byte 0xE9 decodes to
    // U+00E9.
    EXPECT_FALSE(charset_is_known(128));
    EXPECT_EQ(code_page_of_charset(128), 1252);
    EXPECT_EQ(decode_code_page(QByteArray("\xE9", 1), 128), QString(QChar(0xE9)));
}

TEST(CodePage, DecodesPolishAndRussianTexts) {
    EXPECT_EQ(decode_code_page(QByteArray("Wprowad\x9F", 8), 238), QString::fromUtf8("Wprowadź"));
    EXPECT_EQ(decode_code_page(QByteArray("\xCF\xF0\xE8\xE2\xE5\xF2", 6), 204),
              QString::fromUtf8("Привет"));
}

TEST(CodePage, CharactersThePageCannotHoldBecomeQuestionMarks) {
    // Ж has no byte in the charset-238 page, so it becomes '?' while the Latin letters on either
    // side pass through unchanged.
    EXPECT_EQ(encode_code_page(QString::fromUtf8("aЖb"), 238), QByteArray("a?b"));
}

}  // namespace
